// The loading screen and the reconnect dialog in the program's own start-up
// under Wine (uihost_loading_run.cpp plays the mission client's broadcasts).
#include <string>
#include <vector>

#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

// A broadcast 0x1000010F brings the loading screen with the region's
// picture, the progress bar and the game server's address; the game view's
// arrival (message 70) fades it out, and the fade's end destroys it.
TEST_F(UiHost, LoadingScreenShowsTheMapUntilTheGameViewArrives) {
  SetPreferences({{L"Windowed", 1}});
  EXPECT_EQ(0, Run("loading", L"-windowed")) << s_log;
  EXPECT_EQ("7", Field("state ")) << s_log;
  EXPECT_EQ("shown", Field("loading picture ")) << s_log;
  EXPECT_EQ("shown", Field("loading progress ")) << s_log;
  EXPECT_EQ("shown 127.0.0.2", Field("loading server ")) << s_log;
  EXPECT_EQ("fading", Field("loading opacity ")) << s_log;
  EXPECT_EQ("gone, state 8", Field("loading screen ")) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: case ended by its timer")) << s_log;
}

// Travel error 5 with a reconnect record: the timed dialog counts 00:03 to
// 00:01 with "Yes" disabled, then only the buttons; "Yes" ends the dialog
// (its parent destroys it while it handles the click).
TEST_F(UiHost, ReconnectDialogWaitsThreeSecondsBeforeYes) {
  SetPreferences({{L"Windowed", 1}});
  EXPECT_EQ(0, Run("reconnect", L"-windowed")) << s_log;
  std::vector<std::string> timers;
  for (const std::string& line : Lines(s_log, "uihost: reconnect shown yes ")) {
    const std::string timer = line.substr(line.find("timer ") + 6);
    EXPECT_EQ(timer == "none" ? "on" : "off", line.substr(0, line.find(' '))) << line;
    if (timers.empty() || timers.back() != timer)
      timers.push_back(timer);
  }
  EXPECT_EQ((std::vector<std::string>{"0003", "0002", "0001", "none"}), timers) << s_log;
  EXPECT_EQ("gone, error shown", Field("reconnect answered ")) << s_log;
}

}  // namespace
