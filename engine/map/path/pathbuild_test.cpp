// The path map builder: outlines built into path maps, decoded, imported and
// queried. Areas come from the shoelace formula over the outlines and point
// containment from the crossing-number test, both in this file.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "base/rtl/testing/logcapture.h"
#include "engine/map/path/pathbuilder.h"
#include "engine/map/path/pathbuildtest.h"

namespace {

struct Built {
  bool                    ok = false;
  std::vector<uint8_t>    bytes;
  std::vector<DecodedMap> maps;
};

Built Build(const std::vector<PathSegment>& segs, const std::vector<PathPortalDef>& portals,
            const std::vector<PathBuildSeed>& seeds, uint32_t props = 0) {
  Built           r;
  CArray<uint8_t> out;
  r.ok = PathBuildMaps(MAP_STAGE_BLOAT, props, (uint32_t)segs.size(), segs.data(), (uint32_t)portals.size(),
                       portals.data(), (uint32_t)seeds.size(), seeds.data(), nullptr, &out);
  r.bytes.assign(out.Ptr(), out.Ptr() + out.Count());
  if (r.ok) {
    EXPECT_TRUE(DecodeMaps(out.Ptr(), out.Count(), &r.maps));
  }
  return r;
}

double Area(const DecodedMap& m) {
  double a = 0;
  for (const PathStoredTrapezoid& t : m.trapezoids)
    a += 0.5 * ((t.topRightX - t.topLeftX) + (t.bottomRightX - t.bottomLeftX)) * (t.topY - t.bottomY);
  return a;
}
double Shoelace(const std::vector<double>& xy) {
  double a = 0;
  const size_t n = xy.size() / 2;
  for (size_t i = 0; i < n; ++i) {
    const size_t j = (i + 1) % n;
    a += xy[2 * i] * xy[2 * j + 1] - xy[2 * j] * xy[2 * i + 1];
  }
  return std::fabs(a) / 2;
}
bool InPolygon(const std::vector<double>& xy, double x, double y) {
  bool         in = false;
  const size_t n  = xy.size() / 2;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const double xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
      in = !in;
  }
  return in;
}

// Every written trapezoid is finite and ordered, zero-height ones border a
// portal, neighbours point back, and the nodes are numbered depth first.
void CheckShape(const DecodedMap& m, bool trimmed = false) {
  const uint32_t n = (uint32_t)m.trapezoids.size();
  for (uint32_t i = 0; i < n; ++i) {
    const PathStoredTrapezoid& t = m.trapezoids[i];
    EXPECT_TRUE(std::isfinite(t.topY) && std::isfinite(t.bottomY) && std::isfinite(t.topLeftX) &&
                std::isfinite(t.bottomRightX));
    EXPECT_GE(t.topY, t.bottomY);
    EXPECT_GE(t.topRightX, t.topLeftX);
    EXPECT_GE(t.bottomRightX, t.bottomLeftX);
    // Zero-height trapezoids stay only beside a portal or a fork (portal
    // trimming comes after the clean-up and may leave more).
    if (t.topY == t.bottomY && !trimmed) {
      EXPECT_TRUE(t.portalLeft != PATH_NO_PORTAL || t.portalRight != PATH_NO_PORTAL ||
                  t.above[1] != PATH_INDEX_NONE || t.below[1] != PATH_INDEX_NONE)
          << i;
    }
    for (int k = 0; k < 2; ++k) {
      if (t.above[k] != PATH_INDEX_NONE) {
        ASSERT_LT(t.above[k], n);
        const PathStoredTrapezoid& a = m.trapezoids[t.above[k]];
        EXPECT_TRUE(a.below[0] == i || a.below[1] == i) << i;
      }
      if (t.below[k] != PATH_INDEX_NONE) {
        ASSERT_LT(t.below[k], n);
        const PathStoredTrapezoid& d = m.trapezoids[t.below[k]];
        EXPECT_TRUE(d.above[0] == i || d.above[1] == i) << i;
      }
    }
  }
  // Depth first from the root, the child pushed last visited first.
  if (m.counts[3] + m.counts[4] + m.counts[5] == 0)
    return;
  std::vector<uint32_t> stack{m.rootKind == 0 ? 0u : m.rootKind == 1 ? 0x40000000u : 0x80000000u};
  std::vector<bool>     seen(m.counts[3] + m.counts[4] + m.counts[5]);
  uint32_t              next[3] = {0, 0x40000000u, 0x80000000u};
  while (!stack.empty()) {
    const uint32_t ref = stack.back();
    stack.pop_back();
    const uint32_t kind = ref >> 30, index = ref & 0x3FFFFFFF;
    const uint32_t slot = kind == 0 ? index : kind == 1 ? m.counts[3] + index : m.counts[3] + m.counts[4] + index;
    ASSERT_LT(slot, seen.size());
    if (seen[slot])
      continue;
    seen[slot] = true;
    EXPECT_EQ(ref, next[kind]++);
    if (kind == 0) {
      for (uint32_t c : {m.xNodes[index].left, m.xNodes[index].right})
        if (c != PATH_INDEX_NONE && !seen[(c >> 30) == 0 ? c : (c >> 30) == 1 ? m.counts[3] + (c & 0x3FFFFFFF)
                                                                             : m.counts[3] + m.counts[4] + (c & 0x3FFFFFFF)])
          stack.push_back(c);
    } else if (kind == 1) {
      for (uint32_t c : {m.yNodes[index].above, m.yNodes[index].below})
        if (c != PATH_INDEX_NONE && !seen[(c >> 30) == 0 ? c : (c >> 30) == 1 ? m.counts[3] + (c & 0x3FFFFFFF)
                                                                             : m.counts[3] + m.counts[4] + (c & 0x3FFFFFFF)])
          stack.push_back(c);
    }
  }
  for (bool s : seen)
    EXPECT_TRUE(s);
}

