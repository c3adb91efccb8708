// The cinematic and gadget clients in the program's own start-up under
// Wine against the realm in this process with its scene and gadget
// (uihost_run's "cinematic-scene", testing/uihost_cinematic_run.cpp): the
// gadget's pages and name, then the streamed scene: its start, fades,
// subtitles, the sound type level changed and restored, its sounds started
// and stopped over 500 ms, the downloads held and released, the skip asked
// (97 at the realm), the realm's vote and the scene's end.
#include <algorithm>
#include <string>
#include <vector>

#include "net/realm/realm.h"
#include "net/realm/realmagent.h"
#include "net/realm/realmauth.h"
#include "net/realm/realmcinematic.h"
#include "ov/ui/testing/uihost_fixture.h"

namespace {

using namespace uihost;

class UiHostCinematic : public UiHost {
 protected:
  void SetUp() override {
    RealmPortalRegister();
    RealmGameRegister();
    RealmAcctSetGamePort((uint16_t)s_port);
    RealmWorldReset();
    RealmAgentEnable(true);
    RealmCinematicEnable(true);
    SetPreferences({{L"Windowed", 1}});
  }
  static size_t N(const std::string& line) { return Count(s_log, line); }
  void TearDown() override {
    RealmCinematicEnable(false);
    RealmAgentEnable(false);
    RealmWorldSelect("");
    RealmGameUnregister();
    RealmPortalUnregister();
  }
};

TEST_F(UiHostCinematic, StreamedScenePlaysAndIsSkippedGadgetPagesArrive) {
  ASSERT_TRUE(RealmWorldSelect("outpost"));
  ASSERT_EQ(0, Run("cinematic-scene", L"-windowed")) << s_log;
  EXPECT_EQ(1u, N("uihost: case done")) << s_log;
  // The gadget: its pages once, joined; its own name.
  EXPECT_EQ(1u, Lines(s_log, "uihost: gadget pages ").size()) << s_log;
  EXPECT_EQ(1u, N("uihost: gadget pages 96 The chest is old. It is locked.")) << s_log;
  EXPECT_EQ(1u, N("uihost: gadget name Old Chest")) << s_log;
  // The scene: begun by 258, its fades and subtitles, the vote of 254.
  EXPECT_EQ(1u, N("uihost: cine start 1")) << s_log;
  EXPECT_EQ(1u, N("CinematicCli: scene started (1), downloads held")) << s_log;
  EXPECT_EQ(1u, N("uihost: cine fade in 0.5")) << s_log;
  EXPECT_EQ(1u, N("uihost: cine fade 0.4 55000000 7")) << s_log;
  EXPECT_EQ(1u, N("uihost: cine subtitle 3000 ms")) << s_log;
  EXPECT_EQ(1u, N("uihost: cine subtitle 10000 ms")) << s_log;
  EXPECT_EQ(1u, N("uihost: cine votes 0 of 1")) << s_log;
  EXPECT_EQ(1u, N("Cinematic: sound type 0 level 30% over 200 ms")) << s_log;
  EXPECT_EQ(1u, N("Cinematic: sound 00010001 started")) << s_log;
  EXPECT_EQ(1u, N("Cinematic: sound 00010002 started")) << s_log;
  // The skip asked, at the realm as 97, answered by a vote and the skip.
  EXPECT_EQ(1u, N("uihost: cine skip asked")) << s_log;
  const std::vector<uint32_t> seen = RealmWorldSeenList();
  EXPECT_EQ(1, std::count(seen.begin(), seen.end(), 97u));
  EXPECT_EQ(1u, N("uihost: cine votes 1 of 1")) << s_log;
  // The end: levels restored, sounds stopped over 500 ms, downloads
  // released, the UI told.
  EXPECT_EQ(1u, N("Cinematic: sound type levels restored")) << s_log;
  EXPECT_EQ(1u, N("Cinematic: 2 sounds stopped over 500 ms")) << s_log;
  EXPECT_EQ(1u, N("CinematicCli: scene ended, downloads released")) << s_log;
  EXPECT_EQ(1u, N("uihost: cine end")) << s_log;
  EXPECT_EQ(1u, N("uihost: cine running 0")) << s_log;
}

}  // namespace
