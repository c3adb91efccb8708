#pragma once
// The credits categories' rules that need no frame: the child codes of an
// entry and the split of a decoded lines or names text into them.

#include <cstdint>
#include <string>
#include <vector>

enum : uint32_t {
  CREDITS_CODE_TITLE      = 0,
  CREDITS_CODE_SUBTITLE   = 1,
  CREDITS_CODE_LINES      = 2,
  CREDITS_CODE_LINES_TERM = 0x1000002,
  CREDITS_CODE_NAMES      = 0x1000003,
  CREDITS_CODE_NAMES_TERM = 0x11000003,
};

struct CreditsToken {
  uint32_t     code;
  std::wstring text;
};
// Splits a decoded text at ";" into children from code first (lines or
// names); a names text whose first token is empty while the entry has no
// lines continues as full-width lines from code 2. Answers the term the
// codes stay below; tokens that would reach it are dropped (logged).
uint32_t CreditsSplit(const wchar_t* text, uint32_t first, bool entryHasLines, std::vector<CreditsToken>* out);
// A name's column: odd codes from 0x1000003 on the left, even on the right.
bool CreditsNameIsLeft(uint32_t code);
