// The terrain queries against numpy (testdata/gen_trnquery.py: brute force
// over the full-resolution triangles of the generator's terrains, and over
// the drawn triangles that the test reads back), and the faults built
// soundly: corners inside a circle, the point normal's diagonal, input that
// is not finite or huge, too many triangles, shapes off the terrain.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/gr/grgeoset.h"
#include "engine/map/map.h"
#include "engine/map/mapvis.h"
#include "engine/map/terrain/trnquery.h"
#include "engine/map/terrain/trnreftest.h"
#include "engine/map/terrain/trnterrain.h"
#include "engine/map/terrain/trntest.h"

namespace {

// Filled by Sink while a test runs and emptied in SetUp, so a test sees only its own log lines.
std::vector<std::wstring> s_log;
void Sink(int, const wchar_t* text) { s_log.push_back(text); }

template <class T>
std::vector<T> Ref(const std::string& name) {
  // A file that cannot be opened gives an empty vector rather than an error, which is why the
  // callers assert a minimum size before they loop. Bytes after the last whole T are dropped by
  // the division.
  std::ifstream        f(std::string(OV_TRNQREF_DIR) + "/" + name, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::vector<T>       out(bytes.size() / sizeof(T));
  if (!out.empty())
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
  return out;
}

// A generated terrain over (0, 0) .. 96 dims.
TrnTerrain* Load(const std::string& name, uint32_t flags = 0) {
  const std::vector<uint8_t> data = TrnTestFile(name + ".bloat");
  // The table supplies the size in cells, at 96 units each, so 64 cells span 6144 units. A name
  // that is not in the table gives null, which the tests catch with ASSERT_TRUE.
  for (const WorldgenTerrain& w : kWorldgenTerrains)
    if (name == w.name) {
      CMsProgress progress;
      MsProgressInit(&progress, nullptr, nullptr);
      return TerrainImport(MathRect{0, 0, 96.0f * w.dims[0], 96.0f * w.dims[1]}, flags, (uint32_t)data.size(),
                           data.data(), L"", &progress);
    }
  return nullptr;
}

// A 64 x 64 terrain over (-3072, -3072) .. (3072, 3072) from heights by rows.
TrnTerrain* FromRows(const std::vector<float>& rows, uint32_t flags = 0) {
  TrnTestChunk c;
  c.heights.resize(64 * 64);
  // The importer wants the heights chunk by chunk, 32 x 32 samples each, not in rows across the
  // terrain. Sample x = 40, y = 3 lies in chunk 1 at column 8, so it goes to 1 * 1024 + 3 * 32 + 8
  // = 1128.
  for (uint32_t y = 0; y < 64; ++y)
    for (uint32_t x = 0; x < 64; ++x)
      c.heights[((y / 32) * 2 + x / 32) * 1024 + (y % 32) * 32 + x % 32] = rows[y * 64 + x];
  return TrnTestImport(c.Write(), flags);
}

struct QueryTest : ::testing::Test {
  // View scale, detail scale, quality and visibility are not tied to one terrain, so they are set
  // before each test; a value left by an earlier test could otherwise change which triangles are
  // drawn.
  void SetUp() override {
    TerrainSetViewScale(1);
    TerrainSetDetailScale(nullptr, 1.0f);
    TerrainSetPref(MAP_PREF_TERRAIN_QUALITY, 2);
    MapVisSetAllVisible();
    s_log.clear();
    LogSinkRegister(Sink);
  }
  void TearDown() override { LogSinkUnregister(Sink); }
  // Runs updates from a fixed eye until no task is left and nothing waits to be installed, at most
  // 200 times. Tests that read drawn triangles or chunk records call this first.
  static void Settle(TrnTerrain* t, const GrPoint3& eye) {
    for (int i = 0; i < 200 && (t->taskMgr.m_taskCount || !t->updateMgr.m_installList.IsEmpty()); ++i)
      TerrainUpdate(t, eye, eye, 1);
    // Runs even when the loop found nothing pending, so the terrain is updated with this eye at
    // least once.
    TerrainUpdate(t, eye, eye, 1);
  }
};

// ---------------------------------------------------------------- basic

TEST_F(QueryTest, SamplesRectanglesAndElements) {
  TrnRefTerrain t(TrnRefHills());
  ASSERT_TRUE(t);
  uint32_t s[2] = {9, 9};
  // A point goes to the nearest sample, so half a cell (48 units) beyond the edge still counts:
  // -47 / 96 = -0.49 rounds to 0, while -49 / 96 = -0.51 rounds to -1 and fails. Rows count down
  // from the top edge, so y = 24576 is row 0.
  EXPECT_TRUE(TrnQueryPointToSample(t.get(), {-47, 24576}, s));
  EXPECT_EQ(s[0], 0u);
  EXPECT_EQ(s[1], 0u);
  EXPECT_FALSE(TrnQueryPointToSample(t.get(), {-49, 24576}, s));
  EXPECT_TRUE(TrnQueryPointToSample(t.get(), {24576 + 47, -47}, s));
  EXPECT_EQ(s[0], 256u);
  EXPECT_EQ(s[1], 256u);
  // Exactly half a cell beyond the last sample is already outside: 256.5 rounds up to 257.
  EXPECT_FALSE(TrnQueryPointToSample(t.get(), {24576 + 48, 100}, s));
  EXPECT_TRUE(TrnQueryPointToSample(t.get(), {1000, 24576 - 2000}, s));
  EXPECT_EQ(s[0], 10u);  // 10.42
  EXPECT_EQ(s[1], 21u);  // 20.83

  GrPoint2 e;
  TrnQueryElementSize(&e, 1);
  EXPECT_EQ(e.x, 96.0f);
  EXPECT_EQ(e.y, 96.0f);
  TrnQueryElementSize(&e, 0);
  // Element 0 is a whole chunk, 32 cells of 96 units; element 1 is a single cell.
  EXPECT_EQ(e.x, 3072.0f);
  EXPECT_DEATH(TrnQueryElementSize(&e, 2), "No valid case for switch variable 'element'");

  uint32_t b[4];
  TrnQueryVertexBounds(t.get(), b);
  // The upper bounds are exclusive: 256 cells have samples 0 to 256, hence 257.
  EXPECT_EQ(std::vector<uint32_t>(b, b + 4), (std::vector<uint32_t>{0, 0, 257, 257}));
  uint32_t v[4], c[2];
  int32_t  n[2];
  ASSERT_TRUE(TrnQueryVertexRect(t.get(), t->rect, 1, v, c, n));
  EXPECT_EQ(std::vector<uint32_t>(v, v + 4), (std::vector<uint32_t>{0, 0, 257, 257}));
  EXPECT_EQ(c[0], 128u);
  // n counts samples, not cells, and c is the centre sample.
  EXPECT_EQ(n[0], 257);
  ASSERT_TRUE(TrnQueryVertexRect(t.get(), t->rect, 2, v, nullptr, nullptr));
  EXPECT_EQ(std::vector<uint32_t>(v, v + 4), (std::vector<uint32_t>{0, 0, 256, 256}));
  // The centre snaps to the world grid: 1000 .. 1300 -> centre 1152 (12),
  // 1002 .. 1302, samples 10 .. 14.
  ASSERT_TRUE(TrnQueryVertexRect(t.get(), MathRect{1000, 24576 - 1300, 1300, 24576 - 1000}, 1, v, c, n));
  EXPECT_EQ(std::vector<uint32_t>(v, v + 4), (std::vector<uint32_t>{10, 10, 15, 15}));
  EXPECT_EQ(c[0], 12u);
  EXPECT_EQ(n[0], 5);
  ASSERT_TRUE(TrnQueryVertexRect(t.get(), MathRect{1000, 24576 - 1300, 1300, 24576 - 1000}, 4, v, nullptr, nullptr));
  // Alignment widens the rectangle outward to multiples of 4: the lower bound 10 drops to 8 and
  // the upper bound 15 rises to 16.
  EXPECT_EQ(std::vector<uint32_t>(v, v + 4), (std::vector<uint32_t>{8, 8, 16, 16}));
  EXPECT_DEATH(TrnQueryVertexRect(t.get(), t->rect, 3, v, nullptr, nullptr), "MathBitCount\\(alignment\\) == 1");
}

// ---------------------------------------------------------------- altitude

void CompareAltitude(TrnTerrain* t, const std::string& name, float tolerance) {
  // Nine floats a row: the circle's x, y and radius, whether ground was found, the height, the
  // three parts of the normal, and a flag for circles that just touch a triangle.
  const std::vector<float> rows = Ref<float>("alt_" + name + ".bin");
  ASSERT_GT(rows.size(), 9u);
  uint32_t found = 0, bad = 0, tangent = 0;
  for (size_t i = 0; i + 9 <= rows.size(); i += 9) {
    const float* r = &rows[i];
    // A triangle that the circle only just touches or misses may count or
    // not: the normal is not compared there.
    const bool touching = r[8] != 0;
    tangent += touching;
    // The outputs start at 7 so that a query which leaves one unwritten does not match by chance.
    float        h = 7;
    GrPoint3     n = {7, 7, 7};
    const bool   ok = TerrainQueryAltitude(t, TrnCircle{r[0], r[1], r[2]}, &h, &n);
    found += ok;
    // The height tolerance grows with heights beyond 1000, where a float has fewer digits left: at
    // -3000 a tolerance of 0.001 becomes 0.003. Found flag and height are compared even for
    // touching circles.
    const bool same = ok == (r[3] != 0) && std::fabs(h - r[4]) <= tolerance * std::fmax(1.0f, std::fabs(r[4]) / 1000) &&
                      (touching || (std::fabs(n.x - r[5]) < 0.01f && std::fabs(n.y - r[6]) < 0.01f &&
                                   std::fabs(n.z - r[7]) < 0.01f));
    // Every mismatch is counted, but only the first nine are printed.
    if (!same && ++bad < 10)
      ADD_FAILURE() << name << " circle (" << r[0] << ", " << r[1] << ", " << r[2] << "): " << ok << " " << h << " ("
                    << n.x << ", " << n.y << ", " << n.z << ") expected " << r[3] << " " << r[4] << " (" << r[5]
                    << ", " << r[6] << ", " << r[7] << ")";
  }
  EXPECT_EQ(bad, 0u);
  // Evaluated left to right this is nine tenths of the rows: 9000 floats are 1000 rows and need
  // more than 900 hits. It keeps the comparison from passing on misses alone.
  EXPECT_GT(found, rows.size() / 9 * 9 / 10);
  // Fewer than one row in a hundred may use the exemption for touching circles, or the normals
  // would go largely unchecked.
  EXPECT_LT(tangent, rows.size() / 9 / 100);
}

TEST_F(QueryTest, AltitudeMatchesNumpyOnFlatHillsAndBig) {
  for (const char* name : {"flat", "hills", "big"}) {
    TrnRefTerrain t(Load(name));
    ASSERT_TRUE(t) << name;
    CompareAltitude(t.get(), name, 1e-3f);
  }
}

TEST_F(QueryTest, FlatGroundRadiusZeroEdgesAndFloor) {
  TrnRefTerrain flat(Load("flat"));
  ASSERT_TRUE(flat);
  const float w = 96 * 64;
  // Circles in the open, centred on the right and top edges, and at two opposite corners. Part of
  // the circle lies off the terrain in the edge cases, and the query must still find the ground.
  struct Case {
    float x, y, r;
  } cases[] = {{100, 100, 0}, {w / 2, w / 2, 3000}, {w, w / 2, 10}, {w / 2, w, 10}, {w, w, 0}, {0, 0, 0.5f}};
  for (const Case& c : cases) {
    float    h = 0;
    GrPoint3 n = {};
    ASSERT_TRUE(TerrainQueryAltitude(flat.get(), {c.x, c.y, c.r}, &h, &n)) << c.x << " " << c.y;
    EXPECT_EQ(h, -250.0f);
    EXPECT_NEAR(n.z, -1.0f, 0.005f);
    EXPECT_EQ(n.x, 0.0f);
  }
  // Radius 0 acts as 1, on the hills too.
  TrnRefTerrain hills(TrnRefHills());
  // The fixed seed gives the same points on every run of a build, so a failure can be repeated.
  std::mt19937  rng(5);
  std::uniform_real_distribution<float> pos(0, 24576);
  for (int i = 0; i < 200; ++i) {
    const float x = pos(rng), y = pos(rng);
    float       h0, h1;
    GrPoint3    n0, n1;
    ASSERT_EQ(TerrainQueryAltitude(hills.get(), {x, y, 0}, &h0, &n0),
              TerrainQueryAltitude(hills.get(), {x, y, 1}, &h1, &n1));
    EXPECT_EQ(h0, h1);
    EXPECT_EQ(n0.z, n1.z);
  }
  // Off the terrain: false, height 0.
  float h = 5;
  // The normal is optional: a null pointer is passed here and in several tests below.
  EXPECT_FALSE(TerrainQueryAltitude(flat.get(), {-500, 100, 100}, &h, nullptr));
  EXPECT_EQ(h, 0.0f);
  // The floor: the ground at z = 250 lies below it; at -250 above it.
  TrnRefTerrain low(FromRows(std::vector<float>(64 * 64, 250.0f), TERRAIN_FLAG_FLOOR));
  GrPoint3      n;
  // The smaller z wins, since z grows downward: of ground 250 and floor 0 the answer is 0, of
  // ground -250 and floor 0 it is -250.
  ASSERT_TRUE(TerrainQueryAltitude(low.get(), {0, 0, 50}, &h, &n));
  EXPECT_EQ(h, 0.0f);
  EXPECT_EQ(n.z, -1.0f);
  TrnRefTerrain floorFlat(Load("flat", TERRAIN_FLAG_FLOOR));
  ASSERT_TRUE(TerrainQueryAltitude(floorFlat.get(), {1000, 1000, 50}, &h, &n));
  EXPECT_EQ(h, -250.0f);
  // Off the terrain there is no floor either.
  h = 5;
  EXPECT_FALSE(TerrainQueryAltitude(low.get(), {-9000, 0, 50}, &h, &n));
  EXPECT_EQ(h, 0.0f);
}

// A corner inside the circle whose two edges both cross it joins the
// height: a spike of -500 at sample (10, 10), the circle 20 units from it.
TEST_F(QueryTest, CornerInsideTheCircleJoinsThroughCrossingEdges) {
  std::vector<float> rows(64 * 64, 0.0f);
  rows[10 * 64 + 10] = -500;
  TrnRefTerrain t(FromRows(rows));
  // Row 10, column 10 in world units: 10 * 96 = 960 to the right of the left edge and 960 below
  // the top edge.
  const float   sx = -3072 + 960, sy = 3072 - 960;
  // The centre is off by (12, -16), a distance of 20. At radii 40 and 60 the spike is the only
  // corner inside, so each edge from it leaves the circle; at 90 the right and lower neighbours,
  // about 86 and 81 away, are inside too. The answer must be the full -500, not a height
  // interpolated where an edge crosses.
  for (float r : {40.0f, 60.0f, 90.0f}) {
    float h = 0;
    ASSERT_TRUE(TerrainQueryAltitude(t.get(), {sx + 12, sy - 16, r}, &h, nullptr));
    EXPECT_EQ(h, -500.0f) << r;
  }
}

TEST_F(QueryTest, PointNormalUsesTheDrawnDiagonal) {
  TrnRefTerrain t(TrnRefHills());
  // Five floats a row: x, y and the expected normal.
  const std::vector<float> rows = Ref<float>("pnormal_hills.bin");
  ASSERT_GT(rows.size(), 5u);
  uint32_t bad = 0, otherDiagonal = 0;
  for (size_t i = 0; i + 5 <= rows.size(); i += 5) {
    const float* r = &rows[i];
    GrPoint3     n;
    TerrainQueryPointNormal(t.get(), {r[0], r[1]}, &n);
    // The negation makes a NaN count as bad.
    bad += !(std::fabs(n.x - r[2]) < 1e-5f && std::fabs(n.y - r[3]) < 1e-5f && std::fabs(n.z - r[4]) < 1e-5f);
    // Where the two diagonals disagree (v < u but u + v <= 96).
    const float u = std::fmod(r[0], 96.0f), v = std::fmod(24576 - r[1], 96.0f);
    otherDiagonal += v < u && u + v <= 96;
  }
  EXPECT_EQ(bad, 0u);
  // Proves that enough points lie where a wrong diagonal would pick a different triangle.
  EXPECT_GT(otherDiagonal, 200u);
}

TEST_F(QueryTest, NormalsOnAConstantSlope) {
  // z = 0.25 x: the normal is (0.25, 0, -1) normalised.
  std::vector<float> rows(64 * 64);
  // Each sample to the right is 24 larger in z, up to 1512 in the last column.
  for (uint32_t y = 0; y < 64; ++y)
    for (uint32_t x = 0; x < 64; ++x)
      rows[y * 64 + x] = 0.25f * 96 * x;
  TrnRefTerrain t(FromRows(rows));
  const float   l = std::sqrt(1.0f + 0.0625f);
  // 95 and 96 lie on either side of one cell, where the query changes from the point normal to one
  // taken over an area. On a constant slope both ways must agree, here about (0.243, 0, -0.970).
  for (float r : {0.0f, 95.0f, 96.0f, 500.0f, 1500.0f}) {
    GrPoint3 n;
    TerrainQueryNormal(t.get(), {100, -200, r}, &n);
    EXPECT_NEAR(n.x, 0.25f / l, 0.005f) << r;
    EXPECT_NEAR(n.y, 0.0f, 0.005f) << r;
    EXPECT_NEAR(n.z, -1.0f / l, 0.005f) << r;
  }
  GrPoint3 p;
  TerrainQueryPointNormal(t.get(), {100, -200}, &p);
  EXPECT_NEAR(p.x, 0.25f / l, 1e-6f);
  // Radius 95 is the point normal.
  TrnRefTerrain hills(TrnRefHills());
  GrPoint3      a, b;
  TerrainQueryNormal(hills.get(), {5000, 7000, 95}, &a);
  TerrainQueryPointNormal(hills.get(), {5000, 7000}, &b);
  // Exact equality, not a tolerance: under one cell the two queries must give the very same
  // result.
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.z, b.z);
}

TEST_F(QueryTest, InputThatIsNotFiniteOrHugeFails) {
  TrnRefTerrain t(TrnRefHills());
  const float   nan = std::nanf(""), inf = INFINITY, huge = 3e38f;
  // Each row spoils one of x, y and radius, so every argument is tested alone.
  const float   bad[][3] = {{nan, 100, 10}, {100, nan, 10}, {100, 100, nan}, {inf, 100, 10}, {100, -inf, 10},
                            {100, 100, inf}};
  for (const auto& c : bad) {
    float    h = 7;
    GrPoint3 n = {};
    EXPECT_FALSE(TerrainQueryAltitude(t.get(), {c[0], c[1], c[2]}, &h, &n));
    // A failed query must still write its outputs: height 0 here, and below a normal that points
    // straight up.
    EXPECT_EQ(h, 0.0f);
    EXPECT_EQ(n.z, -1.0f);
    h = 7;
    EXPECT_FALSE(TrnQueryAltitudeLod(t.get(), {c[0], c[1], c[2]}, &h));
    EXPECT_EQ(h, 0.0f);
    // The extra 200 lifts the finite radius 10 past one cell, so the query cannot fall back to the
    // point normal; a NaN or infinite radius stays as it is.
    TerrainQueryNormal(t.get(), {c[0], c[1], c[2] + 200}, &n);
    EXPECT_EQ(n.z, -1.0f);
    TerrainQueryPointNormal(t.get(), {c[0], c[1]}, &n);
    // The point normal takes no radius, so in rows where only the radius is bad any normal is
    // accepted.
    EXPECT_TRUE(n.z == -1.0f || (std::isfinite(c[0]) && std::isfinite(c[1])));
    HGrGeoset g    = nullptr;
    // Starts at a value other than 0, so that the check below proves the hash was reset.
    uint32_t  hash = 5;
    bool      changed;
    TerrainQueryGeoCircle(t.get(), {c[0], c[1], c[2]}, &g, &hash, &changed);
    EXPECT_EQ(g, nullptr);
    EXPECT_EQ(hash, 0u);
    // The remaining queries take only a position, which is valid in the rows with a bad radius.
    if (std::isfinite(c[0]) && std::isfinite(c[1]))
      continue;
    uint32_t s[2];
    EXPECT_FALSE(TrnQueryPointToSample(t.get(), {c[0], c[1]}, s));
    uint32_t v[4];
    EXPECT_FALSE(TrnQueryVertexRect(t.get(), MathRect{c[0], c[1], 5000, 5000}, 1, v, nullptr, nullptr));
    EXPECT_FALSE(TrnQueryIsDark(t.get(), {c[0], c[1]}));
  }
  // Huge but finite: off the terrain, or over all of it.
  float h;
  EXPECT_FALSE(TerrainQueryAltitude(t.get(), {huge, huge, 10}, &h, nullptr));
  EXPECT_FALSE(TerrainQueryAltitude(t.get(), {-huge, 100, 10}, &h, nullptr));
  // The circle covers the whole terrain, so the height must be the smallest z of all samples, its
  // highest point.
  EXPECT_TRUE(TerrainQueryAltitude(t.get(), {100, 100, 1e30f}, &h, nullptr));
  const std::vector<float> heights = TrnTestValues<float>("hills.heights");
  EXPECT_EQ(h, *std::min_element(heights.begin(), heights.end()));
  uint32_t v[4];
  // In samples, 1e20 / 96 is about 1e18 and fits no 32-bit integer, while 5e8 / 96 is about 5.2
  // million and does. Both rectangles must fail, the second by being outside and not by overflow.
  EXPECT_FALSE(TrnQueryVertexRect(t.get(), MathRect{1e20f, 1e20f, 3e20f, 3e20f}, 1, v, nullptr, nullptr));
  EXPECT_FALSE(TrnQueryVertexRect(t.get(), MathRect{5e8f, 5e8f, 6e8f, 6e8f}, 1, v, nullptr, nullptr));
}

// ---------------------------------------------------------------- level of detail

// The installed triangles of the built chunks of the active rectangle.
std::vector<float> DrawnTriangles(TrnTerrain* t) {
  std::vector<float> out;
  // The upper bounds are exclusive. Within the rectangle, chunks that are not built yet or have no
  // geoset add nothing.
  const TrnChunkRect r = t->updateMgr.m_rect;
  for (uint32_t cy = r.y0; cy < r.y1; ++cy)
    for (uint32_t cx = r.x0; cx < r.x1; ++cx) {
      TrnChunk* c = TrnChunkGridGet(&t->chunkGrid, {cx, cy});
      if (!ChunkIsBuilt(c) || !c->m_geoset)
        continue;
      const CIGrGeosetData* d = IGrGeosetGet(c->m_geoset)->m_data;
      for (uint32_t i = 0; i < d->m_indexCount; ++i) {
        // Follows the index list, so shared vertices are repeated and the result holds nine floats
        // per triangle. The position is the first three floats of a vertex, whatever the stride.
        const float* p = (const float*)(d->m_vertices + (size_t)d->m_indices[i] * d->m_stride);
        out.insert(out.end(), p, p + 3);
      }
    }
  return out;
}

TEST_F(QueryTest, LevelOfDetailAltitudeIsTheDrawnSurface) {
  TrnRefTerrain t(TrnRefHills());
  ASSERT_TRUE(t);
  // The middle of chunk (3, 3), with the eye above the ground.
  const GrPoint3 eye = {3072 * 3.5f, 24576 - 3072 * 3.5f, -4000};
  Settle(t.get(), eye);
  const std::vector<float> tris = DrawnTriangles(t.get());
  ASSERT_GT(tris.size(), 9u * 1000);
  // Circles over chunks whose neighbours are all built too; radii below
  // 67 cover no box whole.
  const TrnChunkRect r = t->updateMgr.m_rect;
  std::mt19937       rng(9);
  std::vector<float> circles;
  // Leaves out the outermost chunks of the rectangle, so the look at the eight neighbours stays
  // inside it. A circle near a chunk's border reaches into the next one, whose triangles must
  // therefore be built too.
  for (uint32_t cy = r.y0 + 1; cy + 1 < r.y1; ++cy)
    for (uint32_t cx = r.x0 + 1; cx + 1 < r.x1; ++cx) {
      bool all = true;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          all &= ChunkIsBuilt(TrnChunkGridGet(&t->chunkGrid, {cx + dx, cy + dy}));
      if (!all)
        continue;
      // The largest box inside a circle has sides of 1.414 times the radius: 66 gives 93.3, less
      // than a cell of 96.
      std::uniform_real_distribution<float> u(0, 3072), rad(0, 66);
      for (int i = 0; i < 40; ++i)
        circles.insert(circles.end(), {3072.0f * cx + u(rng), 24576 - 3072.0f * cy - u(rng), rad(rng)});
    }
  // At 40 circles a chunk, this needs at least six chunks whose surroundings are all built.
  ASSERT_GT(circles.size(), 3u * 200);
  // The script runs on the host (the Windows build checks the rest).
  std::vector<float> expected;
#ifndef _WIN32
  // The process number keeps test processes that run at the same time from overwriting each
  // other's files.
  const std::string base = std::string(OV_TRNQREF_DIR) + "/lod_" + std::to_string(::getpid());
  std::ofstream(base + ".tris", std::ios::binary).write((const char*)tris.data(), tris.size() * 4);
  std::ofstream(base + ".circles", std::ios::binary).write((const char*)circles.data(), circles.size() * 4);
  const std::string cmd = "/usr/bin/python3 " OV_TRNQUERY_SCRIPT " lod " + base + ".tris " + base + ".circles " +
                          base + ".out";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream f(base + ".out", std::ios::binary);
  // Two floats per circle: whether ground was found, and its z.
  expected.resize(circles.size() / 3 * 2);
  f.read((char*)expected.data(), expected.size() * 4);
  f.close();
  std::remove((base + ".tris").c_str());
  std::remove((base + ".circles").c_str());
  std::remove((base + ".out").c_str());
#endif
  uint32_t bad = 0, differs = 0;
  for (size_t i = 0; i < circles.size() / 3; ++i) {
    float      h  = 0;
    const bool ok = TrnQueryAltitudeLod(t.get(), {circles[3 * i], circles[3 * i + 1], circles[3 * i + 2]}, &h);
    // With no expected values, as on Windows, only the comparison with the full surface below
    // remains.
    if (!expected.empty() && (ok != (expected[2 * i] != 0) ||
                              std::fabs(h - expected[2 * i + 1]) > 1e-3f * std::fmax(1, std::fabs(h) / 1000)))
      if (++bad < 10)
        ADD_FAILURE() << circles[3 * i] << " " << circles[3 * i + 1] << " " << circles[3 * i + 2] << ": " << h
                      << " expected " << expected[2 * i + 1];
    float full = 0;
    TerrainQueryAltitude(t.get(), {circles[3 * i], circles[3 * i + 1], circles[3 * i + 2]}, &full, nullptr);
    differs += std::fabs(full - h) > 0.5f;
  }
  EXPECT_EQ(bad, 0u);
  EXPECT_GT(differs, 10u);  // the drawn surface is not the full one
}

// ---------------------------------------------------------------- geometry

// A fresh terrain whose chunks (0, 0) .. (2, 2) are in use without records.
struct NoRecords {
  TrnRefTerrain t{TrnRefHills()};
  // Sets the rectangle directly and runs no update, so the chunks count as in use but none has
  // been built. The geometry queries then give whole cells of two triangles each.
  NoRecords() { t->updateMgr.m_rect = {0, 0, 2, 2}; }
};

TEST_F(QueryTest, GeometryCircleWithoutRecordsGivesWholeCells) {
  NoRecords w;
  HGrGeoset g    = nullptr;
  uint32_t  hash = 0;
  bool      changed;
  // 150 around (1000, 24576 - 1000): x 850 .. 1150 overlaps cells 8 .. 11,
  // y likewise: 16 cells, corners included.
  TerrainQueryGeoCircle(w.t.get(), {1000, 24576 - 1000, 150}, &g, &hash, &changed);
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(changed);
  EXPECT_NE(hash, 0u);
  const CArray<GrPoint3>& tris = TrnGeoLastTriangles();
  EXPECT_EQ(tris.Count(), 16u * 6);
  // Cell 8 begins at 8 * 96 = 768, and 864 below is its right side.
  EXPECT_EQ(tris[0].x, 768.0f);
  EXPECT_EQ(tris[0].y, 24576 - 768.0f);
  EXPECT_EQ(tris[0].z, w.t->mapMgr.heights.At(8, 8));
  EXPECT_EQ(tris[3].x, 864.0f);  // BR first in the second triangle
  EXPECT_EQ(tris[3].y, 24576 - 864.0f);
  // The same circle again: no change, the same geoset.
  HGrGeoset      before = g;
  const uint32_t h      = hash;
  // The geoset and hash of the last call go back in. An equal hash means the same triangles, so
  // the geoset is kept and changed is false.
  TerrainQueryGeoCircle(w.t.get(), {1000, 24576 - 1000, 150}, &g, &hash, &changed);
  EXPECT_FALSE(changed);
  EXPECT_EQ(g, before);
  EXPECT_EQ(hash, h);
  // Radius 0: empty.
  TerrainQueryGeoCircle(w.t.get(), {1000, 24576 - 1000, 0}, &g, &hash, &changed);
  EXPECT_EQ(g, nullptr);
  EXPECT_EQ(hash, 0u);
  // An empty result that replaces a geoset counts as a change as well.
  EXPECT_TRUE(changed);
  // Outside the chunks in use: empty.
  TerrainQueryGeoCircle(w.t.get(), {20000, 100, 150}, &g, &hash, &changed);
  EXPECT_EQ(g, nullptr);
}

TEST_F(QueryTest, GeometryFaults) {
  NoRecords w;
  HGrGeoset g    = nullptr;
  uint32_t  hash = 0;
  bool      changed;
  // Too many triangles: the first 5,461, logged (once), and a geoset of
  // them.
  s_log.clear();
  // The circle covers about 3068 cells of 96 x 96, or some 6136 triangles, more than the limit.
  // Its box, 72 .. 6072 each way, stays within the two by two chunks in use.
  TerrainQueryGeoCircle(w.t.get(), {3072, 24576 - 3072, 3000}, &g, &hash, &changed);
  EXPECT_EQ(TrnGeoLastTriangles().Count(), 3u * TRN_GEO_MAX_TRIANGLES);
  ASSERT_NE(g, nullptr);
  TerrainQueryGeoCircle(w.t.get(), {3072, 24576 - 3072, 3000}, &g, &hash, &changed);
  // A list cut at the limit still hashes the same, so a large circle is not rebuilt on each call.
  EXPECT_FALSE(changed);
  EXPECT_LE(s_log.size(), 1u);
  // Cleared after the release, so the next query starts without a geoset.
  HandleRelease(g), g = nullptr;
  // Left of and above the terrain: empty, no assertion.
  for (const TrnCircle c : {TrnCircle{-20000, 24576 - 1000, 150}, TrnCircle{1000, 40000, 150},
                            TrnCircle{-20000, 40000, 30000}}) {
    TerrainQueryGeoCircle(w.t.get(), c, &g, &hash, &changed);
    if (c.radius < 1000) {
      EXPECT_EQ(g, nullptr);
      EXPECT_EQ(hash, 0u);
    } else {
      EXPECT_NE(g, nullptr);  // it reaches the corner chunks
    }
    HandleRelease(g), g = nullptr;
  }
  GrPoint3 n;
  TerrainQueryNormal(w.t.get(), {-20000, 5000, 300}, &n);
  EXPECT_EQ(n.z, -1.0f);
  TerrainQueryNormal(w.t.get(), {5000, 90000, 300}, &n);
  EXPECT_EQ(n.z, -1.0f);
  HandleRelease(g);
}

// Two segments cross when each has its ends on opposite sides of the other. A product of 0 counts,
// so touching is a crossing too. For (0, 0) to (2, 2) and (0, 2) to (2, 0) the sides are 4 and -4,
// then -4 and 4: both products are -16, so they cross.
bool Crosses(const GrPoint2& p, const GrPoint2& q, const GrPoint3& a, const GrPoint3& b) {
  auto side = [](float ax, float ay, float bx, float by, float px, float py) {
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
  };
  const float d1 = side(p.x, p.y, q.x, q.y, a.x, a.y), d2 = side(p.x, p.y, q.x, q.y, b.x, b.y);
  const float d3 = side(a.x, a.y, b.x, b.y, p.x, p.y), d4 = side(a.x, a.y, b.x, b.y, q.x, q.y);
  return d1 * d2 <= 0 && d3 * d4 <= 0;
}

TEST_F(QueryTest, GeometryQuadFindsCounterClockwiseOnlyByCrossings) {
  NoRecords w;
  TrnRefTerrain hills(TrnRefHills());
  const GrPoint3 eye = {3072 * 0.5f, 24576 - 3072 * 0.5f, -3000};
  Settle(hills.get(), eye);
  ASSERT_TRUE(ChunkIsBuilt(TrnChunkGridGet(&hills->chunkGrid, {0, 0})));
  // A small quad inside the TL half of cell (2, 2), and one across cells.
  const float x = 2 * 96 + 10, y = 24576 - 2 * 96 - 10;
  for (float size : {20.0f, 300.0f}) {
    const TrnQuad cw  = {{{x, y}, {x + size, y}, {x + size, y - size}, {x, y - size}}};
    const TrnQuad ccw = {{{x, y}, {x, y - size}, {x + size, y - size}, {x + size, y}}};
    for (TrnTerrain* t : {w.t.get(), hills.get()}) {
      HGrGeoset g    = nullptr;
      uint32_t  hash = 0;
      bool      changed;
      TerrainQueryGeoQuad(t, cw, &g, &hash, &changed);
      const CArray<GrPoint3>& tris = TrnGeoLastTriangles();
      // Copied now because tris refers to the list that the next query overwrites.
      const uint32_t          nCw  = tris.Count();
      bool                    holds = false;
      for (uint32_t i = 0; i < nCw; i += 3)
        holds |= ITerrain::PointInTriangle(tris[i], tris[i + 1], tris[i + 2], x + 1, y - 1);
      EXPECT_TRUE(holds) << size;
      TerrainQueryGeoQuad(t, ccw, &g, &hash, &changed);
      // Counter-clockwise, the inside tests find nothing: a box wholly
      // inside the quad is lost, and every triangle found crosses the
      // outline or holds the first corner.
      if (size < 100)
        EXPECT_EQ(tris.Count(), t == w.t.get() ? nCw : tris.Count());
      else
        EXPECT_LT(tris.Count(), nCw);
      // Only for the terrain with built chunks. Each returned triangle must hold the first corner,
      // or have one of its three sides cross one of the four sides of the quad.
      for (uint32_t i = 0; t != w.t.get() && i < tris.Count(); i += 3) {
        bool crosses = ITerrain::PointInTriangle(tris[i], tris[i + 1], tris[i + 2], x, y);
        for (uint32_t e = 0; e < 4; ++e)
          for (uint32_t k = 0; k < 3; ++k)
            crosses |= Crosses(ccw.p[e], ccw.p[(e + 1) & 3], tris[i + k], tris[i + (k + 1) % 3]);
        EXPECT_TRUE(crosses) << size << " triangle " << i / 3;
      }
      HandleRelease(g);
    }
  }
}

// ---------------------------------------------------------------- intersection

TEST_F(QueryTest, SegmentsMatchNumpyOnTheHills) {
  TrnRefTerrain t(TrnRefHills());
  // Eight floats a row: the two end points, whether the segment hits, and the fraction along it.
  const std::vector<float> rows = Ref<float>("seg_hills.bin");
  ASSERT_GT(rows.size(), 8u);
  uint32_t bad = 0, hits = 0;
  for (size_t i = 0; i + 8 <= rows.size(); i += 8) {
    const float* r  = &rows[i];
    float        tt = -1;
    const bool   ok = TerrainIntersectSegment(t.get(), {r[0], r[1], r[2]}, {r[3], r[4], r[5]}, &tt);
    hits += ok;
    const float len = std::sqrt((r[3] - r[0]) * (r[3] - r[0]) + (r[4] - r[1]) * (r[4] - r[1]) +
                                (r[5] - r[2]) * (r[5] - r[2]));
    // The error in the fraction times the length is a distance in world units, so long and short
    // segments are held to the same 0.05. A miss must give 0.
    if ((ok != (r[6] != 0) || std::fabs(tt - (ok ? r[7] : 0)) * len > 0.05f) && ++bad < 10)
      ADD_FAILURE() << i / 8 << ": " << ok << " " << tt << " expected " << r[6] << " " << r[7];
  }
  EXPECT_EQ(bad, 0u);
  EXPECT_GT(hits, 500u);
}

TEST_F(QueryTest, SegmentCases) {
  TrnRefTerrain zero(FromRows(std::vector<float>(64 * 64, 0.0f)));
  float         t = 7;
  // Hits count only from above: this segment goes down through the ground at its middle, and the
  // reversed one below finds nothing.
  EXPECT_TRUE(TerrainIntersectSegment(zero.get(), {100, 100, -1000}, {100, 100, 1000}, &t));
  EXPECT_EQ(t, 0.5f);
  t = 7;
  EXPECT_FALSE(TerrainIntersectSegment(zero.get(), {100, 100, 1000}, {100, 100, -1000}, &t));
  EXPECT_EQ(t, 0.0f);
  t = 7;
  EXPECT_FALSE(TerrainIntersectSegment(zero.get(), {100, 100, 10}, {900, -500, 50}, &t));  // below
  EXPECT_EQ(t, 0.0f);
  t = 7;
  EXPECT_FALSE(TerrainIntersectSegment(zero.get(), {9000, 100, -10}, {9500, 100, 50}, &t));  // off the terrain
  // Off the terrain t is left untouched, whereas a miss over the terrain sets it to 0.
  EXPECT_EQ(t, 7.0f);
  // A slanted segment over flat ground at 0: where z crosses 0.
  EXPECT_TRUE(TerrainIntersectSegment(zero.get(), {-1000, 200, -300}, {1000, 200, 100}, &t));
  // z runs from -300 to 100, so it is 0 after 300 / 400 of the way.
  EXPECT_NEAR(t, 0.75f, 1e-6f);
  // The floor: ground at 250 everywhere, below z = 0.
  TrnRefTerrain low(FromRows(std::vector<float>(64 * 64, 250.0f), TERRAIN_FLAG_FLOOR));
  EXPECT_TRUE(TerrainIntersectSegment(low.get(), {100, 100, -1000}, {100, 100, 1000}, &t));
  // The floor at 0 is met at 1000 / 2000, before the ground at 250. Without it the ground is met
  // at 1250 / 2000 = 0.625.
  EXPECT_EQ(t, 0.5f);
  TrnRefTerrain noFloor(FromRows(std::vector<float>(64 * 64, 250.0f)));
  EXPECT_TRUE(TerrainIntersectSegment(noFloor.get(), {100, 100, -1000}, {100, 100, 1000}, &t));
  EXPECT_EQ(t, 0.625f);
  // A ray of 100,000 searches 40,000: ground at 0 reached after 50,000 units
  // is not found; after 30,000 it is.
  float d = 100000;
  EXPECT_FALSE(TerrainIntersectRay(zero.get(), {100, 100, -50000}, {0, 0, 1}, &d));
  EXPECT_EQ(d, 100000.0f);
  EXPECT_TRUE(TerrainIntersectRay(zero.get(), {100, 100, -30000}, {0, 0, 1}, &d));
  EXPECT_NEAR(d, 30000.0f, 0.01f);
  // Not finite: no hit.
  d = 100;
  EXPECT_FALSE(TerrainIntersectRay(zero.get(), {std::nanf(""), 100, -50}, {0, 0, 1}, &d));
  EXPECT_FALSE(TerrainIntersectRay(zero.get(), {100, 100, -50}, {0, INFINITY, 1}, &d));
  EXPECT_FALSE(TerrainIntersectRay(zero.get(), {100, 100, -50}, {3e38f, 3e38f, 1}, &d));
  EXPECT_EQ(d, 100.0f);
  // Finite but huge ends may hit or miss, but a hit must not come with a fraction that is not
  // finite.
  EXPECT_FALSE(TerrainIntersectSegment(zero.get(), {1e30f, 100, -50}, {-1e30f, 100, 50}, &t) && !std::isfinite(t));
}

}  // namespace

