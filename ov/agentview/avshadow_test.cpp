// Agent shadows over the graphics recording back end and the map overlay
// doubles. Expected greys, blob sizes and fade steps come from
// testdata/gen_shadow_cases.py.
#include <array>
#include <cstdio>
#include <set>
#include <string>

#include "ov/agentview/avshadow.h"
#include "ov/agentview/testing/avtestview.h"

using namespace avdouble;

namespace {

constexpr uint32_t CAPS_RENDER_TARGET = 0x80000;

struct AvShadowTest : AvFixture {
  std::vector<HShadow> shadows;
  std::vector<HModel>  models;
  void SetUp() override {
    AvFixture::SetUp();
    GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_CAPS, CAPS_RENDER_TARGET);
    AvShadowSetQuality(2);
  }
  void TearDown() override {
    for (HShadow s : shadows)
      HandleClose(s);
    for (HModel m : models)
      HandleClose(m);
    AvShadowSetQuality(2);
    AvFixture::TearDown();
  }
  HShadow Make(float x, float y, bool pinned = false, float radius = 10, float scale = 1) {
    NextModel().radius[0] = radius;
    NextModel().scale     = scale;
    HModel m              = ModelCreate(L"shadowed", {x, y, 0}, 2, nullptr);
    models.push_back(m);
    HShadow s = AvShadowCreate(m, {x, y, 0}, pinned);
    shadows.push_back(s);
    return s;
  }
  bool Step(size_t i, float x, float y, float seconds, float camera = 100) {
    bool rendered = false;
    AvShadowUpdate(shadows[i], models[i], {x, y, 0}, 0, seconds, 1.0f, camera, &rendered);
    return rendered;
  }
  // The grey of the last colour given to an overlay (0 when none).
  static int LastGrey() {
    int grey = -1;
    for (const std::string& c : g_overlayCalls) {
      unsigned id, argb;
      if (std::sscanf(c.c_str(), "tint %u %X", &id, &argb) == 2) {
        EXPECT_EQ(argb >> 24, 255u);
        EXPECT_EQ(argb & 0xFF, argb >> 8 & 0xFF);
        EXPECT_EQ(argb & 0xFF, argb >> 16 & 0xFF);
        grey = (int)(argb & 0xFF);
      }
    }
    return grey;
  }
  static bool Called(const char* prefix) {
    for (const std::string& c : g_overlayCalls)
      if (c.rfind(prefix, 0) == 0)
        return true;
    return false;
  }
};

// At quality 2 only the shadow nearest the focus has the one texture;
// walking past another swaps it with a 0.25-s fade out, the swap at the end
// of the update and a 0.25-s fade in.
TEST_F(AvShadowTest, QualityTwoSwapsTheTextureToTheNearest) {
  EXPECT_EQ(AvShadowTextureCount(), 1u);
  Make(100, 0);
  Make(300, 0);
  Make(500, 0);
  // The first made took the free texture; the proximity step keeps it.
  AvShadowUpdateProximity(0);
  EXPECT_EQ(AvShadowTransitionCount(), 0u);
  EXPECT_EQ(AvShadowGetGroup(shadows[0]), 0);
  EXPECT_EQ(AvShadowGetGroup(shadows[1]), -1);
  EXPECT_TRUE(Step(0, 100, 0, 0.01f));
  EXPECT_FALSE(Step(1, 300, 0, 0.01f));
  EXPECT_TRUE(Called("rect "));  // the rendered shadow's overlay, layer flags 5
  for (const std::string& c : g_overlayCalls) {
    if (c.rfind("rect ", 0) == 0) {
      EXPECT_EQ(c.substr(c.size() - 4), " 1 5");
    }
  }

  // The third walks to the focus: the first and the third fade out.
  Step(2, 20, 0, 0);
  AvShadowUpdateProximity(0);
  EXPECT_EQ(AvShadowTransitionCount(), 2u);
  // {fade of the shadows after each 0.1-s frame}
  const float fadeOut[] = {0.6f, 0.2f, 0.0f};
  for (float expected : fadeOut) {
    Step(0, 100, 0, 0.1f);
    Step(2, 20, 0, 0.1f);
    EXPECT_FLOAT_EQ(AvShadowGetFade(shadows[0]), expected);
    EXPECT_FLOAT_EQ(AvShadowGetFade(shadows[2]), expected);
    if (expected > 0) {
      AvShadowFinishTransitions();  // not yet: the fade-out runs
      EXPECT_EQ(AvShadowGetGroup(shadows[2]), -1);
    }
  }
  AvShadowFinishTransitions();
  EXPECT_EQ(AvShadowTransitionCount(), 0u);
  EXPECT_EQ(AvShadowGetGroup(shadows[0]), -1);
  EXPECT_EQ(AvShadowGetGroup(shadows[2]), 0);
  const float fadeIn[] = {0.4f, 0.8f, 1.0f};
  for (float expected : fadeIn) {
    Step(0, 100, 0, 0.1f);
    EXPECT_TRUE(Step(2, 20, 0, 0.1f));
    EXPECT_FLOAT_EQ(AvShadowGetFade(shadows[0]), expected);
    EXPECT_FLOAT_EQ(AvShadowGetFade(shadows[2]), expected);
  }
  // Settled: a new proximity step changes nothing.
  AvShadowUpdateProximity(0);
  EXPECT_EQ(AvShadowTransitionCount(), 0u);
}

