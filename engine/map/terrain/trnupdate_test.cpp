// The update manager on the generator's hills and on blank terrains: the
// work budget, camera moves, generations, releases, preferences, the faults
// built soundly, and crack-free chunk borders along random camera paths.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/gr/grgeoset.h"
#include "engine/gr/grmodel.h"
#include "engine/map/map.h"
#include "engine/map/mapvis.h"
#include "engine/map/terrain/trnreftest.h"
#include "engine/map/terrain/trngeom.h"
#include "engine/map/terrain/trnimport.h"
#include "engine/map/terrain/trnlight.h"
#include "engine/map/terrain/trnterrain.h"

namespace {

std::vector<std::wstring> s_log;
void Sink(int, const wchar_t* text) { s_log.push_back(text); }

struct UpdateTest : ::testing::Test {
  void SetUp() override {
    TerrainSetViewScale(1);
    TerrainSetDetailScale(nullptr, 1.0f);
    TerrainSetPref(MAP_PREF_TERRAIN_QUALITY, 2);
    MapVisSetAllVisible();
    s_log.clear();
    LogSinkRegister(Sink);
  }
  void TearDown() override {
    LogSinkUnregister(Sink);
    TerrainSetPref(MAP_PREF_TERRAIN_QUALITY, 2);
  }
  // Chunk (x, y)'s centre on the hills.
  static GrPoint3 Centre(float cx, float cy, float z = -3000) { return {3072 * cx + 1536, 24576 - 3072 * cy - 1536, z}; }
  static uint32_t Built(TrnTerrain* t) {
    uint32_t n = 0;
    for (TrnChunk* c : t->chunkGrid.chunks)
      n += ChunkIsBuilt(c);
    return n;
  }
  // Runs frames until nothing is queued and the last generation is
  // installed.
  static void Settle(TrnTerrain* t, const GrPoint3& eye) {
    for (int i = 0; i < 200 && (t->taskMgr.m_taskCount || !t->updateMgr.m_installList.IsEmpty()); ++i)
      TerrainUpdate(t, eye, eye, 1);
    TerrainUpdate(t, eye, eye, 1);
  }
};

TEST_F(UpdateTest, StartBudgetBuildsTwoChunksAndAHalf) {
  TrnRefTerrain t(TrnRefHills());
  ASSERT_TRUE(t);
  const GrPoint3 eye = Centre(3.6f, 3.6f);
  t->updateMgr.m_camera = eye;  // no jump: the start boost of 3
  TerrainUpdate(t.get(), eye, eye, 1);
  EXPECT_EQ(Built(t.get()), 3u);
  EXPECT_EQ(TrnUpdateLastAllowance(), 700);
  const TrnChunkRect r = t->updateMgr.m_rect;
  EXPECT_EQ(r.x1 - r.x0, 7u);  // view radius 3
  TrnChunk* third = TrnChunkGridGet(&t->chunkGrid, {r.x0 + 2, r.y0});
  ASSERT_TRUE(ChunkIsBuilt(third));
  EXPECT_TRUE(third->FlagTest(CHUNK_FLAG_GEOMETRY));
  EXPECT_TRUE(third->FlagTest(CHUNK_FLAG_NEW));
}

TEST_F(UpdateTest, BoostsAfterJumpsAndWhileNearChunksWaitForFullDetail) {
  TrnRefTerrain t(TrnRefHills());
  ASSERT_TRUE(t);
  GrPoint3 eye = Centre(3.6f, 3.6f);
  TrnUpdateCamera(t.get(), eye, 1);
  EXPECT_EQ(t->updateMgr.m_boost, 5000u);
  TrnUpdateRun(t.get(), 0);
  EXPECT_EQ(t->updateMgr.m_boost, 3u);
  EXPECT_EQ(t->taskMgr.m_taskCount, 0u);  // one frame of 5,000,000 units did it all
  // The chunk under the camera is full detail at quality 2 and waits for
  // its install.
  // Walk two chunks on in steps below the jump: the chunk now under the
  // camera wants full detail until it is installed.
  for (int i = 0; i < 7; ++i) {
    eye.x += 1000;
    TrnUpdateCamera(t.get(), eye, 0);
  }
  TrnUpdateRun(t.get(), 1);
  TrnChunk* under = TrnChunkGridGet(&t->chunkGrid, {(uint32_t)t->updateMgr.m_cameraChunk[0],
                                                    (uint32_t)t->updateMgr.m_cameraChunk[1]});
  EXPECT_EQ(under->m_coord.x, 6u);
  ASSERT_TRUE(under->FlagTest(CHUNK_FLAG_WANTS_FULL));
  eye.x += 10;
  TrnUpdateCamera(t.get(), eye, 1);
  EXPECT_EQ(t->updateMgr.m_boost, 10u);
  Settle(t.get(), eye);
  EXPECT_FALSE(under->FlagTest(CHUNK_FLAG_WANTS_FULL));
  EXPECT_TRUE(under->FlagTest(CHUNK_FLAG_MODEL_FULL));
  eye.x += 10;
  TrnUpdateCamera(t.get(), eye, 1);
  EXPECT_EQ(t->updateMgr.m_boost, 3u);
  // A jump without the run flag: the next update keeps the larger boost.
  eye = Centre(5.2f, 5.2f);
  TrnUpdateCamera(t.get(), eye, 0);
  EXPECT_EQ(t->updateMgr.m_boost, 5000u);
  eye.x += 10;
  TrnUpdateCamera(t.get(), eye, 1);
  EXPECT_EQ(t->updateMgr.m_boost, 5000u);
}

TEST_F(UpdateTest, HalfChunkAndChunkMoves) {
  TrnRefTerrain t(TrnRefHills());
  ASSERT_TRUE(t);
  GrPoint3 eye = Centre(2.8f, 3.2f);  // half-chunk 6 of column 3
  Settle(t.get(), eye);
  const uint32_t     gen = t->updateMgr.m_generation;
  const TrnChunkRect r   = t->updateMgr.m_rect;
  eye.x += 100;  // same half-chunk
  TrnUpdateCamera(t.get(), eye, 1);
  EXPECT_EQ(t->updateMgr.m_generation, gen);
  EXPECT_FALSE(t->updateMgr.m_updateFlags & UPDATE_FLAG_REEVALUATE);
  eye.x += 700;  // the next half-chunk, same chunk
  TrnUpdateCamera(t.get(), eye, 1);
  EXPECT_EQ(t->updateMgr.m_generation, gen + 1);
  EXPECT_TRUE(t->updateMgr.m_updateFlags & UPDATE_FLAG_REEVALUATE);
  EXPECT_EQ(t->updateMgr.m_rect.x0, r.x0);
  eye.x += 1536;  // the next chunk: one column released, one queued
  TrnUpdateCamera(t.get(), eye, 1);
  EXPECT_EQ(t->updateMgr.m_rect.x0, r.x0 + 1);
  EXPECT_EQ(t->updateMgr.m_rect.x1, r.x1 + 1);
  for (uint32_t y = r.y0; y < r.y1; ++y) {
    EXPECT_EQ(TrnChunkGridGet(&t->chunkGrid, {r.x0, y}), nullptr);
    TrnChunk* c = TrnChunkGridGet(&t->chunkGrid, {r.x1, y});
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->FlagTest(CHUNK_FLAG_QUEUED_BUILD));
    EXPECT_EQ(c->m_chunkFlags & 0xFFFF, CHUNK_FLAGS_RESET);
    EXPECT_EQ(c->m_level, -1);
    EXPECT_EQ(c->m_texLevel, -1);
  }
}

