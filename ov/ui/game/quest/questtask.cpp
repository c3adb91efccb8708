// Splitting a quest's decoded objectives text into tasks.
#include "base/services/tokentable.h"
#include "ov/ui/game/quest/quest.h"

namespace {
const TokenRow kTaskTokens[] = {{L"{s}", 0}, {L"{sc}", 1}};
}  // namespace

void QuestSplitTasks(const wchar_t* text, std::vector<QuestTask>* tasks) {
  static const TokenTable s_tokens(2, kTaskTokens);
  tasks->clear();
  if (!text)
    return;
  const wchar_t* p = text;
  while (*p) {
    int  token = -1;
    bool completed = false;
    if (TokenTableMatchPrefix(&s_tokens, &p, &token))
      completed = token == 1;
    if (!*p)
      break;
    // The next "{" from one past the current position: a task is never empty.
    const wchar_t* end = p + 1;
    while (*end && *end != L'{')
      ++end;
    QuestTask task;
    task.text.assign(p, end);
    task.text.push_back(0);
    task.completed = completed;
    tasks->push_back(static_cast<QuestTask&&>(task));
    p = end;
  }
}
