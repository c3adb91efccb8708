// Terrain import, the blank terrain, the map data and the grid walkers, on
// the generator's terrains (tools/worldgen) and on chunks built here from
// their parts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>

#include "base/rtl/log.h"
#include "engine/map/terrain.h"
#include "engine/map/terrain/trntest.h"

namespace {

// Checks that terrain import refuses malformed chunks and turns good ones into the grids, ranges,
// shadows and settings they describe, then covers blank terrains, size rounding and the grid
// walkers. Expected data comes from arrays stored beside the generated terrains, or from a chunk
// builder whose fields a test changes before Write() turns them into bytes. Terrains held in this
// wrapper are destroyed at scope end, so a test left early by an ASSERT still frees its terrain. A
// failed import gives null, which the destructor skips, so tests assert on t before they go
// through the arrow operator.
struct TerrainPtr {
  TrnTerrain* t;
  explicit TerrainPtr(TrnTerrain* terrain) : t(terrain) {}
  ~TerrainPtr() {
    if (t)
      TerrainDestroy(t);
  }
  TrnTerrain* operator->() const { return t; }
};

// The static_asserts stop the build when they fail; only the field order further down is checked
// at run time.
TEST(TrnImport, StaticLayout) {
  static_assert(sizeof(float) * TILED2D_AREA == 4096, "float tiles of 4,096 bytes");
  static_assert(TrnTileOrderIndex(64, 31, 0) == 31, "rows of a tile first");
  static_assert(TrnTileOrderIndex(64, 0, 1) == 32, "then the tile's next row");
  static_assert(TrnTileOrderIndex(64, 32, 0) == 1024, "then the next tile of the tile row");
  static_assert(TrnTileOrderIndex(64, 0, 32) == 2048, "then the next tile row");
  // A width of 96 is 3 tiles and 64 rows are 2 tile rows, so (95, 63) is the last sample of tile
  // 5: 5 * 1024 + 1023 = 6143.
  static_assert(TrnTileOrderIndex(96, 95, 63) == 6 * 1024 - 1, "the last sample last");
  static_assert(offsetof(TrnHeaderBloat, lightColor) == 16 && offsetof(TrnHeaderBloat, diffuse) == 22, "header");
  static_assert(offsetof(TrnHeaderStrip, elevation) == 4 && offsetof(TrnHeaderStrip, diffuse) == 8, "header");
  // The map manager's fields in their order.
  TrnMapMgr m;
  const char* order[] = {(const char*)&m.dims,         (const char*)&m.heights,    (const char*)&m.ranges,
                         (const char*)&m.tileIds,      (const char*)&m.surfaceTypes, (const char*)&m.tileTypes,
                         (const char*)&m.intensity,    (const char*)&m.shadows,    (const char*)&m.variantDims,
                         (const char*)&m.variantMap};
  // Comparing neighbours is enough, since the order is transitive: a member moved out of place
  // breaks at least one comparison.
  for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
    EXPECT_LT(order[i - 1], order[i]) << i;
}

TEST(TrnImport, GeneratedTerrainsImportAsTheGeneratorMadeThem) {
  for (const WorldgenTerrain& w : kWorldgenTerrains) {
    SCOPED_TRACE(w.name);
    const std::string name = w.name;
    TerrainPtr t(TrnTestImport(TrnTestFile(name + ".bloat")));
    ASSERT_TRUE(t.t);
    const uint32_t dx = w.dims[0], dy = w.dims[1];
    // ASSERT rather than EXPECT, because the loops below index the expected arrays with dx and dy.
    ASSERT_EQ(t->dims.x, dx);
    ASSERT_EQ(t->dims.y, dy);
    EXPECT_EQ(t->chunks.x, dx / 32);
    EXPECT_EQ(t->chunks.y, dy / 32);
    // Every height, the border column repeating column dims.x - 1 and the
    // border row repeating row dims.y - 1.
    std::vector<float> h = TrnTestValues<float>(name + ".heights");
    // The stored heights hold no border, so there are dx * dy of them although the grid answers
    // for one more column and row.
    ASSERT_EQ(h.size(), (size_t)dx * dy);
    uint32_t wrong = 0;
    // Both loops run to the side inclusive to reach the border. Mismatches are counted and checked
    // once, so a broken grid gives one failure instead of thousands.
    for (uint32_t y = 0; y <= dy; ++y)
      for (uint32_t x = 0; x <= dx; ++x)
        wrong += t->mapMgr.heights.At(x, y) != h[(size_t)(y < dy ? y : dy - 1) * dx + (x < dx ? x : dx - 1)];
    EXPECT_EQ(wrong, 0u);
    // Chunk ranges over 33 x 33 samples, border included.
    std::vector<float> r = TrnTestValues<float>(name + ".ranges");
    // The file holds min and max in turn, two floats a chunk, in the order of the ranges array.
    ASSERT_EQ(r.size(), 2u * t->mapMgr.ranges.Count());
    for (uint32_t i = 0; i < t->mapMgr.ranges.Count(); ++i) {
      EXPECT_EQ(t->mapMgr.ranges[i].min, r[2 * i]) << i;
      EXPECT_EQ(t->mapMgr.ranges[i].max, r[2 * i + 1]) << i;
    }
    // The variant map by rows.
    std::vector<uint8_t> v = TrnTestFile(name + ".variants");
    // The size check comes first because std::equal below walks the map's memory for as many bytes
    // as the file has.
    ASSERT_EQ(v.size(), t->mapMgr.variantMap.Count());
    EXPECT_TRUE(std::equal(v.begin(), v.end(), t->mapMgr.variantMap.Ptr()));
    // Header values handed over.
    EXPECT_EQ(t->mapMgr.GetTileCount(), w.tileCount);
    EXPECT_EQ(t->tex.elevation, w.elevation);
    EXPECT_EQ(t->tex.ambient, w.ambient);
    EXPECT_EQ(t->tex.diffuse, w.diffuse);
    // The 16-bit colour is repeated in both halves, the form TrnLightEncodeBlock writes out as the
    // two colour endpoints of a block.
    EXPECT_EQ(t->tex.lightColor, w.color | w.color << 16);
    // A chunk is 32 cells of 96 units, or 3072, so the radius is the view distance in chunks,
    // rounded and at least 3.
    EXPECT_EQ(t->updateMgr.m_viewRadius, std::max(3u, (uint32_t)std::lround(w.view / 3072)));
    if (w.shiny) {
      EXPECT_EQ(t->tex.normalScale, w.shinyValues[0]);
      EXPECT_EQ(t->tex.shinyHeight, w.shinyValues[1]);
      EXPECT_EQ(t->tex.shinyScale, w.shinyValues[2]);
      EXPECT_EQ(t->tex.shinyStrength, w.shinyValues[3]);
    } else {
      // Without the settings texturing keeps its defaults.
      EXPECT_EQ(t->tex.normalScale, 1.0f);
      EXPECT_EQ(t->tex.shinyHeight, 0.0f);
      EXPECT_EQ(t->tex.shinyScale, 0.0f);
      EXPECT_EQ(t->tex.shinyStrength, 0.0f);
    }
    // Shadows decode to the generator's images, and the encoder codes them
    // as the generator did.
    std::vector<uint8_t> images = TrnTestFile(name + ".shadows");
    // A terrain without a stored shadow image ends its checks here; the loop goes on with the next
    // one.
    if (images.empty())
      continue;
    const uint32_t chunks = t->chunks.x * t->chunks.y;
    ASSERT_EQ(images.size(), (size_t)chunks * TRN_SHADOW_BYTES);
    std::vector<uint8_t> image(TRN_SHADOW_BYTES), code(TRN_SHADOW_BYTES + TRN_SHADOW_SIZE);
    for (uint32_t c = 0; c < chunks; ++c) {
      // Records lie in row order, so c splits into column c % chunks.x and row c / chunks.x.
      // ASSERT stops the comparison of an image that was not decoded.
      ASSERT_TRUE(TrnShadowStoreDecode(&t->mapMgr.shadows, c % t->chunks.x, c / t->chunks.x, image.data()));
      EXPECT_TRUE(std::equal(image.begin(), image.end(), images.begin() + (size_t)c * TRN_SHADOW_BYTES)) << c;
      const TrnShadowRecord& rec = t->mapMgr.shadows.records[c];
      // Decoding alone would accept any code for the same picture. Encoding the decoded image
      // again and comparing lengths, then bytes, also pins the encoder's choices.
      const uint32_t n = TrnShadowEncode(image.data(), TRN_SHADOW_SIZE, TRN_SHADOW_STRIDE, TRN_SHADOW_SIZE,
                                         code.data(), (uint32_t)code.size());
      ASSERT_EQ(n, rec.bytes) << c;
      EXPECT_TRUE(std::equal(code.begin(), code.begin() + n, rec.data)) << c;
    }
    // Written back, the records are the field's bytes.
    CArray<uint8_t> out;
    // The written records must occur as one unbroken run inside the original file, which checks
    // their order and headers as well as the coded data.
    TrnShadowStoreWrite(&t->mapMgr.shadows, &out);
    std::vector<uint8_t> bloat = TrnTestFile(name + ".bloat");
    EXPECT_NE(std::search(bloat.begin(), bloat.end(), out.begin(), out.end()), bloat.end());
  }
}

TEST(TrnMap, SmallestTerrainsGridsAndWalkers) {
  TerrainPtr t(TrnTestImport(TrnTestFile("outpost.bloat")));
  ASSERT_TRUE(t.t);
  // 64 x 64: 3 x 3 tile entries, 4 real blocks and one block each for the
  // border column and row.
  EXPECT_EQ(t->mapMgr.heights.m_count, 9u);
  // The border blocks hold one repeated column and one repeated row. Nine tile entries share six
  // blocks, so some entries must point to the same block.
  EXPECT_EQ(t->mapMgr.heights.blockCount, 4u + 1 + 1);
  EXPECT_EQ(t->mapMgr.tileIds.blockCount, 6u);
  // A walk over the whole grid visits the rows left to right, the border
  // value last in each row and the border row last.
  std::vector<float> h = TrnTestValues<float>("outpost.heights");
  // Rectangle ends are exclusive, so 65 takes in the border sample at index 64.
  const uint32_t rect[4] = {0, 0, 65, 65};
  TrnMapIter it;
  TrnMapInitRectIter(&it, t.t, rect);
  uint32_t wrong = 0, wrongRight = 0, wrongBelow = 0;
  // Stored heights stop at index 63, so the lookup clamps 64 to 63: at(64, 10) gives the height of
  // (63, 10).
  auto at = [&](uint32_t x, uint32_t y) { return h[(size_t)(y < 64 ? y : 63) * 64 + (x < 64 ? x : 63)]; };
  for (uint32_t y = 0; y < 65; ++y) {
    for (uint32_t x = 0; x < 65; ++x, TrnMapIterNext(&it)) {
      wrong += *it.value != at(x, y) || it.y != y;
      // The border column has no right neighbour and the border row none below, so those two
      // lookups are left out there.
      if (x < 64)
        wrongRight += TrnMapIterRight(&it) != at(x + 1, y);
      if (y < 64)
        wrongBelow += TrnMapIterBelow(&it) != at(x, y + 1);
    }
  }
  EXPECT_EQ(wrong, 0u);
  EXPECT_EQ(wrongRight, 0u);
  EXPECT_EQ(wrongBelow, 0u);
  // Past the last row the walker starts again at (0, 0).
  EXPECT_EQ(it.x, 0u);
  EXPECT_EQ(it.y, 0u);
  // The wrap must restore the value pointer as well as the coordinates, or a reused walker would
  // read the wrong sample.
  EXPECT_EQ(*it.value, at(0, 0));
  // A rectangle inside the grid crossing tile edges.
  const uint32_t inner[4] = {30, 31, 35, 34};
  TrnMapInitRectIter(&it, t.t, inner);
  for (uint32_t y = 31; y < 34; ++y)
    for (uint32_t x = 30; x < 35; ++x, TrnMapIterNext(&it))
      EXPECT_EQ(*it.value, at(x, y)) << x << "," << y;
  // The byte walker over tile ids and the surface of the last tile id.
  const uint32_t all[4] = {0, 0, 64, 64};
  TrnMapTileIter ti;
  TrnMapInitTileIter(&ti, t.t, all);
  // With >= a tie moves on to the latest position, so mx and my end at the last sample that
  // carries the highest id.
  uint32_t maxId = 0, mx = 0, my = 0;
  for (uint32_t y = 0; y < 64; ++y)
    for (uint32_t x = 0; x < 64; ++x, Tiled2dCursorNext(&ti))
      if (*ti.value >= maxId)
        maxId = *ti.value, mx = x, my = y;
  // Ids start at 0, so the highest one in use is the count less one; the test relies on this
  // terrain using its last tile type.
  EXPECT_EQ(maxId, t->mapMgr.GetTileCount() - 1);
  EXPECT_EQ(TrnMapGetSurfaceType(t.t, mx, my), t->mapMgr.surfaceTypes[maxId]);
  uint32_t count;
  // The returned pointer is the map's own array, not a copy, so it must not be used after the
  // terrain is destroyed.
  EXPECT_EQ(TrnMapGetSurfaceTypes(t.t, &count), t->mapMgr.surfaceTypes.Ptr());
  EXPECT_EQ(count, t->mapMgr.GetTileCount());
  // Heights copied out by rows, without the border.
  Tiled2dDims    dims;
  CArray<float>  copy;
  TrnMapCopyHeights(t.t, &dims, &copy);
  EXPECT_EQ(dims.x, 64u);
  EXPECT_TRUE(std::equal(h.begin(), h.end(), copy.Ptr()));
  // The chunk box of chunk (1, 0).
  const TrnChunkBounds box = TrnMapGetChunkBox(&t->mapMgr, t->rect, 1, 0);
  // Chunk x counts right from the rectangle's left edge and chunk y counts down from its top edge,
  // so row 0 ends at y1 = 3072 and starts 3072 lower, at 0.
  EXPECT_EQ(box.x0, -3072.0f + 3072.0f);
  EXPECT_EQ(box.y1, 3072.0f);
  EXPECT_EQ(box.y0, 0.0f);
  EXPECT_EQ(box.z0, t->mapMgr.ranges[1].min);
}

TEST(TrnImport, SurfaceTypesKeepTheirLowSevenBits) {
  TrnTestChunk c;
  TerrainPtr   t(TrnTestImport(c.Write()));
  ASSERT_TRUE(t.t);
  ASSERT_EQ(t->mapMgr.surfaceTypes.Count(), 2u);
  EXPECT_EQ(t->mapMgr.surfaceTypes[0], 5u);
  EXPECT_EQ(t->mapMgr.tileTypes[0], 3);
  // Record 3 is the last of the 2 x 2 chunks, so its mask is right only if the three records
  // before it were stepped over correctly.
  EXPECT_EQ(t->mapMgr.shadows.records[3].mask[0], 3);
  // (64, 64) is the border corner, reached only when both the extra column and the extra row were
  // filled.
  EXPECT_EQ(t->mapMgr.intensity.At(64, 64), 200);
}

// Bad or hostile chunks: each fails the import, which leaves nothing.
TEST(TrnImport, RefusesBadChunks) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    // A plain function pointer takes only lambdas without captures, so the cases write out their
    // NaN and infinity instead of using the locals above.
    void (*change)(TrnTestChunk*);
  } cases[] = {
      {"dims product wraps in 32 bits", [](TrnTestChunk* c) { c->dimsX = 0x10000, c->dimsY = 0x10000; }},
      {"dims product wraps to a small value", [](TrnTestChunk* c) { c->dimsX = 0x80000020, c->dimsY = 64; }},
      {"zero side", [](TrnTestChunk* c) { c->dimsX = 0; }},
      {"side above 8,192", [](TrnTestChunk* c) { c->dimsX = 8224, c->dimsY = 32; }},
      {"side not a multiple of 32", [](TrnTestChunk* c) { c->dimsY = 48; }},
      {"too many samples", [](TrnTestChunk* c) { c->dimsX = 4096, c->dimsY = 4128; }},
      {"negative view distance", [](TrnTestChunk* c) { c->view = -1; }},
      {"NaN view distance", [](TrnTestChunk* c) { c->view = std::numeric_limits<float>::quiet_NaN(); }},
      {"infinite view distance", [](TrnTestChunk* c) { c->view = std::numeric_limits<float>::infinity(); }},
      {"negative elevation", [](TrnTestChunk* c) { c->elevation = -0.0001f; }},
      {"elevation past pi / 2", [](TrnTestChunk* c) { c->elevation = std::nextafter(TRN_ELEVATION_MAX, 2.0f); }},
      {"NaN elevation", [](TrnTestChunk* c) { c->elevation = std::numeric_limits<float>::quiet_NaN(); }},
      {"NaN ambient", [](TrnTestChunk* c) { c->ambient = std::numeric_limits<float>::quiet_NaN(); }},
      {"infinite diffuse", [](TrnTestChunk* c) { c->diffuse = -std::numeric_limits<float>::infinity(); }},
      {"NaN height", [](TrnTestChunk* c) { c->heights.assign(4096, 1.0f), c->heights[4000] = std::nanf(""); }},
      {"infinite height", [](TrnTestChunk* c) { c->heights.assign(4096, 1.0f), c->heights[0] = HUGE_VALF; }},
      {"tile id at the type count", [](TrnTestChunk* c) { c->tileIds.assign(4096, 1), c->tileIds[77] = 2; }},
      {"no tile types", [](TrnTestChunk* c) { c->types.clear(); }},
      {"fewer surfaces than types", [](TrnTestChunk* c) { c->surfaces = {1}; }},
      {"a shadow record past its field",
       [](TrnTestChunk* c) {
         // Four records of a length and a 128-byte mask; the last claims one data byte, but the
         // field ends right after its mask.
         for (uint32_t i = 0; i < 4; ++i) {
           TrnTestChunk::Put32(&c->shadowRecords, i == 3 ? 1 : 0);
           c->shadowRecords.insert(c->shadowRecords.end(), 128, 0);
         }
       }},
      {"too few shadow records",
       [](TrnTestChunk* c) {
         // One well-formed record where the terrain's four chunks need four.
         TrnTestChunk::Put32(&c->shadowRecords, 0);
         c->shadowRecords.insert(c->shadowRecords.end(), 128, 0);
       }},
  };
  (void)nan, (void)inf;
  // A fresh chunk for each case keeps changes from adding up, so a refusal can come only from the
  // change named in the trace.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TrnTestChunk c;
    k.change(&c);
    EXPECT_EQ(TrnTestImport(c.Write()), nullptr);
  }
  // The unchanged chunk imports; every cut of it fails.
  std::vector<uint8_t> good = TrnTestChunk().Write();
  TerrainPtr t(TrnTestImport(good));
  EXPECT_TRUE(t.t);
  // The cuts run from no bytes at all to a single missing byte, so a length check skipped for a
  // later field shows up too.
  for (size_t cut : std::vector<size_t>{0, 7, 8, 20, 40, 16420, good.size() / 2, good.size() - 6, good.size() - 1})
    EXPECT_EQ(TrnTestImport(std::vector<uint8_t>(good.begin(), good.begin() + cut)), nullptr) << cut;
  // A wrong magic or version.
  for (size_t at : {(size_t)0, (size_t)4}) {
    std::vector<uint8_t> bad = good;
    // Flipping the lowest bit is the smallest change, and the rest of the chunk stays valid, so
    // only the comparison of this value can refuse it.
    bad[at] ^= 1;
    EXPECT_EQ(TrnTestImport(bad), nullptr) << at;
  }
}

