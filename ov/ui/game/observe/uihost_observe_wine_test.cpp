// The observer windows under Wine in the program's own start-up (uihost_run's
// "observe-browser" and "observe-hud" cases, testing/uihost_observe_run.cpp)
// against the realm's observable games: the browser lists the realm's
// fifteen games (every type, event kind and team count) by category with
// the default game's card (picture "observe-list"); Observe sends 140 and
// the realm's answer enables the button again; automatic observing picks a
// game after 15 s and, with the browser opened again, the rotation's next
// one; the camera toggle sends 30. While watching the outpost's place as a
// game map, the observer HUD shows the watched parties' rosters side by side
// (picture "observe-hud").

#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

class UiHostObserve : public UiHostInWorldRealmLog {};

TEST_F(UiHostObserve, BrowserObservesAndRotates) {
  ASSERT_EQ(0, Run("observe-browser", L"-windowed", 240000)) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: case ended by its timer")) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: observe nothing to click")) << s_log;
  ASSERT_EQ(1u, Count(s_log, "uihost: observe case done")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"15"}), Lines(s_log, "uihost: observe listed ")) << s_log;
  // Special events, then the types' categories, events by index, the
  // unknown type last.
  EXPECT_EQ((std::vector<std::string>{"0,1,2,3,4,5,6,7,8,9,10,12,13"}), Lines(s_log, "uihost: observe categories "))
      << s_log;
  // Inside a category the most recently started game first.
  EXPECT_EQ((std::vector<std::string>{"2,3"}), Lines(s_log, "uihost: observe category 0 ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"4,5"}), Lines(s_log, "uihost: observe category 12 ")) << s_log;
  // The default game's card: both teams' capes.
  EXPECT_EQ((std::vector<std::string>{"1 1"}), Lines(s_log, "uihost: observe capes ")) << s_log;
  // Enabled with the default game, again after the answer, and after each
  // automatic pick's answer.
  const std::vector<std::string> buttons = Lines(s_log, "uihost: observe button ");
  ASSERT_GE(buttons.size(), 3u) << s_log;
  for (const std::string& b : buttons)
    EXPECT_EQ("1", b) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: observe camera ")) << s_log;
  const std::string realm = RealmLog();
  // The first list at the browser's opening, the second on its 15-s refresh.
  EXPECT_GE(Lines(realm, "Realm: observe list ").size(), 2u) << realm;
  // By hand, then two automatic picks of different games.
  const std::vector<std::string> observed = Lines(realm, "Realm: observe game ");
  ASSERT_EQ(3u, observed.size()) << realm;
  for (const std::string& o : observed)
    EXPECT_NE(std::string::npos, o.find("accepted")) << o;
  EXPECT_NE(observed[1], observed[2]) << realm;
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(realm, "Realm: automatic observer camera ")) << realm;
  ExpectPicture("observe-list", 3.0, 0.02, s_log);
}

class UiHostObserveHud : public UiHostInWorldRealmLog {
 protected:
  const char* World() const override { return "observe"; }
};

TEST_F(UiHostObserveHud, WatchedPartiesSideBySide) {
  ASSERT_EQ(0, Run("observe-hud", L"-windowed", 150000)) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: case ended by its timer")) << s_log;
  ASSERT_EQ(1u, Count(s_log, "uihost: observe case done")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"2"}), Lines(s_log, "uihost: observe rosters ")) << s_log;
  ExpectPicture("observe-hud", 3.0, 0.02, s_log);
}

}  // namespace
