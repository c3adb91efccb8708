#pragma once
// Helpers of the diagnostics' tests.

#include <cstdio>
#include <string>

#include "net/diaglib/diagreport.h"

namespace DiagTest {

inline std::string Text(const DiagReport& r) { return r.Count() ? std::string(r.Ptr()) : std::string(); }

// The bytes of a file in the current folder ("" when absent); removes it.
inline std::string TakeFile(const char* path) {
  std::string bytes;
  if (FILE* f = fopen(path, "rb")) {
    for (int c; (c = fgetc(f)) != EOF;)
      bytes += (char)c;
    fclose(f);
  }
  remove(path);
  return bytes;
}

}  // namespace DiagTest
