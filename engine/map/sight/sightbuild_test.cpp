// The line-of-sight build: built scenes answer segments and swept spheres as
// numpy's brute force over all placements does (gen_sightbuild.py), the
// tree's filling and splitting rules, placements across a split, and the
// placements left out (singular transforms, solids of too many planes,
// solids without corners), mirrored placements, bounds of zero area, and
// the props and ground cover that become placements.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/map/mapchunk.h"
#include "engine/map/sight.h"
#include "engine/map/sight/sightbuild.h"
#include "engine/map/sight/sightint.h"
#include "sightbuild.inc"

namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE*                f = fopen(path.c_str(), "rb");
  if (!f)
    return bytes;
  uint8_t buf[65536];
  size_t  n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0)
    bytes.insert(bytes.end(), buf, buf + n);
  fclose(f);
  return bytes;
}

struct Reader {
  const std::vector<uint8_t>& b;
  size_t                      at = 0;
  uint32_t U() { uint32_t v = MapGet32(&b[at]); at += 4; return v; }
  float    F() { float v = MapGetFloat(&b[at]); at += 4; return v; }
};

SightBuildSolid Cube(float h, uint32_t flags = 0xC) {
  return {flags, {{1, 0, 0, -h}, {-1, 0, 0, -h}, {0, 1, 0, -h}, {0, -1, 0, -h}, {0, 0, 1, -h}, {0, 0, -1, -h}}};
}

// A prism of n sides about the z axis (radius r, half height h).
SightBuildSolid Prism(uint32_t n, float r, float h) {
  SightBuildSolid s{0xC, {}};
  for (uint32_t i = 0; i < n; ++i) {
    double a = 2 * 3.14159265358979323846 * (i + 0.5) / n;
    s.planes.push_back({(float)cos(a), (float)sin(a), 0, -r});
  }
  s.planes.push_back({0, 0, 1, -h});
  s.planes.push_back({0, 0, -1, -h});
  return s;
}

// Upright (model axes on the world's): forward (0, 1, 0), up (0, 0, -1).
SightBuildPlacement At(float x, float y, float scale = 1, uint32_t model = 0, uint32_t key = 0xFFFFFFFF) {
  return {model, {x, y, 0}, {0, 1, 0}, {0, 0, -1}, scale, key};
}

const MathRect kMap{0, 0, 1024, 1024};

// Whether the subtree of a node lists the placement.
bool Holds(const std::vector<SightBuildNodeInfo>& nodes, int32_t node, uint32_t placement) {
  if (node < 0)
    return false;
  const SightBuildNodeInfo& n = nodes[(size_t)node];
  for (uint32_t q : n.placements)
    if (q == placement)
      return true;
  return Holds(nodes, n.low, placement) || Holds(nodes, n.high, placement);
}

std::vector<uint8_t> Build(const MathRect& rect, const std::vector<SightBuildModel>& models,
                           const std::vector<SightBuildPlacement>& placements, SightBuildStats* stats = nullptr) {
  CArray<uint8_t> out;
  SightBuildChunk(rect, models, placements, &out, stats);
  return std::vector<uint8_t>(out.Ptr(), out.Ptr() + out.Count());
}

Sight* Load(const MathRect& rect, const std::vector<uint8_t>& bytes) {
  return SightCreateFromData(rect, rect, (uint32_t)bytes.size(), bytes.data());
}