TEST_F(UpdateTest, ViewRadiusAndScale) {
  TrnRefTerrain t(TerrainCreate(MathRect{0, 0, 196608, 196608}, 0));
  ASSERT_TRUE(t);
  TrnUpdateSetViewDistance(t.get(), 5000);
  EXPECT_EQ(t->updateMgr.m_viewRadius, 3u);
  // A stored distance far past the conversion's range: the largest radius.
  TrnUpdateSetViewDistance(t.get(), 1.3e10f);
  EXPECT_EQ(t->updateMgr.m_viewRadius, 12u);
  TrnUpdateSetViewDistance(t.get(), 8 * 3072);
  EXPECT_EQ(t->updateMgr.m_viewRadius, 8u);
  TerrainSetViewScale(2);
  const GrPoint3 eye = {32 * 3072 + 100, 196608 - 32 * 3072 - 100, -500};
  TrnUpdateCamera(t.get(), eye, 0);
  const TrnChunkRect r = t->updateMgr.m_rect;
  EXPECT_EQ(r.x1 - r.x0, 25u);
  EXPECT_EQ(r.y1 - r.y0, 25u);
  TerrainSetViewScale(0);
  EXPECT_EQ(TerrainGetViewScale(), 1u);
}

TEST_F(UpdateTest, ReleaseDuringDecimationFinishesIt) {
  TrnRefTerrain t(TrnRefHills());
  ASSERT_TRUE(t);
  GrPoint3 eye = Centre(3.2f, 3.2f);
  Settle(t.get(), eye);
  eye.x += 1536;  // half a chunk on: re-decimate everything
  TrnUpdateCamera(t.get(), eye, 1);
  for (int i = 0; i < 1000 && t->taskMgr.m_activeTask != TASK_DECIMATE; ++i)
    TrnUpdateRun(t.get(), 1);
  ASSERT_EQ(t->taskMgr.m_activeTask, TASK_DECIMATE);
  const uint32_t key = t->taskMgr.m_currentKey;
  eye.x += 3072;  // a chunk on: a column goes
  TrnUpdateCamera(t.get(), eye, 1);
  // The batch naming the released chunks is done: no decimation of the
  // old key is left.
  EXPECT_NE(t->taskMgr.m_queue[TASK_DECIMATE].headKey, key);
  EXPECT_TRUE(t->updateMgr.m_triangulateList.IsEmpty());
  Settle(t.get(), eye);
  EXPECT_EQ(t->taskMgr.m_taskCount, 0u);
}

