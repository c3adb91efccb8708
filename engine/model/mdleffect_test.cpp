// Key-driven effects against numpy (testdata/gen_mdleffect.py): the tracks
// as read, colour curves on the clock and on the slot reaching the
// submodels with the opacity, constants from the four curve lists, the
// lights' tracks, texture animations (blended by the weight), visibility
// tracks with their gates, spawns in time and in depth; the faults of file
// data skipped and logged once per file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/testing/logcapture.h"
#include "engine/gr/grcloud.h"
#include "engine/gr/grint.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtest.h"
#include "engine/model/mdleffect.h"
#include "engine/model/mdlpose.h"
#include "engine/model/mdltex.h"
#include "engine/sound/testing/snddouble.h"

namespace {

#include "mdleffect.inc"

std::wstring EffectPath(const char* n) {
  std::string s = std::string(OV_MODEL_EFFECT_DIR) + "/" + n;
  return std::wstring(s.begin(), s.end());
}

struct Effects : GrFixture {
  std::vector<HModel> models;
  void SetUp() override {
    GrFixture::SetUp();
    Create();
    SndDouble::Reset();
    ModelSetKeepRecords(0);
    MdlSetClock(1000);
  }
  void TearDown() override {
    for (size_t i = models.size(); i-- > 0;)
      HandleClose(models[i]);
    ModelShutdown();
    GrFixture::TearDown();
  }
  // Creation flag 0x20: no fade-in, the opacity is the target at once.
  CModel* Make(const char* name) {
    HModel m = ModelCreate(EffectPath(name).c_str(), GrPoint3{0, 0, 0}, MODEL_CREATE_DETAIL_20, nullptr);
    models.push_back(m);
    return ModelGet(m);
  }
  // One update at primary slot time t (played once: no seam blending).
  void At(CModel* c, int32_t t) {
    c->sequenceSlots[0] = MdlSlotState{0x4, (uint32_t)t, 0};
    c->flags |= MDLI_DIRTY;
    CArray<HGrModel> queue;
    ModelAnimate(models.back(), 0, &queue, 0);
  }
  static GrBound Origin() {
    GrBound b;
    GrBoundFromBox(&b, GrPoint3{-1, -1, -1}, GrPoint3{1, 1, 1});
    return b;
  }
  static const CIGrSubmodel& Part(const CModel* c, unsigned i) { return IGrModelGet(c->m_grModel)->m_submodel[i]; }
};

TEST_F(Effects, TracksAndAnimationsAsRead) {
  CModel* c = Make("effect.mdl");
  ASSERT_TRUE(c->flags & MDLI_VALID);
  const MdlGeometry* g = c->m_geom;
  ASSERT_EQ(3u, g->lightTracks.size());
  const MdlLightTrack& t = g->lightTracks[0];
  EXPECT_EQ(2u, t.lightId);
  EXPECT_EQ((std::vector<int32_t>{0, 100000}), t.times[0]);
  EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 255, 128, 64}), t.colours);
  EXPECT_EQ((std::vector<int32_t>{50000, 150000}), t.times[1]);
  EXPECT_EQ((std::vector<float>{2.0f, 4.0f}), t.values[0]);
  EXPECT_TRUE(t.times[2].empty());
  EXPECT_EQ((std::vector<float>{50.0f, 250.0f}), t.values[2]);
  EXPECT_EQ(0u, g->lightTracks[1].lightId);
  EXPECT_EQ(3u, g->lightTracks[2].lightId);

  const MdlSkeleton* s = c->m_skel;
  ASSERT_EQ(5u, s->visTracks.size());
  EXPECT_EQ(4u, s->visTracks[4].gate);
  EXPECT_EQ(1u, s->visTracks[1].initial);
  EXPECT_EQ((std::vector<int32_t>{100000, 200000, 300000}), s->visTracks[4].times);
  ASSERT_EQ(3u, s->texAnims.size());
  EXPECT_FLOAT_EQ(0.2f, s->texAnims[0].base[1]);
  EXPECT_EQ(1u << 27, s->texAnims[1].flags);
  EXPECT_EQ(0x7A2u, s->texAnims[2].key);
  EXPECT_EQ(0x7A2u, s->texAnimKeys[2]);
}

