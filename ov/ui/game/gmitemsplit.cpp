// The item split dialog: how many items of a stack to move.
#include "ov/ui/game/gmitemhelpers.h"

namespace {
// Above every stack: parsing stops growing here.
constexpr uint64_t kParseCap = 1ull << 40;

// An unsigned number in base 0, as typed: leading blanks and an optional
// sign, then decimal, hexadecimal after 0x or octal after 0; no digits is
// 0. A minus sign gives the cap (no stack holds it).
uint64_t ParseBase0(const wchar_t* text) {
  if (!text)
    return 0;
  while (*text == L' ' || *text == L'\t')
    ++text;
  if (*text == L'-')
    return kParseCap;
  if (*text == L'+')
    ++text;
  uint32_t base = 10;
  if (text[0] == L'0' && (text[1] == L'x' || text[1] == L'X')) {
    const wchar_t c = text[2];
    if ((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F')) {
      base = 16;
      text += 2;
    }
  } else if (text[0] == L'0') {
    base = 8;
  }
  uint64_t n = 0;
  for (;; ++text) {
    uint32_t d;
    if (*text >= L'0' && *text <= L'9')
      d = (uint32_t)(*text - L'0');
    else if (*text >= L'a' && *text <= L'f')
      d = 10 + (uint32_t)(*text - L'a');
    else if (*text >= L'A' && *text <= L'F')
      d = 10 + (uint32_t)(*text - L'A');
    else
      break;
    if (d >= base)
      break;
    n = n * base + d;
    if (n >= kParseCap)
      return kParseCap;
  }
  return n;
}
}  // namespace

uint32_t GmItemSplitTyped(const wchar_t* text, uint32_t count, uint32_t maximum) {
  const uint64_t n = ParseBase0(text);
  return n > maximum ? count : (uint32_t)n;
}

uint32_t GmItemSplitSpin(uint32_t count, int32_t delta, uint32_t maximum) {
  const int64_t next = (int64_t)count + delta;
  return next < 1 || next > (int64_t)maximum ? count : (uint32_t)next;
}
