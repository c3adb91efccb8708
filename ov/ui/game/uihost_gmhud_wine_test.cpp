// The heads-up bars and the start menu in the game view under Wine in the
// program's own start-up (uihost_run's "gmhud-menu" and "gmhud-restart"
// cases, testing/uihost_gmhud_run.cpp) against the realm's outpost, with
// the system's mouse: the weapon slots show once their flags are set; a
// click opens the start menu's list and another closes it; pressing,
// dragging over an entry and releasing chooses it; a disabled entry keeps
// the list open; an entry dragged onto the screen becomes an icon, still
// there after a restart, and dropped on the button it goes (preference
// flags 3); a weapon slot's click asks the server for its set (48): set 2
// granted lights its slot, set 3 refused leaves the highlight there.
// The experience and level the server reports fill the level bar, and a
// level gained shows its hint. Pictures of the bars and of the open menu.
#include <algorithm>
#include <cstring>

#include "net/realm/realm.h"
#include "net/realm/realmagent.h"
#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

class UiHostGmHud : public UiHostInWorld {
 protected:
  // The match-up on a game map: the explorable world.
  const char* World() const override { return Match() ? "explorable" : "outpost"; }
  static bool Match() {
    return !strcmp(testing::UnitTest::GetInstance()->current_test_info()->name(), "TwoTeamsFaceEachOther");
  }
};

TEST_F(UiHostGmHud, TheStartMenuChoosesAndPlacesIconsThatOutliveARestart) {
  ASSERT_EQ(0, Run("gmhud-menu", L"-windowed", 90000)) << s_log;
  ASSERT_EQ(1u, Count(s_log, "uihost: gmhud case done")) << s_log;
  EXPECT_EQ("4", Field("gmhud slots ")) << s_log;
  // Experience 3,300 in the step from 2,000 to 4,600, level 2 just gained.
  EXPECT_EQ("1 opacity 1 bar", Field("gmhud level shown ").substr(0, 15)) << s_log;
  EXPECT_NE(std::string::npos, Field("gmhud level shown ").find("max 2600 value 1300")) << s_log;
  // Level 2 opens the deck builder, whose attribute panel clears the hint.
  EXPECT_EQ("1", Field("gmhud deck ")) << s_log;
  EXPECT_EQ("0 pref 0", Field("gmhud hint ")) << s_log;
  const std::vector<std::string> list = Lines(s_log, "uihost: gmhud list ");
  // Open, closed, chosen (gone), the disabled entry (open), the drop (gone).
  EXPECT_EQ((std::vector<std::string>{"1", "0", "0", "1", "0"}), list) << s_log;
  EXPECT_EQ("1", Field("gmhud friends ")) << s_log;
  const std::vector<std::string> icon = Lines(s_log, "uihost: gmhud icon ");
  ASSERT_EQ(1u, icon.size()) << s_log;
  EXPECT_EQ('1', icon[0][0]) << s_log;
  EXPECT_EQ("1", Field("gmhud pref ")) << s_log;  // stored, no anchor: the middle
  const std::vector<uint32_t> seen = RealmWorldSeenList();
  EXPECT_EQ(2, std::count(seen.begin(), seen.end(), 48u)) << s_log;
  // Set 2 granted, set 3 refused: the highlight stays on set 2.
  EXPECT_EQ((std::vector<std::string>{"2", "2"}), Lines(s_log, "uihost: gmhud lit ")) << s_log;
  ExpectPicture("gmhud-bars", 3.0, 0.02, s_log);
  ExpectPicture("gmhud-menu", 3.0, 0.02, s_log);

  ASSERT_EQ(0, Run("gmhud-restart", L"-windowed", 90000)) << s_log;
  ASSERT_EQ(1u, Count(s_log, "uihost: gmhud case done")) << s_log;
  const std::vector<std::string> again = Lines(s_log, "uihost: gmhud icon ");
  ASSERT_EQ(2u, again.size()) << s_log;
  EXPECT_EQ(icon[0], again[0]) << s_log;  // in the same place
  EXPECT_EQ('0', again[1][0]) << s_log;
  EXPECT_EQ("3", Field("gmhud pref ")) << s_log;
}

// Two teams of a game map as the server names them: their panels above and
// below the centre, the ranked one first, with name, territory, rank and
// rating (unranked: text 537, rating 1000) beside the cape.
TEST_F(UiHostGmHud, TwoTeamsFaceEachOther) {
  ASSERT_EQ(0, Run("gmhud-match", L"-windowed", 90000)) << s_log;
  ASSERT_EQ(1u, Count(s_log, "uihost: gmhud case done")) << s_log;
  const std::vector<std::string> match = Lines(s_log, "uihost: gmhud match ");
  ASSERT_FALSE(match.empty()) << s_log;
  EXPECT_EQ("1", match.front()) << s_log;
  EXPECT_EQ("1 1", Field("gmhud match panels ")) << s_log;
  ExpectPicture("gmhud-match", 3.0, 0.02, s_log);
}

}  // namespace
