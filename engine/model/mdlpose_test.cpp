// Model animation and the update pass against numpy (testdata/
// gen_mdlanim.py): key lookup, nlerp, rotation and model rows, slot
// advances with their fired ranges, seam smoothing and a posed skeleton;
// placement checks, the model clock's wrap, and the update pass (queueing,
// fade-in, null queue, finished one-shot children).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "base/rtl/testing/logcapture.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtest.h"
#include "engine/model/mdlpose.h"
#include "engine/model/mdltex.h"
#include "engine/sound/testing/snddouble.h"

namespace {

#include "mdlanim.inc"

// Widens char by char with no decoding, so it suits plain ASCII names and directories only.
std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }
std::wstring AnimPath(const std::string& n) { return Wide(std::string(OV_MODEL_ANIM_DIR) + "/" + n); }
std::wstring ModelPath(const std::string& n) { return Wide(std::string(OV_MODELGEN_DIR) + "/models/" + n); }

TEST(ModelAnimation, SecondsBecomeTruncatedTicks) {
  EXPECT_EQ(1600, MdlTicks(0.016f));
  // One second is 100000 ticks, so 0.016 seconds make 1600. Slot times, sequence bounds and the
  // steps given to MdlSequenceStep below are in this unit.
  EXPECT_EQ(100000, MdlTicks(1.0f));
  EXPECT_EQ(-1600, MdlTicks(-0.016f));
  // C++ leaves the conversion of a NaN or an out-of-range float to an integer undefined, so both
  // inputs have to be caught before the cast. The expected result for either is 0.
  EXPECT_EQ(0, MdlTicks(std::numeric_limits<float>::quiet_NaN()));
  EXPECT_EQ(0, MdlTicks(1e30f));
}

TEST(ModelAnimation, KeyLookupBeforeBetweenAndAfterKeys) {
  for (const KeyCase& c : kKeyCases) {
    uint32_t lo;
    float    f;
    // Yields two results: lo, the index of the lower key, and f, the fraction of the way to the
    // next one. Both are compared without a tolerance, so a change in how the fraction is computed
    // can fail here even when it looks harmless.
    MdlKeyLookup(kKeyTimes, 5, c.t, &lo, &f);
    EXPECT_EQ(c.lo, lo) << c.t;
    EXPECT_EQ(c.f, f) << c.t;
  }
  // Step tracks: the last key at or before the time.
  EXPECT_EQ(0u, MdlKeyStep(kKeyTimes, 5, -9000));
  EXPECT_EQ(1u, MdlKeyStep(kKeyTimes, 5, 999));
  EXPECT_EQ(3u, MdlKeyStep(kKeyTimes, 5, 3000));
  // One tick separates the last two results: 3000 still gives key 3 and 3001 gives key 4. A time
  // before the first key, such as -9000, is clamped to key 0.
  EXPECT_EQ(4u, MdlKeyStep(kKeyTimes, 5, 3001));
}

TEST(ModelAnimation, NlerpWithItsNewtonStepAndRows) {
  for (const NlerpCase& c : kNlerpCases) {
    float out[4];
    MdlNlerp(c.q0, c.q1, c.f, out);
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(c.out[i], out[i], 2e-6f) << i;
  }
  for (const RowsCase& c : kRowsCases) {
    float r[3][4];
    MdlRotationRows(c.q, c.p, r);
    // The generated matrix is flat, row after row: i = 7 is r[1][3], the fourth value of the
    // second row. The tolerance grows with values above 1, so an expected 500 may be off by 0.005.
    for (int i = 0; i < 12; ++i)
      EXPECT_NEAR(c.rows[i], r[i / 4][i % 4], 1e-5f * std::max(1.0f, std::fabs(c.rows[i]))) << i;
  }
  for (const PlaceCase& c : kPlaceCases) {
    float r[3][4];
    // Builds the world rows from position, forward, up and scale. The posing tests below make
    // their world matrix through this same call, so a failure here explains failures there.
    MdlPlacementRows(GrPoint3{c.p[0], c.p[1], c.p[2]}, GrPoint3{c.f[0], c.f[1], c.f[2]},
                     GrPoint3{c.u[0], c.u[1], c.u[2]}, true, c.scale, r);
    for (int i = 0; i < 12; ++i)
      EXPECT_NEAR(c.rows[i], r[i / 4][i % 4], 1e-4f * std::max(1.0f, std::fabs(c.rows[i]))) << i;
  }
}

