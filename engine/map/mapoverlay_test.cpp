// Map overlays without an open map (their geometry stays empty): shapes and
// their limits, rebuild marks, layer parameters, the layers' texture
// transforms and alpha, and overlays outliving their list; then a circle on
// the coast world's terrain.
#include "engine/map/mapoverlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/rtl/propctx.h"
#include "engine/gr/grtest.h"
#include "engine/map/mapdata.h"
#include "engine/map/mapkinds.h"
#include "engine/map/maptest.h"
#include "engine/map/terrain.h"
#include "engine/map/terrain/trnquery.h"
#include "engine/map/terrain/trnterrain.h"

namespace {

struct MapOverlayTest : GrFixture {
  void SetUp() override {
    GrFixture::SetUp();
    list = MapOverlayListCreate();
  }
  void TearDown() override {
    MapOverlayListDestroy(list);
    GrFixture::TearDown();
  }
  void Render(float elapsed = 0.1f) {
    CArray<HGrModel> models;
    MapOverlayRenderAll(list, elapsed, &models);
    EXPECT_EQ(models.Count(), 0u);  // no map: no geometry
  }
  // The texture coordinates of a world point through a layer's transform.
  static GrPoint2 Tex(const HMapOverlayRec* o, uint32_t layer, double t, float x, float y) {
    GrMatrix m;
    MapOverlayLayerTransform(o, layer, t, &m);
    return {m.m[0][0] * x + m.m[0][1] * y + m.m[0][3], m.m[1][0] * x + m.m[1][1] * y + m.m[1][3]};
  }
  MapOverlayList* list = nullptr;
};

TEST_F(MapOverlayTest, ShapesAndTheirLimits) {
  HMapOverlay small = MapOverlayCreateIn(list, 0.5f, 0, nullptr, nullptr);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->radius, 1.0f);
  EXPECT_EQ(small->rect.x0, -1.0f);
  EXPECT_EQ(small->rect.y1, 1.0f);
  EXPECT_EQ(small->texScale[0], 0.5f);
  EXPECT_TRUE(small->flags & MAP_OVERLAY_CIRCLE);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (MathRect r : {MathRect{0, 0, 0, 5}, MathRect{0, 0, 5, -1}, MathRect{nan, 0, 1, 1}})
    EXPECT_FALSE(MapOverlayCreateRectIn(list, r, 0, nullptr, nullptr));
  EXPECT_FALSE(MapOverlayCreateIn(list, nan, 0, nullptr, nullptr));

  HMapOverlay narrow = MapOverlayCreateRectIn(list, MathRect{0, 0, 0.5f, 2}, 0, nullptr, nullptr);
  ASSERT_TRUE(narrow);
  EXPECT_EQ(narrow->rect.x1, 1.0f);
  EXPECT_FLOAT_EQ(narrow->radius, 0.5f * std::sqrt(5.0f));
  EXPECT_EQ(narrow->texScale[0], 1.0f);
  EXPECT_EQ(narrow->texScale[1], -0.5f);
  EXPECT_FALSE(narrow->flags & MAP_OVERLAY_CIRCLE);

  // Scales must lie in (0, 1]; the factor is their inverse.
  for (float s : {0.0f, -1.0f, 1.5f, nan})
    MapOverlaySetScale(narrow, s);
  EXPECT_EQ(narrow->scale, 1.0f);
  MapOverlaySetScale(narrow, 0.5f);
  EXPECT_EQ(narrow->scale, 2.0f);

  // Reshaping: a radius is not raised to 1 but must lie above 0.
  for (float s : {0.0f, -2.0f, nan})
    MapOverlaySetRadius(narrow, s);
  EXPECT_FALSE(narrow->flags & MAP_OVERLAY_CIRCLE);
  MapOverlaySetRadius(narrow, 0.25f);
  EXPECT_TRUE(narrow->flags & MAP_OVERLAY_CIRCLE);
  EXPECT_EQ(narrow->radius, 0.25f);
  EXPECT_EQ(narrow->texScale[0], 2.0f);
  MapOverlaySetRect(narrow, MathRect{0, 0, 0, 1});
  EXPECT_TRUE(narrow->flags & MAP_OVERLAY_CIRCLE);
  MapOverlaySetRect(narrow, MathRect{-1, -1, 3, 1});
  EXPECT_FALSE(narrow->flags & MAP_OVERLAY_CIRCLE);
  EXPECT_EQ(narrow->texScale[0], 0.25f);
  EXPECT_EQ(MapOverlayGetLayer(narrow, 0), nullptr);
  MapOverlayDestroy(small);
  MapOverlayDestroy(narrow);
  EXPECT_EQ(list->head, nullptr);
}

