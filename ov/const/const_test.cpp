/*
 * Checks the constant tables behind the ConstText, ConstTxtEmb, ConstFont, ConstTxtStyle and
 * ConstColor calls: their contents, counts and uniqueness, and how they behave at the edge of
 * their index range. Expected values are written out here, so a deliberate change to a table has
 * to be repeated in the matching test. Out-of-range indexes are tested with EXPECT_DEATH, which
 * matches the assertion text, so renaming an internal array or parameter breaks those lines. The
 * embedded text tests depend on the platform: elsewhere the host's code page and language are set
 * by the test, while on Windows the real system values are used.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <tuple>

#ifndef _WIN32
#include "base/os/host/system_host.h"
#endif
#include "base/os/sysinfo.h"
#include "ov/const/const.h"

namespace {

// Reads two characters as a base-65280 number, low digit first, with each digit stored as its
// value plus 256, then adds 1. For example, {256, 256} gives 1 and {4351, 272} gives 4095 + 16 *
// 65280 + 1 = 1048576. A character below 256 would wrap the unsigned subtraction, so callers check
// for that first.
uint32_t NameToFileId(const wchar_t* name) {
  return ((uint32_t)name[0] - 256) + ((uint32_t)name[1] - 256) * 65280 + 1;
}

TEST(ConstText, StringFilesOfFilledLanguagesOnly) {
  std::set<uint32_t> ids;
  for (unsigned lang = 0; lang < CONST_TEXT_LANGUAGES; ++lang) {
    const wchar_t* const* files = ConstTextGetFileIds(lang);
    bool filled = lang <= 10 || lang == 17;
    for (unsigned i = 0; i < CONST_TEXT_FILES_PER_LANGUAGE; ++i) {
      if (!filled) {
        ASSERT_EQ(files[i], nullptr) << lang;
        continue;
      }
      // These are ASSERTs because the following lines dereference the pointer and decode the
      // characters. The name must be exactly two characters, both at least 256, then a terminator.
      ASSERT_NE(files[i], nullptr);
      ASSERT_GE(files[i][0], 256);
      ASSERT_GE(files[i][1], 256);
      ASSERT_EQ(files[i][2], 0);
      uint32_t id = NameToFileId(files[i]);
      EXPECT_GE(id, 1048576u);
      EXPECT_TRUE(ids.insert(id).second) << "file id " << id << " used twice";
    }
  }
  // Languages 0 to 10 plus 17 make 12 filled ones, so 1188 distinct ids are expected.
  EXPECT_EQ(ids.size(), 12u * 99);
  EXPECT_DEATH(ConstTextGetFileIds(18), "index < arrsize\\(s_fileId\\)");
}

TEST(ConstText, OnlyTheDocumentedBlockIsSecured) {
  const uint32_t* bits = ConstTextGetStringBits();
  unsigned count = 0;
  for (uint32_t id = 0; id < CONST_TEXT_IDS; ++id) {
    // One bit per text id, lowest bit first in each 32-bit word. Id 98950 is bit 6 of word 3092.
    bool set = bits[id / 32] >> (id % 32) & 1;
    count += set;
    if (set)
      EXPECT_TRUE(id >= 98950 && id < 99000) << id;
  }
  // With the range check above, a count of 50 proves that every id from 98950 to 98999 is set, not
  // just some of them.
  EXPECT_EQ(count, 50u);
}

// Variant by code-page group (rows 0..7) and user language (columns 0..10).
const unsigned kVariant[8][11] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  {0, 0, 2, 3, 4, 5, 0, 0, 0, 0, 0},
    {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},  {0, 0, 0, 0, 0, 0, 6, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0},  {0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0},  {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10},
};

TEST(ConstTxtEmb, VariantOnlyWhereTheCodePageShowsIt) {
  for (unsigned group = 0; group < 8; ++group)
    for (unsigned lang = 0; lang <= 10; ++lang)
      EXPECT_EQ(ConstTxtEmbChooseVariant(group, lang), kVariant[group][lang]) << group << " " << lang;
#ifdef _WIN32
  // The result depends on the machine, so the expected text is worked out from the same system
  // values.
  const char* variant = ConstTxtEmbGetVariant(53, ConstTxtEmbChooseVariant(OsGetCodePageLanguage(), OsGetUserLanguage()));
  EXPECT_EQ(ConstTxtEmbGet(53), variant ? variant : ConstTxtEmbGetVariant(53, 0));
#else
  for (unsigned group = 0; group < 8; ++group)
    for (unsigned lang = 0; lang <= 10; ++lang) {
      OsHostSetCodePageLanguage(group);
      OsHostSetUserLanguage(lang);
      for (unsigned id = 0; id < TEXTEMBS; ++id) {
        const char* text = ConstTxtEmbGet(id);
        ASSERT_NE(text, nullptr) << id;
        const char* variant = ConstTxtEmbGetVariant(id, kVariant[group][lang]);
        // Compares pointers, not characters: the getter must return the table's own string. A null
        // variant means that text has no such form, and variant 0 is used instead.
        EXPECT_EQ(text, variant ? variant : ConstTxtEmbGetVariant(id, 0));
      }
    }
  // A Chinese user on a Western code page: the default.
  OsHostSetCodePageLanguage(1);
  OsHostSetUserLanguage(6);
  EXPECT_STREQ(ConstTxtEmbGet(53), "Yes");
  OsHostSetCodePageLanguage(7);
  OsHostSetUserLanguage(10);
  EXPECT_STREQ(ConstTxtEmbGet(53), "\xC4\xE0");
  // No Russian form of text 0: the default, not null.
  EXPECT_STREQ(ConstTxtEmbGet(0), "Orvanta is currently installed at this location:");
  // The host settings outlive this test, so they are put back to group 1 and language 0 for
  // whatever runs next in the process.
  OsHostSetCodePageLanguage(1);
  OsHostSetUserLanguage(0);
#endif
  EXPECT_DEATH(ConstTxtEmbGet(TEXTEMBS), "textEmb < TEXTEMBS");
}

TEST(ConstTxtEmb, DefaultsAreSevenBit) {
  for (unsigned id = 0; id < TEXTEMBS; ++id)
    for (const char* p = ConstTxtEmbGetVariant(id, 0); *p; ++p)
      ASSERT_LT((unsigned char)*p, 128u) << id;
  EXPECT_STREQ(ConstTxtEmbGetVariant(17, 0), "Downloading %u.%uMB (%uKB/sec)");
  EXPECT_STREQ(ConstTxtEmbGetVariant(52, 0), "Orvanta");
}

TEST(ConstFont, RowsCoverFacesVariantsAndSizes) {
  std::set<std::tuple<unsigned, unsigned, unsigned>> seen;
  unsigned flagged = 0;
  for (unsigned i = 0; i < CONST_FONTS; ++i) {
    const ConstFont* f = ConstFontGet(i);
    EXPECT_TRUE(f->face == 0 || f->face == 1 || f->face == 6 || f->face == 7 || f->face == 8);
    // No two fonts may share the same face, variant and size step; insert reports false for a
    // repeat.
    EXPECT_TRUE(seen.insert({f->face, f->variant, f->sizeStep}).second);
    EXPECT_LT(f->variant, 3u);
    EXPECT_LT(f->sizeStep, 8u);
    EXPECT_GE(f->height, 12u);
    EXPECT_LE(f->heightAlt, 70u);
    EXPECT_NE(f->files[0], nullptr);  // every font shows ASCII
    flagged += f->flag;
  }
  EXPECT_EQ(flagged, 3u);
  const ConstFontRange* r = ConstFontGetRanges();
  EXPECT_EQ(r[0].first, 0x21u);
  EXPECT_EQ(r[0].end, 0x7Fu);
  EXPECT_EQ(r[9].first, 0xAC00u);
  EXPECT_EQ(r[12].end, 0xFFE7u);
  for (unsigned i = 0; i + 1 < CONST_FONT_RANGES; ++i)
    EXPECT_LT(r[i].first, r[i].end);
  EXPECT_DEATH(ConstFontGet(CONST_FONTS), "index < arrsize\\(s_font\\)");
}

TEST(ConstTxtStyle, Table) {
  // A sample of rows, not the whole table. Unnamed styles must hold an empty string, since
  // EXPECT_STREQ treats null and L"" as different.
  struct { unsigned id, font, flags, r, g, b; const wchar_t* name; } kRows[] = {
      {0, 0, 0, 240, 240, 240, L"Body"},      {1, 1, 0, 255, 255, 255, L"Emphasis"},
      {2, 0, 0, 180, 180, 180, L"Deemphasis"}, {3, 0, 0x42, 255, 234, 184, L""},
      {6, 2, 0x40, 255, 241, 215, L""},        {7, 3, 0x40, 255, 245, 223, L"Header1"},
      {8, 4, 0x40, 255, 234, 184, L"Header2"}, {9, 6, 0x10, 235, 215, 160, L"BannerSub"},
      {10, 7, 0x10, 255, 235, 180, L""},       {14, 4, 0, 0, 21, 71, L""},
  };
  for (const auto& e : kRows) {
    const ConstTextStyle* s = ConstTxtStyleGet(e.id);
    EXPECT_EQ(s->id, e.id);
    EXPECT_EQ(s->font, e.font);
    EXPECT_EQ(s->flags, e.flags);
    EXPECT_EQ(s->red, e.r);
    EXPECT_EQ(s->green, e.g);
    EXPECT_EQ(s->blue, e.b);
    EXPECT_STREQ(s->name, e.name);
  }
  EXPECT_DEATH(ConstTxtStyleGet(15), "index < arrsize\\(s_textStyle\\)");
}

TEST(ConstColor, HairAndSkinCountsEqualTheAppearanceChoices) {
  const unsigned kHair[11] = {0, 24, 27, 24, 28, 30, 30, 7, 7, 16, 16};
  const unsigned kSkin[11] = {0, 22, 21, 20, 20, 18, 22, 6, 7, 8, 8};
  for (unsigned race = 0; race < CONST_RACES; ++race)
    for (unsigned p = 0; p < CHAR_PROFESSIONS; ++p)
      for (unsigned sex = 0; sex < 3; ++sex) {
        // 99 matches no expected count, so a hair lookup that leaves n unwritten fails.
        unsigned n = 99;
        const ConstColorEntry* hair = ConstColorHairGetInfo(race, sex, p, &n);
        // Only race 0 has colors, and its profession 0 has none. Those empty combinations must
        // still return a non-null pointer with a count of 0.
        EXPECT_EQ(n, race ? 0 : kHair[p]);
        ASSERT_NE(hair, nullptr);
        const ConstColorEntry* skin = ConstColorSkinGetInfo(race, sex, p, &n);
        EXPECT_EQ(n, race ? 0 : kSkin[p]);
        ASSERT_NE(skin, nullptr);
      }
  // Sexes other than 0 share the second list.
  unsigned n;
  EXPECT_EQ(ConstColorHairGetInfo(0, 1, 3, &n), ConstColorHairGetInfo(0, 2, 3, &n));
  EXPECT_NE(ConstColorHairGetInfo(0, 0, 3, &n), ConstColorHairGetInfo(0, 1, 3, &n));
  // The last valid index only has to return without asserting; one past it must die below.
  ConstColorHairGetFlags(CONST_HAIR_COLORS - 1);
  ConstColorSkinGetFlags(CONST_SKIN_COLORS - 1);
  EXPECT_DEATH(ConstColorHairGetFlags(CONST_HAIR_COLORS), "index < arrsize\\(s_flags\\)");
  EXPECT_DEATH(ConstColorSkinGetFlags(CONST_SKIN_COLORS), "index < arrsize\\(s_flags\\)");
  EXPECT_DEATH(ConstColorHairGetInfo(4, 0, 1, &n), "race < arrsize\\(s_colorInfo\\)");
  EXPECT_DEATH(ConstColorSkinGetInfo(0, 0, 11, &n), "profession < arrsize\\(s_colorInfo\\[0\\]\\)");
}

TEST(ConstColor, FirstEntryIndexMatchesTheCombinationsEntries) {
  unsigned n;
  for (unsigned p = 1; p < CHAR_PROFESSIONS; ++p) {
    // The distance between two professions' entry pointers must equal the distance between their
    // first indexes, which needs all the lists to lie in one array. The casts keep the index
    // difference signed.
    EXPECT_EQ(ConstColorHairGetInfo(0, 1, p, &n) - ConstColorHairGetInfo(0, 1, 1, &n),
              (ptrdiff_t)ConstColorHairGetFirst(0, p) - (ptrdiff_t)ConstColorHairGetFirst(0, 1));
    EXPECT_EQ(ConstColorSkinGetInfo(0, 0, p, &n) - ConstColorSkinGetInfo(0, 0, 1, &n),
              (ptrdiff_t)ConstColorSkinGetFirst(0, p) - (ptrdiff_t)ConstColorSkinGetFirst(0, 1));
  }
  EXPECT_EQ(ConstColorHairGetFirst(0, 2), 24u);
  // The sum of the skin counts for professions 1 to 9: 22 + 21 + 20 + 20 + 18 + 22 + 6 + 7 + 8 =
  // 144.
  EXPECT_EQ(ConstColorSkinGetFirst(0, 10), 144u);
  EXPECT_DEATH(ConstColorHairGetFirst(4, 1), "race < arrsize\\(s_colorInfo\\)");
  EXPECT_DEATH(ConstColorSkinGetFirst(0, 11), "profession < arrsize\\(s_colorInfo\\[0\\]\\)");
}

}  // namespace

#ifdef _WIN32
#include "base/os/err.h"

// The crash dialog's own defaults are the English embedded texts.
TEST(ConstTxtEmb, CrashTextsAreTheDialogDefaults) {
  // The two sets of texts are matched by position and compared by content, so wording and order
  // must change in both together.
  for (unsigned i = 0; i < ERR_TEXTS; ++i)
    EXPECT_STREQ(ConstTxtEmbGetVariant(CONST_TXTEMB_CRASH_FIRST + i, 0), ErrGetEmbeddedText(i)) << i;
}
#endif

#ifdef _WIN32
#include <cstdlib>

// Run with a system locale set (LC_ALL under Wine) and the variant expected of it.
TEST(ConstTxtEmbSystem, VariantOfTheSystemLocale) {
  const char* expected = getenv("OV_TEST_TXTEMB_VARIANT");
  if (!expected)
    GTEST_SKIP() << "OV_TEST_TXTEMB_VARIANT not set";
  // atoi gives 0 for text that is not a number, so such a setting asks for the default variant.
  const unsigned variant = (unsigned)atoi(expected);
  EXPECT_EQ(ConstTxtEmbChooseVariant(OsGetCodePageLanguage(), OsGetUserLanguage()), variant);
  // There is no fallback here, so the expected variant must have its own form of text 53.
  EXPECT_EQ(ConstTxtEmbGet(53), ConstTxtEmbGetVariant(53, variant));
}
#endif