// Records the fired ranges.
struct Recorder : MdlFireSink {
  // Holds {kind, from, to}, with kind 0 for sound keys and 1 for spawns, in the order in which the
  // sink was called.
  std::vector<std::array<int32_t, 3>> ranges;
  void SoundKeys(const MdlSkeleton*, uint32_t, int32_t from, int32_t to) override { ranges.push_back({0, from, to}); }
  void Spawns(const MdlSkeleton*, int32_t from, int32_t to) override { ranges.push_back({1, from, to}); }
};

TEST(ModelAnimation, SlotAdvancesLoopPlayOnceAndHoldWithTheirRanges) {
  MdlSkeleton s;
  for (const auto& q : kAdvanceSequences)
    s.sequences.push_back({1, 0, (uint32_t)q[0], (uint32_t)q[1], 0, (uint32_t)q[2], 0, 0});
  for (const AdvanceCase& c : kAdvanceCases) {
    Recorder     r;
    // The initializer goes by position: flags, time, sequence. The time is stored unsigned and
    // cast back to signed for the comparison with the generated value.
    MdlSlotState slot{c.flags, (uint32_t)c.t, c.sequence};
    bool         animating = MdlAdvanceSlot(&s, &slot, c.d, &r);
    SCOPED_TRACE(testing::Message() << c.sequence << " " << c.flags << " " << c.t << " " << c.d);
    EXPECT_EQ(c.t2, (int32_t)slot.time);
    EXPECT_EQ(c.animating != 0, animating);
    // Sound keys first, then spawns, as the oracle lists them.
    std::vector<std::array<int32_t, 3>> got = r.ranges;
    // Sorts on the kind alone and keeps the call order within a kind. Ranges of one kind that fire
    // in the wrong order therefore still fail the comparison.
    std::stable_sort(got.begin(), got.end(), [](const auto& a, const auto& b) { return a[0] < b[0]; });
    // Has to stop the test on a mismatch, since the loop below indexes got up to the expected
    // count.
    ASSERT_EQ(c.rangeCount, got.size());
    for (uint32_t i = 0; i < c.rangeCount; ++i)
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(c.ranges[i][k], got[i][k]) << i;
  }
}

TEST(ModelAnimation, BlendEnvelope) {
  // The arguments are time, length, fade-in and fade-out. 500 of 1000 ticks into the fade-in gives
  // 0.5, the middle gives 1, and at 9500 the 500 ticks left of a 2000 tick fade-out give 0.25.
  EXPECT_FLOAT_EQ(0.5f, MdlBlendEnvelope(500, 10000, 1000, 2000));
  EXPECT_FLOAT_EQ(1.0f, MdlBlendEnvelope(5000, 10000, 1000, 2000));
  EXPECT_FLOAT_EQ(0.25f, MdlBlendEnvelope(9500, 10000, 1000, 2000));
}

// Gives each test a graphics device and a model system in a known state. Handles made through Make
// are closed by TearDown, so a test that closes a handle itself has to create that model with
// ModelCreate directly.
struct Animated : GrFixture {
  std::vector<HModel> models;
  void SetUp() override {
    GrFixture::SetUp();
    Create();
    SndDouble::Reset();
    // The keep setting and the model clock are global and outlive a test, so both are set again
    // here; a test on the clock may have left it near its wrap.
    ModelSetKeepRecords(0);
    MdlSetClock(1000);
  }
  // Closes the models, newest first, before ModelShutdown and before the fixture's device goes.
  // The probes are cleared as well, so that one test's probe does not answer for the next.
  void TearDown() override {
    for (size_t i = models.size(); i-- > 0;)
      HandleClose(models[i]);
    MdlTexSetReadyProbe(nullptr);
    MdlSetParticleLifeProbe(nullptr);
    ModelShutdown();
    GrFixture::TearDown();
  }
  HModel Make(const std::wstring& name, uint32_t flags = 0) {
    HModel m = ModelCreate(name.c_str(), GrPoint3{0, 0, 0}, flags, nullptr);
    // Recorded before the caller has checked it, so a model that turns out invalid is closed by
    // TearDown too.
    models.push_back(m);
    return m;
  }
};