TEST_F(MapOverlayTest, RebuildsOnlyAfterChangesAndCameraMoves) {
  HMapOverlay o = MapOverlayCreateIn(list, 4, 0, nullptr, nullptr);
  Render();
  EXPECT_EQ(o->rebuilds, 1u);  // new
  MapOverlaySetPosition(o, PathPoint{10, 20, 0, 0}, GrPoint2{0, 1});
  Render();
  EXPECT_EQ(o->rebuilds, 2u);
  MapOverlaySetPosition(o, PathPoint{10, 20, 0, 7}, GrPoint2{0, 1});  // same place and direction
  Render();
  EXPECT_EQ(o->rebuilds, 2u);
  MapOverlayMarkAllDirty(list);
  Render();
  Render();
  EXPECT_EQ(o->rebuilds, 3u);
  // Hidden or fully transparent: neither rebuilt nor drawn.
  MapOverlaySetPosition(o, PathPoint{11, 20, 0, 0}, GrPoint2{0, 1});
  MapOverlayHide(o);
  Render();
  MapOverlayShow(o);
  MapOverlaySetAlpha(o, 0);
  Render();
  EXPECT_EQ(o->rebuilds, 3u);
  const uint8_t color[4] = {1, 2, 3, 255};  // blue, green, red, alpha
  MapOverlaySetColor(o, color);
  EXPECT_EQ(o->color[2], 3);
  Render();
  EXPECT_EQ(o->rebuilds, 4u);
  MapOverlayDestroy(o);
}

TEST_F(MapOverlayTest, PulseParametersAreValidatedTogether) {
  const uint32_t flags[2] = {MAP_OVERLAY_LAYER_ALPHA | MAP_OVERLAY_LAYER_SIZE, MAP_OVERLAY_LAYER_ALPHA};
  HMapOverlay    o        = MapOverlayCreateIn(list, 2, 2, nullptr, flags);
  struct Case {
    MapOverlayParam p[2];
    uint32_t        count;
    bool            accepted;
  } cases[] = {
      {{{0, 2, 1.0f}, {1, 2, 1.0f}}, 2, true},    // shared frequency
      {{{0, 2, 3.0f}}, 1, false},                 // frequencies differ
      {{{0, 0, 0.0f}, {1, 0, 0.0f}}, 2, false},   // amount 0
      {{{0, 0, 1.0f}, {1, 0, 1.0f}}, 2, true},    // amount 1
      {{{0, 5, -1.0f}}, 1, false},                // negative size frequency
      {{{0, 3, 1.5f}}, 1, false},                 // size amount above 1
      {{{0, 6, 2.0f}, {2, 0, 0.5f}}, 2, false},   // layer out of range: nothing applied
      {{{0, 7, 0.5f}}, 1, false},                 // parameter out of range
  };
  for (const Case& c : cases) {
    float before[2][MAP_OVERLAY_PARAMS];
    for (int l = 0; l < 2; ++l)
      for (uint32_t p = 0; p < MAP_OVERLAY_PARAMS; ++p)
        before[l][p] = o->layers[l].params[p];
    MapOverlaySetParam(o, c.count, c.p);
    bool changed = false;
    for (int l = 0; l < 2; ++l)
      for (uint32_t p = 0; p < MAP_OVERLAY_PARAMS; ++p)
        changed |= before[l][p] != o->layers[l].params[p];
    EXPECT_EQ(changed, c.accepted) << c.p[0].layer << " " << c.p[0].parameter << " " << c.p[0].value;
  }
  MapOverlayDestroy(o);
}