PathState* Import(const Built& b, uint32_t props = 0) {
  std::vector<uint8_t> chunk = WrapMaps(b.bytes.data(), (uint32_t)b.bytes.size(), props);
  const uint32_t       guid[4] = {1, 2, 3, 4};
  return PathCreateFromBloat(guid, (uint32_t)chunk.size(), chunk.data(), nullptr);
}

const std::vector<double> kSquare = {0, 0, 100, 0, 100, 100, 0, 100};
const MathRect            kRect   = {-1000, -1000, 1000, 1000};

}  // namespace

TEST(PathBuild, SquareWithASeedInside) {
  std::vector<PathSegment> segs;
  AddOutline(&segs, kSquare);
  Built b = Build(segs, {}, {{50, 50, 0}});
  ASSERT_TRUE(b.ok);
  ASSERT_EQ(b.maps.size(), 1u);
  const DecodedMap& m = b.maps[0];
  EXPECT_EQ(m.counts[1], 4u);
  EXPECT_EQ(m.counts[0], 1u);
  CheckShape(m);
  for (const PathStoredTrapezoid& t : m.trapezoids) {
    EXPECT_GE(t.bottomY, 0);
    EXPECT_LE(t.topY, 100);
    EXPECT_GE(t.topLeftX, 0);
    EXPECT_LE(t.topRightX, 100);
  }
  EXPECT_DOUBLE_EQ(Area(m), 10000);
  PathState* path = Import(b);
  ASSERT_NE(path, nullptr);
  EXPECT_TRUE(PathIsWalkable(path, kRect, PathPoint{50, 50, 0, 0}));
  EXPECT_TRUE(PathIsWalkable(path, kRect, PathPoint{1, 99, 0, 0}));
  EXPECT_FALSE(PathIsWalkable(path, kRect, PathPoint{250, 50, 0, 0}));
  PathDestroy(path);
  // The same outline twice (the second copy lies on the first) and the same
  // bytes again.
  std::vector<PathSegment> twice = segs;
  AddOutline(&twice, kSquare);
  EXPECT_EQ(Build(twice, {}, {{50, 50, 0}}).bytes, b.bytes);
  EXPECT_EQ(Build(segs, {}, {{50, 50, 0}}).bytes, b.bytes);
}