TEST_F(Animated, SeamSmoothingWithinATenthOfASecond) {
  HModel m = Make(AnimPath("anim.mdl"));
  ASSERT_TRUE(ModelIsValid(m));
  CModel* c = ModelGet(m);
  for (const SeamCase& k : kSeamCases) {
    SCOPED_TRACE(testing::Message() << k.start << " " << k.end << " " << k.t);
    // Edits the loaded skeleton in place, so one file can stand in for sequences of many lengths.
    c->m_skel->sequences[0].start = (uint32_t)k.start;
    c->m_skel->sequences[0].end   = (uint32_t)k.end;
    c->sequenceSlots[0]           = {0, (uint32_t)k.t, 0};
    // 0xDEAD is a marker. A negative blendTime in the table means that no blend is due, and the
    // marker must then still be there after the step.
    c->sequenceSlots[1]           = {0, 0xDEAD, 0};
    // A step of 0 ticks leaves the time where the case put it. The call returns the blend weight
    // and writes the time of the second pose into slot 1.
    float w                       = MdlSequenceStep(c, 0);
    EXPECT_NEAR(k.w, w, 1e-6f);
    EXPECT_EQ(k.blendTime < 0 ? 0xDEADu : (uint32_t)k.blendTime, c->sequenceSlots[1].time);
  }
  // Skeleton records are shared by file name, so the file's own bounds are put back rather than
  // left for another instance to find.
  c->m_skel->sequences[0].start = 0;
  c->m_skel->sequences[0].end   = 100000;
}

TEST_F(Animated, PosedPaletteMatchesNumpy) {
  HModel m = Make(AnimPath("anim.mdl"));
  ASSERT_TRUE(ModelIsValid(m));
  const MdlSkeleton* s = ModelGet(m)->m_skel;
  ASSERT_EQ(4u, s->bones.size());
  // The ten values are position (0 to 2), forward (3 to 5), up (6 to 8) and scale (9).
  const float* k = kPosePlacement;
  float        world[3][4];
  MdlPlacementRows(GrPoint3{k[0], k[1], k[2]}, GrPoint3{k[3], k[4], k[5]}, GrPoint3{k[6], k[7], k[8]}, true, k[9],
                   world);
  for (const PoseCase& c : kPoseCases) {
    SCOPED_TRACE(testing::Message() << c.t1 << " " << c.t2 << " " << c.w);
    float    palette[4][3][4];
    // One skeleton supplies the hierarchy and both animated poses, at times t1 and t2, with w as
    // the blend weight. Tests that need a single pose pass 0 for the second time and the weight.
    uint32_t n = MdlPoseBones(s, s, c.t1, s, c.t2, c.w, world, palette, 4);
    ASSERT_EQ(3u, n);  // bone 2 has no palette slot
    for (uint32_t b = 0; b < 3; ++b)
      for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(c.palette[b][i], palette[b][i / 4][i % 4], 2e-3f) << b << " " << i;
  }
}

TEST_F(Animated, DeformersAndBillboardsMatchNumpy) {
  HModel m = Make(AnimPath("anim.mdl"));
  ASSERT_TRUE(ModelIsValid(m));
  MdlSkeleton* s = const_cast<MdlSkeleton*>(ModelGet(m)->m_skel);
  const float* k = kPosePlacement;
  float        world[3][4];
  MdlPlacementRows(GrPoint3{k[0], k[1], k[2]}, GrPoint3{k[3], k[4], k[5]}, GrPoint3{k[6], k[7], k[8]}, true, k[9],
                   world);
  // The flags are changed on a shared record, so the file's values are saved first and written
  // back after the loop.
  const uint32_t flags1 = s->bones[1].flags, flags3 = s->bones[3].flags;
  for (const DeformerCase& c : kDeformerCases) {
    SCOPED_TRACE(testing::Message() << c.t1 << " " << c.count << " " << c.billboard);
    MdlPoseExtras                   x;
    std::vector<MdlDeformer>        entries;
    std::vector<const MdlSkeleton*> banks;
    for (uint32_t i = 0; i < c.count; ++i) {
      // A deformer is a slot (flags, time, sequence), a bone and a ratio. Banks run parallel to
      // entries: banks[i] is the skeleton that entry i takes its animation from.
      entries.push_back(MdlDeformer{{0, (uint32_t)c.entries[i].time, 0}, c.entries[i].bone, c.entries[i].ratio});
      banks.push_back(s);
    }
    // x holds bare pointers into the two vectors. They are taken after the last push_back, which
    // could move the storage, and the vectors must outlive the MdlPoseBones call.
    x.deformers     = entries.data();
    x.deformerBanks = banks.data();
    x.deformerCount = c.count;
    memcpy(x.facing, kBillboardRows[0], sizeof(x.facing));
    memcpy(x.upright, kBillboardRows[1], sizeof(x.upright));
    s->bones[1].flags = c.billboard ? flags1 | 0x40000000u : flags1;
    // Bone 3 gets both top bits and bone 1 just the lower of them. ORing onto the saved flags lets
    // a case without billboards start from the file's values, whatever the previous case set.
    s->bones[3].flags = c.billboard ? flags3 | 0xC0000000u : flags3;
    float    palette[4][3][4];
    uint32_t n = MdlPoseBones(s, s, c.t1, s, 0, 0, world, palette, 4, &x);
    ASSERT_EQ(3u, n);
    for (uint32_t b = 0; b < 3; ++b)
      for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(c.palette[b][i], palette[b][i / 4][i % 4], 2e-3f) << b << " " << i;
  }
  s->bones[1].flags = flags1;
  s->bones[3].flags = flags3;
}