TEST_F(UpdateTest, ChunksChangeOnlyWhenTheirGenerationCompletes) {
  TrnRefTerrain t(TrnRefHills());
  ASSERT_TRUE(t);
  GrPoint3 eye = Centre(3.2f, 3.2f);
  Settle(t.get(), eye);
  // Installed parts by coordinate (records are reused at new coordinates).
  auto Snapshot = [&] {
    std::map<std::pair<uint32_t, uint32_t>, std::tuple<HGrGeoset, HGrMaterial, uint32_t>> s;
    for (TrnChunk* c : t->chunkGrid.chunks)
      if (c && c->m_model)
        s[{c->m_coord.x, c->m_coord.y}] = {c->m_geoset, c->m_material, c->m_triCount};
    return s;
  };
  eye.x += 1536;
  TerrainSetBudget(t.get(), 0);
  auto     before  = Snapshot();
  uint32_t changes = 0, frames = 0;
  TrnUpdateCamera(t.get(), eye, 1);
  while (t->taskMgr.m_taskCount || !t->updateMgr.m_installList.IsEmpty()) {
    TrnUpdateRun(t.get(), 1);
    ++frames;
    auto now = Snapshot();
    bool changed = false;
    for (auto& [c, v] : now)
      changed |= before.count(c) && before[c] != v;
    if (changed) {
      // The scheduler has moved on from the generation (or is idle).
      EXPECT_TRUE(t->taskMgr.m_taskCount == 0 || t->taskMgr.m_currentKey != t->updateMgr.m_generation);
      ++changes;
      before = now;
    }
    ASSERT_LT(frames, 500u);
  }
  EXPECT_GT(frames, 2u);
  EXPECT_EQ(changes, 1u);
}

