/*
 * Checks the lightning effect by replacing its random generator with a predictable one, so births,
 * paths and end points can be worked out by hand or compared with stored tables. Each test builds
 * an effect through the public functions, steps it with GrLightningUpdate and then reads the
 * object's fields or its drawn vertices and indices. The generator is global state, so a Script
 * has to be in place before the first source is added, because adding one already draws a number.
 */
#include "engine/gr/grlightning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/gr/greffecttest.h"
#include "engine/gr/grrand.h"

namespace {

#include "engine/gr/testdata/gr_effects.inc"

// The scripted numbers of the oracle, or one value repeated.
struct Script {
  // A negative fixed value selects the sequence 13, 7932, 15851 and so on; a value from 0 up is
  // returned for every draw.
  int  next = 0, fixed = -1;
  static int Next(void* p) {
    Script* s = static_cast<Script*>(p);
    int     i = s->next++;
    return s->fixed >= 0 ? s->fixed : (7919 * i + 13) % 32768;
  }
  // Registers its own address with the generator, so the object must stay where it is until the
  // destructor restores the default source.
  explicit Script(int value = -1) : fixed(value) { GrRandSetSource(&Next, this); }
  ~Script() { GrRandSetSource(nullptr, nullptr); }
};

// Owns the handle and releases it at the end of the scope. A null handle is allowed, so refused
// creations can be held too, but then the arrow must not be used.
struct Bolts {
  HGrLightning h;
  explicit Bolts(HGrLightning handle) : h(handle) {}
  ~Bolts() {
    if (h)
      HandleRelease(h);
  }
  CIGrLightning* operator->() const { return static_cast<CIGrLightning*>(IGrDynamicGet(h)); }
};

// Equal bounds give a zero span, so every bolt lives exactly 1 s and no number is drawn for it.
const float kLife[2]  = {1, 1};
const float kZero[2]  = {0, 0};
const float kOrigin[3] = {0, 0, 0};
const float kFar[3]    = {10, 0, 0};

HGrLightning Make(uint32_t segments, float flicker = 0) {
  return GrLightningCreate(0, kLife, flicker, segments, 0, 1, 0.5f, 0.3f, 0);
}

using Output = EffectOutput;
Output Draw(CIGrLightning* l, const GrMatrix* view = nullptr) { return EffectDraw(l, view); }

}  // namespace

// The steps add up to 1.35 s against a period of 0.5 s and a timer that starts near 0, so bolts
// are born in the first and third updates. The older one is then 0.75 s old, below the 0.8 s
// minimum lifetime, so both are still alive. At 5 flickers a second it has also been given new
// paths since birth.
TEST(GrLightning, UpdatesAndRibbonMatchTheScript) {
  Script      script;
  const float life[2] = {0.8f, 1.2f}, ring[2] = {0.5f, 0.5f}, target[3] = {10, 2, 1};
  Bolts       l(GrLightningCreate(0, life, 5, 5, 2, 2, 0.25f, 0.8f, GR_LIGHTNING_PHASE));
  ASSERT_TRUE(l.h);
  const float    times[2]  = {0, 1};
  const uint32_t colors[2] = {0xFF0000FF, 0x80FF0000};
  ASSERT_TRUE(GrLightningSetColorRamp(l.h, 2, times, colors));
  EXPECT_EQ(l->m_colorRamp.Count(), 16u);  // not 73 for a 1.2 s lifetime
  ASSERT_EQ(GrLightningAddTarget(l.h, GR_LIGHTNING_SHAPE_RING, ring, target), 0);
  ASSERT_EQ(GrLightningAddSource(l.h, GR_LIGHTNING_SHAPE_BALL, 0.5f, kZero, kOrigin, 1), 0);
  for (float dt : {0.6f, 0.3f, 0.45f})
    EXPECT_TRUE(GrLightningUpdate(l.h, dt, ~0u, ~0u));

  ASSERT_EQ(l->m_bolts.Count(), 2u);
  // Seven points: five inner ones and the two fixed ends.
  for (uint32_t b = 0; b < 2; ++b)
    for (uint32_t e = 0; e < 7; ++e) {
      EXPECT_NEAR(l->m_bolts[b].path[2 * e], kBoltPaths[b][e][0], 1e-5) << b << " " << e;
      EXPECT_NEAR(l->m_bolts[b].path[2 * e + 1], kBoltPaths[b][e][1], 1e-5) << b << " " << e;
    }
  GrMatrix view;
  memcpy(view.m, kBoltView, sizeof(view.m));
  view.flags = GR_MATRIX_ROTATION;
  Output o   = Draw(l.operator->(), &view);
  // The width direction is normalised by the fast approximation.
  EffectExpectVertices(o.v, kBoltVertices, std::size(kBoltVertices), 2e-3f);
  ASSERT_EQ(o.i.size(), std::size(kBoltIndices));
  EXPECT_EQ(0, memcmp(o.i.data(), kBoltIndices, sizeof(kBoltIndices)));
}