TEST_F(Animated, ActionPointsAndLightsOfTheBonesMatchNumpy) {
  HModel m = Make(AnimPath("anim.mdl"));
  ASSERT_TRUE(ModelIsValid(m));
  CModel*            c = ModelGet(m);
  const MdlSkeleton* s = c->m_skel;
  ASSERT_EQ(std::size(kActionPointKeys), s->actionPoints.size());
  const float* k = kPosePlacement;
  float        world[3][4];
  MdlPlacementRows(GrPoint3{k[0], k[1], k[2]}, GrPoint3{k[3], k[4], k[5]}, GrPoint3{k[6], k[7], k[8]}, true, k[9],
                   world);
  for (const PointCase& pc : kPointCases) {
    SCOPED_TRACE(pc.t1);
    // The caller owns the output buffers and states their capacities in x; MdlPoseBones reports
    // how many entries it filled in pointCount and lightCount. The light buffer has room for two,
    // though the skeleton yields one.
    float         points[4][3][4], lights[2][3][4], palette[4][3][4];
    MdlPoseExtras x;
    x.pointPositions     = kActionPointPositions;
    x.pointPositionCount = 4;
    x.points             = points;
    x.pointCapacity      = 4;
    x.lights         = lights;
    x.lightCapacity  = 2;
    MdlPoseBones(s, s, pc.t1, s, 0, 0, world, palette, 4, &x);
    ASSERT_EQ(4u, x.pointCount);
    ASSERT_EQ(1u, x.lightCount);
    for (int i = 0; i < 12; ++i) {
      for (uint32_t p = 0; p < 4; ++p)
        EXPECT_NEAR(pc.points[p][i], points[p][i / 4][i % 4], 2e-3f) << p << " " << i;
      EXPECT_NEAR(pc.lights[0][i], lights[0][i / 4][i % 4], 2e-3f) << i;
    }
  }
  // Through the update pass: the slots' posed positions.
  ModelSetPosition(m, GrPoint3{k[0], k[1], k[2]}, GrPoint3{k[3], k[4], k[5]}, GrPoint3{k[6], k[7], k[8]});
  ModelSetScale(m, k[9]);
  c->sequenceSlots[0] = MdlSlotState{0x4, 0, 0};  // played once: no seam blend at its start
  CArray<HGrModel> queue;
  // Zero seconds leave the slot at time 0, so the results are compared with kPointCases[0], which
  // has to be the case for that time.
  ModelAnimate(m, 0, &queue, 0);
  ASSERT_TRUE(c->flags & MDLI_POSED);
  for (uint32_t p = 0; p < 4; ++p) {
    GrPoint3 at[1];
    ASSERT_EQ(1u, ModelGetAttachPoints(m, kActionPointKeys[p], at, nullptr, 1)) << p;
    // The position is the fourth column of the three rows, hence the flat indices 3, 7 and 11.
    EXPECT_NEAR(kPointCases[0].points[p][3], at[0].x, 2e-3f) << p;
    EXPECT_NEAR(kPointCases[0].points[p][7], at[0].y, 2e-3f) << p;
    EXPECT_NEAR(kPointCases[0].points[p][11], at[0].z, 2e-3f) << p;
  }
}