TEST_F(UpdateTest, ReflectionPassReadsItsOwnBits) {
  TrnRefTerrain t(TrnRefHills());
  ASSERT_TRUE(t);
  const GrPoint3 eye = Centre(3.2f, 3.2f);
  Settle(t.get(), eye);
  CArray<HGrModel> main, reflection;
  TerrainRender(t.get(), 0, &main);
  EXPECT_EQ(main.Count(), 49u);
  const uint32_t* end  = nullptr;
  uint32_t*       bits = const_cast<uint32_t*>(MapGetVisBits(1, MAP_VIS_MIP_LEVELS - 1, &end));
  for (uint32_t* w = bits; w < end; ++w)
    *w = 0;
  TerrainRender(t.get(), 1, &reflection);
  EXPECT_EQ(reflection.Count(), 0u);
  main.Clear();
  TerrainRender(t.get(), 0, &main);
  EXPECT_EQ(main.Count(), 49u);
  MapVisSetAllVisible();
}

TEST_F(UpdateTest, WideBudgetIsFormedInSixtyFourBits) {
  TrnRefTerrain t(TrnRefHills());
  ASSERT_TRUE(t);
  TerrainSetBudget(t.get(), 2);
  const GrPoint3 eye = Centre(3.2f, 3.2f);
  t->updateMgr.m_camera = eye;
  TerrainUpdate(t.get(), eye, eye, 1);
  EXPECT_EQ(t->taskMgr.m_taskCount, 0u);
  EXPECT_GT(TrnUpdateLastAllowance(), 4000000000ll);
}

TEST_F(UpdateTest, FarCameraAndLargeDetailScaleStayInRange) {
  TrnRefTerrain t(TrnRefHills());
  ASSERT_TRUE(t);
  TerrainSetDetailScale(t.get(), 10.0f);
  EXPECT_TRUE(t->updateMgr.m_updateFlags & UPDATE_FLAG_REEVALUATE);
  EXPECT_NEAR(TrnLodDetailFactor(), 0.1f, 0.001f);
  Settle(t.get(), Centre(3.2f, 3.2f, -5e9f));
  Settle(t.get(), Centre(3.2f, 3.2f, -1e12f));
  Settle(t.get(), Centre(1e9f, 3.2f, -10));
  EXPECT_EQ(t->taskMgr.m_taskCount, 0u);
  TerrainSetDetailScale(t.get(), 1.0f);
}

TEST_F(UpdateTest, FullVerticesAreFreedWithTheirChunk) {
  TrnRefTerrain t(TrnRefHills());
  ASSERT_TRUE(t);
  GrPoint3 eye = Centre(3.2f, 3.2f);
  Settle(t.get(), eye);
  // A move of half a chunk next to the full-detail chunk, in steps of one
  // unit, until its full-detail build sits between its phases.
  eye.x += 3072;
  TrnUpdateCamera(t.get(), eye, 1);
  bool between = false;
  for (int i = 0; i < 20000 && !between; ++i) {
    TrnUpdateRun(t.get(), 1);
    between = t->updateMgr.m_fullVertices != nullptr;
  }
  ASSERT_TRUE(between);
  // Jump far: every chunk goes, the buffer with its chunk.
  TrnUpdateCamera(t.get(), GrPoint3{-1e6f, 1e6f, 0}, 0);
  EXPECT_EQ(t->updateMgr.m_fullVertices, nullptr);
  // Once more, and the terrain destroyed in between (the leak checker
  // watches).
  Settle(t.get(), eye);
  eye.x -= 3072;
  TrnUpdateCamera(t.get(), eye, 1);
  for (int i = 0; i < 20000 && !t->updateMgr.m_fullVertices; ++i)
    TrnUpdateRun(t.get(), 1);
  ASSERT_NE(t->updateMgr.m_fullVertices, nullptr);
  TerrainEnableUpdate(t.get(), false);  // the destruction's flush does nothing
}

