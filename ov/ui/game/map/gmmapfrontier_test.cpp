// The frontier field against testdata/gen_frontier_cases.py (numpy, exact
// square roots; the field takes the fast square root, within 0.4 %).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "ov/ui/game/map/gmmapfrontier.h"

namespace {
#include "frontier_cases.inc"

TEST(GmMapFrontier, FalloffDerivedValues) {
  for (const FalloffCase& c : kFalloffs) {
    GmMapFalloff f;
    f.k = 1e9f;  // unlike any case, so each is stored
    ASSERT_TRUE(GmMapFrontierSetFalloff(&f, c.a, c.start, c.end, c.bias)) << c.a;
    EXPECT_FLOAT_EQ(f.k, c.k);
    EXPECT_FLOAT_EQ(f.startValue, c.m);
    EXPECT_FLOAT_EQ(f.slope, c.slope);
    EXPECT_FLOAT_EQ(f.intercept, c.intercept);
    EXPECT_FLOAT_EQ(f.endSquared, c.end * c.end);
    // Within the tolerances nothing changes.
    EXPECT_FALSE(GmMapFrontierSetFalloff(&f, c.a, c.start + 0.005f, c.end - 0.005f, c.bias + 0.00005f));
  }
  // Refused: start negative or not below end, NaN and infinite values, softness 0.
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const float refused[][4] = {{20, 500, 500, 0}, {20, 600, 500, 0}, {nan, 0, 1000, 0}, {20, nan, 1000, 0},
                              {20, 0, nan, 0},   {20, 0, 1000, nan}, {0, 0, 1000, 0},   {20, -inf, 1000, 0},
                              {20, 0, inf, 0},   {20, 0, 1e30f, 0},  {20, -10, -5, 0}};
  for (const auto& r : refused) {
    GmMapFalloff f;
    const GmMapFalloff before = f;
    EXPECT_FALSE(GmMapFrontierSetFalloff(&f, r[0], r[1], r[2], r[3])) << r[0] << " " << r[1] << " " << r[2];
    EXPECT_EQ(f.k, before.k);
    EXPECT_EQ(f.end, before.end);
  }
}

// Includes two points 400 apart (the field 0 midway for both kinds) and a
// sample on a control point (its own gradient share 0).
TEST(GmMapFrontier, Field) {
  for (const FieldCase& c : kFieldCases) {
    GmMapFalloff        f;
    const FalloffCase&  fc = kFalloffs[c.falloff];
    f.k                    = 1e9f;
    ASSERT_TRUE(GmMapFrontierSetFalloff(&f, fc.a, fc.start, fc.end, fc.bias));
    const PointSet&        set = kPointSets[c.set];
    const GmMapFieldSample s   = GmMapFrontierEvaluate(f, set.points, set.count, c.kind, c.x, c.y);
    SCOPED_TRACE(testing::Message() << "falloff " << c.falloff << " set " << c.set << " kind " << c.kind << " at "
                                    << c.x << "," << c.y);
    EXPECT_NEAR(s.value, c.value, 0.01);
    EXPECT_NEAR(s.other, c.other, 0.01 + 0.01 * c.other);
    EXPECT_NEAR(s.gx, c.gx, 1e-5 + 0.02 * std::fabs(c.gx));
    EXPECT_NEAR(s.gy, c.gy, 1e-5 + 0.02 * std::fabs(c.gy));
  }
  // Midway between a faction-0 and a faction-1 location the sides balance.
  GmMapFalloff f;
  GmMapFrontierSetFalloff(&f, 20, 500, 1000, 0);
  for (int32_t kind = 0; kind < 2; ++kind)
    EXPECT_NEAR(GmMapFrontierEvaluate(f, kPointSets[0].points, 2, kind, 200, 0).value, 0.0f, 1e-6f) << kind;
}

TEST(GmMapFrontier, Raster) {
  GmMapFalloff f;
  ASSERT_TRUE(GmMapFrontierSetFalloff(&f, 1, 0, 999, 0));
  ASSERT_TRUE(GmMapFrontierSetFalloff(&f, 1, 0, 1000, 0));
  for (const RasterCase& c : kRasterCases) {
    const PointSet& set = kPointSets[c.set];
    GmMapRaster     r;
    ASSERT_TRUE(GmMapFrontierRaster(f, set.points, set.count, 25, &r)) << c.set;
    EXPECT_FLOAT_EQ(r.x0, c.x0);
    EXPECT_FLOAT_EQ(r.y0, c.y0);
    EXPECT_FLOAT_EQ(r.x1, c.x1);
    EXPECT_FLOAT_EQ(r.y1, c.y1);
    EXPECT_EQ(r.nx, c.nx) << c.set;
    EXPECT_EQ(r.ny, c.ny) << c.set;
  }
  // No points, NaN or infinite coordinates, a raster too large: no frontier
  // (a NaN cell count would loop without end).
  const float       nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  GmMapControlPoint bad[][2] = {{{1, 0, nan, 0}, {2, 1, 400, 0}},
                                {{1, 0, 0, 0}, {2, 1, 0, nan}},
                                {{1, 0, inf, 0}, {2, 1, 400, 0}},
                                {{1, 0, -3e38f, 0}, {2, 1, 3e38f, 0}},
                                {{1, 0, -1e7f, 0}, {2, 1, 1e7f, 0}}};
  for (const auto& pts : bad) {
    GmMapRaster r{1, 1, 1, 1, 1, 1};
    EXPECT_FALSE(GmMapFrontierRaster(f, pts, 2, 25, &r)) << pts[0].x << " " << pts[1].y;
    EXPECT_EQ(r.nx + r.ny, 0u);
  }
  GmMapRaster r;
  EXPECT_FALSE(GmMapFrontierRaster(f, kPointSets[0].points, 0, 25, &r));
  EXPECT_FALSE(GmMapFrontierRaster(f, kPointSets[0].points, 2, nan, &r));
  EXPECT_FALSE(GmMapFrontierRaster(f, kPointSets[0].points, 2, 0, &r));
}

}  // namespace

