#pragma once
// Wide text as a narrow string for test logs and comparisons: ASCII units
// as they are, every other unit as '?'.
#include <string>

inline std::string UiTestNarrow(const wchar_t* text) {
  std::string out;
  for (; text && *text; ++text)
    out.push_back(*text < 0x80 ? (char)*text : '?');
  return out;
}
