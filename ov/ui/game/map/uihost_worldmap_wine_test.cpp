// The world map screen under Wine in the program's own start-up (uihost_run's
// "worldmap" case, testing/uihost_worldmap_run.cpp) against the realm's
// "travel" world: the map opened by the game view on world 0 beside the
// outpost, a right drag, a held press to the overview, a click zooming in on
// a known location, its tag's travel panel 28 pixels beside it, and Travel:
// the realm logs the request and the map closes; all with the system's mouse.
#include <cstdio>

#include "net/realm/realmguild.h"
#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

// The continent's files come with the start-up download.
class UiHostWorldMap : public UiHostInWorldRealmLog {
 public:
  static void SetUpTestSuite() {
    s_worldPack = OV_WORLDGEN_DIR "/worldmap.pak";
    UiHost::SetUpTestSuite();
  }
  static void TearDownTestSuite() {
    UiHost::TearDownTestSuite();
    s_worldPack = nullptr;
  }

 protected:
  const char* World() const override { return "travel"; }
};

// The cases run on the steady clock (16 ms a tick); the continent's
// parchment and chunks around the outpost make each frame of the 1,280 x
// 1,024 map slow under the software renderer (a case takes 100 to 170 s).
constexpr int kCaseMs = 300000;

TEST_F(UiHostWorldMap, PanZoomPanelAndTravel) {
  ASSERT_EQ(0, Run("worldmap", L"-windowed", kCaseMs)) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: case ended by its timer")) << s_log;
  // World 0 (large) in the detail view beside the outpost, with its tags.
  const std::vector<std::string> opened = Lines(s_log, "uihost: worldmap opened ");
  ASSERT_EQ(1u, opened.size()) << s_log;
  unsigned state = 9, large = 9, world = 9, tags = 0;
  ASSERT_EQ(4, sscanf(opened[0].c_str(), "state %u large %u world %u tags %u", &state, &large, &world, &tags))
      << opened[0];
  EXPECT_EQ(2u, state);
  EXPECT_EQ(1u, large);
  EXPECT_EQ(0u, world);
  EXPECT_GE(tags, 1u) << opened[0];
  // The map follows the right drag: 200 screen pixels right and 100 down
  // move the centre left and up (continent y grows downward) by as many
  // frame units, twice as far across as up.
  const std::vector<std::string> dragged = Lines(s_log, "uihost: worldmap dragged ");
  ASSERT_EQ(1u, dragged.size()) << s_log;
  int dx = 0, dy = 0;
  ASSERT_EQ(2, sscanf(dragged[0].c_str(), "%d %d", &dx, &dy)) << dragged[0];
  EXPECT_LT(dx, -150) << dragged[0];
  EXPECT_LT(dy, -75) << dragged[0];
  EXPECT_NEAR(dx, 2 * dy, 3) << dragged[0];
  EXPECT_EQ((std::vector<std::string>{"3 blend 0.00"}), Lines(s_log, "uihost: worldmap overview state ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"2 tag 1"}), Lines(s_log, "uihost: worldmap zoomed state ")) << s_log;
  // The panel 28 pixels beside the location.
  EXPECT_EQ((std::vector<std::string>{"28 28"}), Lines(s_log, "uihost: worldmap panel ")) << s_log;
  const std::vector<std::string> dest = Lines(s_log, "uihost: worldmap destination ");
  ASSERT_EQ(1u, dest.size()) << s_log;
  unsigned mission = 0;
  int      territory = 0, language = 0, district = -1;
  ASSERT_EQ(4, sscanf(dest[0].c_str(), "%u %d %d %d", &mission, &territory, &language, &district)) << dest[0];
  EXPECT_EQ(156u, mission);
  EXPECT_EQ(0, district);
  {
    const std::string realm = RealmLog();
    char              line[128];
    snprintf(line, sizeof(line), "Realm: travel request mission 156 territory %u language %u district 0",
             (unsigned)territory & 0xFF, (unsigned)language & 0xFF);
    EXPECT_EQ(1u, Count(realm, line)) << realm;
  }
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: worldmap closed ")) << s_log;
  ExpectPicture("worldmap-outpost", 3.0, 0.02, s_log);
  ExpectPicture("worldmap-overview", 3.0, 0.02, s_log);
  ExpectPicture("worldmap-panel", 3.0, 0.02, s_log);
}

// A double click on a tag the player may travel to travels at once with
// the location's defaults and any district; the map closes.
TEST_F(UiHostWorldMap, DoubleClickTravels) {
  ASSERT_EQ(0, Run("worldmap-double", L"-windowed", kCaseMs)) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: case ended by its timer")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"2 tag 1"}), Lines(s_log, "uihost: worldmap zoomed state ")) << s_log;
  const std::string realm = RealmLog();
  const std::vector<std::string> request = Lines(realm, "Realm: travel request mission 156 ");
  ASSERT_EQ(1u, request.size()) << realm;
  EXPECT_NE(std::string::npos, request[0].find(" district 0")) << request[0];
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: worldmap closed ")) << s_log;
}

// A travel to a district the realm does not know is refused (481): the map
// closes after the request as always, and opened again it stays.
TEST_F(UiHostWorldMap, RefusedTravelLeavesTheMapToOpenAgain) {
  ASSERT_EQ(0, Run("worldmap-refused", L"-windowed", kCaseMs)) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: case ended by its timer")) << s_log;
  const std::string realm = RealmLog();
  const std::vector<std::string> request = Lines(realm, "Realm: travel request mission 156 ");
  ASSERT_EQ(1u, request.size()) << realm;
  EXPECT_NE(std::string::npos, request[0].find(" district 4094")) << request[0];
  EXPECT_EQ(1u, Count(realm, "Realm: travel to district 4094 refused")) << realm;
  EXPECT_EQ(0u, Count(realm, "Realm: party travel redirected")) << realm;
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: worldmap closed ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: worldmap reopened ")) << s_log;
}

// The own guild's hall (the realm gives the guild its hall, mission 191):
// its tag's panel and Travel send the guild's key (174), not a mission.
TEST_F(UiHostWorldMap, GuildHallTravelSendsTheGuildKey) {
  RealmGuildEnable(true);
  const int code = Run("worldmap-hall", L"-windowed", kCaseMs);
  RealmGuildEnable(false);
  ASSERT_EQ(0, code) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: case ended by its timer")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"2 tag 1"}), Lines(s_log, "uihost: worldmap zoomed state ")) << s_log;
  const std::string              realm = RealmLog();
  const std::vector<std::string> given = Lines(realm, "Realm: the guild's hall is mission 191 (key ");
  ASSERT_EQ(1u, given.size()) << realm;
  const std::string key = given[0].substr(0, given[0].size() - 1);  // without ")"
  EXPECT_EQ((std::vector<std::string>{key}), Lines(realm, "Realm: guild hall travel request key ")) << realm;
  EXPECT_EQ((std::vector<std::string>{key}), Lines(s_log, "uihost: worldmap guild key ")) << s_log;
  EXPECT_EQ(0u, Count(realm, "Realm: travel request mission")) << realm;
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: worldmap closed ")) << s_log;
}

}  // namespace
