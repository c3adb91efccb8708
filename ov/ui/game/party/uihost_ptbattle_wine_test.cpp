// The battle guide under Wine in the program's own start-up (uihost_run's
// "party-battle" case, testing/uihost_ptbattle_run.cpp) against the realm's
// guild hall world (mission 22, kind 4): the formation's enter button
// clicked with the system's mouse (150), the guide the game view opens
// once the realm's party enters, against testdata/uihost/party-battle.bmp;
// the guild battle entered with the mouse (162, the realm ends the
// entering); the enter button again, the open tournament selected and its
// confirmation (party-battle-confirm.bmp) confirmed (162 for the
// tournament's battle); entering a third time, the guide's cancel button
// (151, the realm ends the entering).

#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

class UiHostPartyBattle : public UiHostInWorldRealmLog {
 protected:
  const char* World() const override { return "guildhall"; }
};

TEST_F(UiHostPartyBattle, EntersABattleAndConfirmsATournament) {
  ASSERT_EQ(0, Run("party-battle", L"-windowed", 300000)) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: case ended by its timer")) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: ptbattle nothing to click")) << s_log;
  ASSERT_EQ(1u, Count(s_log, "uihost: ptbattle done")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"4 enter 1"}), Lines(s_log, "uihost: ptbattle kind ")) << s_log;
  // By sort code: type 10 (none: 0), the open tournament (7), the guild
  // battle (0), named (3), practice (5), ladder (4); type 8 never listed.
  EXPECT_EQ((std::vector<std::string>{" 6 3 1 2 5 4", " 6 3 1 2 5 4", " 6 3 1 2 5 4"}),
            Lines(s_log, "uihost: ptbattle listed"))
      << s_log;
  // The guild battle enters; the tournament's ticket (type 0) lets it be
  // entered, and its tournament button shows.
  EXPECT_EQ((std::vector<std::string>{"1 0", "1 1"}), Lines(s_log, "uihost: ptbattle button ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: ptbattle confirm ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1", "3"}), Lines(s_log, "uihost: ptbattle entered ")) << s_log;
  const std::string realm = RealmLog();
  EXPECT_EQ(1u, Count(s_log, "uihost: ptbattle cancelled")) << s_log;
  EXPECT_EQ(3u, Count(realm, "Realm: party message 150")) << realm;
  EXPECT_EQ(1u, Count(realm, "Realm: party message 151")) << realm;
  EXPECT_EQ(1u, Count(realm, "Realm: entering cancelled")) << realm;
  EXPECT_EQ(2u, Count(realm, "Realm: party message 162")) << realm;
  EXPECT_EQ(1u, Count(realm, "Realm: battle 1 entered \"\"")) << realm;
  EXPECT_EQ(1u, Count(realm, "Realm: battle 3 of tournament 10 entered")) << realm;
  for (const char* line : {"Realm: battle 1 refused", "Realm: battle 3 refused"})
    EXPECT_EQ(0u, Count(realm, line)) << line << "\n" << realm;
  ExpectPicture("party-battle", 3.0, 0.02, s_log);
  ExpectPicture("party-battle-confirm", 3.0, 0.02, s_log);
}

// The minion roster in the realm's game map: the player's pet and minion
// in the first group, the spirit in the second (party-minions.bmp).
class UiHostPartyMinions : public UiHostPartyBattle {
 protected:
  const char* World() const override { return "explorable"; }
};

TEST_F(UiHostPartyMinions, PetAndMinionsOfBothGroups) {
  ASSERT_EQ(0, Run("party-minions", L"-windowed", 300000)) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: case ended by its timer")) << s_log;
  ASSERT_EQ(1u, Count(s_log, "uihost: ptminions done")) << s_log;
  EXPECT_EQ((std::vector<std::string>{" 120 121 | 122"}), Lines(s_log, "uihost: ptminions rows")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1 1"}), Lines(s_log, "uihost: ptminions headers ")) << s_log;
  EXPECT_EQ(1u, Count(RealmLog(), "Realm: team agents 120 (pet) and 121 (minion) and 122 (spirit) sent"))
      << RealmLog();
  ExpectPicture("party-minions", 3.0, 0.02, s_log);
}

}  // namespace