TEST_F(MapOverlayTest, TextureTransformsAndAlpha) {
  // A 4 x 2 rectangle at (10, 20) unrotated: its corners span the texture
  // once, v downwards.
  HMapOverlay rect = MapOverlayCreateRectIn(list, MathRect{0, 0, 4, 2}, 1, nullptr, nullptr);
  MapOverlaySetPosition(rect, PathPoint{10, 20, 0, 0}, GrPoint2{0, 1});
  GrPoint2 a = Tex(rect, 0, 0, 10, 20), b = Tex(rect, 0, 0, 14, 22), c = Tex(rect, 0, 0, 12, 21);
  EXPECT_NEAR(a.x, 0, 1e-5);
  EXPECT_NEAR(a.y, 1, 1e-5);
  EXPECT_NEAR(b.x, 1, 1e-5);
  EXPECT_NEAR(b.y, 0, 1e-5);
  EXPECT_NEAR(c.x, 0.5, 1e-5);
  EXPECT_NEAR(c.y, 0.5, 1e-5);

  // A rotating circle of size 2 at the origin, speed pi/2, at t = 2:
  // rows (cos pi, sin pi) give (x, y) -> (y, -x) before the scale 0.25.
  const uint32_t rotate = MAP_OVERLAY_LAYER_ROTATE | MAP_OVERLAY_LAYER_ALPHA;
  HMapOverlay    circle = MapOverlayCreateIn(list, 2, 1, nullptr, &rotate);
  MapOverlayParam speed{0, 6, 1.5707964f};
  MapOverlaySetParam(circle, 1, &speed);
  GrPoint2 d = Tex(circle, 0, 2, 2, 0);
  EXPECT_NEAR(d.x, 0.5, 1e-5);
  EXPECT_NEAR(d.y, 0.0, 1e-5);
  // Alpha pulse 0.5 at 0.5 per second: (1 - 0.5) x 255 at t = 0, 255 at 1.
  EXPECT_EQ(MapOverlayLayerAlpha(circle, 0, 0), 128);
  EXPECT_EQ(MapOverlayLayerAlpha(circle, 0, 1), 255);

  // A size pulse of amount 1 peaks at a divisor of 0: kept finite.
  const uint32_t pulse = MAP_OVERLAY_LAYER_SIZE;
  HMapOverlay    full  = MapOverlayCreateIn(list, 2, 1, nullptr, &pulse);
  MapOverlayParam amount{0, 3, 1.0f};
  MapOverlaySetParam(full, 1, &amount);
  ASSERT_EQ(full->layers[0].params[3], 1.0f);
  GrPoint2 e = Tex(full, 0, 0, 1, 1);
  EXPECT_TRUE(std::isfinite(e.x) && std::isfinite(e.y));
  MapOverlayDestroy(rect);
  MapOverlayDestroy(circle);
  MapOverlayDestroy(full);
}

TEST_F(MapOverlayTest, OverlaysOutliveTheirMap) {
  HMapOverlay a = MapOverlayCreateIn(list, 2, 0, nullptr, nullptr);
  HMapOverlay b = MapOverlayCreateRectIn(list, MathRect{0, 0, 2, 2}, 0, nullptr, nullptr);
  MapOverlayListDestroy(list);  // a new map replaces the old one
  list = MapOverlayListCreate();
  EXPECT_EQ(a->list, nullptr);
  MapOverlaySetPosition(a, PathPoint{1, 1, 0, 0}, GrPoint2{0, 1});
  MapOverlayHide(b);
  Render();
  EXPECT_EQ(a->rebuilds, 0u);
  MapOverlayDestroy(b);
  MapOverlayDestroy(a);
  // Without an open map: a detached overlay.
  HMapOverlay c = MapOverlayCreate(2, 0, nullptr, nullptr);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->list, nullptr);
  MapOverlaySetScale(c, 0.5f);
  MapOverlayDestroy(c);
  // Misuse of no overlay is refused.
  MapOverlaySetScale(nullptr, 0.5f);
  MapOverlayDestroy(nullptr);
}