// The focus agent's shadow sorts first (key 0) wherever it stands.
TEST_F(AvShadowTest, FocusShadowIsAlwaysFirst) {
  Make(50, 0);
  Make(4000, 0, true);  // the focus, pinned: assigned at once
  EXPECT_EQ(AvShadowGetGroup(shadows[1]), 0);
  EXPECT_EQ(AvShadowGetGroup(shadows[0]), -1);
  AvShadowUpdateProximity(0);  // the other is nearer the origin
  EXPECT_EQ(AvShadowTransitionCount(), 0u);
}

// A model too big for a rendered shadow keeps a blob of at most 150; blob
// sizes are scale x radius x 0.75.
TEST_F(AvShadowTest, BlobSizes) {
  AvShadowSetQuality(4);
  struct Case {
    float radius, scale;
    float size;
  } cases[] = {{200, 1, 150}, {40, 1, 30}, {40, 1.5f, 45}, {100, 2, 150}, {10, 0.5f, 3.75f}};
  for (const Case& c : cases) {
    g_overlayCalls.clear();
    HShadow s = Make(0, 0, false, c.radius, c.scale);
    bool    tooBig = c.radius * c.scale >= 150;
    if (tooBig) {
      EXPECT_EQ(AvShadowGetGroup(s), -1) << c.radius;
      ASSERT_FALSE(g_overlayCalls.empty());
      char expected[64];
      std::snprintf(expected, sizeof(expected), " %g 1 10", c.size);
      EXPECT_NE(g_overlayCalls[0].find(expected), std::string::npos) << g_overlayCalls[0];
    }
  }
  // A blob made later (no texture left) has the same size rule.
  AvShadowSetQuality(0);
  g_overlayCalls.clear();
  Make(0, 0, false, 40, 1.5f);
  ASSERT_FALSE(g_overlayCalls.empty());
  EXPECT_NE(g_overlayCalls[0].find(" 45 1 10"), std::string::npos) << g_overlayCalls[0];
}

// Shadows fade linearly from 1,000 units to 1,500 (2,500 with the wide
// shadow preference); the grey of the default light is 128 at full.
TEST_F(AvShadowTest, DistanceFade) {
  AvShadowSetQuality(0);
  Make(0, 0);
  struct Case {
    float distance;
    bool  wide;
    int   grey;
  } cases[] = {
      {0, false, 128},    {1000, false, 128}, {1250, false, 64}, {1400, false, 26},  {1500, false, 0},
      {1600, false, 0},   {1750, false, 0},   {2000, false, 0},  {2500, false, 0},   {0, true, 128},
      {1000, true, 128},  {1250, true, 106},  {1400, true, 94},  {1500, true, 85},   {1600, true, 77},
      {1750, true, 64},   {2000, true, 43},   {2500, true, 0},
  };
  for (const Case& c : cases) {
    g_shadowPref = c.wide ? 4 : 2;
    g_overlayCalls.clear();
    Step(0, 0, 0, 0.01f, c.distance);
    EXPECT_EQ(LastGrey(), c.grey) << c.distance << " " << c.wide;
    EXPECT_EQ(Called("hide "), c.grey == 0) << c.distance;
  }
  EXPECT_EQ(AvShadowDistanceMax(), 2500.0f);
  g_shadowPref = 3;
  EXPECT_EQ(AvShadowDistanceMax(), 1500.0f);
}