// ---------------------------------------------------------------- line following

namespace {

// The drawn triangles of a settled terrain, and checks of a polyline
// against them.
struct Drawn {
  // Nine floats per triangle, as DrawnTriangles returns them.
  std::vector<float> tris;
  // The z of the drawn surface on the edge through (x, y), or NaN when no
  // drawn edge passes within 0.01.
  float EdgeHeight(float x, float y) const {
    for (size_t i = 0; i + 9 <= tris.size(); i += 9)
      for (int k = 0; k < 3; ++k) {
        const float* a = &tris[i + 3 * k];
        const float* b = &tris[i + 3 * ((k + 1) % 3)];
        const float  ex = b[0] - a[0], ey = b[1] - a[1], l2 = ex * ex + ey * ey;
        // The point's projection onto the edge, 0 at a and 1 at b. The small slack accepts points
        // at a corner despite rounding, and z is interpolated with the same s.
        const float  s  = ((x - a[0]) * ex + (y - a[1]) * ey) / l2;
        if (s < -1e-4f || s > 1 + 1e-4f)
          continue;
        const float dx = a[0] + s * ex - x, dy = a[1] + s * ey - y;
        // Compares squares: 1e-4 is 0.01 squared.
        if (dx * dx + dy * dy < 1e-4f)
          return a[2] + s * (b[2] - a[2]);
      }
    return std::nanf("");
  }
  // The z of the drawn triangle holding (x, y).
  float SurfaceHeight(float x, float y) const {
    for (size_t i = 0; i + 9 <= tris.size(); i += 9) {
      const GrPoint3 a = {tris[i], tris[i + 1], tris[i + 2]}, b = {tris[i + 3], tris[i + 4], tris[i + 5]},
                     c = {tris[i + 6], tris[i + 7], tris[i + 8]};
      if (!ITerrain::PointInTriangle(a, b, c, x, y))
        continue;
      // Twice the signed area of the triangle. Dividing by it gives the weights of a and b; the
      // three weights add up to 1, so c gets the rest.
      const double d  = (double)(b.y - c.y) * (a.x - c.x) + (double)(c.x - b.x) * (a.y - c.y);
      const double l0 = ((b.y - c.y) * (x - c.x) + (c.x - b.x) * (y - c.y)) / d;
      const double l1 = ((c.y - a.y) * (x - c.x) + (a.x - c.x) * (y - c.y)) / d;
      return (float)(l0 * a.z + l1 * b.z + (1 - l0 - l1) * c.z);
    }
    return std::nanf("");
  }
};

}  // namespace