// Constants from the byte, float, colour and vector lists, on the slot
// (kind bit 0) or the clock; no curve (or one past the list) gives zeros.
TEST_F(Effects, ConstantsAndCurvesMatchNumpy) {
  CModel* c = Make("effect.mdl");
  for (const ConstCase& k : kConstCases) {
    SCOPED_TRACE(testing::Message() << k.kind << " " << k.index << " " << k.slot << " " << k.clock);
    MdlConstant constant{k.kind, 0, k.index, 0, ""};
    float       v[4]       = {9, 9, 9, 9};
    MdlConstantValue(c->m_skel, constant, k.slot, k.clock, v);
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(k.value[i], v[i], 1e-6f) << i;
  }
  // A curve on the clock whose keys share one time: always its first value.
  const MdlCurve& once = c->m_skel->curves[MDL_CURVE_COLOUR][2];
  for (uint32_t clock : {0u, 123457u, 0xFFFFFFFFu}) {
    uint8_t rgba[4];
    EXPECT_EQ(0, MdlCurveClockTime(once, clock));
    MdlCurveColour(once, MdlCurveClockTime(once, clock), rgba);
    EXPECT_EQ(0, memcmp(kOneTimeColour, rgba, 4));
  }
}

// Through the update pass: submodel 0's curve runs on the clock, 1's on
// the slot, 2 has none and 3's sits behind a pixel shader (none): these
// two take the model colour with the opacity. Submodel 4's binary material
// takes its constants from a colour curve, a byte curve and none.
TEST_F(Effects, SubmodelColoursFollowTheirCurvesAndTheOpacity) {
  CModel* c = Make("effect.mdl");
  ASSERT_TRUE(c->flags & MDLI_COLOR_CURVES);
  for (const ColourCase& k : kColourCases) {
    SCOPED_TRACE(testing::Message() << k.clock << " " << k.slot << " " << k.opacity);
    MdlSetClock(k.clock);
    ModelSetOpacity(models.back(), k.opacity);
    At(c, (int32_t)k.slot);
    ASSERT_EQ(k.opacity, c->opacityCurrent);
    for (unsigned i = 0; i < 4; ++i)
      EXPECT_EQ(k.argb[i], Part(c, i).color) << std::hex << i << " " << Part(c, i).color;
    // The binary material's constants on its submodel (the opaque set's,
    // or the translucent set's below full opacity).
    const std::vector<DdiMatConst>& list = Part(c, 4).constants;
    const char*                     names[3] = {"Tint", "Pulse", "Bare"};
    for (int i = 0; i < 3; ++i) {
      uint32_t id = GrMatConstGet(names[i]);
      auto     at = std::find_if(list.begin(), list.end(), [&](const DdiMatConst& d) { return d.index == id; });
      ASSERT_NE(list.end(), at) << names[i];
      for (int j = 0; j < 4; ++j)
        EXPECT_NEAR(k.constants[i][j], at->value[j], 1e-6f) << names[i] << " " << j;
    }
  }
}

TEST_F(Effects, LightTracksMatchNumpyAndTracksNamingNoLightAreSkippedOncePerFile) {
  LogCapture log;
  CModel*    c = Make("effect.mdl");
  for (const LightCase& k : kLightCases) {
    SCOPED_TRACE(k.t);
    MdlLightState s;
    MdlLightTrackState(c->m_geom->lightTracks[k.track], c->m_geom->lights[1], k.t, &s);
    EXPECT_EQ(0, memcmp(k.rgb, s.rgb, 3));
    EXPECT_NEAR(k.values[0], s.intensity, 1e-5f);
    EXPECT_NEAR(k.values[1], s.nearDist, 1e-5f);
    EXPECT_NEAR(k.values[2], s.farDist, 1e-4f);
  }
  // Through the update pass: light 2 (switched on by its visibility track
  // after 1 s) reaches the device with the track's colour and range.
  const LightCase& k = kLightCases[5];
  GrLightReleaseAllSlots();
  GrDeviceFlush(device);
  DdiRec::Clear();
  At(c, k.t);
  uint32_t mask = 0, used = 0;
  GrLightSelect(Id(), nullptr, nullptr, Origin(), true, &mask, &used);
  EXPECT_EQ(1, __builtin_popcount(mask));
  GrDeviceFlush(device);
  int sent = 0;
  for (const DdiRec::Record& r : DdiRec::Records())
    if (r.code == DDI_CMD_LIGHTS) {
      float colour[3], range[2];
      memcpy(colour, &r.words[4], sizeof(colour));
      memcpy(range, &r.words[13], sizeof(range));
      for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(k.rgb[i] * k.values[0] / 255.0f, colour[i], 1e-5f) << i;
      EXPECT_NEAR(k.values[1], range[0], 1e-4f);
      EXPECT_NEAR(k.values[2], range[1], 1e-3f);
      ++sent;
    }
  EXPECT_EQ(1, sent);
  // Tracks naming light 0 and light 3 of 2: skipped, one line for the file
  // however many updates and instances meet them.
  At(c, 0);
  At(c, 50000);
  CModel* d = Make("effect.mdl");
  At(d, 0);
  EXPECT_EQ(1, log.Count("light track"));
}

