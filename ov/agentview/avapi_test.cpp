// The API: the per-frame order, view creation and removal, defaults,
// start-up and shut-down, decals and the shadow preference.
#include <cmath>

#include "ov/agentview/avchar.h"
#include "ov/agentview/avghost.h"
#include "ov/agentview/testing/avtestview.h"

using namespace avdouble;

namespace {

struct AvApiTest : AvFixture {};

TEST_F(AvApiTest, UpdateMilliseconds) {
  TestView* v = Add(3, 0, 0);
  g_agents[3].fx = 0;
  g_agents[3].fy = 1;
  AvUpdate(0);
  EXPECT_TRUE(g_advanced.empty());
  EXPECT_EQ(v->FacingAngle(), 0.0f);  // no view moved either
  AvUpdate(0.0164f);
  AvUpdate(0.0166f);
  EXPECT_EQ(g_advanced, (std::vector<uint32_t>{16, 17}));
  EXPECT_GT(v->FacingAngle(), 0.0f);
  // Not finite or negative: nothing.
  AvUpdate(-1);
  AvUpdate(NAN);
  EXPECT_EQ(g_advanced.size(), 2u);
}

TEST_F(AvApiTest, ItemViewReplacesCharacterView) {
  AvLogCapture log;
  Add(5, 0, 0, AV_KIND_CHAR);
  g_agents[5].position = {0, 0, 0, 0};
  AvReplaceView(new TestView(5, AV_KIND_ITEM));
  EXPECT_TRUE(log.Has(L"Agentview type 219 replaced by item"));
  EXPECT_EQ(AvGetKind(5), AV_KIND_ITEM);
  EXPECT_EQ(ManagerTableCount(), 6u);
}

TEST_F(AvApiTest, CharacterViewMessages) {
  Add(6, 0, 0, AV_KIND_CHAR);
  ASSERT_EQ(Broadcasts(AV_MSG_CHAR_CREATED).size(), 1u);
  EXPECT_EQ(Payload<uint32_t>(Broadcasts(AV_MSG_CHAR_CREATED)[0]), 6u);
  Add(7, 0, 0);
  AvRemoveCharView(7);  // not a character view: it stays, the message goes anyway
  EXPECT_EQ(AvGetKind(7), AV_KIND_TEST);
  AvRemoveCharView(6);
  EXPECT_EQ(AvGetKind(6), 0u);
  auto removed = Broadcasts(AV_MSG_CHAR_REMOVED);
  ASSERT_EQ(removed.size(), 2u);
  EXPECT_EQ(Payload<uint32_t>(removed[0]), 7u);
  EXPECT_EQ(Payload<uint32_t>(removed[1]), 6u);
}

TEST_F(AvApiTest, Defaults) {
  EXPECT_EQ(AvGetAllegiance(40), 7u);
  EXPECT_EQ(AvGetLevel(40), 255u);
  EXPECT_EQ(AvGetKind(40), 0u);
  EXPECT_EQ(AvGetHeight(40), 0.0f);
  float p[3];
  EXPECT_FALSE(AvGetPosition(p, 40));
  Add(40, 12, 34);
  EXPECT_TRUE(AvGetPosition(p, 40));
  EXPECT_EQ(p[0], 12.0f);
  EXPECT_EQ(p[2], -1.0f);
  EXPECT_EQ(AvGetHeight(40), 72.0f);
  EXPECT_EQ(AvGetAllegiance(40), 7u);  // no character view
  EXPECT_TRUE(AvValidate(40));
  EXPECT_FALSE(AvValidate(41));
  // The character rows without a character record.
  AvCharStat stat{0.5f, 2, 3, 4, 5};
  EXPECT_FALSE(AvGetHealth(40, &stat));
  EXPECT_EQ(stat.fraction, 1.0f);  // full, as a character never hurt
  EXPECT_EQ(stat.maximum + stat.regeneration + stat.value, 0.0f);
  EXPECT_EQ(stat.flags, 0u);
  stat = {0.5f, 2, 3, 4, 5};
  EXPECT_FALSE(AvGetEnergy(40, &stat));
  EXPECT_EQ(stat.value, 0.0f);
  uint32_t primary = 9, secondary = 9;
  EXPECT_FALSE(AvGetProfessions(40, &primary, &secondary));
  EXPECT_EQ(primary + secondary, 0u);
  EXPECT_EQ(AvGetPlayerId(40), 0u);
  EXPECT_EQ(AvGetCharFlags(40), 0u);
  EXPECT_FALSE(AvIsCharacter(40));
  Add(42, 0, 0, AV_KIND_CHAR);
  EXPECT_TRUE(AvIsCharacter(42));
}

// The motion offset: zero while the view rests on its place, the view's
// smoothed velocity once its agent moved, zero again when it stands.
TEST_F(AvApiTest, AgentOffsetIsTheViewsMotion) {
  Add(43, 0, 0);
  float o[3] = {9, 9, 9};
  AvGetAgentOffset(o, 43);
  EXPECT_EQ(o[0], 0.0f);
  EXPECT_EQ(o[1], 0.0f);
  EXPECT_EQ(o[2], 0.0f);
  g_agents[43].position = {10, 0, 0, 0};
  g_agents[43].vx       = 100;
  AvUpdate(0.02f);
  AvGetAgentOffset(o, 43);
  EXPECT_EQ(o[0], 50.0f);  // the mean of the old velocity 0 and the agent's 100
  EXPECT_EQ(o[1], 0.0f);
  EXPECT_EQ(o[2], 0.0f);   // on the ground
  AvUpdate(0.02f);         // the agent stands where the view is
  AvGetAgentOffset(o, 43);
  EXPECT_EQ(o[0], 0.0f);
}

TEST_F(AvApiTest, ShutDownClearsAgentsFirstThenViews) {
  Add(8, 0, 0);
  GrPoint3 at{0, 0, 0};
  ASSERT_TRUE(AvGhostCreate(9000, 0, INFINITY, at, 0));
  ModelLog().clear();
  unsigned live = ModelsLive();
  AvShutdown();
  ASSERT_FALSE(ModelLog().empty());
  EXPECT_EQ(ModelLog().front(), "AgentsClear");
  EXPECT_EQ(ModelsLive(), live - 2);
  EXPECT_EQ(AvTriggerCount(), 0u);
  EXPECT_EQ(ManagerTableCount(), 0u);
  AvInit();  // for the fixture's own shut-down
}

// The modules not built yet are called in the order of start-up, frame,
// drawing pass and shut-down (their doubles record the calls).
TEST_F(AvApiTest, StartUpFrameAndShutDownOrder) {
  using Names = std::vector<std::string>;
  EXPECT_TRUE(Order().empty());
  Order().clear();
  AvUpdate(0.01f);
  EXPECT_TRUE(Order().empty());
  Order().clear();
  CArray<HGrModel> models;
  AvRenderCollect(0.01f, {0, 0, -100}, &models);
  EXPECT_EQ(Order(), (Names{"CompositeUpdate"}));
  Order().clear();
  AvShutdown();
  EXPECT_TRUE(Order().empty());
  AvInit();  // for the fixture's own shut-down
}

// A stale action order (its oldest action queued more than 5 s ago, the
// clock past 30 s) flushes the shared character view and every character
// view, logged.
TEST_F(AvApiTest, StaleActionOrderFlushesCharacterViews) {
  TestView* c = Add(1, 0, 0, AV_KIND_CHAR);
  TestView* t = Add(2, 0, 0);
  AvCharGetShared()->QueueArrivalWait(5, 0);  // waits on the shared view
  AvUpdate(4.0f);
  EXPECT_FALSE(IsActionOrderStale());  // not 30 s yet
  AvLogCapture log;
  AvUpdate(27.0f);
  EXPECT_EQ(c->flushes, 1);
  EXPECT_EQ(t->flushes, 0);
  EXPECT_TRUE(log.Has(L"Sequence queue congestion"));
  EXPECT_EQ(AvCharGetShared()->ActionCount(), 0u);
  EXPECT_FALSE(IsActionOrderStale());
}

TEST_F(AvApiTest, DecalClassOneFades) {
  const uint32_t flags   = 2;
  HMapOverlay    overlay = MapOverlayCreate(1, 1, nullptr, &flags);
  AvDecalAdd(1, overlay);
  g_overlayCalls.clear();
  AvDecalUpdate(25.0f);
  bool alpha64 = false;
  for (auto& c : g_overlayCalls)
    alpha64 |= c.rfind("alpha", 0) == 0 && c.substr(c.size() - 3) == " 64";
  EXPECT_TRUE(alpha64);
  EXPECT_EQ(AvDecalCount(), 1u);
  AvDecalUpdate(5.0f);
  EXPECT_EQ(AvDecalCount(), 1u);
  AvDecalUpdate(0.001f);
  EXPECT_EQ(AvDecalCount(), 0u);
  EXPECT_EQ(g_overlays, 0);
}

TEST_F(AvApiTest, ShadowPreference) {
  AvSetShadowPref(0, 2);
  EXPECT_EQ(AvGetShadowPref(0), 2u);
  AvSetShadowPref(0, 99);  // a damaged profile's value: the highest level
  EXPECT_EQ(AvGetShadowPref(0), 4u);
  AvSuspend();
  EXPECT_TRUE(AvIsSuspended());
  EXPECT_EQ(AvGetShadowPref(0), 1u);
  AvResume();
  EXPECT_FALSE(AvIsSuspended());
  EXPECT_EQ(AvGetShadowPref(0), 4u);
}

TEST(AvApiDeathTest, UnknownPreferenceIsFatal) {
  EXPECT_EXIT(AvSetShadowPref(1, 0), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(AvGetShadowPref(1), ::testing::ExitedWithCode(1), "");
}

}  // namespace
