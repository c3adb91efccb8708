// The party roster under Wine in the program's own start-up (uihost_run's
// "party-roster" case, testing/uihost_party_run.cpp) against the realm's
// outpost world and its party: the own party's roster (Bram with his hero,
// the henchman, the invited party of two) and the incoming invitation's roster with the inviting
// party selected, drawn on Direct3D 9 with the stand-in art against the
// committed picture (testdata/uihost/party-roster.bmp); then the ready
// menu opened with the system's mouse and "Not ready" chosen: the realm
// gets party message 173; Bram's call of the walking NPC shows his assist
// button, whose click with the system's mouse targets the NPC.

#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

class UiHostParty : public UiHostInWorldRealmLog {};

TEST_F(UiHostParty, RosterAndReadyMenu) {
  ASSERT_EQ(0, Run("party-roster", L"-windowed", 240000)) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: case ended by its timer")) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: party nothing to click")) << s_log;
  ASSERT_EQ(1u, Count(s_log, "uihost: party case done")) << s_log;
  // One player, one henchman, no team agents, one invited party; one
  // inviting party, selected in the incoming roster (member type 4, party
  // 2); the hero under Bram.
  EXPECT_EQ((std::vector<std::string>{"1 1 0 1 1"}), Lines(s_log, "uihost: party ready ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: party heroes ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"4 2"}), Lines(s_log, "uihost: party selected ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"2"}), Lines(s_log, "uihost: party menu entries ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: party assist ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"101"}), Lines(s_log, "uihost: party target ")) << s_log;
  std::string realm;
  realm = RealmLog();
  EXPECT_EQ(1u, Count(realm, "Realm: party message 173")) << realm;
  ExpectPicture("party-roster", 3.0, 0.02, s_log);
}

}  // namespace
