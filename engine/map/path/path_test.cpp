// Path data and point location on the layouts of tools/worldgen/chunks/path.py,
// checked against its oracles (brute-force containment and distances, the
// graph search by the location rules, snapping); the record checks of the
// path map linking; the prop layer index and blocked path maps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "base/rtl/testing/logcapture.h"
#include "engine/map/map.h"
#include "engine/map/path/pathint.h"
#include "engine/map/path/pathtest.h"

// The map core's mission id, as PathGetProp logs it.
uint32_t MapGetMissionId() { return 78; }

namespace {
struct PathTestCase {
  int   layout;
  float x, y;
  int   direct;   // trapezoid the exact search finds, -1 none
  int   located;  // trapezoid the point is located in, -1 none
  float lx, ly;   // the located point
};
struct PathTestChunk {
  const char* name;
  int         maps;  // 0: refused
  int         trapezoids;
  int         nodes;
  int         outOfSync;
};
#include "pathlayouts.inc"

constexpr uint32_t kLayoutCount = sizeof(kPathLayouts) / sizeof(kPathLayouts[0]);
constexpr uint32_t kCaseCount   = sizeof(kPathCases) / sizeof(kPathCases[0]);

// Record sizes on disk are the sums of their fields.
static_assert(sizeof(PathPoint) == 16, "PathPoint");
static_assert(PATH_HEADER_BYTES == 3 * sizeof(uint32_t), "header");
static_assert(PATH_TRAPEZOID_BYTES == sizeof(PathStoredTrapezoid::above) + sizeof(PathStoredTrapezoid::below) +
                                          2 * sizeof(uint16_t) + 6 * sizeof(float),
              "trapezoid");
static_assert(PATH_XNODE_BYTES == 4 * sizeof(uint32_t) && PATH_YNODE_BYTES == 3 * sizeof(uint32_t) &&
                  PATH_SINK_BYTES == sizeof(uint32_t),
              "query nodes");
static_assert(PATH_PORTAL_BYTES == 4 * sizeof(uint16_t) + sizeof(uint8_t), "portal");


PathPoint P(float x, float y, uint32_t map = 0) { return PathPoint{x, y, map, 0}; }

TEST(PathLocate, LayoutsAgainstTheOracle) {
  std::vector<TestPath*> paths;
  for (uint32_t i = 0; i < kLayoutCount; ++i) {
    paths.push_back(new TestPath(1));
    ASSERT_TRUE(paths[i]->Link(0, Records(kPathLayouts[i]))) << kPathLayouts[i].name;
    paths[i]->Finish();
  }
  uint32_t snapped = 0;
  for (uint32_t i = 0; i < kCaseCount; ++i) {
    const PathTestCase& c    = kPathCases[i];
    PathState*          path = paths[c.layout]->path;
    const std::string   what = std::string(kPathLayouts[c.layout].name) + " " + std::to_string(c.x) + " " +
                             std::to_string(c.y);
    PathTrapezoid* direct = IPath::FindTrapezoid(path, P(c.x, c.y));
    EXPECT_EQ(direct ? (int)direct->index : -1, c.direct) << what;
    PathPoint      located;
    PathTrapezoid* t = PathLocatePoint(path, P(c.x, c.y), &located);
    EXPECT_EQ(t ? (int)t->index : -1, c.located) << what;
    EXPECT_EQ(located.trapezoid, PathTrapezoidRef(t)) << what;
    EXPECT_EQ(located.map, 0u);
    if (c.direct >= 0 || c.located < 0) {
      EXPECT_EQ(located.x, c.x) << what;
      EXPECT_EQ(located.y, c.y) << what;
    } else {
      ++snapped;
      EXPECT_NEAR(located.x, c.lx, 2e-3) << what;
      EXPECT_NEAR(located.y, c.ly, 2e-3) << what;
    }
    EXPECT_EQ(path->nodeStack.Count(), 0u);
    EXPECT_EQ(path->nodeCache.count, 0u);
  }
  EXPECT_GT(snapped, 50u);
  for (TestPath* p : paths)
    delete p;
}

// The Part's named cases, stated outright (their rows are also in the table).
TEST(PathLocate, BufferSidesTopEdgesAndApex) {
  TestPath corridor(1), triangle(1), l(1);
  ASSERT_TRUE(corridor.Link(0, Records(kPathLayouts[0])));
  ASSERT_TRUE(l.Link(0, Records(kPathLayouts[1])));
  ASSERT_TRUE(triangle.Link(0, Records(kPathLayouts[4])));
  corridor.Finish();
  l.Finish();
  triangle.Finish();
  PathPoint out;
  // 49 units below the bottom edge: snapped onto it; 50 units: not found.
  ASSERT_TRUE(PathLocatePoint(corridor.path, P(300, -49), &out));
  EXPECT_EQ(out.x, 300.0f);
  EXPECT_EQ(out.y, 0.0f);
  EXPECT_FALSE(PathLocatePoint(corridor.path, P(300, -50), &out));
  EXPECT_EQ(out.trapezoid, 0u);
  EXPECT_EQ(out.x, 300.0f);
  // Beside the left and right sides: 0.01 inside the side.
  ASSERT_TRUE(PathLocatePoint(corridor.path, P(-30, 100), &out));
  EXPECT_EQ(out.x, 0.01f);
  EXPECT_EQ(out.y, 100.0f);
  ASSERT_TRUE(PathLocatePoint(corridor.path, P(1030, 100), &out));
  EXPECT_EQ(out.x, 1000.0f - 0.01f);
  // Exactly on the open top edge, right of the Y node's vertex (x 500): the
  // exact search goes above and finds nothing; the tolerant one takes it as is.
  EXPECT_FALSE(IPath::FindTrapezoid(corridor.path, P(700, 200)));
  ASSERT_TRUE(PathLocatePoint(corridor.path, P(700, 200), &out));
  EXPECT_EQ(out.x, 700.0f);
  EXPECT_EQ(out.y, 200.0f);
  // Left of the vertex it goes below, into the corridor; at the vertex both.
  EXPECT_TRUE(IPath::FindTrapezoid(corridor.path, P(300, 200)));
  EXPECT_TRUE(IPath::FindTrapezoid(corridor.path, P(500, 200)));
  // The L's inner boundary: right of the vertex above (the leg, trapezoid 1),
  // left of it below (trapezoid 0), at it above first (nothing there) then below.
  EXPECT_EQ(IPath::FindTrapezoid(l.path, P(900, 200))->index, 1u);
  EXPECT_EQ(IPath::FindTrapezoid(l.path, P(300, 200))->index, 0u);
  EXPECT_EQ(IPath::FindTrapezoid(l.path, P(500, 200))->index, 0u);
  // A degenerate top edge snaps to its point from above.
  ASSERT_TRUE(PathLocatePoint(triangle.path, P(200, 430), &out));
  EXPECT_EQ(out.x, 200.0f);
  EXPECT_EQ(out.y, 400.0f);
  EXPECT_EQ(out.trapezoid, 2u);
}

TEST(PathLocate, WalkableNearWalkableAndObstacles) {
  TestPath corridor(1);
  ASSERT_TRUE(corridor.Link(0, Records(kPathLayouts[0])));
  corridor.Finish();
  PathObstacleGrid& grid = corridor.path->staticData->obstacles;
  grid.columns           = 1;
  grid.rows              = 1;
  grid.obstacles.Add(PathObstacle{300, 100, 40});
  grid.cells.Add(PathObstacleCell{1, grid.obstacles.Ptr()});
  const MathRect rect = {-100, -100, 924, 924};
  PathState*     path = corridor.path;
  EXPECT_TRUE(PathIsWalkable(path, rect, P(600, 100)));
  // In the buffer: near, not walkable (locating moves it).
  EXPECT_FALSE(PathIsWalkable(path, rect, P(600, -20)));
  EXPECT_TRUE(PathIsNearWalkable(path, P(600, -20)));
  EXPECT_FALSE(PathIsNearWalkable(path, P(600, -60)));
  // Inside the obstacle: not walkable, near; on its circle: walkable.
  EXPECT_FALSE(PathIsWalkable(path, rect, P(310, 100)));
  EXPECT_TRUE(PathIsNearWalkable(path, P(310, 100)));
  EXPECT_TRUE(PathIsWalkable(path, rect, P(340, 100)));
  // Outside the map rectangle no obstacle counts.
  EXPECT_TRUE(PathIsWalkable(path, MathRect{400, -100, 924, 924}, P(310, 100)));
}

TEST(PathLocate, RefusedPoints) {
  TestPath corridor(1);
  ASSERT_TRUE(corridor.Link(0, Records(kPathLayouts[0])));
  corridor.Finish();
  const MathRect rect = {-100, -100, 2000, 2000};
  const float    bad[][2] = {{NAN, 100}, {100, NAN}, {INFINITY, 100}, {100, -INFINITY}};
  for (const auto& b : bad) {
    PathPoint out;
    EXPECT_FALSE(PathLocatePoint(corridor.path, P(b[0], b[1]), &out));
    EXPECT_EQ(out.trapezoid, 0u);
    EXPECT_FALSE(PathIsWalkable(corridor.path, rect, P(b[0], b[1])));
    EXPECT_FALSE(PathIsNearWalkable(corridor.path, P(b[0], b[1])));
  }
  // A path map index past the count is never located.
  PathPoint out;
  EXPECT_FALSE(PathLocatePoint(corridor.path, P(100, 100, 1), &out));
  EXPECT_FALSE(PathLocatePoint(corridor.path, P(100, 100, 0xFFFFFFFF), &out));
  EXPECT_FALSE(PathIsNearWalkable(corridor.path, P(100, 100, 1)));
  // A path with no path maps answers nothing.
  PathState* empty = PathCreate(nullptr, 0, nullptr);
  EXPECT_FALSE(PathLocatePoint(empty, P(100, 100), &out));
  EXPECT_FALSE(PathIsWalkable(empty, rect, P(100, 100)));
  EXPECT_TRUE(PathIsInSync(empty));
  PathDestroy(empty);
}

TEST(PathLocate, StepLimitsLog) {
  // A cycle: an X node whose right child is itself.
  TestPath  path(1);
  PathXNode loop = {};
  loop.type      = X_NODE;
  loop.id        = 1;
  loop.dy        = -1;  // vertical, downward: x > 0 lies right
  loop.right     = &loop;
  path.path->staticData->map[0].root = &loop;
  path.Finish();
  {
    LogCapture log;
    EXPECT_FALSE(IPath::FindTrapezoid(path.path, P(10, 0)));
    EXPECT_TRUE(log.Has(L"Path: FindTrapezoid loop count exceeded"));
    EXPECT_EQ(path.path->nodeStack.Count(), 0u);
  }
  // The tolerant search visits each node once: a chain of distinct nodes
  // longer than the limit.
  std::vector<PathYNode> chain(PATH_LOCATE_MAX_STEPS + 1);
  for (uint32_t i = 0; i < chain.size(); ++i) {
    chain[i]       = {};
    chain[i].type  = Y_NODE;
    chain[i].id    = i + 1;
    chain[i].above = i + 1 < chain.size() ? &chain[i + 1] : nullptr;
  }
  path.path->staticData->map[0].root = &chain[0];
  {
    LogCapture log;
    EXPECT_FALSE(IPath::FindBufferTrapezoid(path.path, P(0, 100)));
    EXPECT_TRUE(log.Has(L"Path: FindBufferTrapezoid loop count exceeded"));
    EXPECT_EQ(path.path->nodeCache.count, 0u);
    EXPECT_EQ(path.path->nodeStack.Count(), 0u);
  }
  // 49,998 nodes and the null after the last: 49,999 steps, searched to the end.
  chain[PATH_LOCATE_MAX_STEPS - 3].above = nullptr;
  LogCapture log;
  EXPECT_FALSE(IPath::FindBufferTrapezoid(path.path, P(0, 100)));
  EXPECT_FALSE(log.Has(L"loop count exceeded"));
}

TEST(PathData, NodeIdsTrapezoidsAndPortalsAcrossPathMaps) {
  TestPath              path(3);
  PathMapRecords        a = Records(kPathLayouts[1]), b = Records(kPathLayouts[0]), c = Records(kPathLayouts[0]);
  const uint32_t        refs[] = {0, 1};
  const PathStoredPortal toB[] = {{2, 0, 1, 5, 0}, {1, 1, 2, 9, 4}};
  const PathStoredPortal toA[] = {{1, 0, 0, 5, 0}};
  a.referenceCount = 2;
  a.references     = refs;
  a.portalCount    = 2;
  a.portals        = toB;
  b.referenceCount = 1;
  b.references     = refs;
  b.portalCount    = 1;
  b.portals        = toA;
  ASSERT_TRUE(path.Link(0, a));
  ASSERT_TRUE(path.Link(1, b));
  ASSERT_TRUE(path.Link(2, c));
  path.Finish();
  const PathStaticData* d  = path.path->staticData;
  const PathMap&        m0 = d->map[0];
  const PathMap&        m1 = d->map[1];
  // Ids from 1 over X, Y, then sink nodes, continued by the next path map.
  EXPECT_EQ(m0.xNodes[0].id, 1u);
  EXPECT_EQ(m0.sinkNodes[m0.sinkNodeCount - 1].id, a.xNodeCount + a.yNodeCount + a.sinkNodeCount);
  EXPECT_EQ(m1.xNodes[0].id, a.xNodeCount + a.yNodeCount + a.sinkNodeCount + 1);
  EXPECT_EQ(m1.trapezoids[0].index, a.trapezoidCount);
  EXPECT_EQ(d->trapezoidCount, a.trapezoidCount + 2 * b.trapezoidCount);
  EXPECT_EQ(path.path->nodeTable.Count(), d->trapezoidCount);
  EXPECT_EQ(path.path->mapFlags.Count(), 3u);
  // Neighbour indices count within their path map.
  EXPECT_EQ(m0.trapezoids[0].above[0], &m0.trapezoids[1]);
  EXPECT_EQ(m0.trapezoids[1].below[0], &m0.trapezoids[0]);
  // Portal 5 pairs across maps 0 and 1; portal 9 to map 2 has no partner.
  EXPECT_EQ(m0.portals[0].pair, &m1.portals[0]);
  EXPECT_EQ(m1.portals[0].pair, &m0.portals[0]);
  EXPECT_EQ(m0.portals[1].pair, nullptr);
  EXPECT_EQ(m0.portals[1].flags, 4);
  EXPECT_EQ(m0.portals[0].trapezoidCount, 2u);
  EXPECT_EQ(m0.portals[0].trapezoids[1], &m0.trapezoids[1]);
  EXPECT_EQ(m1.portals[0].map, 1);
  EXPECT_EQ(m1.portals[0].targetMap, 0);
  // Located on map 1, the trapezoid index continues map 0's.
  PathPoint out;
  ASSERT_TRUE(PathLocatePoint(path.path, P(100, 100, 1), &out));
  EXPECT_EQ(out.trapezoid, a.trapezoidCount + 1);
}

TEST(PathData, BadRecordsAreRefused) {
  const PathTestLayout& l = kPathLayouts[1];  // the L: two trapezoids
  struct Mutation {
    const char* what;
    void (*apply)(PathMapRecords*, std::vector<PathStoredTrapezoid>*, std::vector<PathStoredXNode>*,
                  std::vector<PathStoredYNode>*, std::vector<uint32_t>*, std::vector<PathStoredPortal>*);
  };
  using T = std::vector<PathStoredTrapezoid>;
  using X = std::vector<PathStoredXNode>;
  using Y = std::vector<PathStoredYNode>;
  using S = std::vector<uint32_t>;
  using Q = std::vector<PathStoredPortal>;
  const Mutation mutations[] = {
      {"neighbour", [](PathMapRecords*, T* t, X*, Y*, S*, Q*) { (*t)[0].above[1] = 2; }},
      {"portal side", [](PathMapRecords*, T* t, X*, Y*, S*, Q*) { (*t)[0].portalLeft = 1; }},
      {"NaN corner", [](PathMapRecords*, T* t, X*, Y*, S*, Q*) { (*t)[1].bottomLeftX = NAN; }},
      {"inverted top", [](PathMapRecords*, T* t, X*, Y*, S*, Q*) { (*t)[1].topLeftX = (*t)[1].topRightX + 1; }},
      {"bottom over top", [](PathMapRecords*, T* t, X*, Y*, S*, Q*) { (*t)[0].bottomY = (*t)[0].topY + 1; }},
      {"X vertex", [](PathMapRecords* r, T*, X* x, Y*, S*, Q*) { (*x)[0].b = r->vertexCount; }},
      {"X child", [](PathMapRecords* r, T*, X* x, Y*, S*, Q*) { (*x)[0].left = r->xNodeCount; }},
      {"Y child", [](PathMapRecords* r, T*, X*, Y* y, S*, Q*) { (*y)[0].above = FIRST_Y_NODE_INDEX + r->yNodeCount; }},
      {"sink child", [](PathMapRecords* r, T*, X*, Y* y, S*, Q*) {
         (*y)[0].below = FIRST_SINK_NODE_INDEX + r->sinkNodeCount;
       }},
      {"Y vertex", [](PathMapRecords* r, T*, X*, Y* y, S*, Q*) { (*y)[1].vertex = r->vertexCount; }},
      {"sink trapezoid", [](PathMapRecords*, T*, X*, Y*, S* s, Q*) { (*s)[1] = 2; }},
      {"root kind", [](PathMapRecords* r, T*, X*, Y*, S*, Q*) { r->rootKind = 3; }},
      {"root of none", [](PathMapRecords* r, T*, X*, Y*, S*, Q*) { r->yNodeCount = 0; }},
      {"portal range", [](PathMapRecords*, T*, X*, Y*, S*, Q* q) { (*q)[0].firstReference = 1; }},
      {"portal target", [](PathMapRecords*, T*, X*, Y*, S*, Q* q) { (*q)[0].targetMap = 2; }},
      {"portal size", [](PathMapRecords*, T*, X*, Y*, S*, Q* q) { (*q)[0].trapezoidCount = 1024; }},
      {"reference", [](PathMapRecords*, T*, X*, Y*, S* s, Q*) { (*s)[2] = 5; }},
  };
  for (const Mutation& m : mutations) {
    T              t(l.trapezoids, l.trapezoids + l.trapezoidCount);
    X              x(l.xNodes, l.xNodes + l.xNodeCount);
    Y              y(l.yNodes, l.yNodes + l.yNodeCount);
    S              s = {l.sinks[0], l.sinks[1], 0, 1};  // sinks, then two references
    Q              q = {{2, 0, 1, 3, 0}};
    PathMapRecords r = Records(l);
    m.apply(&r, &t, &x, &y, &s, &q);
    r.trapezoids     = t.data();
    r.xNodes         = x.data();
    r.yNodes         = y.data();
    r.sinkNodes      = s.data();
    r.references     = s.data() + 2;
    r.referenceCount = 2;
    r.portals        = q.data();
    r.portalCount    = 1;
    TestPath   path(2);
    LogCapture log;
    EXPECT_FALSE(path.Link(0, r)) << m.what;
    EXPECT_TRUE(log.Has(L"Path: Bad path map 0")) << m.what;
  }
  // The same records unchanged link.
  S              s = {l.sinks[0], l.sinks[1], 0, 1};
  Q              q = {{2, 0, 1, 3, 0}};
  PathMapRecords r = Records(l);
  r.references     = s.data() + 2;
  r.referenceCount = 2;
  r.portals        = q.data();
  r.portalCount    = 1;
  TestPath path(2);
  EXPECT_TRUE(path.Link(0, r));
  // A connection's key met a third time is refused.
  Q           back = {{2, 0, 0, 3, 0}, {2, 0, 0, 3, 0}};
  r.portals        = back.data();
  r.portalCount    = 2;
  LogCapture log;
  EXPECT_FALSE(path.Link(1, r));
}

TEST(PathData, PropLayersBlockingAndGetProp) {
  TestPath path(5);
  for (uint32_t i = 0; i < 5; ++i)
    ASSERT_TRUE(path.Link(i, Records(kPathLayouts[0])));
  const uint16_t props[] = {0, 7, 7, 7, 3};
  IPath::SetPropList(path.path->staticData, 5, props);
  path.Finish();
  PathState* p = path.path;
  uint32_t   prop, layer;
  ASSERT_TRUE(PathGetProp(p, 0, &prop, &layer));
  EXPECT_EQ((int32_t)prop, -1);
  EXPECT_EQ((int32_t)layer, -1);
  for (uint32_t i = 1; i <= 3; ++i) {
    ASSERT_TRUE(PathGetProp(p, i, &prop, &layer));
    EXPECT_EQ(prop, 7u);
    EXPECT_EQ(layer, i - 1);
    EXPECT_EQ(PathFindPortal(p, 7, i - 1), i);
  }
  ASSERT_TRUE(PathGetProp(p, 4, &prop, &layer));
  EXPECT_EQ(layer, 0u);
  EXPECT_EQ(PathFindPortal(p, 3, 0), 4u);
  // The terrain and props without planes: 0.
  EXPECT_EQ(PathFindPortal(p, 0xFFFFFFFF, 0xFFFFFFFF), 0u);
  EXPECT_EQ(PathFindPortal(p, 7, 3), 0u);
  EXPECT_EQ(PathFindPortal(p, 5, 0), 0u);
  {
    LogCapture log;
    EXPECT_FALSE(PathGetProp(p, 5, &prop, &layer));
    EXPECT_EQ((int32_t)prop, -1);
    EXPECT_EQ((int32_t)layer, -1);
    EXPECT_TRUE(log.Has(L"PathGetProp: Map=5 (guid=00000001-00000002-00000003-00000004)"));
    EXPECT_TRUE(log.Has(L"PathGetProp: mission=78 map=5"));
  }
  PathBlockPortal(p, 2);
  EXPECT_EQ(p->mapFlags[2], PATH_MAP_BLOCKED);
  EXPECT_EQ(p->mapFlags[1], 0u);
  PathUnblockPortal(p, 2);
  EXPECT_EQ(p->mapFlags[2], 0u);
  EXPECT_TRUE(PathIsInSync(p));
  p->staticData->outOfSync = 1;
  EXPECT_FALSE(PathIsInSync(p));
  // A prop's planes apart in the list repeat its layer 0: the first holds.
  const uint16_t apart[] = {0, 7, 3, 7};
  IPath::SetPropList(p->staticData, 4, apart);
  EXPECT_EQ(PathFindPortal(p, 7, 0), 1u);
  EXPECT_EQ(PathFindPortal(p, 3, 0), 2u);
  EXPECT_EQ(PathFindPortal(p, 7, 1), 0u);
}

TEST(PathData, CreateKeepsStartPoints) {
  const uint32_t       guid[4]  = {9, 8, 7, 6};
  const PathStartPoint points[] = {{1, 2}, {3, 4}};
  PathState*           p        = PathCreate(guid, 2, points);
  ASSERT_EQ(p->staticData->startPoints.Count(), 2u);
  EXPECT_EQ(p->staticData->startPoints[1].y, 4.0f);
  EXPECT_EQ(p->staticData->guid[3], 6u);
  EXPECT_EQ(p->staticData->map.Count(), 0u);
  PathDestroy(p);
  PathDestroy(PathCreate(guid, 0, nullptr));
}
}  // namespace