TEST_F(QueryTest, LineFollowingOnFlatChunks) {
  TrnRefTerrain t(Load("flat"));
  ASSERT_TRUE(t);
  const GrPoint3 eye = {3072 * 1.0f, 3072 * 1.0f, -20000};
  Settle(t.get(), eye);
  // Two drawn triangles that share an edge.
  const std::vector<float> d = DrawnTriangles(t.get());
  ASSERT_GE(d.size(), 18u);
  auto vert = [&](size_t tri, int k) { return GrPoint2{d[9 * tri + 3 * k], d[9 * tri + 3 * k + 1]}; };
  size_t other = 0;
  GrPoint2 e0{}, e1{};
  // Finds the first triangle with two corners in common with triangle 0. Index 0 can stand for
  // "none yet" because the search starts at 1.
  for (size_t j = 1; j < d.size() / 9 && !other; ++j) {
    std::vector<GrPoint2> shared;
    for (int k = 0; k < 3; ++k)
      for (int m = 0; m < 3; ++m)
        if (vert(0, k).x == vert(j, m).x && vert(0, k).y == vert(j, m).y)
          shared.push_back(vert(0, k));
    if (shared.size() == 2)
      other = j, e0 = shared[0], e1 = shared[1];
  }
  ASSERT_NE(other, 0u);
  auto centroid = [&](size_t tri) {
    return GrPoint2{(vert(tri, 0).x + vert(tri, 1).x + vert(tri, 2).x) / 3,
                    (vert(tri, 0).y + vert(tri, 1).y + vert(tri, 2).y) / 3};
  };
  const GrPoint2 g0 = centroid(0), g1 = centroid(other), a = vert(0, 0);
  CArray<GrPoint3> v;
  // Inside one triangle: the two ends.
  const GrPoint2 in = {g0.x + 0.5f * (a.x - g0.x), g0.y + 0.5f * (a.y - g0.y)};
  EXPECT_TRUE(TerrainFollowLine(t.get(), g0, in, &v));
  ASSERT_EQ(v.Count(), 2u);
  EXPECT_EQ(v[0].x, g0.x);
  EXPECT_EQ(v[0].z, -250.0f);
  EXPECT_EQ(v[1].x, in.x);
  EXPECT_EQ(v[1].y, in.y);
  EXPECT_FLOAT_EQ(v[1].z, -250.0f);
  // Across the shared edge: three, the middle on it.
  v.Clear();
  EXPECT_TRUE(TerrainFollowLine(t.get(), g0, g1, &v));
  ASSERT_EQ(v.Count(), 3u);
  // Twice the area of the triangle formed by the edge and the point, so 0 when the point is on the
  // edge. On an edge 96 long, the 0.5 allowed is about 0.005 units off it.
  const float cross = (e1.x - e0.x) * (v[1].y - e0.y) - (e1.y - e0.y) * (v[1].x - e0.x);
  EXPECT_NEAR(cross, 0.0f, 0.5f);
  EXPECT_FLOAT_EQ(v[1].z, -250.0f);
  EXPECT_EQ(v[2].x, g1.x);
  // From the shared edge's middle: the start and the entry point collapse;
  // the end is still reached.
  v.Clear();
  EXPECT_TRUE(TerrainFollowLine(t.get(), {(e0.x + e1.x) / 2, (e0.y + e1.y) / 2}, g1, &v));
  ASSERT_EQ(v.Count(), 2u);
  EXPECT_EQ(v[1].x, g1.x);
  // Off the terrain: false, the two flat end points; a list that already
  // holds two is kept.
  v.Clear();
  EXPECT_FALSE(TerrainFollowLine(t.get(), {-500, 100}, {-100, 900}, &v));
  ASSERT_EQ(v.Count(), 2u);
  EXPECT_EQ(v[0].x, -500.0f);
  EXPECT_EQ(v[0].z, 0.0f);
  EXPECT_EQ(v[1].y, 900.0f);
  // v is not cleared on purpose: it already holds two points, and the failing call must add none.
  EXPECT_FALSE(TerrainFollowLine(t.get(), {-500, 100}, {-100, 900}, &v));
  EXPECT_EQ(v.Count(), 2u);
  // Not finite: the same.
  v.Clear();
  EXPECT_FALSE(TerrainFollowLine(t.get(), {std::nanf(""), 100}, {100, 900}, &v));
  EXPECT_EQ(v.Count(), 2u);
}

