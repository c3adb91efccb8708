// Bounded string functions, hashes and the tokenizer.
#include "base/rtl/str.h"

#include "base/rtl/err.h"
#include "base/rtl/mem.h"

namespace {

// Characters compare as unsigned 16-bit values (wide) or signed bytes (narrow).
inline int CharValue(wchar_t ch) { return (int)((uint32_t)ch & 0xFFFF); }
// Bytes from 0x80 up become negative whether or not plain char is signed: 0xE9 is -23, so it sorts
// before ASCII and enters the hash sign-extended.
inline int CharValue(char ch) { return (int)(signed char)ch; }

template <class C>
inline C FoldAscii(C ch) {
  // Only A to Z change, so accented letters stay case-sensitive in the comparisons and searches
  // built on this.
  return (ch >= 'A' && ch <= 'Z') ? (C)(ch + ('a' - 'A')) : ch;
}

template <class C>
unsigned Len(const C* text) {
  ASSERT(text);
  const C* p = text;
  while (*p)
    ++p;
  return (unsigned)(p - text);
}

template <class C>
unsigned CopyLen(C* dest, const C* source, unsigned size) {
  // A size of 0 returns before the assertions, so null pointers are accepted then.
  if (!size)
    return 0;
  ASSERT(dest);
  ASSERT(source);
  unsigned i = 0;
  // size counts the terminator: copying "hello" with size 4 stores "hel" and returns 3, the number
  // of characters copied and not the source length.
  for (; i + 1 < size && source[i]; ++i)
    dest[i] = source[i];
  dest[i] = 0;
  return i;
}

template <class C>
void Cat(C* dest, const C* source, unsigned size) {
  if (!size)
    return;
  ASSERT(dest);
  unsigned used = 0;
  while (used < size && dest[used])
    ++used;
  // No terminator was found within size, so the last element is overwritten with one and nothing
  // is appended.
  if (used >= size) {
    dest[size - 1] = 0;
    return;
  }
  // The space left includes the terminator: "ab" in a buffer of 5 leaves 3, enough for two more
  // characters.
  CopyLen(dest + used, source, size - used);
}

template <class C, bool FOLD>
int Cmp(const C* a, const C* b, unsigned count) {
  ASSERT(a);
  ASSERT(b);
  // A count of 0 compares as equal.
  for (unsigned i = 0; i < count; ++i) {
    C x = a[i], y = b[i];
    if (FOLD) {
      x = FoldAscii(x);
      y = FoldAscii(y);
    }
    int vx = CharValue(x), vy = CharValue(y);
    if (vx != vy)
      return vx < vy ? -1 : 1;
    // Both strings end here, since the two characters are already known to be equal.
    if (!x)
      break;
  }
  return 0;
}

template <class C>
const C* Chr(const C* text, C ch, unsigned count) {
  ASSERT(text);
  for (unsigned i = 0; i < count; ++i) {
    // The match is tested before the terminator, so searching for 0 finds the end of the text.
    // RChr stops ahead of the terminator and returns null for 0.
    if (text[i] == ch)
      return text + i;
    if (!text[i])
      break;
  }
  return nullptr;
}

template <class C>
const C* RChr(const C* text, C ch) {
  ASSERT(text);
  const C* found = nullptr;
  for (; *text; ++text) {
    if (*text == ch)
      found = text;
  }
  return found;
}

template <class C, bool FOLD>
const C* Str(const C* text, const C* part) {
  ASSERT(text);
  ASSERT(part);
  // An empty part matches at the start. The loop below would miss this for empty text, which it
  // never enters.
  if (!*part)
    return text;
  for (; *text; ++text) {
    unsigned i = 0;
    for (;; ++i) {
      C x = part[i];
      if (!x)
        return text;
      // This cannot read past the end of text: its terminator differs from the non-zero x, which
      // breaks the loop.
      C y = text[i];
      if (FOLD) {
        x = FoldAscii(x);
        y = FoldAscii(y);
      }
      if (x != y)
        break;
    }
  }
  return nullptr;
}

const uint32_t s_hashTable[16] = {
    0x92B9A528, 0x25D4FC88, 0xEDCBEFB8, 0x51063A80, 0x91341C61, 0x0261229D, 0x726F48ED, 0xCE1C088C,
    0x76253EB5, 0x31E3A0DE, 0xA2AAD215, 0xCA7D6D27, 0xA5F98970, 0x0541C365, 0x3C14FF04, 0x5056AF4F,
};

template <class C, bool UPPER>
uint32_t Hash(const C* text, unsigned count) {
  ASSERT(text);
  uint32_t h = 0xE2C15C9D, r = 0x325D1EAE, a = 0x2170A28A;
  for (unsigned i = 0; i < count && text[i]; ++i) {
    C ch = text[i];
    // Folds to upper case, unlike the comparisons, which fold to lower. Switching to FoldAscii
    // would change the hash of any text that contains letters.
    if (UPPER && ch >= 'a' && ch <= 'z')
      ch = (C)(ch - ('a' - 'A'));
    uint32_t c = (uint32_t)CharValue(ch);
    // Each step shifts older characters three bits further out of h, but a and r accumulate, so
    // they still affect the result.
    h = c ^ (h << 3);
    a += s_hashTable[h & 15];
    r ^= a + h;
  }
  return r;
}

}  // namespace