TEST_F(UpdateTest, PreferencesApplyAtOnce) {
  TrnRefTerrain t(TrnRefHills());
  ASSERT_TRUE(t);
  TerrainSetPref(MAP_PREF_TERRAIN_QUALITY, 1);
  TerrainApplyPrefs(t.get());
  const GrPoint3 eye = Centre(3.2f, 3.2f);
  Settle(t.get(), eye);
  const uint32_t gen = t->updateMgr.m_generation;
  TerrainApplyPrefs(t.get());
  EXPECT_EQ(t->taskMgr.m_taskCount, 0u);
  EXPECT_EQ(t->updateMgr.m_generation, gen);
  // Marked: the texture task's first phase sets the level again.
  uint32_t built = 0;
  for (TrnChunk* c : t->chunkGrid.chunks)
    if (ChunkIsBuilt(c))
      c->m_texLevel = -7, ++built;
  EXPECT_EQ(built, 49u);
  TerrainSetPref(MAP_PREF_TERRAIN_QUALITY, 2);
  EXPECT_EQ(TerrainGetPref(MAP_PREF_TERRAIN_QUALITY), 2u);
  TerrainApplyPrefs(t.get());
  EXPECT_EQ(t->taskMgr.m_taskCount, 0u);  // one flush
  for (TrnChunk* c : t->chunkGrid.chunks)
    if (ChunkIsBuilt(c))
      EXPECT_GE(c->m_texLevel, 0);
  // The chunk under the camera becomes full detail.
  Settle(t.get(), eye);
  int32_t    level = -5;
  HGrTexture light = TerrainGetChunkLight(t.get(), 32 * 3 + 5, 32 * 3 + 7, &level);
  EXPECT_NE(light, nullptr);
  EXPECT_EQ(level, 0);
  HandleRelease(light);
  EXPECT_EQ(TerrainGetChunkLight(t.get(), 255, 0, &level), nullptr);  // outside the active chunks
  EXPECT_EQ(level, 0);
  EXPECT_TRUE(TrnChunkGridGet(&t->chunkGrid, {3, 3})->FlagTest(CHUNK_FLAG_MODEL_FULL));
  // Stored values out of range are refused and logged.
  TerrainSetPref(MAP_PREF_TERRAIN_QUALITY, 9);
  TerrainSetPref(MAP_PREF_REFLECTIONS, 4);
  EXPECT_EQ(TerrainGetPref(MAP_PREF_TERRAIN_QUALITY), 2u);
  EXPECT_EQ(TerrainGetPref(MAP_PREF_REFLECTIONS), 1u);
  // (The hills name no tile textures: texturing logs its solid tiles too.)
  size_t refused = 0;
  for (const std::wstring& line : s_log)
    refused += line.find(L"preference") != std::wstring::npos;
  EXPECT_EQ(refused, 2u);
}

// ---------------------------------------------------------------- cracks

struct Edge {
  std::vector<std::pair<float, float>> points;  // position along the border, height
};

// The vertex positions that a chunk's installed triangles use on one side.
std::set<std::pair<float, float>> SidePoints(TrnChunk* c, uint32_t side, uint32_t* badIndex) {
  std::set<std::pair<float, float>> out;
  const CIGrGeosetData*             d = IGrGeosetGet(c->m_geoset)->m_data;
  const float x0 = c->m_corner[0], y1 = c->m_corner[1];
  for (uint32_t i = 0; i < d->m_indexCount; ++i) {
    const uint32_t k = d->m_indices[i];
    if (k >= d->m_activeVertexCount)
      ++*badIndex;
    const float* p = (const float*)(d->m_vertices + (size_t)k * d->m_stride);
    const bool   on = side == DIR_LEFT ? p[0] == x0 : side == DIR_RIGHT ? p[0] == x0 + 3072
                    : side == DIR_TOP ? p[1] == y1 : p[1] == y1 - 3072;
    if (on)
      out.insert({side < 2 ? p[1] : p[0], p[2]});
  }
  return out;
}

