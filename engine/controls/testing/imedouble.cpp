// Recording doubles of the platform's input-method calls the edit control
// makes (host only: Windows programs link the platform's own, which do
// nothing without an input method attached).
#include <cstdio>

#include "base/os/ime.h"
#include "engine/controls/testing/ctltesting.h"

namespace {
void Log(const char* format, int a, int b = 0, int c = 0, int d = 0) {
  char line[96];
  std::snprintf(line, sizeof(line), format, a, b, c, d);
  CtlTesting::ImeLog().push_back(line);
}
}  // namespace

void ImeSetText(const uint16_t* chars, uint32_t count) {
  std::string line = "text ";
  for (uint32_t i = 0; i + 1 < count; ++i)
    line += chars[i] < 128 ? (char)chars[i] : '?';
  CtlTesting::ImeLog().push_back(line);
}

void ImeSetSelection(int32_t caret, int32_t start, int32_t end) { Log("selection %d %d %d", caret, start, end); }

void ImeSetTextRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  Log("rect %d %d %d %d", left, top, right, bottom);
}

void ImePageDown() { CtlTesting::ImeLog().push_back("page down"); }

void ImePageUp() { CtlTesting::ImeLog().push_back("page up"); }
