#include "engine/map/mapvis.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/propctx.h"
#include "engine/gr/grdynaset.h"
#include "engine/gr/grgridcull.h"
#include "engine/gr/grtest.h"
#include "engine/map/mapdata.h"
#include "engine/map/maptest.h"
#include "engine/map/terrain/trnterrain.h"

namespace {

constexpr uint32_t RAW_WORDS      = MAP_CY * MAP_CX_DWORDS;
constexpr uint32_t LEVEL_SIZES[5] = {5200, 1400, 400, 100, 25};
constexpr uint32_t LEVELS_WORDS   = 5200 + 1400 + 400 + 100 + 25;

// One camera frame of the reference and what the grid must give for it.
struct VisFrame {
  float                 x, y, z, reflection;
  std::vector<int32_t>  spans;  // 400 {first, end}, lowest row first
  uint32_t              changed, visible;
  int32_t               origin[2];
  uint32_t              block[2];
  std::vector<uint32_t> raw;     // two kinds
  std::vector<uint32_t> levels;  // two kinds, five levels each
  std::vector<float>    top, bottom;  // 400 x 400 when the grid was rebuilt
};

struct VisCase {
  float                 rect[4];
  float                 margin;
  bool                  terrain;
  uint32_t              dims[2];
  std::vector<float>    heights;
  std::vector<VisFrame> frames;
};

struct Reader {
  const std::vector<uint8_t>& b;
  size_t                      at = 0;
  bool                        ok = true;
  void Get(void* out, size_t n) {
    if (!n)
      return;
    if (!ok || at + n > b.size()) {
      ok = false;
      std::memset(out, 0, n);
      return;
    }
    std::memcpy(out, &b[at], n);
    at += n;
  }
  template <class T>
  T Get() {
    T v;
    Get(&v, sizeof(v));
    return v;
  }
  template <class T>
  void Get(std::vector<T>* v, size_t count) {
    v->resize(count);
    Get(v->data(), count * sizeof(T));
  }
};

bool ReadCase(const std::string& name, VisCase* c) {
  const std::vector<uint8_t> bytes = WorldgenRead("visref/" + name + ".vis");
  Reader r{bytes};
  if (r.Get<uint32_t>() != 0x52534956 || r.Get<uint32_t>() != 1)
    return false;
  r.Get(c->rect, sizeof(c->rect));
  c->margin  = r.Get<float>();
  c->terrain = r.Get<uint32_t>() != 0;
  if (c->terrain) {
    c->dims[0] = r.Get<uint32_t>(), c->dims[1] = r.Get<uint32_t>();
    r.Get(&c->heights, (size_t)c->dims[0] * c->dims[1]);
  }
  const uint32_t count = r.Get<uint32_t>();
  for (uint32_t i = 0; i < count && r.ok; ++i) {
    VisFrame f;
    f.x = r.Get<float>(), f.y = r.Get<float>(), f.z = r.Get<float>(), f.reflection = r.Get<float>();
    r.Get(&f.spans, 2 * MAP_CY);
    f.changed = r.Get<uint32_t>(), f.visible = r.Get<uint32_t>();
    f.origin[0] = r.Get<int32_t>(), f.origin[1] = r.Get<int32_t>();
    f.block[0] = r.Get<uint32_t>(), f.block[1] = r.Get<uint32_t>();
    r.Get(&f.raw, 2 * RAW_WORDS);
    r.Get(&f.levels, 2 * LEVELS_WORDS);
    if (r.Get<uint32_t>()) {
      r.Get(&f.top, MAP_CX * MAP_CY);
      r.Get(&f.bottom, MAP_CX * MAP_CY);
    }
    c->frames.push_back(std::move(f));
  }
  return r.ok && r.at == bytes.size();
}

// What the developer view must draw for each frame of a case.
struct DebugBox {
  float    x0, y0, x1, y1, top, bottom;
  uint32_t color;
};
struct DebugFrame {
  std::vector<uint16_t> picture;  // 256 x 256
  std::vector<DebugBox> boxes;
};
struct DebugCase {
  std::vector<uint16_t>   colors;
  std::vector<uint8_t>    tiles;  // dims y x dims x, or none
  std::vector<DebugFrame> frames;
};

bool ReadDebugCase(const std::string& name, const VisCase& c, DebugCase* d) {
  const std::vector<uint8_t> bytes = WorldgenRead("visref/" + name + ".dbg");
  Reader r{bytes};
  if (r.Get<uint32_t>() != 0x44534956 || r.Get<uint32_t>() != 1)
    return false;
  r.Get(&d->colors, r.Get<uint32_t>());
  if (r.Get<uint32_t>())
    r.Get(&d->tiles, (size_t)c.dims[0] * c.dims[1]);
  const uint32_t count = r.Get<uint32_t>();
  for (uint32_t i = 0; i < count && r.ok; ++i) {
    DebugFrame f;
    r.Get(&f.picture, MAP_VIS_DEBUG_CX * MAP_VIS_DEBUG_CY);
    r.Get(&f.boxes, r.Get<uint32_t>());
    d->frames.push_back(std::move(f));
  }
  return r.ok && r.at == bytes.size() && d->frames.size() == c.frames.size();
}

// The view culling replaced by the frame's spans.
const VisFrame* s_view;
int             s_cullCalls;
bool CullFromFrame(const float step[2], const int32_t range[2], int32_t (*runs)[2], int32_t bounds[4]) {
  ++s_cullCalls;
  EXPECT_EQ(step[0], 192.0f);
  EXPECT_EQ(step[1], 192.0f);
  EXPECT_EQ(range[1] - range[0], (int32_t)MAP_CY);
  EXPECT_EQ(bounds, nullptr);
  std::memcpy(runs, s_view->spans.data(), s_view->spans.size() * sizeof(int32_t));
  return true;
}

// The open map of a case: its rect and, with a terrain, a terrain double
// holding only the case's heights (the border repeating the last row and
// column), read through the terrain's own walkers.
class VisMap {
 public:
  explicit VisMap(const VisCase& c, const std::vector<uint8_t>& tiles = {}) {
    map_.params.rect = {c.rect[0], c.rect[1], c.rect[2], c.rect[3]};
    if (c.terrain) {
      map_.terrain       = new TrnTerrain{};
      map_.terrain->dims = {c.dims[0], c.dims[1]};
      TrnMapMgr& m       = map_.terrain->mapMgr;
      TrnMapMgrInit(&m, map_.terrain->dims);
      for (uint32_t y = 0; y < c.dims[1]; ++y)
        for (uint32_t x = 0; x < c.dims[0]; ++x)
          m.heights.At(x, y) = c.heights[(size_t)y * c.dims[0] + x];
      m.heights.FillBorder();
      if (!tiles.empty()) {
        for (uint32_t y = 0; y < c.dims[1]; ++y)
          for (uint32_t x = 0; x < c.dims[0]; ++x)
            m.tileIds.At(x, y) = tiles[(size_t)y * c.dims[0] + x];
        m.tileIds.FillBorder();
      }
    }
    PropSet(PROP_SLOT_MAP, &map_);
    old_ = MapVisSetCullProc(CullFromFrame);
    MapVisReset();
    if (c.margin != 240.0f)
      MapVisSetHeightMargin(c.margin);
  }
  ~VisMap() {
    MapVisSetCullProc(old_);
    PropSet(PROP_SLOT_MAP, nullptr);
    if (map_.terrain) {
      TrnMapMgrFree(&map_.terrain->mapMgr);
      delete map_.terrain;
    }
  }

