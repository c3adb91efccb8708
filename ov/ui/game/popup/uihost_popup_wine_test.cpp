// The pop-up panels under Wine in the program's own start-up (uihost_run's
// "popup-all" case, testing/uihost_popup_run.cpp) against the realm's
// outpost world and its announcements (net/realm/realmpopup.h): three
// notices pop up in one blurb with their bullets and the heading, a clear
// fades it out; a notify text in two parts (430, 378) shows whole; an
// unlock queued behind it writes its chat line only when shown; a hint for
// skill-bar slot 3 shows the slot's skill and tells the bar; a promotion and
// its countdown; with -perf the pane's figures line.
#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

class UiHostPopup : public UiHostInWorld {};

TEST_F(UiHostPopup, AnnouncementsPopUpInTurn) {
  ASSERT_EQ(0, Run("popup-all", L"-windowed -perf", 150000)) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: case ended by its timer")) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: popup waited in vain")) << s_log;
  // The notices: a heading, then two lines with their bullets.
  EXPECT_EQ((std::vector<std::string>{"1", "0", "0"}), Lines(s_log, "uihost: popup notice ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"Hbb", "cleared 0.0 0"}), Lines(s_log, "uihost: popup blurb ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"The district will close in five minutes."}),
            Lines(s_log, "uihost: popup notify text ")) << s_log;
  // The unlock's chat line (comm type 10) comes after it was queued.
  const size_t queued = s_log.find("uihost: popup unlock queued");
  const size_t chat   = s_log.find("uihost: popup chat 10");
  ASSERT_NE(std::string::npos, queued) << s_log;
  ASSERT_NE(std::string::npos, chat) << s_log;
  EXPECT_LT(queued, chat) << s_log;
  // The hint of slot 3 (number 9) with the slot's skill.
  EXPECT_EQ((std::vector<std::string>{"9"}), Lines(s_log, "uihost: popup hint shown ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: popup hint skill ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1"}), Lines(s_log, "uihost: popup bar slot marked ")) << s_log;
  // The promotion: timed, then the countdown at 45 s going down.
  const std::vector<std::string> promo = Lines(s_log, "uihost: popup promotion ");
  ASSERT_EQ(3u, promo.size()) << s_log;
  EXPECT_NE(std::string::npos, promo[0].find("Double Experience runs from")) << s_log;
  EXPECT_NE(std::string::npos, promo[1].find("Double Experience ends in 4")) << s_log;
  EXPECT_NE(promo[1], promo[2]) << s_log;
  // The perf pane's figures line.
  const std::vector<std::string> perf = Lines(s_log, "uihost: popup perf ");
  ASSERT_EQ(1u, perf.size()) << s_log;
  EXPECT_EQ(0u, perf[0].find("Frame ")) << s_log;
  ExpectPicture("popup-notices", 3.0, 0.02, s_log);
  ExpectPicture("popup-countdown", 3.0, 0.02, s_log);
}

}  // namespace