// Texture animations: translation and scale keys as the file carries
// them, on the slot, on the clock and projective; a weight below 1 blends
// the blend slot's record in as the bones do.
TEST_F(Effects, TextureAnimationsMatchNumpyBlendedByTheWeight) {
  CModel*      c = Make("effect.mdl");
  MdlSkeleton* s = c->m_skel;
  ASSERT_EQ(std::size(kTexKeys), s->texAnims.size());
  for (size_t i = 0; i < std::size(kTexKeys); ++i)
    for (int kind = 0; kind < 2; ++kind) {
      const MdlTexAnim& a = s->texAnims[i];
      const TexKeys&    e = kTexKeys[i];
      EXPECT_EQ(std::vector<int32_t>(e.times[kind], e.times[kind] + e.count[kind]), a.times[kind]) << i;
      EXPECT_EQ(std::vector<float>(e.values[kind], e.values[kind] + 3 * e.count[kind]), a.values[kind]) << i;
    }
  for (const TexCase& k : kTexCases) {
    SCOPED_TRACE(testing::Message() << k.t1 << " " << k.clock << " " << k.t2 << " " << k.w);
    for (size_t i = 0; i < s->texAnims.size(); ++i) {
      float rows[3][4];
      MdlTexAnimRows(s->texAnims[i], k.t1, k.clock, &s->texAnims[i], k.t2, k.w, rows);
      for (int j = 0; j < 12; ++j)
        EXPECT_NEAR(k.rows[i][j], rows[j / 4][j % 4], 1e-5f) << i << " " << j;
    }
  }
  // Through the update pass: texture transform i of the graphics model.
  const TexCase& k = kTexCases[0];
  MdlSetClock(k.clock);
  At(c, k.t1);
  const CIGrModel* g = IGrModelGet(c->m_grModel);
  ASSERT_GE(g->m_textureTransforms.Count(), 3u);
  for (unsigned i = 0; i < 3; ++i)
    for (int j = 0; j < 12; ++j)
      EXPECT_NEAR(k.rows[i][j], g->m_textureTransforms[i].m[j / 4][j % 4], 1e-5f) << i << " " << j;
}

// The worldgen figure's texture animations, keys read from its file: the
// rows at slot and clock times (one blended), and through the update pass.
TEST_F(Effects, FigureTextureAnimationsFromItsFile) {
  std::string  path = std::string(OV_MODELGEN_DIR) + "/models/figure.mdl";
  HModel       m    = ModelCreate(std::wstring(path.begin(), path.end()).c_str(), GrPoint3{0, 0, 0},
                                  MODEL_CREATE_DETAIL_20, nullptr);
  models.push_back(m);
  CModel*      c = ModelGet(m);
  MdlSkeleton* s = c->m_skel;
  ASSERT_TRUE(c->flags & MDLI_VALID);
  ASSERT_EQ(3u, s->texAnims.size());
  for (const TexCase& k : kFigureTexCases) {
    SCOPED_TRACE(testing::Message() << k.t1 << " " << k.clock << " " << k.t2 << " " << k.w);
    for (size_t i = 0; i < 3; ++i) {
      float rows[3][4];
      MdlTexAnimRows(s->texAnims[i], k.t1, k.clock, &s->texAnims[i], k.t2, k.w, rows);
      for (int j = 0; j < 12; ++j)
        EXPECT_NEAR(k.rows[i][j], rows[j / 4][j % 4], 1e-5f) << i << " " << j;
    }
  }
  for (const TexCase& k : kFigureTexCases) {
    if (k.w != 0)
      continue;
    SCOPED_TRACE(testing::Message() << k.t1 << " " << k.clock);
    MdlSetClock(k.clock);
    // The figure's sequence holding the time: 0 to 1 s, then 1 to 3 s.
    c->sequenceSlots[0] = MdlSlotState{0x4, (uint32_t)k.t1, k.t1 < 100000 ? 0u : 1u};
    c->flags |= MDLI_DIRTY;
    CArray<HGrModel> queue;
    ModelAnimate(m, 0, &queue, 0);
    const CIGrModel* g = IGrModelGet(c->m_grModel);
    ASSERT_GE(g->m_textureTransforms.Count(), 3u);
    for (unsigned i = 0; i < 3; ++i)
      for (int j = 0; j < 12; ++j)
        EXPECT_NEAR(k.rows[i][j], g->m_textureTransforms[i].m[j / 4][j % 4], 1e-5f) << i << " " << j;
  }
}

