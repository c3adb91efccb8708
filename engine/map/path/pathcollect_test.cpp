// The gathering: start points as seeds, collision points as segments,
// portals and seeds, and the terrain's traced outlines on small height
// fields (flat, walls of slope, a steep ramp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstring>
#include <vector>

#include "base/rtl/crc32.h"
#include "base/rtl/testing/logcapture.h"
#include "engine/map/path/pathbuildint.h"
#include "engine/map/path/pathbuildtest.h"

namespace {
PropCollisionPoint Pt(float x, float y, uint32_t flags, uint32_t plane = 0, uint16_t portal = 0,
                      uint16_t other = 0) {
  return PropCollisionPoint{x, y, 0.0f, plane, flags, portal, other};
}

std::vector<PathSegment> Trace(uint32_t kind, uint32_t sx, uint32_t sy, const std::vector<float>& heights,
                               const std::vector<PathStartPoint>& starts, uint32_t flags = 0) {
  CArray<PathSegment> out;
  EXPECT_TRUE(PathTraceTerrain(kind, sx, sy, heights.data(), 0.0f, 96.0f * (float)sy, flags,
                               (uint32_t)starts.size(), starts.data(), 0, nullptr, &out));
  return std::vector<PathSegment>(out.begin(), out.end());
}

double MaxX(const std::vector<PathSegment>& segs) {
  double m = -1e30;
  for (const PathSegment& s : segs)
    m = std::max({m, s.startX, s.endX});
  return m;
}
}  // namespace

TEST(PathCollect, StartPointsBecomeSeeds) {
  LogCapture                   log;
  const float                  nan = std::numeric_limits<float>::quiet_NaN();
  const PathStartPoint         starts[] = {{5.6f, -5.6f}, {131071.0f, 0.0f}, {0.0f, -131071.0f}, {nan, 0.0f},
                                           {-9.0f, 130000.0f}};
  CArray<PathBuildSeed>        seeds;
  PathAddStartSeeds(5, starts, &seeds);
  ASSERT_EQ(seeds.Count(), 2u);
  EXPECT_EQ(seeds[0].x, 4.0);
  EXPECT_EQ(seeds[0].y, -4.0);
  EXPECT_EQ(seeds[0].map, 0u);
  EXPECT_EQ(seeds[1].x, -8.0);  // -9 / 4 drops toward zero
  EXPECT_EQ(seeds[1].y, 130000.0);
  EXPECT_EQ(log.Count("lies outside the map's coordinate range; left out"), 3);
}

