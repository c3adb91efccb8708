// The core action menu under Wine in the program's own start-up (uihost_run's
// "gmcoreaction-menu" case, testing/uihost_gmcoreaction_run.cpp) against the
// realm's outpost world with its agents: on an agent status bar of the
// walking agent beside the player (a living character of no player id, an
// ally to the agent view), a click on the menu with the
// system's mouse lists go to (25) and announce (3); a click on go to sends
// its request (49) to the realm, and the list closes. In the texts world a
// double click on the NPC standing before the player runs its default (go
// to it: 49); the character view's hits of skills fill the damage monitor
// and its hit of an unseen character flashes the view (pictures); in the
// outpost the realm's bundle held shows its button, whose click asks for
// the drop (44), and the realm takes it back.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "net/realm/realm.h"
#include "net/realm/realmagent.h"
#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

// The mean of red less green over a picture's pixels.
double RedOverGreen(const std::string& name) {
  const std::filesystem::path run = std::filesystem::path(OV_UIHOST_RUN).parent_path() / (name + ".bmp");
  uint32_t                    w = 0, h = 0;
  const std::vector<uint32_t> pixels = UiTestPicturePixels(run.wstring(), &w, &h);
  double                      sum    = 0;
  for (uint32_t p : pixels)
    sum += (double)(p >> 16 & 0xFF) - (double)(p >> 8 & 0xFF);
  return pixels.empty() ? -1000.0 : sum / (double)pixels.size();
}

class UiHostGmCoreAction : public UiHostInWorld {
 protected:
  const char* World() const override {
    const char* test = testing::UnitTest::GetInstance()->current_test_info()->name();
    if (!strcmp(test, "ADoubleClickOnAnAgentRunsItsDefault"))
      return "texts";
    if (!strcmp(test, "HitsOfSkillsFillTheDamageMonitorAndAnUnseenHitFlashes"))
      return "explorable";
    return "outpost";
  }
};

TEST_F(UiHostGmCoreAction, TheMenuListsTheAgentsActionsAndAChoiceSendsItsRequest) {
  ASSERT_EQ(0, Run("gmcoreaction-menu", L"-windowed", 90000)) << s_log;
  ASSERT_EQ(1u, Count(s_log, "uihost: gmcoreaction case done")) << s_log;
  EXPECT_EQ("25 3", Field("gmcoreaction entries ")) << s_log;
  EXPECT_EQ("0", Field("gmcoreaction open ")) << s_log;
  const std::vector<uint32_t> seen = RealmWorldSeenList();
  EXPECT_EQ(1, std::count(seen.begin(), seen.end(), 49u)) << s_log;
}

TEST_F(UiHostGmCoreAction, ADoubleClickOnAnAgentRunsItsDefault) {
  ASSERT_EQ(0, Run("gmcoreaction-default", L"-windowed", 90000)) << s_log;
  ASSERT_EQ(1u, Count(s_log, "uihost: gmcoreaction case done")) << s_log;
  EXPECT_NE("0", Field("gmcoreaction pick ")) << s_log;
  EXPECT_NE("(none)", Field("gmcoreaction default ")) << s_log;
  const std::vector<uint32_t> seen = RealmWorldSeenList();
  EXPECT_EQ(1, std::count(seen.begin(), seen.end(), 49u)) << s_log;
}

TEST_F(UiHostGmCoreAction, HitsOfSkillsFillTheDamageMonitorAndAnUnseenHitFlashes) {
  ASSERT_EQ(0, Run("gmcoreaction-damage", L"-windowed", 90000)) << s_log;
  ASSERT_EQ(1u, Count(s_log, "uihost: gmcoreaction case done")) << s_log;
  // Skills 11, 12, 11, 13: three rows, the first hit twice (its amount the
  // sum of two, its count shown).
  unsigned a11 = 0, a12 = 0, a13 = 0;
  ASSERT_EQ(3, sscanf(Field("gmcoreaction rows ").c_str(), "11:%u+ 12:%u 13:%u", &a11, &a12, &a13)) << s_log;
  EXPECT_EQ(10u, a12);
  EXPECT_EQ(a11, 2 * a12);
  EXPECT_EQ(a12, a13);
  // The rows faded and emptied, the same hits again reuse them alike.
  EXPECT_EQ(Field("gmcoreaction rows "), Field("gmcoreaction refreshed ")) << s_log;
  ExpectPicture("gmcoreaction-damage", 3.0, 0.02, s_log);
  EXPECT_EQ("1", Field("gmcoreaction flash ")) << s_log;
  // The flash tints the view red: red over green grows (the flash's colour
  // 0xFFFF8080 at up to half opacity, fading with the frames' time).
  const double before = RedOverGreen("gmcoreaction-noflash"), with = RedOverGreen("gmcoreaction-flash");
  EXPECT_GT(with, before + 20) << before << " " << with;
  EXPECT_EQ("0", Field("gmcoreaction overlay after ")) << s_log;
}

TEST_F(UiHostGmCoreAction, AHeldBundleShowsItsButtonWhoseClickDropsIt) {
  ASSERT_EQ(0, Run("gmcoreaction-bundle", L"-windowed", 90000)) << s_log;
  ASSERT_EQ(1u, Count(s_log, "uihost: gmcoreaction case done")) << s_log;
  EXPECT_EQ("0", Field("gmcoreaction bundle before ")) << s_log;
  EXPECT_EQ("1", Field("gmcoreaction bundle shown ")) << s_log;
  EXPECT_EQ("950", Field("gmcoreaction bundle held ")) << s_log;
  const std::vector<uint32_t> seen = RealmWorldSeenList();
  EXPECT_EQ(1, std::count(seen.begin(), seen.end(), 44u)) << s_log;
  // The realm takes the bundle back: the button goes.
  EXPECT_EQ("0", Field("gmcoreaction bundle after ")) << s_log;
  EXPECT_EQ("0", Field("gmcoreaction bundle enabled ")) << s_log;
}

}  // namespace