TEST(SightBuild, BuiltScenesEqualNumpysBruteForce) {
  for (const char* scene : kSightBuildScenes) {
    std::string          dir = OV_SIGHTBUILD_DIR "/";
    std::vector<uint8_t> in  = ReadFile(dir + scene + ".build");
    std::vector<uint8_t> q   = ReadFile(dir + scene + ".query");
    ASSERT_GE(in.size(), 24u) << scene;
    ASSERT_GE(q.size(), 8u) << scene;
    Reader   r{in};
    MathRect rect{r.F(), r.F(), r.F(), r.F()};
    std::vector<SightBuildModel> models(r.U());
    for (auto& m : models) {
      m.solids.resize(r.U());
      for (auto& s : m.solids) {
        s.flags = r.U();
        s.planes.resize(r.U());
        for (auto& p : s.planes)
          p = {r.F(), r.F(), r.F(), r.F()};
      }
    }
    std::vector<SightBuildPlacement> placements(r.U());
    for (auto& p : placements) {
      p.model    = r.U();
      p.position = {r.F(), r.F(), r.F()};
      p.forward  = {r.F(), r.F(), r.F()};
      p.up       = {r.F(), r.F(), r.F()};
      p.scale    = r.F();
      p.key      = r.U();
    }
    ASSERT_EQ(r.at, in.size()) << scene;
    SightBuildStats      stats;
    std::vector<uint8_t> chunk = Build(rect, models, placements, &stats);
    EXPECT_EQ(placements.size(), stats.inTree) << scene;
    // The same bytes twice.
    EXPECT_EQ(chunk, Build(rect, models, placements)) << scene;
    Sight* s = Load(rect, chunk);
    ASSERT_TRUE(s) << scene;
    EXPECT_EQ(placements.size(), s->placements.size()) << scene;
    Reader   qr{q};
    uint32_t count = qr.U();
    ASSERT_EQ(count, placements.size()) << scene;
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t key = qr.U(), value = qr.U();
      if (key != 0xFFFFFFFF)
        SightSetFlags(s, key, value);
    }
    uint32_t queries = qr.U(), hits = 0;
    ASSERT_EQ(q.size(), qr.at + 40 * (size_t)queries) << scene;
    for (uint32_t i = 0; i < queries; ++i) {
      GrPoint3 a{qr.F(), qr.F(), qr.F()}, b{qr.F(), qr.F(), qr.F()};
      float    radius = qr.F();
      uint32_t flags = qr.U(), hit = qr.U();
      float    fraction = qr.F(), got = 5;
      bool     h = SightTest(s, a, b, flags, &got, radius);
      EXPECT_EQ(hit != 0, h) << scene << " query " << i << " radius " << radius << " flags " << flags;
      if (hit && h) {
        EXPECT_NEAR(fraction, got, 1e-5f) << scene << " query " << i << " radius " << radius;
      }
      hits += hit;
    }
    EXPECT_GT(hits, queries / 4) << scene;
    EXPECT_LT(hits, queries * 9 / 10) << scene;
    SightDestroy(s);
  }
}

TEST(SightBuild, NodesFillThenSplit) {
  std::vector<SightBuildModel>     models{{{Cube(10)}}};
  std::vector<SightBuildNodeInfo>  nodes;
  // Four small ones in the low-x, low-y quarter, then a fifth of any size
  // (this one covers the whole map): the root holds all five.
  std::vector<SightBuildPlacement> p{At(100, 100), At(200, 100), At(100, 200), At(200, 200), At(512, 512, 60)};
  SightBuildTree(kMap, models, p, &nodes);
  ASSERT_EQ(1u, nodes.size());
  EXPECT_EQ(5u, nodes[0].placements.size());
  // A sixth small one (a quarter of the root or less) splits it on x at 512;
  // its children split on y at 512, all held ones move down, the large one
  // into both children.
  p.push_back(At(300, 300));
  SightBuildTree(kMap, models, p, &nodes);
  ASSERT_GE(nodes.size(), 3u);
  EXPECT_TRUE(nodes[0].placements.empty());
  EXPECT_EQ(512.0f, nodes[0].split);
  ASSERT_GE(nodes[0].low, 0);
  ASSERT_GE(nodes[0].high, 0);
  const SightBuildNodeInfo &low = nodes[(size_t)nodes[0].low], &high = nodes[(size_t)nodes[0].high];
  EXPECT_EQ(0.0f, low.rect.x0);
  EXPECT_EQ(512.0f, low.rect.x1);
  EXPECT_EQ(512.0f, high.rect.x0);
  EXPECT_EQ(1024.0f, high.rect.x1);
  EXPECT_EQ(512.0f, low.split);
  EXPECT_EQ(512.0f, high.split);
  for (uint32_t i = 0; i < 6; ++i) {
    EXPECT_TRUE(Holds(nodes, nodes[0].low, i)) << i;
    EXPECT_EQ(i == 4, Holds(nodes, nodes[0].high, i)) << i;
  }
  // A sixth too large for a quarter is kept at the root.
  p.back() = At(300, 300, 26);  // 520 x 520 > 1024 x 1024 / 4
  SightBuildTree(kMap, models, p, &nodes);
  ASSERT_EQ(1u, nodes.size());
  EXPECT_EQ(6u, nodes[0].placements.size());
}

