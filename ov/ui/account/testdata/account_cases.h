/*
 * Row types for table-driven checks, followed by the rows themselves. The generated include sits
 * inside the namespace and after the structs because its tables are built from them.
 */
#pragma once
// The expected tables of the login screen's rules (gen_account.py).

#include <cstdint>

namespace account_cases {

struct CalendarCase {
  uint32_t seconds;
  uint32_t rows;
  uint32_t count;
  // Room for 16 ids; an initializer that lists fewer leaves the remaining elements 0.
  uint32_t headerIds[16];
};
struct RotationCase {
  uint32_t seconds;
  uint32_t value9;
  uint32_t value6;
};
struct TokenCase {
  const wchar_t* text;
  bool           parses;
  uint32_t       flags;
};
struct FilterCase {
  const wchar_t* exact;
  const wchar_t* partial;
  int            territory;
  uint32_t       language;
  bool           shown;
};
struct SuffixCase {
  uint32_t login, language;
  int      server;
  uint32_t territory;
};
struct FullNameCase {
  const wchar_t* typed;
  uint32_t       territory, size;
  const wchar_t* full;
};

#include "ov/ui/account/testdata/account_cases.inc"

}  // namespace account_cases