TEST(PathCollect, CollisionPointsToSegmentsPortalsAndSeeds) {
  const struct {
    const char* name;
    float       px, py, qx, qy;
    uint32_t    flags;
    double      sx, sy;
    uint8_t     bits;
  } cases[] = {
      {"horizontal, kept", 10, 5, 2, 5, 0x0C, 10, 5, 1},
      {"horizontal, swapped", 2, 5, 10, 5, 0x0C, 10, 5, 2},
      {"0x10 kept", 10, 5, 2, 5, 0x14, 10, 5, 2},
      {"0x10 swapped", 2, 5, 10, 5, 0x14, 10, 5, 1},
      {"both", 0, 0, 0, 9, 0x1C, 0, 9, 3},
      {"up is the start", 0, 0, 3, 9, 0x0C, 3, 9, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CArray<PathSegment>   segs;
    CArray<PathPortalDef> portals;
    CArray<PathBuildSeed> seeds;
    const PropCollisionPoint pts[] = {Pt(c.px, c.py, c.flags, 3, 77, 5), Pt(c.qx, c.qy, 2, 3)};
    PathAddCollisionPoints(2, pts, &segs, &portals, &seeds);
    ASSERT_EQ(segs.Count(), 1u);
    EXPECT_EQ(segs[0].startX, c.sx);
    EXPECT_EQ(segs[0].startY, c.sy);
    EXPECT_EQ(segs[0].vectorX, segs[0].endX - segs[0].startX);
    EXPECT_EQ(segs[0].map, 3);
    EXPECT_EQ(segs[0].portal, 0);
    ASSERT_EQ(portals.Count(), 1u);
    EXPECT_EQ(portals[0].map, 3);
    EXPECT_EQ(portals[0].targetMap, 5);
    EXPECT_EQ(portals[0].id, 77);
    EXPECT_EQ(portals[0].direction, c.bits);
  }
  // Seeds, portal numbers counting within each path map, a degenerate
  // segment logged once, and a last point without flag 2 that ends its
  // outline.
  LogCapture log;
  const PropCollisionPoint pts[] = {
      Pt(0, 0, 0),         Pt(0, 0, 0),       Pt(10, 0, 0x04, 0, 1), Pt(10, 10, 2),  // path map 0
      Pt(5, 5, 1),                                                                   // a seed of map 0
      Pt(0, 0, 0x04, 1, 2, 0), Pt(5, 0, 0x04, 1, 3, 0), Pt(5, 5, 0, 1), Pt(50, 50, 1, 1),
      Pt(0, 9, 0, 1)};
  CArray<PathSegment>   segs;
  CArray<PathPortalDef> portals;
  CArray<PathBuildSeed> seeds;
  PathAddCollisionPoints(10, pts, &segs, &portals, &seeds);
  EXPECT_EQ(log.Count("Degenerate pathing segment at (0, 0)"), 1);
  ASSERT_EQ(segs.Count(), 5u);
  EXPECT_EQ(segs[0].map, 0);
  EXPECT_EQ(segs[1].portal, 0);
  EXPECT_EQ(segs[2].map, 1);
  EXPECT_EQ(segs[2].portal, 0);  // the first portal of path map 1
  EXPECT_EQ(segs[3].portal, 1);
  EXPECT_EQ(segs[4].portal, -1);
  ASSERT_EQ(portals.Count(), 3u);
  ASSERT_EQ(seeds.Count(), 2u);
  EXPECT_EQ(seeds[1].map, 1u);
}

TEST(PathCollect, LastPropPlaneWithOnlyDegenerateSegmentsFails) {
  LogCapture               log;
  const PropCollisionPoint pts[] = {Pt(0, 0, 0),    Pt(100, 0, 0),   Pt(100, 100, 0), Pt(0, 100, 0),
                                    Pt(0, 0, 2),    Pt(50, 50, 1),   Pt(7, 7, 0, 1),  Pt(7, 7, 0, 1),
                                    Pt(7, 7, 2, 1)};
  CArray<PathSegment>      segs;
  CArray<PathPortalDef>    portals;
  CArray<PathBuildSeed>    seeds;
  PathAddCollisionPoints(9, pts, &segs, &portals, &seeds);
  EXPECT_EQ(log.Count("Degenerate pathing segment"), 2);
  CArray<uint8_t> out;
  EXPECT_FALSE(PathBuildMaps(MAP_STAGE_BLOAT, 2, segs.Count(), segs.Ptr(), portals.Count(), portals.Ptr(),
                             seeds.Count(), seeds.Ptr(), nullptr, &out));
  EXPECT_EQ(log.Count("This map has 2 pathable props but only 1 pathing maps were built. This can happen when "
                      "there are props that have nothing but degenerate pathing segments."),
            1);
}

TEST(PathTrace, FlatMapOneOutlineWithCutCorners) {
  const uint32_t     n = 12;
  std::vector<float> flat(n * n, 0.0f);
  const std::vector<PathSegment> segs = Trace(0, n, n, flat, {{500, 500}});
  ASSERT_FALSE(segs.empty());
  // The outline lies within the interior cells' square [0, 1152]; the
  // greedy chords cut the corner next to where the trace starts (the top
  // left): no outline point is nearer to it than 1 unit, none farther than
  // 136.
  const double side = 96.0 * n;
  for (const PathSegment& s : segs) {
    EXPECT_GE(std::min(s.startX, s.endX), 0.0);
    EXPECT_LE(std::max(s.startX, s.endX), side);
    EXPECT_GE(std::min(s.startY, s.endY), 0.0);
    EXPECT_LE(std::max(s.startY, s.endY), side);
  }
  double best = 1e30;
  for (const PathSegment& s : segs) {
    const double l2 = s.vectorX * s.vectorX + s.vectorY * s.vectorY;
    const double u  = std::clamp(((0 - s.startX) * s.vectorX + (side - s.startY) * s.vectorY) / l2, 0.0, 1.0);
    best            = std::min(best, std::hypot(s.startX + u * s.vectorX, s.startY + u * s.vectorY - side));
  }
  EXPECT_GT(best, 1.0);
  EXPECT_LT(best, 136.0);
  // Straight runs are single segments: few segments in all, and the same
  // order on every run.
  EXPECT_LE(segs.size(), 16u);
  const std::vector<PathSegment> again = Trace(0, n, n, flat, {{500, 500}});
  ASSERT_EQ(again.size(), segs.size());
  for (size_t i = 0; i < segs.size(); ++i) {
    EXPECT_EQ(again[i].startX, segs[i].startX);
    EXPECT_EQ(again[i].endY, segs[i].endY);
  }
  // Two start points in one region: its outline twice.
  EXPECT_EQ(Trace(0, n, n, flat, {{500, 500}, {300, 700}}).size(), 2 * segs.size());
  // A start point in a border cell floods nothing.
  EXPECT_TRUE(Trace(0, n, n, flat, {{-50, 500}}).empty());
  // The traced outline builds into a path map holding the start point.
  CArray<uint8_t>      out;
  const PathBuildSeed  seed{500, 500, 0};
  EXPECT_TRUE(PathBuildMaps(MAP_STAGE_BLOAT, 0, (uint32_t)segs.size(), segs.data(), 0, nullptr, 1, &seed, nullptr,
                            &out));
}

TEST(PathTrace, SlopesAndStartCells) {
  // Heights rising along x, all below 40 (higher ground is blocked): the
  // first 6 sample columns at angle a, the rest at 32 degrees (steep for map
  // kind 0, not blocked).
  const uint32_t n       = 12;
  auto           heights = [&](double a) {
    std::vector<float> h(n * n);
    for (uint32_t j = 0; j < n; ++j) {
      double z = -10000;
      for (uint32_t i = 0; i < n; ++i) {
        h[j * n + i] = (float)z;
        z += 96.0 * std::tan((i < 5 ? a : 32.0) * 3.14159265358979323846 / 180.0);
      }
    }
    return h;
  };
  const double low = MaxX(Trace(0, n, n, heights(16.0), {{200, 500}}));
  const double high = MaxX(Trace(0, n, n, heights(18.0), {{200, 500}}));
  EXPECT_LT(low, 96.0 * 6);    // 16 degrees of difference: the ramp is not entered
  EXPECT_GT(high, 96.0 * 10);  // 14 degrees: it is
  // Start points' own cells are walkable whatever their slope: a 3 x 3 block
  // of them on ground too steep to walk is traced around.
  std::vector<float> wall(n * n);
  for (uint32_t j = 0; j < n; ++j)
    for (uint32_t i = 0; i < n; ++i)
      wall[j * n + i] = -10000.0f + 200.0f * (float)i;
  std::vector<PathStartPoint> block;
  for (int dy = 0; dy < 3; ++dy)
    for (int dx = 0; dx < 3; ++dx)
      block.push_back({48.0f + 96.0f * (float)(4 + dx), 48.0f + 96.0f * (float)(4 + dy)});
  const std::vector<PathSegment> cells = Trace(0, n, n, wall, block);
  EXPECT_FALSE(cells.empty());
  for (const PathSegment& s : cells) {
    EXPECT_GE(std::min(s.startX, s.endX), 384.0);
    EXPECT_LE(std::max(s.startX, s.endX), 672.0);
  }
}

TEST(PathTrace, RefusesOddPortalPoints) {
  LogCapture          log;
  std::vector<float>  flat(16, 0.0f);
  const float         pts[6] = {0, 0, 10, 10, 20, 20};
  CArray<PathSegment> out;
  EXPECT_FALSE(PathTraceTerrain(0, 4, 4, flat.data(), 0, 384, 0, 0, nullptr, 3, pts, &out));
  EXPECT_EQ(log.Count("portal points do not make pairs"), 1);
}

// The CRC-32 of the hills' built path map, recorded from the host build.
constexpr uint32_t kHillsCrc = 0x95B1E33B;

// Hills: a height field of sines with high ground (blocked) and steep
// flanks; its traced outlines build into a path map whose walkable points
// are those the outlines enclose (crossing number over all segments), the
// same bytes on every run.
TEST(PathTrace, HillsTraceAndBuild) {
  const uint32_t     n = 64;
  std::vector<float> h(n * n);
  for (uint32_t j = 0; j < n; ++j)
    for (uint32_t i = 0; i < n; ++i)
      h[j * n + i] = (float)std::round(420.0 * std::sin(i * 0.11) * std::cos(j * 0.09) + 40.0 * std::sin((i + j) * 0.7) -
                                       150.0);
  const std::vector<PathStartPoint> starts = {{1000, 1000}, {4000, 2500}, {2500, 5000}, {5500, 5500}};
  std::vector<PathSegment>          segs   = Trace(0, n, n, h, starts);
  ASSERT_GT(segs.size(), 20u);
  CArray<PathBuildSeed> seeds;
  PathAddStartSeeds((uint32_t)starts.size(), starts.data(), &seeds);
  auto build = [&](CArray<uint8_t>* out) {
    return PathBuildMaps(MAP_STAGE_BLOAT, 0, (uint32_t)segs.size(), segs.data(), 0, nullptr, seeds.Count(),
                         seeds.Ptr(), nullptr, out);
  };
  // The outlines without their repeats (a region holding several start
  // points is traced once for each).
  std::vector<PathSegment> unique;
  for (const PathSegment& s : segs)
    if (std::none_of(unique.begin(), unique.end(), [&](const PathSegment& u) {
          return u.startX == s.startX && u.startY == s.startY && u.endX == s.endX && u.endY == s.endY;
        }))
      unique.push_back(s);
  // Seeds of the start points the outlines enclose (one on blocked ground
  // walks only its own cell, whose outline is too small to keep).
  seeds.Clear();
  for (const PathStartPoint& st : starts) {
    bool in = false;
    for (const PathSegment& s : unique)
      if ((s.startY > st.y) != (s.endY > st.y) && st.x < s.startX + (st.y - s.startY) / s.vectorY * s.vectorX)
        in = !in;
    if (in)
      PathAddStartSeeds(1, &st, &seeds);
  }
  EXPECT_EQ(seeds.Count(), 3u);
  CArray<uint8_t> first, second;
  LogCapture      log;
  const bool      built = build(&first);
  for (size_t i = 0; !built && i < log.Lines().size(); ++i)
    ADD_FAILURE() << log.Line(i);
  ASSERT_TRUE(built);
  ASSERT_TRUE(build(&second));
  ASSERT_EQ(first.Count(), second.Count());
  EXPECT_EQ(memcmp(first.Ptr(), second.Ptr(), first.Count()), 0);
  // The bytes recorded from the host build when this test was written: the
  // Windows builds must write the same (and changes to them show here).
  const uint32_t crc = CrcCompute(0, first.Ptr(), first.Count());
  printf("hills: %u bytes, CRC-32 %08X\n", first.Count(), crc);
  EXPECT_EQ(crc, kHillsCrc);
  EXPECT_EQ(Trace(0, n, n, h, starts).size(), segs.size());

  std::vector<uint8_t> chunk   = WrapMaps(first.Ptr(), first.Count(), 0);
  const uint32_t       guid[4] = {1, 2, 3, 4};
  PathState*           path    = PathCreateFromBloat(guid, (uint32_t)chunk.size(), chunk.data(), nullptr);
  ASSERT_NE(path, nullptr);
  const MathRect rect = {-96, -96, 96.0f * (n + 1), 96.0f * (n + 1)};
  uint32_t       inside = 0, checked = 0;
  for (uint32_t k = 0; k < 4000; ++k) {
    const double x = 7.0 + (k * 389) % 6131 + 0.25, y = 11.0 + (k * 677) % 6121 + 0.75;
    bool         in = false, near = false;
    for (const PathSegment& s : unique) {
      if ((s.startY > y) != (s.endY > y) && x < s.startX + (y - s.startY) / s.vectorY * s.vectorX)
        in = !in;
      const double l2 = s.vectorX * s.vectorX + s.vectorY * s.vectorY;
      const double u  = std::clamp(((x - s.startX) * s.vectorX + (y - s.startY) * s.vectorY) / l2, 0.0, 1.0);
      near |= std::hypot(s.startX + u * s.vectorX - x, s.startY + u * s.vectorY - y) < 1.0;
    }
    if (near)
      continue;
    ++checked;
    inside += in;
    EXPECT_EQ(in, PathIsWalkable(path, rect, PathPoint{(float)x, (float)y, 0, 0})) << x << " " << y;
  }
  EXPECT_GT(inside, checked / 10);
  EXPECT_LT(inside, checked);
  PathDestroy(path);
}
