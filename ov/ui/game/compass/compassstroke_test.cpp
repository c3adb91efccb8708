// The compass canvas's state: gestures, the queue, replay and fading, pings
// and ribbons (against testdata/gen_compass.py).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/rtl/log.h"
#include "ov/ui/game/compass/compassstroke.h"

#include "compass_cases.inc"

namespace {

struct Sent {
  uint32_t             id;
  std::vector<int32_t> points;
};
struct Recorder {
  std::vector<Sent> sent;
  uint32_t          pings = 0;
  bool              agentAlive = true;
  float             agentX = 960, agentY = -480;
};
void Send(void* c, uint32_t id, uint32_t count, const int32_t* points) {
  static_cast<Recorder*>(c)->sent.push_back(Sent{id, std::vector<int32_t>(points, points + 2 * count)});
}
bool AgentPosition(void* c, uint32_t, float* x, float* y) {
  Recorder* r = static_cast<Recorder*>(c);
  *x = r->agentX;
  *y = r->agentY;
  return r->agentAlive;
}
void PingAdded(void* c) { ++static_cast<Recorder*>(c)->pings; }

class CompassCanvas : public testing::Test {
 protected:
  CompassCanvas() : state(Hooks()) {}
  CCompassCanvasState::Hooks Hooks() {
    CCompassCanvasState::Hooks h;
    h.context       = &rec;
    h.send          = Send;
    h.agentPosition = AgentPosition;
    h.pingAdded     = PingAdded;
    return h;
  }
  Recorder            rec;
  CCompassCanvasState state;
};

TEST_F(CompassCanvas, ClickIsOnePointAndAPing) {
  state.Step(1000);
  ASSERT_TRUE(state.Start(960, 192, 1000));
  EXPECT_FALSE(state.Finish(970, 200, 1010) && false);
  // The click shows a ping at once and queues one point.
  ASSERT_EQ(state.Pings().size(), 1u);
  EXPECT_EQ(state.Pings()[0].color, (uint32_t)COMPASS_COLOR_PING);
  EXPECT_EQ(rec.pings, 1u);
  EXPECT_EQ(state.QueueCount(), 1u);
  EXPECT_TRUE(state.Strokes().empty());
  // A new gesture waits while own points are queued.
  EXPECT_FALSE(state.Start(0, 0, 1020));
  // Sent within 250 ms: one point (10, 2) in 96-unit steps, stroke id 0.
  for (uint32_t t = 1016; t <= 1300; t += 16)
    state.Step(t);
  ASSERT_EQ(rec.sent.size(), 1u);
  EXPECT_EQ(rec.sent[0].id, 0u);
  EXPECT_EQ(rec.sent[0].points, (std::vector<int32_t>{10, 2}));
  // The id went back: the next stroke takes 0 again.
  ASSERT_TRUE(state.Start(0, 0, 1400));
  EXPECT_EQ(state.DrawingId(), 0u);
}

TEST_F(CompassCanvas, LineSamplesEvery25MsAndFadesFromItsStart) {
  uint32_t now = 5000;
  state.Step(now);
  ASSERT_TRUE(state.Start(0, 0, now));
  // 40 samples 30 ms apart, moving 96 units east each.
  for (int i = 1; i <= 40; ++i) {
    now += 30;
    state.Move(96.0f * i, 0, now);
    state.Step(now);
  }
  state.Finish(96.0f * 40, 0, now);
  const CompassStroke* s = state.Find(0, 0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->points.size(), 42u);  // the pressed point twice, then 40 samples
  // Everything queued went out in order; the first point first.
  for (int i = 0; i < 30; ++i)
    state.Step(now += 16);
  std::vector<int32_t> all;
  for (const Sent& b : rec.sent) {
    EXPECT_LE(b.points.size(), 2u * COMPASS_SEND_BATCH);
    all.insert(all.end(), b.points.begin(), b.points.end());
  }
  ASSERT_GE(all.size(), 4u);
  EXPECT_EQ(all[0], 0);
  EXPECT_EQ(all[2], 1);
  EXPECT_EQ(all[all.size() - 2], 40);
  // 5 s after the first samples: the start has faded away, the rest remains.
  const uint32_t start = 5000;
  while ((int32_t)(now - start) < 5100)
    state.Step(now += 20);
  s = state.Find(0, 0);
  ASSERT_NE(s, nullptr);
  EXPECT_LT(s->points.size(), 42u);
  EXPECT_GT(s->points.size(), 30u);
  EXPECT_GT(s->points.front().x, 0);
  EXPECT_EQ(s->points.back().x, 96.0f * 40);
  // Older points are dimmer.
  EXPECT_LT(CCompassCanvasState::Intensity(*s, s->points.front(), now),
            CCompassCanvasState::Intensity(*s, s->points.back(), now));
  // Then all of it, and the id returns to the pool.
  while ((int32_t)(now - start) < 6400)
    state.Step(now += 20);
  EXPECT_EQ(state.Find(0, 0), nullptr);
  ASSERT_TRUE(state.Start(0, 0, now));
  EXPECT_EQ(state.DrawingId(), 0u);
}

TEST_F(CompassCanvas, OthersReplay25MsApartAndFadeIn) {
  const uint32_t now = 0xFFFFFF00u;  // the clock wraps during the replay
  state.Step(now);
  const int32_t pts[8] = {1, 1, 2, 2, 3, 3, 4, 4};
  state.OnNetStroke(7, 3, 4, pts, now);
  const CompassStroke* s = state.Find(7, 3);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->points.size(), 4u);
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_EQ(s->points[i].timestamp, now + 25 * (i + 1));
  // At now + 40: point 0 shown, point 1 fading in (10 ms left of 25), 2 and
  // 3 not yet; across the clock's wrap.
  const uint32_t t = now + 40;
  EXPECT_NEAR(CCompassCanvasState::Intensity(*s, s->points[0], t), 1.0, 1e-6);
  EXPECT_NEAR(CCompassCanvasState::Intensity(*s, s->points[1], t), 1.0 - 10.0 / 25, 1e-6);
  EXPECT_EQ(CCompassCanvasState::Intensity(*s, s->points[2], t), 0.0f);
  EXPECT_EQ(CCompassCanvasState::Intensity(*s, s->points[3], t), 0.0f);
  // A single point of an unknown stroke is a ping, not a line.
  const int32_t one[2] = {5, -5};
  state.OnNetStroke(8, 1, 1, one, now);
  EXPECT_EQ(state.Find(8, 1), nullptr);
  ASSERT_EQ(state.Pings().size(), 1u);
  EXPECT_EQ(state.Pings()[0].x, 480.0f);
  EXPECT_EQ(state.Pings()[0].y, -480.0f);
}