TEST_F(Animated, EmittersAtTheActionPointsMatchNumpy) {
  HModel m = Make(AnimPath("anim.mdl"));
  ASSERT_TRUE(ModelIsValid(m));
  const MdlSkeleton* s = ModelGet(m)->m_skel;
  const float*       k = kPosePlacement;
  float              world[3][4];
  MdlPlacementRows(GrPoint3{k[0], k[1], k[2]}, GrPoint3{k[3], k[4], k[5]}, GrPoint3{k[6], k[7], k[8]}, true, k[9],
                   world);
  for (const EmitterCase& ec : kEmitterCases) {
    SCOPED_TRACE(testing::Message() << ec.t1 << " " << ec.emitters << " " << ec.streaks);
    std::vector<MdlCloudEmitter>  clouds(ec.emitters);
    std::vector<MdlStreakEmitter> streaks(ec.streaks);
    for (uint32_t i = 0; i < ec.emitters; ++i)
      clouds[i].raw[16] = ec.points[i];
    for (uint32_t i = 0; i < ec.streaks; ++i) {
      streaks[i].points[0] = ec.streak[i].point;
      memcpy(streaks[i].vectors, ec.streak[i].vectors, sizeof(streaks[i].vectors));
    }
    // Room for two streak emitters with two vectors of three components each. In the flat
    // comparison below, i = 4 is posed[e][1][1].
    float         palette[4][3][4], posed[2][2][3] = {};
    MdlPoseExtras x;
    x.pointPositions     = kActionPointPositions;
    x.pointPositionCount = 4;
    x.emitters           = clouds.data();
    x.emitterCount       = ec.emitters;
    x.streakEmitters     = streaks.data();
    x.streakCount        = ec.streaks;
    x.streakVectors      = posed;
    ASSERT_EQ(3u, MdlPoseBones(s, s, ec.t1, s, 0, 0, world, palette, 4, &x));
    // Met counts the emitters whose action point the walk came across, which can be fewer than
    // were passed in.
    EXPECT_EQ(ec.emittersMet, x.emittersMet);
    EXPECT_EQ(ec.streaksMet, x.streaksMet);
    EXPECT_FALSE(x.tooDeep);
    for (uint32_t b = 0; b < 3; ++b)
      for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(ec.palette[b][i], palette[b][i / 4][i % 4], 2e-3f) << b << " " << i;
    for (uint32_t e = 0; e < ec.streaksMet; ++e)
      for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(ec.posed[e][i], posed[e][i / 3][i % 3], 2e-3f) << e << " " << i;
  }
  // More emitter levels than the marks take: the excess is left out and the
  // walk says so; it stops at bone 3, a child that would nest deeper still
  // (bones 0 and 1 keep their palette slots).
  std::vector<MdlCloudEmitter> many(40);
  for (MdlCloudEmitter& e : many)
    e.raw[16] = 0;
  float         palette[4][3][4];
  MdlPoseExtras x;
  x.pointPositions     = kActionPointPositions;
  x.pointPositionCount = 4;
  x.emitters           = many.data();
  x.emitterCount       = 40;
  EXPECT_EQ(2u, MdlPoseBones(s, s, 0, s, 0, 0, world, palette, 4, &x));
  // The excess emitters count as met even though they are not posed, so tooDeep is what tells the
  // caller that levels were dropped.
  EXPECT_EQ(40u, x.emittersMet);
  EXPECT_TRUE(x.tooDeep);
}