TEST(TrnImport, ElevationUpToPiOverTwo) {
  TrnTestChunk c;
  // The float nearest to pi / 2 lies slightly above it (1.57079637 against 1.57079633). The limit
  // has to be that float: a comparison with the double value would refuse it.
  c.elevation = 1.5707963705062866f;
  TerrainPtr t(TrnTestImport(c.Write()));
  ASSERT_TRUE(t.t);
  EXPECT_EQ(t->tex.elevation, 1.5707963705062866f);
  c.elevation = std::nextafter(1.5707963705062866f, 2.0f);
  EXPECT_EQ(TrnTestImport(c.Write()), nullptr);
}

TEST(TrnImport, LargestTerrain) {
  TrnTestChunk c;
  c.dimsX = c.dimsY = 4096;
  TerrainPtr t(TrnTestImport(c.Write()));
  ASSERT_TRUE(t.t);
  // The default height must reach the far border corner even at full size, where 4096 / 32 gives
  // 128 chunks a side.
  EXPECT_EQ(t->mapMgr.heights.At(4096, 4096), 5.0f);
  EXPECT_EQ(t->mapMgr.ranges.Count(), 128u * 128);
  c.dimsY = 4128;
  EXPECT_EQ(TrnTestImport(c.Write()), nullptr);
}

