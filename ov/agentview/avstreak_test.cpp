// Weapon streaks over the model double's trail points and the graphics
// recording back end: segments made over the duration, fading, the curve
// through the samples, reused slots, and the refused requests. Expected
// counts, alphas and points from testdata/gen_aveffects.py.
#include <cmath>
#include <vector>

#include "ov/agentview/avstreak.h"
#include "ov/agentview/testing/avtestview.h"

using namespace avdouble;

namespace {

struct AvStreakTest : AvFixture {
  std::vector<HModel> models;
  void TearDown() override {
    AvStreakShutdown();
    for (HModel m : models)
      HandleClose(m);
    AvFixture::TearDown();
  }
  HModel Make(bool trail = true) {
    if (trail)
      NextModel().points[STREAK_TRAIL_KEY] = {{0, 0, 0}, {0, 0, -50}};
    HModel m = ModelCreate(L"sword", {0, 0, 0}, 2, nullptr);
    NextModel().points.clear();
    models.push_back(m);
    return m;
  }
  static void SetTrail(HModel m, const GrPoint3& base, const GrPoint3& tip) {
    Find(m)->points[STREAK_TRAIL_KEY] = {base, tip};
  }
  static AvStreakInfo Info(uint32_t i = 0) {
    AvStreakInfo info{};
    EXPECT_TRUE(AvStreakGetInfo(i, &info));
    return info;
  }
  static uint32_t TopAlpha(const AvStreakInfo& info) {
    uint32_t top = 0;
    for (uint32_t i = 0; i < info.slots * 6; ++i)
      top = std::max(top, info.vertices[i].argb >> 24);
    return top;
  }
  // Whether a streak was made; the test's handle goes at once (the list
  // keeps the streak).
  static bool Made(HStreak h) {
    HandleRelease(h);
    return h != nullptr;
  }
  static bool Step(float seconds) {
    CArray<HGrModel> list;
    return AvStreakUpdateAll(seconds, &list);
  }
};

// Class 5 for 0.5 s: 128 segments over 0.5 s (five frames of 0.1 s), and
// over frames of 10 ms each segment fades from 192 to 0 in 0.2 s; the
// streak ends with the last one.
TEST_F(AvStreakTest, SegmentsOverTheDurationFadeWithTheClass) {
  HModel m = Make();
  ASSERT_TRUE(Made(AvStreakCreate(5, m, 0.5f, 0)));
  for (int i = 0; i < 5; ++i)
    Step(0.1f);
  EXPECT_EQ(Info().created, 128u);
  AvStreakShutdown();

  ASSERT_TRUE(Made(AvStreakCreate(5, m, 0.5f, 0)));
  struct Expect {
    int      frame;
    uint32_t created, top, slots;  // gen_aveffects.py
  } expect[] = {{10, 25, 192, 25}, {25, 64, 192, 51}, {50, 127, 192, 51},
                {51, 128, 192, 51}, {69, 128, 12, 51}, {70, 128, 2, 51}};
  int frame = 0;
  for (const Expect& e : expect) {
    while (frame < e.frame) {
      EXPECT_TRUE(Step(0.01f)) << frame;
      ++frame;
    }
    AvStreakInfo info = Info();
    EXPECT_EQ(info.created, e.created) << e.frame;
    EXPECT_EQ(TopAlpha(info), e.top) << e.frame;
    EXPECT_EQ(info.slots, e.slots) << e.frame;
  }
  EXPECT_EQ(AvStreakCount(), 1u);
  Step(0.01f);  // frame 71: every segment has faded
  EXPECT_EQ(AvStreakCount(), 0u);
}

// Class 11 (128 a second): a 3-ms frame lowers nothing.
TEST_F(AvStreakTest, ShortFramesLowerNothing) {
  ASSERT_TRUE(Made(AvStreakCreate(11, Make(), 1.0f, 0)));
  for (int i = 0; i < 10; ++i)
    Step(0.003f);
  AvStreakInfo info = Info();
  EXPECT_EQ(info.created, 3u);
  for (uint32_t i = 0; i < info.slots * 6; ++i)
    EXPECT_EQ(info.vertices[i].argb >> 24, 128u) << i;
}

// The new edges follow the curve through the older, previous and current
// samples; the segment of t = 1 ends at the current points; u steps by 0.1
// a segment, v is 0 at the base and 1 at the tip.
TEST_F(AvStreakTest, CurveThroughTheSamples) {
  HModel m = Make();
  ASSERT_TRUE(Made(AvStreakCreate(3, m, 1.0f, 0)));
  for (int i = 1; i <= 3; ++i) {
    GrPoint3 base{10.0f * i, 5.0f * i * i, 0};
    SetTrail(m, base, {base.x, base.y, -50});
    Step(0.1f);
  }
  AvStreakInfo info = Info();
  ASSERT_EQ(info.created, 38u);  // 12, 25, 38: the last frame made 13
  // The last frame's segments are the slots 25..37.
  struct Point {
    uint32_t slot;
    float    x, y;
  } points[] = {{25, 20.76923179626465f, 21.581703186035156f},
                {31, 25.38461685180664f, 32.55348205566406f},
                {37, 30.0f, 45.0f}};
  for (const Point& p : points) {
    const AvStreakVertex* v = &info.vertices[p.slot * 6];
    EXPECT_NEAR(v[5].x, p.x, 1e-3f) << p.slot;  // new base
    EXPECT_NEAR(v[5].y, p.y, 1e-3f) << p.slot;
    EXPECT_EQ(v[5].z, 0.0f);
    EXPECT_NEAR(v[2].x, p.x, 1e-3f) << p.slot;  // new tip
    EXPECT_EQ(v[2].z, -50.0f);
    EXPECT_EQ(v[2].v, 1.0f);
    EXPECT_EQ(v[5].v, 0.0f);
    EXPECT_NEAR(v[2].u - v[0].u, 0.1f, 1e-5f);
    EXPECT_NEAR(v[0].u, 0.1f * (float)p.slot, 1e-4f);
    // The segment joins the previous one's new edge.
    const AvStreakVertex* before = &info.vertices[(p.slot - 1) * 6];
    EXPECT_EQ(v[0].x, before[5].x);
    EXPECT_EQ(v[1].y, before[2].y);
  }
}

// Faded slots are taken again by the same streak only, each once: two
// streaks of different ages never share or double a slot, and the slots
// stay within what each has grown.
TEST_F(AvStreakTest, FreeSlotsStayWithTheirStreak) {
  HModel a = Make(), b = Make();
  ASSERT_TRUE(Made(AvStreakCreate(1, a, 2.0f, 0)));  // fades in 0.1 s: many free slots
  for (int i = 0; i < 30; ++i)
    Step(0.01f);
  ASSERT_TRUE(Made(AvStreakCreate(4, b, 1.0f, 0)));  // young: no slot of its own yet
  for (int i = 0; i < 60; ++i) {
    Step(0.02f);
    for (uint32_t s = 0; s < AvStreakCount(); ++s) {
      AvStreakInfo info = Info(s);
      EXPECT_LE(info.freeSlots, info.slots);
      // Every slot in use holds one segment: the live new edges are at most
      // the segments made.
      uint32_t live = 0;
      for (uint32_t k = 0; k < info.slots; ++k)
        live += (info.vertices[k * 6 + 2].argb >> 24 || info.vertices[k * 6 + 5].argb >> 24) ? 1 : 0;
      EXPECT_LE(live + info.freeSlots, info.slots) << s;
    }
  }
  // Class 1 made 128 over 2 s, each living 0.1 s: about 7 at a time.
  AvStreakInfo info = Info(0);
  EXPECT_LT(info.slots, 20u);
}

// Refused (logged): class 0 (it would never end), classes past the table,
// durations of 0, below, 60 s and more or not finite, a model without its
// trail points. A streak whose trail points vanish ends.
TEST_F(AvStreakTest, RefusedRequestsAndVanishingTrail) {
  HModel m = Make();
  struct Case {
    uint32_t cls;
    float    duration;
  } cases[] = {{0, 1}, {12, 1}, {0xFFFFFFFF, 1}, {5, 0}, {5, -1}, {5, 60}, {5, 1e9f}, {5, NAN}, {5, INFINITY}};
  for (const Case& c : cases)
    EXPECT_FALSE(Made(AvStreakCreate(c.cls, m, c.duration, 0))) << c.cls << " " << c.duration;
  EXPECT_FALSE(Made(AvStreakCreate(5, Make(false), 1, 0)));
  EXPECT_FALSE(Made(AvStreakCreate(5, nullptr, 1, 0)));
  SetTrail(m, {INFINITY, 0, 0}, {0, 0, 0});
  EXPECT_FALSE(Made(AvStreakCreate(5, m, 1, 0)));
  SetTrail(m, {0, 0, 0}, {0, 0, -50});
  ASSERT_TRUE(Made(AvStreakCreate(5, m, 1, 0)));
  EXPECT_EQ(AvStreakCount(), 1u);
  Step(0.1f);
  SetTrail(m, {0, 0, 0}, {INFINITY, 0, 0});
  Step(0.1f);
  EXPECT_EQ(AvStreakCount(), 0u);
  // The agent's form: a view's model.
  NextModel().points[STREAK_TRAIL_KEY] = {{0, 0, 0}, {0, 0, -50}};
  Add(70, 0, 0);
  NextModel().points.clear();
  AvStreakAdd(70, 5, 0.5f);
  AvStreakAdd(71, 5, 0.5f);
  EXPECT_EQ(AvStreakCount(), 1u);
  CArray<HGrModel> list;
  EXPECT_TRUE(AvStreakUpdateAll(0.1f, &list));
  EXPECT_EQ(list.Count(), 1u);
}

// A kept streak outlives its end in the list until its caller releases it
// (the source model held till then); a fire-and-forget streak gives no
// handle and is the list's alone.
TEST_F(AvStreakTest, KeptHandlesAndFireAndForget) {
  HModel        m     = Make();
  auto          refs  = [&] { return HandleGetObject(m, HandleKey("mdl "))->m_refCount; };
  const int32_t alone = refs();
  HStreak       kept  = AvStreakCreate(1, m, 0.1f, 0);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(refs(), alone + 1);
  EXPECT_EQ(AvStreakCreate(1, m, 0.1f, STREAK_FIRE_AND_FORGET), nullptr);
  EXPECT_EQ(AvStreakCount(), 2u);
  EXPECT_EQ(refs(), alone + 2);
  // Both made their segments in 0.1 s and faded in the next 0.1 s.
  for (int i = 0; i < 30 && AvStreakCount(); ++i)
    Step(0.01f);
  EXPECT_EQ(AvStreakCount(), 0u);
  EXPECT_EQ(refs(), alone + 1);
  HandleClose(kept);
  EXPECT_EQ(refs(), alone);
  // Kept past the shut-down too.
  kept = AvStreakCreate(3, m, 1.0f, 0);
  AvStreakShutdown();
  EXPECT_EQ(refs(), alone + 1);
  HandleClose(kept);
  EXPECT_EQ(refs(), alone);
}

}  // namespace