// Without render targets every level behaves as level 1: blobs only.
TEST_F(AvShadowTest, NoRenderTargetsIsLevelOne) {
  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_CAPS, 0);
  for (uint32_t level : {2u, 3u, 4u}) {
    AvShadowSetQuality(level);
    EXPECT_EQ(AvShadowGetQuality(), level);
    EXPECT_EQ(AvShadowTextureCount(), 0u);
    HShadow s = Make(10, 0, true);
    EXPECT_EQ(AvShadowGetGroup(s), -1);
    EXPECT_FALSE(Step(shadows.size() - 1, 10, 0, 0.01f));
  }
  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_CAPS, CAPS_RENDER_TARGET);
  const uint32_t counts[] = {0, 0, 1, 9, 32};
  for (uint32_t level = 0; level < 5; ++level) {
    AvShadowSetQuality(level);
    EXPECT_EQ(AvShadowTextureCount(), counts[level]) << level;
  }
}

// A stored shadow preference above 4 (an old or damaged profile) is taken
// as 4, logged, not fatal.
TEST_F(AvShadowTest, QualityAboveFourIsFour) {
  AvLogCapture log;
  AvShadowSetQuality(5);
  EXPECT_EQ(AvShadowGetQuality(), 4u);
  EXPECT_EQ(AvShadowTextureCount(), 32u);
  EXPECT_TRUE(log.Has(L"quality 5 taken as 4"));
  AvSetShadowPref(0, 0xFFFFFFFF);
  EXPECT_EQ(AvGetShadowPref(0), 4u);
}

// A shadow faded out (the end of a death) stays hidden until it is made
// steady again with 0.
TEST_F(AvShadowTest, FadedOutStaysHiddenUntilSteady) {
  AvShadowSetQuality(0);
  HShadow s = Make(0, 0);
  AvShadowFade(s, 5.0f);
  // {seconds, grey}: v = fade while it runs (0.6 after 2 s: 77), then 0.
  struct Case {
    float seconds;
    int   grey;
  } cases[] = {{2.0f, 77}, {2.0f, 26}, {1.0f, 0}, {1.0f, 0}, {10.0f, 0}};
  for (const Case& c : cases) {
    g_overlayCalls.clear();
    Step(0, 0, 0, c.seconds);
    EXPECT_EQ(LastGrey(), c.grey) << c.seconds;
  }
  AvShadowFade(s, 0);
  g_overlayCalls.clear();
  Step(0, 0, 0, 0.1f);
  EXPECT_EQ(LastGrey(), 128);
  EXPECT_TRUE(Called("show "));
}

// Closing a shadow returns its texture; the next shadow made takes it.
TEST_F(AvShadowTest, ClosingReturnsTheTexture) {
  HShadow a = Make(10, 0);
  EXPECT_EQ(AvShadowGetGroup(a), 0);
  HShadow b = Make(20, 0);
  EXPECT_EQ(AvShadowGetGroup(b), -1);
  Step(0, 10, 0, 0.01f);
  int live = g_overlays;
  HandleClose(a);
  shadows.erase(shadows.begin());
  EXPECT_EQ(g_overlays, live - 1);
  HShadow c = Make(30, 0);
  EXPECT_EQ(AvShadowGetGroup(c), 0);
  // A quality change takes every texture back: all blobs.
  AvShadowSetQuality(3);
  EXPECT_EQ(AvShadowGetGroup(c), -1);
  AvShadowUpdateProximity(0);
  EXPECT_EQ(AvShadowTransitionCount(), 2u);
}

