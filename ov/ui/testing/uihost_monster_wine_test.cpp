// The realm's monster in the program's own start-up under Wine (uihost_run's
// "monster-fight" case, uihost_monster_run.cpp) against the realm's fight
// world with its agents: the NPC's character view is made from the class
// record of the realm's monster class, with the generated monster's model
// (tools/worldgen/models/monster.py), which the pictures show beside the
// player's character, standing and then running, with
// the shadows of quality 2; the screenshot key's frame against the picture
// before it.
#include "net/realm/realmagent.h"
#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

// The world pack comes with the start-up download: the monster's files, the
// character's composite, its animation set and the bar and shadow art.
class UiHostMonster : public UiHostInWorldPack {
 protected:
  const char* World() const override { return "fight"; }
};

// The share of the picture's pixels in the monster's skin colours: red well
// above green (the map's light leaves blue full everywhere; the sky, the
// ground and the player's character are blue to cyan and white).
double MonsterShare(const std::string& name) {
  const std::filesystem::path run = std::filesystem::path(OV_UIHOST_RUN).parent_path() / (name + ".bmp");
  uint32_t                    w = 0, h = 0;
  const std::vector<uint32_t> pixels = UiTestPicturePixels(run.wstring(), &w, &h);
  size_t                      red    = 0;
  for (uint32_t p : pixels) {
    const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF;
    red += r > g + 60;
  }
  return pixels.empty() ? 0.0 : (double)red / (double)pixels.size();
}

// The program's own screenshot (the screenshot key's frame, with the
// shadows' quality raised for it) reduced by 4 in each direction by
// averaging, as the pictures are.
std::vector<uint32_t> ReducedShot(uint32_t* w, uint32_t* h) {
  const std::filesystem::path shot =
      std::filesystem::path(OV_UIHOST_RUN).parent_path() / L"userdata" / L"Screens" / L"ov001.jpg";
  uint32_t                    sw = 0, sh = 0;
  const std::vector<uint32_t> full = UiTestPicturePixels(shot.wstring(), &sw, &sh);
  *w = sw / 4, *h = sh / 4;
  std::vector<uint32_t> out((size_t)*w * *h);
  for (uint32_t y = 0; y < *h; ++y)
    for (uint32_t x = 0; x < *w; ++x) {
      uint32_t sum[3] = {};
      for (uint32_t dy = 0; dy < 4; ++dy)
        for (uint32_t dx = 0; dx < 4; ++dx)
          for (int c = 0; c < 3; ++c)
            sum[c] += full[(size_t)(4 * y + dy) * sw + 4 * x + dx] >> (8 * c) & 0xFF;
      out[(size_t)y * *w + x] = (sum[2] / 16) << 16 | (sum[1] / 16) << 8 | sum[0] / 16;
    }
  return out;
}

TEST_F(UiHostMonster, TheFightsNpcIsDrawnAsTheGeneratedMonster) {
  std::error_code gone;
  std::filesystem::remove_all(std::filesystem::path(OV_UIHOST_RUN).parent_path() / L"userdata" / L"Screens", gone);
  ASSERT_EQ(0, Run("monster-fight", L"-windowed", 90000)) << s_log;
  ASSERT_EQ(1u, Lines(s_log, "uihost: monster case done").size()) << s_log;
  EXPECT_EQ("1", Field("monster view model ")) << s_log;
  for (const char* fault : {"has no model file; not drawn", "could not be created", "CharCli: class record"})
    EXPECT_EQ(std::string::npos, s_log.find(fault)) << fault << "\n" << s_log;
  EXPECT_EQ("2", Field("monster shadow quality ")) << s_log;
  EXPECT_GT(MonsterShare("monster-fight"), 0.002);
  ExpectPicture("monster-fight", 3.0, 0.02, s_log);
  // The screenshot key's frame, half a second later, shows the same (the
  // player's and the NPC's idle sway apart; the shot is a JPEG): its
  // shadows' textures change hands for that frame without drawing anything
  // else differently.
  {
    uint32_t                    w = 0, h = 0, pw = 0, ph = 0;
    const std::vector<uint32_t> shot = ReducedShot(&w, &h);
    const std::vector<uint32_t> picture = UiTestPicturePixels(
        (std::filesystem::path(OV_UIHOST_RUN).parent_path() / "monster-fight.bmp").wstring(), &pw, &ph);
    ASSERT_EQ(pw, w) << s_log;
    ASSERT_EQ(ph, h) << s_log;
    size_t   off = 0;
    uint64_t total = 0;
    for (size_t i = 0; i < shot.size(); ++i) {
      int worst = 0;
      for (int c = 0; c < 24; c += 8)
        worst = std::max(worst, std::abs((int)(shot[i] >> c & 0xFF) - (int)(picture[i] >> c & 0xFF)));
      off += worst > 48;
      total += (uint64_t)worst;
    }
    EXPECT_LE((double)total / (double)shot.size(), 4.0);
    EXPECT_LE((double)off, 0.01 * (double)shot.size()) << off << " pixels far off";
  }
  // Sent on: a run (the walk is 17, the turns 31 and 32), drawn running.
  const int moving = atoi(Field("monster running animation ").c_str());
  EXPECT_TRUE(moving >= 18 && moving <= 30) << s_log;
  EXPECT_GT(MonsterShare("monster-running"), 0.001);
  // Taken at the first of the case's half-second steps after it has gone
  // 120 units: where it then is and its stride vary by up to a step's run,
  // so more of its pixels may stand apart than in a still picture (and the
  // compass's disc has been seen in another colour in a loaded run).
  ExpectPicture("monster-running", 4.0, 0.04, s_log);
}

}  // namespace