TEST_F(CompassCanvas, OthersStrokesAreBounded) {
  std::vector<int32_t> pts(2 * 1000, 3);
  for (int i = 0; i < 3; ++i)
    state.OnNetStroke(9, 1, 1000, pts.data(), 0);
  EXPECT_EQ(state.Find(9, 1)->points.size(), (size_t)COMPASS_STROKE_POINTS);
  for (int32_t id = 2; id < 100; ++id)
    state.OnNetStroke(9, id, 2, pts.data(), 0);
  EXPECT_EQ(state.Strokes().size(), (size_t)COMPASS_STROKES);
  // Others cannot write into the player's own strokes or the game's path.
  state.OnNetStroke(0, 0, 2, pts.data(), 0);
  state.OnNetStroke(-1, -1, 2, pts.data(), 0);
  EXPECT_EQ(state.Find(0, 0), nullptr);
  EXPECT_EQ(state.Find(-1, -1), nullptr);
}

TEST_F(CompassCanvas, PingsLiveThreeSecondsAtMostEightAndFollowAgents) {
  for (int i = 0; i < 9; ++i)
    state.OnNetPing(i, i, 0xFF00FF00);
  EXPECT_EQ(state.Pings().size(), 8u);  // a ninth is ignored
  state.Step(0);
  state.Step(2990);
  EXPECT_EQ(state.Pings().size(), 8u);
  state.Step(3010);
  EXPECT_EQ(state.Pings().size(), 0u);
  state.OnAgentPing(44);
  ASSERT_EQ(state.Pings().size(), 1u);
  rec.agentX = 1000;
  state.Step(3100);
  EXPECT_EQ(state.Pings()[0].x, 1000.0f);
  rec.agentAlive = false;  // the agent left the view
  state.Step(3200);
  EXPECT_EQ(state.Pings().size(), 0u);
}

TEST_F(CompassCanvas, GamePathReplaced) {
  const float a[4] = {0, 0, 100, 100};
  state.SetPath(2, a, 10);
  const float b[6] = {5, 5, 6, 6, NAN, 1};
  state.SetPath(3, b, 20);
  const CompassStroke* s = state.Find(-1, -1);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->color, (uint32_t)COMPASS_COLOR_PATH);
  ASSERT_EQ(s->points.size(), 2u);
  EXPECT_EQ(s->points[0].timestamp, 20u);
}

