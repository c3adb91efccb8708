// The party window under Wine in the program's own start-up (uihost_run's
// "party-window" case, testing/uihost_partywnd_run.cpp) against the realm's
// outpost world: the formation panel in the outpost, "Bram" typed and sent
// with Enter (the realm logs 159; its Bram joins: the picture of the window
// with both players against testdata/uihost/party-window.bmp), the mode
// button (153), Bram removed (167), the other party's invitation accepted
// (154) and the party left (160 and all heroes dismissed, 29).

#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

class UiHostPartyWindow : public UiHostInWorldRealmLog {};

TEST_F(UiHostPartyWindow, FormationWithMouseAndKeyboard) {
  ASSERT_EQ(0, Run("party-window", L"-windowed", 300000)) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: case ended by its timer")) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: partywnd nothing to click")) << s_log;
  ASSERT_EQ(1u, Count(s_log, "uihost: partywnd done")) << s_log;
  // The mode selector and the join panel (the realm's other party invites)
  // are shown to the leader; the outpost (kind 18) has no enter button.
  EXPECT_EQ((std::vector<std::string>{"0 1 1"}), Lines(s_log, "uihost: partywnd ready ")) << s_log;
  // Bram joined; the inviting party's player joined; left.
  EXPECT_EQ((std::vector<std::string>{"2", "2", "1"}), Lines(s_log, "uihost: partywnd players ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: partywnd mode ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"9 6"}), Lines(s_log, "uihost: partywnd selected ")) << s_log;
  const std::string realm = RealmLog();
  EXPECT_EQ(1u, Count(realm, "Realm: invitation of \"Bram\"")) << realm;
  for (const char* line : {"Realm: party message 159", "Realm: party message 153", "Realm: party message 167",
                           "Realm: party message 154", "Realm: party message 160", "Realm: hero 38 dismissed (all)"})
    EXPECT_EQ(1u, Count(realm, line)) << line << "\n" << realm;
  ExpectPicture("party-window", 3.0, 0.02, s_log);
}

// Observing the realm's game of two teams: the window's switch holds the
// first party of each team (1 and the guild party 3) and the last button;
// party 3's button clicked with the system's mouse shows its roster and
// recolours and retitles the window (pictures before and after).
class UiHostPartyWindowObserve : public UiHostPartyWindow {
 protected:
  const char* World() const override { return "observe"; }
};

TEST_F(UiHostPartyWindowObserve, SwitchRecoloursAndRetitles) {
  ASSERT_EQ(0, Run("party-window-observe", L"-windowed", 200000)) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: case ended by its timer")) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: partywnd nothing to click")) << s_log;
  ASSERT_EQ(1u, Count(s_log, "uihost: partywnd observe done")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"2 chosen 1"}), Lines(s_log, "uihost: partywnd observe buttons ")) << s_log;
  const std::vector<std::string> after = Lines(s_log, "uihost: partywnd observe chosen ");
  ASSERT_EQ(1u, after.size()) << s_log;
  EXPECT_EQ(0u, after[0].find("3 title ")) << after[0];
  EXPECT_NE(std::string::npos, after[0].find("Rival")) << after[0];
  ExpectPicture("party-window-observe-1", 3.0, 0.02, s_log);
  ExpectPicture("party-window-observe-3", 3.0, 0.02, s_log);
}

// The realm's formation world (its outpost as mission 125, kind 5): the
// enter button clicked with the system's mouse sends 163 and the realm
// changes the map to game mission 6, which the client enters (its view
// made anew there).
class UiHostPartyWindowEnter : public UiHostPartyWindow {
 protected:
  const char* World() const override { return "formation"; }
};

TEST_F(UiHostPartyWindowEnter, EnterMissionChangesTheMap) {
  ASSERT_EQ(0, Run("party-enter", L"-windowed", 200000)) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: case ended by its timer")) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: partywnd nothing to click")) << s_log;
  ASSERT_EQ(1u, Count(s_log, "uihost: partywnd enter done")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"5 shown 1"}), Lines(s_log, "uihost: partywnd enter kind ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"6 map 1"}), Lines(s_log, "uihost: partywnd entered mission ")) << s_log;
  const std::string realm = RealmLog();
  EXPECT_EQ(1u, Count(realm, "Realm: party message 163")) << realm;
  EXPECT_EQ(1u, Count(realm, "Realm: the party entered its mission")) << realm;
}

// The guild hall world (mission 22, kind 4): the enter button asks the
// guild hall's entry (150), and no map changes.
class UiHostPartyWindowGuildHall : public UiHostPartyWindow {
 protected:
  const char* World() const override { return "guildhall"; }
};

TEST_F(UiHostPartyWindowGuildHall, EnterSendsTheGuildHallEntry) {
  ASSERT_EQ(0, Run("party-enter-guildhall", L"-windowed", 200000)) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: case ended by its timer")) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: partywnd nothing to click")) << s_log;
  ASSERT_EQ(1u, Count(s_log, "uihost: partywnd enter done")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"4 shown 1"}), Lines(s_log, "uihost: partywnd enter kind ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"22 map 0"}), Lines(s_log, "uihost: partywnd entered mission ")) << s_log;
  const std::string realm = RealmLog();
  EXPECT_EQ(1u, Count(realm, "Realm: party message 150")) << realm;
  EXPECT_EQ(0u, Count(realm, "Realm: party message 163")) << realm;
}

}  // namespace