namespace {
// Every chain well formed: links both ways, walked from its hook to its end
// or back round; every node on exactly one chain.
std::vector<std::vector<uint32_t>> Chains(const GmMapChains& c) {
  std::vector<std::vector<uint32_t>> chains;
  std::vector<int>                   seen(c.nodes.Count(), 0);
  for (uint32_t h = 0; h < c.hooks.Count(); ++h) {
    std::vector<uint32_t> chain;
    uint32_t              k = c.hooks[h];
    do {
      EXPECT_EQ(seen[k]++, 0) << k;
      chain.push_back(k);
      const uint32_t next = c.nodes[k].next;
      if (next != GM_MAP_CHAIN_NONE) {
        EXPECT_EQ(c.nodes[next].prev, k);
      }
      k = next;
    } while (k != GM_MAP_CHAIN_NONE && k != c.hooks[h] && chain.size() <= c.nodes.Count());
    chains.push_back(chain);
  }
  for (uint32_t k = 0; k < c.nodes.Count(); ++k)
    EXPECT_EQ(seen[k], 1) << "node " << k << " on no chain or on two";
  return chains;
}

// Two opposed locations 410 apart (so no sample lies on the midline): one
// straight chain along the midline x = 205, each step one cell.
TEST(GmMapFrontier, TraceOpposedPair) {
  GmMapFalloff f;
  GmMapFrontierSetFalloff(&f, 20, 500, 1000, 0);
  const PointSet set{2, {{1, 0, 0, 0}, {2, 1, 410, 0}}};
  GmMapRaster    r;
  ASSERT_TRUE(GmMapFrontierRaster(f, set.points, set.count, 25, &r));
  for (int32_t kind = 0; kind < 2; ++kind) {
    GmMapChains c;
    GmMapFrontierTrace(f, set.points, set.count, kind, r, 25, &c);
    const auto chains = Chains(c);
    ASSERT_EQ(chains.size(), 1u) << kind;
    ASSERT_GT(chains[0].size(), 50u);
    for (size_t i = 0; i < chains[0].size(); ++i) {
      const GmMapChainNode& n = c.nodes[chains[0][i]];
      // Near the edge of both reaches the values are small and the fast
      // square root's error moves the crossing by up to a unit or two.
      EXPECT_NEAR(n.x, 205.0f, std::fabs(n.y) < 900 ? 0.5f : 2.0f) << i << " at y " << n.y;
      EXPECT_LT(std::fabs(n.y), 1000.0f);
      // The field's vector points away from the kind's own location, so the
      // ribbon (offset against it) lies toward it.
      EXPECT_GT(kind == 0 ? n.gx : -n.gx, 0.0f) << i;
      if (i) {
        EXPECT_NEAR(std::fabs(n.y - c.nodes[chains[0][i - 1]].y), 25.0f, 0.01f) << i;
      }
    }
  }
}

// A lone location: the value never changes sign, no chain.
TEST(GmMapFrontier, TraceLonePoint) {
  GmMapFalloff f;
  GmMapFrontierSetFalloff(&f, 20, 500, 1000, 0);
  GmMapRaster r;
  ASSERT_TRUE(GmMapFrontierRaster(f, kPointSets[1].points, 1, 25, &r));
  GmMapChains c;
  GmMapFrontierTrace(f, kPointSets[1].points, 1, 0, r, 25, &c);
  EXPECT_EQ(c.nodes.Count(), 0u);
  EXPECT_EQ(c.hooks.Count(), 0u);
}
}  // namespace