// 200 paths in four cases of 50, so that shards run them side by side.
void CheckPaths(uint32_t first) {
  TrnRefTerrain t(TrnRefHills());
  ASSERT_TRUE(t);
  std::mt19937                          rng(75 + first);
  std::uniform_real_distribution<float> pos(-2000, 26576), height(-6000, -200);
  uint32_t pairs = 0, badIndex = 0, cracks = 0;
  for (uint32_t path = first; path < first + 50; ++path) {
    TerrainSetBudget(t.get(), path % 3);
    TerrainSetPref(MAP_PREF_TERRAIN_QUALITY, path % 4 == 3 ? 1 : 2);
    TerrainApplyPrefs(t.get());
    TerrainSetDetailScale(t.get(), path % 5 == 4 ? 10.0f : 1.0f);
    const GrPoint3 a = {pos(rng), pos(rng), height(rng)}, b = {pos(rng), pos(rng), height(rng)};
    for (uint32_t step = 0; step <= 8; ++step) {
      const float    f   = step / 8.0f;
      const GrPoint3 eye = {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f};
      TerrainUpdate(t.get(), eye, eye, 1);
      for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) {
          TrnChunk* c = TrnChunkGridGet(&t->chunkGrid, {x, y});
          if (!c || !c->m_model || !c->m_geoset)
            continue;
          for (uint32_t d = DIR_RIGHT; d <= DIR_BOTTOM; d += 2) {
            const uint32_t nx = x + (d == DIR_RIGHT), ny = y + (d == DIR_BOTTOM);
            if (nx >= 8 || ny >= 8)
              continue;
            TrnChunk* n = TrnChunkGridGet(&t->chunkGrid, {nx, ny});
            if (!n || !n->m_model || !n->m_geoset)
              continue;
            ++pairs;
            const bool same = SidePoints(c, d, &badIndex) == SidePoints(n, d == DIR_RIGHT ? DIR_LEFT : DIR_TOP, &badIndex);
            cracks += !same;
            if (!same && cracks < 3) {
              ADD_FAILURE() << "crack between " << x << "," << y << " and " << nx << "," << ny << " on path "
                            << path << " step " << step;
            }
          }
        }
    }
  }
  EXPECT_GT(pairs, 5000u);
  EXPECT_EQ(cracks, 0u);
  EXPECT_EQ(badIndex, 0u);
  TerrainSetDetailScale(t.get(), 1.0f);
}

TEST_F(UpdateTest, NoCracksAlongRandomCameraPaths0) { CheckPaths(0); }
TEST_F(UpdateTest, NoCracksAlongRandomCameraPaths50) { CheckPaths(50); }
TEST_F(UpdateTest, NoCracksAlongRandomCameraPaths100) { CheckPaths(100); }
TEST_F(UpdateTest, NoCracksAlongRandomCameraPaths150) { CheckPaths(150); }

}  // namespace