TEST(PathBuild, SquareWithoutSeedOrWithOneOutside) {
  std::vector<PathSegment> segs;
  AddOutline(&segs, kSquare);
  // Nothing kept: no root to write, the path map fails.
  LogCapture log;
  Built      none = Build(segs, {}, {});
  EXPECT_FALSE(none.ok);
  EXPECT_EQ(log.Count("Path map 0: no seed lies in a walkable region"), 1);
  Built      outside = Build(segs, {}, {{150, 50, 0}});
  EXPECT_FALSE(outside.ok);
  EXPECT_EQ(log.Count("Failure: Infinite trapezoid bounds"), 1);
  EXPECT_EQ(log.Count("Failed to build path map for map index 0"), 2);
}

TEST(PathBuild, VertexKeysAndSharedEnds) {
  using IPath::IBuild::KeyOf;
  EXPECT_TRUE(KeyOf(1.004, -1.004) == KeyOf(1.006, -1.006));
  EXPECT_EQ(KeyOf(1.006, 0).x, std::trunc(1.006 / 0.01) * 0.01);
  EXPECT_FALSE(KeyOf(1.004, 0) == KeyOf(1.014, 0));
  EXPECT_FALSE(KeyOf(-1.004, 0) == KeyOf(1.004, 0));
  // Two squares sharing an edge: six vertices.
  std::vector<PathSegment> segs;
  AddOutline(&segs, kSquare);
  AddOutline(&segs, {100, 0, 200, 0, 200, 100, 100, 100});
  Built b = Build(segs, {}, {{50, 50, 0}, {150, 50, 0}});
  ASSERT_TRUE(b.ok);
  EXPECT_EQ(b.maps[0].counts[1], 6u);
  CheckShape(b.maps[0]);
  EXPECT_DOUBLE_EQ(Area(b.maps[0]), 20000);
}

TEST(PathBuild, ZeroHeightTrapezoidRemovedAndNeighboursLinked) {
  // Side vertices at one height on both sides: a zero-height trapezoid lies
  // between their lines until the clean-up removes it.
  std::vector<PathSegment> segs;
  AddOutline(&segs, {0, 0, 100, 0, 100, 50, 100, 100, 0, 100, 0, 50});
  Built b = Build(segs, {}, {{50, 75, 0}});
  ASSERT_TRUE(b.ok);
  const DecodedMap& m = b.maps[0];
  CheckShape(m);
  ASSERT_EQ(m.counts[2], 2u);
  const PathStoredTrapezoid& t0 = m.trapezoids[0];
  const PathStoredTrapezoid& t1 = m.trapezoids[1];
  EXPECT_TRUE((t0.below[0] == 1 && t1.above[0] == 0) || (t0.above[0] == 1 && t1.below[0] == 0));
  EXPECT_DOUBLE_EQ(Area(m), 10000);
}