namespace {
#include "frontier_contours.inc"

float Nearest(const float (*verts)[2], uint32_t count, float x, float y) {
  float best = std::numeric_limits<float>::infinity();
  for (uint32_t i = 0; i < count; ++i)
    best = std::fmin(best, std::hypot(verts[i][0] - x, verts[i][1] - y));
  return best;
}

// Every intercept lies on scikit-image's zero contour of the same samples
// (exact square roots there, the fast one here, within 0.4 %: where the
// field is shallow that moves a crossing by units): within `near` where
// the other side's influence is above 0.05 and `far` elsewhere, and nine in
// ten within `near`.
void CheckAgainstContours(const GmMapControlPoint* points, uint32_t count, const float (*verts[2])[2],
                          const uint32_t counts[2], float near, float far) {
  GmMapFalloff f;
  GmMapFrontierSetFalloff(&f, 20, 500, 1000, 0);
  GmMapRaster r;
  ASSERT_TRUE(GmMapFrontierRaster(f, points, count, 25, &r));
  for (int32_t kind = 0; kind < 2; ++kind) {
    GmMapChains c;
    GmMapFrontierTrace(f, points, count, kind, r, 25, &c);
    Chains(c);
    ASSERT_GT(c.nodes.Count(), 0u);
    uint32_t close = 0;
    for (uint32_t i = 0; i < c.nodes.Count(); ++i) {
      const GmMapChainNode& n = c.nodes[i];
      const float           d = Nearest(verts[kind], counts[kind], n.x, n.y);
      EXPECT_LT(d, n.other > 0.05f ? near : far) << "kind " << kind << " node " << i << " at " << n.x << "," << n.y;
      close += d < near;
    }
    EXPECT_GT(close * 10, c.nodes.Count() * 9) << kind;
  }
}

TEST(GmMapFrontier, TraceMatchesContours) {
  {
    const float (*verts[2])[2] = {kPairContour0, kPairContour1};
    const uint32_t counts[2]    = {kPairContour0Count, kPairContour1Count};
    CheckAgainstContours(kPairPoints, 2, verts, counts, 0.5f, 2.0f);
  }
  {
    const float (*verts[2])[2] = {kManyContour0, kManyContour1};
    const uint32_t counts[2]    = {kManyContour0Count, kManyContour1Count};
    // A dozen points up to 3,000 apart: shallow fields between far
    // locations, where the fast square root moves crossings by up to 6.5.
    CheckAgainstContours(kManyPoints, sizeof(kManyPoints) / sizeof(kManyPoints[0]), verts, counts, 8.0f, 8.0f);
  }
}
}  // namespace

