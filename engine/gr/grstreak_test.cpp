#include "engine/gr/grstreak.h"

#include "engine/gr/greffecttest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

#include "engine/gr/testdata/gr_effects.inc"

struct Trail {
  HGrStreak h;
  Trail() : h(GrStreakCreate(0)) {}
  ~Trail() { HandleRelease(h); }
  CIGrStreak* operator->() const { return static_cast<CIGrStreak*>(IGrDynamicGet(h)); }
};

using Output = EffectOutput;
Output Draw(CIGrStreak* s, uint32_t renderFlags = 0) { return EffectDraw(s, nullptr, renderFlags); }

const GrPoint3 kStill = {0, 0, 0}, kUp = {0, 1, 0};

}  // namespace

TEST(GrStreak, DropsOnTheCurveMatchTheScript) {
  Trail s;
  ASSERT_EQ(GrStreakAddEmitter(s.h, 1, 0.25f, 2, 0), 0);
  GrStreakSetEmitterColor(s.h, 0, 0xC8FF8040);
  struct Step {
    float    dt;
    GrPoint3 a, va, b, vb;
  } steps[] = {
      {0.1f, {0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 0}},
      {0.3f, {1, 0, 0}, {0, 0, 1}, {1, 1, 0}, {0, 0, 1}},
      {0.55f, {2, 0.5f, 0}, {0, 0, 1}, {2.5f, 1.5f, 0}, {0, 0, 2}},
      {0.4f, {2.5f, 2, 1}, {0.5f, 0, 0}, {3, 3, 1}, {0, 0, 0}},
  };
  for (const Step& st : steps)
    ASSERT_TRUE(GrStreakUpdateEmitter(s.h, 0, st.dt, st.a, st.va, st.b, st.vb));
  Output o = Draw(s.operator->());
  EffectExpectVertices(o.v, kStreakVertices, std::size(kStreakVertices), 1e-5f);
  uint32_t n = o.v.size() / 2;
  ASSERT_EQ(o.i.size(), 6 * n - 6);
  for (uint32_t k = 0; k + 1 < n; ++k) {
    uint16_t b = 2 * k, want[6] = {b, uint16_t(b + 2), uint16_t(b + 3), b, uint16_t(b + 3), uint16_t(b + 1)};
    EXPECT_EQ(0, memcmp(&o.i[6 * k], want, sizeof(want))) << k;
  }
  // Halved channels for the render flag.
  EXPECT_EQ(Draw(s.operator->(), 0x2000).v.back().color, (o.v.back().color >> 1) & 0x7F7F7F7F);
}