TEST(PathBuild, RandomPolygonsAreaAndLocation) {
  std::mt19937 rng(82);
  double       worst = 0;
  for (int c = 0; c < 200; ++c) {
    // A star-shaped polygon around the origin, whole-unit vertices.
    const int           n = 3 + (int)(rng() % 24);
    std::vector<double> angles;
    for (int i = 0; i < n; ++i)
      angles.push_back(std::uniform_real_distribution<double>(0, 2 * 3.14159265358979323846)(rng));
    std::sort(angles.begin(), angles.end());
    std::vector<double> xy;
    for (double a : angles) {
      const double r = 200 + (double)(rng() % 800);
      const double x = std::round(r * std::cos(a)), y = std::round(r * std::sin(a));
      if (!xy.empty() && xy[xy.size() - 2] == x && xy.back() == y)
        continue;
      xy.push_back(x);
      xy.push_back(y);
    }
    if (xy.size() < 6 || Shoelace(xy) < 1000 || !InPolygon(xy, 0, 0))
      continue;
    std::vector<PathSegment> segs;
    AddOutline(&segs, xy);
    segs.erase(std::remove_if(segs.begin(), segs.end(),
                              [](const PathSegment& s) { return s.vectorX == 0 && s.vectorY == 0; }),
               segs.end());
    Built b = Build(segs, {}, {{0, 0, 0}});
    ASSERT_TRUE(b.ok) << c;
    CheckShape(b.maps[0]);
    const double area = Area(b.maps[0]), want = Shoelace(xy);
    worst             = std::max(worst, std::fabs(area - want) / want);
    EXPECT_NEAR(area, want, want * 1e-5) << c;
    PathState* path = Import(b);
    ASSERT_NE(path, nullptr) << c;
    // Exact location against the crossing-number test, for points at
    // least one unit from the outline.
    for (int k = 0; k < 50; ++k) {
      const float x = (float)(int)(rng() % 2001) - 1000.5f, y = (float)(int)(rng() % 2001) - 1000.5f;
      bool        near = false;
      for (size_t i = 0; i < xy.size() / 2; ++i) {
        const size_t j  = (i + 1) % (xy.size() / 2);
        const double ax = xy[2 * i], ay = xy[2 * i + 1], bx = xy[2 * j], by = xy[2 * j + 1];
        const double vx = bx - ax, vy = by - ay, l2 = vx * vx + vy * vy;
        const double u  = std::clamp(((x - ax) * vx + (y - ay) * vy) / l2, 0.0, 1.0);
        near |= std::hypot(ax + u * vx - x, ay + u * vy - y) < 1;
      }
      if (!near) {
        EXPECT_EQ(InPolygon(xy, x, y), PathIsWalkable(path, kRect, PathPoint{x, y, 0, 0})) << c << " " << x << " " << y;
      }
    }
    PathDestroy(path);
  }
  printf("worst relative area difference %g\n", worst);
}

namespace {
PathPortalDef Portal(uint16_t map, uint16_t target, uint16_t id, uint8_t flags) {
  return PathPortalDef{map, target, id, flags, {0, 0}};
}
// A 200 x 100 room cut in two by a portal from (100, 100) down to (100, 0).
std::vector<PathSegment> SplitRoom(uint16_t map) {
  std::vector<PathSegment> segs;
  AddOutline(&segs, {0, 0, 200, 0, 200, 100, 0, 100}, map);
  PathSegment door;
  PathOrderSegment(100, 0, 100, 100, &door);
  door.map    = map;
  door.portal = 0;
  segs.push_back(door);
  return segs;
}
}  // namespace

