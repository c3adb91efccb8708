#pragma once
// The log lines written while a test runs, narrowed to ASCII, for the UI
// tests that look for a logged refusal.
#include <algorithm>
#include <string>
#include <vector>

#include "base/rtl/log.h"

namespace UiLogs {

inline std::vector<std::string>& Lines() {
  static std::vector<std::string> lines;
  return lines;
}
inline void Sink(int, const wchar_t* text) {
  std::string narrow;
  for (; *text; ++text)
    narrow.push_back((char)*text);
  Lines().push_back(narrow);
}
// Starts and stops keeping the lines (Start forgets the earlier ones).
inline void Start() {
  Lines().clear();
  LogSinkRegister(Sink);
}
inline void Stop() { LogSinkUnregister(Sink); }
// Lines containing the text.
inline size_t Count(const char* part) {
  return (size_t)std::count_if(Lines().begin(), Lines().end(),
                               [&](const std::string& s) { return s.find(part) != s.npos; });
}

}  // namespace UiLogs
