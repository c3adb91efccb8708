// The printf-style formatter shared by the wide and narrow functions. It is
// the program's own, so that "%s"/"%S" and the output of every directive are
// the same on every build; only the digits of floating-point values come from
// the C library's narrow formatter.
#include <cstdio>

#include "base/os/codepage.h"
#include "base/rtl/err.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"

namespace {

// Collects output up to size - 1 characters and counts the full length.
template <class C>
struct Sink {
  C*     buffer;
  size_t size;
  // Counts dropped characters too, so it can exceed size; FormatLen measures with this and
  // AppendfV sizes its next pass from it.
  size_t length;

  void Put(uint32_t ch) {
    // The last cell is kept for the terminator that Format writes: a size of 4 takes three
    // characters, a size of 0 or 1 takes none.
    if (length + 1 < size) {
      // A code too large for a byte, such as 0x20AC from "%lc" in a narrow format, becomes '?'
      // instead of losing its high bits.
      if (sizeof(C) == 1 && ch > 0xFF)
        ch = '?';
      buffer[length] = (C)ch;
    }
    ++length;
  }
  void Repeat(uint32_t ch, size_t count) {
    while (count--)
      Put(ch);
  }
};

enum : unsigned {
  FLAG_LEFT  = 1,
  FLAG_PLUS  = 2,
  FLAG_SPACE = 4,
  FLAG_ALT   = 8,
  FLAG_ZERO  = 16,
};

// LEN_I32 has no case of its own and reads a plain int or unsigned. LEN_BIG_L means long long for
// integers but long double for floating-point values.
enum Length { LEN_NONE, LEN_HH, LEN_H, LEN_L, LEN_LL, LEN_BIG_L, LEN_J, LEN_Z, LEN_T, LEN_I32, LEN_I64, LEN_W };

// Widths and precisions are capped so that no directive runs away.
constexpr size_t MAX_FIELD = 0x100000;

struct Conv {
  unsigned flags = 0;
  size_t   width = 0;
  int      precision = -1;  // -1: none
  Length   length = LEN_NONE;
};

// used is what the directive prints without its padding. PadStart and PadEnd test opposite states
// of FLAG_LEFT, so calling both around the text pads one side at most.
template <class C>
void PadStart(Sink<C>& out, const Conv& conv, size_t used) {
  if (!(conv.flags & FLAG_LEFT) && conv.width > used)
    out.Repeat(' ', conv.width - used);
}

template <class C>
void PadEnd(Sink<C>& out, const Conv& conv, size_t used) {
  if ((conv.flags & FLAG_LEFT) && conv.width > used)
    out.Repeat(' ', conv.width - used);
}

template <class C>
void PutInteger(Sink<C>& out, const Conv& conv, uint64_t value, bool negative, unsigned base, bool upper,
                bool isSigned) {
  char digits[24];
  size_t count = 0;
  const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  // Digits come out lowest first and are printed backwards below. A value of 0 yields none here;
  // its single "0" comes from the zeros, as minDigits is 1 without a precision.
  for (uint64_t v = value; v; v /= base)
    digits[count++] = set[v % base];
  // Precision: the minimum number of digits; 0 with value 0 prints none.
  size_t minDigits = conv.precision < 0 ? 1 : (size_t)conv.precision;
  size_t zeros = minDigits > count ? minDigits - count : 0;
  // The '#' flag gives octal a leading zero unless the precision has already added one: 8 prints
  // as "010", and 0 with "%#.0o" still prints "0".
  if (base == 8 && (conv.flags & FLAG_ALT) && zeros == 0 && (count == 0 || digits[count - 1] != '0'))
    zeros = 1;
  char prefix[2];
  size_t prefixLen = 0;
  if (isSigned) {
    if (negative)
      prefix[prefixLen++] = '-';
    else if (conv.flags & FLAG_PLUS)
      prefix[prefixLen++] = '+';
    else if (conv.flags & FLAG_SPACE)
      prefix[prefixLen++] = ' ';
  } else if (base == 16 && (conv.flags & FLAG_ALT) && value) {
    prefix[prefixLen++] = '0';
    prefix[prefixLen++] = upper ? 'X' : 'x';
  }
  size_t used = prefixLen + zeros + count;
  // Zero fill gives way to left alignment and to a given precision. It widens the zeros, not the
  // start padding, so that the sign stays in front: -42 with "%06d" uses 3 of 6, gains three zeros
  // and prints "-00042".
  if ((conv.flags & FLAG_ZERO) && !(conv.flags & FLAG_LEFT) && conv.precision < 0 && conv.width > used) {
    zeros += conv.width - used;
    used = conv.width;
  }
  PadStart(out, conv, used);
  for (size_t i = 0; i < prefixLen; ++i)
    out.Put((unsigned char)prefix[i]);
  out.Repeat('0', zeros);
  while (count)
    out.Put((unsigned char)digits[--count]);
  PadEnd(out, conv, used);
}

// Text of either width, cut at the precision.
template <class C, class S>
void PutText(Sink<C>& out, const Conv& conv, const S* text) {
  static const char s_null[] = "(null)";
  // A null pointer prints as "(null)" under the same width and precision, so "%.3s" gives "(nu".
  if (!text) {
    PutText(out, conv, s_null);
    return;
  }
  size_t limit = conv.precision < 0 ? (size_t)-1 : (size_t)conv.precision;
  size_t count = 0;
  // The limit is tested first, so text without a terminator can be printed when the precision
  // bounds it: "%.4s" reads four cells at most.
  while (count < limit && text[count])
    ++count;
  PadStart(out, conv, count);
  for (size_t i = 0; i < count; ++i) {
    // Through unsigned char, byte 0xE9 stays 0xE9 instead of being sign-extended. Wide characters
    // are cut to 16 bits, which matters where wchar_t has 32.
    uint32_t ch = sizeof(S) == 1 ? (uint32_t)(unsigned char)text[i] : (uint32_t)text[i] & 0xFFFF;
    out.Put(ch);
  }
  PadEnd(out, conv, count);
}

// Wide text in a narrow format goes through the system code page: the
// precision counts the wide characters taken, the width the bytes made.
void PutTextAsNarrow(Sink<char>& out, const Conv& conv, const wchar_t* text) {
  if (!text) {
    PutText(out, conv, "(null)");
    return;
  }
  size_t limit = conv.precision < 0 ? (size_t)-1 : (size_t)conv.precision;
  size_t count = 0;
  while (count < limit && text[count])
    ++count;
  if (count > MAX_FIELD)
    count = MAX_FIELD;
  // A code page makes at most four bytes of a UTF-16 unit.
  wchar_t  wideStack[128];
  char     narrowStack[4 * 128 + 1];
  // Up to 127 characters fit the stack arrays with their terminator. Longer text takes both arrays
  // from the heap, so one test at the end covers both.
  wchar_t* wide   = count < 128 ? wideStack : (wchar_t*)ALLOC((count + 1) * sizeof(wchar_t));
  char*    narrow = count < 128 ? narrowStack : (char*)ALLOC(4 * count + 1);
  // Copied because the text may go on past the precision, or have no terminator there.
  for (size_t i = 0; i < count; ++i)
    wide[i] = text[i];
  wide[count] = 0;
  OsStrToNarrow(narrow, wide, (unsigned)(4 * count + 1));
  Conv whole = conv;
  // The precision has already limited the characters taken. Left in place it would cut the bytes
  // as well: with "%.2S", two characters of two bytes each would lose the second.
  whole.precision = -1;
  PutText(out, whole, narrow);
  if (wide != wideStack) {
    FREE(wide);
    FREE(narrow);
  }
}

template <class C>
void PutChar(Sink<C>& out, const Conv& conv, uint32_t ch) {
  PadStart(out, conv, 1);
  out.Put(ch);
  PadEnd(out, conv, 1);
}

// Rebuilds the directive for the C library, which does the sign, padding and zero fill itself;
// hence no PadStart or PadEnd here.
template <class C>
void PutFloat(Sink<C>& out, const Conv& conv, char conversion, double value) {
  char format[16];
  size_t f = 0;
  format[f++] = '%';
  if (conv.flags & FLAG_LEFT) format[f++] = '-';
  if (conv.flags & FLAG_PLUS) format[f++] = '+';
  if (conv.flags & FLAG_SPACE) format[f++] = ' ';
  if (conv.flags & FLAG_ALT) format[f++] = '#';
  if (conv.flags & FLAG_ZERO) format[f++] = '0';
  // Width and precision travel as arguments; a precision of -1 then counts as not given.
  format[f++] = '*';
  format[f++] = '.';
  format[f++] = '*';
  format[f++] = conversion;
  format[f] = 0;
  int width = (int)conv.width;
  int precision = conv.precision;
  char local[512];
  char* text = local;
#ifdef _WIN32
  // The C99 formatter of the MinGW run time, not the system library's.
  int length = __mingw_snprintf(local, sizeof(local), format, width, precision, value);
#else
  int length = snprintf(local, sizeof(local), format, width, precision, value);
#endif
  if (length < 0)
    return;
  // The first call reports the full length even when it cuts the text, so a second call into a
  // block of that size is enough: "%.600f" of 1.0 needs 602 characters.
  if ((size_t)length >= sizeof(local)) {
    text = static_cast<char*>(MemAlloc((size_t)length + 1, 0, "base/rtl/strfmt", __LINE__));
#ifdef _WIN32
    __mingw_snprintf(text, (size_t)length + 1, format, width, precision, value);
#else
    snprintf(text, (size_t)length + 1, format, width, precision, value);
#endif
  }
  for (int i = 0; i < length; ++i)
    out.Put((unsigned char)text[i]);
  if (text != local)
    MemFree(text);
}

// Walks the format once, sending plain characters and finished directives to the Sink, and returns
// the full length without the terminator. It consumes args, so a caller that needs them again must
// pass a copy.
template <class C>
size_t Format(C* buffer, size_t size, const C* format, va_list args) {
  ASSERT(format);
  Sink<C> out{buffer, size, 0};
  const bool wideFormat = sizeof(C) > 1;
  for (const C* p = format; *p;) {
    if (*p != '%') {
      out.Put(sizeof(C) == 1 ? (uint32_t)(unsigned char)*p : (uint32_t)*p & 0xFFFF);
      ++p;
      continue;
    }
    const C* start = p++;
    Conv conv;
    for (;; ++p) {
      if (*p == '-') conv.flags |= FLAG_LEFT;
      else if (*p == '+') conv.flags |= FLAG_PLUS;
      else if (*p == ' ') conv.flags |= FLAG_SPACE;
      else if (*p == '#') conv.flags |= FLAG_ALT;
      else if (*p == '0') conv.flags |= FLAG_ZERO;
      else break;
    }
    if (*p == '*') {
      int width = va_arg(args, int);
      if (width < 0)
        conv.flags |= FLAG_LEFT;
      // A width argument of -5 acts like "%-5". Negating as unsigned stays defined for the lowest
      // int, whose own negation does not fit.
      conv.width = width < 0 ? 0u - (unsigned)width : (unsigned)width;
      ++p;
    } else {
      while (*p >= '0' && *p <= '9') {
        if (conv.width < MAX_FIELD)
          conv.width = conv.width * 10 + (size_t)(*p - '0');
        ++p;
      }
    }
    if (*p == '.') {
      ++p;
      if (*p == '*') {
        int precision = va_arg(args, int);
        conv.precision = precision < 0 ? -1 : precision;
        ++p;
      } else {
        int precision = 0;
        while (*p >= '0' && *p <= '9') {
          if (precision < (int)MAX_FIELD)
            precision = precision * 10 + (int)(*p - '0');
          ++p;
        }
        conv.precision = precision;
      }
    }
    // A '*' width is unchecked until here, and the digit loop can overshoot, since 1048575 is
    // still below the cap and takes one more digit.
    if (conv.width > MAX_FIELD)
      conv.width = MAX_FIELD;
    if (conv.precision > (int)MAX_FIELD)
      conv.precision = (int)MAX_FIELD;
    switch (*p) {
      case 'h':
        ++p;
        if (*p == 'h') { conv.length = LEN_HH; ++p; } else conv.length = LEN_H;
        break;
      case 'l':
        ++p;
        if (*p == 'l') { conv.length = LEN_LL; ++p; } else conv.length = LEN_L;
        break;
      case 'L': conv.length = LEN_BIG_L; ++p; break;
      case 'q': conv.length = LEN_LL; ++p; break;
      case 'j': conv.length = LEN_J; ++p; break;
      case 'z': conv.length = LEN_Z; ++p; break;
      case 't': conv.length = LEN_T; ++p; break;
      case 'w': conv.length = LEN_W; ++p; break;
      case 'I':
        if (p[1] == '6' && p[2] == '4') { conv.length = LEN_I64; p += 3; }
        else if (p[1] == '3' && p[2] == '2') { conv.length = LEN_I32; p += 3; }
        else { conv.length = LEN_Z; ++p; }
        break;
      default: break;
    }
    C conversion = *p;
    // At the end of the format p stays on the terminator so that the outer loop stops. The default
    // case copies the unfinished directive, so "100%" prints as it is.
    if (conversion)
      ++p;
    switch (conversion) {
      case 'd':
      case 'i': {
        int64_t value;
        // Types narrower than int arrive promoted, so they are read as int and then cut: "%hhd"
        // with 300 prints 44.
        switch (conv.length) {
          case LEN_HH: value = (signed char)va_arg(args, int); break;
          case LEN_H: value = (short)va_arg(args, int); break;
          case LEN_L: value = va_arg(args, long); break;
          case LEN_LL: case LEN_BIG_L: case LEN_I64: value = va_arg(args, long long); break;
          case LEN_J: value = va_arg(args, intmax_t); break;
          case LEN_Z: case LEN_T: value = va_arg(args, ptrdiff_t); break;
          default: value = va_arg(args, int); break;
        }
        // Negated as unsigned, because the lowest 64-bit value has no positive counterpart in
        // int64_t.
        uint64_t magnitude = value < 0 ? 0 - (uint64_t)value : (uint64_t)value;
        PutInteger(out, conv, magnitude, value < 0, 10, false, true);
        break;
      }
      case 'u':
      case 'o':
      case 'x':
      case 'X': {
        uint64_t value;
        switch (conv.length) {
          case LEN_HH: value = (unsigned char)va_arg(args, unsigned); break;
          case LEN_H: value = (unsigned short)va_arg(args, unsigned); break;
          case LEN_L: value = va_arg(args, unsigned long); break;
          case LEN_LL: case LEN_BIG_L: case LEN_I64: value = va_arg(args, unsigned long long); break;
          case LEN_J: value = va_arg(args, uintmax_t); break;
          case LEN_Z: case LEN_T: value = va_arg(args, size_t); break;
          default: value = va_arg(args, unsigned); break;
        }
        unsigned base = conversion == 'u' ? 10 : conversion == 'o' ? 8 : 16;
        PutInteger(out, conv, value, false, base, conversion == 'X', false);
        break;
      }
      case 'p': {
        Conv pointer = conv;
        // Prints the full digit count of a pointer, 16 where it has 8 bytes, in upper case without
        // "0X", replacing any precision in the format.
        pointer.precision = (int)(2 * sizeof(void*));
        pointer.flags &= ~(unsigned)FLAG_ALT;
        PutInteger(out, pointer, (uint64_t)(uintptr_t)va_arg(args, void*), false, 16, true, false);
        break;
      }
      case 'c':
      case 'C': {
        // Lower case means the format's own width and upper case the other: "%c" is wide in a wide
        // format, "%C" narrow. The h, l and w lengths override this, and the string conversions
        // follow the same rule.
        bool wide = (conversion == 'c') == wideFormat;
        if (conv.length == LEN_H || conv.length == LEN_HH)
          wide = false;
        else if (conv.length == LEN_L || conv.length == LEN_W)
          wide = true;
        int ch = va_arg(args, int);
        PutChar(out, conv, wide ? (uint32_t)ch & 0xFFFF : (uint32_t)(unsigned char)ch);
        break;
      }
      case 's':
      case 'S': {
        bool wide = (conversion == 's') == wideFormat;
        if (conv.length == LEN_H || conv.length == LEN_HH)
          wide = false;
        else if (conv.length == LEN_L || conv.length == LEN_W)
          wide = true;
        if (wide) {
          // Chosen at compile time, because PutTextAsNarrow takes a Sink<char> and the call would
          // not compile for the wide formatter.
          if constexpr (sizeof(C) == 1)
            PutTextAsNarrow(out, conv, va_arg(args, const wchar_t*));
          else
            PutText(out, conv, va_arg(args, const wchar_t*));
        } else
          PutText(out, conv, va_arg(args, const char*));
        break;
      }
      case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A': {
        double value = conv.length == LEN_BIG_L ? (double)va_arg(args, long double) : va_arg(args, double);
        PutFloat(out, conv, (char)conversion, value);
        break;
      }
      case 'n':
        // Writing through an argument is never wanted: consume it only.
        (void)va_arg(args, void*);
        break;
      case '%':
        out.Put('%');
        break;
      default:
        // Unknown directive: copied as it stands.
        for (const C* q = start; q < p; ++q)
          out.Put(sizeof(C) == 1 ? (uint32_t)(unsigned char)*q : (uint32_t)*q & 0xFFFF);
        break;
    }
  }
  if (size)
    buffer[out.length < size ? out.length : size - 1] = 0;
  return out.length;
}

