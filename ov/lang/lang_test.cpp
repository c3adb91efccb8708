/*
 * Checks the language tables against values written out by hand: the offering order, the two
 * validity sets, the speech fallback and the name texts. The twelve table ids are the shared
 * reference from which expected orders are built and name rows are matched. Tests that change the
 * user's language need the host system layer, while the Windows test takes the expected language
 * from the environment.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/os/sysinfo.h"
#include "ov/const/const.h"
#include "ov/lang/lang.h"
#ifndef _WIN32
#include "base/os/host/system_host.h"
#endif

namespace {

const uint32_t kTable[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 17};

TEST(Lang, OrderPutsTheUserLanguageFirst) {
  for (uint32_t user : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 12u, 17u, 0xFFFFFFFFu}) {
    std::vector<uint32_t> expected;
    // A user language outside the table, such as 12 or 0xFFFFFFFF, is not put first; the expected
    // order is then the plain table.
    bool listed = user <= 10 || user == 17;
    if (listed)
      expected.push_back(user);
    for (uint32_t id : kTable)
      if (id != user || !listed)
        expected.push_back(id);
    uint32_t order[LANG_ENUM_COUNT];
    LangBuildEnumOrder(user, order);
    EXPECT_EQ(std::vector<uint32_t>(order, order + LANG_ENUM_COUNT), expected) << user;
  }
  uint32_t german[LANG_ENUM_COUNT];
  LangBuildEnumOrder(3, german);
  EXPECT_EQ(std::vector<uint32_t>(german, german + 12),
            (std::vector<uint32_t>{3, 0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 17}));
  // The kept order is the system user's.
  uint32_t system[LANG_ENUM_COUNT];
  LangBuildEnumOrder(OsGetUserLanguage(), system);
  EXPECT_EQ(LangGetEnumCount(), 12u);
  for (unsigned i = 0; i < LANG_ENUM_COUNT; ++i)
    EXPECT_EQ(LangEnumLookup(i), system[i]);
  // Index 12 is one past the last place. The pattern matches the assertion's text, so renaming the
  // array breaks this check.
  EXPECT_DEATH(LangEnumLookup(12), "index < arrsize\\(s_langEnumLUT\\)");
}

TEST(Lang, Validity) {
  // Running to 39 covers the gap 11 to 16 and ids past 17; 7 serves speech but not text.
  for (uint32_t id = 0; id < 40; ++id) {
    EXPECT_EQ(LangIsValid(id), id <= 5 || id == 7) << id;
    EXPECT_EQ(LangIsTextValid(id), (id <= 10 && id != 7) || id == 17) << id;
  }
  EXPECT_FALSE(LangIsValid(0xFFFFFFFF));
  EXPECT_FALSE(LangIsTextValid(0xFFFFFFFF));
}

#ifndef _WIN32
TEST(Lang, ValidFallsBackToTheUserLanguageThenEnglish) {
  OsHostSetUserLanguage(LANG_FRENCH);
  EXPECT_EQ(LangGetValid(6), 2u);
  EXPECT_EQ(LangGetValid(7), 7u);
  EXPECT_EQ(LangGetValid(0xFFFFFFFF), 2u);
  // Japanese serves text but not speech, so the fallback goes on to English.
  OsHostSetUserLanguage(LANG_JAPANESE);
  EXPECT_EQ(LangGetValid(6), 0u);
  OsHostSetUserLanguage(0);
}
#endif

TEST(Lang, NameTexts) {
  // Row i belongs to kTable[i], so the last row is for id 17, not 11.
  const uint32_t kNames[12][2] = {{2563, 57796}, {2564, 57797}, {2565, 57798}, {2566, 57799},
                                  {2567, 57800}, {2568, 57801}, {2569, 57802}, {2570, 57803},
                                  {57795, 57804}, {44179, 57805}, {58781, 58782}, {2572, 57806}};
  for (unsigned i = 0; i < 12; ++i) {
    EXPECT_EQ(LangGetNameText(kTable[i]), kNames[i][0]);
    EXPECT_EQ(LangGetAltNameText(kTable[i]), kNames[i][1]);
  }
  for (uint32_t id : {11u, 16u, 18u, 0xFFFFFFFFu}) {
    EXPECT_EQ(LangGetNameText(id), CONST_TEXT_NONE);
    EXPECT_EQ(LangGetAltNameText(id), CONST_TEXT_NONE);
  }
}

}  // namespace

#ifdef _WIN32
#include <cstdlib>

// Run with a system locale set (LC_ALL under Wine) and the language expected of it.
TEST(LangSystem, OrderStartsWithTheSystemLanguage) {
  const char* expected = getenv("OV_TEST_USER_LANGUAGE");
  if (!expected)
    GTEST_SKIP() << "OV_TEST_USER_LANGUAGE not set";
  const uint32_t user = (uint32_t)atoi(expected);
  EXPECT_EQ(OsGetUserLanguage(), user);
  EXPECT_EQ(LangEnumLookup(0), user);
  if (user == LANG_GERMAN) {
    // After German the table order resumes from its start, with 0 and 1.
    EXPECT_EQ(LangEnumLookup(1), 0u);
    EXPECT_EQ(LangEnumLookup(2), 1u);
  }
}
#endif