// Each cloud emitter takes the bone's matrix at its action point; the
// emitter of the cloud that follows no bone the placement at its point.
TEST_F(Effects, EmittersArePlacedAtTheirActionPoints) {
  CModel*      c = Make("effect.mdl");
  const float* k = kPlacement;
  ModelSetPosition(models.back(), GrPoint3{k[0], k[1], k[2]}, GrPoint3{k[3], k[4], k[5]},
                   GrPoint3{k[6], k[7], k[8]});
  ModelSetScale(models.back(), k[9]);
  ASSERT_EQ(2u, c->clouds.size());
  At(c, 0);
  for (unsigned i = 0; i < 2; ++i) {
    const GrMatrix& e = IGrCloudGet(c->clouds[i])->m_emitters[0].matrix;
    for (int j = 0; j < 12; ++j)
      EXPECT_NEAR(kEmitterRows[i][j], e.m[j / 4][j % 4], 1e-3f) << i << " " << j;
  }
}

// Visibility tracks step by step against numpy: submodels and an action
// point slot switched; the fifth track, gated by its own bit, switches on
// again after switching off (gates and applied bits are two words); the
// fourth track's objects (an unknown type, indices past the submodels,
// clouds, lights and cloths) are skipped, logged once for the file.
TEST_F(Effects, VisibilityTracksSwitchTheirObjectsUnderTheirGates) {
  LogCapture log;
  CModel*    c = Make("effect.mdl");
  for (const VisCase& k : kVisCases) {
    SCOPED_TRACE(k.t);
    At(c, k.t);
    EXPECT_EQ(k.applied, c->visibilityMask & 0x1F);
    for (unsigned i = 0; i < 4; ++i)
      EXPECT_EQ(k.shown[i], Part(c, i).enabled) << i;
    EXPECT_EQ(k.slot, c->m_actionPoints[0].enable);
    // The model's two lights at the origin: those switched on are chosen.
    uint32_t mask = 0, used = 0;
    GrLightReleaseAllSlots();
    GrLightSelect(Id(), nullptr, nullptr, Origin(), true, &mask, &used);
    EXPECT_EQ(k.lights[0] + k.lights[1], (uint32_t)__builtin_popcount(mask));
  }
  EXPECT_EQ(1, log.Count("visibility track 3"));
  EXPECT_EQ(0xFFFFFFFFu, c->visibilityGates);

  // A cleared gate switches its track off even while its state differs
  // from the initial one; set again, the track comes back on.
  At(c, 160000);
  ASSERT_TRUE(c->visibilityMask & 1);
  c->visibilityGates &= ~1u;
  At(c, 160000);
  EXPECT_FALSE(c->visibilityMask & 1);
  EXPECT_EQ(0u, Part(c, 0).enabled);
  c->visibilityGates |= 1u;
  At(c, 160000);
  EXPECT_TRUE(c->visibilityMask & 1);
  EXPECT_EQ(1u, Part(c, 0).enabled);
}

// Each chain file spawns the next at creation: eight levels of spawning
// at most, the ninth refused and logged.
TEST_F(Effects, SpawningStopsEightLevelsDeep) {
  LogCapture log;
  unsigned   before = ModelLiveCount();
  Make("chain0.mdl");
  EXPECT_EQ(before + 9, ModelLiveCount());
  EXPECT_EQ(1, log.Count("deeper than 8 spawns"));
}

// A spawn event at 0.5 s: an advance ending there leaves it, the next one,
// starting there, fires it; the spawned model is a one-shot child at the
// link key.
TEST_F(Effects, ASpawnEventFiresAtTheStartOfAnAdvanceNotAtItsEnd) {
  CModel* c           = Make("spawn_timed.mdl");
  c->sequenceSlots[0] = MdlSlotState{0, 0, 0};
  CArray<HGrModel> queue;
  ModelAnimate(models.back(), 0.5f, &queue, 0);
  EXPECT_EQ(50000u, c->sequenceSlots[0].time);
  EXPECT_EQ(0u, c->linkCount);
  ModelAnimate(models.back(), 0.1f, &queue, 0);
  ASSERT_EQ(1u, c->linkCount);
  ASSERT_EQ(1u, c->m_actionPoints[0].children.size());
  EXPECT_TRUE(ModelGet(c->m_actionPoints[0].children[0])->flags & MDLI_LINK_VALID);
}

}  // namespace
