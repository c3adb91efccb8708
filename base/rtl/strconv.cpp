// UTF-8 conversion and number parsing.
#include <cstdlib>

#include "base/rtl/err.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"

static unsigned Utf8Length(uint32_t unit) { return unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3; }

unsigned StrToUtf8(char* dest, const wchar_t* source, unsigned bytes) {
  ASSERT(source);
  if (!bytes)
    return 0;
  ASSERT(dest);
  unsigned written = 0;
  for (; *source; ++source) {
    uint32_t u = (uint32_t)*source & 0xFFFF;
    unsigned need = Utf8Length(u);
    if (need > bytes - 1 - written)
      break;
    unsigned char* out = reinterpret_cast<unsigned char*>(dest + written);
    if (need == 1) {
      out[0] = (unsigned char)u;
    } else if (need == 2) {
      out[0] = (unsigned char)(0xC0 | (u >> 6));
      out[1] = (unsigned char)(0x80 | (u & 0x3F));
    } else {
      out[0] = (unsigned char)(0xE0 | (u >> 12));
      out[1] = (unsigned char)(0x80 | ((u >> 6) & 0x3F));
      out[2] = (unsigned char)(0x80 | (u & 0x3F));
    }
    written += need;
  }
  dest[written] = 0;
  return written;
}

unsigned StrUtf8Bytes(const wchar_t* source, unsigned count) {
  ASSERT(source);
  unsigned bytes = 1;
  for (unsigned i = 0; i < count && source[i]; ++i)
    bytes += Utf8Length((uint32_t)source[i] & 0xFFFF);
  return bytes;
}

unsigned StrFromUtf8(wchar_t* dest, const char* source, unsigned size) {
  ASSERT(source);
  if (!size)
    return 0;
  ASSERT(dest);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(source);
  unsigned written = 0;
  while (*p && written + 1 < size) {
    unsigned lead = *p++;
    uint32_t value;
    unsigned follow;
    if (lead < 0x80) {
      dest[written++] = (wchar_t)lead;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      value = lead & 0x1F;
      follow = 1;
    } else if ((lead & 0xF0) == 0xE0) {
      value = lead & 0x0F;
      follow = 2;
    } else {
      continue;  // not a lead byte: skipped
    }
    // The following bytes are consumed; continuation bytes add their six
    // bits. The terminator ends the text even inside a sequence.
    bool cut = false;
    for (unsigned i = 0; i < follow; ++i) {
      unsigned b = *p;
      if (!b) {
        cut = true;
        break;
      }
      ++p;
      if ((b & 0xC0) == 0x80)
        value = (value << 6) | (b & 0x3F);
    }
    if (cut)
      break;
    dest[written++] = (wchar_t)(value & 0xFFFF);
  }
  dest[written] = 0;
  return written;
}

// Numbers -------------------------------------------------------------------

namespace {

inline bool IsSpace(uint32_t ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); }

inline int DigitValue(uint32_t ch) {
  if (ch >= '0' && ch <= '9') return (int)(ch - '0');
  if (ch >= 'a' && ch <= 'z') return (int)(ch - 'a' + 10);
  if (ch >= 'A' && ch <= 'Z') return (int)(ch - 'A' + 10);
  return 99;
}

template <class C>
inline uint32_t Unit(C ch) {
  return sizeof(C) == 1 ? (uint32_t)(unsigned char)ch : (uint32_t)ch;
}

// Parses like strtoul / strtol for 32-bit longs. Returns the magnitude
// (saturated to limit on overflow), the sign and where the number ended.
template <class C>
uint64_t ParseInteger(const C* text, const C** end, int base, uint64_t limit, bool* negative) {
  ASSERT(text);
  ASSERT(base == 0 || (base >= 2 && base <= 36));
  const C* p = text;
  *negative = false;
  while (IsSpace(Unit(*p)))
    ++p;
  if (*p == '+' || *p == '-') {
    *negative = *p == '-';
    ++p;
  }
  if ((base == 0 || base == 16) && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && DigitValue(Unit(p[2])) < 16) {
    p += 2;
    base = 16;
  } else if (base == 0) {
    base = p[0] == '0' ? 8 : 10;
  }
  uint64_t value = 0;
  bool any = false;
  bool overflow = false;
  for (;; ++p) {
    int digit = DigitValue(Unit(*p));
    if (digit >= base)
      break;
    any = true;
    if (!overflow) {
      value = value * (unsigned)base + (unsigned)digit;
      if (value > limit)
        overflow = true;
    }
  }
  if (!any) {
    if (end)
      *end = text;
    *negative = false;
    return 0;
  }
  if (end)
    *end = p;
  return overflow ? limit + 1 : value;
}

template <class C>
int32_t ToInt(const C* text, const C** end, int base) {
  bool negative;
  uint64_t value = ParseInteger(text, end, base, 0xFFFFFFFFull, &negative);
  if (negative)
    return value > 0x80000000ull ? INT32_MIN : (int32_t)(0 - (uint32_t)value);
  return value > 0x7FFFFFFFull ? INT32_MAX : (int32_t)value;
}

template <class C>
uint32_t ToUnsigned(const C* text, const C** end, int base) {
  bool negative;
  uint64_t value = ParseInteger(text, end, base, 0xFFFFFFFFull, &negative);
  if (value > 0xFFFFFFFFull)
    return 0xFFFFFFFFu;
  return negative ? 0 - (uint32_t)value : (uint32_t)value;
}

// Characters that can be part of a floating-point number after its leading
// whitespace: digits, signs, the point, exponents, hexadecimal digits and the
// words inf, infinity and nan(...).
inline bool IsNumberChar(uint32_t ch) {
  return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '.' ||
         ch == '+' || ch == '-' || ch == '(' || ch == ')' || ch == '_';
}

template <class C>
float ToFloat(const C* text, const C** end) {
  ASSERT(text);
  // The C library parses a narrow copy of what can be a number; a number may
  // be longer than the local buffer (leading zeros, many digits): the copy
  // then goes to the heap.
  char local[512];
  size_t count = 0;
  while (IsSpace(Unit(text[count])))
    ++count;
  while (IsNumberChar(Unit(text[count])))
    ++count;
  char* copy = count < sizeof(local) ? local : static_cast<char*>(ALLOC(count + 1));
  for (size_t i = 0; i < count; ++i)
    copy[i] = (char)text[i];
  copy[count] = 0;
  char* stop;
  float value = strtof(copy, &stop);
  if (end)
    *end = text + (stop - copy);
  if (copy != local)
    FREE(copy);
  return value;
}

}  // namespace

int32_t StrToInt(const wchar_t* text, const wchar_t** end, int base) { return ToInt(text, end, base); }
int32_t StrToIntA(const char* text, const char** end, int base) { return ToInt(text, end, base); }
uint32_t StrToUnsigned(const wchar_t* text, const wchar_t** end, int base) { return ToUnsigned(text, end, base); }
uint32_t StrToUnsignedA(const char* text, const char** end, int base) { return ToUnsigned(text, end, base); }
float StrToFloat(const wchar_t* text, const wchar_t** end) { return ToFloat(text, end); }
float StrToFloatA(const char* text, const char** end) { return ToFloat(text, end); }