TEST_F(QueryTest, LineFollowingLiesOnTheDrawnSurface) {
  TrnRefTerrain t(TrnRefHills());
  ASSERT_TRUE(t);
  const GrPoint3 eye = {3072 * 3.5f, 24576 - 3072 * 3.5f, -4000};
  Settle(t.get(), eye);
  Drawn d;
  d.tris = DrawnTriangles(t.get());
  // Lines within the built chunks (3 .. 5 around the camera), at random and
  // along the grid's lines and diagonals both ways.
  std::mt19937                          rng(21);
  std::uniform_real_distribution<float> pos(3072 * 2.0f + 10, 3072 * 5.0f - 10);
  struct L {
    GrPoint2 a, b;
  };
  std::vector<L> lines;
  for (int i = 0; i < 60; ++i)
    lines.push_back({{pos(rng), 24576 - pos(rng)}, {pos(rng), 24576 - pos(rng)}});
  // 6624 and 14880, five cells in from the borders of chunks 2 to 4.
  const float g0 = 3072 * 2 + 96 * 5, g1 = 3072 * 5 - 96 * 5;
  // The first two offsets are whole cells, so the lines run exactly along grid lines. The third,
  // 1584, adds half a cell and runs between them.
  for (float k : {0.0f, 96.0f * 7, 96.0f * 16 + 48}) {
    lines.push_back({{g0, 24576 - g0 - k}, {g1, 24576 - g0 - k}});
    lines.push_back({{g1, 24576 - g0 - k}, {g0, 24576 - g0 - k}});
    lines.push_back({{g0 + k, 24576 - g0}, {g0 + k, 24576 - g1}});
    lines.push_back({{g0 + k, 24576 - g1}, {g0 + k, 24576 - g0}});
    // Both coordinates change by the same amount, g1 - g0 - k, so this runs at 45 degrees down to
    // the right; the pair after the next line runs up to the right. Each line is walked from both
    // ends.
    lines.push_back({{g0 + k, 24576 - g0}, {g1, 24576 - g1 + k}});
    lines.push_back({{g1, 24576 - g1 + k}, {g0 + k, 24576 - g0}});
    lines.push_back({{g0 + k, 24576 - g1}, {g1, 24576 - g0 - k}});
    lines.push_back({{g1, 24576 - g0 - k}, {g0 + k, 24576 - g1}});
  }
  uint32_t offEdge = 0, badEnd = 0, backwards = 0;
  for (const L& l : lines) {
    CArray<GrPoint3> v;
    ASSERT_TRUE(TerrainFollowLine(t.get(), l.a, l.b, &v));
    ASSERT_GE(v.Count(), 2u);
    const float dx = l.b.x - l.a.x, dy = l.b.y - l.a.y, len2 = dx * dx + dy * dy;
    float       last = -1;
    for (uint32_t i = 0; i < v.Count(); ++i) {
      // How far along the requested line the vertex lies, from 0 to 1. It must not fall from one
      // vertex to the next, apart from rounding.
      const float s = ((v[i].x - l.a.x) * dx + (v[i].y - l.a.y) * dy) / len2;
      backwards += s < last - 1e-4f;
      last = s;
      // The first and last vertex may lie inside a triangle, so only those between must be on a
      // drawn edge.
      if (i == 0 || i + 1 == v.Count())
        continue;
      const float z = d.EdgeHeight(v[i].x, v[i].y);
      // EdgeHeight gives NaN where no edge is near; the negated comparison counts that as off the
      // edge.
      if (!(std::fabs(z - v[i].z) < 0.05f) && ++offEdge < 5)
        ADD_FAILURE() << "line " << (&l - lines.data()) << " vertex " << i << " of " << v.Count() << " (" << v[i].x
                      << ", " << v[i].y << ", " << v[i].z << ") edge z " << z;
    }
    const GrPoint3& e = v[v.Count() - 1];
    const float     ex = e.x - l.b.x, ey = e.y - l.b.y;
    // The walk may stop up to 4.2 units short of the requested end. Its height is therefore
    // compared with the surface where it did stop.
    if (!(ex * ex + ey * ey < 4.2f * 4.2f && std::fabs(d.SurfaceHeight(e.x, e.y) - e.z) < 0.05f) && ++badEnd < 5)
      ADD_FAILURE() << "line " << (&l - lines.data()) << " ends (" << e.x << ", " << e.y << ", " << e.z << ") for ("
                    << l.b.x << ", " << l.b.y << ") surface " << d.SurfaceHeight(e.x, e.y);
  }
  EXPECT_EQ(offEdge, 0u);
  EXPECT_EQ(badEnd, 0u);
  EXPECT_EQ(backwards, 0u);
  // Lines along edges against the edges' own direction once walked back
  // and forth until the step limit: none reaches it now.
  for (const std::wstring& line : s_log)
    EXPECT_EQ(line.find(L"left chunk"), std::wstring::npos);
}

