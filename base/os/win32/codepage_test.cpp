/*
 * Checks the conversions between wide and narrow text, the system error texts, window texts and
 * the command line. The conversion tests fix one contract: the last argument counts destination
 * elements including the terminator, and the result counts the characters stored without it. The
 * window test runs the same expectations in both modes.
 */
#include "base/os/codepage.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

TEST(CodePage, ConversionsCutAndTerminate) {
  char narrow[4];
  EXPECT_EQ(3u, OsStrToNarrow(narrow, L"abcdefghij", 4));
  EXPECT_STREQ("abc", narrow);
  char big[32];
  EXPECT_EQ(10u, OsStrToNarrow(big, L"abcdefghij", 32));
  EXPECT_STREQ("abcdefghij", big);
  EXPECT_EQ(0u, OsStrToNarrow(big, L"", 32));
  EXPECT_STREQ("", big);
  // A size of 1 has room for the terminator only, so nothing is copied and the result is 0.
  EXPECT_EQ(0u, OsStrToNarrow(big, L"abc", 1));
  EXPECT_STREQ("", big);

  wchar_t wide[4];
  EXPECT_EQ(3u, OsStrToWide(wide, "abcdefghij", 4));
  EXPECT_EQ(0, wcscmp(L"abc", wide));
  wchar_t wideBig[32];
  EXPECT_EQ(5u, OsStrToWide(wideBig, "hello", 32));
  EXPECT_EQ(0, wcscmp(L"hello", wideBig));

  // The expected bytes hold only under this code page, where U+00E9 is 0xE9 and U+20AC is 0x80.
  if (GetACP() == 1252) {
    EXPECT_EQ(2u, OsStrToNarrow(big, L"\u00e9\u20ac", 32));
    // Three bytes are compared so that the terminator is checked too.
    EXPECT_EQ(0, memcmp("\xe9\x80", big, 3));
    EXPECT_EQ(2u, OsStrToWide(wideBig, "\xe9\x80", 32));
    EXPECT_EQ(0, wcscmp(L"\u00e9\u20ac", wideBig));
  }
}

TEST(CodePageDeathTest, NullDestination) {
  EXPECT_DEATH(OsStrToNarrow(nullptr, L"x", 4), "dest != NULL");
  EXPECT_DEATH(OsStrToWide(nullptr, "x", 4), "dest != NULL");
}

TEST(CodePage, ErrorTexts) {
  wchar_t text[256];
  OsFormatError(ERROR_FILE_NOT_FOUND, 256, text);
  EXPECT_NE(0, text[0]);
  EXPECT_EQ(nullptr, wcschr(text, L'\r'));
  EXPECT_EQ(nullptr, wcschr(text, L'\n'));
}

TEST(CodePage, WindowTextsInBothModes) {
  HWND window = CreateWindowW(L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(window);
  for (bool ansi : {false, true}) {
    bool previous = OsSetAnsiMode(ansi);
    EXPECT_EQ(ansi, OsIsAnsiMode());
    EXPECT_TRUE(OsSetWindowText(window, L"Window text"));
    wchar_t text[64];
    EXPECT_EQ(11u, OsGetWindowText(window, text, 64));
    EXPECT_EQ(0, wcscmp(L"Window text", text));
    EXPECT_EQ(3u, OsGetWindowText(window, text, 4));
    EXPECT_EQ(0, wcscmp(L"Win", text));
    // The mode outlives the iteration, so the previous one is put back.
    OsSetAnsiMode(previous);
  }
  DestroyWindow(window);
}

TEST(CodePage, CommandLine) {
  EXPECT_NE(nullptr, wcsstr(OsGetCommandLine(), L"ov_win32_test"));
}