TEST(TrnImport, LowLevelsAreRaisedAndViewDistancesRounded) {
  struct Case {
    float    view, ambient, diffuse;
    uint32_t radius;
    float    ambientOut, diffuseOut;
  } cases[] = {
      {0, 0, 0.005f, 3, 0.01f, 0.01f},
      {4607, 0.2f, 0.3f, 3, 0.2f, 0.3f},
      {3072 * 7.4f, -1, 1, 7, 0.01f, 1},
      {3072 * 12.6f, 2, 2, 12, 2, 2},  // the radius stays within 3..12
      {1e30f, 0.5f, 0.5f, 12, 0.5f, 0.5f},  // huge, but no fault
  };
  for (const Case& k : cases) {
    TrnTestChunk c;
    c.view = k.view, c.ambient = k.ambient, c.diffuse = k.diffuse;
    TerrainPtr t(TrnTestImport(c.Write()));
    ASSERT_TRUE(t.t);
    EXPECT_EQ(t->updateMgr.m_viewRadius, k.radius) << k.view;
    EXPECT_EQ(t->tex.ambient, k.ambientOut);
    EXPECT_EQ(t->tex.diffuse, k.diffuseOut);
  }
}

TEST(TrnImport, ProgressAdvancesByTheStepCosts) {
  CMsProgress progress;
  MsProgressInit(&progress, nullptr, nullptr);
  MsProgressPushTask(&progress, 0.5f);
  TerrainPtr t(TrnTestImport(TrnTestChunk().Write(), 0, L"", &progress));
  ASSERT_TRUE(t.t);
  // The step costs add up to 1.04 and are scaled by the enclosing task's share of 0.5, so the bar
  // ends at 0.52.
  EXPECT_NEAR(progress.current, 0.5f * 1.04f, 1e-5f);
  // The caller's task must still be on the stack: what the import pushes it also pops.
  EXPECT_EQ(progress.m_tasks.Count(), 2u);
  // A failed import still leaves the progress stack as it found it.
  EXPECT_EQ(TrnTestImport({1, 2, 3}, 0, L"", &progress), nullptr);
  EXPECT_EQ(progress.m_tasks.Count(), 2u);
}

