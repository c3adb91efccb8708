// The continent renderer in the program's own start-up under Wine
// (uihost_run's "gmmap-world" case, ov/ui/game/map/testing/uihost_gmmap_run.cpp):
// world 0 from the world-map pack's tiles served with the start-up
// download, its detail chunks streamed around the view at once on the first
// pass, the satellite overview faded by an explored disc, drawn in a frame
// over the login screen at the zoom blends 1, 0.5 and 0.
#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

class UiHostGmMap : public UiHost {
 public:
  static void SetUpTestSuite() {
    s_worldPack = OV_WORLDGEN_DIR "/worldmap.pak";
    UiHost::SetUpTestSuite();
  }
  static void TearDownTestSuite() {
    UiHost::TearDownTestSuite();
    s_worldPack = nullptr;
  }
};

TEST_F(UiHostGmMap, WorldZeroAtThreeBlends) {
  SetPreferences({{L"Windowed", 1}});
  EXPECT_EQ(0, Run("gmmap-world", L"-windowed")) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: case ended by its timer")) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: art not in")) << s_log;
  // A window of 4 x 4 chunks from (4, 2); six of them have files and became
  // models at once; the device drew the chunk material.
  EXPECT_EQ((std::vector<std::string>{"16 models 6 materials 2"}), Lines(s_log, "uihost: gmmap chunks ")) << s_log;
  // Parchment, chunks, tiled overlay, the last batch (no frontier on world
  // 0); at 0.5 the satellite after the chunks; at 0 parchment and satellite.
  EXPECT_EQ((std::vector<std::string>{"1 4", "0.5 5", "0 4"}), Lines(s_log, "uihost: gmmap batches ")) << s_log;
  ExpectPicture("gmmap-world-detail", 3.0, 0.02, s_log);
  ExpectPicture("gmmap-world-blend", 3.0, 0.02, s_log);
  ExpectPicture("gmmap-world-overview", 3.0, 0.02, s_log);
}

}  // namespace