TEST(GrStreak, RingsAreSizedOnceAndCapped) {
  Trail s;
  struct Case {
    float    life, period;
    uint32_t capacity;
  } cases[] = {{1, 0.25f, 7}, {1, 0.3f, 7}, {1, 1e-6f, 16384}, {1e30f, 1e-30f, 16384}, {1e-30f, 1e30f, 4}};
  for (const Case& c : cases) {
    int e = GrStreakAddEmitter(s.h, c.life, c.period, 1, 0);
    ASSERT_GE(e, 0);
    EXPECT_EQ(s->m_emitters[e]->capacity, c.capacity) << c.period;
  }
  for (float bad : {0.0f, -1.0f, NAN, INFINITY}) {
    EXPECT_EQ(GrStreakAddEmitter(s.h, bad, 1, 1, 0), -1);
    EXPECT_EQ(GrStreakAddEmitter(s.h, 1, bad, 1, 0), -1);
  }
  EXPECT_FALSE(GrStreakUpdateEmitter(s.h, 5, 0.1f, kStill, kStill, kUp, kStill));
  EXPECT_FALSE(GrStreakSetEmitterColor(s.h, 5, 0));
  const GrPoint3 nan = {NAN, 0, 0};
  EXPECT_FALSE(GrStreakUpdateEmitter(s.h, 0, 0.1f, nan, kStill, kUp, kStill));

  // A long step over a tiny period fills the capped ring at once and ends.
  GrPoint3 a = {1, 0, 0};
  ASSERT_TRUE(GrStreakUpdateEmitter(s.h, 2, 0, kStill, kStill, kUp, kStill));
  ASSERT_TRUE(GrStreakUpdateEmitter(s.h, 2, 1e30f, a, kStill, kUp, kStill));
  EXPECT_EQ(s->m_emitters[2]->count, 16384u);
  ASSERT_TRUE(GrStreakUpdateEmitter(s.h, 3, 5, a, kStill, kUp, kStill));
  EXPECT_EQ(s->m_emitters[3]->count, 16384u);
  // Two full emitters fit 16-bit indices exactly.
  EXPECT_EQ(s->GetVertexCount(), 2u * 16384 * 2);
  EXPECT_EQ(s->GetIndexCount(), 2u * (6 * 16384 - 6));
  // With a point before them the second no longer fits and is not drawn.
  ASSERT_TRUE(GrStreakUpdateEmitter(s.h, 0, 0.1f, a, kStill, kUp, kStill));
  EXPECT_EQ(s->GetVertexCount(), 2u * (1 + 16384));
  EXPECT_EQ(s->GetIndexCount(), 6u * 16384 - 6);
  Output o = Draw(s.operator->());
  for (uint16_t i : o.i)
    ASSERT_LT(i, o.v.size());
}

TEST(GrStreak, FirstUpdateDistanceClockAndFading) {
  Trail s;
  GrStreakAddEmitter(s.h, 1, 0.25f, 1, 0);
  GrStreakAddEmitter(s.h, 1, 0.25f, 1, GR_STREAK_DISTANCE_CLOCK | GR_STREAK_NO_FADE);
  GrStreakAddEmitter(s.h, 1, 0.25f, 1, 0);
  GrStreakSetEmitterColor(s.h, 2, 200u << 24);
  // The first update places the head alone unless the period is reached.
  GrStreakUpdateEmitter(s.h, 0, 0.2f, kStill, kStill, kUp, kStill);
  EXPECT_EQ(s->m_emitters[0]->count, 1u);
  GrStreakUpdateEmitter(s.h, 2, 0.25f, kStill, kStill, kUp, kStill);
  EXPECT_EQ(s->m_emitters[2]->count, 2u);
  // A held edge on the distance clock neither drops nor ages: the point of
  // the first update stays beside the head.
  for (int k = 0; k < 3; ++k)
    GrStreakUpdateEmitter(s.h, 1, 10, kStill, kStill, kUp, kStill);
  StreakEmitter* held = s->m_emitters[1];
  ASSERT_EQ(held->count, 2u);
  EXPECT_EQ(held->ring[held->head].life, 1.0f);
  GrPoint3 away = {0.5f, 0, 0};
  GrStreakUpdateEmitter(s.h, 1, 0, away, kStill, kUp, kStill);
  EXPECT_EQ(held->count, 4u);  // 0.5 travelled: two drops and the head
  // One point: two vertices, no index; three points: six and twelve.
  EXPECT_EQ(s->GetVertexCount(), 2u * (1 + 4 + 2));
  EXPECT_EQ(s->GetIndexCount(), 0u + 18 + 6);
  // Half its life gone, an alpha of 200 draws as 100; no fading draws 255.
  s->m_emitters[2]->ring[s->m_emitters[2]->head].life = 0.5f;
  Output o = Draw(s.operator->());
  EXPECT_EQ(o.v[10].color >> 24, 100u);
  for (int k = 2; k < 10; ++k)
    EXPECT_EQ(o.v[k].color >> 24, 255u);
  GrStreakUpdateBounds(s.h);
  EXPECT_NEAR(s->m_bounds.center.x, 0.25f, 1e-6);
}
