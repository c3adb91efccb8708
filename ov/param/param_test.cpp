/*
 * Checks the option stores through their public functions: initial state, parsing, cutting, the
 * single parse, error reports and id ranges. The stores are static and outlive a test, so the
 * fixture resets them before each one and routes log output into s_logged. Tests that parse
 * several lines must also reset between them, or the later lines would be skipped.
 */
#include "ov/param/param.h"

#include "base/rtl/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::wstring> s_logged;
void Sink(int, const wchar_t* text) { s_logged.push_back(text); }

struct ParamTest : testing::Test {
  void SetUp() override {
    ParamResetForTest();
    s_logged.clear();
    LogSinkRegister(Sink);
  }
  // Sink is taken out again so that tests outside this fixture do not add to s_logged.
  void TearDown() override { LogSinkUnregister(Sink); }
};

// Walks whole id ranges, including ids without an option such as 0 and 36, because the getters
// accept these too.
void ExpectAllInitial() {
  for (uint32_t id = 0; id < PARAM_FLAGS; ++id)
    EXPECT_EQ(ParamGetFlag(id), 0u) << id;
  for (uint32_t id = PARAM_STRING_FIRST; id < PARAM_STRING_FIRST + PARAM_STRINGS; ++id)
    EXPECT_STREQ(ParamGetString(id), L"") << id;
  for (uint32_t id = PARAM_VALUE_FIRST; id < PARAM_VALUE_FIRST + PARAM_VALUES; ++id)
    EXPECT_EQ(ParamGetValue(id), 0u) << id;
}

TEST_F(ParamTest, EmptyLineLeavesEveryStoreInitial) {
  ParamInitFrom(L"");
  ExpectAllInitial();
}

// Numbers follow the C prefixes: 0x3C is 3 * 16 + 12 = 60, and 017 is octal, 8 + 7 = 15. A
// trailing minus turns a flag off.
TEST_F(ParamTest, OptionsReachTheirStores) {
  struct Case {
    const wchar_t* line;
    uint32_t id;
    uint32_t flagOrValue;
    const wchar_t* text;
  } cases[] = {
      {L"-fps 0x3C", PARAM_VALUE_FPS, 60, nullptr},
      {L"-fps 017", PARAM_VALUE_FPS, 15, nullptr},
      {L"-port 6112", PARAM_VALUE_PORT, 6112, nullptr},
      {L"-windowed", PARAM_FLAG_WINDOWED, 1, nullptr},
      {L"-windowed+", PARAM_FLAG_WINDOWED, 1, nullptr},
      {L"-windowed-", PARAM_FLAG_WINDOWED, 0, nullptr},
      {L"-nofqdn", PARAM_FLAG_NOFQDN, 1, nullptr},
      {L"-fqdn", PARAM_FLAG_FQDN, 1, nullptr},
      {L"-prefresetlocal", PARAM_FLAG_PREFRESETLOCAL, 1, nullptr},
      {L"-nosoundmute", PARAM_FLAG_MUTE, 1, nullptr},  // chained flags
      {L"-email a@b.example", PARAM_STRING_EMAIL, 0, L"a@b.example"},
      {L"-authsrv 127.0.0.1:6112", PARAM_STRING_AUTHSRV, 0, L"127.0.0.1:6112"},
      {L"-portaldll x.dll", PARAM_STRING_PORTALDLL, 0, L"x.dll"},
      {L"-portal 127.0.0.2", PARAM_STRING_PORTAL, 0, L"127.0.0.2"},
  };
  for (const Case& c : cases) {
    ParamResetForTest();
    ParamInitFrom(c.line);
    // A case with text is a string option; among the rest, ids from 48 up are values and lower
    // ones flags.
    if (c.text)
      EXPECT_STREQ(ParamGetString(c.id), c.text) << c.line;
    else if (c.id >= PARAM_VALUE_FIRST)
      EXPECT_EQ(ParamGetValue(c.id), c.flagOrValue) << c.line;
    else
      EXPECT_EQ(ParamGetFlag(c.id), c.flagOrValue) << c.line;
  }
}

// Both ways into a string store are covered, the parse and the setter, as each has to leave room
// for the terminator.
TEST_F(ParamTest, LongStringIsCutTo259) {
  std::wstring line = L"-password " + std::wstring(400, L'p');
  ParamInitFrom(line.c_str());
  EXPECT_EQ(std::wstring(ParamGetString(PARAM_STRING_PASSWORD)), std::wstring(259, L'p'));
  ParamSetString(PARAM_STRING_MAP, std::wstring(300, L'm').c_str());
  EXPECT_EQ(std::wstring(ParamGetString(PARAM_STRING_MAP)).size(), 259u);
}

TEST_F(ParamTest, SecondInitKeepsSetValues) {
  ParamInitFrom(L"-fqdn");
  // Proves that the first parse took effect; otherwise the final 0 would show nothing.
  ASSERT_EQ(ParamGetFlag(PARAM_FLAG_FQDN), 1u);
  ParamSetFlag(PARAM_FLAG_FQDN, 0);
  ParamInitFrom(L"-fqdn");
  ParamInit();
  EXPECT_EQ(ParamGetFlag(PARAM_FLAG_FQDN), 0u);
}

// The valid -mute comes first in both lines and must survive the error after it, whether that is
// an unknown name or a malformed number.
TEST_F(ParamTest, BadOptionsAreLoggedAndIgnored) {
  for (const wchar_t* line : {L"-mute -nosuchoption", L"-mute -fps abc"}) {
    ParamResetForTest();
    // Without this, the report of the first line would also satisfy the check for the second.
    s_logged.clear();
    ParamInitFrom(line);
    EXPECT_EQ(ParamGetFlag(PARAM_FLAG_MUTE), 1u) << line;
    EXPECT_EQ(ParamGetValue(PARAM_VALUE_FPS), 0u) << line;
    bool reported = false;
    for (const auto& text : s_logged)
      reported |= text.find(L"ignored") != std::wstring::npos;
    EXPECT_TRUE(reported) << line;
  }
}

// The ids sit just outside their ranges, except 99, which is far beyond. The patterns match the
// text of the asserted expressions, so renaming a parameter in param.cpp means changing them here.
TEST_F(ParamTest, IdsOutsideTheirKindAreFatal) {
  EXPECT_DEATH(ParamGetFlag(36), "flag - PARAM_FLAG_FIRST");
  EXPECT_DEATH(ParamGetString(48), "string - PARAM_STRING_FIRST");
  EXPECT_DEATH(ParamGetString(35), "string - PARAM_STRING_FIRST");
  EXPECT_DEATH(ParamGetValue(52), "value - PARAM_VALUE_FIRST");
  EXPECT_DEATH(ParamSetFlag(99, 1), "flag - PARAM_FLAG_FIRST");
}

}  // namespace