namespace {
void Line(GmMapChains* out, uint32_t count, float step, float gx, const float* others) {
  GmMapChains& c = *out;
  c.nodes.Clear();
  c.hooks.Clear();
  for (uint32_t i = 0; i < count; ++i)
    c.nodes.Add(GmMapChainNode{i ? i - 1 : GM_MAP_CHAIN_NONE, i + 1 < count ? i + 1 : GM_MAP_CHAIN_NONE, 100.0f,
                               i * step, gx, 0, others ? others[i] : 1.0f});
  c.hooks.Add(0u);
}

// A straight chain up x = 100 with the field's vector along +x: the ribbon
// lies 32 units toward -x, u grows by step / 32 times the texture scale.
TEST(GmMapFrontier, RibbonVertices) {
  const float      others[4] = {1.0f, 0.175f, 0.1f, 0.0f};
  GmMapChains      c;
  Line(&c, 4, 25, 0.5f, others);
  CArray<GmMapRibbonGeoset*> g;
  GmMapFrontierBuildRibbons(c, 0.5f, 0.17f, 0.18f, &g);
  ASSERT_EQ(g.Count(), 1u);
  // Pairs (0,1) and (1,2) drawn in one strip; (2,3) both transparent.
  ASSERT_EQ(g[0]->vertices.Count(), 6u);
  const struct {
    float    x, y, u, v;
    uint32_t alpha;
  } want[] = {{68, 0, 0, 1, 255},        {100, 0, 0, 0, 255},     {68, 25, 0.390625f, 1, 127},
              {100, 25, 0.390625f, 0, 127}, {68, 50, 0.78125f, 1, 0}, {100, 50, 0.78125f, 0, 0}};
  for (uint32_t i = 0; i < 6; ++i) {
    const GmMapRibbonVertex& v = g[0]->vertices[i];
    EXPECT_FLOAT_EQ(v.x, want[i].x) << i;
    EXPECT_FLOAT_EQ(v.y, want[i].y) << i;
    EXPECT_EQ(v.z, 0.0f);
    EXPECT_FLOAT_EQ(v.u, want[i].u) << i;
    EXPECT_EQ(v.v, want[i].v) << i;
    EXPECT_EQ(v.color, want[i].alpha << 24 | 0xFFFFFFu) << i;
  }
  const uint16_t idx[] = {0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5};
  ASSERT_EQ(g[0]->indices.Count(), 12u);
  for (uint32_t i = 0; i < 12; ++i)
    EXPECT_EQ(g[0]->indices[i], idx[i]) << i;
  GmMapFrontierFreeRibbons(&g);

  // All transparent: no geoset. A vector of no length: no offset, finite.
  const float none[3] = {0, 0, 0};
  Line(&c, 3, 25, 0, none);
  GmMapFrontierBuildRibbons(c, 0.5f, 0.17f, 0.18f, &g);
  EXPECT_EQ(g.Count(), 0u);
  Line(&c, 3, 25, 0, nullptr);
  GmMapFrontierBuildRibbons(c, 0.5f, 0.17f, 0.18f, &g);
  ASSERT_EQ(g.Count(), 1u);
  for (uint32_t i = 0; i < g[0]->vertices.Count(); ++i) {
    EXPECT_EQ(g[0]->vertices[i].x, 100.0f);
    EXPECT_TRUE(std::isfinite(g[0]->vertices[i].u));
  }
  GmMapFrontierFreeRibbons(&g);
}

// A chain of 40,000 nodes makes 80,000 vertices: two geosets, each within
// the 16-bit indices' 65,536, every index inside its own geoset.
TEST(GmMapFrontier, LongRibbonsSplit) {
  GmMapChains c;
  Line(&c, 40000, 25, 1, nullptr);
  CArray<GmMapRibbonGeoset*> g;
  GmMapFrontierBuildRibbons(c, 0.5f, 0.17f, 0.18f, &g);
  ASSERT_EQ(g.Count(), 2u);
  uint32_t quads = 0;
  for (uint32_t k = 0; k < g.Count(); ++k) {
    const GmMapRibbonGeoset& s = *g[k];
    EXPECT_LE(s.vertices.Count(), (uint32_t)GM_MAP_RIBBON_MAX_VERTICES);
    for (uint32_t i = 0; i < s.indices.Count(); ++i)
      ASSERT_LT(s.indices[i], s.vertices.Count()) << k << " " << i;
    quads += s.indices.Count() / 6;
  }
  EXPECT_EQ(quads, 39999u);  // every pair drawn once
  GmMapFrontierFreeRibbons(&g);
}
}  // namespace
