// Objective texts of any content through task splitting: every task is
// zero-terminated, never empty, and the tasks hold no more than the text.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ov/ui/game/quest/quest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<wchar_t> text;
  for (size_t i = 0; i + 1 < size; i += 2) {
    wchar_t ch = (wchar_t)(data[i] | data[i + 1] << 8);
    // Bias towards the tokens' characters.
    if (data[i + 1] == 0xFF)
      ch = L"{sc}S{C"[data[i] % 7];
    if (ch)
      text.push_back(ch);
  }
  text.push_back(0);
  std::vector<QuestTask> tasks;
  QuestSplitTasks(text.data(), &tasks);
  size_t total = 0;
  for (const QuestTask& t : tasks) {
    if (t.text.size() < 2 || t.text.back() != 0)
      abort();
    total += t.text.size() - 1;
  }
  if (total > text.size() - 1)
    abort();
  return 0;
}