TEST_F(Animated, OtherEmitterCountsPoseWhatExistsAndLogOncePerModel) {
  HModel  a = Make(AnimPath("anim.mdl"));
  HModel  b = Make(AnimPath("anim.mdl"));
  CModel* c = ModelGet(a);
  // The test rests on both instances using one geometry record: the emitter added through a is
  // then seen by b as well.
  ASSERT_EQ(c->m_geom, ModelGet(b)->m_geom);
  // The shared geometry gains a streak emitter at a point past the
  // skeleton's four (a geometry made for another skeleton).
  MdlGeometry*     g = c->m_geom;
  MdlStreakEmitter e{};
  e.points[0] = 7;
  g->streakEmitters.push_back(e);
  {
    LogCapture log;
    // Six passes over two models must give two messages, which shows that the report is remembered
    // per model and not per frame or per geometry.
    for (int frame = 0; frame < 3; ++frame)
      for (HModel m : {a, b}) {
        CArray<HGrModel> queue;
        // An unchanged model is just queued again without being posed. Marking it dirty makes each
        // frame go through the posing that could log.
        ModelGet(m)->flags |= MDLI_DIRTY;
        ModelAnimate(m, 0, &queue, 0);
        EXPECT_TRUE(ModelGet(m)->flags & MDLI_POSED);
      }
    EXPECT_EQ(2, log.Count(L"meets 0 of 0 emitters and 0 of 1 streak emitters"));
  }
  g->streakEmitters.clear();
}

TEST_F(Animated, DeformerEntriesAdvanceAndStoppedOnesGo) {
  HModel  m = Make(AnimPath("anim.mdl"));
  CModel* c = ModelGet(m);
  // Play once near the end, looping, held: the first stops and goes.
  c->deformers = {MdlDeformer{{0x4, 99000, 0}, 0, 1.0f}, MdlDeformer{{0, 99000, 0}, 1, 0.5f},
                  MdlDeformer{{0x8, 5000, 0}, 3, 0.5f}};
  // 2000 ticks take the first two entries from 99000 to 101000, past the end at 100000. The one
  // that plays once stops at 100000, the looping one wraps to 1000, and the held one does not
  // move.
  MdlSequenceStep(c, 2000);
  ASSERT_EQ(3u, c->deformers.size());
  EXPECT_EQ(100000u, c->deformers[0].slot.time);
  EXPECT_EQ(1000u, c->deformers[1].slot.time);  // looped
  EXPECT_EQ(5000u, c->deformers[2].slot.time);  // held
  // A stopped entry survives the step in which it reaches its end, so that its last pose is still
  // used, and is removed by the next one. The others keep their order.
  MdlSequenceStep(c, 2000);
  ASSERT_EQ(2u, c->deformers.size());
  EXPECT_EQ(1, c->deformers[0].bone);
  EXPECT_EQ(3, c->deformers[1].bone);
}

TEST_F(Animated, SkeletonsNestedBeyondTheStackAreRefused) {
  for (const char* name : {"bad_pop.mdl", "too_deep.mdl"}) {
    LogCapture log;
    HModel m = Make(AnimPath(name));
    EXPECT_FALSE(ModelIsValid(m)) << name;
    // At least once rather than exactly once: ModelLoad reads a skeleton a second time after a
    // failure, so the same error can be logged twice for one file.
    EXPECT_GE(log.Count(L"(12)"), 1) << name;
  }
}

TEST_F(Animated, PlacementChecksItsVectorsAndRefusesNonFinitePositions) {
  HModel  m = Make(AnimPath("anim.mdl"));
  CModel* c = ModelGet(m);
  // The squared length is 1.005, close enough to 1 to be accepted. The vector is stored as given
  // and not normalized.
  float   s = std::sqrt(1.005f);
  {
    LogCapture log;
    ModelSetPosition(m, GrPoint3{1, 2, 3}, GrPoint3{s, 0, 0}, GrPoint3{0, 0, -1});
    EXPECT_EQ(0, log.Count(L"Invalid"));
    EXPECT_EQ(s, c->forward.x);
  }
  {
    LogCapture log;
    // With a squared length of 1.02 the vector is refused, and forward falls back to (0, 1, 0)
    // with one message.
    float b = std::sqrt(1.02f);
    ModelSetPosition(m, GrPoint3{1, 2, 3}, GrPoint3{b, 0, 0}, GrPoint3{0, 0, -1});
    EXPECT_EQ(1, log.Count(L"ModelSetPosition: Invalid forward("));
    EXPECT_EQ(0.0f, c->forward.x);
    EXPECT_EQ(1.0f, c->forward.y);
    EXPECT_EQ(-1.0f, c->up.z);
  }
  const float nan = std::numeric_limits<float>::quiet_NaN();
  {
    LogCapture log;
    // A NaN forward is replaced by the same fallback, yet the position that came with it still
    // takes effect. ModelSetPositionDir behaves alike.
    ModelSetPosition(m, GrPoint3{4, 5, 6}, GrPoint3{nan, 0, 0}, GrPoint3{0, 0, -1});
    EXPECT_EQ(1, log.Count(L"Invalid forward"));
    EXPECT_EQ(1.0f, c->forward.y);
    EXPECT_EQ(4.0f, c->position.x);
    ModelSetPositionDir(m, GrPoint3{7, 5, 6}, GrPoint3{0, nan, 0});
    EXPECT_EQ(1.0f, c->forward.y);
    EXPECT_EQ(7.0f, c->position.x);
  }
  {
    LogCapture log;
    // A bad position is different: the old one stays, so x is still the 7 set above.
    ModelSetPosition(m, GrPoint3{nan, 0, 0}, GrPoint3{0, 1, 0}, GrPoint3{0, 0, -1});
    ModelSetPositionOnly(m, GrPoint3{0, std::numeric_limits<float>::infinity(), 0});
    EXPECT_EQ(2, log.Count(L"Invalid position"));
    EXPECT_EQ(7.0f, c->position.x);
  }
  ModelSetPositionOnly(m, GrPoint3{8, 9, 10});
  EXPECT_FALSE(c->flags & MDLI_CREATED);
  ModelSetScale(m, 1.0f);
  EXPECT_EQ(1.0f, ModelGetScale(m));
  // Both limits are themselves refused, so a scale must lie strictly between 0 and 10000. The
  // death tests run the call in a child process, which leaves the model here as it was.
  EXPECT_DEATH(ModelSetScale(m, 0.0f), "scale>0");
  EXPECT_DEATH(ModelSetScale(m, 10000.0f), "scale<10000.0f");
}