TEST(SightBuild, PlacementAcrossASplitIsInBothChildren) {
  std::vector<SightBuildModel>     models{{{Cube(10)}}};
  std::vector<SightBuildNodeInfo>  nodes;
  // Five at the left, then one across x = 512 (from 502 to 522), one ending
  // at the split (low only) and one starting at it (high only).
  std::vector<SightBuildPlacement> p{At(100, 100), At(200, 100), At(100, 200), At(200, 200), At(150, 150),
                                     At(512, 100),  At(502, 700), At(522, 700)};
  SightBuildTree(kMap, models, p, &nodes);
  ASSERT_GE(nodes.size(), 3u);
  EXPECT_TRUE(Holds(nodes, nodes[0].low, 5));
  EXPECT_TRUE(Holds(nodes, nodes[0].high, 5));
  EXPECT_TRUE(Holds(nodes, nodes[0].low, 6));
  EXPECT_FALSE(Holds(nodes, nodes[0].high, 6));
  EXPECT_FALSE(Holds(nodes, nodes[0].low, 7));
  EXPECT_TRUE(Holds(nodes, nodes[0].high, 7));
  // Each is found from either side.
  std::vector<uint8_t> chunk = Build(kMap, models, p);
  Sight*               s     = Load(kMap, chunk);
  ASSERT_TRUE(s);
  float f;
  EXPECT_TRUE(SightTest(s, {400, 100, 0}, {600, 100, 0}, 8, &f, 0));
  EXPECT_NEAR(0.51f, f, 1e-6f);
  EXPECT_TRUE(SightTest(s, {600, 100, 0}, {400, 100, 0}, 8, &f, 0));
  EXPECT_NEAR(0.39f, f, 1e-6f);
  SightDestroy(s);
}

TEST(SightBuild, ZeroAreaBoundsStopSplittingAtDepth24) {
  // A wall plane: no thickness in x, so its bounds have zero area and fit
  // any quarter; forty of them on one spot.
  SightBuildSolid wall{0xC, {{1, 0, 0, 0}, {-1, 0, 0, 0}, {0, 1, 0, -10}, {0, -1, 0, -10}, {0, 0, 1, -10},
                            {0, 0, -1, -10}}};
  std::vector<SightBuildModel>     models{{{wall}}};
  std::vector<SightBuildPlacement> p(40, At(300, 300));
  std::vector<SightBuildNodeInfo>  nodes;
  SightBuildStats                  stats;
  SightBuildTree(kMap, models, p, &nodes, &stats);
  EXPECT_EQ(40u, stats.inTree);
  EXPECT_EQ(SIGHT_BUILD_MAX_DEPTH, stats.maxDepth);
  uint32_t held = 0;
  for (const auto& n : nodes)
    held += (uint32_t)n.placements.size();
  EXPECT_GE(held, 40u);
  Sight* s = Load(kMap, Build(kMap, models, p));
  ASSERT_TRUE(s);
  SightDestroy(s);
}