TEST(PathBuild, SameMapPortalSplitsAndCloses) {
  const struct {
    uint8_t flags, first, second;
  } cases[] = {{0x01, 0x01, 4}, {0x02, 4, 0x02}, {0x03, 0x03, 0x03}, {0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    Built b = Build(SplitRoom(0), {Portal(0, 0, 9, c.flags)}, {{50, 50, 0}, {150, 50, 0}});
    ASSERT_TRUE(b.ok);
    const DecodedMap& m = b.maps[0];
    CheckShape(m);
    ASSERT_EQ(m.portals.size(), 2u);
    EXPECT_EQ(m.portals[0].id, 9);
    EXPECT_EQ(m.portals[1].id, 9);
    EXPECT_EQ(m.portals[0].flags, c.first);
    EXPECT_EQ(m.portals[1].flags, c.second);
    // The first keeps the trapezoids left of the door, the copy those right,
    // each one chain from the door's top to its bottom.
    for (int k = 0; k < 2; ++k) {
      const PathStoredPortal& p = m.portals[k];
      ASSERT_GE(p.trapezoidCount, 1);
      for (uint32_t r = p.firstReference; r < p.firstReference + p.trapezoidCount; ++r) {
        const PathStoredTrapezoid& t = m.trapezoids[m.references[r]];
        EXPECT_EQ(k == 0 ? t.portalRight : t.portalLeft, k);
        if (t.topY > t.bottomY) {
          EXPECT_FLOAT_EQ(k == 0 ? t.topRightX : t.topLeftX, 100);
        }
      }
      EXPECT_FLOAT_EQ(m.trapezoids[m.references[p.firstReference]].topY, 100);
      EXPECT_FLOAT_EQ(m.trapezoids[m.references[p.firstReference + p.trapezoidCount - 1]].bottomY, 0);
    }
    PathState* path = Import(b);
    ASSERT_NE(path, nullptr);
    PathDestroy(path);
  }
}

TEST(PathBuild, DualSidedPortalToAnotherMapFails) {
  LogCapture log;
  Built      b = Build(SplitRoom(0), {Portal(0, 1, 9, 0)}, {{50, 50, 0}, {150, 50, 0}});
  EXPECT_FALSE(b.ok);
  EXPECT_EQ(log.Count("Failure: Dual-sided portal singleton at (100.000000, 100.000000)"), 1);
  EXPECT_EQ(log.Count("Failed to build path map for map index 0"), 1);
}

TEST(PathBuild, PropPortalTrimmedToTheGroundsExtent) {
  // The ground's door (x = 100, y 40 to 60) into path map 1, whose floor
  // reaches 10 units past it above and below.
  std::vector<PathSegment> segs;
  AddOutline(&segs, {0, 0, 100, 0, 100, 40, 100, 60, 100, 100, 0, 100}, 0, 2, 0);
  AddOutline(&segs, {100, 30, 150, 30, 150, 70, 100, 70}, 1, 3, 0);
  Built b = Build(segs, {Portal(0, 1, 7, 0), Portal(1, 0, 7, 0)}, {{50, 50, 0}, {125, 50, 1}}, 2);
  ASSERT_TRUE(b.ok);
  ASSERT_EQ(b.maps.size(), 2u);
  const DecodedMap& ground = b.maps[0];
  const DecodedMap& prop   = b.maps[1];
  CheckShape(ground);
  CheckShape(prop, true);
  ASSERT_EQ(ground.portals.size(), 1u);
  ASSERT_EQ(prop.portals.size(), 1u);
  // Split twice: only the middle part, from 60 down to 40, keeps the door.
  const PathStoredPortal& p = prop.portals[0];
  ASSERT_GE(p.trapezoidCount, 1);
  EXPECT_FLOAT_EQ(prop.trapezoids[prop.references[p.firstReference]].topY, 60);
  EXPECT_FLOAT_EQ(prop.trapezoids[prop.references[p.firstReference + p.trapezoidCount - 1]].bottomY, 40);
  uint32_t bordering = 0, tall = 0;
  for (const PathStoredTrapezoid& t : prop.trapezoids) {
    tall += t.topY > t.bottomY;
    if (t.portalLeft != PATH_NO_PORTAL && t.topY > t.bottomY) {
      ++bordering;
      EXPECT_FLOAT_EQ(t.topY, 60);
      EXPECT_FLOAT_EQ(t.bottomY, 40);
    }
  }
  EXPECT_EQ(tall, 3u);
  EXPECT_EQ(bordering, 1u);
  EXPECT_DOUBLE_EQ(Area(prop), 50 * 40);
  PathState* path = Import(b, 2);
  ASSERT_NE(path, nullptr);
  PathDestroy(path);
}

TEST(PathBuild, GappedPortalSideKeepsItsUpperChain) {
  // The door runs from y 70 to 100 and from 0 to 40 with a wall between.
  std::vector<PathSegment> segs;
  AddOutline(&segs, {0, 0, 100, 0, 100, 40, 100, 70, 100, 100, 0, 100});
  segs[1].portal = 0;
  segs[3].portal = 0;
  Built b = Build(segs, {Portal(0, 0, 3, 0)}, {{50, 50, 0}});
  ASSERT_TRUE(b.ok);
  const DecodedMap& m = b.maps[0];
  ASSERT_EQ(m.portals.size(), 1u);
  ASSERT_GE(m.portals[0].trapezoidCount, 1);
  ASSERT_EQ(m.references.size(), m.portals[0].trapezoidCount);
  EXPECT_FLOAT_EQ(m.trapezoids[m.references.front()].topY, 100);
  EXPECT_FLOAT_EQ(m.trapezoids[m.references.back()].bottomY, 70);
  uint32_t lower = 0;
  for (const PathStoredTrapezoid& t : m.trapezoids)
    lower += t.portalRight == 0 && t.topY <= 40;
  EXPECT_GT(lower, 0u);  // the lower run still names the portal
}

TEST(PathBuild, FaultsBuiltSoundly) {
  LogCapture log;
  // A portal side of 1,100 trapezoids cannot be stored: the path map fails.
  {
    std::vector<double> xy = {0, 0, 100, 0, 100, 1100};
    for (int y = 1100; y > 0; --y) {
      xy.push_back(0);
      xy.push_back(y);
    }
    std::vector<PathSegment> segs;
    AddOutline(&segs, xy, 0, 1, 0);
    Built b = Build(segs, {Portal(0, 1, 3, 0)}, {{50, 50, 0}});
    EXPECT_FALSE(b.ok);
    EXPECT_EQ(log.Count("a portal holds fewer than 1024"), 1);
  }
  // A path map in the middle without segments: no numbering past the gap.
  {
    std::vector<PathSegment> segs;
    AddOutline(&segs, kSquare, 0);
    AddOutline(&segs, kSquare, 2);
    Built b = Build(segs, {}, {{50, 50, 0}, {50, 50, 2}});
    EXPECT_FALSE(b.ok);
    EXPECT_EQ(log.Count("Path map 1 has no segments (the next segment's is 2)"), 1);
  }
  // More prop entries than built path maps.
  {
    std::vector<PathSegment> segs;
    AddOutline(&segs, kSquare, 0);
    Built b = Build(segs, {}, {{50, 50, 0}}, 2);
    EXPECT_FALSE(b.ok);
    EXPECT_EQ(log.Count("This map has 2 pathable props but only 1 pathing maps were built."), 1);
  }
  // Segments that cut each other into more than twice as many pieces: the
  // piece store grows.
  {
    std::vector<PathSegment> segs;
    AddOutline(&segs, {-10, -10, 110, -10, 110, 110, -10, 110});
    for (int i = 0; i <= 10; ++i) {
      PathSegment h, v;
      PathOrderSegment(0, i * 10, 100, i * 10, &h);
      PathOrderSegment(i * 10, 0, i * 10, 100, &v);
      segs.push_back(h);
      segs.push_back(v);
    }
    Built b = Build(segs, {}, {{-5, -5, 0}});
    ASSERT_TRUE(b.ok);
    CheckShape(b.maps[0]);
    EXPECT_NEAR(Area(b.maps[0]), 120.0 * 120 - 100 * 100, 1e-6);
  }
}

// More than 65,535 trapezoid references before a portal: its first
// reference cannot be stored in 16 bits, and the path map fails (logged)
// rather than wrap. Columns between same-map portal lines, each cut by
// wall stubs into 1,000 trapezoids on either side of its portals.
TEST(PathBuild, PortalReferencesPast65535Fail) {
  const int                columns = 36, rows = 1000;
  const double             width = 10.0 * columns;
  std::vector<PathSegment> segs;
  AddOutline(&segs, {0, 0, width, 0, width, (double)rows, 0, (double)rows});
  std::vector<PathSegment> stubs;
  std::vector<PathPortalDef> portals;
  for (int c = 1; c < columns; ++c) {
    PathSegment s;
    PathOrderSegment(10.0 * c, 0, 10.0 * c, rows, &s);
    s.portal = (int16_t)portals.size();
    portals.push_back(Portal(0, 0, (uint16_t)c, 0));
    segs.push_back(s);
    for (int r = 1; r < rows; ++r) {
      PathSegment t;
      PathOrderSegment(10.0 * c - 3, r, 10.0 * c - 1, r, &t);
      stubs.push_back(t);
    }
  }
  // Stubs in a scrambled order keep the cutting tree shallow.
  std::mt19937 rng(7);
  std::shuffle(stubs.begin(), stubs.end(), rng);
  segs.insert(segs.end(), stubs.begin(), stubs.end());
  std::vector<PathBuildSeed> seeds;
  for (int c = 0; c < columns; ++c)
    seeds.push_back({10.0 * c + 5, 0.5, 0});
  LogCapture log;
  Built      b = Build(segs, portals, seeds);
  EXPECT_FALSE(b.ok);
  EXPECT_EQ(log.Count("a portal holds fewer than 1024 from the first 65,536"), 1);
}