TEST(TrnImport, PathsNameTheShinyTextureAndTheTileTextures) {
  struct Case {
    uint32_t                  flags;
    const wchar_t*            paths;
    const wchar_t*            shiny;
    // Names are joined with a zero after each, and an empty name ends the list. A literal's own
    // closing zero supplies that empty name. With the shiny flag the first name is the shiny
    // texture and the tiles start at the second.
    std::vector<std::wstring> tiles;
  } cases[] = {
      {0, L"", nullptr, {}},
      {TERRAIN_FLAG_SHINY_PATH, L"", nullptr, {}},
      {0, L"a.dds\0b.dds\0", nullptr, {L"a.dds", L"b.dds"}},
      {TERRAIN_FLAG_SHINY_PATH, L"shiny.dds\0a.dds\0b.dds\0", L"shiny.dds", {L"a.dds", L"b.dds"}},
      {TERRAIN_FLAG_SHINY_PATH, L"shiny.dds\0", L"shiny.dds", {}},
  };
  for (const Case& k : cases) {
    TrnTestChunk c;
    c.shiny = true;
    TerrainPtr t(TrnTestImport(c.Write(), k.flags, k.paths));
    ASSERT_TRUE(t.t);
    // A null expectation means that no name may be set, so it is tested as a pointer and never
    // turned into a string.
    if (k.shiny)
      EXPECT_EQ(std::wstring(t->tex.shinyTexture), k.shiny);
    else
      EXPECT_EQ(t->tex.shinyTexture, nullptr);
    // The shiny values stay those of the chunk.
    EXPECT_EQ(t->tex.shinyStrength, 0.25f);
    EXPECT_EQ(t->tex.normalScale, 2.0f);
    ASSERT_EQ(t->tex.tileTextures.Count(), k.tiles.size());
    for (uint32_t i = 0; i < k.tiles.size(); ++i)
      EXPECT_EQ(std::wstring(t->tex.tileTextures[i]), k.tiles[i]);
  }
  // Flag 0x20 turns the alternate materials on.
  TerrainPtr alt(TrnTestImport(TrnTestChunk().Write(), TERRAIN_FLAG_ALT_MATERIALS));
  ASSERT_TRUE(alt.t);
  EXPECT_EQ(alt->tex.altMaterials, 1u);
}

