// The game view's item images and rolling credits under Wine in the
// program's own start-up (uihost_run's "gmctl-items" case,
// uihost_gmctl_run.cpp): a grid of item images with stack digits, key
// labels, the blank icon, the waiting loader of icons not in the archive and
// the state frames, then the credits a second and a half into their roll.
// Then the skill controls ("gmctl-skills"): a row of skill images in their
// states and a skill list in its three view modes with its card, and a
// skill dragged from the list with the system's mouse.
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

TEST_F(UiHostGmCtl, SkillImagesAndSkillListsAndADrag) {
  SetPreferences({{L"Windowed", 1}});
  EXPECT_EQ(0, Run("gmctl-skills", L"-windowed")) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: case ended by its timer")) << s_log;
  // Twelve skills in two groups by elite, all shown (no filter).
  EXPECT_EQ((std::vector<std::string>{"2 entries 12"}), Lines(s_log, "uihost: gmctl skills groups ")) << s_log;
  // The tagged selection takes the card's tag form; the plain one, the other.
  EXPECT_EQ((std::vector<std::string>{"13 form tag", "10 form no-tag"}), Lines(s_log, "uihost: gmctl skills card skill "))
      << s_log;
  // The skill dragged with the mouse reaches the target as {skill, user, 8}.
  EXPECT_EQ((std::vector<std::string>{"11 user 0 kind 8"}), Lines(s_log, "uihost: gmctl skills dropped ")) << s_log;
  ExpectPicture("gmctl-skill-images", 3.0, 0.02, s_log);
  ExpectPicture("gmctl-sklist-large", 3.0, 0.02, s_log);
  ExpectPicture("gmctl-sklist-small", 3.0, 0.02, s_log);
  ExpectPicture("gmctl-sklist-detail", 3.0, 0.02, s_log);
}

}  // namespace