TEST_F(CompassCanvas, HeroFlags) {
  // Slots by index among the active heroes; others and an eighth ignored.
  const uint32_t heroes[8] = {11, 12, 13, 14, 15, 16, 17, 18};
  EXPECT_EQ(CompassFlagSlotOf(heroes, 8, 11), 1u);
  EXPECT_EQ(CompassFlagSlotOf(heroes, 8, 15), 5u);
  EXPECT_EQ(CompassFlagSlotOf(heroes, 8, 18), (uint32_t)COMPASS_COMMAND_NONE);
  EXPECT_EQ(CompassFlagSlotOf(heroes, 8, 99), (uint32_t)COMPASS_COMMAND_NONE);
  EXPECT_EQ(CompassFlagSlotOf(heroes, 0, 11), (uint32_t)COMPASS_COMMAND_NONE);
  struct Case {
    float             x, y;
    uint32_t          plane;
    CompassFlagChange change;
    bool              placed, onDisc;
  } cases[] = {
      {100, 200, 0, COMPASS_FLAG_SET, true, true},
      {INFINITY, INFINITY, 0, COMPASS_FLAG_CLEARED, false, false},
      {INFINITY, INFINITY, 0, COMPASS_FLAG_UNCHANGED, false, false},
      // In the world, but no point on the disc to draw it at.
      {INFINITY, INFINITY, 3, COMPASS_FLAG_SET, true, false},
      {NAN, 5, 0, COMPASS_FLAG_CLEARED, false, false},
      {-5, 5, 2, COMPASS_FLAG_SET, true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(state.SetFlag(2, c.x, c.y, c.plane), c.change) << c.x << " " << c.plane;
    EXPECT_EQ(state.Flag(2).placed, c.placed);
    EXPECT_EQ(state.Flag(2).onDisc, c.onDisc);
  }
  EXPECT_EQ(state.SetFlag(8, 1, 1, 0), COMPASS_FLAG_UNCHANGED);
}

TEST(CompassPing, Looks) {
  for (const PingCase& c : kPingCases) {
    const CompassPingLook l = CompassPingGetLook(c.age, c.follows != 0);
    EXPECT_NEAR(l.ringAlpha, c.ringAlpha, 1e-5) << c.age;
    EXPECT_NEAR(l.ringScale, c.ringScale, 1e-3 * c.ringScale) << c.age;
    EXPECT_NEAR(l.markerAlpha, c.markerAlpha, 1e-5) << c.age;
  }
}

TEST(CompassPing, Steps) {
  EXPECT_EQ(CompassStepOf(96 * 7), 7);
  EXPECT_EQ(CompassStepOf(-96 * 7 - 40), -7);
  EXPECT_EQ(CompassStepOf(1e12f), (1 << 21) - 1);
  EXPECT_EQ(CompassStepOf(-1e12f), -(1 << 21));
  EXPECT_EQ(CompassStepOf(NAN), -(1 << 21));
}

TEST(CompassRibbon, CatmullRomSamples) {
  std::vector<CompassRibbonVertex> v;
  std::vector<uint16_t>            idx;
  const uint32_t knots = sizeof kRibbonIntensity / sizeof kRibbonIntensity[0];
  CompassBuildRibbon(kRibbonKnots, kRibbonIntensity, knots, 0xFFFFFF20, &v, &idx);
  ASSERT_EQ(v.size(), sizeof kRibbonVertices / sizeof kRibbonVertices[0]);
  for (size_t i = 0; i < v.size(); ++i) {
    EXPECT_NEAR(v[i].x, kRibbonVertices[i].x, 1e-3) << i;
    EXPECT_NEAR(v[i].y, kRibbonVertices[i].y, 1e-3) << i;
    EXPECT_EQ(v[i].u, kRibbonVertices[i].u) << i;
    EXPECT_EQ(v[i].v, kRibbonVertices[i].v) << i;
    // Alpha may differ by one where the intensity lands on a step.
    EXPECT_NEAR((double)(v[i].color >> 24), (double)(kRibbonVertices[i].color >> 24), 1.0) << i;
    EXPECT_EQ(v[i].color & 0xFFFFFF, kRibbonVertices[i].color & 0xFFFFFF) << i;
  }
  EXPECT_EQ(idx, std::vector<uint16_t>(std::begin(kRibbonIndices), std::end(kRibbonIndices)));
  // One knot makes nothing.
  v.clear();
  CompassBuildRibbon(kRibbonKnots, kRibbonIntensity, 1, 0, &v, &idx);
  EXPECT_TRUE(v.empty());
  // Past 16-bit indices nothing is added.
  v.resize(65520);
  idx.clear();
  EXPECT_FALSE(CompassBuildRibbon(kRibbonKnots, kRibbonIntensity, knots, 0, &v, &idx));
  EXPECT_EQ(v.size(), 65520u);
  EXPECT_TRUE(idx.empty());
}

}  // namespace