// The expanded chunks of tools/worldgen/chunks/path.py through the import.
namespace {

PathState* Import(const std::vector<uint8_t>& b) {
  const uint32_t guid[4] = {5, 6, 7, 8};
  return PathCreateFromBloat(guid, (uint32_t)b.size(), b.empty() ? nullptr : b.data(), nullptr);
}

void Put32(std::vector<uint8_t>* b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    (*b)[at + i] = (uint8_t)(v >> (8 * i));
}
void Put16(std::vector<uint8_t>* b, size_t at, uint32_t v) {
  (*b)[at]     = (uint8_t)v;
  (*b)[at + 1] = (uint8_t)(v >> 8);
}
void PutFloat(std::vector<uint8_t>* b, size_t at, float v) {
  uint32_t u;
  memcpy(&u, &v, 4);
  Put32(b, at, u);
}

// The payload offset of sub-field `tag` of the first path map (the corridor
// chunk: field 8 at 27, the path map count at 32, sub-fields from 36).
size_t SubField(const std::vector<uint8_t>& b, uint32_t tag) {
  size_t at = 36;
  for (;;) {
    const uint32_t t      = b[at];
    uint32_t       length = b[at + 1] | b[at + 2] << 8 | b[at + 3] << 16 | (uint32_t)b[at + 4] << 24;
    if (t == tag)
      return at + 5;
    if (t == 11)
      length /= 2;  // its length field holds twice the payload
    at += 5 + length;
  }
}

TEST(PathImport, GeneratedChunks) {
  for (const PathTestChunk& c : kPathChunks) {
    std::vector<uint8_t> bytes = ReadChunk(c.name);
    ASSERT_FALSE(bytes.empty()) << c.name;
    LogCapture log;
    PathState* path = Import(bytes);
    if (!c.maps) {
      EXPECT_FALSE(path) << c.name;
      EXPECT_TRUE(log.Has(L"Path: Failed to import data.")) << c.name;
      continue;
    }
    ASSERT_TRUE(path) << c.name;
    const PathStaticData* d = path->staticData;
    EXPECT_EQ(d->map.Count(), (uint32_t)c.maps) << c.name;
    EXPECT_EQ(d->trapezoidCount, (uint32_t)c.trapezoids) << c.name;
    EXPECT_EQ(path->nodeTable.Count(), (uint32_t)c.trapezoids);
    const PathMap& last = d->map[d->map.Count() - 1];
    EXPECT_EQ(last.sinkNodes[last.sinkNodeCount - 1].id, (uint32_t)c.nodes) << c.name;
    EXPECT_EQ(last.trapezoids[last.trapezoidCount - 1].index, (uint32_t)c.trapezoids - 1) << c.name;
    EXPECT_EQ(PathIsInSync(path), !c.outOfSync) << c.name;
    EXPECT_EQ(d->map[0].seedCount, std::string(c.name) == "bridge" ? 0u : 2u) << c.name;
    EXPECT_EQ(d->startPoints.Count(), 0u);
    EXPECT_EQ(d->obstacles.columns, 2u);
    EXPECT_EQ(d->obstacles.obstacles.Count(), 3u);
    EXPECT_EQ(d->obstacles.cells[1].first, &d->obstacles.obstacles[1]);
    EXPECT_EQ(PathFindPortal(path, 0xFFFFFFFF, 0xFFFFFFFF), 0u);
    const MathRect rect = {0, -1024, 2048, 1024};
    EXPECT_FALSE(PathIsWalkable(path, rect, P(310, 100)));  // in the obstacle
    EXPECT_TRUE(PathIsWalkable(path, rect, P(600, 100)));
    PathDestroy(path);
  }
}

TEST(PathImport, BridgePortalsAndPropLayers) {
  PathState* path = Import(ReadChunk("bridge"));
  ASSERT_TRUE(path);
  const PathStaticData* d = path->staticData;
  const PathMap &ground = d->map[0], &bridge = d->map[1], &floor = d->map[2];
  EXPECT_EQ(ground.portals[0].pair, &bridge.portals[0]);
  EXPECT_EQ(bridge.portals[0].pair, &ground.portals[0]);
  EXPECT_EQ(ground.portals[1].pair, &bridge.portals[1]);
  EXPECT_EQ(bridge.portals[1].flags, PATH_PORTAL_SEARCH_CLOSED);
  EXPECT_EQ(floor.portals[0].pair, nullptr);  // the door's partner never comes
  EXPECT_EQ(floor.portals[0].trapezoids[0], &floor.trapezoids[3]);
  EXPECT_EQ(ground.trapezoids[0].portalLeft, 0);
  uint32_t prop, layer;
  for (uint32_t i = 2; i <= 4; ++i) {
    ASSERT_TRUE(PathGetProp(path, i, &prop, &layer));
    EXPECT_EQ(prop, 9u);
    EXPECT_EQ(layer, i - 2);
    EXPECT_EQ(PathFindPortal(path, 9, i - 2), i);
  }
  EXPECT_EQ(PathFindPortal(path, 4, 0), 1u);
  ASSERT_TRUE(PathGetProp(path, 0, &prop, &layer));
  EXPECT_EQ((int32_t)prop, -1);
  PathPoint out;
  ASSERT_TRUE(PathLocatePoint(path, P(100, 100, 1), &out));
  EXPECT_EQ(out.trapezoid, ground.trapezoidCount + 1);
  PathDestroy(path);
}

TEST(PathImport, DamagedChunksAreRefused) {
  const std::vector<uint8_t> good = ReadChunk("corridor");
  ASSERT_FALSE(good.empty());
  const size_t n = good.size();
  PathState*   path = Import(good);
  ASSERT_TRUE(path);
  PathDestroy(path);
  // Every cut.
  for (size_t cut = 0; cut < n; ++cut) {
    std::vector<uint8_t> b(good.begin(), good.begin() + cut);
    EXPECT_FALSE(Import(b)) << cut;
  }
  // The obstacle grid sits before fields 14 (10 bytes) and 255 (5 bytes):
  // two cells then three obstacles.
  const size_t grid = n - 15 - 48, cell1 = grid + 6 + 3, obstacles = grid + 12;
  struct Damage {
    const char* what;
    void (*apply)(std::vector<uint8_t>*, size_t, size_t, size_t);
  };
  using B            = std::vector<uint8_t>;
  const Damage cases[] = {
      {"magic", [](B* b, size_t, size_t, size_t) { (*b)[0] ^= 1; }},
      {"version", [](B* b, size_t, size_t, size_t) { Put32(b, 4, 11); }},
      {"fast-save sequence", [](B* b, size_t, size_t, size_t) { Put32(b, 8, 0xFFFFFFFF); }},
      {"start point length", [](B* b, size_t, size_t, size_t) { Put32(b, 13, 0x7FFFFFFF); }},
      {"no path maps", [](B* b, size_t, size_t, size_t) { Put32(b, 32, 0); }},
      {"huge path map count", [](B* b, size_t, size_t, size_t) { Put32(b, 32, 0xFFFFFFFF); }},
      {"two path maps", [](B* b, size_t, size_t, size_t) { Put32(b, 32, 2); }},
      // 0x05D1745E x 44 wraps to 8 in 32 bits.
      {"wrapping trapezoid count", [](B* b, size_t, size_t, size_t) { Put32(b, 41 + 8, 0x05D1745E); }},
      {"wrapping vertex count", [](B* b, size_t, size_t, size_t) { Put32(b, 41 + 4, 0x20000001); }},
      {"seed count", [](B* b, size_t, size_t, size_t) { Put32(b, 41, 3); }},
      {"root kind", [](B* b, size_t, size_t, size_t) { (*b)[SubField(*b, 3)] = 3; }},
      // 0x10000001 x 16 wraps to 16.
      {"wrapping X node count", [](B* b, size_t, size_t, size_t) { Put32(b, 41 + 12, 0x10000001); }},
      {"sink index", [](B* b, size_t, size_t, size_t) { Put32(b, SubField(*b, 6), 1); }},
      {"X vertex", [](B* b, size_t, size_t, size_t) { Put32(b, SubField(*b, 4), 99); }},
      {"Y child", [](B* b, size_t, size_t, size_t) { Put32(b, SubField(*b, 5) + 4, FIRST_Y_NODE_INDEX + 7); }},
      {"neighbour", [](B* b, size_t, size_t, size_t) { Put32(b, SubField(*b, 2), 1); }},
      {"NaN corner", [](B* b, size_t, size_t, size_t) { PutFloat(b, SubField(*b, 2) + 28, NAN); }},
      {"cell past the obstacles", [](B* b, size_t, size_t c1, size_t) { Put16(b, c1 + 1, 2); }},
      {"cell count past the obstacles", [](B* b, size_t, size_t c1, size_t) { (*b)[c1] = 3; }},
      {"grid larger than its field", [](B* b, size_t g, size_t, size_t) { Put16(b, g, 3); }},
      {"negative radius", [](B* b, size_t, size_t, size_t o) { PutFloat(b, o + 8, -1.0f); }},
      {"NaN radius", [](B* b, size_t, size_t, size_t o) { PutFloat(b, o + 8, NAN); }},
      {"infinite obstacle", [](B* b, size_t, size_t, size_t o) { PutFloat(b, o + 12, INFINITY); }},
      {"sync field length", [](B* b, size_t, size_t, size_t) { Put32(b, b->size() - 14, 4); }},
      {"end tag", [](B* b, size_t, size_t, size_t) { (*b)[b->size() - 5] = 254; }},
  };
  for (const Damage& d : cases) {
    std::vector<uint8_t> b = good;
    d.apply(&b, grid, cell1, obstacles);
    LogCapture log;
    PathState* p = Import(b);
    EXPECT_FALSE(p) << d.what;
    if (p)
      PathDestroy(p);
    EXPECT_TRUE(log.Has(L"Path: Failed to import data.")) << d.what;
  }
}
}  // namespace

