/*
 * Runs the string functions on fixed inputs and compares the text they leave, the counts they
 * return and the positions they report. Each test has its own buffers, so tests can run in any
 * order, but within a test later checks often build on the text an earlier one left. The
 * truncation and number tables go through the narrow and wide forms alike, and the tokenizer table
 * through both token destinations, which keeps the paired functions in step. Hashes are checked
 * against a separate model instead of stored results.
 */
#include "base/rtl/str.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Wide text compared as UTF-16 units, printable in failure messages.
std::string Narrow(const wchar_t* text) {
  std::string out;
  // Every unit from 0x80 up turns into '?', so two different texts can look equal here. Checks
  // that need exact units must also use StrCmp.
  for (; *text; ++text)
    out += *text < 0x80 ? (char)*text : '?';
  return out;
}

}  // namespace

TEST(Str, CopyCatAndLength) {
  wchar_t buf[8];
  StrCopy(buf, L"abcdefghij", 8);
  EXPECT_STREQ(buf, L"abcdefg");
  // The 'x' shows which calls write: size 1 has room only for the terminator and clears it, while
  // size 0 must leave it alone.
  buf[0] = 'x';
  StrCopy(buf, L"abc", 1);
  EXPECT_EQ(buf[0], 0);
  buf[0] = 'x';
  StrCopy(buf, L"abc", 0);
  EXPECT_EQ(buf[0], 'x');
  EXPECT_EQ(StrCopyLen(buf, L"abc", 8), 3u);
  EXPECT_EQ(StrCopyLen(buf, L"abcdefghij", 4), 3u);
  StrCopy(buf, L"abc", 8);
  // The size is that of the whole buffer, not of the free space: 3 characters are present, so 4 of
  // the 5 fit before the terminator. The next append finds the buffer full and changes nothing.
  StrCat(buf, L"defgh", 8);
  EXPECT_STREQ(buf, L"abcdefg");
  StrCat(buf, L"x", 8);
  EXPECT_STREQ(buf, L"abcdefg");
  char nb[4];
  StrCopyA(nb, "xy", 4);
  StrCatA(nb, "zw", 4);
  EXPECT_STREQ(nb, "xyz");
  EXPECT_EQ(StrLen(L""), 0u);
  EXPECT_EQ(StrLenA("hello"), 5u);
  EXPECT_EQ(StrBytes(L"ab"), 3 * sizeof(wchar_t));
  EXPECT_EQ(StrBytesA("ab"), 3u);
  wchar_t* dup = StrDup(L"dup");
  EXPECT_STREQ(dup, L"dup");
  // The duplicate is a heap block owned by the caller, so each one is freed here.
  FREE(dup);
  char* dupA = StrDupA("dup");
  EXPECT_STREQ(dupA, "dup");
  FREE(dupA);
}

TEST(Str, Compare) {
  EXPECT_EQ(StrCmp(L"abc", L"abc"), 0);
  EXPECT_EQ(StrCmp(L"abc", L"abd"), -1);
  EXPECT_EQ(StrCmp(L"abd", L"abc"), 1);
  EXPECT_EQ(StrCmp(L"ab", L"abc"), -1);
  // The count ends the comparison before the differing fourth character.
  EXPECT_EQ(StrCmp(L"abcX", L"abcY", 3), 0);
  EXPECT_EQ(StrCmp(L"\xFFFF", L"a"), 1);  // unsigned 16-bit
  EXPECT_EQ(StrCmpI(L"abc", L"ABD"), -1);
  EXPECT_EQ(StrCmpI(L"Hello", L"hELLO"), 0);
  EXPECT_EQ(StrCmpI(L"\xC0", L"\xE0"), -1);  // only ASCII folds
  EXPECT_EQ(StrCmpA("\x80", "a"), -1);       // signed bytes
  EXPECT_EQ(StrCmpIA("ABC", "abc"), 0);
  // With a count of 0 no character is looked at, so any two texts are equal.
  EXPECT_EQ(StrCmpA("a", "b", 0), 0);
}

