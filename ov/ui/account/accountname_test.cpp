/*
 * Checks the account-name rules against tables of inputs and expected results, partly from the
 * shared case data and partly written out here. Each test calls the functions directly and needs
 * no frames or server. Loops add the inputs to the failure message, so a failing row can be found
 * from the output.
 */
#include <gtest/gtest.h>

#include <string>

#include "ov/ui/account/testdata/account_cases.h"
#include "ov/ui/account/accountname.h"

namespace {

using namespace account_cases;

TEST(AccountName, SuffixTerritories) {
  for (const SuffixCase& c : kSuffixCases)
    EXPECT_EQ(AccountSuffixTerritory(c.login, c.language, c.server), c.territory)
        << c.login << " " << c.language << " " << c.server;
  // These territories lie in the gaps and past the end of the suffix table, 7 being the value for
  // no suffix.
  for (uint32_t t : {0u, 2u, 7u, 8u}) EXPECT_EQ(AccountSuffixText(t), nullptr) << t;
}

TEST(AccountName, FullNames) {
  for (const FullNameCase& c : kFullNameCases) {
    wchar_t out[80];
    // The fill leaves no accidental zero in the buffer, so a missing terminator cannot pass
    // unnoticed.
    for (wchar_t& ch : out) ch = L'#';
    AccountFullName(c.typed, c.territory, out, c.size);
    EXPECT_EQ(std::wstring(out), std::wstring(c.full)) << c.territory << " " << c.size;
  }
}

TEST(AccountName, BadCharacterMarks) {
  const wchar_t* typed = L"Ab9+-._@;\\ #\u00E9z";
  uint8_t marks[32] = {};
  ASSERT_EQ(AccountNameMarks(typed, marks, 32), 14u);
  // The marked ones are the space, the # and the accented letter at 10 to 12; the upper-case A at
  // 0 and the final z pass.
  const uint8_t want[14] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0};
  for (int i = 0; i < 14; ++i) EXPECT_EQ(marks[i], want[i]) << i;
  // The count limits the marks even though more text follows.
  EXPECT_EQ(AccountNameMarks(typed, marks, 3), 3u);
}

TEST(AccountName, Completeness) {
  EXPECT_TRUE(AccountLoginIsComplete(L"me", L"me", L"pw"));
  EXPECT_FALSE(AccountLoginIsComplete(L"me", L"me", L""));
  EXPECT_TRUE(AccountLoginIsComplete(L"dom\\me", L"dom\\me", L""));
  // A suffix alone is no name, even with a password.
  EXPECT_FALSE(AccountLoginIsComplete(L"", L"@korea.orvanta.example", L"pw"));
  EXPECT_FALSE(AccountLoginIsComplete(nullptr, nullptr, nullptr));
}

TEST(AccountName, SuffixLabelUpkeep) {
  struct {
    const wchar_t*      typed;
    uint32_t            territory;
    bool                hasLabel;
    uint32_t            label;
    bool                force;
    // The label column matters only where hasLabel is true. The last row stands for a label that
    // exists but shows no suffix yet, under an empty name.
    AccountSuffixAction want;
  } const cases[] = {
      {L"me@x", 1, true, 1, false, ACCOUNT_SUFFIX_REMOVE}, {L"me", 7, true, 1, false, ACCOUNT_SUFFIX_REMOVE},
      {L"me", 1, false, 0, false, ACCOUNT_SUFFIX_SET},     {L"me", 1, true, 1, false, ACCOUNT_SUFFIX_KEEP},
      {L"me", 1, true, 1, true, ACCOUNT_SUFFIX_SET},       {L"me", 5, true, 1, false, ACCOUNT_SUFFIX_SET},
      {L"", 6, true, 7, false, ACCOUNT_SUFFIX_SET},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AccountSuffixUpkeep(c.typed, c.territory, c.hasLabel, c.label, c.force), c.want)
        << c.territory << " " << c.hasLabel << " " << c.label << " " << c.force;
}

TEST(AccountName, TerritoryDropList) {
  struct {
    uint32_t language;
    int      server, install;
    uint32_t loginTerritory;
    bool     shown;
  } const cases[] = {
      {7, 0, 0, 1, true},   {7, 6, 2, 1, true},   {0, 5, 5, 1, true},  {0, 6, 6, 2, true},
      {0, 2, 6, 0, true},   {0, -1, 5, 0, true},  {3, 6, 2, 2, false}, {0, 0, 0, 0, false},
  };
  for (const auto& c : cases) {
    const AccountTerritoryChoice choice = AccountLoginTerritoryChoice(c.language, c.server, c.install);
    // The row is used as an index just below, so a bad one must end the test here.
    ASSERT_LT(choice.row, (uint32_t)ACCOUNT_TERRITORY_ROWS);
    // Comparing the login territory instead of the row number lets the table be reordered without
    // touching the cases.
    EXPECT_EQ(kAccountTerritoryRows[choice.row].loginTerritory, c.loginTerritory) << c.language << " " << c.server;
    EXPECT_EQ(choice.shown, c.shown) << c.language << " " << c.install;
  }
}

}  // namespace