TEST(GrLightning, UnusableParametersAreRefused) {
  const float none[2] = {0, 0}, backwards[2] = {2, 1}, nan[2] = {0, NAN};
  struct Case {
    const float* life;
    uint32_t     segments;
    float        width;
    bool         made;
  } cases[] = {
      {kLife, 0, 1, false},     {none, 4, 1, false},     {backwards, 4, 1, false}, {nan, 4, 1, false},
      {kLife, 4, INFINITY, false}, {kLife, 32768, 1, false}, {kLife, 32767, 1, true}, {nullptr, 4, 1, false},
  };
  for (const Case& c : cases) {
    Bolts l(GrLightningCreate(0, c.life, 0, c.segments, 0, 1, c.width, 1, 0));
    EXPECT_EQ(l.h != nullptr, c.made) << c.segments;
  }
  Bolts l(Make(3));
  for (int t = 0; t < 32; ++t)
    ASSERT_EQ(GrLightningAddTarget(l.h, GR_LIGHTNING_SHAPE_BALL, kZero, kFar), t);
  EXPECT_EQ(GrLightningAddTarget(l.h, GR_LIGHTNING_SHAPE_BALL, kZero, kFar), -1);
  EXPECT_EQ(GrLightningAddSource(l.h, 3, 1, kZero, kOrigin, 1), -1);
  const float inf[3] = {INFINITY, 0, 0};
  EXPECT_EQ(GrLightningAddSource(l.h, GR_LIGHTNING_SHAPE_RING, 1, kZero, inf, 1), -1);
  // Both additions above were refused, so there is no source 0 to set.
  EXPECT_FALSE(GrLightningSetSource(l.h, 0, GR_LIGHTNING_SHAPE_RING, 1, kZero, kOrigin, 1));
  EXPECT_FALSE(GrLightningSetTarget(l.h, 32, GR_LIGHTNING_SHAPE_RING, kZero, kOrigin));
  EXPECT_FALSE(GrLightningSetColorRamp(l.h, 0, nullptr, nullptr));
  // With no bolts the effect reports 0 vertices and 0 indices, so any other request must fail.
  GrEffectVertex v[4];
  uint16_t       i[6];
  uint32_t       transformed;
  EXPECT_FALSE(l->OutputVertices(4, v, 0x109, 6, i, nullptr, nullptr, &transformed, 0));  // no bolts
}

