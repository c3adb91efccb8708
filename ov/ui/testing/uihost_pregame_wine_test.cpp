// The pregame scene under Wine in the program's own start-up (uihost_run's
// "pregame" case, uihost_pregame_run.cpp): a double in place of the login
// screen, then character select and the PvP or roleplaying page with its
// two cards on the real device; pictures against committed ones
// (ov/ui/testing/testdata/uihost, see ExpectPicture for the command that
// writes them).
#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

class UiHostPregame : public UiHost {};

// The login double over the pregame's clear colour, then character select
// of an account with no characters, which goes straight on to the page; the page's cards fade in one after the other (none at
// first, the first card alone at 0.25 s, both at 1 s); the arrows move the
// selection both ways; a double click and Next report the choice to the
// game root; hidden and shown again, the page shows both cards by 1 s; Back
// returns to character select.
TEST_F(UiHostPregame, LoginThenSelectThenThePvpPageFadesItsCards) {
  SetPreferences({{L"Windowed", 1}});
  EXPECT_EQ(0, Run("pregame", L"-windowed")) << s_log;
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

  // Where the cards stand (fractions of the picture): the first at the
  // left, the second at the right, both about the middle in height. A card
  // shows where the picture there differs from the page's first, before
  // any card faded in (the picture itself is compared below).
  const float cardBoxes[2][4] = {{0.12f, 0.4f, 0.36f, 0.6f}, {0.64f, 0.4f, 0.88f, 0.6f}};
  auto picture = [](const char* name, uint32_t* w, uint32_t* h) {
    return UiTestPicturePixels(
        (std::filesystem::path(OV_UIHOST_RUN).parent_path() / (std::string(name) + ".bmp")).wstring(), w, h);
  };
  uint32_t sw = 0, sh = 0;
  const std::vector<uint32_t> before = picture("pregame-pvp-0", &sw, &sh);
  auto shows = [&](const char* name, int card) {
    uint32_t w = 0, h = 0;
    const std::vector<uint32_t> pixels = picture(name, &w, &h);
    double rgb[3], first[3];
    MeanColour(pixels, w, h, cardBoxes[card], rgb);
    MeanColour(before, sw, sh, cardBoxes[card], first);
    double off = 0;
    for (int c = 0; c < 3; ++c)
      off += std::abs(rgb[c] - first[c]);
    return off > 60;
  };
  const struct {
    const char* name;
    bool first, second;
  } fades[] = {
      {"pregame-pvp-025", true, false},
      {"pregame-pvp-1", true, true},
      {"pregame-replay-1", true, true},
  };
  for (const auto& f : fades) {
    EXPECT_EQ(f.first, shows(f.name, 0)) << f.name;
    EXPECT_EQ(f.second, shows(f.name, 1)) << f.name;
  }
  // The fading pictures differ with the frames' timing: a looser tolerance.
  for (const char* name : {"pregame-login", "pregame-pvp-0", "pregame-pvp-1", "pregame-replay-1"})
    ExpectPicture(name, 3.0, 0.02, s_log);
  ExpectPicture("pregame-pvp-025", 12.0, 0.15, s_log);
}

}  // namespace
