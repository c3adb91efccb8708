// The dye window under Wine in the program's own start-up (uihost_run's
// "looks-dye" case, testing/uihost_looks_run.cpp) against the realm's
// outpost world: the window opened on the dye and the chest piece shows the
// doll wearing it in the dye's colour, and "Apply", clicked with the
// system's mouse, sends the dye request (item message 104, which the realm
// answers with the item in the dye's colour) and closes it;
// the stylist opened by the game view after it, another hair style chosen
// and confirmed with the mouse (character message 83, the account's changes
// of look from the realm's "looks" script), and the mercenary roster with
// its three slots, the first filled with the playing character's look
// (character message 84).

#include "net/realm/realmaccount.h"
#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

// The account with changes of look (features 101 and 102) and three
// mercenary roster slots (features 121 and 120).
class UiHostLooks : public UiHostInWorldRealmLog {
 protected:
  void SetUp() override {
    UiHostInWorldRealmLog::SetUp();
    ASSERT_TRUE(RealmAccountSelect("looks"));
  }
  void TearDown() override {
    RealmAccountSelect("");
    UiHostInWorldRealmLog::TearDown();
  }
};

TEST_F(UiHostLooks, DyeWindowAppliesThenTheStylistAndTheRosterShow) {
  ASSERT_EQ(0, Run("looks-dye", L"-windowed", 180000)) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: case ended by its timer")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1 1"}), Lines(s_log, "uihost: looks dye open ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: looks dye closed ")) << s_log;
  std::string realm;
  realm = RealmLog();
  // The dye's colour 3 on the chest piece.
  EXPECT_EQ(1u, Count(realm, "Realm: item message 104: item 4 dyed 0x3")) << realm;
  ExpectPicture("looks-dye", 3.0, 0.02, s_log);
  EXPECT_EQ((std::vector<std::string>{"1 0"}), Lines(s_log, "uihost: looks stylist open ")) << s_log;
  // Another hair style, confirmed: the new word sent (character message 83).
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: looks stylist changed ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: looks stylist confirm ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: looks stylist closed ")) << s_log;
  EXPECT_EQ(1u, Lines(realm, "Realm: character message 83: appearance ").size()) << realm;
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: looks roster open ")) << s_log;
  ExpectPicture("looks-stylist", 3.0, 0.02, s_log);
  EXPECT_EQ((std::vector<std::string>{"3"}), Lines(s_log, "uihost: looks roster slots ")) << s_log;
  EXPECT_EQ(1u, Count(realm, "Realm: character message 84: hero 28 chatter 1")) << realm;
  ExpectPicture("looks-roster", 3.0, 0.02, s_log);
}

}  // namespace
