// Selection: the shown and hidden automatic targets with message 191, the
// automatic target's score and hysteresis, remembered targets, and
// selections of agents without a view.
#include <cmath>

#include "ov/agentview/testing/avtestview.h"

using namespace avdouble;

namespace {

struct AvSelectTest : AvFixture {
  void SetUp() override {
    AvFixture::SetUp();
    // The test views of the character kind are no character views.
    AvCharRowsGet().allegiance = [](uint32_t agent) -> uint32_t { return agent >= 100 ? 3 : 1; };
    // Without the callback KeepsTarget accepts every agent that has a view.
    AvCharRowsGet().classFlag  = nullptr;
  }
  // The search runs on every second update.
  void Search(float seconds) {
    // The time is taken off in the first call, so whichever of the two calls runs the search sees
    // it already deducted.
    AvSelectUpdate(seconds);
    AvSelectUpdate(0);
  }
};

// Covering an automatic enemy with a manual friend moves the target mark to the friend and leaves
// the enemy the hidden mark. The automatic agent itself does not change, hence autoChanged 0.
TEST_F(AvSelectTest, FriendManualWithEnemyAutomatic) {
  TestView* enemy  = Add(100, 50, 0, AV_KIND_CHAR);
  TestView* friend_ = Add(5, 60, 0, AV_KIND_CHAR);
  AvSetTarget(0, 100);
  EXPECT_TRUE(enemy->Flags() & AV_VIEW_TARGET);
  ASSERT_EQ(g_sent191.size(), 1u);
  EXPECT_EQ(g_sent191[0], std::make_pair(100u, 0u));
  // Drops the broadcast of the first selection, so that exactly one is expected below.
  g_broadcasts.clear();
  AvSelectTarget(5);
  EXPECT_TRUE(friend_->Flags() & AV_VIEW_TARGET);
  EXPECT_FALSE(enemy->Flags() & AV_VIEW_TARGET);
  EXPECT_TRUE(enemy->Flags() & AV_VIEW_HIDDEN_AUTO_TARGET);
  EXPECT_TRUE(enemy->HasNameTag());
  ASSERT_EQ(g_sent191.size(), 2u);
  EXPECT_EQ(g_sent191[1], std::make_pair(5u, 100u));
  EXPECT_EQ(AvGetTarget(), 5u);
  EXPECT_EQ(AvGetAutoTarget(), 100u);
  auto t = Broadcasts(AV_MSG_TARGET);
  ASSERT_EQ(t.size(), 1u);
  // Must match the order of the six words that AvSetTarget broadcasts.
  struct M {
    uint32_t shown, shownChanged, automatic, autoChanged, manual, manualChanged;
  } m = Payload<M>(t[0]);
  EXPECT_EQ(m.shown, 5u);
  EXPECT_EQ(m.shownChanged, 1u);
  EXPECT_EQ(m.automatic, 100u);
  EXPECT_EQ(m.autoChanged, 0u);
  EXPECT_EQ(m.manual, 5u);
  EXPECT_EQ(m.manualChanged, 1u);
}

// Agent 101 is an enemy by the fixture's rule (100 and up), so the automatic target 6 is not
// reported although it differs from the manual one.
TEST_F(AvSelectTest, EnemyManualHasNoHiddenAutomatic) {
  Add(101, 50, 0, AV_KIND_CHAR);
  TestView* other = Add(6, 60, 0, AV_KIND_CHAR);
  AvSetTarget(101, 6);
  EXPECT_FALSE(other->Flags() & AV_VIEW_HIDDEN_AUTO_TARGET);
  ASSERT_EQ(g_sent191.size(), 1u);
  EXPECT_EQ(g_sent191[0], std::make_pair(101u, 0u));
}

TEST_F(AvSelectTest, Score) {
  GrPoint3 p{0, 0, 0};
  // Straight ahead at 168 units: (0 + 0 + 0.98656) / 1.2.
  EXPECT_NEAR(AvSelectScore(p, {1, 0}, 168, 0), 0.8221333, 1e-5);
  // Square to the view direction the cosine is 0, and at 168 units the near part has just reached
  // 0, so the score is exactly 0.
  EXPECT_EQ(AvSelectScore(p, {1, 0}, 0, 168), 0.0f);
  EXPECT_EQ(AvSelectScore(p, {1, 0}, 0, 0), 0.0f);
}

// Straight ahead, 160, 135 and 100 units score about 0.838, 0.883 and 0.934. With the full factor
// of 1.1 a rival of the first needs more than 0.922, which only the last one reaches.
TEST_F(AvSelectTest, RivalNeedsTenPercentMoreWithinHysteresis) {
  AvSelectSetModes(true, false);
  Add(1, 0, 0);
  ManagerSetFocusAgent(1);
  Add(2, 160, 0);
  Search(0);
  EXPECT_EQ(AvGetAutoTarget(), 2u);
  // 5.4 % more: not enough within 0.2 s.
  TestView* b = Add(3, 135, 0);
  Search(0);
  EXPECT_EQ(AvGetAutoTarget(), 2u);
  // 11.5 % more: enough.
  g_agents[3].position.x = 100;
  // The search reads the position from the view, so the view is updated after its agent was moved.
  b->Update(0);
  Search(0);
  EXPECT_EQ(AvGetAutoTarget(), 3u);
  // After 0.2 s a rival about as good (0.5 % more) takes over.
  g_agents[2].position.x = 95;
  ManagerFindAgent(2)->Update(0);
  // More than the 0.2 of hysteresis, so the factor is back at 1 and any better score wins.
  Search(0.25f);
  EXPECT_EQ(AvGetAutoTarget(), 2u);
  // Nothing in range: none.
  g_agents[2].position.x = 2000;
  // Beyond the 1,250 units of the score search.
  g_agents[3].position.x = 2000;
  ManagerUpdate(0);
  Search(0.25f);
  EXPECT_EQ(AvGetAutoTarget(), 0u);
}

TEST_F(AvSelectTest, NearnessMode) {
  AvSelectSetModes(false, true);
  Add(1, 0, 0);
  ManagerSetFocusAgent(1);
  // The kind 0x80 is within the mask that the nearness search lists. At 150 units the squared
  // distance 22,500 is under the limit of 40,000; at 250 units 62,500 is over it.
  Add(2, 150, 0, 0x80);
  Add(3, 250, 0, 0x80);
  Search(0);
  EXPECT_EQ(AvGetAutoTarget(), 2u);
}

TEST_F(AvSelectTest, RememberedTargetOnGameMapsOnly) {
  Add(7, 50, 0, AV_KIND_CHAR);
  AvSelectTarget(7);
  // Removing a manual target of the character kind clears it and remembers the agent; adding the
  // view again selects it without a further call.
  AvRemoveView(7);
  EXPECT_EQ(AvGetManualTarget(), 0u);
  EXPECT_EQ(AvSelectGetRemembered(), 7u);
  Add(7, 50, 0, AV_KIND_CHAR);
  EXPECT_EQ(AvGetManualTarget(), 7u);

  g_map = 0;  // an outpost
  AvMapInit();
  // The agent is remembered here as well; it is the map kind that keeps it from being selected
  // again.
  AvRemoveView(7);
  Add(7, 50, 0, AV_KIND_CHAR);
  EXPECT_EQ(AvGetManualTarget(), 0u);

  // A class that keeps no target.
  g_map = 1;
  AvMapInit();
  // Gives every agent the flag that KeepsTarget checks, so on a game map the class alone prevents
  // the selection.
  AvCharRowsGet().classFlag = [](uint32_t, uint32_t flag) { return flag == 0x10000; };
  AvSelectTarget(7);
  AvRemoveView(7);
  Add(7, 50, 0, AV_KIND_CHAR);
  EXPECT_EQ(AvGetManualTarget(), 0u);
}

TEST_F(AvSelectTest, SelectionsWithoutViewAreIgnored) {
  AvLogCapture log;
  TestView* v = Add(8, 50, 0);
  AvSelectTarget(8);
  AvSelectTarget(99);  // from the party list: no view
  EXPECT_TRUE(log.Has(L"target 99 has no view"));
  EXPECT_EQ(AvGetManualTarget(), 8u);
  // A valid manual target does not save the call: agent 98 has no view, so the whole pair is
  // refused.
  AvSetTarget(8, 98);
  EXPECT_EQ(AvGetManualTarget(), 8u);
  EXPECT_EQ(AvGetAutoTarget(), 0u);
  AvSetHover(8);
  AvSetHover(97);
  EXPECT_EQ(AvGetHoverAgent(), 8u);
  EXPECT_TRUE(v->Flags() & AV_VIEW_HOVER);
  EXPECT_TRUE(log.Has(L"hovered agent 97 has no view"));
}

// Deactivating must take both marks off the view and activating must put them back, which shows
// that the saved ids outlive the clearing.
TEST_F(AvSelectTest, SuspendAndResume) {
  TestView* v = Add(9, 50, 0, AV_KIND_CHAR);
  AvSelectTarget(9);
  AvSetHover(9);
  AvDeactivate();
  EXPECT_FALSE(v->Flags() & (AV_VIEW_TARGET | AV_VIEW_HOVER));
  AvActivate();
  EXPECT_TRUE(v->Flags() & AV_VIEW_TARGET);
  EXPECT_TRUE(v->Flags() & AV_VIEW_HOVER);
  EXPECT_EQ(AvGetManualTarget(), 9u);
}

}  // namespace
