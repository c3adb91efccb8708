// The mission HUD under Wine in the program's own start-up (uihost_run's
// "missionhud-cutscene", testing/uihost_missionhud_run.cpp) against the
// realm's outpost world and its scene: the cut scene's bars (H / 16 each
// on the wide window), its subtitle centred in the bottom bar and its skip
// button in the bottom right corner (picture); the skip button pressed
// with the system's mouse sends 97, and the realm's skip ends the scene: the bars and the button go. Then the realm's mission
// HUD scripts: the party's wait line with its countdown and cancel button
// (picture), cancel pressed with the system's mouse (disabled, 161 at the
// realm); the line removed and the score boxes shown (picture), the
// progress item; a mission completed: its notes and rewards shown and
// posted to the chat log (the notes and a line per medal record); its
// primary objective gained: model F played with its action.
#include <cstdio>

#include "net/realm/realmcinematic.h"
#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

class UiHostMissionHud : public UiHostInWorldRealmLog {
 protected:
  void SetUp() override {
    UiHostInWorldRealmLog::SetUp();
    RealmCinematicEnable(true);
  }
  void TearDown() override {
    RealmCinematicEnable(false);
    UiHostInWorldRealmLog::TearDown();
  }
};

TEST_F(UiHostMissionHud, CutSceneBarsSubtitleAndSkip) {
  ASSERT_EQ(0, Run("missionhud-cutscene", L"-windowed", 120000)) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: case done")) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: missionhud nothing to press")) << s_log;
  // The bars: each half of what a 1.85:1 picture leaves, at least H / 16.
  const std::vector<std::string> started = Lines(s_log, "uihost: missionhud started ");
  ASSERT_EQ(1u, started.size()) << s_log;
  float w = 0, h = 0, bottom = 0, top = 0;
  ASSERT_EQ(4, sscanf(started[0].c_str(), "%f %f %f %f", &w, &h, &bottom, &top)) << started[0];
  float extra = h - w / 1.85f;
  extra       = extra > h / 2 ? h / 2 : extra < h / 8 ? h / 8 : extra;
  EXPECT_NEAR(bottom, extra / 2, 0.5f) << started[0];  // rectangles snap to the pixel grid
  EXPECT_NEAR(top, extra / 2, 0.5f) << started[0];
  // The subtitle centred in the bottom bar, the button in its right corner.
  const std::vector<std::string> subtitle = Lines(s_log, "uihost: missionhud subtitle ");
  const std::vector<std::string> skip     = Lines(s_log, "uihost: missionhud skip ");
  ASSERT_EQ(1u, subtitle.size()) << s_log;
  float sx, sy, sw, sh;
  ASSERT_EQ(4, sscanf(subtitle[0].c_str(), "%f %f %f %f", &sx, &sy, &sw, &sh)) << subtitle[0];
  EXPECT_NEAR(sx + sw / 2, w / 2, 1.0f) << subtitle[0];
  EXPECT_NEAR(sy + sh / 2, bottom / 2, 1.0f) << subtitle[0];
  ASSERT_GE(skip.size(), 1u) << s_log;
  float kx, ky, kw, kh;
  ASSERT_EQ(4, sscanf(skip[0].c_str(), "%f %f %f %f", &kx, &ky, &kw, &kh)) << skip[0];
  EXPECT_NEAR(kx + kw, w, 1.0f) << skip[0];
  EXPECT_NEAR(ky, 0, 1.0f) << skip[0];
  // Pressed: 97 at the realm once, the scene ended by its skip.
  EXPECT_EQ((std::vector<std::string>{"0 0"}), Lines(s_log, "uihost: missionhud ended ")) << s_log;
  std::string realm;
  realm = RealmLog();
  EXPECT_EQ(1u, Count(realm, "Realm: cinematic message 97: skip asked")) << realm;
  // The wait line: its text, countdown and cancel button; cancel pressed.
  EXPECT_EQ((std::vector<std::string>{"1 1 1"}), Lines(s_log, "uihost: missionhud line ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"0"}), Lines(s_log, "uihost: missionhud cancel enabled ")) << s_log;
  EXPECT_EQ(1u, Count(realm, "Realm: party message 161")) << realm;
  // The score boxes once the line went: the script's box 2; the progress
  // pane's item 2. (The outpost's own box and item came before the panes.)
  EXPECT_EQ((std::vector<std::string>{"1 2"}), Lines(s_log, "uihost: missionhud boxes ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"2"}), Lines(s_log, "uihost: missionhud progress ")) << s_log;
  // The completion: notes and rewards, three lines posted.
  EXPECT_EQ((std::vector<std::string>{"1 1"}), Lines(s_log, "uihost: missionhud completion ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"3"}), Lines(s_log, "uihost: missionhud chat ")) << s_log;
  // The primary objective: its reward shown, text 1235 and the reward
  // posted; model F and its action found in the served models.
  EXPECT_EQ((std::vector<std::string>{"1 5"}), Lines(s_log, "uihost: missionhud objective ")) << s_log;
  EXPECT_EQ(0u, Lines(s_log, "Completion: model ").size()) << s_log;
  EXPECT_EQ(0u, Lines(s_log, "Completion: action ").size()) << s_log;
  EXPECT_EQ(1u, Lines(s_log, "Completion: no model for message 10000152").size()) << s_log;  // world 0
  ExpectPicture("missionhud-cutscene", 3.0, 0.02, s_log);
  ExpectPicture("missionhud-status", 3.0, 0.02, s_log);
  ExpectPicture("missionhud-boxes", 3.0, 0.02, s_log);
}

}  // namespace