std::vector<std::string> s_log;
// Keeps the low byte of each character, enough for the ASCII message searched for below, and
// ignores the level.
void Sink(int, const wchar_t* text) {
  std::string s;
  for (; *text; ++text)
    s += (char)*text;
  s_log.push_back(s);
}

TEST(TrnImport, CreateFromDataLogsFailuresAndTakesMissingNames) {
  CMsProgress progress;
  MsProgressInit(&progress, nullptr, nullptr);
  LogSinkRegister(Sink);
  s_log.clear();
  const MathRect       rect{0, 0, 6144, 6144};
  std::vector<uint8_t> good = TrnTestChunk().Write();
  // A chunk without dependency names imports with none.
  TrnTerrain* t = TerrainCreateFromData(rect, 0, (uint32_t)good.size(), good.data(), nullptr, &progress);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->tex.tileTextures.Count(), 0u);
  TerrainDestroy(t);
  EXPECT_TRUE(s_log.empty());
  // No bytes, or bad bytes: refused with the log line.
  EXPECT_EQ(TerrainCreateFromData(rect, 0, 0, nullptr, L"", &progress), nullptr);
  EXPECT_EQ(TerrainCreateFromData(rect, 0, 3, "abc", L"", &progress), nullptr);
  // Unregistered before the ASSERT below, which would leave the function and keep the sink in
  // place for later tests.
  LogSinkUnregister(Sink);
  ASSERT_EQ(s_log.size(), 2u);
  EXPECT_NE(s_log[0].find("Terrain: Failed to import data."), std::string::npos);
}

