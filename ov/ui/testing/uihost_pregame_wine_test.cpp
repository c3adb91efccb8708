// The pregame scene under Wine in the program's own start-up (uihost_run's
// "pregame" case, uihost_pregame_run.cpp): a double in place of the login
// screen, then character select and the PvP or roleplaying page with its
// two cards on the real device; pictures against committed ones
// (ov/ui/testing/testdata/uihost, see ExpectPicture for the command that
// writes them).
#include "ov/ui/testing/uihost_fixture.h"
#include "ov/ui/testing/uihost_art.h"
#include "ov/ui/testing/uihost_pregame_pictures.h"

namespace {

using namespace uihost;

// The composite catalogue and parts (the world pack's, without its
// worlds: the start-up download stays short) come with the start-up
// download, so the pregame's characters are built from them.
class UiHostPregame : public UiHost {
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

// The login double over the pregame's clear colour, then character select
// of an account with no characters, which goes straight on to the page; the page's cards fade in one after the other (none at
// first, the first card alone at 0.25 s, both at 1 s); the arrows move the
// selection both ways; a double click and Next report the choice to the
// game root; hidden and shown again, the page shows both cards by 1 s; Back
// returns to character select.
TEST_F(UiHostPregame, LoginThenSelectThenThePvpPageFadesItsCards) {
  SetPreferences({{L"Windowed", 1}});
  // On the steady clock the case's time passes as slowly as Wine draws.
  EXPECT_EQ(0, Run("pregame", L"-windowed", 300000)) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: state start 1")) << s_log;
  // An account of no characters goes straight on to creation.
  EXPECT_EQ(1u, Count(s_log, "uihost: state select 3")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: state page 3")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: selected at first 0")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: selected after right 1")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: selected after left 0")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: selected after double click 1")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"1", "1"}), Lines(s_log, "uihost: chosen ")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: state after back 2")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: page after back none")) << s_log;

  // A card shows where the picture is nearer to the page's at 1 s, both
  // cards in, than to its first, before any card faded in (the pictures
  // themselves are compared below).
  ExpectPregameFades({{"pregame-pvp-025", true, false}, {"pregame-replay-1", true, true}}, "pregame-pvp-0",
                     "pregame-pvp-1");
  // The run's clock is steady (UiHostSteadyClock): the fades and the scene
  // are at the same moment on every run.
  for (const char* name : {"pregame-login", "pregame-pvp-0", "pregame-pvp-025", "pregame-pvp-1", "pregame-replay-1"})
    ExpectPicture(name, 3.0, 0.02, s_log);
  // The exit button at the top right shows its cell of the title buttons'
  // sheet (143762: six cells of 21 x 21; exit plain is cell 0) unstretched:
  // a texture drawn flipped, shifted or cut from another cell shows there
  // (the cards are drawn in perspective, the page's buttons stretched).
  const int exitButton[4] = {1258, 0, 1280, 40};
  ExpectRunPictureArt("pregame-pvp-art", {{143762, 21, 21, 6, 0}}, exitButton);
}

}  // namespace