// The obstacle grid built from placements against the oracle's cell lists,
// stored and read back through the import.
namespace {
TEST(PathObstacles, GridAgainstTheOracle) {
  PathObstacleGrid grid;
  ASSERT_TRUE(PathObstacleGridBuild(kObstacleRect, sizeof(kObstaclePlacements) / sizeof(kObstaclePlacements[0]),
                                    kObstaclePlacements, &grid));
  ASSERT_EQ(grid.columns, kObstacleColumns);
  ASSERT_EQ(grid.rows, kObstacleRows);
  const uint32_t* expect = kObstacleCells;
  uint32_t        total  = 0;
  for (uint32_t c = 0; c < grid.columns * grid.rows; ++c) {
    const uint32_t n = *expect++;
    ASSERT_EQ(grid.cells[c].count, n) << c;
    for (uint32_t i = 0; i < n; ++i) {
      const PathObstacle& want = kObstaclePlacements[*expect++];
      const PathObstacle& got  = grid.cells[c].first[i];
      EXPECT_TRUE(got.x == want.x && got.y == want.y && got.radius == want.radius) << c << " " << i;
    }
    total += n;
  }
  EXPECT_EQ(grid.obstacles.Count(), total);
  // The radius-300 obstacle 50 units left of the first column border lies in
  // both cells of its row; the radius-0 placement nowhere.
  EXPECT_EQ(grid.cells[0].first[0].radius, 300.0f);
  EXPECT_EQ(grid.cells[1].first[0].radius, 300.0f);
  for (const PathObstacle& o : grid.obstacles)
    EXPECT_NE(o.radius, 0.0f);

  // Stored as field 13 of the corridor chunk and read back.
  CArray<uint8_t> field;
  PathObstacleGridWrite(grid, &field);
  std::vector<uint8_t> b = ReadChunk("corridor");
  const size_t         at = b.size() - 15 - 53;  // field 13's header
  std::vector<uint8_t> chunk(b.begin(), b.begin() + at);
  chunk.push_back(13);
  for (int i = 0; i < 4; ++i)
    chunk.push_back((uint8_t)(field.Count() >> (8 * i)));
  chunk.insert(chunk.end(), field.Ptr(), field.Ptr() + field.Count());
  chunk.insert(chunk.end(), b.end() - 15, b.end());
  PathState* path = Import(chunk);
  ASSERT_TRUE(path);
  const PathObstacleGrid& read = path->staticData->obstacles;
  ASSERT_EQ(read.obstacles.Count(), total);
  for (uint32_t c = 0; c < grid.columns * grid.rows; ++c) {
    ASSERT_EQ(read.cells[c].count, grid.cells[c].count);
    for (uint32_t i = 0; i < read.cells[c].count; ++i)
      EXPECT_EQ(read.cells[c].first[i].x, grid.cells[c].first[i].x);
  }
  PathDestroy(path);
}

TEST(PathObstacles, BadPlacementsAndRectangles) {
  const PathObstacle bad[] = {{100, 100, -5}, {100, 100, NAN}, {NAN, 100, 5}, {100, 100, INFINITY}, {100, 100, 7}};
  PathObstacleGrid   grid;
  {
    LogCapture log;
    ASSERT_TRUE(PathObstacleGridBuild(MathRect{0, 0, 1024, 1024}, 5, bad, &grid));
    EXPECT_TRUE(log.Has(L"Path: 4 obstacles with a bad position or radius skipped"));
  }
  ASSERT_EQ(grid.obstacles.Count(), 1u);
  EXPECT_EQ(grid.obstacles[0].radius, 7.0f);
  const MathRect rects[] = {{0, 0, NAN, 10}, {10, 0, 0, 10}, {0, 0, 1024.0f * 70000, 10}, {-INFINITY, 0, 0, 10}};
  for (const MathRect& r : rects) {
    LogCapture log;
    EXPECT_FALSE(PathObstacleGridBuild(r, 5, bad, &grid));
    EXPECT_EQ(grid.cells.Count(), 0u);
  }
}

TEST(PathObstacles, StoredLimitsKeepTheFirst) {
  // 300 cells of 300 obstacles each: 255 a cell are kept, 65,535 in all.
  std::vector<PathObstacle> pool(300);
  for (uint32_t i = 0; i < pool.size(); ++i)
    pool[i] = PathObstacle{(float)i, 0, 1};
  PathObstacleGrid grid;
  grid.columns = 300;
  grid.rows    = 1;
  for (uint32_t c = 0; c < 300; ++c)
    grid.cells.Add(PathObstacleCell{300, pool.data()});
  CArray<uint8_t> field;
  {
    LogCapture log;
    PathObstacleGridWrite(grid, &field);
    EXPECT_TRUE(log.Has(L"Path: 24465 obstacles past the stored limits dropped"));
  }
  const uint8_t* p = field.Ptr();
  EXPECT_EQ(p[4] | p[5] << 8, 65535);
  EXPECT_EQ(p[6], 255);                           // cell 0 keeps 255
  EXPECT_EQ(p[6 + 3 * 256], 255);                 // cell 256: 65,280 before it
  EXPECT_EQ(p[6 + 3 * 257], 0);                   // cell 257: the grid is full
  EXPECT_EQ(p[6 + 3 * 257 + 1] | p[6 + 3 * 257 + 2] << 8, 65535);
  EXPECT_EQ(field.Count(), 6u + 3 * 300 + 12 * 65535);
  // The first obstacles of a cell are the kept ones.
  float x0;
  memcpy(&x0, p + 6 + 3 * 300 + 12 * 255, 4);
  EXPECT_EQ(x0, 0.0f);  // cell 1 starts again with the pool's first
}
}  // namespace