// The rendered shadow is drawn from the sun alone: its draws' view and
// projection are the same whatever camera the frame has set (the graphics
// layer multiplies a new projection onto the top), and the camera's come
// back after the pass.
TEST_F(AvShadowTest, RenderedShadowIgnoresTheCamerasTransforms) {
  Make(100, 0);
  using Matrices = std::array<float, 32>;
  std::vector<Matrices> drawn;
  DdiRec::SetHook([&](const DdiRec::Record& r) {
    if (r.code != DDI_CMD_DRAW_BATCH)
      return;
    auto matrices = DdiSlot<void (*)(uint32_t, float*, float*, float*)>(*DdiRec::Callbacks(r.deviceId), 38);
    for (size_t i = 4; i + 1 < r.words.size(); i += r.words[i] / 4) {
      if (r.words[i + 1] != DDI_CMD_DRAW_GEOSET && r.words[i + 1] != DDI_CMD_DRAW_DYNAMIC)
        continue;
      Matrices m;
      float    eye[3];
      matrices(r.words[i + 5], m.data(), m.data() + 16, eye);
      drawn.push_back(m);
    }
  });
  auto pass = [&](bool camera) {
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    if (camera) {
      GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 5000.0f, 1.25f, GR_PERSPECTIVE_HORIZONTAL);
      GrTransformLookAt(GR_TRANSFORM_VIEW, {-400, -300, -500}, {100, 0, 0}, {0, 0, -1});
    }
    const GrMatrix projection = *GrTransformGetMatrix(GR_TRANSFORM_PROJECTION);
    const GrMatrix view       = *GrTransformGetMatrix(GR_TRANSFORM_VIEW);
    drawn.clear();
    EXPECT_TRUE(Step(0, 100, 0, 0.01f));
    EXPECT_EQ(0, memcmp(&projection, GrTransformGetMatrix(GR_TRANSFORM_PROJECTION), sizeof(GrMatrix)));
    EXPECT_EQ(0, memcmp(&view, GrTransformGetMatrix(GR_TRANSFORM_VIEW), sizeof(GrMatrix)));
    return drawn;
  };
  const std::vector<Matrices> plain = pass(false), seen = pass(true);
  DdiRec::SetHook(nullptr);
  GrTransformIdentity(GR_TRANSFORM_PROJECTION);
  GrTransformIdentity(GR_TRANSFORM_VIEW);
  // The silhouette and the copy into the shadow's texture.
  ASSERT_EQ(plain.size(), 2u);
  ASSERT_EQ(seen.size(), plain.size());
  for (size_t d = 0; d < plain.size(); ++d)
    for (size_t k = 0; k < 32; ++k)
      EXPECT_NEAR(seen[d][k], plain[d][k], 1e-6f * (1 + std::fabs(plain[d][k]))) << d << " " << k;
}

// The rendered shadow's overlay, made at its first update (a rectangle of
// layer flags 5), takes the shadow's colour in that update, before the map
// first draws it (a new overlay is white).
TEST_F(AvShadowTest, ANewOverlayIsColouredBeforeItIsDrawn) {
  Make(100, 0);
  auto step = [&](float seconds) {
    g_overlayCalls.clear();
    Step(0, 100, 0, seconds);
    std::set<int> made, tinted;
    for (const std::string& c : g_overlayCalls) {
      int      id = 0;
      unsigned layers = 0, flags = 0;
      float    f[4];
      if (std::sscanf(c.c_str(), "create %d %g %u %u", &id, &f[0], &layers, &flags) == 4) {
        EXPECT_EQ(flags, 10u);
        made.insert(id);
      } else if (std::sscanf(c.c_str(), "rect %d %g %g %g %g %u %u", &id, &f[0], &f[1], &f[2], &f[3], &layers,
                             &flags) == 7) {
        EXPECT_EQ(flags, 5u);
        made.insert(id);
      } else if (std::sscanf(c.c_str(), "tint %d", &id) == 1) {
        tinted.insert(id);
      }
    }
    for (int id : made)
      EXPECT_TRUE(tinted.count(id)) << "overlay " << id << " drawn before its colour";
    return made.size();
  };
  EXPECT_EQ(step(0.01f), 1u);  // the rendered shadow's
  EXPECT_EQ(step(0.01f), 0u);
}

}  // namespace
