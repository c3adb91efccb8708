// Texturing: the corner ordering, chunk images of the hills against the
// numpy reference (testdata/gen_trnblend.py), single cells and blocks, the
// phase costs, the built-in materials and the faults built soundly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "engine/gr/grmaterial.h"
#include "engine/gr/grmatfile.h"
#include "engine/gr/grtest.h"
#include "engine/gr/dx9/shbin/dxshbin.h"
#include "engine/gr/grtex2d.h"
#include "engine/gr/grtexture.h"
#include "engine/map/cubemap/cubemap.h"
#include "engine/map/mapdata.h"
#include "engine/map/terrain/trnatlas.h"
#include "engine/map/terrain/trnblend.h"
#include "engine/map/terrain/trntile.h"
#include "engine/map/terrain/trnreftest.h"
#include "engine/map/terrain/trnterrain.h"
#include "engine/map/terrain/trntexmat.h"
#include "trntexmat_expect.inc"

using ITerrain::TextureTask;

namespace {

std::vector<std::wstring> s_log;
void Sink(int, const wchar_t* text) { s_log.push_back(text); }
size_t Logged(const wchar_t* part) {
  size_t n = 0;
  for (const std::wstring& s : s_log)
    n += s.find(part) != std::wstring::npos;
  return n;
}

std::vector<uint8_t> BlendRef(const std::string& name) {
  std::ifstream f(std::string(OV_TRNBLEND_DIR) + "/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

struct TexTest : ::testing::Test {
  void SetUp() override {
    s_log.clear();
    LogSinkRegister(Sink);
  }
  void TearDown() override { LogSinkUnregister(Sink); }
};

// The low-resolution tile images of the reference, as the terrain's tiles
// (level tables kept in `tables`).
void UseRefTiles(TrnTerrain* t, const std::vector<uint8_t>& tiles, std::vector<const void*>* tables) {
  const uint32_t n = (uint32_t)(tiles.size() / TRN_LOTILE_BYTES);
  tables->resize(4 * n);
  t->tex.m_loTiles.SetCount(n);
  for (uint32_t i = 0; i < n; ++i) {
    for (uint32_t l = 0; l < 4; ++l)
      (*tables)[4 * i + l] = tiles.data() + (size_t)i * TRN_LOTILE_BYTES + 16 * TRN_LOTILE_LEVEL_BLOCKS[l];
    t->tex.m_loTiles[i] = tables->data() + 4 * i;
  }
}

TrnChunk* Chunk(TrnTerrain* t, uint32_t x, uint32_t y) {
  TrnChunk* c = TrnChunkGridGet(&t->chunkGrid, {x, y});
  return c ? c : TrnChunkGridCreate(&t->chunkGrid, {x, y});
}

// Phases 3 and 4 of a chunk at level L; the chunk image's bytes, every level.
std::vector<uint8_t> ComposeChunk(TrnTerrain* t, uint32_t x, uint32_t y, uint32_t L) {
  TrnChunk* c   = Chunk(t, x, y);
  c->m_texLevel = (int32_t)L;
  TextureTask task{};
  task.x = x, task.y = y, task.phase = 3, task.step = 0;
  for (int guard = 0; task.phase == 3 && guard < 100; ++guard) {
    int64_t budget = 1000;
    EXPECT_TRUE(TrnTexBlendLoStep(t, &task, &budget));
    EXPECT_EQ(budget, 0);
  }
  EXPECT_EQ(task.phase, 4u);
  int64_t budget = 265;
  EXPECT_TRUE(TrnTexBlendLoMips(t, &task, &budget));
  EXPECT_EQ(task.phase, 5u);
  std::vector<uint8_t> out;
  const uint32_t       levels = TrnLoResLevels(L);
  for (uint32_t i = 0; i < levels; ++i) {
    const uint32_t side  = 1024u >> (L + i);
    const uint32_t bytes = (side >= 4 ? side / 4 : 1) * (side >= 4 ? side / 4 : 1) * 8;
    const uint8_t* p     = (const uint8_t*)t->tex.m_loResBuffer[i];
    out.insert(out.end(), p, p + bytes);
  }
  TrnTexFreeScratch(&t->tex);
  return out;
}

TEST(TrnTex, CornerOrderNetwork) {
  struct Case {
    uint8_t p[4];
    uint8_t order;
  };
  // Worked by hand through the six steps.
  const Case cases[] = {
      {{0, 1, 1, 0}, 0 | 3 << 2 | 2 << 4 | 1 << 6},
      {{0, 0, 0, 0}, 0 | 1 << 2 | 2 << 4 | 3 << 6},
      {{3, 2, 1, 0}, 3 | 2 << 2 | 1 << 4 | 0 << 6},
      {{5, 1, 5, 1}, 1 | 3 << 2 | 2 << 4 | 0 << 6},
      {{2, 7, 0, 4}, 2 | 0 << 2 | 3 << 4 | 1 << 6},
  };
  for (const Case& k : cases)
    EXPECT_EQ(TrnTexCornerOrder(k.p), k.order) << (int)k.p[0] << (int)k.p[1] << (int)k.p[2] << (int)k.p[3];
}

TEST_F(TexTest, ChunkImagesOfTheHillsAreTheReferences) {
  TrnRefTerrain t(TrnRefHills());
  ASSERT_TRUE(t);
  const std::vector<uint8_t> tiles = BlendRef("blendtiles.bin");
  ASSERT_EQ(tiles.size(), 63u * TRN_LOTILE_BYTES);
  std::vector<const void*> tables;
  UseRefTiles(t.get(), tiles, &tables);
  const uint32_t chunks[][2] = {{0, 0}, {3, 2}, {7, 7}};
  for (const auto& ch : chunks)
    for (uint32_t L = 0; L < 4; ++L) {
      const std::vector<uint8_t> want =
          BlendRef("blend_" + std::to_string(ch[0]) + "_" + std::to_string(ch[1]) + "_" + std::to_string(L) + ".bin");
      const std::vector<uint8_t> got = ComposeChunk(t.get(), ch[0], ch[1], L);
      ASSERT_EQ(got.size(), want.size()) << ch[0] << "," << ch[1] << " level " << L;
      size_t first = 0;
      while (first < got.size() && got[first] == want[first])
        ++first;
      EXPECT_EQ(first, got.size()) << ch[0] << "," << ch[1] << " level " << L << ": first difference at byte "
                                   << first;
    }
  // The hills' 63 tile types carry up to four priorities a cell: the
  // highest groups were left out, logged once.
  EXPECT_EQ(Logged(L"overlay layers than fit"), 1u);
}

TEST_F(TexTest, TheSameChunkTwiceGivesTheSameImage) {
  TrnRefTerrain t(TrnRefHills());
  ASSERT_TRUE(t);
  const std::vector<uint8_t> tiles = BlendRef("blendtiles.bin");
  std::vector<const void*> tables;
  UseRefTiles(t.get(), tiles, &tables);
  const std::vector<uint8_t> a = ComposeChunk(t.get(), 5, 1, 2);
  // Another chunk between them moves the classification and the sequence.
  ComposeChunk(t.get(), 2, 6, 2);
  EXPECT_EQ(ComposeChunk(t.get(), 5, 1, 2), a);
}

// A 4 x 4 block of one colour: J = K, every index 0.
TEST(TrnTex, SixteenEqualPixels) {
  uint8_t px[16][3];
  for (auto& p : px)
    p[0] = 17, p[1] = 40, p[2] = 3;
  uint8_t out[8];
  TrnDxt1Encode(px, out);
  const uint32_t c = 17u << 11 | 40u << 5 | 3u;
  const uint8_t  want[8] = {(uint8_t)c, (uint8_t)(c >> 8), (uint8_t)c, (uint8_t)(c >> 8), 0, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(out, want, 8));
}

TEST(TrnTex, BlockBlendShortCuts) {
  uint8_t base[16], partial[16], opaque[16], clear[16] = {};
  for (uint32_t i = 0; i < 16; ++i) {
    base[i]    = (uint8_t)(i < 8 ? 0x5A : 0x10 + 7 * i);
    partial[i] = (uint8_t)(i < 8 ? 0x8F : 0x33 * i);
    opaque[i]  = (uint8_t)(i < 8 ? 0xFF : 0xC1 + i);
  }
  uint8_t out[8];
  // An opaque top layer gives its colour half unchanged.
  TrnDxtBlendBlocks(base, partial, opaque, out);
  EXPECT_EQ(0, std::memcmp(out, opaque + 8, 8));
  // Transparent overlays give the base's colour half.
  TrnDxtBlendBlocks(base, clear, clear, out);
  EXPECT_EQ(0, std::memcmp(out, base + 8, 8));
  // An opaque middle layer under a transparent top.
  TrnDxtBlendBlocks(base, opaque, clear, out);
  EXPECT_EQ(0, std::memcmp(out, opaque + 8, 8));
}

// One cell at level 3 (one block): stored variants 1 to 3 draw cells 2, 5
// and 8 of the base tile; 0 draws from the sequence, which advances for
// every cell either way.
TEST_F(TexTest, StoredVariantsUseTheirCells) {
  TrnRefTerrain t(TrnRefHills());
  ASSERT_TRUE(t);
  std::vector<uint8_t> tile(TRN_LOTILE_BYTES);
  for (uint32_t k = 0; k < 16; ++k) {
    uint8_t* b = tile.data() + 16 * (TRN_LOTILE_LEVEL_BLOCKS[3] + k);
    std::memset(b, 0xFF, 8);
    b[8] = (uint8_t)(0x40 + k), b[9] = 0x12, b[10] = (uint8_t)k, b[11] = 0x01;
  }
  const void* levels[4];
  for (uint32_t l = 0; l < 4; ++l)
    levels[l] = tile.data() + 16 * TRN_LOTILE_LEVEL_BLOCKS[l];
  t->tex.m_loTiles.SetCount(1);
  t->tex.m_loTiles[0] = levels;
  const uint8_t        ids[4] = {0, 0, 0, 0};
  for (uint32_t d = 1; d < 4; ++d) {
    TrnTexSeedChunk(t.get(), 0, 0);
    uint8_t out[8];
    TrnBlendLoCell(t.get(), 3, ids, 0xE4, 1, 32, d, out);
    EXPECT_EQ(out[0], 0x40 + TRN_VARIANT_CELL[d]) << d;
    RandSeq after = t->tex.m_rand;
    RandSeq want;
    RandSeqInit(&want, 0);
    RandSeqNext(&want);
    EXPECT_EQ(after.state, want.state);
  }
  // Variant 0: the first value of the chunk's sequence picks the cell.
  TrnTexSeedChunk(t.get(), 0, 0);
  RandSeq s;
  RandSeqInit(&s, 0);
  const uint32_t v = RandSeqNext(&s);
  uint8_t        out[8];
  TrnBlendLoCell(t.get(), 3, ids, 0xE4, 1, 32, 0, out);
  EXPECT_EQ(out[0], 0x40 + TRN_VARIANT_CELL[v & 3]);
}

// Tile ids past the tile texture list draw the solid substitute, logged once.
TEST_F(TexTest, TileIdsPastTheListDrawSolid) {
  TrnRefTerrain t(TrnRefHills());
  ASSERT_TRUE(t);
  t->tex.m_loTiles.Clear();
  const uint8_t ids[4] = {9, 9, 9, 9};
  uint8_t       out[8];
  TrnTexSeedChunk(t.get(), 0, 0);
  TrnBlendLoCell(t.get(), 3, ids, 0xE4, 1, 32, 1, out);
  TrnBlendLoCell(t.get(), 3, ids, 0xE4, 1, 32, 2, out);
  const uint8_t white[8] = {0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(out, white, 8));
  EXPECT_EQ(Logged(L"has no tile texture"), 1u);
}

// Runs the texture task of a chunk from phase 0 with a large budget and
// records the phases it passes.
std::vector<uint32_t> Phases(TrnTerrain* t, uint32_t x, uint32_t y, bool full) {
  TrnChunk* c = Chunk(t, x, y);
  c->FlagSet(CHUNK_FLAG_BUILT);
  if (full)
    c->FlagSet(CHUNK_FLAG_FULL);
  c->m_level = 0;
  TextureTask task{};
  task.x = x, task.y = y;
  std::vector<uint32_t> seen;
  for (int guard = 0; guard < 200; ++guard) {
    if (seen.empty() || seen.back() != task.phase)
      seen.push_back(task.phase);
    int64_t budget = 5000;
    if (TrnTexStep(t, &task, &budget) == 2)
      break;
  }
  return seen;
}

TEST_F(TexTest, PhaseSequenceAndCosts) {
  TrnRefTerrain t(TrnRefHills());
  ASSERT_TRUE(t);
  EXPECT_EQ(Phases(t.get(), 1, 1, false), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
  // Full-detail chunks skip the chunk image.
  EXPECT_EQ(Phases(t.get(), 2, 1, true), (std::vector<uint32_t>{0, 1, 2, 5}));
  TrnChunk* full = Chunk(t.get(), 2, 1);
  EXPECT_TRUE(full->m_lightTex);
  EXPECT_TRUE(full->m_pendingMaterial);

  // The final phase of level 0 runs with 1,000 units and leaves -300; a
  // level-2 one needs only its 90.
  struct Case {
    uint32_t level;
    bool     full;
    int64_t  budget, left;
    uint32_t result;
  };
  const Case cases[] = {{0, false, 1000, -300, 2}, {0, false, 999, 999, 0}, {1, false, 1000, 100, 2},
                        {2, false, 90, 0, 2},      {3, false, 49, 49, 0},   {0, true, 500, 0, 2},
                        {0, true, 499, 499, 0}};
  for (const Case& k : cases) {
    TrnChunk* c = Chunk(t.get(), 4, 4);
    c->FlagSet(CHUNK_FLAG_BUILT);
    if (k.full)
      c->FlagSet(CHUNK_FLAG_FULL);
    else
      c->FlagClear(CHUNK_FLAG_FULL);
    c->m_texLevel = (int32_t)k.level;
    TextureTask task{};
    task.x = 4, task.y = 4, task.phase = 5;
    int64_t budget = k.budget;
    EXPECT_EQ(TrnTexStep(t.get(), &task, &budget), k.result) << k.level << " " << k.budget;
    EXPECT_EQ(budget, k.left) << k.level << " " << k.budget;
  }
}

// The built-in images read back as the layers gen_trnmat.py worked out.
TEST(TrnTex, BuiltInMaterialImages) {
  ASSERT_EQ(sizeof(kTrnMatExpect) / sizeof(kTrnMatExpect[0]), (size_t)TRN_MAT_IMAGES);
  for (uint32_t i = 0; i < TRN_MAT_IMAGES; ++i) {
    const TrnMatImage&  im = kTrnMatImages[i];
    const TrnMatExpect& e  = kTrnMatExpect[i];
    EXPECT_EQ(IGrMaterialFileCheck(im.data, im.bytes), nullptr) << i;
    GrMaterialHeader h;
    ASSERT_TRUE(IGrMaterialReadHeader(im.data, im.bytes, &h)) << i;
    EXPECT_EQ(h.sortOrder, e.sortOrder) << i;
    GrMaterialLayers l;
    ASSERT_TRUE(IGrMaterialReadLayers(im.data, im.bytes, &l)) << i;
    EXPECT_EQ(h.textureCount, e.textures) << i;
    ASSERT_EQ(l.count, e.count) << i;
    for (uint32_t k = 0; k < e.count; ++k) {
      EXPECT_EQ(l.ops[k], e.ops[k]) << i << " layer " << k;
      EXPECT_EQ(l.flags[k], e.flags[k]) << i << " layer " << k;
      EXPECT_EQ(l.texArray[k], e.sets[k]) << i << " layer " << k;
      EXPECT_EQ(l.value[k], e.values[k]) << i << " layer " << k << ": its texture slot";
    }
  }
}

// The programs are whole shader model 1.1 token streams of their kind; the
// vertex programs name the constants in register order.
TEST(TrnTex, ProgramImages) {
  for (uint32_t i = 0; i < TRN_PROG_IMAGES; ++i) {
    const TrnProgImage& p = kTrnProgImages[i];
    ASSERT_EQ(p.bytes % 4, 0u) << i;
    bool     pixel   = false;
    uint32_t version = 0;
    EXPECT_EQ(DxShbinWalkTokenBytes(p.data, p.bytes / 4, &pixel, &version), DxShbinResult::kOk) << i;
    EXPECT_EQ(pixel, p.kind == 0) << i;
    EXPECT_EQ(version, DxShaderVersion(1, 1)) << i;
    if (p.kind == 1) {
      ASSERT_EQ(p.constantCount, 17u) << i;
      EXPECT_STREQ(p.constantNames[0], "grWorldViewProjT0");
      EXPECT_STREQ(p.constantNames[14], "trnNScale");
      EXPECT_STREQ(p.constantNames[15], "lightDiffusePlusAmbient");
    } else {
      EXPECT_EQ(p.constantCount, 0u) << i;
    }
  }
}

// Setters: the light colour from RGB, the display mode refused without an
// overlay texture, the first 63 tile names.
TEST_F(TexTest, SettersAndRefusals) {
  TrnRefTerrain t(TrnRefHills());
  ASSERT_TRUE(t);
  TerrainSetLightColorRgb(t.get(), 0, 0, 0);
  EXPECT_EQ(t->tex.lightColor, 0u);
  // Brightest 255: scaled to 0.15; red 255 -> 38 -> (38 x 31 + 128) / 255 = 5.
  TerrainSetLightColorRgb(t.get(), 0, 0, 255);
  EXPECT_EQ(t->tex.lightColor, (5u << 11) | (5u << 27));

  TerrainSetDisplayMode(t.get(), 1);
  EXPECT_EQ(t->tex.m_displayMode, 0u);
  EXPECT_EQ(Logged(L"display mode 1 refused"), 1u);

  std::vector<std::wstring>   names(70);
  std::vector<const wchar_t*> ptrs;
  for (size_t i = 0; i < names.size(); ++i) {
    names[i] = L"tile" + std::to_wstring(i) + L".dds";
    ptrs.push_back(names[i].c_str());
  }
  TerrainSetTileTextures(t.get(), (uint32_t)ptrs.size(), ptrs.data());
  uint32_t n = 0;
  const uint16_t* colors = TerrainGetTileColors(t.get(), &n);
  EXPECT_EQ(n, 63u);
  ASSERT_TRUE(colors);
  EXPECT_EQ(colors[62], 0xFFFF);
  EXPECT_EQ(Logged(L"the first 63 used"), 1u);

  // The name hash: every record found by its name in any case, spread over
  // the 8 slots.
  const TrnTileAtlas& a = t->tex.m_atlas;
  ASSERT_EQ(a.m_tiles.Count(), 63u);
  EXPECT_EQ(TrnTileTextureFind(&t->tex.m_atlas, L"TILE40.DDS"), a.m_tiles[40]);
  EXPECT_EQ(TrnTileTextureFind(&t->tex.m_atlas, L"Tile0.dds"), a.m_tiles[0]);
  EXPECT_EQ(TrnTileTextureFind(&t->tex.m_atlas, L"tile63.dds"), nullptr);
  EXPECT_EQ(TrnTileTextureFind(&t->tex.m_atlas, nullptr), nullptr);
  uint32_t total = 0, used = 0;
  for (const CArray<TrnTileTexture*>& slot : a.m_nameHash) {
    total += slot.Count();
    used += slot.Count() != 0;
  }
  EXPECT_EQ(total, 63u);
  EXPECT_GT(used, 4u);
}

// ---------------------------------------------------------------- atlas

TEST(TrnAtlas, SlotsForTileCounts) {
  struct Case {
    uint32_t n, across, down;
  };
  const Case cases[] = {{1, 2, 1}, {10, 4, 4}, {20, 8, 4}, {63, 8, 8}, {3, 2, 2}, {7, 4, 2}};
  for (const Case& k : cases) {
    TrnTileAtlas a;
    TrnAtlasInit(&a);
    TrnAtlasReset(&a, k.n);
    EXPECT_EQ(a.m_tileDims[0], k.across) << k.n;
    EXPECT_EQ(a.m_tileDims[1], k.down) << k.n;
    // The default slot took slot (0, 0): its centre is half a step in.
    EXPECT_EQ(a.m_defaultUV[0], 0.0f);
    EXPECT_EQ(a.m_defaultCentre[0], 0.5f / (float)k.across);
    EXPECT_EQ(a.m_defaultCentre[1], 0.5f / (float)k.down);
    EXPECT_EQ(a.m_advTilePos[0], 1u);
    // Quadrant 3 of a slot starts half a slot and 8.5 texels in.
    EXPECT_FLOAT_EQ(a.m_quadOrigin[3][0], 0.5f / (float)k.across + 8.5f / (256.0f * (float)k.across));
    EXPECT_FLOAT_EQ(a.m_quadW, 111.0f / (256.0f * (float)k.across));
    const CIGrTexture2dData* d = IGrTexture2dGet(a.m_texture);
    EXPECT_EQ(d->m_dims.x, 256 * k.across);
    EXPECT_EQ(d->m_dims.y, 256 * k.down);
    EXPECT_EQ(d->m_format, GR_FORMAT_DXT3);
    TrnAtlasDestroy(&a);
  }
}

// A terrain without tile textures: the "SolidWhite" tile after the default
// slot in a 2 x 1 atlas, and no tile colours.
TEST_F(TexTest, NoTileTexturesGiveSolidWhite) {
  TrnRefTerrain t(TrnRefHills());
  ASSERT_TRUE(t);
  const TrnTileAtlas& a = t->tex.m_atlas;
  EXPECT_EQ(a.m_tileDims[0], 2u);
  EXPECT_EQ(a.m_tileDims[1], 1u);
  ASSERT_EQ(a.m_tiles.Count(), 1u);
  EXPECT_EQ(std::wstring(a.m_tiles[0]->name), L"SolidWhite");
  EXPECT_EQ(a.m_tiles[0]->atlasU, 0.5f);
  EXPECT_EQ(TrnTileTextureFind(&t->tex.m_atlas, L"solidwhite"), a.m_tiles[0]);
  uint32_t n = 7;
  EXPECT_EQ(TerrainGetTileColors(t.get(), &n), nullptr);
  EXPECT_EQ(n, 0u);
  // The atlas holds the default slot (transparent grey) and the white tile.
  CIGrTexture2dData* d = IGrTexture2dGet(a.m_texture);
  IGrTextureProcessChain(d, false);
  ASSERT_TRUE(d->m_bits);
  const uint8_t* level0 = (const uint8_t*)d->m_bits[0];
  const uint8_t  grey[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0x10, 0x84, 0x10, 0x84, 0, 0, 0, 0};
  const uint8_t  white[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(level0, grey, 16));
  EXPECT_EQ(0, std::memcmp(level0 + 16 * 64, white, 16));  // block (64, 0): slot 1
  EXPECT_EQ(0, std::memcmp(level0 + 16 * (127 + 128 * 63), white, 16));
}

// Quad layers on tiles of priorities 0..3 (tile id = priority).
TEST_F(TexTest, QuadLayers) {
  TrnRefTerrain t(TrnRefHills());
  ASSERT_TRUE(t);
  for (uint32_t i = 0; i < t->mapMgr.tileTypes.Count(); ++i)
    t->mapMgr.tileTypes[i] = (uint8_t)(i < 4 ? i : 0);
  struct Case {
    uint8_t  ids[4];
    uint32_t variant;
    uint32_t entries[3];
  };
  const Case cases[] = {
      // One priority: the base only.
      {{2, 2, 2, 2}, 3, {2 | 3u << 16, TRN_LAYER_NONE, TRN_LAYER_NONE}},
      // Corners 0 and 3 of a higher tile: shapes 0x8003 and 3.
      {{1, 0, 0, 1}, 1, {0 | 1u << 16, 1 | 0x8003u << 16, 1 | 3u << 16}},
      // One corner each of two higher tiles.
      {{0, 2, 0, 3}, 2, {0 | 2u << 16, 2 | 1u << 16, 3 | 3u << 16}},
      // Corners 1 and 2 need two shapes: the group above them is left out.
      {{0, 1, 1, 3}, 2, {0 | 2u << 16, 1 | 0x8001u << 16, 1 | 1u << 16}},
      // Four priorities: the highest group is left out.
      {{0, 1, 2, 3}, 1, {0 | 1u << 16, 1 | 1u << 16, 2 | 0x8001u << 16}},
  };
  for (const Case& k : cases) {
    uint8_t p[4];
    for (uint32_t i = 0; i < 4; ++i)
      p[i] = k.ids[i];
    uint32_t e[3];
    TrnAtlasQuadLayers(t.get(), k.ids, TrnTexCornerOrder(p), k.variant, e);
    for (uint32_t i = 0; i < 3; ++i)
      EXPECT_EQ(e[i], k.entries[i]) << (int)k.ids[0] << (int)k.ids[1] << (int)k.ids[2] << (int)k.ids[3] << " " << i;
  }
  EXPECT_EQ(Logged(L"overlay layers than fit"), 1u);
  // No layer: a one-texel square at the default slot's centre (transparent).
  const TrnTileAtlas& a = t->tex.m_atlas;
  float               uv[4][2];
  TrnAtlasLayerUVs(t.get(), TRN_LAYER_NONE, uv);
  EXPECT_EQ(uv[0][0], a.m_defaultCentre[0]);
  EXPECT_EQ(uv[3][0], a.m_defaultCentre[0] + a.m_texelUV[0]);
  EXPECT_EQ(uv[3][1], a.m_defaultCentre[1] + a.m_texelUV[1]);
  // Tile 0 (SolidWhite, slot 1): quadrant 3 turned runs from its far corner.
  TrnAtlasLayerUVs(t.get(), 0 | 0x8003u << 16, uv);
  const float u0 = 0.5f + a.m_quadOrigin[3][0], v0 = a.m_quadOrigin[3][1];
  EXPECT_EQ(uv[0][0], u0 + a.m_quadW);
  EXPECT_EQ(uv[0][1], v0 + a.m_quadH);
  EXPECT_EQ(uv[3][0], u0);
  EXPECT_EQ(uv[3][1], v0);
  TrnAtlasLayerUVs(t.get(), 0 | 1u << 16, uv);
  EXPECT_EQ(uv[0][0], 0.5f + a.m_quadOrigin[1][0]);
  EXPECT_EQ(uv[1][0], 0.5f + a.m_quadOrigin[1][0] + a.m_quadW);
  // A tile id past the atlas's tiles: the default slot, logged once.
  TrnAtlasLayerUVs(t.get(), 5, uv);
  EXPECT_EQ(uv[0][0], a.m_defaultCentre[0]);
  EXPECT_EQ(Logged(L"has no tile texture"), 1u);
}

}  // namespace

// ---------------------------------------------------------------- forms by device

namespace {

constexpr uint32_t kCapsMetric   = 19;
constexpr uint32_t kCapsPrograms = 0x200 | 0x8000 | 0x400000;

// A recording device of chosen capabilities (metric 19).
struct TexDeviceTest : GrFixture {
  void SetUp() override {
    GrFixture::SetUp();
    Create();
    s_log.clear();
    LogSinkRegister(Sink);
  }
  void TearDown() override {
    LogSinkUnregister(Sink);
    GrFixture::TearDown();
  }
  void Caps(uint32_t caps) { GrDeviceSetMetric(device, GrDeviceGetMode(device), kCapsMetric, caps); }
  static size_t Validations() {
    size_t n = 0;
    for (const DdiRec::Record& r : DdiRec::Records())
      n += r.code == DDI_CMD_VALIDATE_MATERIAL;
    return n;
  }
  // The chunk's material after its texture task: its texture count, and
  // whether it is layered (not a program).
  struct Form {
    unsigned count;
    bool     layered;
  };
  static Form Textured(TrnTerrain* t, uint32_t x, uint32_t y, bool full) {
    Phases(t, x, y, full);
    TrnChunk* c = Chunk(t, x, y);
    EXPECT_TRUE(c->m_pendingMaterial);
    if (!c->m_pendingMaterial)
      return {0, false};
    unsigned            count = 0, sort = 0;
    CIGrTexture* const* tex   = nullptr;
    const uint32_t *    ops = nullptr, *flags = nullptr;
    uint32_t            mflags = 0;
    IGrMaterialDescribe(c->m_pendingMaterial, &count, &tex, &ops, &flags, &mflags, &sort);
    return {count, ops != nullptr};
  }
};

}  // namespace

// Devices with programs draw the lit forms as programs, each kind asked of
// the device once.
TEST_F(TexDeviceTest, ProgramFormsWhereTheDeviceHasPrograms) {
  Caps(kCapsPrograms);
  TrnRefTerrain t(TrnRefHills());
  ASSERT_TRUE(t);
  DdiRec::Clear();
  const Form chunk = Textured(t.get(), 1, 1, false);
  EXPECT_EQ(chunk.count, 2u);  // chunk texture, light map
  EXPECT_FALSE(chunk.layered);
  EXPECT_EQ(t->tex.m_programState[TRN_PROGRAM_CHUNK_LIT], 2u);
  const Form full = Textured(t.get(), 2, 1, true);
  EXPECT_EQ(full.count, 4u);  // the atlas three times, light map
  EXPECT_FALSE(full.layered);
  EXPECT_EQ(t->tex.m_programState[TRN_PROGRAM_FULL_LIT], 2u);
  EXPECT_EQ(Validations(), 2u);
  // Validated kinds are not asked again.
  EXPECT_FALSE(Textured(t.get(), 3, 1, false).layered);
  EXPECT_FALSE(Textured(t.get(), 3, 2, true).layered);
  EXPECT_EQ(Validations(), 2u);
}

// A form the device refuses falls back (the single-layer chunk texture; the
// full detail's texture-stage passes, then the three atlas layers) and is
// not tried again; devices with programs but without the capabilities the
// program forms need take the same next forms.
TEST_F(TexDeviceTest, RefusedFormsFallBack) {
  Caps(kCapsPrograms);
  DdiRec::SetResult(DDI_CMD_VALIDATE_MATERIAL, DDI_NOT_POSSIBLE);
  TrnRefTerrain t(TrnRefHills());
  ASSERT_TRUE(t);
  DdiRec::Clear();
  const Form chunk = Textured(t.get(), 1, 1, false);
  EXPECT_TRUE(chunk.layered);
  EXPECT_EQ(chunk.count, 1u);
  EXPECT_TRUE(Chunk(t.get(), 1, 1)->m_lightTex);
  const Form full = Textured(t.get(), 2, 1, true);
  EXPECT_TRUE(full.layered);
  EXPECT_EQ(full.count, 3u);
  EXPECT_EQ(t->tex.m_programState[TRN_PROGRAM_CHUNK_LIT], 0u);
  EXPECT_EQ(t->tex.m_programState[TRN_PROGRAM_FULL_LIT], 0u);
  EXPECT_EQ(t->tex.m_programState[TRN_PROGRAM_FULL_PASSES], 0u);
  EXPECT_EQ(Validations(), 3u);  // chunk program, full-detail program, full-detail passes
  EXPECT_EQ(Logged(L"refuses the shader material"), 3u);
  DdiRec::SetResult(DDI_CMD_VALIDATE_MATERIAL, DDI_OK);
  EXPECT_TRUE(Textured(t.get(), 3, 1, false).layered);
  EXPECT_TRUE(Textured(t.get(), 3, 2, true).layered);
  EXPECT_EQ(Validations(), 3u);

  for (uint32_t caps : {0x200u, 0x200u | 0x8000u, 0x200u | 0x400000u}) {
    Caps(caps);
    TrnRefTerrain u(TrnRefHills());
    ASSERT_TRUE(u);
    DdiRec::Clear();
    const Form f = Textured(u.get(), 1, 1, false);
    EXPECT_TRUE(f.layered) << caps;
    EXPECT_EQ(f.count, 1u) << caps;
    // Full detail: the texture-stage passes (the atlas three times, the
    // light map), asked of the device once.
    const Form full = Textured(u.get(), 2, 1, true);
    EXPECT_FALSE(full.layered) << caps;
    EXPECT_EQ(full.count, 4u) << caps;
    EXPECT_EQ(Validations(), 1u) << caps;
    EXPECT_EQ(u->tex.m_programState[TRN_PROGRAM_CHUNK_LIT], 1u) << caps;
    EXPECT_EQ(u->tex.m_programState[TRN_PROGRAM_FULL_PASSES], 2u) << caps;
  }
}

// Without programs: the built-in images (the chunk's two textures, the full
// detail's four).
TEST_F(TexDeviceTest, BuiltInFormsWithoutPrograms) {
  Caps(0);
  TrnRefTerrain t(TrnRefHills());
  ASSERT_TRUE(t);
  EXPECT_EQ(Textured(t.get(), 1, 1, false).count, 2u);
  EXPECT_EQ(Textured(t.get(), 2, 1, true).count, 4u);
}

// Devices with programs but not the program forms' capabilities, or whose
// full-detail program is refused, draw full detail on texture stages: one
// opaque pass whose stages are those the graphics layer builds from the
// built-in full-detail image (gen_trnmat.py's layers through the layer
// builder): the same operations on the same textures and coordinate sets.
TEST_F(TexDeviceTest, FullDetailPassesWhereTheProgramIsMissing) {
  auto passes = [](HGrMaterial m, uint32_t* flagsOut) {
    uint32_t shaderId = 0;
    GrMaterialGetSortOrder(m, &shaderId, nullptr, nullptr, nullptr, nullptr);
    std::vector<std::vector<GrStage>> out;
    for (uint32_t pass = 0;; ++pass) {
      std::vector<GrStage> stages(16);
      uint32_t             count = 0;
      int                  last  = 0;
      EXPECT_EQ(DdiShaderGetPass(shaderId, pass, 16, flagsOut, stages.data(), &count, &last), 1);
      stages.resize(count);
      out.push_back(stages);
      if (last || pass > 4)
        break;
    }
    return out;
  };
  for (uint32_t caps : {0x200u, kCapsPrograms}) {
    Caps(caps);
    if (caps == kCapsPrograms)
      DdiRec::SetResult(DDI_CMD_VALIDATE_MATERIAL, DDI_NOT_POSSIBLE);
    TrnRefTerrain t(TrnRefHills());
    ASSERT_TRUE(t);
    DdiRec::Clear();
    if (caps == kCapsPrograms) {
      // The program is refused; the passes are not asked again after.
      const Form f = Textured(t.get(), 2, 1, true);
      EXPECT_EQ(f.count, 3u);
      EXPECT_EQ(t->tex.m_programState[TRN_PROGRAM_FULL_LIT], 0u);
      EXPECT_EQ(t->tex.m_programState[TRN_PROGRAM_FULL_PASSES], 0u);
      EXPECT_EQ(Validations(), 2u);
      DdiRec::SetResult(DDI_CMD_VALIDATE_MATERIAL, DDI_OK);
      EXPECT_EQ(Textured(t.get(), 3, 1, true).count, 3u);
      EXPECT_EQ(Validations(), 2u);
      continue;
    }
    const Form f = Textured(t.get(), 2, 1, true);
    EXPECT_EQ(f.count, 4u) << caps;
    EXPECT_FALSE(f.layered) << caps;
    EXPECT_EQ(t->tex.m_programState[TRN_PROGRAM_FULL_PASSES], 2u);
    EXPECT_EQ(t->tex.m_programState[TRN_PROGRAM_FULL_LIT], 1u);
    EXPECT_EQ(Validations(), 1u);
    HGrMaterial made = Chunk(t.get(), 2, 1)->m_pendingMaterial;
    unsigned            count = 0, sort = 0;
    CIGrTexture* const* textures = nullptr;
    const uint32_t *    ops = nullptr, *flags = nullptr;
    uint32_t            mflags = 0;
    IGrMaterialDescribe(made, &count, &textures, &ops, &flags, &mflags, &sort);
    ASSERT_EQ(count, 4u);
    const std::vector<CIGrTexture*> madeTextures(textures, textures + 4);

    const TrnMatImage& image  = kTrnMatImages[TRN_MAT_FULL_LIT];
    const HGrTexture   ref[4] = {t->tex.m_atlas.m_texture, t->tex.m_atlas.m_texture, t->tex.m_atlas.m_texture,
                                 Chunk(t.get(), 2, 1)->m_lightTex};
    HGrMaterial built = GrMaterialCreateFromData(image.bytes, image.data, 4, ref, 0, nullptr, 0);
    ASSERT_TRUE(built);
    IGrMaterialDescribe(built, &count, &textures, &ops, &flags, &mflags, &sort);
    ASSERT_EQ(count, 4u);
    EXPECT_EQ(madeTextures, std::vector<CIGrTexture*>(textures, textures + 4));

    uint32_t   madeFlags = 0, builtFlags = 0;
    const auto a = passes(made, &madeFlags), b = passes(built, &builtFlags);
    // Sampler flags aside (the terrain's layer flags on every stage), the
    // same records: one pass of four stages and the opaque end.
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    ASSERT_EQ(a[0].size(), 5u);
    ASSERT_EQ(b[0].size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
      for (uint32_t w = 0; w < GR_STAGE_WORDS; ++w)
        if (w != GR_STAGE_FLAGS)
          EXPECT_EQ(a[0][i].w[w], b[0][i].w[w]) << "stage " << i << " word " << w;
      if (i < 4)
        EXPECT_EQ((uint32_t)a[0][i].w[GR_STAGE_FLAGS], t->tex.m_layerFlags) << i;
    }
    HandleRelease(built);
  }
}

// ---------------------------------------------------------------- shiny forms

namespace {

constexpr uint32_t kCapsShiny = 0x8000 | 0x800000;

// A map with two cube-map samples: one by the middle of the chunk at (1, 1),
// one at its corner (x0, y1). The chunk's corner and lowest ground are set
// by the test.
struct ShinyTest : TexDeviceTest {
  static constexpr float kX0 = 3072, kY1 = 9216, kLowest = -200;  // heights grow downward
  MapData                map;
  HGrTextureCube         middle = nullptr, corner = nullptr;
  void SetUp() override {
    TexDeviceTest::SetUp();
    map.cubeMaps = CubeMapCreate();
    middle       = GrTextureCubeCreateSolidColor(0xFF00FF00, 0);
    corner       = GrTextureCubeCreateSolidColor(0xFFFF0000, 0);
    // The middle is (x0 + 1536, y1 - 1536) = (4608, 7680).
    map.cubeMaps->samples.push_back({4608 + 10, 7680 - 10, kLowest, middle, 0});
    map.cubeMaps->samples.push_back({kX0, kY1, kLowest, corner, 0});
    PropSet(PROP_SLOT_MAP, &map);
  }
  void TearDown() override {
    PropSet(PROP_SLOT_MAP, nullptr);
    CubeMapDestroy(map.cubeMaps);
    map.cubeMaps = nullptr;
    TexDeviceTest::TearDown();
  }
  static void Place(TrnTerrain* t, uint32_t x, uint32_t y) {
    TrnChunk* c    = Chunk(t, x, y);
    c->m_corner[0] = kX0;
    c->m_corner[1] = kY1;
    c->m_maxHeight = kLowest;
  }
  // The chunk's material textures after its texture task.
  static std::vector<CIGrTexture*> Textures(TrnTerrain* t, uint32_t x, uint32_t y, bool full) {
    Place(t, x, y);
    Phases(t, x, y, full);
    HGrMaterial m = Chunk(t, x, y)->m_pendingMaterial;
    EXPECT_TRUE(m);
    if (!m)
      return {};
    unsigned            count = 0, sort = 0;
    CIGrTexture* const* tex   = nullptr;
    const uint32_t *    ops = nullptr, *flags = nullptr;
    uint32_t            mflags = 0;
    IGrMaterialDescribe(m, &count, &tex, &ops, &flags, &mflags, &sort);
    return std::vector<CIGrTexture*>(tex, tex + count);
  }
  static uint32_t Texel(CIGrTexture* texture) {
    uint32_t texels[16];
    DdiTextureBlt(IGrTextureGetId(texture), texels, GR_FORMAT_ARGB_8888, 16, 0);
    return texels[0];
  }
  static uint32_t SolidTexel(uint32_t argb) {
    HGrTexture     r = GrTextureCreateSolidColor(argb, 0);
    const uint32_t v = Texel(IGrTextureGet(r));
    HandleRelease(r);
    return v;
  }
  CIGrTexture* Cube(HGrTextureCube c) const { return IGrTextureGet(reinterpret_cast<HGrTexture>(c)); }
};

}  // namespace

// Which form each device draws for a shiny chunk and a shiny full-detail
// chunk, by the slots of its textures: L the light map, C the chunk texture,
// A the atlas, M the cube map by the chunk's middle, S the shiny texture.
TEST_F(ShinyTest, FormsByDevice) {
  struct Case {
    uint32_t    caps, quality;
    const char* chunk;  // slots of the chunk's material
    const char* full;   // of the full-detail chunk's
    size_t      validations;  // lit programs asked of the device (shiny forms are not)
  };
  const Case cases[] = {
      {0, 3, "CL", "AAAL", 0},  // no reflection: the lit forms
      {0x8000, 3, "CL", "AAAL", 0},
      {0x800000, 3, "CL", "AAAL", 0},
      {kCapsShiny, 0, "CLM", "AAALM", 0},  // built-in plain reflection
      {kCapsShiny, 2, "CLM", "AAALM", 0},
      {kCapsShiny, 3, "SCLM", "SAAALM", 0},  // built-in normal-mapped
      // The chunk's two passes; full detail has no shiny program: lit.
      {kCapsShiny | kCapsPrograms, 0, "CLCLM", "AAAL", 1},
      {kCapsShiny | kCapsPrograms, 3, "CL", "AAAL", 2},  // no normal-mapped program: lit
      {kCapsPrograms, 3, "CL", "AAAL", 2},
      {kCapsShiny | 0x200, 0, "CLCLM", "AAAL", 1},  // full detail on texture stages
  };
  for (const Case& k : cases) {
    Caps(k.caps);
    TrnRefTerrain t(TrnRefHills());
    ASSERT_TRUE(t);
    TerrainSetShiny(t.get(), nullptr, 0.5f, 100.0f, 1.0f, -kLowest);
    TrnTexSetQuality(t.get(), k.quality);
    DdiRec::Clear();
    for (bool full : {false, true}) {
      const std::vector<CIGrTexture*> got  = Textures(t.get(), full ? 2 : 1, 1, full);
      const std::string               want = full ? k.full : k.chunk;
      TrnChunk*                       c    = Chunk(t.get(), full ? 2 : 1, 1);
      ASSERT_EQ(got.size(), want.size()) << k.caps << " " << k.quality << " " << full;
      for (size_t i = 0; i < want.size(); ++i) {
        CIGrTexture* e = nullptr;
        switch (want[i]) {
          case 'L': e = IGrTextureGet(c->m_lightTex); break;
          case 'A': e = IGrTextureGet(t->tex.m_atlas.m_texture); break;
          case 'M': e = Cube(middle); break;
          case 'S': e = IGrTextureGet(t->tex.m_shinyTex); break;
          default: break;
        }
        if (want[i] == 'C')
          EXPECT_TRUE(got[i]) << k.caps << " " << i;
        else
          EXPECT_EQ(got[i], e) << k.caps << " " << k.quality << " " << full << " slot " << i << " " << want[i];
      }
    }
    EXPECT_EQ(Validations(), k.validations) << k.caps << " " << k.quality;
  }
}

// The shiny chunk program: two passes, the lit one opaque, the reflection
// added (frame blends 0 and 3).
TEST_F(ShinyTest, ProgramPassesAddTheReflection) {
  Caps(kCapsShiny | kCapsPrograms);
  TrnRefTerrain t(TrnRefHills());
  ASSERT_TRUE(t);
  TerrainSetShiny(t.get(), nullptr, 0.5f, 100.0f, 1.0f, -kLowest);
  ASSERT_EQ(Textures(t.get(), 1, 1, false).size(), 5u);
  uint32_t shaderId = 0;
  GrMaterialGetSortOrder(Chunk(t.get(), 1, 1)->m_pendingMaterial, &shaderId, nullptr, nullptr, nullptr, nullptr);
  std::vector<int32_t> blends;
  for (uint32_t pass = 0; pass < 4; ++pass) {
    GrStage  stages[16];
    uint32_t count = 0, flags = 0;
    int      last  = 0;
    ASSERT_EQ(DdiShaderGetPass(shaderId, pass, 16, &flags, stages, &count, &last), 1) << pass;
    ASSERT_GT(count, 0u);
    blends.push_back(stages[count - 1].w[GR_STAGE_COLOR_OP]);
    if (last)
      break;
  }
  EXPECT_EQ(blends, (std::vector<int32_t>{0, 3}));
}

// A chunk shines when the strength is not 0 and the shiny height reaches
// its lowest ground (height >= -z, equality included); without an open map
// there is no cube map and the lit form is drawn.
TEST_F(ShinyTest, WhenAChunkShines) {
  Caps(kCapsShiny);
  struct Case {
    float strength, height;
    bool  map, shines;
  };
  const Case cases[] = {
      {0.5f, -kLowest, true, true},          {0.5f, -kLowest + 1000, true, true},
      {0.5f, std::nextafter(-kLowest, 0.0f), true, false},
      {0.0f, -kLowest, true, false},         {0.0f, 1e9f, true, false},
      {0.5f, -kLowest, false, false},
  };
  for (const Case& k : cases) {
    TrnRefTerrain t(TrnRefHills());
    ASSERT_TRUE(t);
    TerrainSetShiny(t.get(), nullptr, k.strength, 100.0f, 1.0f, k.height);
    if (!k.map)
      PropSet(PROP_SLOT_MAP, nullptr);
    const size_t n = Textures(t.get(), 1, 1, false).size();
    EXPECT_EQ(n, k.shines ? 3u : 2u) << k.strength << " " << k.height << " " << k.map;
    PropSet(PROP_SLOT_MAP, &map);
  }
}

// The substitute shiny texture is the first normal-mapped form's (0xFF8080FF
// for a chunk, 0xFF0000FF for full detail) and serves both kinds after; a
// loaded shiny texture is used as it is.
TEST_F(ShinyTest, SubstituteOfTheFirstForm) {
  Caps(kCapsShiny);
  const uint32_t chunkColor = SolidTexel(0xFF8080FF), fullColor = SolidTexel(0xFF0000FF);
  ASSERT_NE(chunkColor, fullColor);
  for (bool chunkFirst : {true, false}) {
    TrnRefTerrain t(TrnRefHills());
    ASSERT_TRUE(t);
    TerrainSetShiny(t.get(), nullptr, 0.5f, 100.0f, 1.0f, -kLowest);
    TrnTexSetQuality(t.get(), 3);
    EXPECT_FALSE(t->tex.m_shinyTex);
    const std::vector<CIGrTexture*> first = Textures(t.get(), 1, 1, !chunkFirst);
    ASSERT_TRUE(t->tex.m_shinyTex);
    EXPECT_EQ(Texel(IGrTextureGet(t->tex.m_shinyTex)), chunkFirst ? chunkColor : fullColor);
    const std::vector<CIGrTexture*> second = Textures(t.get(), 2, 1, chunkFirst);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(first[0], IGrTextureGet(t->tex.m_shinyTex));
    EXPECT_EQ(second[0], first[0]);
  }
}