TEST(Str, Search) {
  const wchar_t* t = L"a/b/c";
  EXPECT_EQ(StrChr(t, '/'), t + 1);
  EXPECT_EQ(StrChr(t, 0), t + 5);
  // The 'c' is at index 4 and a count of 4 covers indexes 0 to 3, so it is not found.
  EXPECT_EQ(StrChr(t, 'c', 4), nullptr);
  EXPECT_EQ(StrChr(t, 'x'), nullptr);
  EXPECT_EQ(StrRChr(t, '/'), t + 3);
  EXPECT_EQ(StrRChr(L"", 0), nullptr);
  EXPECT_EQ(StrStr(t, L"b/c"), t + 2);
  EXPECT_EQ(StrStr(t, L""), t);
  EXPECT_EQ(StrStr(t, L"c/"), nullptr);
  const wchar_t* mixed = L"xxHeLLo";
  EXPECT_EQ(StrStrI(mixed, L"hello"), mixed + 2);
  EXPECT_EQ(StrStr(mixed, L"hello"), nullptr);
  const char* n = "Hello World";
  EXPECT_EQ(StrStrIA(n, "WORLD"), n + 6);
  EXPECT_EQ(StrChrA(n, 'o'), n + 4);
  EXPECT_EQ(StrRChrA(n, 'o'), n + 7);
}

TEST(Str, CaseAndHex) {
  wchar_t buf[16];
  // The string functions fold ASCII only, so 0xC0 stays here, while StrCharToLower below turns the
  // same character into 0xE0.
  StrLowerCopy(buf, L"AbC\xC0Z", 16);
  EXPECT_STREQ(buf, L"abc\xC0z");
  StrCopy(buf, L"ABCDEF", 16);
  // Size 4 counts a terminator, so only the first 3 characters are folded.
  StrLower(buf, 4);
  EXPECT_STREQ(buf, L"abcDEF");
  // The values sit on both sides of each range edge: 0xD6 is the last of its range and folds, 0xD7
  // and 0xD8 fall in the gap, and 0xDD folds while 0xDE does not.
  struct { wchar_t in, out; } cases[] = {{'A', 'a'}, {'Z', 'z'}, {'a', 'a'}, {0xC0, 0xE0}, {0xD6, 0xF6},
                                         {0xD7, 0xD7}, {0xD8, 0xD8}, {0xD9, 0xF9}, {0xDD, 0xFD}, {0xDE, 0xDE},
                                         {'@', '@'}, {0x100, 0x100}};
  for (auto c : cases)
    EXPECT_EQ(StrCharToLower(c.in), c.out) << (int)c.in;
  EXPECT_EQ(StrHexDigit(10), 'A');
  EXPECT_EQ(StrHexDigit(0x1F), 'F');
}

TEST(Str, Hash) {
  // An independent transcription of the hash over 32-bit character values.
  static const uint32_t T[16] = {0x92B9A528, 0x25D4FC88, 0xEDCBEFB8, 0x51063A80, 0x91341C61, 0x0261229D,
                                 0x726F48ED, 0xCE1C088C, 0x76253EB5, 0x31E3A0DE, 0xA2AAD215, 0xCA7D6D27,
                                 0xA5F98970, 0x0541C365, 0x3C14FF04, 0x5056AF4F};
  // The model does no case folding, so callers pass the characters as the hash should see them:
  // upper case for StrHash, unchanged for the Exact forms. For each character, h mixes it in, its
  // low four bits pick a table entry to add to a, and r collects a + h.
  auto model = [](std::vector<uint32_t> chars) {
    uint32_t h = 0xE2C15C9D, r = 0x325D1EAE, a = 0x2170A28A;
    for (uint32_t c : chars) {
      h = c ^ (h << 3);
      a += T[h & 15];
      r ^= a + h;
    }
    return r;
  };
  EXPECT_EQ(StrHash(L"a"), model({'A'}));
  EXPECT_EQ(StrHash(L"Ab\xE9z!"), model({'A', 'B', 0xE9, 'Z', '!'}));
  EXPECT_EQ(StrHashExact(L"Ab\xE9z\xFFFF"), model({'A', 'b', 0xE9, 'z', 0xFFFF}));
  EXPECT_EQ(StrHashExactA("Ab\x80z"), model({'A', 'b', 0xFFFFFF80u, 'z'}));  // signed bytes
  EXPECT_EQ(StrHash(L"Some Name"), StrHash(L"SOME NAME"));
  EXPECT_NE(StrHashExact(L"Some Name"), StrHashExact(L"SOME NAME"));
  EXPECT_EQ(StrHash(L"abcdef", 3), StrHash(L"abc"));
  // Empty text never enters the loop, so the result is the starting value of r.
  EXPECT_EQ(StrHash(L""), 0x325D1EAEu);
}

