// The PvP or roleplaying page under Wine driven by the mouse as the system
// sends it (uihost_pregame2_run.cpp); pictures against committed ones
// (ov/ui/testing/testdata/uihost, see ExpectPicture for the command that
// writes them).
#include "ov/ui/testing/uihost_fixture.h"
#include "ov/ui/testing/uihost_pregame_pictures.h"

namespace {

using namespace uihost;

// The composite catalogue and parts (the world pack's, without its
// worlds: the start-up download stays short) come with the start-up
// download, so the pregame's characters are built from them.
class UiHostPregame2 : public UiHost {
 public:
  static void SetUpTestSuite() {
    s_worldPack = OV_WORLDGEN_DIR "/composite.pak";
    UiHost::SetUpTestSuite();
  }
  static void TearDownTestSuite() {
    UiHost::TearDownTestSuite();
    s_worldPack = nullptr;
  }
};

// The mouse over the second card highlights it and a click selects it; a
// double click on the first reports it to the game root; the second clicked
// again, Next reports it. Creation started hides the page; cancelled, it
// shows it again and the cards fade in anew one after the other (none at
// first, the first alone at 0.25 s, both at 1 s), as they do when the
// pregame hides and shows the page. Back returns to character select.
TEST_F(UiHostPregame2, TheMouseHighlightsSelectsAndChoosesCardsAndShowingThePageAgainReplaysTheFade) {
  SetPreferences({{L"Windowed", 1}});
  // On the steady clock the case's time passes as slowly as Wine draws.
  EXPECT_EQ(0, Run("pregame-mouse", L"-windowed", 300000)) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: selected at first 0")) << s_log;
  EXPECT_LE(1u, Count(s_log, "uihost: mouse over card 1")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: selected after click 1")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: card 0 selected by a double click")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: selected before next 1")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"0", "1"}), Lines(s_log, "uihost: chosen ")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: page during creation hidden")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: state after back 2")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: page after back none")) << s_log;

  // Cards judged against the first picture after showing the page again,
  // in which none has faded in yet, and the one a second later with both in
  // (both are themselves compared below).
  ExpectPregameFades({{"pregame-mouse-again-025", true, false},
                      {"pregame-mouse-shown-0", false, false},
                      {"pregame-mouse-shown-025", true, false},
                      {"pregame-mouse-shown-1", true, true}},
                     "pregame-mouse-again-0", "pregame-mouse-again-1");
  // The run's clock is steady (UiHostSteadyClock): the fades and the scene
  // are at the same moment on every run.
  for (const char* name : {"pregame-mouse-again-0", "pregame-mouse-again-025", "pregame-mouse-again-1",
                           "pregame-mouse-shown-0", "pregame-mouse-shown-025", "pregame-mouse-shown-1"})
    ExpectPicture(name, 3.0, 0.02, s_log);
}

}  // namespace
