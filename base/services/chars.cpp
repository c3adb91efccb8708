#include "base/services/chars.h"

#include "base/rtl/err.h"

namespace {

struct Range {
  uint16_t first, last;
};
const Range kRanges[] = {
    {0x0000, 0x001F},  // control characters
    {0x0020, 0x007E},  // ASCII
    {0x00A1, 0x017F},  // Latin-1 and Latin Extended-A
    {0x0391, 0x045F},  // Greek and Cyrillic
    {0x2010, 0x20B5},  // general punctuation and currency signs
    {0x2100, 0x266A},  // letter-like symbols to miscellaneous symbols
    {0x3000, 0x301F},  // CJK punctuation
    {0x3041, 0x3094},  // Hiragana
    {0x30A1, 0x30FE},  // Katakana
    {0x3105, 0x3129},  // Bopomofo
    {0x3131, 0x318E},  // Hangul compatibility jamo
    {0x4E00, 0x9FA5},  // CJK unified ideographs
    {0xAC00, 0xD7A3},  // Hangul syllables
    {0xF900, 0xFA6A},  // CJK compatibility ideographs
    {0xFF01, 0xFF64},  // fullwidth forms
    {0xFF65, 0xFF9F},  // halfwidth Katakana
    {0xFFE0, 0xFFE6},  // fullwidth signs
};

// Ranges that count as letters besides ASCII A-Z and a-z.
const Range kLetters[] = {
    {0x00C0, 0x017F}, {0x0391, 0x045F}, {0x3041, 0x3094}, {0x30A1, 0x30FE},
    {0x3105, 0x3129}, {0x3131, 0x318E}, {0x4E00, 0x9FA5}, {0xAC00, 0xD7A3},
    {0xF900, 0xFA6A}, {0xFF21, 0xFF3A}, {0xFF41, 0xFF5A},
};

#include "base/services/ideographs.inc"

constexpr unsigned kIdeographFirst = 0x4E00, kIdeographLast = 0x9FA5;
static_assert(sizeof(kIdeographCodes) - 1 == kIdeographLast - kIdeographFirst + 1,
              "one code per ideograph");

}  // namespace

int CharGetRange(wchar_t ch) {
  unsigned c = (unsigned)ch;
  // The first range whose last character is at or above ch.
  int lo = 0, hi = (int)arrsize(kRanges);
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (kRanges[mid].last < c)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo == (int)arrsize(kRanges) || kRanges[lo].first > c)
    return -1;
  return lo;
}

void CharGetRangeBounds(int index, wchar_t* first, wchar_t* last) {
  ASSERT(index >= 0 && (unsigned)index < arrsize(kRanges));
  *first = (wchar_t)kRanges[index].first;
  *last = (wchar_t)kRanges[index].last;
}

bool CharIsLetter(wchar_t ch) {
  unsigned c = (unsigned)ch;
  if ((c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'))
    return true;
  for (const Range& r : kLetters)
    if (c >= r.first && c <= r.last)
      return true;
  return false;
}

wchar_t CharToLower(wchar_t ch) {
  return (ch >= L'A' && ch <= L'Z') ? (wchar_t)(ch + 32) : ch;
}

wchar_t CharToUpper(wchar_t ch) {
  return (ch >= L'a' && ch <= L'z') ? (wchar_t)(ch - 32) : ch;
}

uint8_t CharGetIdeographFlags(wchar_t ch) {
  unsigned c = (unsigned)ch;
  if (c < kIdeographFirst || c > kIdeographLast)
    return 0;
  return kIdeographValues[kIdeographCodes[c - kIdeographFirst] - 'A'];
}