// ---------------------------------------------------------------- full shadow

namespace {

// Alpha of pixel (x, y) of a DXT5 image w pixels wide.
uint32_t Dxt5Alpha(const uint8_t* image, uint32_t w, uint32_t x, uint32_t y) {
  // A block of 16 bytes holds 4 x 4 pixels. An image narrower than 4 pixels still takes one whole
  // block per row.
  const uint8_t* b  = image + ((y / 4) * std::max(1u, w / 4) + x / 4) * 16;
  const uint32_t a0 = b[0], a1 = b[1];
  uint64_t       bits = 0;
  for (int i = 0; i < 6; ++i)
    bits |= (uint64_t)b[2 + i] << (8 * i);
  // Three bits per pixel, row by row from the lowest bit. Pixel (5, 2) is column 1, row 2 of its
  // block, so its bits start at 3 * 9 = 27.
  const uint32_t k = (bits >> (3 * ((y % 4) * 4 + x % 4))) & 7;
  if (k < 2)
    return k ? a1 : a0;
  // The order of the two end values selects the mode. With the first larger, there are six steps
  // between them: 200 and 60 with k = 2 give (6 * 200 + 60) / 7 = 180. Otherwise there are four
  // steps, and k = 6 and 7 mean exactly 0 and 255.
  if (a0 > a1)
    return ((8 - k) * a0 + (k - 1) * a1) / 7;
  return k == 6 ? 0 : k == 7 ? 255 : ((6 - k) * a0 + (k - 1) * a1) / 5;
}

}  // namespace