unsigned StrLen(const wchar_t* text) { return Len(text); }
unsigned StrLenA(const char* text) { return Len(text); }
// Counts the terminator and scales by the platform's wchar_t size, so the result is in bytes and
// not characters.
size_t StrBytes(const wchar_t* text) { return ((size_t)Len(text) + 1) * sizeof(wchar_t); }
size_t StrBytesA(const char* text) { return (size_t)Len(text) + 1; }

void StrCopy(wchar_t* dest, const wchar_t* source, unsigned size) { CopyLen(dest, source, size); }
void StrCopyA(char* dest, const char* source, unsigned size) { CopyLen(dest, source, size); }
unsigned StrCopyLen(wchar_t* dest, const wchar_t* source, unsigned size) { return CopyLen(dest, source, size); }
unsigned StrCopyLenA(char* dest, const char* source, unsigned size) { return CopyLen(dest, source, size); }
void StrCat(wchar_t* dest, const wchar_t* source, unsigned size) { Cat(dest, source, size); }
void StrCatA(char* dest, const char* source, unsigned size) { Cat(dest, source, size); }

wchar_t* StrDup(const wchar_t* text) {
  size_t bytes = StrBytes(text);
  // bytes includes the terminator, so the duplicate is terminated as well.
  return static_cast<wchar_t*>(MemDup(text, bytes, 0, "base/rtl/str", 252));
}

char* StrDupA(const char* text) {
  size_t bytes = StrBytesA(text);
  return static_cast<char*>(MemDup(text, bytes, 0, "base/rtl/str", 252));
}

int StrCmp(const wchar_t* a, const wchar_t* b, unsigned count) { return Cmp<wchar_t, false>(a, b, count); }
int StrCmpA(const char* a, const char* b, unsigned count) { return Cmp<char, false>(a, b, count); }
int StrCmpI(const wchar_t* a, const wchar_t* b, unsigned count) { return Cmp<wchar_t, true>(a, b, count); }
int StrCmpIA(const char* a, const char* b, unsigned count) { return Cmp<char, true>(a, b, count); }

const wchar_t* StrChr(const wchar_t* text, wchar_t ch, unsigned count) { return Chr(text, ch, count); }
const char* StrChrA(const char* text, char ch, unsigned count) { return Chr(text, ch, count); }
const wchar_t* StrRChr(const wchar_t* text, wchar_t ch) { return RChr(text, ch); }
const char* StrRChrA(const char* text, char ch) { return RChr(text, ch); }
const wchar_t* StrStr(const wchar_t* text, const wchar_t* part) { return Str<wchar_t, false>(text, part); }
const char* StrStrA(const char* text, const char* part) { return Str<char, false>(text, part); }
const wchar_t* StrStrI(const wchar_t* text, const wchar_t* part) { return Str<wchar_t, true>(text, part); }
const char* StrStrIA(const char* text, const char* part) { return Str<char, true>(text, part); }

void StrLower(wchar_t* text, unsigned size) {
  if (!size)
    return;
  ASSERT(text);
  // Visits at most size - 1 characters, so the last element of a full buffer is left as it is.
  for (unsigned i = 0; i + 1 < size && text[i]; ++i)
    text[i] = FoldAscii(text[i]);
}

