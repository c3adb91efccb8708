// The map window under Wine in the program's own start-up (uihost_run's
// "mapwnd" case, testing/uihost_mapwnd_run.cpp) against the realm's outpost
// world: the realm's two map markers and the party flag ("!mapwnd"), the
// window opened from the game view's table, three notches of the wheel, a
// drag with the left button and the pointer resting on a marker, all with
// the system's mouse.
#include <cstdio>

#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

// The continent's files come with the start-up download.
class UiHostMapWnd : public UiHostInWorldRealmLog {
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
  void SetUp() override {
    UiHostInWorldRealmLog::SetUp();
  }
  void TearDown() override {
    UiHostInWorldRealmLog::TearDown();
  }
};

TEST_F(UiHostMapWnd, MarkersWheelDragAndTip) {
  ASSERT_EQ(0, Run("mapwnd", L"-windowed", 120000)) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: case ended by its timer")) << s_log;
  {
    const std::string realm = RealmLog();
    EXPECT_EQ(1u, Lines(realm, "Realm: map markers 21 and 22").size()) << realm;
  }
  // The outpost's map: the continent view and the markers (no flags in an
  // outpost); both markers held.
  EXPECT_EQ((std::vector<std::string>{"2 markers 2"}), Lines(s_log, "uihost: mapwnd layers ")) << s_log;
  // The continent view drew its parchment (world 0's at the outpost).
  const std::vector<std::string> continent = Lines(s_log, "uihost: mapwnd continent parchment ");
  ASSERT_EQ(1u, continent.size()) << s_log;
  EXPECT_EQ(continent[0].rfind("1 drawn ", 0), 0u) << continent[0];
  EXPECT_NE(continent[0], "1 drawn 0") << continent[0];
  // Three notches up: 1 + 360 / 240.
  EXPECT_EQ((std::vector<std::string>{"250"}), Lines(s_log, "uihost: mapwnd zoom ")) << s_log;
  // The map follows the pointer: dragged left and down by 0.2 and 0.1 of
  // the window (160 x 120 units at zoom 2.5), the view moves right and up.
  const std::vector<std::string> dragged = Lines(s_log, "uihost: mapwnd dragged ");
  ASSERT_EQ(1u, dragged.size()) << s_log;
  int dx = 0, dy = 0;
  ASSERT_EQ(2, sscanf(dragged[0].c_str(), "%d %d", &dx, &dy)) << dragged[0];
  EXPECT_GT(dx, 0) << dragged[0];
  EXPECT_LT(dy, 0) << dragged[0];
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: mapwnd tip ")) << s_log;
  ExpectPicture("mapwnd-outpost", 3.0, 0.02, s_log);
  ExpectPicture("mapwnd-zoomed", 3.0, 0.02, s_log);
  ExpectPicture("mapwnd-dragged", 3.0, 0.02, s_log);
}

// The realm's outpost watched by an observer: an image map (the map
// rectangle with the outpost's own image, 64 x 64: its map's units), the
// flags with the realm's party flag, its two markers and the agents' dots,
// the NPC followed with the ring.
class UiHostMapWndObserve : public UiHostMapWnd {
 protected:
  const char* World() const override { return "observe"; }
};

TEST_F(UiHostMapWndObserve, DotsAndFocusRing) {
  ASSERT_EQ(0, Run("mapwnd-observe", L"-windowed", 120000)) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: case ended by its timer")) << s_log;
  const std::vector<std::string> line = Lines(s_log, "uihost: mapwnd observe layers ");
  ASSERT_EQ(1u, line.size()) << s_log;
  unsigned layers = 0, dots = 0, focus = 0;
  ASSERT_EQ(3, sscanf(line[0].c_str(), "%u dots %u focus %u", &layers, &dots, &focus)) << line[0];
  // The image, the flags (a game map, where the realm's party has its
  // members), the markers, the agents.
  EXPECT_EQ(4u, layers) << line[0];
  EXPECT_GE(dots, 2u) << line[0];
  EXPECT_EQ(1u, focus) << line[0];
  // The realm's party flag shown, and its two markers.
  EXPECT_EQ((std::vector<std::string>{"1 markers 2"}), Lines(s_log, "uihost: mapwnd observe flags ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: mapwnd observe image ")) << s_log;
  ExpectPicture("mapwnd-observe", 3.0, 0.02, s_log);
}

}  // namespace
