#pragma once
// Bounded string functions for wide (UTF-16 code units in wchar_t) and narrow
// text, the printf-style formatter, string hashes, the tokenizer and UTF-8
// conversion. Sizes are counts of characters of the text's own width; every
// bounded function leaves a terminated result (except with size 0, where it
// writes nothing). A count of STR_UNBOUNDED compares or searches without limit.
//
// Formatting follows the printf family with one rule for strings and
// characters: in a wide format "%s" and "%c" take wide arguments and "%S" and
// "%C" narrow ones; in a narrow format "%s" and "%c" take narrow arguments and
// "%S" and "%C" wide ones. "%ls", "%ws" and "%lc" are always wide, "%hs" and
// "%hc" always narrow. Narrow text meets wide text code unit by byte
// (0x00-0xFF); wide characters above 0xFF become '?' in narrow output.
// "%p" prints the pointer's value as upper-case hex digits, two per byte.
// Length modifiers: hh h l ll L j z t, and I, I32, I64. "%n" is ignored.

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "base/rtl/array.h"

constexpr unsigned STR_UNBOUNDED = 0xFFFFFFFF;

unsigned StrLen(const wchar_t* text);
unsigned StrLenA(const char* text);
// Size in bytes including the terminator.
size_t   StrBytes(const wchar_t* text);
size_t   StrBytesA(const char* text);

// Copies at most size - 1 characters and terminates (size 0: writes nothing).
void     StrCopy(wchar_t* dest, const wchar_t* source, unsigned size);
void     StrCopyA(char* dest, const char* source, unsigned size);
// As StrCopy; returns the characters copied.
unsigned StrCopyLen(wchar_t* dest, const wchar_t* source, unsigned size);
unsigned StrCopyLenA(char* dest, const char* source, unsigned size);
// Appends within the whole size; the result holds at most size - 1 characters.
void     StrCat(wchar_t* dest, const wchar_t* source, unsigned size);
void     StrCatA(char* dest, const char* source, unsigned size);
// Heap copies (free with MemFree / FREE).
wchar_t* StrDup(const wchar_t* text);
char*    StrDupA(const char* text);

// -1, 0 or 1 over at most count characters, stopping after a terminator.
// Wide characters compare as unsigned 16-bit values, narrow ones as signed
// bytes. The I forms fold A-Z to a-z first.
int StrCmp(const wchar_t* a, const wchar_t* b, unsigned count = STR_UNBOUNDED);
int StrCmpA(const char* a, const char* b, unsigned count = STR_UNBOUNDED);
int StrCmpI(const wchar_t* a, const wchar_t* b, unsigned count = STR_UNBOUNDED);
int StrCmpIA(const char* a, const char* b, unsigned count = STR_UNBOUNDED);

// First occurrence within count characters (the terminator can be found).
const wchar_t* StrChr(const wchar_t* text, wchar_t ch, unsigned count = STR_UNBOUNDED);
const char*    StrChrA(const char* text, char ch, unsigned count = STR_UNBOUNDED);
// Last occurrence before the terminator; null for empty text.
const wchar_t* StrRChr(const wchar_t* text, wchar_t ch);
const char*    StrRChrA(const char* text, char ch);
// First occurrence of part; the text itself for an empty part.
const wchar_t* StrStr(const wchar_t* text, const wchar_t* part);
const char*    StrStrA(const char* text, const char* part);
const wchar_t* StrStrI(const wchar_t* text, const wchar_t* part);
const char*    StrStrIA(const char* text, const char* part);

inline wchar_t* StrChr(wchar_t* text, wchar_t ch, unsigned count = STR_UNBOUNDED) {
  return const_cast<wchar_t*>(StrChr(const_cast<const wchar_t*>(text), ch, count));
}
inline char* StrChrA(char* text, char ch, unsigned count = STR_UNBOUNDED) {
  return const_cast<char*>(StrChrA(const_cast<const char*>(text), ch, count));
}
inline wchar_t* StrRChr(wchar_t* text, wchar_t ch) {
  return const_cast<wchar_t*>(StrRChr(const_cast<const wchar_t*>(text), ch));
}
inline char* StrRChrA(char* text, char ch) { return const_cast<char*>(StrRChrA(const_cast<const char*>(text), ch)); }
inline wchar_t* StrStr(wchar_t* text, const wchar_t* part) {
  return const_cast<wchar_t*>(StrStr(const_cast<const wchar_t*>(text), part));
}
inline char* StrStrA(char* text, const char* part) {
  return const_cast<char*>(StrStrA(const_cast<const char*>(text), part));
}
inline wchar_t* StrStrI(wchar_t* text, const wchar_t* part) {
  return const_cast<wchar_t*>(StrStrI(const_cast<const wchar_t*>(text), part));
}
inline char* StrStrIA(char* text, const char* part) {
  return const_cast<char*>(StrStrIA(const_cast<const char*>(text), part));
}