namespace {

TEST_F(UpdateTest, DebugOverlayFollowsItsToggle) {
  TrnRefTerrain t(TrnRefHills());
  ASSERT_TRUE(t);
  Settle(t.get(), Centre(3.2f, 3.2f));
  const uint32_t built = Built(t.get());
  ASSERT_EQ(built, 49u);
  CArray<HGrModel> models;
  TerrainRender(t.get(), 0, &models);
  EXPECT_EQ(models.Count(), built);
  TerrainToggleDebug(t.get());
  models.Clear();
  TerrainRender(t.get(), 0, &models);
  EXPECT_EQ(models.Count(), 2 * built);
  // 8 x 8 chunks: top and left edges everywhere; a middle column in rows 1
  // and 6 and a middle row in columns 1 and 6, not on the border.
  struct Case {
    uint32_t x, y, ribbons;
  } cases[] = {{3, 3, 2}, {1, 3, 3}, {3, 1, 3}, {1, 1, 4}, {6, 6, 4}, {0, 1, 2}, {1, 0, 2}, {6, 2, 3}};
  for (const Case& k : cases) {
    TrnChunk* c = TrnChunkGridGet(&t->chunkGrid, {k.x, k.y});
    ASSERT_TRUE(ChunkIsBuilt(c) && c->m_debugModel) << k.x << " " << k.y;
    EXPECT_EQ(IGrModelGet(c->m_debugModel)->m_submodelCount, k.ribbons) << k.x << " " << k.y;
  }
  // A row ribbon: 24 units across the edge, 50 above the ground (heights
  // grow downward); a column ribbon across x.
  float pos[TRN_RIBBON_VERTICES][3];
  TrnChunkDebugRibbon(t.get(), {2, 3}, false, 0, pos);
  const float x0 = t->rect.x0 + 2 * 3072.0f, y1 = t->rect.y1 - 3 * 3072.0f;
  for (uint32_t s = 0; s <= 32; ++s) {
    const float h = t->mapMgr.heights.At(64 + s, 96) - 50;
    EXPECT_EQ(pos[2 * s][0], x0 + 96.0f * s);
    EXPECT_EQ(pos[2 * s][1], y1 + 12);
    EXPECT_EQ(pos[2 * s + 1][1], y1 - 12);
    EXPECT_EQ(pos[2 * s][2], h);
    EXPECT_EQ(pos[2 * s + 1][2], h);
  }
  TrnChunkDebugRibbon(t.get(), {2, 3}, true, 16, pos);
  EXPECT_EQ(pos[10][0], x0 + 16 * 96.0f - 12);
  EXPECT_EQ(pos[11][0], x0 + 16 * 96.0f + 12);
  EXPECT_EQ(pos[10][1], y1 - 5 * 96.0f);
  EXPECT_EQ(pos[10][2], t->mapMgr.heights.At(64 + 16, 96 + 5) - 50);
  // Off again: released.
  TerrainToggleDebug(t.get());
  models.Clear();
  TerrainRender(t.get(), 0, &models);
  EXPECT_EQ(models.Count(), built);
  for (TrnChunk* c : t->chunkGrid.chunks)
    EXPECT_TRUE(!c || !c->m_debugModel);
}

TEST_F(UpdateTest, OverlayModeMapsChunkCoordinatesIntoTheWholeTerrain) {
  TrnRefTerrain t(TrnRefHills());
  ASSERT_TRUE(t);
  Settle(t.get(), Centre(3.2f, 3.2f));
  t->tex.m_displayMode = 1;
  for (const TrnChunkCoord k : {TrnChunkCoord{3, 3}, TrnChunkCoord{5, 1}}) {
    TrnChunk* c = TrnChunkGridGet(&t->chunkGrid, k);
    ASSERT_TRUE(c && c->m_model);
    TrnChunkInstall(c, t.get());
    const CArray<GrMatrix>& list = IGrModelGet(c->m_model)->m_textureTransforms;
    ASSERT_GE(list.Count(), 1u);
    const GrMatrix& m = list[0];
    // u' = (u + x - 1/64) / 8 over the 8 x 8 chunks, likewise v.
    for (const float u : {1 / 2048.0f, 0.5f, 2047 / 2048.0f}) {
      const float ou = m.m[0][0] * u + m.m[0][1] * u + m.m[0][2] * 0 + m.m[0][3];
      const float ov = m.m[1][0] * u + m.m[1][1] * u + m.m[1][2] * 0 + m.m[1][3];
      EXPECT_NEAR(ou, (u + k.x - 1 / 64.0f) / 8, 1e-6) << k.x << " " << u;
      EXPECT_NEAR(ov, (u + k.y - 1 / 64.0f) / 8, 1e-6) << k.y << " " << u;
    }
  }
}

}  // namespace
