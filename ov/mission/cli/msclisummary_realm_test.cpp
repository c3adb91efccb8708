// The loopback realm's character summaries read by the client's summary
// codec: every listed character of its accounts decodes (version 6, no
// stale mark) to the look the realm gives it; the character select
// account's short summary does not. The expected appearance words are
// packed by hand from the word's layout (sex {0, 1}, body scale {1, 4},
// skin colour {5, 5}, hair colour {10, 5}, face {15, 5}, profession
// {20, 4}, hair style {24, 6}, race {30, 2}), not by the realm's writer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/realm/realmauth.h"
#include "ov/mission/missioncli.h"

namespace {

struct Expected {
  const char* name;
  uint32_t    bytes;
  bool        decodes;
  uint32_t    appearance, chapter, level;
};

struct AccountCase {
  const char*           what;
  bool                  charSelect, world;
  const char*           added;  // a character the game server creates, or none
  std::vector<Expected> characters;
};

const Expected kAria = {"Aria", 37, true, 0x03110441, 1, 20};
const Expected kBram = {"Bram", 37, true, 0x45209064, 2, 12};

const AccountCase kAccounts[] = {
    {"test account", false, false, nullptr, {kAria, kBram}},
    {"test account with a world", false, true, nullptr, {kAria, kBram}},
    {"character select account",
     true,
     false,
     nullptr,
     {kAria, kBram, {"Cato", 37, true, 0x8262083C, 3, 5}, {"Dara", 5, false, 0, 0, 0}}},
    {"a character created in the game", false, true, "Nova Star", {kAria, kBram, {"Nova Star", 37, true, 0x44400001, 1, 1}}},
};

TEST(RealmSummaries, EveryListedCharacterDecodesToItsLook) {
  for (const AccountCase& account : kAccounts) {
    SCOPED_TRACE(account.what);
    RealmAcctReset();
    RealmAcctUseWorld(account.world);
    RealmAcctUseCharSelectAccount(account.charSelect);
    if (account.added)
      RealmAcctAddCharacter(account.added);
    const std::vector<RealmListedCharacter> listed = RealmAcctListedCharacters();
    ASSERT_EQ(listed.size(), account.characters.size());
    for (size_t i = 0; i < listed.size(); ++i) {
      const Expected& e = account.characters[i];
      SCOPED_TRACE(e.name);
      EXPECT_EQ(listed[i].name, e.name);
      ASSERT_EQ(listed[i].summary.size(), e.bytes);
      ASSERT_LE(listed[i].summary.size(), (size_t)REALM_SUMMARY_MAX);
      MissionCliSummary s;
      memset(&s, 0xA5, sizeof(s));
      bool stale = true;
      ASSERT_EQ(MissionCliUnpackSummary((uint32_t)listed[i].summary.size(), listed[i].summary.data(), &s, &stale),
                e.decodes);
      if (!e.decodes)
        continue;
      EXPECT_FALSE(stale);
      EXPECT_EQ(s.appearance, e.appearance);
      EXPECT_EQ(s.chapter, e.chapter);
      EXPECT_EQ(s.level, e.level);
      EXPECT_EQ(s.mapId, 0u);
      EXPECT_EQ(s.locationTag, 0x6E657762u);  // 'newb'
      EXPECT_EQ(s.itemCount, 0u);
      EXPECT_EQ(s.pvp | s.secondaryProfession | s.statsVisibility, 0u);
      EXPECT_EQ(s.locationKey[0] | s.locationKey[1] | s.locationKey[2] | s.locationKey[3], 0u);
      // The game world reads the same appearance word from the summary it keeps.
      EXPECT_EQ(RealmSummaryAppearance((uint32_t)listed[i].summary.size(), listed[i].summary.data()), e.appearance);
    }
  }
  RealmAcctReset();
}

// The world's reading of a stored summary: only whole version 6 headers.
TEST(RealmSummaries, TheWorldReadsTheAppearanceOfWholeSummariesOnly) {
  const RealmCharacterLook look = {1, 0, 1, 2, 3, 1, 2, 0, 20, 1};
  std::vector<uint8_t>     whole = RealmSummaryFor(look);
  struct {
    const char* what;
    uint32_t    bytes;
    uint8_t     version;
    uint32_t    appearance;
  } const cases[] = {
      {"whole", 37, 6, 0x03110441},
      {"cut", 36, 6, 0},
      {"version 5", 37, 5, 0},
      {"none", 0, 6, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> b = whole;
    b[0] = c.version;
    EXPECT_EQ(RealmSummaryAppearance(c.bytes, b.data()), c.appearance);
  }
}

}  // namespace