TEST(SightBuild, LeftOutAndMirroredPlacements) {
  // Model 0 a cube; model 1 a solid of 200 planes only; model 2 a cube and
  // a solid of 200 planes; model 3 a solid with no corner (two parallel
  // planes); model 4 no solids; model 5 a cube with one more plane that is
  // not finite (its corners would pass it).
  SightBuildSolid slab{0xC, {{0, 0, 1, -1}, {0, 0, -1, -1}}};
  SightBuildSolid bad = Cube(10);
  bad.planes.push_back({INFINITY, 0, 0, -1000});
  std::vector<SightBuildModel> models{{{Cube(10)}}, {{Prism(198, 10, 10)}}, {{Cube(10), Prism(198, 10, 10)}},
                                      {{slab}}, {}, {{bad}}};
  struct Case {
    const char*         what;
    SightBuildPlacement p;
    bool                inTree;
    uint32_t            singular, bigSolids, noCorners, badPlanes = 0;
  } cases[] = {
      {"scale 0: singular", At(500, 500, 0), false, 1, 0, 0},
      {"scale 1e-3: det 1e-9, singular", At(500, 500, 1e-3f), false, 1, 0, 0},
      {"scale -1: mirrored, inverted", At(500, 500, -1), true, 0, 0, 0},
      {"200 planes only", At(500, 500, 1, 1), false, 0, 1, 1},
      {"a cube beside 200 planes", At(500, 500, 1, 2), true, 0, 1, 0},
      {"no corner", At(500, 500, 1, 3), false, 0, 0, 1},
      {"no solids", At(500, 500, 1, 4), false, 0, 0, 0},
      {"a plane not finite", At(500, 500, 1, 5), false, 0, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SightBuildStats stats;
    Sight*          s = Load(kMap, Build(kMap, models, {c.p}, &stats));
    ASSERT_TRUE(s) << c.what;
    EXPECT_EQ(c.inTree ? 1u : 0u, stats.inTree) << c.what;
    EXPECT_EQ(c.singular, stats.singular) << c.what;
    EXPECT_EQ(c.bigSolids, stats.bigSolids) << c.what;
    EXPECT_EQ(c.noCorners, stats.noCorners) << c.what;
    EXPECT_EQ(c.badPlanes, stats.badPlanes) << c.what;
    EXPECT_EQ(c.inTree ? 1u : 0u, s->placements.size()) << c.what;
    float f = 5;
    EXPECT_EQ(c.inTree, SightTest(s, {400, 500, 0}, {600, 500, 0}, 8, &f, 0)) << c.what;
    if (c.inTree) {
      EXPECT_NEAR(0.45f, f, 1e-6f) << c.what;
    }
    SightDestroy(s);
  }
}

TEST(SightBuild, KeysFlagsAndTurnedPlacements) {
  // A door (flag 0x1: seen with value 1 only) turned a quarter about the
  // vertical: its 40 x 4 leaf then lies along y.
  SightBuildSolid              leaf{0x1 | 0x8 | 0x30, {{1, 0, 0, -20}, {-1, 0, 0, -20}, {0, 1, 0, -2}, {0, -1, 0, -2},
                                                       {0, 0, 1, -50}, {0, 0, -1, -50}}};
  std::vector<SightBuildModel> models{{{leaf}}};
  SightBuildPlacement          door{0, {500, 500, 0}, {1, 0, 0}, {0, 0, -1}, 1, 77};
  Sight*                       s = Load(kMap, Build(kMap, models, {door}));
  ASSERT_TRUE(s);
  float f;
  EXPECT_FALSE(SightTest(s, {400, 500, 0}, {600, 500, 0}, 8, &f, 0));
  SightSetFlags(s, 77, 1);
  // Along x the turned leaf is 4 thick: met at x 498.
  EXPECT_TRUE(SightTest(s, {400, 500, 0}, {600, 500, 0}, 8, &f, 0));
  EXPECT_NEAR(0.49f, f, 1e-6f);
  // Along y it reaches 20 each way: passing at y 515 still meets it.
  EXPECT_TRUE(SightTest(s, {400, 515, 0}, {600, 515, 0}, 8, &f, 0));
  EXPECT_FALSE(SightTest(s, {400, 525, 0}, {600, 525, 0}, 8, &f, 0));
  // The flag bits past 0xF are not written.
  ASSERT_EQ(1u, s->placements.size());
  uint32_t solid = SightU32(s->models, s->placements[0].model + 4);
  EXPECT_EQ(0x9u, SightU32(s->models, solid));
  SightDestroy(s);
}

TEST(SightBuild, NoPlacementsGiveAnEmptyRoot) {
  Sight* s = Load(kMap, Build(kMap, {}, {}));
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->placements.empty());
  float f;
  EXPECT_FALSE(SightTest(s, {0, 0, 0}, {1000, 1000, 0}, 8, &f, 0));
  SightDestroy(s);
}

}  // namespace