// The chunk light maps of numpy (testdata/gen_trntables.py) say where the
// ground lies in full shadow (alpha 255): chunk (7, 7) of the hills at the
// texture level it was built with (read at 64 x 64 pixels or fewer).
TEST_F(QueryTest, FullShadowIsTheLightMapsAlpha255) {
  TrnRefTerrain t(TrnRefHills());
  ASSERT_TRUE(t);
  uint32_t dark = 0, lit = 0, bad = 0, levels = 0;
  // The eye moves one chunk further away each time, to get chunk (7, 7) at different texture
  // levels; the check at the end wants at least two.
  for (float cx : {7.5f, 6.5f, 5.5f}) {
    Settle(t.get(), GrPoint3{3072 * cx, 24576 - 3072 * 7.5f, -2000});
    int32_t    level = -1;
    // The chunk is named by its first sample, 7 * 32 = 224. Only the level is needed, so the
    // texture is released at once.
    HGrTexture light = TerrainGetChunkLight(t.get(), 32 * 7, 32 * 7, &level);
    ASSERT_NE(light, nullptr);
    HandleRelease(light);
    ASSERT_GE(level, 0);
    ASSERT_LT(level, 4);
    levels |= 1u << level;
    const std::vector<uint8_t> ref = TrnRefFile("light_7_7_" + std::to_string(level) + ".bin");
    // Levels 0, 1 and 2 are all read at 64 x 64 pixels, through mip 2, 1 and 0; level 3 has just
    // 32 x 32.
    const uint32_t size = 256u >> level, mip = level == 0 ? 2 : level == 1 ? 1 : 0;
    size_t         offset = (size_t)size * size;  // the light rows come first
    // Skips the larger mips at 16 bytes a block. At level 0 that is 65536 for the light rows, then
    // 65536 and 16384, so reading starts at 147456.
    for (uint32_t m = 0; m < mip; ++m)
      offset += (size_t)std::max(1u, (size >> m) / 4) * std::max(1u, (size >> m) / 4) * 16;
    const uint32_t w = size >> mip;
    // This format takes one byte per pixel, so the mip occupies w * w bytes.
    ASSERT_LE(offset + (size_t)w * w, ref.size());
    // The graphics layer reads pixel floor(u (w - 1)).
    for (uint32_t py = 0; py + 1 < w; ++py)
      for (uint32_t px = 0; px + 1 < w; ++px) {
        // Aims at the middle of the range that maps to this pixel: u * (w - 1) = px + 0.5, whose
        // floor is px. The last row and column are left out, since only u or v = 1 would reach
        // them.
        const float u = (px + 0.5f) / (w - 1), v = (py + 0.5f) / (w - 1);
        const float x = 3072 * 7 + u * 3072, y = 24576 - 3072 * 7 - v * 3072;
        const bool  expected = Dxt5Alpha(ref.data() + offset, w, px, py) == 255;
        const bool got = TrnQueryIsDark(t.get(), {x, y});
        if (got != expected && ++bad < 6)
          ADD_FAILURE() << px << " " << py << " expected " << expected << " alpha "
                        << Dxt5Alpha(ref.data() + offset, w, px, py);
        dark += expected, lit += !expected;
      }
  }
  EXPECT_EQ(bad, 0u);
  EXPECT_GT(dark, 0u);
  EXPECT_GT(lit, 0u);
  // Counts the different levels seen, one bit for each.
  EXPECT_GE(__builtin_popcount(levels), 2) << levels;
  // Off the terrain, or on a chunk without a light map: not dark.
  EXPECT_FALSE(TrnQueryIsDark(t.get(), {-10, 100}));
  EXPECT_FALSE(TrnQueryIsDark(t.get(), {24000, 100}));
}
