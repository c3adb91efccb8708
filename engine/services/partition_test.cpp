// Spatial partition: cells, ranges, filing, queries and the window
// conversion. Expected ranges are worked out by hand from the chunk sizes.
#include "engine/services/partition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/gr/gr.h"

namespace {

struct Obj {
  IPartitionEntry entry;
  int             id;
};

std::vector<std::wstring>& LogLines() {
  static std::vector<std::wstring> s;
  return s;
}
void Sink(int, const wchar_t* text) { LogLines().push_back(text); }

// The entries of the last query, each once.
std::set<IPartitionEntry*> Found(IPartition* p) {
  std::set<IPartitionEntry*> out;
  for (unsigned i = 0; i < PartitionResultCount(p); ++i) {
    IPartitionEntry* const* e;
    unsigned                n = PartitionResultEntries(p, i, &e);
    out.insert(e, e + n);
  }
  return out;
}

void ExpectRange(const IPartitionRange& r, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
  EXPECT_EQ(x0, r.x0);
  EXPECT_EQ(y0, r.y0);
  EXPECT_EQ(x1, r.x1);
  EXPECT_EQ(y1, r.y1);
}

unsigned TagCount(const IPartitionEntry& e) {
  unsigned n = 0;
  for (IPartitionTag* t = e.tags; t; t = t->ownerNext)
    ++n;
  return n;
}

TEST(Partition, CellsOfAnEightByEightGridRowZeroAtTheTop) {
  IPartition p;
  PartitionCreate(&p, MathRect{-3072, -3072, 3072, 3072}, 8);
  EXPECT_TRUE(p.created);
  EXPECT_EQ(8u, p.dims[0]);
  EXPECT_EQ(8u, p.dims[1]);
  EXPECT_EQ(768.0f, p.chunkSize);
  ASSERT_EQ(64u, p.cells.Count());
  const MathRect& top = p.cells[0].rect;
  EXPECT_EQ(-3072.0f, top.x0);
  EXPECT_EQ(2304.0f, top.y0);
  EXPECT_EQ(-2304.0f, top.x1);
  EXPECT_EQ(3072.0f, top.y1);
  const MathRect& last = p.cells[63].rect;
  EXPECT_EQ(2304.0f, last.x0);
  EXPECT_EQ(-3072.0f, last.y0);
  // A rectangle of a chunk and a half in from the top-left corner.
  ExpectRange(PartitionGetRange(&p, MathRect{-3000, 2000, -2000, 3000}), 0, 0, 2, 2);
  // Outside, inverted or not finite: all zero.
  ExpectRange(PartitionGetRange(&p, MathRect{4000, 0, 5000, 10}), 0, 0, 0, 0);
  ExpectRange(PartitionGetRange(&p, MathRect{10, 10, 0, 20}), 0, 0, 0, 0);
  ExpectRange(PartitionGetRange(&p, MathRect{NAN, 0, 10, 10}), 0, 0, 0, 0);
  ExpectRange(PartitionGetRange(&p, MathRect{0, 0, INFINITY, 10}), 0, 0, 0, 0);
  // Larger than the partition: the whole grid.
  ExpectRange(PartitionGetRange(&p, MathRect{-1e30f, -1e30f, 1e30f, 1e30f}), 0, 0, 8, 8);
}

TEST(Partition, FilingMovingAndQueries) {
  IPartition p;
  PartitionCreate(&p, MathRect{-3072, -3072, 3072, 3072}, 8);
  Obj a{{}, 1}, b{{}, 2};
  // Across the border of columns 4 and 5 (x = 768), inside row 3.
  PartitionUpdateRect(&p, &a.entry, MathRect{700, 100, 800, 200});
  EXPECT_EQ(2u, TagCount(a.entry));
  EXPECT_EQ(4u, a.entry.chunks[0]);
  EXPECT_EQ(3u, a.entry.chunks[1]);
  EXPECT_EQ(6u, a.entry.chunks[2]);
  EXPECT_EQ(4u, a.entry.chunks[3]);
  IPartitionTag* tags = a.entry.tags;
  // Moving within the same range changes nothing.
  PartitionUpdateRect(&p, &a.entry, MathRect{710, 110, 790, 190});
  EXPECT_EQ(tags, a.entry.tags);
  EXPECT_EQ(2u, TagCount(a.entry));
  PartitionUpdateCircle(&p, &b.entry, -2900, 2900, 50);
  // Each half of a's rectangle reaches it through its own cell.
  PartitionQueryRect(&p, PartitionGetRange(&p, MathRect{0, 0, 700, 700}));
  EXPECT_EQ(std::set<IPartitionEntry*>{&a.entry}, Found(&p));
  PartitionQueryRect(&p, PartitionGetRange(&p, MathRect{800, 0, 1500, 700}));
  EXPECT_EQ(std::set<IPartitionEntry*>{&a.entry}, Found(&p));
  // A query over both cells lists both, the object twice.
  PartitionQueryRect(&p, PartitionGetRange(&p, MathRect{0, 0, 1500, 700}));
  EXPECT_EQ(2u, PartitionResultCount(&p));
  PartitionQueryRect(&p, PartitionGetRange(&p, MathRect{-3072, -3072, 3072, 3072}));
  EXPECT_EQ(3u, PartitionResultCount(&p));
  EXPECT_EQ((std::set<IPartitionEntry*>{&a.entry, &b.entry}), Found(&p));
  // The result cells come row by row: b's top-left cell first.
  EXPECT_EQ(0u, p.result[0]);
  // Moving a far: it leaves its old cells.
  PartitionUpdateCircle(&p, &a.entry, 2900, -2900, 10);
  EXPECT_EQ(1u, TagCount(a.entry));
  PartitionQueryRect(&p, PartitionGetRange(&p, MathRect{0, 0, 1500, 700}));
  EXPECT_EQ(0u, PartitionResultCount(&p));
  // Growing keeps the tags already there and adds the rest.
  PartitionUpdateRect(&p, &a.entry, MathRect{1600, -3000, 3000, -2400});
  EXPECT_EQ(2u, TagCount(a.entry));
  // Removal resets the slot.
  a.entry.stamp = 5;
  PartitionRemove(&p, &a.entry);
  EXPECT_EQ(nullptr, a.entry.tags);
  EXPECT_EQ(0u, a.entry.chunks[0] | a.entry.chunks[1] | a.entry.chunks[2] | a.entry.chunks[3]);
  EXPECT_EQ(~0u, a.entry.stamp);
  EXPECT_EQ(~0u, a.entry.word);
  PartitionQueryRect(&p, PartitionGetRange(&p, MathRect{-3072, -3072, 3072, 3072}));
  EXPECT_EQ(std::set<IPartitionEntry*>{&b.entry}, Found(&p));
  // Clearing files every object out; so does creating anew.
  PartitionUpdateRect(&p, &a.entry, MathRect{0, 0, 10, 10});
  PartitionClear(&p);
  EXPECT_EQ(nullptr, a.entry.tags);
  EXPECT_EQ(nullptr, b.entry.tags);
  EXPECT_EQ(~0u, b.entry.word);
  PartitionUpdateRect(&p, &a.entry, MathRect{0, 0, 10, 10});
  PartitionCreate(&p, MathRect{0, 0, 6144, 6144}, 16);
  EXPECT_EQ(nullptr, a.entry.tags);
  EXPECT_EQ(4u, p.dims[0]);
}

// The grid is the rectangle rounded to whole chunks: 4000 / 384 = 10.4
// gives 10 cells, whose last ends at 3840. The strip beyond belongs to the
// last cell, and no range reaches past the grid.
TEST(Partition, RangesOfARectangleNotWholeChunksStayInTheGrid) {
  IPartition p;
  PartitionCreate(&p, MathRect{0, 0, 4000, 4000}, 4);
  ASSERT_EQ(10u, p.dims[0]);
  ExpectRange(PartitionGetRange(&p, MathRect{0, 0, 4000, 4000}), 0, 0, 10, 10);
  ExpectRange(PartitionGetRange(&p, MathRect{3900, 3900, 3990, 3990}), 9, 0, 10, 1);
  ExpectRange(PartitionGetRange(&p, MathRect{3900, 0, 3990, 50}), 9, 9, 10, 10);
  Obj edge{{}, 1};
  PartitionUpdateRect(&p, &edge.entry, MathRect{3900, 0, 3990, 50});
  ASSERT_EQ(1u, TagCount(edge.entry));
  PartitionQueryRect(&p, PartitionGetRange(&p, MathRect{3950, 10, 3960, 20}));
  EXPECT_EQ(std::set<IPartitionEntry*>{&edge.entry}, Found(&p));
  // A range beyond the grid is clamped to it.
  PartitionQueryRect(&p, IPartitionRange{0, 0, 300, 300});
  EXPECT_EQ(1u, PartitionResultCount(&p));
  // 4300 / 384 = 11.2: 11 cells, the last reaching past the rectangle.
  PartitionCreate(&p, MathRect{0, 0, 4300, 4300}, 4);
  ASSERT_EQ(11u, p.dims[0]);
  ExpectRange(PartitionGetRange(&p, MathRect{4250, 4250, 4300, 4300}), 10, 0, 11, 1);
  // Under half a chunk: still one cell.
  PartitionCreate(&p, MathRect{0, 0, 100, 100}, 32);
  ASSERT_EQ(1u, p.dims[0]);
  PartitionUpdateCircle(&p, &edge.entry, 50, 50, 1);
  PartitionQueryRect(&p, PartitionGetRange(&p, MathRect{0, 0, 100, 100}));
  EXPECT_EQ(std::set<IPartitionEntry*>{&edge.entry}, Found(&p));
}

TEST(Partition, APointOnACellBorderKeepsItsCell) {
  IPartition p;
  PartitionCreate(&p, MathRect{0, 0, 768, 768}, 2);  // 192-unit cells
  Obj o{{}, 1};
  PartitionUpdateCircle(&p, &o.entry, 192, 384, 0);
  ASSERT_EQ(1u, TagCount(o.entry));
  EXPECT_EQ(1u, o.entry.chunks[0]);
  EXPECT_EQ(2u, o.entry.chunks[1]);
}

TEST(Partition, ANonFiniteRectangleFilesTheObjectOutLogged) {
  IPartition p;
  PartitionCreate(&p, MathRect{-3072, -3072, 3072, 3072}, 8);
  const MathRect bad[] = {{NAN, 0, 10, 10}, {0, 0, 10, INFINITY}, {-INFINITY, 0, 10, 10}, {0, NAN, NAN, 10}};
  for (const MathRect& r : bad) {
    Obj o{{}, 1};
    PartitionUpdateRect(&p, &o.entry, MathRect{0, 0, 10, 10});
    ASSERT_NE(nullptr, o.entry.tags);
    LogLines().clear();
    LogSinkRegister(Sink);
    PartitionUpdateRect(&p, &o.entry, r);
    LogSinkUnregister(Sink);
    EXPECT_EQ(nullptr, o.entry.tags);
    EXPECT_EQ(0u, o.entry.chunks[2]);
    PartitionQueryRect(&p, PartitionGetRange(&p, MathRect{-3072, -3072, 3072, 3072}));
    EXPECT_EQ(0u, PartitionResultCount(&p));
    // Repeats from one place within 10 s are dropped: the first is logged.
    if (&r == &bad[0]) {
      ASSERT_EQ(1u, LogLines().size());
      EXPECT_NE(std::wstring::npos, LogLines()[0].find(L"Partition: "));
    }
  }
  // A circle with a NaN radius as well.
  Obj o{{}, 1};
  PartitionUpdateCircle(&p, &o.entry, 0, 0, NAN);
  EXPECT_EQ(nullptr, o.entry.tags);
}

TEST(Partition, AnEmptyRangeEmptiesTheResult) {
  IPartition p;
  PartitionCreate(&p, MathRect{-3072, -3072, 3072, 3072}, 8);
  Obj o{{}, 1};
  PartitionUpdateCircle(&p, &o.entry, 0, 0, 100);
  PartitionQueryRect(&p, PartitionGetRange(&p, MathRect{-100, -100, 100, 100}));
  ASSERT_EQ(4u, PartitionResultCount(&p));
  PartitionQueryRect(&p, PartitionGetRange(&p, MathRect{5000, 5000, 6000, 6000}));
  EXPECT_EQ(0u, PartitionResultCount(&p));
  PartitionQueryRect(&p, PartitionGetRange(&p, MathRect{-100, -100, 100, 100}));
  PartitionQueryRect(&p, IPartitionRange{3, 3, 3, 9});
  EXPECT_EQ(0u, PartitionResultCount(&p));
  PartitionQueryRect(&p, IPartitionRange{20, 20, 30, 30});  // wholly beyond the grid
  EXPECT_EQ(0u, PartitionResultCount(&p));
}

TEST(Partition, QueryStampsFindEachEntryOnce) {
  IPartition* p = PartitionInit();
  ASSERT_NE(nullptr, p);
  PartitionCreate(p, MathRect{0, 0, 3072, 3072}, 4);
  std::vector<Obj> objs(20);
  for (int i = 0; i < 20; ++i)
    PartitionUpdateCircle(p, &objs[i].entry, 150.0f * i, 1500, 200);
  uint32_t stamp = PartitionNextQuery(p);
  PartitionQueryRect(p, PartitionGetRange(p, MathRect{0, 0, 3072, 3072}));
  unsigned once = 0;
  for (unsigned i = 0; i < PartitionResultCount(p); ++i) {
    IPartitionEntry* const* e;
    unsigned                n = PartitionResultEntries(p, i, &e);
    for (unsigned k = 0; k < n; ++k)
      if (e[k]->stamp != stamp) {
        e[k]->stamp = stamp;
        ++once;
      }
  }
  EXPECT_EQ(20u, once);
  EXPECT_NE(stamp, PartitionNextQuery(p));
  PartitionFree(p);  // files the objects out
  EXPECT_EQ(nullptr, objs[3].entry.tags);
  // A reset partition is not created and holds nothing.
  IPartition q;
  PartitionCreate(&q, MathRect{0, 0, 3072, 3072}, 4);
  PartitionUpdateCircle(&q, &objs[0].entry, 10, 10, 5);
  PartitionInit(&q);
  EXPECT_FALSE(q.created);
  EXPECT_EQ(nullptr, objs[0].entry.tags);
  EXPECT_EQ(0u, q.cells.Count());
}

TEST(Partition, CreateAssertsItsChunkSizes) {
  IPartition p;
  EXPECT_DEATH(PartitionCreate(&p, MathRect{0, 0, 3072, 3072}, 3), "MathIsPow2\\(chunkTilesXy\\)");
  EXPECT_DEATH(PartitionCreate(&p, MathRect{0, 0, 3072, 3072}, 1), "chunkTilesXy >= MAP_VIS_TILES_PER_BIT_XY");
  EXPECT_DEATH(PartitionCreate(&p, MathRect{0, 0, 3072, 3072}, 64), "MAP_VIS_MIP_LEVELS");
  EXPECT_DEATH(PartitionCreate(&p, MathRect{0, 0, 256 * 192, 10}, 2), "m_dims.x < 256");
  EXPECT_DEATH(PartitionQueryRect(&p, IPartitionRange{0, 0, 1, 1}), "m_created");
}

// Blocks of a level: 16 >> level a chunk. Start s goes to
// (s mod b) + (s div b - camera + 12) b, clamped at 0; the end moves with it.
TEST(Partition, RangesToTheVisibilityWindow) {
  struct Case {
    IPartitionRange in;
    int32_t         cx, cy;
    uint32_t        level;
    IPartitionRange out;
  };
  const Case cases[] = {
      {{170, 170, 180, 171}, 10, 10, 0, {202, 202, 212, 203}},  // the camera's chunk: 12 chunks in
      {{5, 40, 40, 41}, 20, 0, 0, {0, 232, 35, 233}},         // far left: clamped at 0
      {{3, 3, 4, 5}, 3, 0, 4, {12, 15, 13, 17}},              // level 4: one block a chunk
      {{9, 0, 12, 2}, 1, 0, 2, {53, 48, 56, 50}},             // 4 blocks a chunk
  };
  for (const Case& c : cases) {
    IPartitionRange r = PartitionRangeToWindow(c.in, c.cx, c.cy, c.level);
    ExpectRange(r, c.out.x0, c.out.y0, c.out.x1, c.out.y1);
  }
}


// A view looking straight down (+z) from (cx, cy, 0) onto a far plane 500
// below whose square reaches half units either way: its shadow on the x-y
// plane is that square. Planes left, bottom, right, top, far with their
// normals out; points the eye and the far corners (-,-), (+,-), (+,+), (-,+).
struct Pyramid {
  GrPoint3 points[5];
  GrPlane  planes[5];
  Pyramid(float cx, float cy, float half) {
    float k = half / 500, n = 1 / std::sqrt(1 + k * k);
    points[0] = {cx, cy, 0};
    points[1] = {cx - half, cy - half, 500};
    points[2] = {cx + half, cy - half, 500};
    points[3] = {cx + half, cy + half, 500};
    points[4] = {cx - half, cy + half, 500};
    // Left: x - cx = -k z, inside where x - cx + k z > 0.
    planes[0] = {-n, 0, -k * n, cx * n};
    planes[1] = {0, -n, -k * n, cy * n};
    planes[2] = {n, 0, -k * n, -cx * n};
    planes[3] = {0, n, -k * n, -cy * n};
    planes[4] = {0, 0, 1, -500};
  }
};

// Cells of 768 units over 0..6,144 (rows from the top): the square
// 700..1,300 covers columns 0 and 1 and rows 6 and 7.
TEST(Partition, FrustumMarksTheCellsItsShadowCovers) {
  IPartition p;
  PartitionCreate(&p, MathRect{0, 0, 6144, 6144}, 8);
  uint32_t stamp = PartitionNextQuery(&p);
  Pyramid  a(1000, 1000, 300);
  PartitionMarkFrustum(&p, stamp, a.points, a.planes);
  struct Case {
    IPartitionRange range;
    bool            marked;
  } cases[] = {
      {{0, 6, 2, 8}, true},  {{1, 7, 2, 8}, true},   {{0, 6, 1, 7}, true},  {{2, 0, 8, 8}, false},
      {{0, 0, 8, 6}, false}, {{6, 1, 7, 2}, false},  {{0, 7, 200, 200}, true},  // clamped to the grid
  };
  for (const Case& c : cases)
    EXPECT_EQ(PartitionRangeMarked(&p, c.range, stamp), c.marked) << c.range.x0 << "," << c.range.y0;
  // A second frustum with the same stamp adds its cells: (5,000, 5,000) is
  // column 6, row 1.
  Pyramid b(5000, 5000, 100);
  PartitionMarkFrustum(&p, stamp, b.points, b.planes);
  EXPECT_TRUE(PartitionRangeMarked(&p, {6, 1, 7, 2}, stamp));
  EXPECT_TRUE(PartitionRangeMarked(&p, {0, 7, 1, 8}, stamp));
  // A new stamp: nothing is marked with it yet.
  uint32_t next = PartitionNextQuery(&p);
  EXPECT_FALSE(PartitionRangeMarked(&p, {0, 0, 8, 8}, next));
  // A pyramid whose shadow passes the grid's edges marks the edge cells.
  Pyramid c(6100, 100, 400);
  PartitionMarkFrustum(&p, next, c.points, c.planes);
  EXPECT_TRUE(PartitionRangeMarked(&p, {7, 7, 8, 8}, next));
  EXPECT_FALSE(PartitionRangeMarked(&p, {0, 0, 7, 7}, next));
}

TEST(Partition, FrustumNotFiniteMarksNothing) {
  LogLines().clear();
  LogSinkRegister(Sink);
  IPartition p;
  PartitionCreate(&p, MathRect{0, 0, 6144, 6144}, 8);
  uint32_t stamp = PartitionNextQuery(&p);
  Pyramid  a(1000, 1000, 300);
  a.points[2].x = NAN;
  PartitionMarkFrustum(&p, stamp, a.points, a.planes);
  Pyramid b(1000, 1000, 300);
  b.planes[4].d = INFINITY;
  PartitionMarkFrustum(&p, stamp, b.points, b.planes);
  LogSinkUnregister(Sink);
  EXPECT_FALSE(PartitionRangeMarked(&p, {0, 0, 8, 8}, stamp));
  ASSERT_FALSE(LogLines().empty());
  EXPECT_NE(LogLines()[0].find(L"not finite"), std::wstring::npos);
}

}  // namespace