#include "engine/map/props.h"
#include "engine/map/zones.h"

namespace {

TEST(SightBuild, PropsAndGroundCoverBecomePlacements) {
  CArray<PropPlacement> props;
  const GrPoint3        fwd{0.6f, 0.8f, 0}, up{0, 0, -1};
  props.Add(PropPlacement{L"House.mdl", {10, 20, 1}, fwd, up, 1.5f, 41, 0, 0});
  props.Add(PropPlacement{L"banner.mdl", {30, 20, 1}, fwd, up, 1, 42, 0x80, 1});  // not for sight
  props.Add(PropPlacement{L"HOUSE.MDL", {50, 20, 1}, fwd, up, 1, 0xFFFFFFFF, 0x40, 2});
  CArray<ZonePlacement> cover;
  cover.Add(ZonePlacement{L"rock.mdl", {70, 80, 2}, fwd, up, 12, 0.5f});
  cover.Add(ZonePlacement{L"house.mdl", {90, 80, 2}, fwd, up, 12, 2});
  struct Case {
    const char*               what;
    bool                      withProps, withCover;
    std::vector<std::wstring> names;
    std::vector<uint32_t>     models, keys;
    std::vector<float>        x;
  } cases[] = {
      {"both", true, true, {L"House.mdl", L"rock.mdl"}, {0, 0, 1, 0}, {41, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
       {10, 50, 70, 90}},
      {"props only", true, false, {L"House.mdl"}, {0, 0}, {41, 0xFFFFFFFF}, {10, 50}},
      {"ground cover only", false, true, {L"rock.mdl", L"house.mdl"}, {0, 1}, {0xFFFFFFFF, 0xFFFFFFFF}, {70, 90}},
  };
  for (const Case& c : cases) {
    std::vector<std::wstring>        names;
    std::vector<SightBuildPlacement> out;
    const CArray<PropPlacement> noProps;
    const CArray<ZonePlacement> noCover;
    SightCollect(c.withProps ? props : noProps, c.withCover ? cover : noCover, &names, &out);
    EXPECT_TRUE(c.names == names) << c.what;
    ASSERT_EQ(c.models.size(), out.size()) << c.what;
    for (size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(c.models[i], out[i].model) << c.what << " " << i;
      EXPECT_EQ(c.keys[i], out[i].key) << c.what << " " << i;
      EXPECT_EQ(c.x[i], out[i].position.x) << c.what << " " << i;
      bool ground = c.x[i] >= 70;
      // Props keep their forward; ground cover faces (0, 1, 0).
      EXPECT_EQ(ground ? 0.0f : 0.6f, out[i].forward.x) << c.what << " " << i;
      EXPECT_EQ(ground ? 1.0f : 0.8f, out[i].forward.y) << c.what << " " << i;
      EXPECT_EQ(-1.0f, out[i].up.z) << c.what << " " << i;
    }
    EXPECT_EQ(c.withProps ? 1.5f : 0.5f, out[0].scale) << c.what;
  }
}

}  // namespace