// Returns the characters stored, not the full length as C's snprintf does: "hello" into size 4
// stores "hel" and returns 3. A result of size - 1 therefore means an exact fit or a cut.
template <class C>
int PrintfV(C* buffer, unsigned size, const C* format, va_list args) {
  if (!size)
    return 0;
  ASSERT(buffer);
  unsigned count = size - 1;
  size_t length = Format(buffer, size, format, args);
  int result = length > count ? (int)count : (int)length;
  ASSERT(result <= (int)count);
  return result;
}

// Formats straight into the array's tail and retries with more room if the text was cut. Count
// includes the terminator on return.
template <class C>
void AppendfV(CArray<C>* dest, const C* format, va_list args) {
  ASSERT(dest);
  ASSERT(format);
  unsigned count = dest->Count();
  // Drops the old terminator so that the new text joins the old: {'a', 'b', 0} is written from
  // index 2.
  if (count && !*dest->Top())
    --count;
  ASSERT(count <= dest->Count());
  size_t space = 128;
  for (;;) {
    ASSERT(space < 0x7FFFFFFF - count);
    dest->SetCount(count + (unsigned)space);
    // Format uses up the list, so each pass needs a fresh copy.
    va_list copy;
    va_copy(copy, args);
    size_t length = Format(dest->Ptr() + count, space, format, copy);
    va_end(copy);
    if (length < space) {
      dest->SetCount(count + (unsigned)length + 1);
      break;
    }
    // The measured length makes the second pass large enough: 300 characters give a space of 301,
    // and 150 give 256.
    space = space * 2 > length + 1 ? space * 2 : length + 1;
  }
  ASSERT(dest->Count());
  ASSERT(!*dest->Top());
}

