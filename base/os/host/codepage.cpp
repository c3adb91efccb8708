// Host stand-in for the code-page conversions of the platform layer: the host
// build's "system code page" is Latin-1, so every byte maps to one code unit
// and units above 0xFF become '?'.
#include "base/os/codepage.h"

unsigned OsStrToNarrow(char* dest, const wchar_t* source, unsigned size) {
  if (!size)
    return 0;
  unsigned i = 0;
  for (; source[i] && i + 1 < size; ++i) {
    unsigned unit = (unsigned)source[i] & 0xFFFF;
    dest[i] = unit <= 0xFF ? (char)unit : '?';
  }
  dest[i] = 0;
  return i;
}

unsigned OsStrToWide(wchar_t* dest, const char* source, unsigned size) {
  if (!size)
    return 0;
  unsigned i = 0;
  for (; source[i] && i + 1 < size; ++i)
    dest[i] = (wchar_t)(unsigned char)source[i];
  dest[i] = 0;
  return i;
}