TEST(Str, PrintfNarrowTable) {
  char buf[64];
  struct Case { const char* want; int result; } ;
// Checks the text and the returned length together. The expected text must fit in 63 characters,
// or the output would be cut.
#define CHECK_A(want, ...)                                        \
  do {                                                            \
    int n = StrPrintfA(buf, sizeof(buf), __VA_ARGS__);            \
    EXPECT_STREQ(buf, want);                                      \
    EXPECT_EQ(n, (int)strlen(want));                              \
  } while (0)
  CHECK_A("42 -7 +5  3", "%d %i %+d % d", 42, -7, 5, 3);
  CHECK_A("|   42|42   |00042|  -42|", "|%5d|%-5d|%05d|%5d|", 42, 42, 42, -42);
  // A zero-padded width counts the sign, giving -0042 for width 5, whereas a precision counts
  // digits only.
  CHECK_A("-0042 0042", "%05d %.4d", -42, 42);
  // The last value shows that "#" adds no 0x prefix to zero.
  CHECK_A("ff FF 0xff 0XFF 17 017 0", "%x %X %#x %#X %o %#o %#x", 255, 255, 255, 255, 15, 15, 0);
  CHECK_A("4294967295 -2147483648", "%u %d", 0xFFFFFFFFu, (int)0x80000000u);
  CHECK_A("18446744073709551615 -9223372036854775808", "%llu %lld", ~0ull, (long long)(1ull << 63));
  CHECK_A("-1 255 -1 65535", "%hhd %hhu %hd %hu", 255, 255, 65535, 65535);
  CHECK_A("123456789012 77", "%I64d %I32d", 123456789012ll, 77);
  CHECK_A("7 8", "%zu %Iu", (size_t)7, (size_t)8);
  CHECK_A("[abc] [  abc] [abc  ] [ab] [(null)]", "[%s] [%5s] [%-5s] [%.2s] [%s]", "abc", "abc", "abc", "abcdef",
          (const char*)nullptr);
  CHECK_A("wide:wide:wide narrow", "%S:%ls:%ws %hs", L"wide", L"wide", L"wide", "narrow");
  CHECK_A("x y z", "%c %C %lc", 'x', L'y', L'z');
  // Wide text through the system code page: what it cannot hold becomes '?';
  // the precision counts wide characters, the width bytes.
  CHECK_A("\xE9? [   \xE9x] [(null)]", "%S [%5.2S] [%S]", L"\x00E9\x4E2D", L"\x00E9xyz", (const wchar_t*)nullptr);
  // The star takes its width from the arguments: 5 is printed by "%d", then 4 is the width for -3.
  CHECK_A("100% *5*  -3|", "100%% *%d*%*d|", 5, 4, -3);
  // A negative star width means left alignment with the width 3, so 7 is followed by two spaces.
  CHECK_A("7  |", "%-*d|", -3, 7);
  // "%g" changes to exponent form when the exponent reaches the precision, 6 by default, or falls
  // below -4. So 1e10 prints as 1e+10 but 1e-4 as 0.0001.
  CHECK_A("1.500000 2.50 1e+10 1.000000e-05 0.0001 1E+20 -inf nan", "%f %.2f %g %e %g %G %f %.0f", 1.5, 2.5, 1e10,
          1e-5, 1e-4, 1e20, -HUGE_VAL, NAN);
  CHECK_A("  3.1|3.1  |+3|003.14", "%5.1f|%-5.1f|%+.0f|%06.2f", 3.14159, 3.14159, 3.0, 3.14159);
  CHECK_A("0x1p+0", "%a", 1.0);
  // An unknown conversion is copied to the output as it stands, including its width.
  CHECK_A("%y %5k", "%y %5k");
  int ignored = 5;
  CHECK_A("ab", "a%nb", &ignored);
  EXPECT_EQ(ignored, 5);
#undef CHECK_A
  StrPrintfA(buf, sizeof(buf), "%p", (void*)(uintptr_t)0xABC);
  // Leading zeros fill the pointer to its full width, 16 digits when pointers have 8 bytes.
  EXPECT_EQ(strlen(buf), 2 * sizeof(void*));
  EXPECT_STREQ(buf + strlen(buf) - 4, "0ABC");
}

