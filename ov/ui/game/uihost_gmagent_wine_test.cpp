// The agent panes under Wine in the program's own start-up (uihost_run's
// "gmagent-panes" case, testing/uihost_gmagent_run.cpp) against the realm's
// outpost with its agents: status panes (alive, target, inactive, then
// dead), the own bars with numbers, the target pane, a dialogue pane at full
// opacity with its measured size, an agent commander bar and a pet bar,
// drawn on Direct3D 9 with the stand-in art, against the committed pictures
// (testdata/uihost/gmagent.bmp, gmagent-dead.bmp).
#include <cstdio>

#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

class UiHostGmAgent : public UiHostInWorld {};

TEST_F(UiHostGmAgent, PanesAndBarsAsDrawn) {
  // The case ends itself within 150 s of real time.
  ASSERT_EQ(0, Run("gmagent-panes", L"-windowed", 240000)) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: case ended by its timer")) << s_log;
  ASSERT_EQ(1u, Count(s_log, "uihost: gmagent case done")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: gmagent ready")) << s_log;
  EXPECT_EQ(0u, Lines(s_log, "uihost: art not in").size()) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1.00"}), Lines(s_log, "uihost: gmagent dialogue ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1.00"}), Lines(s_log, "uihost: gmagent dialogue-dead ")) << s_log;
  // The queue places the line at its measured size: never empty.
  const std::vector<std::string> line = Lines(s_log, "uihost: gmagent-line ");
  ASSERT_EQ(1u, line.size()) << s_log;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  ASSERT_EQ(4, sscanf(line[0].c_str(), "%f %f %f %f", &x0, &y0, &x1, &y1)) << line[0];
  EXPECT_GT(x1 - x0, 100) << line[0];
  EXPECT_GT(y1 - y0, 20) << line[0];
  ExpectPicture("gmagent", 2.0, 0.01, s_log);
  ExpectPicture("gmagent-dead", 2.0, 0.01, s_log);
}

}  // namespace