TEST(GrLightning, FiringCountsPeriodsAndEligibleTargets) {
  // The source's timer starts at the first draw x period: 0 or the whole.
  struct Case {
    int      draw;
    float    elapsed;
    uint32_t targetMask, sourceMask;
    uint32_t bolts;
  } cases[] = {
      {0, 1, 1, 1, 3},     {32767, 1, 1, 1, 4}, {0, 3, 1, 1, 3},   // 3 s acts as 1 s
      {32767, 1, 2, 1, 0},                                             // no eligible target
      {32767, 1, 1, 2, 0},                                             // source masked off
      {0, -1, 1, 1, 0},    {0, NAN, 1, 1, 0},
  };
  // The period is 0.25 s. Draw 0 starts the timer at 0, and after 1 s three periods are spent,
  // leaving 0.25, which does not fire because the timer must exceed the period. Draw 32767 starts
  // it at 0.25 and yields four.
  for (const Case& c : cases) {
    Script script(c.draw);
    Bolts  l(Make(2));
    GrLightningAddTarget(l.h, GR_LIGHTNING_SHAPE_BALL, kZero, kFar);
    GrLightningAddTarget(l.h, GR_LIGHTNING_SHAPE_BALL, kZero, kFar);
    GrLightningAddSource(l.h, GR_LIGHTNING_SHAPE_BALL, 0.25f, kZero, kOrigin, c.targetMask);
    EXPECT_EQ(GrLightningUpdate(l.h, c.elapsed, c.sourceMask, 1), c.bolts != 0);
    EXPECT_EQ(l->m_bolts.Count(), c.bolts) << c.draw << " " << c.elapsed;
    // Two segments give (2 + 1) * 2 = 6 vertices per bolt.
    EXPECT_EQ(Draw(l.operator->()).v.size(), c.bolts * 6);
    // Periods without a target are consumed: enabling it fires nothing yet.
    GrLightningSetSource(l.h, 0, GR_LIGHTNING_SHAPE_BALL, 0.25f, kZero, kOrigin, 1);
    // A step of 0 adds no time, so only periods left over from the first update could fire here.
    GrLightningUpdate(l.h, 0, c.sourceMask, 1);
    EXPECT_EQ(l->m_bolts.Count(), c.bolts);
  }
}

TEST(GrLightning, PeriodsAreFlooredAndBoltsCappedToSixteenBitIndices) {
  Script script(16384);
  Bolts  l(Make(1));
  GrLightningAddTarget(l.h, GR_LIGHTNING_SHAPE_RING, kZero, kFar);
  GrLightningAddSource(l.h, GR_LIGHTNING_SHAPE_RING, 1, kZero, kOrigin, 1);
  ASSERT_TRUE(GrLightningSetSource(l.h, 0, GR_LIGHTNING_SHAPE_RING, -5, kZero, kOrigin, 1));
  EXPECT_FLOAT_EQ(l->m_sources[0].period, 0.01f);
  GrLightningUpdate(l.h, 0.5f, 1, 1);  // the timer was half of the first period
  // The timer keeps its 0.5 s through the change of period, reaches about 1 s and is spent in
  // steps of 0.01 s. Rounding may cost or add one bolt.
  EXPECT_NEAR((int)l->m_bolts.Count(), 100, 1);

  // At the floored period 1 s would bring about 100 births, so the cap decides: 65536 vertices per
  // bolt allow one, and 21846 allow two.
  for (uint32_t segments : {32767u, 10922u}) {
    Bolts big(Make(segments));
    GrLightningAddTarget(big.h, GR_LIGHTNING_SHAPE_RING, kZero, kFar);
    GrLightningAddSource(big.h, GR_LIGHTNING_SHAPE_RING, 0, kZero, kOrigin, 1);
    GrLightningUpdate(big.h, 1, 1, 1);
    EXPECT_EQ(big->m_bolts.Count(), 65536 / ((segments + 1) * 2));
    Output o = Draw(big.operator->());
    EXPECT_LE(o.v.size(), 65536u);
    uint16_t top = 0;
    for (uint16_t i : o.i)
      top = i > top ? i : top;
    // The highest index must name the last vertex, which fails if an index wraps past 65535.
    EXPECT_EQ(top + 1u, o.v.size());
  }
}

