// Screen effects: the spring against numpy (gen_springref.py), fades in and
// out (0 is off at the next update; a smooth time of 0 jumps instead of
// dividing by it; one weight step per update), a second tint changing targets only, the passes the base
// values turn on, the device gates, and the reset.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/gr/grtest.h"
#include "engine/services/postproc/postproc.h"
#include "springref.inc"

namespace {

// Drives the screen-effect state through its public calls and reads the results back from
// PostProcGetState. The two spring tests step PostProcSpring directly, without that state. The
// PostProcTest cases share one global state, so their fixture shuts it down around each test; they
// set a base or an effect, start a fade, update, then check the weight, the blended values and the
// active passes. The PostProcDevice case calls PostProcInit on a graphics device whose metrics it
// changes.
TEST(PostProcSpring, StepsEqualNumpysAndApproachTheClosedForm) {
  for (const SpringCase& c : kSpringCases) {
    PostProcSpring<3> s;
    s.time = c.time;
    // The lanes start at 1, 2 and 3 times the case's values. The spring is linear, so each result
    // must be the reference times the same factor, and mixed-up lanes would show.
    for (int v = 0; v < 3; ++v) {
      s.position[v] = c.position * (float)(v + 1);
      s.velocity[v] = c.velocity * (float)(v + 1);
      s.target[v]   = c.target * (float)(v + 1);
    }
    for (int i = 0; i < c.steps; ++i) {
      PostProcSpringStep(&s, c.dt);
      for (int v = 0; v < 3; ++v) {
        const float scale = (float)(v + 1);
        // c.expect holds position and velocity in pairs: step 3 reads entries 6 and 7. The
        // tolerance grows with the lane's scale.
        EXPECT_NEAR(c.expect[2 * i] * scale, s.position[v], 2e-5f * scale) << c.name << " step " << i;
        EXPECT_NEAR(c.expect[2 * i + 1] * scale, s.velocity[v], 1e-4f * scale) << c.name << " step " << i;
      }
      // The step follows the exact motion closely for small steps.
      if (c.time / c.dt > 10)
        EXPECT_NEAR(c.exact[i], s.position[0], 0.01f) << c.name << " step " << i;
    }
  }
}

TEST(PostProcSpring, ASmoothTimeOfZeroOrBelowJumpsToTheTarget) {
  // NAN fails every ordered comparison, so a guard written as time <= 0 would let it through; it
  // has to jump like the others.
  for (float time : {0.0f, -1.0f, NAN}) {
    PostProcSpring<2> s;
    s.time        = time;
    s.target[0]   = 1;
    s.target[1]   = -4;
    s.velocity[0] = 3;
    PostProcSpringStep(&s, 0.016f);
    EXPECT_EQ(1.0f, s.position[0]);
    EXPECT_EQ(-4.0f, s.position[1]);
    // The velocity of 3 must be cleared with the jump, or a later step would carry the value past
    // its target.
    EXPECT_EQ(0.0f, s.velocity[0]);
  }
}

struct PostProcTest : testing::Test {
  void SetUp() override {
    // Clears whatever an earlier test in the same process left in the global state.
    PostProcShutdown();
  }
  void TearDown() override { PostProcShutdown(); }
  const PostProcState& S() { return PostProcGetState(); }
  // One NaN in a spring would stay in its later steps, so a single look after an update is enough
  // to find a division by zero.
  static bool Finite(const PostProcState& s) {
    return std::isfinite(s.weight.position[0]) && std::isfinite(s.curBloom) && std::isfinite(s.curTint[0]) &&
           std::isfinite(s.curTint[1]) && std::isfinite(s.curTintColor[0]) && std::isfinite(s.curMotionBlur[0]);
  }
};

TEST_F(PostProcTest, FadeOutWithZeroIsOffInTheNextUpdate) {
  PostProcSetBloomBase(0.25f, 0);
  PostProcSetEffectBloom(2.0f);
  PostProcEffectFadeIn(0.5f);
  // 30 updates of 1/30 make one second, twice the smooth time of 0.5.
  for (int i = 0; i < 30; ++i)
    PostProcUpdate(1 / 30.0f);
  EXPECT_GT(S().weight.position[0], 0.5f);
  // At half weight a bloom of 2 over the base 0.25 would read 0.25 + 1.75 * 0.5 = 1.125.
  EXPECT_GT(S().curBloom, 1.0f);
  // The current bloom blends the effect over the base by the weight.
  EXPECT_NEAR(0.25f + (S().bloom.position[0] - 0.25f) * S().weight.position[0], S().curBloom, 1e-6f);
  PostProcEffectFadeOut(0);
  PostProcUpdate(1 / 30.0f);
  EXPECT_LE(S().weight.position[0], 1 / 512.0f);
  EXPECT_EQ(0u, S().effectFlags);
  // Exactly the base: a leftover weight of 1/512 would still add 1.75 / 512, about 0.0034.
  EXPECT_EQ(0.25f, S().curBloom);
  // The base of 0.25 keeps the bloom pass on by itself after the effect has ended.
  EXPECT_EQ((uint32_t)POSTPROC_PASS_BLOOM, S().activePasses);
  // A slow fade-out keeps the effect until the weight falls to 1/512.
  PostProcSetEffectBloom(2.0f);
  EXPECT_EQ(0.25f, S().bloom.position[0]);  // starts afresh at the base
  PostProcEffectFadeIn(0.1f);
  for (int i = 0; i < 30; ++i)
    PostProcUpdate(1 / 30.0f);
  PostProcEffectFadeOut(0.5f);
  PostProcUpdate(1 / 30.0f);
  EXPECT_EQ((uint32_t)POSTPROC_EFFECT_BLOOM, S().effectFlags);
  // The limit of 300 updates, ten seconds, keeps a fade that never ends from hanging the test.
  for (int i = 0; i < 300 && S().effectFlags; ++i)
    PostProcUpdate(1 / 30.0f);
  EXPECT_EQ(0u, S().effectFlags);
}

TEST_F(PostProcTest, AFadeInOfZeroMillisecondsIsOnAtOnceNotNaN) {
  // Colour bytes run blue, green, red, while the state keeps red first: 255 in the last byte is
  // expected as 1 in curTintColor[0].
  const uint8_t red[3] = {0, 0, 255};
  PostProcSetEffectTint(0.5f, red, 0.2f);
  PostProcSetEffectMotionBlur(0.4f, 1.5f);
  PostProcSetEffectDistortion(0.3f, 4, 2);
  PostProcEffectFadeIn(0);
  PostProcUpdate(1 / 60.0f);
  EXPECT_TRUE(Finite(S()));
  EXPECT_EQ(1.0f, S().weight.position[0]);
  // At a weight of 1 nothing of the base is left in the blend, so the effect's own values come
  // out.
  EXPECT_NEAR(0.5f, S().curTint[0], 1e-6f);
  EXPECT_NEAR(0.2f, S().curTint[1], 1e-6f);
  EXPECT_NEAR(1.0f, S().curTintColor[0], 1e-6f);
  EXPECT_NEAR(0.0f, S().curTintColor[2], 1e-6f);
  EXPECT_NEAR(1.5f, S().curMotionBlur[1], 1e-6f);
  // The distortion has no bit here although it was set; it is read through PostProcGetDistortion
  // instead.
  EXPECT_EQ((uint32_t)(POSTPROC_PASS_MOTIONBLUR | POSTPROC_PASS_TINT), S().activePasses);
  float amount, frequency, phase;
  PostProcGetDistortion(&amount, &frequency, &phase);
  EXPECT_TRUE(std::isfinite(amount) && std::isfinite(phase));
  EXPECT_EQ(4.0f, frequency);
  EXPECT_GT(phase, 0.0f);
}

// The weight takes one spring step per update, so a fade takes the time it
// is given: after each update it stands where numpy's spring of the same
// smooth time stands after as many steps (gen_springref.py's fade cases).
TEST_F(PostProcTest, EachUpdateStepsTheWeightOnce) {
  for (const char* name : {"fade_in", "fade_out"}) {
    const SpringCase* c = nullptr;
    for (const SpringCase& k : kSpringCases)
      if (std::string(k.name) == name)
        c = &k;
    ASSERT_TRUE(c) << name;
    // Each case starts from a fresh state, since the first one leaves its weight and effect
    // behind.
    PostProcShutdown();
    PostProcSetBloomBase(0.25f, 0);
    PostProcSetEffectBloom(2.0f);
    // A starting position above 0 marks the fade-out case, which needs the weight brought up
    // before the compared steps begin.
    if (c->position > 0) {
      PostProcEffectFadeIn(0);  // on at once, at rest
      PostProcUpdate(c->dt);
      // The reference starts at rest from this position, so any difference here would spoil all
      // later comparisons.
      ASSERT_EQ(c->position, S().weight.position[0]) << name;
      ASSERT_EQ(0.0f, S().weight.velocity[0]) << name;
      PostProcEffectFadeOut(c->time);
    } else {
      PostProcEffectFadeIn(c->time);
    }
    // The update that clears the flags is still compared; the reference steps after it are not, as
    // the effect has then ended.
    for (int i = 0; i < c->steps && S().effectFlags; ++i) {
      PostProcUpdate(c->dt);
      EXPECT_NEAR(c->expect[2 * i], S().weight.position[0], 2e-5f) << name << " update " << i;
      EXPECT_NEAR(c->expect[2 * i + 1], S().weight.velocity[0], 1e-4f) << name << " update " << i;
    }
  }
}

TEST_F(PostProcTest, ASecondTintChangesTheTargetsOnly) {
  const uint8_t blue[3] = {255, 0, 0}, green[3] = {0, 255, 0};
  // With no tint running, the first call places the positions at once. No update runs in this
  // test, so the positions read below are what the calls wrote.
  PostProcSetEffectTint(0.5f, blue, 0.8f);
  PostProcSetEffectTint(0.9f, green, 0.1f);
  EXPECT_EQ(0.5f, S().tint.position[0]);
  EXPECT_EQ(0.8f, S().tint.position[1]);
  EXPECT_EQ(1.0f, S().tintColor.position[2]);  // blue stays
  EXPECT_EQ(0.9f, S().tint.target[0]);
  EXPECT_EQ(0.1f, S().tint.target[1]);
  EXPECT_EQ(0.0f, S().tintColor.target[2]);
  EXPECT_EQ(1.0f, S().tintColor.target[1]);
}

TEST_F(PostProcTest, BaseValuesTurnThePassesOnWithoutAnEffect) {
  // The rows bracket the limits: a bloom of exactly 1/512 is still off while 0.01 is on, and a
  // saturation of 0.98 is off while 0.97 is on.
  struct Case {
    float    bloom, tint, saturation;
    uint32_t passes;
  } cases[] = {
      {0, 0, 1, 0},
      {0, 0, 0.97f, POSTPROC_PASS_TINT},
      {0, 0, 0.98f, 0},
      {0, 0.01f, 1, POSTPROC_PASS_TINT},
      {1.0f / 512, 0, 1, 0},
      {0.01f, 0, 1, POSTPROC_PASS_BLOOM},
      {0.5f, 0.5f, 0.5f, POSTPROC_PASS_BLOOM | POSTPROC_PASS_TINT},
  };
  const uint8_t grey[3] = {128, 128, 128};
  // The rows run on one state, so a row with no passes also shows that the previous row's bits are
  // dropped.
  for (const Case& c : cases) {
    PostProcSetBloomBase(c.bloom, 0);
    PostProcSetTintBase(c.tint, grey, c.saturation);
    PostProcUpdate(0.016f);
    EXPECT_EQ(c.passes, S().activePasses) << c.bloom << " " << c.tint << " " << c.saturation;
    // The base colour is converted even when no pass is on: 128 / 255 is about 0.502.
    EXPECT_NEAR(128 / 255.0f, S().curTintColor[1], 1e-6f);
  }
}

TEST_F(PostProcTest, ResetReturnsTheBaseAndEndsTheEffect) {
  const uint8_t c[3] = {1, 2, 3};
  PostProcSetBloomBase(0.7f, 1);
  PostProcSetTintBase(0.3f, c, 0.5f);
  PostProcSetEffectBloom(1);
  PostProcEffectFadeIn(0.2f);
  // Moves the weight off zero, so that the reset has something to undo.
  PostProcUpdate(0.1f);
  PostProcReset();
  EXPECT_EQ(0.0f, S().weight.position[0]);
  EXPECT_EQ(0.0f, S().weight.target[0]);
  EXPECT_EQ(0u, S().effectFlags);
  EXPECT_EQ(0.0f, S().bloomBase);
  EXPECT_EQ(0u, S().bloomAddSmooth);
  EXPECT_EQ(1.0f, S().tintBase[1]);
  EXPECT_EQ(1.0f, S().tintBaseColor[0]);
  // An update after the reset shows that no old target pulls the effect back.
  PostProcUpdate(0.1f);
  EXPECT_EQ(0u, S().activePasses);
}

struct PostProcDevice : GrFixture {
  void TearDown() override {
    // The render targets belong to the device, so they are given up before the fixture takes it
    // down.
    PostProcShutdown();
    GrFixture::TearDown();
  }
};

TEST_F(PostProcDevice, OnlyCapableDevicesWithEnoughMemoryPostProcess) {
  // Both 0x80000 and 0x4000 are needed, and 0x200 rules a device out even with them (0x84200),
  // while 0x8000 makes no difference. The memory limit is inclusive: 0x2000000 passes and one less
  // fails.
  struct Case {
    uint32_t caps, memory;
    bool     on;
  } cases[] = {
      {0x84000, 0x2000000, true},  {0x84000 | 0x8000, 0x4000000, true}, {0x80000, 0x2000000, false},
      {0x4000, 0x2000000, false},  {0x84200, 0x2000000, false},         {0x84000, 0x1FFFFFF, false},
  };
  Create();
  const DdiCallbacks* cb = DdiRec::Callbacks(Id());
  cb->deviceSetMetric(Id(), GR_MODE_WINDOWED, GR_METRIC_WIDTH, 640, 0);
  cb->deviceSetMetric(Id(), GR_MODE_WINDOWED, GR_METRIC_HEIGHT, 480, 0);
  for (const Case& c : cases) {
    cb->deviceSetMetric(Id(), GR_MODE_WINDOWED, GR_METRIC_CAPS, c.caps, 0);
    cb->deviceSetMetric(Id(), GR_MODE_WINDOWED, GR_METRIC_VIDEO_MEMORY, c.memory, 0);
    GrDeviceValidate(device);
    // Stops the test if the new metric did not arrive, since the results below would then belong
    // to the previous row.
    ASSERT_EQ(c.caps, GrDeviceGetMetric(nullptr, GR_METRIC_CAPS)) << std::hex << c.caps;
    EXPECT_EQ(c.on, PostProcInit()) << std::hex << c.caps << " " << c.memory;
    EXPECT_EQ(c.on, PostProcIsInitialised());
    EXPECT_EQ(c.on ? ~0u : 0u, PostProcGetState().supported);
    // The chain's targets (request 14: 1, 2 and 3) are made at once.
    for (uint32_t i = 1; i < 4; ++i)
      EXPECT_EQ(c.on, PostProcGetRenderTarget(i) != nullptr) << i;
    EXPECT_FALSE(PostProcGetRenderTarget(4));
    // The next row must start uninitialised, or a refused device could still show the targets of
    // an accepted one.
    PostProcShutdown();
    EXPECT_FALSE(PostProcIsInitialised());
    EXPECT_FALSE(PostProcGetRenderTarget(3));
  }
}

}  // namespace
