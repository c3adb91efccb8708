#pragma once
// Character classes of UTF-16 text that players type: script ranges, letters,
// ASCII case mapping and the per-language flags of CJK ideographs.

#include <cstdint>

// Index 0..16 of the script range holding ch, or -1.
int     CharGetRange(wchar_t ch);
// The first and last code unit of a range.
void    CharGetRangeBounds(int index, wchar_t* first, wchar_t* last);
bool    CharIsLetter(wchar_t ch);
// ASCII A-Z / a-z only; every other character is returned unchanged.
wchar_t CharToLower(wchar_t ch);
wchar_t CharToUpper(wchar_t ch);

// Per-language bits of a CJK unified ideograph (0 for other characters).
enum : uint8_t {
  CHAR_IDEOGRAPH_KOREAN      = 0x01,
  CHAR_IDEOGRAPH_JAPANESE    = 0x04,
  CHAR_IDEOGRAPH_TRADITIONAL = 0x10,
  CHAR_IDEOGRAPH_SIMPLIFIED  = 0x40,
  CHAR_IDEOGRAPH_NO_LANGUAGE = 0x80,
};
uint8_t CharGetIdeographFlags(wchar_t ch);