TEST_F(Animated, UnchangedModelsOnlyQueueAndANullQueueAdvancesSlotsOnly) {
  // The creation flag skips the fade-in. Without it the model would start at opacity 0 and stay
  // out of the queue.
  HModel  m = Make(AnimPath("anim.mdl"), MODEL_CREATE_DETAIL_20);
  CModel* c = ModelGet(m);
  CArray<HGrModel> queue;
  // A null queue: the slot moves, nothing is posed or queued.
  ModelAnimate(m, 0.016f, nullptr, 0);
  EXPECT_EQ(1600u, c->sequenceSlots[0].time);
  EXPECT_FALSE(ModelIsPosed(m));
  // Nothing advances in this call, but the model has not been posed since its slot moved, so this
  // pass poses it and queues it.
  ModelAnimate(m, 0.0f, &queue, 0);
  EXPECT_TRUE(ModelIsPosed(m));
  EXPECT_EQ(1u, queue.Count());
  // A box whose one-shot sequence has ended does not change after its
  // next update: then it is only queued, never advanced.
  HModel  box = Make(ModelPath("box.mdl"), MODEL_CREATE_DETAIL_20);
  CModel* b   = ModelGet(box);
  b->sequenceSlots[0].flags = 0x4;
  b->sequenceSlots[0].time  = b->m_skel->sequences[0].end;
  queue.Clear();
  ModelAnimate(box, 0.016f, &queue, 0);
  // Read after the first update, which may still have work to do; the three updates after it must
  // leave the time alone.
  uint32_t time = b->sequenceSlots[0].time;
  for (int i = 0; i < 3; ++i)
    ModelAnimate(box, 0.016f, &queue, 0);
  // One entry from the first update and three from the loop: an unchanged model is still queued on
  // each pass.
  EXPECT_EQ(4u, queue.Count());
  EXPECT_EQ(time, b->sequenceSlots[0].time);
  EXPECT_FALSE(b->flags & 0xFC000000u);
}

// The probe is a plain function pointer and cannot capture anything, so its answer lives in a
// global that the test switches.
bool s_ready;
bool Ready(HGrMaterial) { return s_ready; }

