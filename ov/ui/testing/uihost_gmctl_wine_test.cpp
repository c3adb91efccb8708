// The game view's item images and rolling credits under Wine in the
// program's own start-up (uihost_run's "gmctl-items" case,
// uihost_gmctl_run.cpp): a grid of item images with stack digits, key
// labels, the blank icon, the waiting loader of icons not in the archive and
// the state frames, then the credits a second and a half into their roll.
#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

class UiHostGmCtl : public UiHost {};

TEST_F(UiHostGmCtl, ItemImagesAndRollingCredits) {
  SetPreferences({{L"Windowed", 1}});
  EXPECT_EQ(0, Run("gmctl-items", L"-windowed")) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: case ended by its timer")) << s_log;
  // 18 images; the PvP items' icons name no file of the archive here (the
  // composite catalogue is not in it), so none waits with a loader.
  EXPECT_EQ((std::vector<std::string>{"18 loaders 0"}), Lines(s_log, "uihost: gmctl items ")) << s_log;
  // 16 units a second: about 24 after 1.5 s (the frames' own timing varies).
  const std::vector<std::string> roll = Lines(s_log, "uihost: gmctl credits offset ");
  ASSERT_EQ(1u, roll.size()) << s_log;
  const float offset = std::stof(roll[0]);
  EXPECT_GE(offset, 20.0f) << s_log;
  EXPECT_LE(offset, 40.0f) << s_log;
  ExpectPicture("gmctl-items", 3.0, 0.02, s_log);
  // The roll's offset at the picture varies with the frames' timing by a
  // unit or two: the texts' edges may move by as many pixels.
  ExpectPicture("gmctl-credits", 3.0, 0.05, s_log);
}

}  // namespace