 private:
  MapData        map_;
  MapVisCullProc old_;
};

// Differing words between the grid's array and the reference's, with the
// first one named.
testing::AssertionResult SameWords(const uint32_t* got, const uint32_t* want, uint32_t count, const char* what) {
  uint32_t wrong = 0, first = 0;
  for (uint32_t i = 0; i < count; ++i)
    if (got[i] != want[i] && !wrong++)
      first = i;
  if (!wrong)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << what << ": " << wrong << " words differ, first at " << first << " ("
                                     << std::hex << got[first] << " for " << want[first] << ")";
}

bool SameFloat(float a, float b) { return std::memcmp(&a, &b, 4) == 0; }

void Update(const VisFrame& f, bool* changed, bool* visible) {
  s_view = &f;
  MapVisUpdate(f.x, f.y, f.z, f.reflection, changed, visible);
}

void ExpectFrame(const VisFrame& f, bool changed, bool visible, const std::string& where) {
  SCOPED_TRACE(where);
  EXPECT_EQ(changed, f.changed != 0);
  EXPECT_EQ(visible, f.visible != 0);
  int32_t  origin[2];
  uint32_t block[2];
  MapVisGetWindow(origin, block);
  EXPECT_EQ(origin[0], f.origin[0]);
  EXPECT_EQ(origin[1], f.origin[1]);
  EXPECT_EQ(block[0], f.block[0]);
  EXPECT_EQ(block[1], f.block[1]);
  for (uint32_t k = 0; k < 2; ++k) {
    EXPECT_TRUE(SameWords(MapVisGetRawBits(k), f.raw.data() + k * RAW_WORDS, RAW_WORDS, "raw"))
        << "kind " << k;
    const uint32_t* want = f.levels.data() + k * LEVELS_WORDS;
    for (uint32_t level = 0; level < 5; ++level) {
      const uint32_t* end;
      const uint32_t* got = MapGetVisBits(k, level, &end);
      ASSERT_EQ(end - got, (ptrdiff_t)LEVEL_SIZES[level]);
      EXPECT_TRUE(SameWords(got, want, LEVEL_SIZES[level], "level")) << "kind " << k << " level " << level;
      want += LEVEL_SIZES[level];
    }
  }
  if (!f.top.empty()) {
    const MapVisBlock* grid  = MapVisGetGrid();
    uint32_t           wrong = 0;
    for (uint32_t i = 0; i < MAP_CY; ++i)
      for (uint32_t j = 0; j < MAP_CX; ++j) {
        const MapVisBlock& b = grid[i * MAP_VIS_ROW_BLOCKS + j];
        wrong += !SameFloat(b.top, f.top[i * MAP_CX + j]) || !SameFloat(b.bottom, f.bottom[i * MAP_CX + j]);
      }
    EXPECT_EQ(wrong, 0u) << "grid blocks";
  }
}

class MapVisRef : public testing::TestWithParam<const char*> {};

// Every frame of a case against the reference: re-sweep and rebuild
// decisions, window, raw bits, both pyramids, the reflection flag and, after
// each rebuild, the block heights (outside and border blocks included).
TEST_P(MapVisRef, FramesMatchTheReference) {
  VisCase c;
  ASSERT_TRUE(ReadCase(GetParam(), &c)) << "no reference in " << OV_WORLDGEN_DIR;
  ASSERT_FALSE(c.frames.empty());
  VisMap map(c);
  for (size_t i = 0; i < c.frames.size(); ++i) {
    bool changed = false, visible = false;
    s_cullCalls = 0;
    Update(c.frames[i], &changed, &visible);
    EXPECT_EQ(s_cullCalls, 1);
    ExpectFrame(c.frames[i], changed, visible, std::string(GetParam()) + " frame " + std::to_string(i));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, MapVisRef, testing::Values("hills", "small", "flat", "far"));

// Blocks off the map and on the window's border, and what rays make of them:
// the border never marked, outside blocks never in normal sight.
TEST(MapVis, OutsideAndBorderBlocks) {
  VisCase c;
  ASSERT_TRUE(ReadCase("small", &c));
  VisMap map(c);
  bool changed, visible;
  Update(c.frames[0], &changed, &visible);
  const MapVisBlock* grid = MapVisGetGrid();
  const uint32_t*    raw0 = MapVisGetRawBits(0);
  const uint32_t*    raw1 = MapVisGetRawBits(1);
  auto at  = [&](uint32_t i, uint32_t j) { return grid[i * MAP_VIS_ROW_BLOCKS + j]; };
  auto bit = [](const uint32_t* raw, uint32_t i, uint32_t j) { return (raw[i * MAP_CX_DWORDS + j / 32] >> (j % 32)) & 1; };
  uint32_t outside = 0, outsideSeen = 0, outsideReflected = 0, borderMarked = 0;
  for (uint32_t i = 0; i < MAP_CY; ++i)
    for (uint32_t j = 0; j < MAP_CX; ++j) {
      const MapVisBlock b = at(i, j);
      if (i == 0 || j == 0 || i == MAP_CY - 1 || j == MAP_CX - 1) {
        EXPECT_TRUE(b.top == -INFINITY && b.bottom == -INFINITY) << i << "," << j;
        borderMarked += bit(raw0, i, j) + bit(raw1, i, j);
      } else if (b.top == -FLT_MAX) {
        EXPECT_EQ(b.bottom, -FLT_MAX);
        ++outside;
        outsideSeen += bit(raw0, i, j);
        outsideReflected += bit(raw1, i, j);
      }
    }
  // The 6 x 5-chunk map covers 96 x 80 blocks of the window.
  EXPECT_EQ(outside, 398u * 398 - 96 * 80);
  EXPECT_EQ(outsideSeen, 0u);
  EXPECT_GT(outsideReflected, 0u);  // rays that ran off the map descending
  EXPECT_EQ(borderMarked, 0u);
  // The bits past column 400 stay clear.
  for (uint32_t k = 0; k < 2; ++k)
    for (uint32_t i = 0; i < MAP_CY; ++i)
      EXPECT_EQ(MapGetVisBits(k, 0)[i * MAP_CX_DWORDS + 12] >> 16, 0u) << i;
}

// A camera that is not finite keeps the last frame's bits and flag and is
// reported once; the next finite camera goes on as before.
TEST(MapVis, NonFiniteCameraKeepsTheLastBits) {
  VisCase c;
  ASSERT_TRUE(ReadCase("flat", &c));
  ASSERT_GE(c.frames.size(), 2u);
  VisMap map(c);
  bool changed, visible;
  Update(c.frames[0], &changed, &visible);
  ExpectFrame(c.frames[0], changed, visible, "first frame");
  std::vector<uint32_t> before(MapGetVisBits(0, 0), MapGetVisBits(0, 0) + LEVELS_WORDS);
  LogCapture log;
  const float nan = NAN, inf = INFINITY;
  const float cameras[][4] = {{nan, 0, -100, -10}, {0, inf, -100, -10}, {0, 0, -inf, -10}, {0, 0, nan, -10},
                              {c.frames[0].x, c.frames[0].y, c.frames[0].z, nan}};
  for (const auto& cam : cameras) {
    changed = true, visible = !c.frames[0].visible;
    MapVisUpdate(cam[0], cam[1], cam[2], cam[3], &changed, &visible);
    EXPECT_FALSE(changed);
    EXPECT_EQ(visible, c.frames[0].visible != 0);
    EXPECT_TRUE(SameWords(MapGetVisBits(0, 0), before.data(), LEVELS_WORDS, "kept levels"));
  }
  EXPECT_EQ(log.Count(L"MapVis:"), 1);
  Update(c.frames[1], &changed, &visible);
  ExpectFrame(c.frames[1], changed, visible, "next frame");
}

// A map opened again (and the developer switch, which without visibility
// data changes nothing) rebuilds the grid from the terrain: the first
// frame's result once more, after other frames filled the chunk cache.
TEST(MapVis, ResetRebuilds) {
  VisCase c;
  ASSERT_TRUE(ReadCase("hills", &c));
  ASSERT_GE(c.frames.size(), 9u);
  VisMap map(c);
  bool changed, visible;
  for (size_t i : {0, 7, 8})
    Update(c.frames[i], &changed, &visible);
  MapVisReset();
  Update(c.frames[0], &changed, &visible);
  ExpectFrame(c.frames[0], changed, visible, "after reset");
  Update(c.frames[7], &changed, &visible);
  MapResetVisibility();
  Update(c.frames[7], &changed, &visible);
  ExpectFrame(c.frames[7], changed, visible, "after the developer switch");
  MapResetVisibility();
}

// A camera beyond the map's right and bottom edges, or on them, is kept on
// the last sample: it sees the map instead of starting every ray off it.
TEST(MapVis, CameraOnTheFarEdgesSeesTheMap) {
  VisCase c;
  ASSERT_TRUE(ReadCase("hills", &c));
  ASSERT_GE(c.frames.size(), 12u);
  VisMap map(c);
  bool changed, visible;
  for (size_t i : {10, 11}) {
    const VisFrame& f = c.frames[i];
    ASSERT_TRUE(f.x >= c.rect[2] || f.y <= c.rect[1]) << i;
    Update(f, &changed, &visible);
    uint32_t seen = 0;
    const uint32_t* raw = MapVisGetRawBits(0);
    for (uint32_t w = 0; w < RAW_WORDS; ++w)
      seen += __builtin_popcount(raw[w]);
    EXPECT_GT(seen, 10000u) << i;
    int32_t  origin[2];
    uint32_t block[2];
    MapVisGetWindow(origin, block);
    // The camera's block lies on the map: ground, not an outside block.
    EXPECT_GT(MapVisGetGrid()[block[1] * MAP_VIS_ROW_BLOCKS + block[0]].top, -FLT_MAX) << i;
  }
}

// Everything drawn: all ten levels full, padding included.
TEST(MapVis, SetAllVisible) {
  MapVisSetAllVisible();
  for (uint32_t k = 0; k < 2; ++k)
    for (uint32_t level = 0; level < 5; ++level) {
      const uint32_t* end;
      const uint32_t* bits = MapGetVisBits(k, level, &end);
      ASSERT_EQ(end - bits, (ptrdiff_t)LEVEL_SIZES[level]);
      for (; bits != end; ++bits)
        ASSERT_EQ(*bits, ~0u);
    }
}

// With the graphics layer's own culling of a view looking along +x from the
// camera, level 0 holds only swept bits, some of them, and none behind.
struct MapVisView : GrFixture {};
TEST_F(MapVisView, ViewCullingOnlyClears) {
  Create();
  VisCase c;
  ASSERT_TRUE(ReadCase("flat", &c));
  VisMap map(c);
  MapVisSetCullProc(nullptr);
  const VisFrame& f = c.frames[0];
  GrTransformIdentity(GR_TRANSFORM_VIEW);
  GrTransformIdentity(GR_TRANSFORM_PROJECTION);
  GrTransformLookAt(GR_TRANSFORM_VIEW, GrPoint3{f.x, f.y, f.z}, GrPoint3{f.x + 1, f.y, f.z}, GrPoint3{0, 0, -1});
  GrTransformPerspective(GR_TRANSFORM_PROJECTION, 0.8f, 20000.0f, 1.0f, GR_PERSPECTIVE_VERTICAL);
  bool changed, visible;
  MapVisUpdate(f.x, f.y, f.z, f.reflection, &changed, &visible);
  EXPECT_TRUE(changed);
  uint32_t kept = 0, cut = 0, behind = 0;
  uint32_t block[2];
  int32_t  origin[2];
  MapVisGetWindow(origin, block);
  for (uint32_t k = 0; k < 2; ++k) {
    const uint32_t* raw = MapVisGetRawBits(k);
    const uint32_t* l0  = MapGetVisBits(k, 0);
    for (uint32_t i = 0; i < RAW_WORDS; ++i) {
      ASSERT_EQ(l0[i] & ~raw[i], 0u) << i;
      kept += __builtin_popcount(l0[i]);
      cut += __builtin_popcount(raw[i] & ~l0[i]);
      if ((i % MAP_CX_DWORDS) * 32 + 32 < block[0] - 2)
        behind += __builtin_popcount(l0[i]);
    }
  }
  EXPECT_GT(kept, 0u);
  EXPECT_GT(cut, 0u);
  EXPECT_EQ(behind, 0u);
}

// The terrain's tile colours as the developer view asks for them (the
// terrain's texturing is not built: a double serves the case's list).
const uint16_t* s_tileColors;
uint32_t        s_tileColorCount;
int             s_tileColorCalls;

constexpr uint16_t FILL = 0x5555, UNDER_WATER = 0x3391;
// Both darkened once and twice, by hand from the darkening rule.
constexpr uint16_t FILL_DARK = 0x3A49, FILL_DARKER = 0x2104, UNDER_WATER_DARK = 0x2986, UNDER_WATER_DARKER = 0x10A2;

class MapVisDebug : public GrFixture {
 protected:
  void SetUp() override {
    GrFixture::SetUp();
    Create();
  }
  void TearDown() override {
    MapVisShutdown();
    s_tileColors     = nullptr;
    s_tileColorCount = 0;
    GrFixture::TearDown();
  }
};

struct BoxVertex {
  float    x, y, z;
  uint32_t color;
};

// The frame's boxes against the reference: count, for each box its eight
// corners and one colour, triangles closing its surface, and the vertex
// set's bounds holding every corner.
void ExpectBoxes(const std::vector<DebugBox>& want, const std::string& where) {
  SCOPED_TRACE(where);
  uint32_t   count = 0;
  HGrDynaset set   = MapVisGetDebugBoxes(&count);
  ASSERT_EQ(count, want.size());
  ASSERT_TRUE(set);
  CIGrDynaset* d = static_cast<CIGrDynaset*>(IGrDynamicGet(set));
  ASSERT_EQ(d->GetVertexFvf(), (uint32_t)(GR_FVF_POSITION | GR_FVF_DIFFUSE));
  ASSERT_EQ(GrFvfGetVertexSize(d->GetVertexFvf()), sizeof(BoxVertex));
  ASSERT_EQ(d->GetVertexCount(), 8 * count);
  ASSERT_EQ(d->GetIndexCount(), 36 * count);
  const BoxVertex* v     = reinterpret_cast<const BoxVertex*>(d->m_vertices.Ptr());
  const uint16_t*  index = d->m_index.Ptr();
  const GrBound&   b     = d->m_bounds;
  uint32_t         wrongCorners = 0, wrongColors = 0, wrongSurfaces = 0, outOfBounds = 0;
  for (uint32_t n = 0; n < count; ++n) {
    const DebugBox& w      = want[n];
    uint32_t        corners = 0;
    for (uint32_t k = 0; k < 8; ++k) {
      const BoxVertex& p = v[8 * n + k];
      const bool       ok = (p.x == w.x0 || p.x == w.x1) && (p.y == w.y0 || p.y == w.y1) &&
                      (p.z == w.top || p.z == w.bottom);
      if (ok)
        corners |= 1u << ((p.x == w.x1) | (p.y == w.y1) << 1 | (p.z == w.bottom) << 2);
      wrongColors += p.color != w.color;
      outOfBounds += std::fabs(p.x - b.center.x) > b.m_boxExtent.x * 1.0001f + 1 ||
                     std::fabs(p.y - b.center.y) > b.m_boxExtent.y * 1.0001f + 1 ||
                     std::fabs(p.z - b.center.z) > b.m_boxExtent.z * 1.0001f + 1;
    }
    wrongCorners += corners != 0xFF;
    // Twelve triangles of this box whose areas add up to its surface.
    double area = 0;
    for (uint32_t t = 0; t < 12; ++t) {
      const uint16_t* tri = index + 36 * n + 3 * t;
      if (tri[0] / 8 != n || tri[1] / 8 != n || tri[2] / 8 != n) {
        area = -1;
        break;
      }
      const BoxVertex &a = v[tri[0]], &p = v[tri[1]], &q = v[tri[2]];
      const double u[3] = {p.x - a.x, p.y - a.y, (double)p.z - a.z}, e[3] = {q.x - a.x, q.y - a.y, (double)q.z - a.z};
      const double c[3] = {u[1] * e[2] - u[2] * e[1], u[2] * e[0] - u[0] * e[2], u[0] * e[1] - u[1] * e[0]};
      area += std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) / 2;
    }
    const double dx = (double)w.x1 - w.x0, dy = (double)w.y1 - w.y0, dz = (double)w.bottom - w.top;
    wrongSurfaces += std::fabs(area - 2 * (dx * dy + dx * dz + dy * dz)) > 1e-3 * (dx * dy + dx * dz + dy * dz);
  }
  EXPECT_EQ(wrongCorners, 0u);
  EXPECT_EQ(wrongColors, 0u);
  EXPECT_EQ(wrongSurfaces, 0u);
  EXPECT_EQ(outOfBounds, 0u);
}

testing::AssertionResult SamePicture(const uint16_t* got, const std::vector<uint16_t>& want) {
  if (!got)
    return testing::AssertionFailure() << "no picture";
  uint32_t wrong = 0, first = 0;
  for (uint32_t i = 0; i < want.size(); ++i)
    if (got[i] != want[i] && !wrong++)
      first = i;
  if (!wrong)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << wrong << " pixels differ, first (" << first % 256 << ", " << first / 256
                                     << "): " << std::hex << got[first] << " for " << want[first];
}

class MapVisDebugRef : public MapVisDebug, public testing::WithParamInterface<const char*> {};

// Every frame of a case in the developer view against the reference: the
// picture (tile colours, water, the darkened hidden blocks and squares) and
// the boxes around the camera (none off the map; far out on a large map
// still inside their bounds).
TEST_P(MapVisDebugRef, PictureAndBoxesMatchTheReference) {
  VisCase   c;
  DebugCase d;
  ASSERT_TRUE(ReadCase(GetParam(), &c));
  ASSERT_TRUE(ReadDebugCase(GetParam(), c, &d)) << "no reference in " << OV_WORLDGEN_DIR;
  s_tileColors     = d.colors.data();
  s_tileColorCount = (uint32_t)d.colors.size();
  VisMap map(c, d.tiles);
  for (size_t i = 0; i < c.frames.size(); ++i) {
    const std::string where = std::string(GetParam()) + " frame " + std::to_string(i);
    bool changed, visible;
    Update(c.frames[i], &changed, &visible);
    MapVisRenderDebug();
    EXPECT_TRUE(SamePicture(MapVisGetDebugImage(), d.frames[i].picture)) << where;
    ExpectBoxes(d.frames[i].boxes, where);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, MapVisDebugRef, testing::Values("hills", "small", "flat", "far"));

// Without the terrain's tile colours the ground keeps the background
// colour; the water and the darkening are drawn as with them.
TEST_F(MapVisDebug, GroundWithoutTileColours) {
  VisCase   c;
  DebugCase d;
  ASSERT_TRUE(ReadCase("small", &c));
  ASSERT_TRUE(ReadDebugCase("small", c, &d));
  VisMap map(c, d.tiles);
  bool changed, visible;
  Update(c.frames[0], &changed, &visible);
  s_tileColorCalls = 0;
  MapVisRenderDebug();
  EXPECT_GE(s_tileColorCalls, 1);
  const uint16_t* got = MapVisGetDebugImage();
  ASSERT_TRUE(got);
  uint32_t background = 0, wrong = 0;
  for (uint32_t i = 0; i < MAP_VIS_DEBUG_CX * MAP_VIS_DEBUG_CY; ++i) {
    const uint16_t want = d.frames[0].picture[i];
    if (want == UNDER_WATER || want == UNDER_WATER_DARK || want == UNDER_WATER_DARKER) {
      wrong += got[i] != want;
      continue;
    }
    background += got[i] == FILL || got[i] == FILL_DARK || got[i] == FILL_DARKER;
    wrong += !(got[i] == FILL || got[i] == FILL_DARK || got[i] == FILL_DARKER);
  }
  EXPECT_EQ(wrong, 0u);
  EXPECT_GT(background, 96u * 80u / 2);
}

// A map wider than its terrain: the samples the terrain does not hold are
// flat ground at the zero level (here below the water), never read from it.
TEST_F(MapVisDebug, MapWiderThanItsTerrain) {
  VisCase   c;
  DebugCase d;
  ASSERT_TRUE(ReadCase("small", &c));
  ASSERT_TRUE(ReadDebugCase("small", c, &d));
  ASSERT_LT(c.frames[0].reflection, 0.0f);
  c.rect[2] += 2 * 3072.0f;  // two chunk columns past the terrain's 6
  s_tileColors     = d.colors.data();
  s_tileColorCount = (uint32_t)d.colors.size();
  VisMap map(c, d.tiles);
  bool changed, visible;
  Update(c.frames[0], &changed, &visible);
  MapVisRenderDebug();
  const uint16_t* got = MapVisGetDebugImage();
  ASSERT_TRUE(got);
  MapVisWindowState w;
  ASSERT_TRUE(MapVisGetWindowState(&w));
  ASSERT_EQ(w.intersection[2], (int32_t)(c.dims[0] + 64));
  // The picture holds the window's first 512 samples: 32 of the 64 added.
  ASSERT_EQ(w.origin[0] + 512, (int32_t)c.dims[0] + 32);
  uint32_t flat = 0, other = 0;
  for (int32_t y = w.intersection[1]; y < w.intersection[3]; y += 2)
    for (int32_t x = (int32_t)c.dims[0]; x < w.origin[0] + 512; x += 2) {
      const uint16_t p = got[(y - w.origin[1]) / 2 * MAP_VIS_DEBUG_CX + (x - w.origin[0]) / 2];
      (p == UNDER_WATER || p == UNDER_WATER_DARK || p == UNDER_WATER_DARKER ? flat : other) += 1;
    }
  EXPECT_EQ(flat, 16u * 80u);
  EXPECT_EQ(other, 0u);
}

// The render passes get one model each once there is a picture; the
// recording back end draws them; map close releases them.
TEST_F(MapVisDebug, ModelsInTheRenderPasses) {
  VisCase c;
  ASSERT_TRUE(ReadCase("flat", &c));
  VisMap           map(c);
  CArray<HGrModel> models;
  MapVisAddDebugBoxes(&models);
  MapVisAddDebugQuad(&models);
  EXPECT_EQ(models.Count(), 0u);
  bool changed, visible;
  Update(c.frames[0], &changed, &visible);
  MapVisRenderDebug();
  MapVisAddDebugBoxes(&models);
  ASSERT_EQ(models.Count(), 1u);
  GrModelArrayCaptureTransforms(models.Count(), models.Ptr());
  MapVisAddDebugQuad(&models);
  ASSERT_EQ(models.Count(), 2u);
  EXPECT_NE(models[0], models[1]);
  GrDeviceRenderModels(device, models.Count(), models.Ptr(), 0);
  GrDeviceEndFrame(device);
  // The next frame replaces the picture and keeps the models.
  Update(c.frames[1], &changed, &visible);
  MapVisRenderDebug();
  CArray<HGrModel> again;
  MapVisAddDebugBoxes(&again);
  MapVisAddDebugQuad(&again);
  ASSERT_EQ(again.Count(), 2u);
  EXPECT_EQ(again[0], models[0]);
  EXPECT_EQ(again[1], models[1]);
  MapVisShutdown();
  uint32_t count = 1;
  EXPECT_FALSE(MapVisGetDebugBoxes(&count));
  EXPECT_EQ(count, 0u);
  EXPECT_FALSE(MapVisGetDebugImage());
  CArray<HGrModel> none;
  MapVisAddDebugBoxes(&none);
  MapVisAddDebugQuad(&none);
  EXPECT_EQ(none.Count(), 0u);
}

}  // namespace

const uint16_t* TerrainGetTileColors(TrnTerrain* terrain, uint32_t* count) {
  EXPECT_TRUE(terrain);
  ++s_tileColorCalls;
  *count = s_tileColorCount;
  return s_tileColors;
}