TEST(GrLightning, MovingEndsDragsLiveBoltsAndOneSegmentRibbon) {
  Script script(20000);
  Bolts  l(Make(1));
  GrLightningAddTarget(l.h, GR_LIGHTNING_SHAPE_RING, kZero, kFar);
  GrLightningAddSource(l.h, GR_LIGHTNING_SHAPE_RING, 0.5f, kZero, kOrigin, 1);
  // Draw 20000 starts the timer at about 0.305, so it reaches 0.905 and fires once, leaving 0.405.
  GrLightningUpdate(l.h, 0.6f, 1, 1);
  ASSERT_EQ(l->m_bolts.Count(), 1u);
  LightningBolt before = l->m_bolts[0];
  float         path[2]   = {before.path[2], before.path[3]};
  const float   moved[3]  = {1, 0, 0}, movedTarget[3] = {10, 0, 2};
  GrLightningSetSource(l.h, 0, GR_LIGHTNING_SHAPE_RING, 0.5f, kZero, moved, 1);
  GrLightningSetTarget(l.h, 0, GR_LIGHTNING_SHAPE_RING, kZero, movedTarget);
  // A reference into the array, valid below because the next update has its source masked off and
  // adds no bolt.
  const LightningBolt& after = l->m_bolts[0];
  EXPECT_EQ(after.start.x, before.start.x + 1);
  EXPECT_EQ(after.end.z, before.end.z + 2);
  EXPECT_EQ(after.end.x, before.end.x);
  // Without flicker the path never changes after birth.
  GrLightningUpdate(l.h, 0.2f, 0, 1);
  EXPECT_EQ(after.path[2], path[0]);
  EXPECT_EQ(after.path[3], path[1]);

  Output o = Draw(l.operator->());
  ASSERT_EQ(o.v.size(), 4u);
  EXPECT_EQ(o.i, (std::vector<uint16_t>{0, 2, 1, 1, 2, 3}));
  // Bolts die of age; their paths are reused.
  EXPECT_FALSE(GrLightningUpdate(l.h, 1, 0, 1));
  EXPECT_EQ(l->m_freePaths.Count(), 1u);
  // The timer goes from 0.405 to 1.005 and fires twice: the first bolt takes the free path and the
  // second allocates its own.
  GrLightningUpdate(l.h, 0.6f, 1, 1);
  EXPECT_EQ(l->m_freePaths.Count(), 0u);
}

TEST(GrLightning, EndShapesTurnTowardTheOtherEndAndRejectionEnds) {
  // 8192 gives each coordinate -0.5; 0 gives -1 in every coordinate, which
  // the direction sampler never accepts.
  const float unit[2] = {1, 1};
  struct Case {
    uint32_t shape;
    int      draw;
    float    x, z;
  } cases[] = {
      {GR_LIGHTNING_SHAPE_HEMISPHERE, 8192, 0.577f, 0.577f},  // turned toward the target
      {GR_LIGHTNING_SHAPE_BALL, 8192, -0.577f, -0.577f},
      {GR_LIGHTNING_SHAPE_BALL, 0, 0, 1},                    // gives up: straight up
      {GR_LIGHTNING_SHAPE_RING, 8192, 0.0f, 0},               // r 1 at a quarter turn
  };
  for (const Case& c : cases) {
    Script script(c.draw);
    Bolts  l(Make(1));
    GrLightningAddTarget(l.h, GR_LIGHTNING_SHAPE_BALL, kZero, kFar);
    GrLightningAddSource(l.h, c.shape, 0.5f, unit, kOrigin, 1);
    // The target lies along +x, so the hemisphere case negates the whole vector, turning z
    // positive as well as x.
    GrLightningUpdate(l.h, 1, 1, 1);
    ASSERT_GE(l->m_bolts.Count(), 1u);
    const GrPoint3& s = l->m_bolts[0].start;
    // The tolerance leaves room for the fast reciprocal square root used to normalise the
    // direction.
    EXPECT_NEAR(s.x, c.x, 5e-3) << c.shape << " " << c.draw;
    EXPECT_NEAR(s.z, c.z, 5e-3) << c.shape << " " << c.draw;
  }
}
