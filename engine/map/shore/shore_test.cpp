// The shore: strips equal numpy's (gen_shoreref.py), chunks good and bad
// (with the faults of unbounded records, one-point chains and values that
// are not finite), geosets split below 16-bit indices, the window's moves,
// waves and phases, lighting limited to 0..255, the level the surf follows,
// culling by the level-4 visibility bits and the one material test.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtest.h"
#include "engine/map/mapkinds.h"
#include "engine/map/shore/shore.h"
#include "shoreref.inc"

namespace {

constexpr float kTwelve = 12 * SHORE_CELL;
const MathRect  kMap{0, 0, kTwelve, kTwelve};
const wchar_t   kNames[] = L"Shore\\surf.tga\0Shore\\foam.tga\0";

void ExpectNear(float expect, float got, const char* what, const char* name, size_t i) {
  EXPECT_NEAR(expect, got, 1e-3f + std::fabs(expect) * 2e-6f) << name << " vertex " << i << " " << what;
}

TEST(ShoreStrip, VerticesAndIndicesEqualNumpys) {
  for (const ShoreStripCase& c : kShoreStripCases) {
    ShoreStrip     s;
    const MathRect rect{c.rect[0], c.rect[1], c.rect[2], c.rect[3]};
    const bool ok = ShoreBuildStripData(rect, c.pointCount, reinterpret_cast<const ShorePoint*>(c.points), c.depth,
                                        c.loop, c.texWidth, c.texHeight, c.opacity, &s);
    EXPECT_EQ(c.vertexCount != 0, ok) << c.name;
    ASSERT_EQ(c.vertexCount, s.vertices.size()) << c.name;
    ASSERT_EQ(c.indexCount, s.indices.size()) << c.name;
    for (size_t i = 0; i < c.indexCount; ++i)
      EXPECT_EQ(c.indices[i], s.indices[i]) << c.name << " index " << i;
    for (size_t i = 0; i < c.vertexCount; ++i) {
      const ShoreVertex& v = s.vertices[i];
      ExpectNear(c.vertices[i][0], v.x, "x", c.name, i);
      ExpectNear(c.vertices[i][1], v.y, "y", c.name, i);
      ExpectNear(c.vertices[i][2], v.z, "z", c.name, i);
      EXPECT_EQ(c.colors[i], v.color) << c.name << " vertex " << i;
      ExpectNear(c.vertices[i][4], v.u, "u", c.name, i);
      ExpectNear(c.vertices[i][5], v.v, "v", c.name, i);
      EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << c.name << " vertex " << i;
    }
  }
}

TEST(ShoreStrip, OpenEndsClearLoopsOpaqueAndWidthFromTheTexture) {
  // Two points: one quad, every vertex clear; the strip 96 units wide for a
  // texture 112 texels high, u growing by 1 every Tw x 96 / 112 units.
  const ShorePoint two[] = {{100, 100}, {100 + 128 * 96.0f / 112.0f, 100}};
  ShoreStrip       s;
  ASSERT_TRUE(ShoreBuildStripData(kMap, 2, two, 0, false, 128, 112, 1.0f, &s));
  ASSERT_EQ(4u, s.vertices.size());
  for (const ShoreVertex& v : s.vertices)
    EXPECT_EQ(0x00FFFFFFu, v.color);
  float width = 0, umax = 0;
  for (const ShoreVertex& v : s.vertices) {
    width = std::fmax(width, std::fabs(v.y - 100));
    umax  = std::fmax(umax, v.u);
  }
  EXPECT_FLOAT_EQ(96.0f, width);
  EXPECT_NEAR(1.0f, umax, 1e-5f);
  // A loop: inner vertices opaque at the chain's opacity.
  const ShorePoint loop[] = {{100, 100}, {400, 100}, {400, 400}};
  ASSERT_TRUE(ShoreBuildStripData(kMap, 3, loop, 0, true, 128, 112, 0.5f, &s));
  for (const ShoreVertex& v : s.vertices)
    EXPECT_EQ(v.v == 0 ? 0x7FFFFFFFu : 0x00FFFFFFu, v.color);
  // Nothing starts inside: no strip.
  const MathRect far{6144, 6144, 9216, 9216};
  EXPECT_FALSE(ShoreBuildStripData(far, 3, loop, 0, true, 128, 112, 0.5f, &s));
}

struct ShoreGr : GrFixture {
  void SetUp() override {
    GrFixture::SetUp();
    Create();
  }
  static uint32_t Validations() {
    uint32_t n = 0;
    for (const DdiRec::Record& r : DdiRec::Records())
      n += r.code == DDI_CMD_VALIDATE_MATERIAL;
    return n;
  }
};

TEST_F(ShoreGr, AStripOfMoreThan65536VerticesIsSplitIntoGeosets) {
  // 40,000 points inside one chunk: 80,000 vertices would wrap 16-bit
  // indices; the strip becomes two geosets, none above 65,536 vertices.
  std::vector<ShorePoint> points;
  for (int i = 0; i < 40000; ++i)
    points.push_back({10.0f + 0.07f * (float)i, 1000.0f + (float)(i % 2)});
  ShoreStrip s;
  ASSERT_TRUE(ShoreBuildStripData(kMap, (uint32_t)points.size(), points.data(), 0, false, 128, 112, 1, &s));
  ASSERT_EQ(80000u, s.vertices.size());
  const std::vector<uint32_t> starts = ShoreSplitQuads(s, SHORE_MAX_VERTICES);
  ASSERT_EQ(2u, starts.size());
  const uint32_t quads = (uint32_t)(s.indices.size() / 6);
  for (size_t r = 0; r < starts.size(); ++r) {
    const uint32_t q1    = r + 1 < starts.size() ? starts[r + 1] : quads;
    const uint32_t first = s.indices[6 * starts[r]], last = s.indices[6 * (q1 - 1)] + 3;
    EXPECT_LE(last - first + 1, SHORE_MAX_VERTICES);
  }
  std::vector<HGrGeoset> geosets;
  EXPECT_EQ(2u, ShoreBuildStrip(kMap, (uint32_t)points.size(), points.data(), 0, false, 128, 112, 1, &geosets));
  ASSERT_EQ(2u, geosets.size());
  for (HGrGeoset g : geosets) {
    EXPECT_TRUE(g);
    HandleRelease(g);
  }
}

TEST(ShoreChunk, GoodAndBadChunks) {
  for (const ShoreChunkCase& c : kShoreChunkCases) {
    Shore* shore = ShoreCreateFromData(kMap, c.bytes, c.data, c.names);
    EXPECT_EQ(c.ok, shore != nullptr) << c.name;
    if (shore) {
      EXPECT_EQ(c.chains, shore->chains.size()) << c.name;
      for (const ShoreChain* chain : shore->chains) {
        EXPECT_GE(chain->points.size(), 2u) << c.name;
        EXPECT_FALSE(chain->texture.empty()) << c.name;
      }
    }
    ShoreDestroy(shore);
  }
  // A record is 24 + 8n bytes.
  const ShoreChunkCase& coast = kShoreChunkCases[0];
  Shore*                shore = ShoreCreateFromData(kMap, coast.bytes, coast.data, coast.names);
  ASSERT_TRUE(shore);
  size_t bytes = 12 + 5;
  for (const ShoreChain* chain : shore->chains)
    bytes += 24 + 8 * chain->points.size();
  EXPECT_EQ(coast.bytes, bytes);
  EXPECT_TRUE(shore->chains[0]->loop);
  EXPECT_EQ(std::wstring(L"Shore\\foam.tga"), shore->chains[1]->texture);
  ShoreDestroy(shore);
}

TEST(ShoreWaves, CurveEqualsNumpys) {
  for (const ShoreWaveCase& c : kShoreWaveCases) {
    float v, a;
    ShoreWave(c.phase, &v, &a);
    EXPECT_NEAR(c.vOffset, v, 1e-5f) << c.phase;
    EXPECT_NEAR(c.alpha, a, 1e-5f) << c.phase;
  }
}

TEST(ShoreLighting, ChannelsLimitedToByteRange) {
  Shore*        shore = ShoreCreate(kMap);
  const uint8_t sun[3] = {255, 128, 0}, ambient[3] = {0, 64, 255};
  ShoreSetLighting(shore, {0, 0, 1}, sun, 0.5f, ambient, 0.25f);
  EXPECT_EQ(127, shore->color[0]);  // floor(0.5 x 255)
  EXPECT_EQ(80, shore->color[1]);   // floor((0.5 x 128 / 255 + 0.25 x 64 / 255) x 255)
  EXPECT_EQ(63, shore->color[2]);
  ShoreSetLighting(shore, {0, 0, 1}, sun, 4.0f, ambient, 4.0f);
  EXPECT_EQ(255, shore->color[0]);
  EXPECT_EQ(255, shore->color[2]);
  // A sun below the horizon gives black surf, not bright.
  ShoreSetLighting(shore, {0, 0, -1}, sun, 1.0f, ambient, 0.0f);
  EXPECT_EQ(0, shore->color[0]);
  EXPECT_EQ(0, shore->color[1]);
  ShoreDestroy(shore);
}

TEST(ShoreWindow, CornerChunkMovesAndCrossings) {
  Shore* shore = ShoreCreate(kMap);
  // A camera off the map clamps onto the corner chunk: 5 x 5 cells.
  ShoreUpdate(shore, 0.1f, 0, {-5000, -5000, -100});
  EXPECT_EQ(0, shore->active.x0);
  EXPECT_EQ(5, shore->active.x1);
  EXPECT_EQ(5, shore->active.y1);
  EXPECT_EQ(25u, shore->builtCells);
  // Moves inside the chunk rebuild nothing.
  ShoreUpdate(shore, 0.1f, 0, {100, 200, -100});
  ShoreUpdate(shore, 0.1f, 0, {3000, 3000, -100});
  EXPECT_EQ(25u, shore->builtCells);
  // Into the middle: one column or row per crossing.
  for (int i = 1; i <= 6; ++i)
    ShoreUpdate(shore, 0.1f, 0, {SHORE_CELL * (float)i + 10, 10, -100});
  EXPECT_EQ(1, shore->active.x0);
  EXPECT_EQ(11, shore->active.x1);
  const uint32_t built = shore->builtCells, released = shore->releasedCells;
  ShoreUpdate(shore, 0.1f, 0, {SHORE_CELL * 7 + 10, 10, -100});
  EXPECT_EQ(built + 5, shore->builtCells);  // one column of 5 rows
  ShoreUpdate(shore, 0.1f, 0, {SHORE_CELL * 7 + 10, SHORE_CELL + 10, -100});
  EXPECT_EQ(built + 5 + 10, shore->builtCells);  // one row of 10 columns (6 rows high now)
  EXPECT_EQ(released, shore->releasedCells);     // cells without surf hold nothing to release
  // A jump far away rebuilds the whole window.
  ShoreUpdate(shore, 0.1f, 0, {SHORE_CELL * 11 + 10, SHORE_CELL * 11 + 10, -100});
  EXPECT_EQ(6, shore->active.x0);
  EXPECT_EQ(12, shore->active.x1);
  ShoreDestroy(shore);
}

// The coast's chains over a 12 x 12-chunk map.
struct ShoreCoast : ShoreGr {
  Shore* shore = nullptr;
  void   SetUp() override {
    ShoreGr::SetUp();
    const ShoreChunkCase& c = kShoreChunkCases[0];
    shore                   = ShoreCreateFromData(kMap, c.bytes, c.data, kNames);
    ASSERT_TRUE(shore);
  }
  void TearDown() override {
    ShoreDestroy(shore);
    ShoreGr::TearDown();
  }
  const ShoreCell& Cell(int x, int y) {
    return shore->cells[(x - shore->originX) + SHORE_GRID * (y - shore->originY)];
  }
  static GrMatrix World(HGrModel model) {
    GrModelPushTransform(model, 0);
    GrMatrix m = *GrTransformGetMatrix(GR_TRANSFORM_WORLD);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    return m;
  }
};

TEST_F(ShoreCoast, CellsHoldTheCrossingChainsAndTheMaterialTestRunsOnce) {
  ShoreUpdate(shore, 0, 0, {1500, 1500, -100});
  // The island loop lies in chunk (0, 0); the beach crosses chunks 0 to 2
  // of row 1; the still chain lies in chunk (2, 0).
  EXPECT_EQ(1u, Cell(0, 0).periods.size());
  EXPECT_FLOAT_EQ(4.0f, Cell(0, 0).periods[0]);
  for (int x = 0; x < 3; ++x) {
    ASSERT_EQ(1u, Cell(x, 1).periods.size()) << x;
    EXPECT_FLOAT_EQ(2.0f, Cell(x, 1).periods[0]);
    EXPECT_TRUE(Cell(x, 1).modelA && Cell(x, 1).modelB);
  }
  EXPECT_EQ(1u, Cell(2, 0).periods.size());
  EXPECT_EQ(0.0f, Cell(2, 0).periods[0]);
  EXPECT_FALSE(Cell(4, 4).modelA);
  EXPECT_EQ(1u, Validations());
  EXPECT_EQ(2u, shore->materialTest);  // tested, and the device took it
}

TEST_F(ShoreCoast, ARejectedTwoStageMaterialIsNotTriedAgain) {
  DdiRec::SetResult(DDI_CMD_VALIDATE_MATERIAL, DDI_NOT_POSSIBLE);
  ShoreUpdate(shore, 0, 0, {1500, 1500, -100});
  EXPECT_EQ(1u, Validations());
  EXPECT_EQ(0u, shore->materialTest);
  EXPECT_TRUE(Cell(0, 0).modelA);
  DdiRec::SetResult(DDI_CMD_VALIDATE_MATERIAL, DDI_OK);
}

TEST_F(ShoreCoast, PhasesColoursAndTheLevelTheSurfFollows) {
  const uint8_t white[3] = {255, 255, 255};
  ShoreSetLighting(shore, {0, 0, 1}, white, 1, white, 0);
  ShoreUpdate(shore, 0, 0, {1500, 1500, -100});
  ShoreUpdate(shore, 0.5f, -25.0f, {1500, 1500, -100});
  // Frequency 0 holds both waves at phase 0.5: v offset 0.0625, alpha 0.9.
  const ShoreCell& still = Cell(2, 0);
  for (HGrModel m : {still.modelA, still.modelB}) {
    const CIGrModel* model = IGrModelGet(m);
    ASSERT_GE(model->m_textureTransforms.Count(), 1u);
    EXPECT_NEAR(0.0625f, model->m_textureTransforms[0].m[1][3], 1e-6f);
    EXPECT_EQ(0xE5FFFFFFu, model->m_submodel[0].color);  // floor(0.9 x 255) = 229
  }
  EXPECT_NEAR(-0.65f, IGrModelGet(still.modelB)->m_textureTransforms[0].m[0][3], 1e-6f);
  // Period 2 s at 0.5 s: phase A 0.25, phase B 0.75.
  const ShoreCell& beach = Cell(1, 1);
  float            v, a;
  ShoreWave(0.25f, &v, &a);
  EXPECT_NEAR(v, IGrModelGet(beach.modelA)->m_textureTransforms[0].m[1][3], 1e-5f);
  EXPECT_EQ((uint32_t)std::floor(a * 255) << 24 | 0xFFFFFF, IGrModelGet(beach.modelA)->m_submodel[0].color);
  ShoreWave(0.75f, &v, &a);
  EXPECT_NEAR(v, IGrModelGet(beach.modelB)->m_textureTransforms[0].m[1][3], 1e-5f);
  // Water above the zero plane (negative z): the surf follows it.
  EXPECT_FLOAT_EQ(-25.0f, World(beach.modelA).m[2][3]);
  EXPECT_FLOAT_EQ(-25.0f, World(beach.modelB).m[2][3]);
  ShoreUpdate(shore, 0.1f, 40.0f, {1500, 1500, -100});
  EXPECT_FLOAT_EQ(0.0f, World(beach.modelA).m[2][3]);
}

TEST_F(ShoreCoast, OnlyCellsWithTheirLevel4BitSetAreDrawn) {
  ShoreUpdate(shore, 0, 0, {1500, 1500, -100});
  CArray<HGrModel> models;
  uint32_t         bits[25] = {};
  ShoreRenderBits(shore, bits, &models);
  EXPECT_EQ(0u, models.Count());
  // The camera's chunk (0, 0) sits at column 12 and, counted from the top
  // of the 12-chunk map, row 12; chunk (1, 1) is one right and one up.
  bits[12] = 1u << 12;
  ShoreRenderBits(shore, bits, &models);
  ASSERT_EQ(2u, models.Count());
  EXPECT_EQ(Cell(0, 0).modelA, models[0]);
  EXPECT_EQ(Cell(0, 0).modelB, models[1]);
  bits[12] = 0;
  bits[11] = 1u << 13;
  models.Clear();
  ShoreRenderBits(shore, bits, &models);
  ASSERT_EQ(2u, models.Count());
  EXPECT_EQ(Cell(1, 1).modelA, models[0]);
}

}  // namespace
