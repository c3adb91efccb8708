/*
 * Checks the agreement rules against the constant table: when the step is needed, which file is
 * chosen, and how the bytes become text. No dialog is involved.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/rtl/exe/file.h"
#include "ov/ui/account/eula.h"

namespace {

TEST(Eula, WhenTheStepRuns) {
  struct Case {
    int32_t  territory;
    uint32_t accepted;
    bool     needed;
    uint32_t version;
  } cases[] = {
      {0, 0, true, 17},  {0, 17, false, 17}, {2, 22, true, 23}, {3, 10, false, 10},
      {4, 0, false, 0},  {6, 5, false, 0},   {7, 0, false, 0},  {-1, 0, false, 0},
      {1000, 0, false, 0},
  };
  for (const Case& c : cases) {
    // Starts at 99 so that rows expecting 0 prove the function writes the version even when it
    // finds no row.
    uint32_t version = 99;
    EXPECT_EQ(EulaNeeded(c.territory, c.accepted, &version), c.needed) << c.territory;
    EXPECT_EQ(version, c.version) << c.territory;
  }
}

TEST(Eula, FileByTerritoryAndLanguage) {
  struct Case {
    uint32_t territory, language, file;
  } cases[] = {
      {0, 2, 151419}, {0, 5, 156337}, {0, 0, 144741}, {0, 10, 144741}, {0, 11, 144741}, {0, 200, 144741},
      {2, 9, 276452}, {2, 10, 331960}, {2, 11, 144742}, {1, 4, 350944}, {3, 7, 156332}, {5, 3, 144741},
  };
  // Languages 11 and 200 take the file of language 0.
  for (const Case& c : cases) {
    const wchar_t* name = EulaFileName(c.territory, c.language);
    ASSERT_TRUE(name) << c.territory;
    wchar_t expected[3];
    FileIdToName(c.file, expected);
    EXPECT_EQ(std::wstring(name), std::wstring(expected)) << c.territory << " " << c.language;
  }
  EXPECT_EQ(EulaFileName(7, 0), nullptr);
}

TEST(Eula, TextDecodingAndByteOrderMark) {
  // Nine bytes make four units: the mark FF FE, H, i and 3B D5 as 0xD53B; the lone x is dropped.
  const uint8_t bytes[] = {0xFF, 0xFE, 'H', 0, 'i', 0, 0x3B, 0xD5, 'x'};
  wchar_t text[8];
  ASSERT_EQ(EulaDecode(bytes, sizeof(bytes), text), 4u);
  EXPECT_EQ(text[0], 0xFEFF);
  EXPECT_EQ(std::wstring(EulaTextStart(text)), std::wstring(L"Hi\xD53B"));
  const wchar_t plain[] = L"No mark";
  EXPECT_EQ(EulaTextStart(plain), plain);
  // One byte makes no unit, yet the terminator is written.
  EXPECT_EQ(EulaDecode(bytes, 1, text), 0u);
  EXPECT_EQ(text[0], 0);
}

}  // namespace