TEST(Str, PrintfWideTable) {
  wchar_t buf[64];
// Narrow gives a readable failure message, and StrCmp then compares the exact units that Narrow
// would turn into '?'.
#define CHECK_W(want, ...)                                             \
  do {                                                                 \
    int n = StrPrintf(buf, arrsize(buf), __VA_ARGS__);                  \
    EXPECT_EQ(Narrow(buf), Narrow(want));                              \
    EXPECT_EQ(StrCmp(buf, want), 0);                                   \
    EXPECT_EQ(n, (int)StrLen(want));                                   \
  } while (0)
  CHECK_W(L"wide narrow wide narrow", L"%s %S %ls %hs", L"wide", "narrow", L"wide", "narrow");
  CHECK_W(L"[  ab] [a]", L"[%4s] [%.1S]", L"ab", "abc");
  CHECK_W(L"\x20AC \xE9 x y", L"%s %S %c %C", L"\x20AC", "\xE9", L'x', 'y');
  CHECK_W(L"-12 0x1f 1.25", L"%d %#x %.2f", -12, 31, 1.25);
#undef CHECK_W
}

TEST(Str, PrintfTruncation) {
  // A cut result returns size - 1, not the length needed as snprintf does. Size 4 with "abc" also
  // returns 3 although nothing was lost, so the result alone cannot tell a full fit from a cut.
  struct Case { unsigned size; const char* arg; int result; const char* want; } cases[] = {
    {10, "0123456789", 9, "012345678"}, {11, "0123456789", 10, "0123456789"}, {1, "abc", 0, ""},
    {4, "abc", 3, "abc"}, {3, "abc", 2, "ab"}, {64, "", 0, ""},
  };
  for (const Case& c : cases) {
    char nb[64];
    memset(nb, 'x', sizeof(nb));
    EXPECT_EQ(StrPrintfA(nb, c.size, "%s", c.arg), c.result);
    EXPECT_STREQ(nb, c.want);
    // Size 64 is the whole array, so there is no element after it to look at.
    if (c.size < 64) {
      EXPECT_EQ(nb[c.size], 'x');  // nothing past the size
    }
    wchar_t wb[64];
    wmemset(wb, 'x', 64);
    EXPECT_EQ(StrPrintf(wb, c.size, L"%S", c.arg), c.result);
    EXPECT_EQ(StrLen(wb), strlen(c.want));
    if (c.size < 64) {
      EXPECT_EQ(wb[c.size], 'x');
    }
  }
  char nb[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(StrPrintfA(nb, 0, "abc"), 0);
  EXPECT_EQ(nb[0], 'x');
}

TEST(Str, Appendf) {
  CArray<wchar_t> text;
  StrAppendf(&text, L"%s", L"abc");
  // The count includes the terminator: 3 characters and 1. The next append has to overwrite that
  // terminator for the texts to join.
  EXPECT_EQ(text.Count(), 4u);
  EXPECT_STREQ(text.Ptr(), L"abc");
  StrAppendf(&text, L"-%d", 12);
  EXPECT_STREQ(text.Ptr(), L"abc-12");
  std::wstring big(1000, L'z');
  StrAppendf(&text, L"%s|", big.c_str());  // longer than the first free space
  // 6 characters were there, 1000 'z' and '|' are added, and one terminator ends it, 1008 in all.
  // The '|' is therefore at index 6 + 1000.
  EXPECT_EQ(text.Count(), 6u + 1001u + 1u);
  EXPECT_EQ(text[6], 'z');
  EXPECT_EQ(text[1006], '|');
  EXPECT_EQ(*text.Top(), 0);
  CArray<char> narrow;
  StrAppendfA(&narrow, "%d", 1);
  StrAppendfA(&narrow, "%S", L"2");
  EXPECT_STREQ(narrow.Ptr(), "12");
  EXPECT_EQ(narrow.Count(), 3u);
}

TEST(Str, Tokenize) {
  // The quote groups words only when it is among the delimiters. The second row leaves it out, so
  // the quotes stay in the tokens and the space splits them. An empty quoted token still counts as
  // a token, and an unclosed quote runs to the end of the text.
  struct Case { const wchar_t* text; const wchar_t* delimiters; std::vector<std::string> tokens; } cases[] = {
    {L"a \"b c\" d", L" \"", {"a", "b c", "d"}},
    {L"a \"b c\" d", L" ", {"a", "\"b", "c\"", "d"}},
    {L"  x,,y  ", L" ,", {"x", "y"}},
    {L"\"\" z", L" \"", {"", "z"}},
    {L"\"open ended", L"\" ", {"open ended"}},
    {L"", L" ", {}},
    {L"   ", L" ", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got, gotBuffer;
    const wchar_t* cursor = c.text;
    for (;;) {
      CArray<wchar_t> token;
      if (!StrTokenize(&cursor, &token, c.delimiters))
        break;
      got.push_back(Narrow(token.Ptr()));
    }
    // The first loop moved the cursor to the end, so it must go back to the start for the buffer
    // form.
    cursor = c.text;
    wchar_t buf[64];
    while (StrTokenizeBuffer(&cursor, buf, arrsize(buf), c.delimiters))
      gotBuffer.push_back(Narrow(buf));
    EXPECT_EQ(got, c.tokens) << Narrow(c.text);
    EXPECT_EQ(gotBuffer, c.tokens) << Narrow(c.text);
  }
  // A small buffer keeps the start of the token and drops the rest.
  const wchar_t* cursor = L"abcdef gh";
  wchar_t small[4];
  EXPECT_TRUE(StrTokenizeBuffer(&cursor, small, 4, L" "));
  EXPECT_STREQ(small, L"abc");
  // Gets "gh" and not "def", because the call before consumed the whole long token.
  EXPECT_TRUE(StrTokenizeBuffer(&cursor, small, 4, L" "));
  EXPECT_STREQ(small, L"gh");
}

TEST(Str, Numbers) {
  // The last column is how many characters were used. "0x" without a hex digit reads just the 0,
  // and text without digits uses nothing, not even a sign. Too large values saturate, while a
  // negative value in range wraps in the unsigned form, as for -17. In base 36, "zz" is 35 * 36 +
  // 35 = 1295.
  struct IntCase { const char* text; int base; int32_t value; uint32_t uvalue; int used; } cases[] = {
    {"  42xyz", 10, 42, 42, 4},          {"-17", 10, -17, (uint32_t)-17, 3},
    {"0x1F", 0, 31, 31, 4},              {"0x1F", 16, 31, 31, 4},
    {"017", 0, 15, 15, 3},               {"0x", 0, 0, 0, 1},
    {"abc", 10, 0, 0, 0},                {"+ 1", 10, 0, 0, 0},
    {"99999999999", 10, INT32_MAX, 0xFFFFFFFFu, 11}, {"-99999999999", 10, INT32_MIN, 0xFFFFFFFFu, 12},
    {"2147483648", 10, INT32_MAX, 2147483648u, 10},  {"-2147483648", 10, INT32_MIN, 2147483648u, 11},
    {"4294967295", 10, INT32_MAX, 0xFFFFFFFFu, 10},  {"zz", 36, 1295, 1295, 2},
    {"\t\n 101", 2, 5, 5, 6},
  };
  for (const IntCase& c : cases) {
    const char* end;
    EXPECT_EQ(StrToIntA(c.text, &end, c.base), c.value) << c.text;
    EXPECT_EQ(end - c.text, c.used) << c.text;
    EXPECT_EQ(StrToUnsignedA(c.text, &end, c.base), c.uvalue) << c.text;
    std::wstring wide(c.text, c.text + strlen(c.text));
    const wchar_t* wend;
    EXPECT_EQ(StrToInt(wide.c_str(), &wend, c.base), c.value) << c.text;
    EXPECT_EQ(wend - wide.c_str(), c.used) << c.text;
    // Passing null shows that the end pointer is optional.
    EXPECT_EQ(StrToUnsigned(wide.c_str(), nullptr, c.base), c.uvalue) << c.text;
  }
  const wchar_t* end;
  // The 'x' is copied along with the number, since letters can belong to one, and strtof is what
  // stops there.
  EXPECT_EQ(StrToFloat(L" 1.5e2x", &end), 150.0f);
  EXPECT_EQ(*end, 'x');
  EXPECT_EQ(StrToFloat(L"0.1"), 0.1f);
  // 0x20AC cannot be part of a number, so the narrow copy ends before it and the end pointer lands
  // on it.
  EXPECT_EQ(StrToFloat(L"-.25\x20AC", &end), -0.25f);
  EXPECT_EQ(*end, 0x20AC);
  EXPECT_EQ(StrToFloat(L"x", &end), 0.0f);
  EXPECT_EQ(*end, 'x');
  // A number longer than any small buffer is read whole.
  std::wstring zeros = std::wstring(600, L'0') + L"1.5 y";
  // The 603 characters before the space exceed the 512-byte local buffer, so this goes through the
  // heap copy. The end pointer is still an offset into the original text.
  EXPECT_EQ(StrToFloat(zeros.c_str(), &end), 1.5f);
  EXPECT_EQ(*end, ' ');
  std::string narrowZeros = "  -" + std::string(700, '0') + "2";
  const char* nend;
  // Leading spaces are copied too, so the offset where strtof stops also fits the source text.
  EXPECT_EQ(StrToFloatA(narrowZeros.c_str(), &nend), -2.0f);
  EXPECT_EQ(*nend, 0);
}