TEST_F(Animated, FadeInOverFourTenthsFromTheReadyTimeAcrossTheClocksWrap) {
  MdlTexSetReadyProbe(Ready);
  s_ready = false;
  MdlSetClock(0x7FFFF000u);  // past 2^31 ticks within the fade
  HModel           m = Make(AnimPath("anim.mdl"));
  CModel*          c = ModelGet(m);
  CArray<HGrModel> queue;
  ModelAnimate(m, 0.0f, &queue, 0);
  EXPECT_EQ(0u, queue.Count());  // not ready: not drawn
  s_ready = true;
  // The clock stood 4096 ticks below 2^31, and these 5000 ticks carry it across. Elapsed time must
  // therefore come from a difference that survives the sign change.
  ModelAdvanceTime(0.05f);  // the ready time is the first update that finds them
  ModelAnimate(m, 0.0f, &queue, 0);
  EXPECT_EQ(0u, c->opacityCurrent);
  EXPECT_EQ(0u, queue.Count());  // opacity 0 is not queued
  // The translucent set draws while fading.
  CIGrModel* gm = IGrModelGet(c->m_grModel);
  // Opacity is the elapsed part of 0.4 seconds times 255, truncated: 0.1 seconds give 63.75 and so
  // 63, 0.2 give 127, 0.3 give 191, and 0.4 reach 255.
  uint32_t   expected[] = {63, 127, 191, 255};
  for (uint32_t step : expected) {
    ModelAdvanceTime(0.1f);
    ModelAnimate(m, 0.1f, &queue, 0);
    EXPECT_EQ(step, c->opacityCurrent);
    if (step < 255) {
      // Compares the material objects behind the handles, since two different handles can refer to
      // one material.
      EXPECT_EQ(HandleGetObject(c->translucentSet->materials[0], HandleKey("grmt")),
                HandleGetObject(gm->m_submodel[0].material, HandleKey("grmt")));
      // The opacity travels in the top byte of the submodel's color.
      EXPECT_EQ(step, gm->m_submodel[0].color >> 24);
    }
  }
  // At full opacity the submodel is back on the opaque set.
  EXPECT_EQ(HandleGetObject(c->opaqueSet->materials[0], HandleKey("grmt")),
            HandleGetObject(gm->m_submodel[0].material, HandleKey("grmt")));
  EXPECT_FALSE(c->detailFlags & 0x10);

  // Creation flag 0x20: drawn at once, never fades.
  s_ready    = false;
  // The probe answers not ready, and this model is drawn at full opacity all the same.
  HModel  n  = Make(AnimPath("anim.mdl"), MODEL_CREATE_DETAIL_20);
  CModel* nc = ModelGet(n);
  queue.Clear();
  ModelAnimate(n, 0.0f, &queue, 0);
  EXPECT_EQ(255u, nc->opacityCurrent);
  EXPECT_EQ(1u, queue.Count());
}

int s_lifeCalls;
// Reports life left on the first call and none from the second on. The test relies on the probe
// first being asked once the child's sequence has finished.
float Life(CModel*) { return ++s_lifeCalls < 2 ? 1.0f : 0.0f; }

TEST_F(Animated, AFinishedOneShotChildWithParticlesStaysThenIsUnlinked) {
  MdlSetParticleLifeProbe(Life);
  s_lifeCalls      = 0;
  HModel  parent   = Make(ModelPath("figure.mdl"), MODEL_CREATE_DETAIL_20);
  // Not made through Make, because the test closes this handle itself and TearDown would close it
  // again.
  HModel  child    = ModelCreate(AnimPath("anim.mdl").c_str(), GrPoint3{0, 0, 0}, MODEL_CREATE_DETAIL_20, nullptr);
  CModel* p        = ModelGet(parent);
  CModel* c        = ModelGet(child);
  uint32_t key     = p->m_skel->actionPoints[0].key;
  ModelLink(parent, key, child, MODEL_LINK_REQUIRE_VALID);
  HandleClose(child);  // the parent holds it
  c->sequenceSlots[0].flags = 0x4;  // play once
  CArray<HGrModel> queue;
  // The child's sequence lasts one second. This update brings it to 0.5, and the next one, at 1.1,
  // passes the end.
  ModelAnimate(parent, 0.5f, &queue, 0);
  EXPECT_EQ(1u, p->linkCount);
  ModelAnimate(parent, 0.6f, &queue, 0);  // reaches the end: still animating this frame
  EXPECT_EQ(1u, p->linkCount);
  ModelAnimate(parent, 0.1f, &queue, 0);  // finished, particles left: hidden, kept
  EXPECT_EQ(1u, p->linkCount);
  EXPECT_TRUE(c->flags & 0x100000);
  ModelAnimate(parent, 0.1f, &queue, 0);  // particles gone: unlinked
  // The link held the last reference the test knows of, so c is not read from here on.
  EXPECT_EQ(0u, p->linkCount);
}

}  // namespace