// The distance in the ground plane from (x, y) to the triangle abc (0
// inside it).
double DistanceToTriangle(double x, double y, const GrPoint3* t) {
  double side[3];
  for (int k = 0; k < 3; ++k) {
    const GrPoint3& a = t[k];
    const GrPoint3& b = t[(k + 1) % 3];
    side[k]           = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
  }
  if ((side[0] >= 0 && side[1] >= 0 && side[2] >= 0) || (side[0] <= 0 && side[1] <= 0 && side[2] <= 0))
    return 0;
  double best = INFINITY;
  for (int k = 0; k < 3; ++k) {
    const GrPoint3& a  = t[k];
    const GrPoint3& b  = t[(k + 1) % 3];
    const double    ex = b.x - a.x, ey = b.y - a.y;
    const double    s  = std::clamp(((x - a.x) * ex + (y - a.y) * ey) / (ex * ex + ey * ey), 0.0, 1.0);
    best               = std::fmin(best, std::hypot(a.x + s * ex - x, a.y + s * ey - y));
  }
  return best;
}

// A circle overlay is round: its triangles are the drawn terrain's under
// its circle, none only under its square's corners, and they cover the
// circle to its rim. The terrain is settled with the camera above the
// overlay, where the triangles are a cell (96 units) or two across.
struct MapOverlayTerrainTest : GrFixture {};

TEST_F(MapOverlayTerrainTest, ACircleIsRound) {
  PropContext* previous = PropContextGet();
  PropContext* context  = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
  PropContextSet(context);
  std::vector<uint8_t> bloat = WorldgenRead("maps/bare/coast.bloat");
  MapData* map = MapDataLoad(MAP_TYPE_CLIENT, L"coast", (uint32_t)bloat.size(), bloat.data(), nullptr);
  ASSERT_TRUE(map && map->terrain);
  PropSet(PROP_SLOT_MAP, map);
  const float    cx = 1500, cy = 1500, size = 600;
  const GrPoint3 eye = {cx, cy, -3000};
  TrnTerrain*    t   = map->terrain;
  for (int i = 0; i < 400 && (t->taskMgr.m_taskCount || !t->updateMgr.m_installList.IsEmpty()); ++i)
    TerrainUpdate(t, eye, GrPoint3{cx, cy, 0}, 1);
  TerrainUpdate(t, eye, GrPoint3{cx, cy, 0}, 1);

  map->overlays = MapOverlayListCreate();
  HMapOverlay o = MapOverlayCreate(size, 0, nullptr, nullptr);
  ASSERT_TRUE(o);
  MapOverlaySetPosition(o, PathPoint{cx, cy, 0, 0}, GrPoint2{0, 1});
  CArray<HGrModel> models;
  MapOverlayRenderAll(map->overlays, 0.1f, &models);
  ASSERT_TRUE(o->geoset);
  std::vector<GrPoint3> tris(TrnGeoLastTriangles().Ptr(), TrnGeoLastTriangles().Ptr() + TrnGeoLastTriangles().Count());
  ASSERT_GT(tris.size(), 0u);
  double farthest = 0;
  for (size_t i = 0; i + 3 <= tris.size(); i += 3)
    farthest = std::fmax(farthest, DistanceToTriangle(cx, cy, &tris[i]));
  EXPECT_LE(farthest, size + 0.01);
  auto covered = [&](double x, double y) {
    for (size_t i = 0; i + 3 <= tris.size(); i += 3)
      if (DistanceToTriangle(x, y, &tris[i]) == 0)
        return true;
    return false;
  };
  for (int k = 0; k < 16; ++k) {
    const double a = k * 6.283185307179586 / 16;
    EXPECT_TRUE(covered(cx + 0.98 * size * std::cos(a), cy + 0.98 * size * std::sin(a))) << k;
  }
  // The square's corners (at 0.9 of the half side) stay bare.
  for (const float sx : {-0.9f, 0.9f})
    for (const float sy : {-0.9f, 0.9f})
      EXPECT_FALSE(covered(cx + sx * size, cy + sy * size)) << sx << " " << sy;

  MapOverlayDestroy(o);
  PropSet(PROP_SLOT_MAP, nullptr);
  MapDataDestroy(map);
  PropContextSet(previous);
  PropContextDestroy(context);
}

}  // namespace