// A side is divided by 96, rounded, then raised to a multiple of 32: 3200 / 96 is 33.3, so 33 and
// then 64. A zero side takes 64.
TEST(TrnCalcDims, RoundsAndDefaults) {
  struct Case {
    float    w, h;
    uint32_t dx, dy;
  } cases[] = {
      {0, 3100, 64, 32},
      {3200, 6144, 64, 64},
      {96 * 32.5f, 96 * 33.5f, 32, 64},  // 32.5 rounds to 32, 33.5 to 34 (ties to even)
      {96 * 4096.0f, 96, 4096, 32},
  };
  for (const Case& c : cases) {
    Tiled2dDims d;
    MathRect    r;
    TrnCalcDims(MathRect{100, -50, 100 + c.w, -50 + c.h}, &d, &r);
    EXPECT_EQ(d.x, c.dx) << c.w;
    EXPECT_EQ(d.y, c.dy) << c.h;
    EXPECT_EQ(r.x0, 100.0f);
    EXPECT_EQ(r.y1, -50 + c.h);
    // The top-left corner stays fixed and the opposite sides move. For a height of 3100 the 32
    // rows cover 3072, so y0 ends 28 above the requested edge.
    EXPECT_EQ(r.x1, 100 + 96.0f * c.dx);
    EXPECT_EQ(r.y0, -50 + c.h - 96.0f * c.dy);
  }
}