// Runs Format with no room, so that the Sink only counts. The result leaves out the terminator, so
// a buffer for the text needs one more cell. The copy keeps the caller's args usable for the
// formatting itself.
template <class C>
unsigned FormatLen(const C* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  size_t length = Format<C>(nullptr, 0, format, copy);
  va_end(copy);
  return (unsigned)length;
}

}  // namespace

int StrPrintf(wchar_t* buffer, unsigned size, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  int result = PrintfV(buffer, size, format, args);
  va_end(args);
  return result;
}

int StrPrintfA(char* buffer, unsigned size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int result = PrintfV(buffer, size, format, args);
  va_end(args);
  return result;
}

// Reads a copy, so the caller can go on using args afterwards.
int StrPrintfV(wchar_t* buffer, unsigned size, const wchar_t* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  int result = PrintfV(buffer, size, format, copy);
  va_end(copy);
  return result;
}

int StrPrintfVA(char* buffer, unsigned size, const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  int result = PrintfV(buffer, size, format, copy);
  va_end(copy);
  return result;
}

unsigned StrFormatLen(const wchar_t* format, va_list args) { return FormatLen(format, args); }
unsigned StrFormatLenA(const char* format, va_list args) { return FormatLen(format, args); }

void StrAppendf(CArray<wchar_t>* dest, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  AppendfV(dest, format, args);
  va_end(args);
}

void StrAppendfA(CArray<char>* dest, const char* format, ...) {
  va_list args;
  va_start(args, format);
  AppendfV(dest, format, args);
  va_end(args);
}

void StrAppendfV(CArray<wchar_t>* dest, const wchar_t* format, va_list args) { AppendfV(dest, format, args); }
void StrAppendfVA(CArray<char>* dest, const char* format, va_list args) { AppendfV(dest, format, args); }
