// Triggers and ghosts.
#include <algorithm>
#include <cmath>

#include "ov/agentview/avghost.h"
#include "ov/agentview/testing/avtestview.h"

using namespace avdouble;

namespace {

struct AvGhostTest : AvFixture {
  static std::vector<uintptr_t>& Fired() {
    static std::vector<uintptr_t> s;
    return s;
  }
  static void Record(IAgentView::CTrigger* t) { Fired().push_back(t->value); }
  bool Logged(const std::string& line) {
    return std::find(ModelLog().begin(), ModelLog().end(), line) != ModelLog().end();
  }
};

TEST_F(AvGhostTest, DurationZeroPlaysOnceThenItsEnding) {
  NextModel().length = 1.5f;
  NextModel().ending = 0.5f;
  CGhost* g = AvGhostCreate(9000, 0, 0, {1, 2, 3}, 0);
  ASSERT_TRUE(g);
  EXPECT_TRUE(Logged("play 0 6"));
  EXPECT_TRUE(Logged("renderflags 2"));
  AvUpdate(1.0f);
  EXPECT_FALSE(g->flags & GHOST_FLAG_ENDING);
  AvUpdate(0.5f);
  EXPECT_TRUE(AvGhostIsActive(g));
  EXPECT_TRUE(g->flags & GHOST_FLAG_ENDING);
  AvUpdate(0.25f);
  EXPECT_TRUE(AvGhostIsActive(g));
  AvUpdate(0.25f);
  EXPECT_FALSE(AvGhostIsActive(g));
}

TEST_F(AvGhostTest, InfiniteGhostEndsOnlyByEnd) {
  CGhost* g = AvGhostCreate(9000, 0, INFINITY, {0, 0, 0}, 0);
  ASSERT_TRUE(g);
  EXPECT_TRUE(Logged("play 0 2"));
  for (int i = 0; i < 100; ++i)
    AvUpdate(10.0f);
  EXPECT_TRUE(AvGhostIsActive(g));
  AvGhostEnd(g, 0);
  AvUpdate(0.01f);
  EXPECT_FALSE(AvGhostIsActive(g));
  EXPECT_EQ(AvTriggerCount(), 0u);
}

TEST_F(AvGhostTest, NotPreloadedGivesNone) {
  Preloaded() = false;
  EXPECT_FALSE(AvGhostCreate(9000, 0, 1, {0, 0, 0}, 0));
  EXPECT_TRUE(AvGhostCreate(9000, 0, 1, {0, 0, 0}, GHOST_FLAG_NO_PRELOAD));
}

TEST_F(AvGhostTest, TriggersOfViews) {
  TestView* v = Add(9, 0, 0);
  AvTriggerCreateForAgent(50, 0.1f, 0, nullptr, 9);
  AvUpdate(0.2f);
  EXPECT_EQ(v->triggers, std::vector<uint32_t>{50});
  // The view goes before its trigger is due: it fires into nothing.
  AvTriggerCreateForAgent(51, 0.1f, 0, nullptr, 9);
  AvRemoveView(9);
  AvUpdate(0.2f);
  EXPECT_EQ(AvTriggerCount(), 0u);
}

TEST_F(AvGhostTest, DelaysOutOfRangeFireAtNextUpdate) {
  Fired().clear();
  // Delays from model sequences and server durations.
  const float delays[] = {3, 1, NAN, 2, -5, INFINITY, 0.5f};
  for (uint32_t i = 0; i < 7; ++i)
    AvTriggerCreate(60, delays[i], i, nullptr, Record);
  AvUpdate(0.001f);
  std::vector<uintptr_t> first = Fired();
  std::sort(first.begin(), first.end());
  EXPECT_EQ(first, (std::vector<uintptr_t>{2, 4, 5}));
  Fired().clear();
  for (int i = 0; i < 40; ++i)
    AvUpdate(0.1f);
  EXPECT_EQ(Fired(), (std::vector<uintptr_t>{6, 1, 3, 0}));
  EXPECT_NEAR(AvTriggerClock(), 0.001 + 40 * 0.1, 1e-5);
}

// Triggers that a firing trigger makes due at once fire in the same update
// (the earliest due fires while any is due); later ones wait for their time.
TEST_F(AvGhostTest, TriggersMadeDueWhileFiringFireInTheSameUpdate) {
  static std::vector<int> made;
  made.clear();
  AvTriggerCreate(61, 0.005f, 0, nullptr, [](IAgentView::CTrigger*) {
    made.push_back(1);
    AvTriggerCreate(61, 0, 0, nullptr, [](IAgentView::CTrigger*) {
      made.push_back(2);
      AvTriggerCreate(61, -1, 0, nullptr, [](IAgentView::CTrigger*) { made.push_back(3); });
      AvTriggerCreate(61, 0.015f, 0, nullptr, [](IAgentView::CTrigger*) { made.push_back(4); });
    });
  });
  AvUpdate(0.01f);
  EXPECT_EQ(made, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(AvTriggerCount(), 1u);
  AvUpdate(0.01f);
  EXPECT_EQ(made, (std::vector<int>{1, 2, 3}));
  AvUpdate(0.01f);
  EXPECT_EQ(made, (std::vector<int>{1, 2, 3, 4}));
}

// A trigger that makes itself again at once (a sequence of length 0 from the
// data) fires a bounded number of times per update, logged once: the frame
// goes on, and so does the chain at the next update.
TEST_F(AvGhostTest, AnEndlessChainOfZeroDelaysWaitsForTheNextUpdate) {
  static int fired;
  fired = 0;
  static IAgentView::TriggerProc again = [](IAgentView::CTrigger*) {
    ++fired;
    AvTriggerCreate(62, 0, 0, nullptr, again);
  };
  AvTriggerCreate(62, 0, 0, nullptr, again);
  AvLogCapture log;
  AvUpdate(0.01f);
  const int first = fired;
  EXPECT_GE(first, 2);
  EXPECT_LE(first, 64);
  EXPECT_EQ(AvTriggerCount(), 1u);
  AvUpdate(0.01f);
  EXPECT_EQ(fired, 2 * first);
  int lines = 0;
  for (auto& l : AvLogCapture::Lines())
    lines += l.find(L"wait for the next") != std::wstring::npos;
  EXPECT_EQ(lines, 1);
  AvTriggerShutdown();
}

// A ghost of one play that a trigger places (a footstep's splash) ends in
// the same update when its play is empty: a model whose file is missing
// has no sequence (and shows the placeholder), and is never drawn. One with
// a play stays and is drawn.
TEST_F(AvGhostTest, AGhostOfAnEmptyPlayPlacedByATriggerIsNeverDrawn) {
  struct Case {
    uint32_t sequences;
    float    length;
    bool     drawn;
  } cases[] = {{0, 1.5f, false}, {1, 0.0f, false}, {1, 0.5f, true}};
  static CGhost* placed;
  for (const Case& c : cases) {
    NextModel().sequences = c.sequences;
    NextModel().length    = c.length;
    placed                = nullptr;
    AvTriggerCreate(63, 0.05f, 0, nullptr,
                    [](IAgentView::CTrigger*) { placed = AvGhostCreate(9167, 0, 0, {10, 0, 0}, 0); });
    AvUpdate(0.1f);
    ASSERT_TRUE(placed) << c.sequences << " " << c.length;
    EXPECT_EQ(AvGhostIsActive(placed), c.drawn) << c.sequences << " " << c.length;
    // The frame draws the ghosts after the update.
    CArray<HGrModel> drawn;
    EXPECT_EQ(AvGhostUpdateAll(0.01f, &drawn), c.drawn) << c.sequences << " " << c.length;
    AvGhostShutdown();
  }
}

TEST_F(AvGhostTest, DestroyedGhostsWaitForTheRenderPass) {
  CGhost* a = AvGhostCreate(9000, 0, INFINITY, {0, 0, 0}, 0);
  AvGhostDestroy(a);
  CGhost* b = AvGhostCreate(9000, 0, INFINITY, {0, 0, 0}, 0);
  EXPECT_NE(a, b);
  Draw();
  CGhost* c = AvGhostCreate(9000, 0, INFINITY, {0, 0, 0}, 0);
  EXPECT_EQ(a, c);
  EXPECT_EQ(AvGhostActiveCount(), 2u);
}

TEST_F(AvGhostTest, CentreOnBodyDropsTheWaterFlag) {
  AvLogCapture log;
  Add(12, 0, 0);
  HModel  m = ModelCreate(L"fx", {0, 0, 0}, 2, nullptr);
  CGhost* g = AvGhostCreateOnAgent(m, 0, 1, 12, GHOST_FLAG_CENTER_ON_BODY | GHOST_FLAG_WATER_EFFECT);
  HandleClose(m);
  ASSERT_TRUE(g);
  EXPECT_FALSE(g->flags & GHOST_FLAG_WATER_EFFECT);
  EXPECT_EQ(g->position.z, -1.0f - 36.0f);
  EXPECT_TRUE(log.Has(L"water flag dropped"));
  AvGhostFollowAgent(g, 12);
  EXPECT_FALSE(AvGhostFindWaterEffect(12));
}

TEST_F(AvGhostTest, BeamKeepsItsLastEndsWhenTheTargetLeaves) {
  constexpr uint32_t KEY = 0x1234;
  NextModel().points     = {{KEY, {{1, 2, 3}}}};
  TestView* source       = Add(20, 0, 0);
  NextModel().points     = {{KEY, {{4, 5, 6}}}};
  TestView* target       = Add(21, 100, 0);
  source->SetFlagsRaw(AV_VIEW_PRECISE);
  target->SetFlagsRaw(AV_VIEW_PRECISE);
  NextModel().points = {{KEY, {{0, 0, 0}}}};
  CGhost* g          = AvGhostCreate(9000, 0, INFINITY, {0, 0, 0}, 0);
  AvGhostFollowAgent(g, 20);
  AvGhostSetBeamTarget(g, 21);
  Draw();
  EXPECT_TRUE(Logged("param 1 1 2"));
  EXPECT_TRUE(Logged("param 2 4 5"));
  AvRemoveView(21);
  ModelLog().clear();
  Draw();
  EXPECT_TRUE(Logged("param 2 4 5"));
  // Without its source the ghost stays where it was.
  AvRemoveView(20);
  Draw();
  EXPECT_TRUE(AvGhostIsActive(g));
}

TEST_F(AvGhostTest, FaceTargetAndDirection) {
  Add(30, 100, 100);
  CGhost* g = AvGhostCreate(9000, 0, INFINITY, {100, 0, 0}, 0);
  AvGhostFaceAgent(g, 30);
  Draw();
  EXPECT_NEAR(g->direction.x, 0, 1e-6);
  EXPECT_NEAR(g->direction.y, 1, 1e-6);
  AvGhostSetDirection(g, 0, 0);  // a zero direction becomes (1, 0)
  Draw();
  EXPECT_EQ(g->direction.x, 1.0f);
}

}  // namespace