TEST(TrnCreate, BlankTerrainIsFilledLikeAnImport) {
  TerrainPtr t(TerrainCreate(MathRect{0, 0, 6144, 3072}, TERRAIN_FLAG_ALT_MATERIALS));
  ASSERT_TRUE(t.t);
  ASSERT_EQ(t->dims.x, 64u);
  ASSERT_EQ(t->dims.y, 32u);
  for (uint32_t y = 0; y <= 32; ++y)
    for (uint32_t x = 0; x <= 64; ++x) {
      // ASSERT here stops at the first wrong sample instead of reporting thousands.
      ASSERT_EQ(t->mapMgr.heights.At(x, y), -100.0f);
      ASSERT_EQ(t->mapMgr.tileIds.At(x, y), 0);
      // 0.55 + 0.7 sin(40 degrees) reaches 1.
      ASSERT_EQ(t->mapMgr.intensity.At(x, y), 255);
    }
  for (const TrnChunkRange& r : t->mapMgr.ranges) {
    EXPECT_EQ(r.min, -100.0f);
    EXPECT_EQ(r.max, -100.0f);
  }
  EXPECT_EQ(t->mapMgr.GetTileCount(), 1u);
  EXPECT_EQ(t->mapMgr.surfaceTypes.Count(), 1u);
  EXPECT_EQ(t->mapMgr.shadows.m_shadowData.Count(), 544u);
  // The second chunk's record points to the start of the data, not past a first code, so the blank
  // chunks share one stored shadow.
  EXPECT_EQ(t->mapMgr.shadows.records[1].data, t->mapMgr.shadows.m_shadowData.Ptr());
  EXPECT_EQ(t->updateMgr.m_viewRadius, 8u);
  EXPECT_EQ(t->tex.lightColor, 0u);
  EXPECT_EQ(t->tex.altMaterials, 1u);
  EXPECT_EQ(t->tex.tileTextures.Count(), 0u);
  // 64 x 32 samples make 2 x 1 chunks.
  EXPECT_EQ(t->chunkGrid.chunks.Count(), 2u);
  TerrainToggleDebug(t.t);
  EXPECT_EQ(t->debugDisplay, 1u);
}

}  // namespace