// Folds A-Z to a-z in place within size - 1 characters.
void    StrLower(wchar_t* text, unsigned size);
// Copies with A-Z folded to a-z; terminates.
void    StrLowerCopy(wchar_t* dest, const wchar_t* source, unsigned size);
// A-Z, 0xC0-0xD6 and 0xD9-0xDD get 32 added; every other character stays.
wchar_t StrCharToLower(wchar_t ch);
// "0123456789ABCDEF"[value & 15]
wchar_t StrHexDigit(unsigned value);

// Hashes over at most count characters or up to the terminator. StrHash
// ignores ASCII case; the Exact forms do not.
uint32_t StrHash(const wchar_t* text, unsigned count = STR_UNBOUNDED);
uint32_t StrHashExact(const wchar_t* text, unsigned count = STR_UNBOUNDED);
uint32_t StrHashExactA(const char* text, unsigned count = STR_UNBOUNDED);

// Bounded formatting: with size 0 nothing is written and the result is 0;
// text that does not fit is cut at size - 1 characters and the result is
// size - 1; otherwise the result is the length written.
int StrPrintf(wchar_t* buffer, unsigned size, const wchar_t* format, ...);
int StrPrintfA(char* buffer, unsigned size, const char* format, ...);
int StrPrintfV(wchar_t* buffer, unsigned size, const wchar_t* format, va_list args);
int StrPrintfVA(char* buffer, unsigned size, const char* format, va_list args);
// The length the formatted text needs (without the terminator).
unsigned StrFormatLen(const wchar_t* format, va_list args);
unsigned StrFormatLenA(const char* format, va_list args);

// Appends formatted text to a growable text (an array holding one
// terminated string whose count includes the terminator; empty is allowed).
void StrAppendf(CArray<wchar_t>* dest, const wchar_t* format, ...);
void StrAppendfA(CArray<char>* dest, const char* format, ...);
void StrAppendfV(CArray<wchar_t>* dest, const wchar_t* format, va_list args);
void StrAppendfVA(CArray<char>* dest, const char* format, va_list args);

// The next token at *cursor, which advances. Leading delimiters are
// skipped; a skipped double quote (when it is a delimiter) opens a quoted
// token that only a double quote ends. True when any character was copied
// or the token was quoted; false at the end of the text.
bool StrTokenize(const wchar_t** cursor, CArray<wchar_t>* token, const wchar_t* delimiters);
// The same into a buffer; at most size - 1 characters are kept (the rest of
// the token is consumed and dropped).
bool StrTokenizeBuffer(const wchar_t** cursor, wchar_t* buffer, unsigned size, const wchar_t* delimiters);

// UTF-8 conversion, one code unit at a time (surrogate halves become three
// bytes each). Returns the bytes written without the terminator; a sequence
// that does not fit whole ends the conversion.
unsigned StrToUtf8(char* dest, const wchar_t* source, unsigned bytes);
// Bytes the UTF-8 form of at most count code units needs, terminator included.
unsigned StrUtf8Bytes(const wchar_t* source, unsigned count = STR_UNBOUNDED);
// Wide conversion; returns the characters written. Lead bytes other than
// 0xxxxxxx, 110xxxxx and 1110xxxx are skipped; a sequence cut short by the
// terminator is dropped.
unsigned StrFromUtf8(wchar_t* dest, const char* source, unsigned size);

// Number parsing with the C library's rules: leading white space, a sign;
// base 0 accepts decimal, "0x" hex and leading-0 octal. Values out of range
// saturate. *end (optional) receives the first character not used.
float    StrToFloat(const wchar_t* text, const wchar_t** end = nullptr);
float    StrToFloatA(const char* text, const char** end = nullptr);
int32_t  StrToInt(const wchar_t* text, const wchar_t** end = nullptr, int base = 10);
int32_t  StrToIntA(const char* text, const char** end = nullptr, int base = 10);
uint32_t StrToUnsigned(const wchar_t* text, const wchar_t** end = nullptr, int base = 10);
uint32_t StrToUnsignedA(const char* text, const char** end = nullptr, int base = 10);