void StrLowerCopy(wchar_t* dest, const wchar_t* source, unsigned size) {
  if (!size)
    return;
  ASSERT(dest);
  ASSERT(source);
  unsigned i = 0;
  for (; i + 1 < size && source[i]; ++i)
    dest[i] = FoldAscii(source[i]);
  dest[i] = 0;
}

wchar_t StrCharToLower(wchar_t ch) {
  // Goes beyond FoldAscii to accented Latin-1 capitals: 0xC9 becomes 0xE9.
  if ((ch >= 'A' && ch <= 'Z') || (ch >= 0xC0 && ch <= 0xD6) || (ch >= 0xD9 && ch <= 0xDD))
    return (wchar_t)(ch + 32);
  return ch;
}

// Only the low four bits count: 0x1F gives 'F'.
wchar_t StrHexDigit(unsigned value) { return (wchar_t)"0123456789ABCDEF"[value & 15]; }

// Ignores ASCII case, so "Ab" and "aB" hash alike; the Exact variants tell them apart.
uint32_t StrHash(const wchar_t* text, unsigned count) { return Hash<wchar_t, true>(text, count); }
uint32_t StrHashExact(const wchar_t* text, unsigned count) { return Hash<wchar_t, false>(text, count); }
uint32_t StrHashExactA(const char* text, unsigned count) { return Hash<char, false>(text, count); }

// Tokenizer ---------------------------------------------------------------

namespace {

bool IsDelimiter(wchar_t ch, const wchar_t* delimiters) {
  // The list's own terminator is not compared, so a ch of 0 is not a delimiter.
  for (; *delimiters; ++delimiters) {
    if (*delimiters == ch)
      return true;
  }
  return false;
}

// Calls emit(ch) for each character of the next token.
template <class EMIT>
bool Tokenize(const wchar_t** cursor, const wchar_t* delimiters, EMIT emit) {
  ASSERT(cursor);
  ASSERT(*cursor);
  ASSERT(delimiters);
  const wchar_t* p = *cursor;
  bool quoted = false;
  while (*p && IsDelimiter(*p, delimiters)) {
    // A quote opens a quoted token only if the caller lists it as a delimiter; otherwise it is an
    // ordinary character. The increment steps past it, so it is not emitted.
    if (*p++ == '"') {
      quoted = true;
      break;
    }
  }
  bool copied = false;
  while (*p) {
    // Inside quotes only the closing quote ends the token. With space and quote as delimiters, the
    // text a "b c" d yields a, then b c, then d.
    if (quoted ? *p == '"' : IsDelimiter(*p, delimiters))
      break;
    emit(*p++);
    copied = true;
  }
  // Without this step the closing quote would open a quoted token on the next call. If it is
  // absent, the token runs to the end of the text.
  if (quoted && *p == '"')
    ++p;
  *cursor = p;
  // An empty pair of quotes counts as a token, so callers can tell it from the end of the text.
  return copied || quoted;
}

}  // namespace

bool StrTokenize(const wchar_t** cursor, CArray<wchar_t>* token, const wchar_t* delimiters) {
  ASSERT(token);
  // The array must arrive empty, so a caller that reuses it in a loop has to clear it between
  // calls.
  ASSERT(!token->Count());
  bool result = Tokenize(cursor, delimiters, [token](wchar_t ch) { token->Add(ch); });
  // Added even when no token was found, so Count() is the token's length plus one.
  token->Add(0);
  return result;
}

bool StrTokenizeBuffer(const wchar_t** cursor, wchar_t* buffer, unsigned size, const wchar_t* delimiters) {
  ASSERT(buffer);
  unsigned chars = size;
  unsigned offset = 0;
  // Refuses a size of 0, as the terminator below is written unconditionally.
  ASSERT(offset < chars);
  // Characters that do not fit are dropped, but the cursor still passes the whole token: "hello"
  // with size 4 stores "hel", and the next call starts after "hello".
  bool result = Tokenize(cursor, delimiters, [&](wchar_t ch) {
    if (offset + 1 < chars)
      buffer[offset++] = ch;
  });
  buffer[offset] = 0;
  return result;
}
