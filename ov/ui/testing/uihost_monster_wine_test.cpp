// The realm's monster in the program's own start-up under Wine (uihost_run's
// "monster-fight" case, uihost_monster_run.cpp) against the realm's fight
// world with its agents: the NPC's character view is made from the class
// record of the realm's monster class, with the generated monster's model
// (tools/worldgen/models/monster.py), which the pictures show beside the
// player's character, standing and then walking on at its full speed, with
// the shadows of quality 2.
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

TEST_F(UiHostMonster, TheFightsNpcIsDrawnAsTheGeneratedMonster) {
  ASSERT_EQ(0, Run("monster-fight", L"-windowed", 90000)) << s_log;
  ASSERT_EQ(1u, Lines(s_log, "uihost: monster case done").size()) << s_log;
  EXPECT_EQ("1", Field("monster view model ")) << s_log;
  for (const char* fault : {"has no model file; not drawn", "could not be created", "CharCli: class record"})
    EXPECT_EQ(std::string::npos, s_log.find(fault)) << fault << "\n" << s_log;
  EXPECT_EQ("2", Field("monster shadow quality ")) << s_log;
  EXPECT_GT(MonsterShare("monster-fight"), 0.002);
  ExpectPicture("monster-fight", 3.0, 0.02, s_log);
  // Sent on: a locomotion animation, drawn walking.
  const int moving = atoi(Field("monster walking animation ").c_str());
  EXPECT_TRUE(moving >= 17 && moving <= 30) << s_log;
  EXPECT_GT(MonsterShare("monster-walking"), 0.001);
  // Taken at the first of the case's half-second steps after it has gone
  // 120 units: where it then is and its stride vary by up to a step's walk,
  // so more of its pixels may stand apart than in a still picture.
  ExpectPicture("monster-walking", 3.0, 0.04, s_log);
}

}  // namespace
