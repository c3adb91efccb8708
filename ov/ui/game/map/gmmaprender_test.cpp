// The continent renderer, its chunk cache, satellite tiles and frontier
// objects on the recording back end, with doubles of the world table, the
// missions, the exploration bitmap and the footprint grid. Geometry and
// colours against testdata/gen_render_cases.py (numpy, from the rules);
// libsquish decodes the satellite tiles' written DXT3 blocks.
#include <gtest/gtest.h>
#include <squish.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <chrono>
#include <vector>

#include "engine/gr/grgeoset.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtest.h"
#include "engine/gr/grtex2d.h"
#include "ov/agentview/avapi.h"
#include "ov/char/cli/charmap.h"
#include "ov/const/const.h"
#include "ov/ui/game/map/gmmap.h"
#include "ov/ui/game/map/gmmapview.h"
#include "ov/ui/game/map/gmmapwindow.h"

namespace {
#include "render_cases.inc"

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Test worlds: 0 and 2 of 4 x 4 chunks (satellite tiles of 128 texels), 7
// without tiles.
const ConstWorld kWorldRows[9] = {
    {0, 4, 4, 2, 2, 512, 2, 2, 0, 0, 2048, 2048}, {}, {0, 4, 4, 2, 2, 512, 2, 2, 0, 0, 2048, 2048}, {}, {}, {}, {},
    {0, 0, 0, 0, 0, 512, 0, 0, 0, 0, 0, 0},      {}};

// The state behind the replacement functions below. A test changes these fields to change what the
// renderer sees; the fixture makes a fresh set for each test.
struct Doubles {
  std::map<std::pair<uint32_t, uint32_t>, std::wstring> chunkFiles;  // (x, y) of world 0 and 2
  CharCliMapDims                                        dims{};
  CArray<uint32_t>                                      bits;
  ConstMission                                          rows[20]{};
  // Handed out for world 2 alone, so the other worlds have no frontiers.
  std::vector<uint32_t>                                 worldMissions;
  std::map<uint32_t, uint32_t>                          factions;
  std::vector<uint16_t>                                 footprints;
  uint32_t                                              fpWidth = 0, fpHeight = 0;
  std::wstring                                          satelliteName;  // tile (0, 0) of world 0
};
// Set by MapRender::SetUp and null after TearDown. The doubles dereference it, so a view must be
// created and destroyed within a test's body.
Doubles* g;
}  // namespace

// This and the following definitions stand outside the unnamed namespace so that the renderer's
// calls link to them.
const ConstWorld* ConstWorldGetData(uint32_t world) {
  EXPECT_LT(world, 9u);
  return &kWorldRows[world];
}
const wchar_t* ConstWorldMapGetChunkFile(uint32_t world, ConstWorldTile tile) {
  // Checks the caller as well: the chunk cache must not ask for tiles outside the grid, even when
  // the window reaches past it.
  EXPECT_LT(tile.x, kWorldRows[world].chunkCX);
  EXPECT_LT(tile.y, kWorldRows[world].chunkCY);
  if (world >= 7)
    return nullptr;
  auto it = g->chunkFiles.find({tile.x, tile.y});
  return it == g->chunkFiles.end() ? nullptr : it->second.c_str();
}
// One name serves for each tile. The default archive is empty, so the load ends in a placeholder;
// world 7 gets null, though it has no parchment cells to ask for.
const wchar_t* ConstWorldMapGetParchmentFile(uint32_t world, ConstWorldTile) { return world >= 7 ? nullptr : L"\x101\x102"; }
const wchar_t* ConstWorldMapGetSatelliteFile(uint32_t world, ConstWorldTile tile) {
  // Null until a test sets satelliteName, which leaves the tile with nothing but the exploration's
  // alpha.
  return world == 0 && tile.x == 0 && tile.y == 0 && !g->satelliteName.empty() ? g->satelliteName.c_str() : nullptr;
}
CharCliMapDims CharCliGetMapDims() { return g->dims; }
const CArray<uint32_t>& CharCliGetMapBits() { return g->bits; }
const uint32_t* ConstMissionFindWorldMissions(uint32_t world, uint32_t* count) {
  *count = world == 2 ? (uint32_t)g->worldMissions.size() : 0;
  return g->worldMissions.data();
}
const ConstMission* ConstMissionGetClientData(uint32_t mission) { return &g->rows[mission]; }
uint32_t GmMapGetFactionControl(uint32_t mission) {
  auto it = g->factions.find(mission);
  // A mission not in the map has no faction, so erasing an entry takes its location out of the
  // contest.
  return it == g->factions.end() ? GM_MAP_NO_FACTION : it->second;
}
const uint16_t* AvGetFootprintGrid(uint32_t* width, uint32_t* height) {
  *width  = g->fpWidth;
  *height = g->fpHeight;
  // An empty vector reads as "no grid", the case in which RebuildFootprints drops the trail.
  return g->footprints.empty() ? nullptr : g->footprints.data();
}

namespace {

// Gives each test a recording device, fresh doubles, a temporary directory and an empty default
// archive.
struct MapRender : GrFixture {
  std::filesystem::path dir;
  HArchive              archive = nullptr;
  void SetUp() override {
    GrFixture::SetUp();
    Create();
    g   = new Doubles;
    // The random seed and the fixture's address keep the directories of test runs at the same time
    // apart.
    dir = std::filesystem::temp_directory_path() / ("ov_gmmap_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                                    "_" + std::to_string((uintptr_t)this));
    std::filesystem::create_directories(dir);
    // An empty archive: the layers' texture files are missing and load as
    // placeholders.
    unsigned error = 0;
    archive = ArchiveFileOpen((dir / "map.dat").wstring().c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error, nullptr);
    ASSERT_TRUE(archive) << error;
    FileSetDefaultArchive(archive);
    // The exploration bitmap of 64 x 64 blocks (S x 2 / 4), empty.
    g->dims = {64, 64};
    // 64 blocks take two 32-bit words a row, and there are 64 rows.
    g->bits.SetCount(64 * 2);
    for (uint32_t& w : g->bits)
      w = 0;
  }
  void TearDown() override {
    delete g;
    g = nullptr;
    // The default archive is unset before its handle goes, so no later lookup can reach a released
    // archive.
    FileSetDefaultArchive(nullptr);
    HandleRelease(archive);
    std::error_code ec;
    // The overload with an error code doesn't throw, so a file that can't be deleted doesn't fail
    // the test.
    std::filesystem::remove_all(dir, ec);
    GrFixture::TearDown();
  }
  // A 16 x 16 DDS image as the chunk file of (x, y).
  void ChunkFile(uint32_t x, uint32_t y, bool valid = true) {
    CArray<uint8_t> bytes;
    if (valid) {
      void* image = GrImageAlloc(GR_FORMAT_ARGB_8888, GrDims{16, 16}, 1, nullptr);
      std::memset(static_cast<void**>(image)[0], 0x80, 16 * 16 * 4);
      ASSERT_TRUE(GrImageEncode(&bytes, L"dds", image, nullptr, GR_FORMAT_ARGB_8888, GrDims{16, 16}, 1));
      GrImageFree(image);
    } else {
      // 40 bytes that are no image, to take the loader down its failure path.
      bytes.SetCount(40);
      std::memset(bytes.Ptr(), 0x5A, 40);
    }
    const auto path = dir / ("chunk_" + std::to_string(x) + "_" + std::to_string(y) + ".dds");
    // The temporary stream is closed at the end of the statement, so the file is complete before a
    // view reads it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.Ptr()), bytes.Count());
    g->chunkFiles[{x, y}] = path.wstring();
  }
  // One bit a block, two words a row: block (40, 3) is bit 8 of word 3 x 2 + 1 = 7.
  void Explore(uint32_t x, uint32_t y) { g->bits[y * 2 + x / 32] |= 1u << (x % 32); }
  // Chunk files are read in the background. Waiting for the read and not for the model leaves the
  // next step to Update, which is what the test measures. It gives up after about two seconds, and
  // the caller's expectations then fail.
  static void WaitRead(const CGmMapChunk* c) {
    for (int i = 0; i < 2000 && c->file && !FileIsReadComplete(c->file); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Reaches past the handle to the stored vertices and indices; part k of a grid model is cell k.
  static const CIGrGeosetData& Geoset(HGrModel m, unsigned part) {
    return *IGrGeosetGet(IGrModelGet(m)->m_submodel[part].render)->m_data;
  }
  // The colour of the first submodel, enough here because the view colours a model as a whole.
  static uint32_t Color(HGrModel m) { return IGrModelGet(m)->m_submodel[0].color; }
  // A frame: the device holds the drawn models until its flush.
  static void Draw(CGmMapView& view) {
    view.Render();
    GrDeviceFlush(nullptr);
  }
  static void DrawMarker(CGmMapView& view) {
    view.RenderMarker();
    GrDeviceFlush(nullptr);
  }
};

TEST_F(MapRender, GridModelsPlaceTexelCentresOnTheCellEdges) {
  HGrMaterial material = GrMaterialCreateFromColor(0xFF808080);
  for (const GridCase& c : kGridCases) {
    // The cells share one material handle. The test closes it at the end, since building a model
    // doesn't take it over.
    std::vector<HGrMaterial> materials(c.nx * c.ny, material);
    HGrModel m = GmMapViewCreateGridModel(MathRect{c.rect[0], c.rect[1], c.rect[2], c.rect[3]}, c.nx, c.ny, c.tw,
                                          c.th, c.overlap, materials.data());
    ASSERT_TRUE(m);
    ASSERT_EQ(IGrModelGet(m)->m_submodelCount, c.nx * c.ny);
    for (uint32_t cell = 0; cell < c.nx * c.ny; ++cell) {
      const CIGrGeosetData& d = Geoset(m, cell);
      ASSERT_EQ(d.m_vertexCount, 4u);
      EXPECT_EQ(d.m_fvf, 257u);
      // Five floats a vertex: x, y, z, u, v. The z at offset 2 isn't compared, hence the jump from
      // 1 to 3.
      const float* v = reinterpret_cast<const float*>(d.m_vertices);
      for (uint32_t k = 0; k < 4; ++k) {
        // The expected vertices of the cases lie in one flat table; first is where this case
        // begins, with four to a cell.
        const float* e = kGridVertices[c.first + cell * 4 + k];
        EXPECT_FLOAT_EQ(v[k * 5 + 0], e[0]) << cell << "," << k;
        EXPECT_FLOAT_EQ(v[k * 5 + 1], e[1]) << cell << "," << k;
        EXPECT_FLOAT_EQ(v[k * 5 + 3], e[2]) << cell << "," << k;
        EXPECT_FLOAT_EQ(v[k * 5 + 4], e[3]) << cell << "," << k;
      }
      const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
      ASSERT_EQ(d.m_indexCount, 6u);
      EXPECT_EQ(0, std::memcmp(d.m_indices, quad, sizeof(quad)));
    }
    HandleClose(m);
  }
  // An empty grid is refused.
  EXPECT_FALSE(GmMapViewCreateGridModel(MathRect{0, 0, 1, 1}, 0, 3, 4, 4, false, &material));
  HandleClose(material);
}

TEST_F(MapRender, BorderHasSixteenVerticesAndFortyEightIndices) {
  GmMapBorderVertex v[16];
  uint16_t          idx[48];
  const MathRect    inner{kBorderInner[0], kBorderInner[1], kBorderInner[2], kBorderInner[3]};
  const MathRect    outer{kBorderOuter[0], kBorderOuter[1], kBorderOuter[2], kBorderOuter[3]};
  GmMapViewBuildBorderVertices(inner, kBorderWidth, outer, v, idx);
  for (int i = 0; i < 16; ++i) {
    EXPECT_FLOAT_EQ(v[i].x, kBorderVertices[i][0]) << i;
    EXPECT_FLOAT_EQ(v[i].y, kBorderVertices[i][1]) << i;
    EXPECT_FLOAT_EQ(v[i].u, kBorderVertices[i][2]) << i;
    // Compared with the same column as u, because a border vertex has equal coordinates.
    EXPECT_FLOAT_EQ(v[i].v, kBorderVertices[i][2]) << i;
  }
  EXPECT_EQ(0, std::memcmp(idx, kBorderIndices, sizeof(idx)));
  // The same rectangles through the full path, to see that the geometry reaches the model intact.
  HGrModel m = GmMapViewCreateBorderModel(inner, kBorderWidth, outer);
  ASSERT_TRUE(m);
  EXPECT_EQ(Geoset(m, 0).m_vertexCount, 16u);
  EXPECT_EQ(Geoset(m, 0).m_indexCount, 48u);
  HandleClose(m);
}

TEST_F(MapRender, ChunkGeosetCarriesTheCornerValuesAroundALoneBlock) {
  Explore(kLoneBlock[0], kLoneBlock[1]);
  // The chunk of column 1, row 0: x 512 to 1,024 at 32 units a block makes block 16 the first
  // column.
  HGrGeoset geo = GmMapViewBuildChunkGeoset(MathRect{512, 0, 1024, 512}, GmMapExploreCurrentBits(), 16, 0);
  ASSERT_TRUE(geo);
  const CIGrGeosetData& d = *IGrGeosetGet(geo)->m_data;
  // 16 x 16 blocks with a quad each: 256 x 4 vertices and 256 x 6 indices. Quads don't share
  // vertices, as each corner carries its own value.
  ASSERT_EQ(d.m_vertexCount, 1024u);
  EXPECT_EQ(d.m_indexCount, 1536u);
  EXPECT_EQ(d.m_fvf, 769u);
  const float* v = reinterpret_cast<const float*>(d.m_vertices);
  for (uint32_t q = 0; q < 256; ++q)
    for (uint32_t k = 0; k < 4; ++k) {
      // Seven floats a vertex: the position, a first coordinate pair, and at offsets 5 and 6 a
      // second pair that holds the exploration value twice.
      EXPECT_FLOAT_EQ(v[(q * 4 + k) * 7 + 5], kChunkCorners[q][k]) << q << "," << k;
      EXPECT_FLOAT_EQ(v[(q * 4 + k) * 7 + 6], kChunkCorners[q][k]) << q << "," << k;
    }
  HandleClose(geo);
}

TEST_F(MapRender, SatelliteAlphaOfALoneBlockReadsThreeAndFadesAcrossItsNeighbour) {
  Explore(kLoneBlock[0], kLoneBlock[1]);
  CGmMapView view(0, 0);
  const GmMapSatellite& s = view.Satellite();
  ASSERT_EQ(s.textures.Count(), 4u);
  EXPECT_EQ(s.size, 128u);
  CIGrTexture2dData* t = IGrTexture2dGet(s.textures[0]);
  ASSERT_TRUE(t->m_bits);
  EXPECT_EQ(t->m_format, GR_FORMAT_DXT3);
  const uint8_t* level = static_cast<const uint8_t*>(t->m_bits[0]);
  // A tile of 128 texels has 32 blocks a row, and a DXT3 block takes 16 bytes, so block (18, 3)
  // starts at (3 x 32 + 18) x 16 = 1,824.
  auto block = [&](uint32_t bx, uint32_t by) { return level + (by * (128 / 4) + bx) * 16; };
  uint8_t rgba[64];
  squish::Decompress(rgba, block(18, 3), squish::kDxt3);
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(rgba[i * 4 + 3], 3 * 17) << i;
  squish::Decompress(rgba, block(19, 3), squish::kDxt3);
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(rgba[i * 4 + 3], (3 - i % 4) * 17) << i;
  // Three blocks from the explored one the fade has ended.
  squish::Decompress(rgba, block(21, 3), squish::kDxt3);
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(rgba[i * 4 + 3], 0) << i;
  // Tile (1, 0) holds blocks 32 on: nothing explored there.
  const uint8_t* other = static_cast<const uint8_t*>(IGrTexture2dGet(s.textures[1])->m_bits[0]);
  squish::Decompress(rgba, other, squish::kDxt3);
  EXPECT_EQ(rgba[3], 0);
}

TEST_F(MapRender, FirstPassLoadsTheWindowAtOnceThenOneChunkAFrame) {
  ChunkFile(0, 0);
  ChunkFile(1, 0);
  ChunkFile(3, 3);
  ChunkFile(3, 2);
  CGmMapView view(0, 0);
  // 1,000 x 600 gives 3 x 3 chunks; from x0 = -10 the window starts at
  // column -1, which is skipped.
  view.SetViewRect(MathRect{-10, 0, 990, 600});
  EXPECT_EQ(view.ChunkWindow().cols, 3);
  EXPECT_EQ(view.ChunkWindow().rows, 3);
  EXPECT_EQ(view.ChunkWindow().originCol, -1);
  EXPECT_EQ(view.Chunks().Count(), 6u);  // columns 0 and 1, rows 0 to 2
  const CGmMapChunk* a = view.Chunks().Find(0, 0);
  ASSERT_TRUE(a && a->model);
  // Chunks of the first pass appear at full strength, without a fade.
  EXPECT_EQ(a->fade, 0);
  ASSERT_TRUE(view.Chunks().Find(1, 0)->model);
  EXPECT_FALSE(view.Chunks().Find(0, 1)->model);  // no file: an empty square
  EXPECT_EQ(view.Chunks().PendingCount(), 0u);
  EXPECT_EQ(view.Chunks().MaterialFlags(), (uint32_t)GM_MAP_MATERIALS_ACCEPTED);
  // Later chunks wait for their reads: two finished reads become models in
  // consecutive frames.
  view.SetViewRect(MathRect{1100, 1100, 2100, 1700});
  const CGmMapChunk* c = view.Chunks().Find(3, 2);
  const CGmMapChunk* d = view.Chunks().Find(3, 3);
  ASSERT_TRUE(c && d);
  EXPECT_EQ(view.Chunks().PendingCount(), 2u);
  WaitRead(c);
  WaitRead(d);
  // One finished read is turned into a model and the other has to wait, so the cost of building is
  // spread over frames.
  view.Update(0.1f);
  EXPECT_TRUE(c->model);
  EXPECT_FALSE(d->model);
  EXPECT_FLOAT_EQ(c->fade, 0.15f);  // fading from this frame on
  view.Update(0.1f);
  EXPECT_TRUE(d->model);
  // The fade starts at 0.25 and loses the elapsed time: 0.15 after the first step, 0.05 after the
  // second, below 0 after the third.
  EXPECT_FLOAT_EQ(c->fade, 0.05f);
  view.Update(0.2f);  // c's fade is over
  EXPECT_LE(c->fade, 0);
  // Back within 10 s: the same chunk, not read again.
  view.Update(5);
  view.SetViewRect(MathRect{-10, 0, 990, 600});
  // About 5.4 s have passed since the chunk left the window. The same pointer shows that the chunk
  // was kept and not made anew.
  EXPECT_EQ(view.Chunks().Find(0, 0), a);
  // Out of the window for 10 s: freed.
  for (int i = 0; i < 11; ++i)
    view.Update(1);
  EXPECT_EQ(view.Chunks().Find(3, 3), nullptr);
  // Chunk (0, 0) has been in the window all along, so its time doesn't run out.
  EXPECT_EQ(view.Chunks().Find(0, 0), a);
}

TEST_F(MapRender, AnUnreadableChunkStaysEmptyAndAHugeViewCostsNoMoreThanTheGrid) {
  ChunkFile(0, 0, false);
  CGmMapView view(0, 0);
  // Far outside the grid on all sides, but finite: the window is accepted and the chunks are
  // limited to the 4 x 4 that exist.
  view.SetViewRect(MathRect{-1e12f, -1e12f, 1e12f, 1e12f});
  EXPECT_EQ(view.Chunks().Count(), 16u);
  view.SetTransparency(1);
  view.SetRenderRect(MathRect{0, 0, 100, 100});
  // The drawing loop must be clamped as well, or it would walk through billions of empty columns
  // and rows.
  Draw(view);
  const CGmMapChunk* c = view.Chunks().Find(0, 0);
  ASSERT_TRUE(c);
  EXPECT_FALSE(c->model);
  // A failed chunk stays in the cache without model or file, so it isn't read again on each pass.
  EXPECT_FALSE(c->file);
  view.SetViewRect(MathRect{kNaN, 0, 10, 10});  // refused, the window kept
  EXPECT_EQ(view.Chunks().Count(), 16u);
}

TEST_F(MapRender, ARefusedChunkMaterialTurnsDetailOffAndLeavesParchmentAndSatellite) {
  // The recording device now reports that it can't draw the material, before the view has built
  // its first chunk.
  DdiRec::SetResult(DDI_CMD_VALIDATE_MATERIAL, DDI_NOT_POSSIBLE);
  ChunkFile(0, 0);
  ChunkFile(1, 0);
  CGmMapView view(0, 0);
  view.SetTransparency(1);
  // Halfway through the blend both passes run, so parchment and satellite are expected together.
  view.SetAmount(0.5f);
  view.SetRenderRect(MathRect{0, 0, 1000, 600});
  view.SetViewRect(MathRect{0, 0, 1000, 600});
  EXPECT_EQ(view.Chunks().MaterialFlags(), (uint32_t)GM_MAP_MATERIALS_REFUSED);
  // This chunk exists because the refusal came to light while its model was being built.
  EXPECT_FALSE(view.Chunks().Find(0, 0)->model);
  EXPECT_FALSE(view.Chunks().Find(1, 0));  // not created once detail is off
  Draw(view);
  const CArray<HGrModel>& list = view.LastDrawList();
  bool parchment = false, satellite = false;
  for (HGrModel m : list) {
    parchment |= m == view.ParchmentModel();
    satellite |= m == view.SatelliteModel();
    EXPECT_NE(m, nullptr);
  }
  EXPECT_TRUE(parchment);
  EXPECT_TRUE(satellite);
  // No chunk is created while detail is off.
  view.SetViewRect(MathRect{1500, 1500, 2000, 2000});
  EXPECT_FALSE(view.Chunks().Find(3, 3));
}

// World 2 with two neighbouring locations of opposing factions at y 1,000. The line between them
// runs at x = (920 + 1,080) / 2 = 1,000.
struct Contested : MapRender {
  void SetUp() override {
    MapRender::SetUp();
    // Two locations 160 apart held by either side (closer than 180: each
    // side's influence at the midline passes the alpha range's 0.18).
    g->worldMissions = {10, 11};
    g->rows[10].iconX = 920;
    g->rows[10].iconY = 1000;
    g->rows[11].iconX = 1080;
    g->rows[11].iconY = 1000;
    g->factions[10] = 0;
    g->factions[11] = 1;
  }
};

TEST_F(Contested, BatchesAndColoursFollowTheZoomBlend) {
  ChunkFile(0, 0);
  for (const PassCase& c : kPassCases) {
    // World 2 has the frontiers, and the world-map flag adds the drifting overlays, so each kind
    // of layer but footprints can appear in the list.
    CGmMapView view(2, GM_MAP_VIEW_WORLD_MAP);
    view.SetTransparency(c.transparency);
    view.SetAmount(c.amount);
    view.SetRenderRect(MathRect{0, 0, 400, 300});
    view.SetViewRect(MathRect{0, 0, 400, 300});
    // One model for either side of the contested line.
    ASSERT_EQ(view.FrontierModels().Count(), 2u);
    Draw(view);
    const CArray<uint32_t>& starts = view.LastBatchStarts();
    const CArray<HGrModel>& list   = view.LastDrawList();
    ASSERT_EQ(starts.Count(), c.batches) << c.amount;
    EXPECT_LE(starts.Count(), (uint32_t)GM_MAP_VIEW_MAX_BATCHES);
    for (uint32_t b = 0; b < c.batches; ++b) {
      // Starts are recorded without ends: a batch runs up to the next start, the last one to the
      // end of the list.
      const uint32_t end = b + 1 < c.batches ? starts[b + 1] : list.Count();
      ASSERT_EQ(end - starts[b], c.counts[b]) << c.amount << " batch " << b;
      for (uint32_t k = 0; k < c.counts[b]; ++k) {
        const HGrModel    m    = list[starts[b] + k];
        const std::string name = c.models[b][k].name;
        // A name that matches no other layer means the chunk. Chunk (0, 0) is the single one with
        // a file, so there is no doubt which model is meant.
        const HGrModel    want = name == "parchment" ? view.ParchmentModel()
                                 : name == "satellite" ? view.SatelliteModel()
                                 : name == "tiled"     ? view.TiledOverlay()
                                 : name == "driftA"    ? view.DriftingOverlay(0)
                                 : name == "driftB"    ? view.DriftingOverlay(1)
                                 : name == "border"    ? view.BorderModel()
                                 : name == "frontier"  ? view.FrontierModels()[k]
                                                       : view.Chunks().Find(0, 0)->model;
        EXPECT_EQ(m, want) << c.amount << " " << name;
        // The colours remain on the models after the frame, so they can be read once Draw has
        // returned.
        EXPECT_EQ(Color(m), c.models[b][k].argb) << c.amount << " " << name;
      }
    }
    // The lists are empty for the next frame.
    Draw(view);
    EXPECT_EQ(view.LastBatchStarts().Count(), c.batches);
  }
}

TEST_F(Contested, FrontierRibbonsLieOnTheMidlineOnTheirOwnSide) {
  CGmMapView view(2, 0);
  ASSERT_EQ(view.FrontierModels().Count(), 2u);
  for (uint32_t kind = 0; kind < 2; ++kind) {
    const CIGrModel* m = IGrModelGet(view.FrontierModels()[kind]);
    uint32_t onCurve = 0;
    for (unsigned p = 0; p < m->m_submodelCount; ++p) {
      const CIGrGeosetData& d = Geoset(view.FrontierModels()[kind], p);
      EXPECT_EQ(d.m_fvf, 265u);
      for (uint32_t i = 0; i < d.m_vertexCount; ++i) {
        const float* v = reinterpret_cast<const float*>(d.m_vertices + i * d.m_stride);
        // Float 5 of a ribbon vertex is 0 on the frontier curve itself, which tells its two edges
        // apart.
        if (v[5] == 0) {  // the curve itself
          EXPECT_NEAR(v[0], 1000, 0.5f) << kind;
          ++onCurve;
        } else if (std::fabs(v[1] + 1000) < 300) {  // the outer edge, away from the reach's ends
          // The ribbons are 32 units wide and lie on either side of the line at 1,000, so the
          // outer edges are at 968 and 1,032.
          EXPECT_NEAR(v[0], kind == 0 ? 968 : 1032, 1.0f) << kind;
        }
      }
    }
    // Guards against a ribbon that passes because it has no vertices on the curve to check.
    EXPECT_GT(onCurve, 4u);  // where the other side reaches 0.17
  }
  // A location with no faction any more: its point goes, both kinds are
  // traced again, and one side alone has no frontier.
  g->factions.erase(11);
  view.RebuildFrontiers();
  EXPECT_EQ(view.FrontierModels().Count(), 0u);
}

// Every layer's model lies where its geometry says: world transform 0 is
// the identity (a model left without one is not drawn in place).
TEST_F(Contested, EveryLayerIsPlacedAtTheIdentity) {
  ChunkFile(0, 0);
  CGmMapView view(2, GM_MAP_VIEW_WORLD_MAP);
  view.SetMissionRect(0, 0, 2400, 2400);
  view.SetViewRect(MathRect{0, 0, 400, 300});
  ASSERT_TRUE(view.Chunks().Find(0, 0) && view.Chunks().Find(0, 0)->model);
  std::vector<HGrModel> models = {view.ParchmentModel(),     view.SatelliteModel(),     view.BorderModel(),
                                  view.TiledOverlay(),       view.DriftingOverlay(0),   view.DriftingOverlay(1),
                                  view.FootprintModel(),     view.Chunks().Find(0, 0)->model};
  for (HGrModel m : view.FrontierModels())
    models.push_back(m);
  // Eight single layers and the two frontier models.
  ASSERT_EQ(models.size(), 10u);
  for (size_t k = 0; k < models.size(); ++k) {
    ASSERT_TRUE(models[k]) << k;
    // Puts the model's own world transform on the stack, where it can be read, and the pop below
    // removes it again.
    GrModelPushTransform(models[k], 0);
    const GrMatrix* w = GrTransformGetMatrix(GR_TRANSFORM_WORLD);
    // The matrix has three rows and four columns. The last column holds the translation, so the
    // comparison also shows that nothing has been moved.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 4; ++j)
        EXPECT_EQ(w->m[i][j], i == j ? 1.0f : 0.0f) << k << ": " << i << "," << j;
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
  }
}

TEST_F(MapRender, MarkersAimAtTheTargetAndFadeNearThePlayer) {
  for (const ArrowCase& c : kArrowCases) {
    CGmMapView view(0, 0);
    view.SetMissionRect(c.rect[0], c.rect[1], c.rect[2], c.rect[3]);
    view.SetPlayerPosition(c.player[0], c.player[1]);
    // Infinite coordinates leave marker 1 out, so the arrow is tested by itself.
    view.SetMarkers(7, c.marker[0], c.marker[1], kInf, kInf);
    EXPECT_NEAR(view.Marker(0).angle, c.angle, 1e-5f) << c.player[0];
  }
  // The first position after creation aims the arrow again; later ones do not.
  CGmMapView view(0, 0);
  view.SetMissionRect(kArrowCases[1].rect[0], kArrowCases[1].rect[1], kArrowCases[1].rect[2], kArrowCases[1].rect[3]);
  // The markers come before the player's position here, so the arrow is first aimed with the
  // player at 0, 0.
  view.SetMarkers(7, kArrowCases[1].marker[0], kArrowCases[1].marker[1], kInf, kInf);
  view.SetPlayerPosition(kArrowCases[1].player[0], kArrowCases[1].player[1]);
  EXPECT_NEAR(view.Marker(0).angle, kArrowCases[1].angle, 1e-5f);
  view.SetPlayerPosition(kArrowCases[0].player[0], kArrowCases[0].player[1]);
  EXPECT_NEAR(view.Marker(0).angle, kArrowCases[1].angle, 1e-5f);
  // Marker 0 30 units from the player at full amount: 200 becomes 166.
  view.SetPlayerPosition(120, 50);
  view.SetMarkers(7, 150, 50, kInf, kInf);
  // The extra half keeps 255 x transparency clear of the step at 200: Byte rounds down, and a
  // product slightly under 200 would give 199.
  view.SetTransparency(200.5f / 255);
  view.SetAmount(1);
  view.SetRenderRect(MathRect{0, 0, 400, 300});
  Draw(view);
  EXPECT_EQ(view.MarkerToDraw(), 0u);
  // Render leaves the alpha before the distance is taken into account; RenderMarker then lowers
  // it.
  EXPECT_EQ(view.MarkerAlpha(), 200u);
  DrawMarker(view);
  EXPECT_EQ(view.MarkerAlpha(), 166u);
  EXPECT_EQ(Color(view.Marker(0).model), 166u << 24 | 0xFFFFFF);
  // Marker 1 turns once in 16 s.
  view.SetMarkers(7, kInf, kInf, 10, 10);
  view.Update(4);
  // A quarter turn down from 0 in 4 s, wrapped to three quarters of a turn.
  EXPECT_NEAR(view.Marker(1).angle, 3 * 3.14159265f / 2, 1e-4f);
  // No marker: nothing drawn, no crash.
  view.ClearMarkers();
  Draw(view);
  DrawMarker(view);
}

TEST_F(MapRender, OutOfRangeValuesAreRefusedAndTheStateKept) {
  CGmMapView view(0, 0);
  view.SetAmount(0.25f);
  view.SetTransparency(0.5f);
  // One value just outside either end, and the two that a plain comparison handles least
  // obviously.
  for (float bad : {-0.01f, 1.01f, kNaN, kInf}) {
    view.SetAmount(bad);
    view.SetTransparency(bad);
  }
  EXPECT_EQ(view.Amount(), 0.25f);
  EXPECT_EQ(view.Transparency(), 0.5f);
  view.UpdateExploration(MathRect{kNaN, 0, 100, 100});  // refused, logged
  // Finite this time, but beyond the limit of 1e9, so it is refused before the conversion to
  // integers.
  view.UpdateExploration(MathRect{-1e30f, -1e30f, 1e30f, 1e30f});
}

TEST_F(MapRender, FootprintTrailStopsAtTheIndexLimitAndAnEmptyGridHasNone) {
  CGmMapView view(0, 0);
  view.SetMissionRect(0, 0, 2400, 2400);
  view.SetFootprintsEnabled(1);
  view.SetTransparency(1);
  view.SetRenderRect(MathRect{0, 0, 400, 300});
  // Also shows that the trail's model stays out of the draw list while it has no quads.
  Draw(view);  // no grid: no trail
  EXPECT_EQ(view.FootprintQuads(), 0u);
  for (HGrModel m : view.LastDrawList())
    EXPECT_NE(m, view.FootprintModel());
  // 200 x 200 footprints pass 16,384 quads.
  g->fpWidth = g->fpHeight = 200;
  g->footprints.assign(200 * 200, 1);
  view.SetPlayerPosition(100, 100);
  Draw(view);
  EXPECT_EQ(view.FootprintQuads(), (uint32_t)GM_MAP_FOOTPRINT_MAX_QUADS);
  bool drawn = false;
  for (HGrModel m : view.LastDrawList())
    drawn |= m == view.FootprintModel();
  EXPECT_TRUE(drawn);
  // An empty grid after a trail: none.
  g->fpWidth = g->fpHeight = 0;
  g->footprints.clear();
  Draw(view);
  // The count must go back to 0, since Render decides by it whether the trail is drawn.
  EXPECT_EQ(view.FootprintQuads(), 0u);
}

TEST_F(MapRender, AWorldWithoutTilesDrawsOnlyItsFrame) {
  // With no chunks the ratio of rows to columns can't be formed, so the constructor has to take
  // its fallback of 1 for the overlays.
  CGmMapView view(7, GM_MAP_VIEW_WORLD_MAP);
  EXPECT_FALSE(view.ParchmentModel());
  EXPECT_FALSE(view.SatelliteModel());
  view.SetTransparency(1);
  view.SetAmount(0.5f);
  view.SetRenderRect(MathRect{0, 0, 100, 100});
  view.SetViewRect(MathRect{0, 0, 100, 100});
  // The window is set, but the grid it is clamped to is empty.
  EXPECT_EQ(view.Chunks().Count(), 0u);
  Draw(view);
  EXPECT_LE(view.LastBatchStarts().Count(), (uint32_t)GM_MAP_VIEW_MAX_BATCHES);
}

TEST_F(MapRender, ExplorationChangesRefreshTheChunksAroundThem) {
  ChunkFile(1, 0);
  CGmMapView view(0, 0);
  view.SetViewRect(MathRect{0, 0, 1000, 600});
  const CGmMapChunk* c = view.Chunks().Find(1, 0);
  ASSERT_TRUE(c && c->model);
  const float* before = reinterpret_cast<const float*>(Geoset(c->model, 0).m_vertices);
  // Quad 3 x 16 + 2 = 50 of the chunk is block (18, 3), as the chunk begins at block 16. At four
  // vertices of seven floats, offset 5 is its exploration value, 0 before anything is explored.
  EXPECT_EQ(before[(3 * 16 + 2) * 4 * 7 + 5], 0);
  Explore(kLoneBlock[0], kLoneBlock[1]);
  // Block (18, 3) in units: 18 x 32 = 576 and 3 x 32 = 96, 32 a side.
  view.UpdateExploration(MathRect{576, 96, 608, 128});
  // Fetched again, since the refresh may have given the model another geoset and the earlier
  // pointer could be stale.
  const float* after = reinterpret_cast<const float*>(Geoset(c->model, 0).m_vertices);
  for (uint32_t q = 0; q < 256; ++q)
    EXPECT_FLOAT_EQ(after[q * 4 * 7 + 5], kChunkCorners[q][0]) << q;
}

// The world-map pack's files (tools/worldgen/gen_worldmap.py) decode
// as the layers load them: a chunk whose 32-texel squares are solid, a
// parchment image and a satellite tile of S x S DXT3 texels that blits into
// a tile texture.
std::vector<uint8_t> PackFile(uint32_t id) {
  std::ifstream f(OV_WORLDGEN_DIR "/worldmap.pak", std::ios::binary);
  std::vector<uint8_t> pack((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (pack.size() < 8 || std::memcmp(pack.data(), "OVUP", 4))
    return {};
  uint32_t count = 0;
  std::memcpy(&count, pack.data() + 4, 4);
  size_t at = 8;
  // Goes on while a whole 8-byte record header still fits, so a count that is too high doesn't
  // lead past the end.
  for (uint32_t i = 0; i < count && at + 8 <= pack.size(); ++i) {
    uint32_t base = 0, bytes = 0;
    std::memcpy(&base, pack.data() + at, 4);
    std::memcpy(&bytes, pack.data() + at + 4, 4);
    if (base == id)
      return std::vector<uint8_t>(pack.begin() + at + 8, pack.begin() + at + 8 + bytes);
    at += 8 + bytes;
  }
  return {};
}

// A pack file decoded as the image loader hands it over, of the format and
// size expected (bits: null when the file is missing or undecodable).
struct PackImage {
  void*    bits   = nullptr;
  unsigned format = 0, levels = 0;
  GrDims   dims{};
};

// The caller owns bits and frees it with GrImageFree. A function that returns a value can't use a
// fatal assertion, so a failure is recorded here and the null bits stop the caller.
PackImage DecodePackFile(uint32_t id, unsigned format, uint32_t width, uint32_t height) {
  PackImage                  image;
  const std::vector<uint8_t> file = PackFile(id);
  if (file.empty() || !GrImageDecode((uint32_t)file.size(), file.data(), &image.bits, nullptr, &image.format,
                                     &image.dims, &image.levels)) {
    ADD_FAILURE() << id << " missing or undecodable";
    image.bits = nullptr;
    return image;
  }
  EXPECT_EQ(image.format, format) << id;
  EXPECT_EQ(image.dims.width, width) << id;
  EXPECT_EQ(image.dims.height, height) << id;
  return image;
}

TEST_F(MapRender, WorldPackTilesDecodeAsTheLayersLoadThem) {
  struct Case {
    uint32_t id, format, side;
  } kCases[] = {{3300013, GR_FORMAT_DXT1, 128}, {3300102, GR_FORMAT_DXT1, 256}, {3300134, GR_FORMAT_DXT3, 128}};
  // The image's fields are copied first; the pixels stay in use until the end of the loop body.
  for (const Case& c : kCases) {
    const PackImage image = DecodePackFile(c.id, c.format, c.side, c.side);
    ASSERT_TRUE(image.bits) << c.id;
    void* const    bits   = image.bits;
    const unsigned format = image.format;
    const GrDims   dims   = image.dims;
    if (c.id == 3300013) {
      // Every 4 x 4 block of a 32-texel square holds the square's colour.
      const uint8_t* level = static_cast<const uint8_t*>(static_cast<void**>(bits)[0]);
      for (uint32_t by = 0; by < 32; ++by)
        for (uint32_t bx = 0; bx < 32; ++bx) {
          // A DXT1 block takes 8 bytes, and 128 texels make 32 blocks a row.
          const uint8_t* b = level + (by * 32 + bx) * 8;
          // Clearing the low three bits goes back to the first block of the 32-texel square: block
          // (13, 9) is compared with (8, 8).
          const uint8_t* corner = level + ((by & ~7u) * 32 + (bx & ~7u)) * 8;
          // The first 4 bytes of a DXT1 block are its two end colours.
          EXPECT_EQ(0, std::memcmp(b, corner, 4)) << bx << "," << by;
        }
    }
    if (c.format == GR_FORMAT_DXT3) {
      HGrTexture source = GrTextureCreate(bits, format, dims, 1, GR_TEXTURE_BLIT_SOURCE | GR_TEXTURE_NO_MIPS);
      HGrTexture tile   = GrTextureCreateEmpty(GR_FORMAT_DXT3, dims, 1, 368);
      GrTextureBltAll(tile, GrPoint2{0, 0}, source, 0);
      const CIGrTexture2dData* t = IGrTexture2dGet(tile);
      ASSERT_TRUE(t->m_bits);
      // DXT3 takes 16 bytes for 16 texels, so the level has as many bytes as texels. The blit must
      // copy the blocks unchanged.
      EXPECT_EQ(0, std::memcmp(t->m_bits[0], static_cast<void**>(bits)[0], (size_t)c.side * c.side));
      HandleClose(source);
      HandleClose(tile);
    }
    GrImageFree(bits);
  }
}

// The pack's mission images go through the map window's tiling as its
// image layer takes them (the outpost's 64 x 64: one tile; 300 x 200: 2 x 1
// tiles, the right one 11 blocks of image then zeros; 2,048 a side: 8 x 8;
// DXT3 refused), and its marker
// images copy at most their 32 x 32 cell (the 64 x 64 tower too).
TEST_F(MapRender, WorldPackMissionAndMarkerImagesAsTheWindowTakesThem) {
  struct Case {
    uint32_t id, format, width, height;
    bool     ok;
    uint32_t cols, rows;
  } kImages[] = {{3100878, GR_FORMAT_DXT1, 64, 64, true, 1, 1},
                 {3100918, GR_FORMAT_DXT1, 300, 200, true, 2, 1},
                 {3100893, GR_FORMAT_DXT1, 2048, 2048, true, 8, 8},
                 {3100921, GR_FORMAT_DXT3, 256, 256, false, 0, 0}};
  for (const Case& c : kImages) {
    const PackImage image = DecodePackFile(c.id, c.format, c.width, c.height);
    ASSERT_TRUE(image.bits) << c.id;
    void* const     bits   = image.bits;
    // Sides are rounded up to whole blocks: 300 x 200 gives 75 x 50. At 8 bytes a DXT1 block that
    // is 30,000 bytes.
    const uint64_t  blocks = (uint64_t)((c.width + 3) / 4) * ((c.height + 3) / 4);
    GmMapImageTiles tiles{};
    ASSERT_EQ(GmMapImageTiling(image.format, c.width, c.height, blocks * 8, &tiles), c.ok) << c.id;
    if (c.ok) {
      EXPECT_EQ(tiles.cols, c.cols) << c.id;
      EXPECT_EQ(tiles.rows, c.rows) << c.id;
    }
    if (c.id == 3100918) {
      const uint8_t*       source = static_cast<const uint8_t*>(static_cast<void**>(bits)[0]);
      // Filled with a value other than zero, so that a block the copy leaves out shows up as a
      // difference.
      std::vector<uint8_t> tile(GM_MAP_TILE_BYTES, 0xCD);
      GmMapImageCopyTile(source, 300, 200, 1, 0, tile.data());
      const uint8_t zero[8] = {};
      for (uint32_t by = 0; by < GM_MAP_TILE_BLOCKS; ++by)
        for (uint32_t bx = 0; bx < GM_MAP_TILE_BLOCKS; ++bx) {
          const uint8_t* got = tile.data() + (by * GM_MAP_TILE_BLOCKS + bx) * 8;
          // The right tile starts at block column 64 of 75, which leaves 11 columns and 50 rows of
          // image; the rest of the tile must be zero.
          const uint8_t* want = bx < 11 && by < 50 ? source + (by * 75 + 64 + bx) * 8 : zero;
          ASSERT_EQ(0, std::memcmp(got, want, 8)) << bx << "," << by;
        }
    }
    GrImageFree(bits);
  }
  for (uint32_t id : {3400001u, 3400002u, 3400003u}) {
    // The 64-texel image is the case in which the copy has to be cut to the cell.
    const uint32_t  side  = id == 3400003u ? 64 : 32;
    const PackImage image = DecodePackFile(id, GR_FORMAT_DXT3, side, side);
    ASSERT_TRUE(image.bits) << id;
    uint32_t w = 0, h = 0;
    GmMapMarkerCellCopySize(image.dims.width, image.dims.height, &w, &h);
    EXPECT_EQ(w, 32u) << id;
    EXPECT_EQ(h, 32u) << id;
    GrImageFree(image.bits);
  }
}

// A satellite tile's imagery still loading when the exploration's alpha is
// written: both blits wait in the tile's chain and run, in order, once the
// file is in.
TEST_F(MapRender, SatelliteImageryLoadingLateKeepsItsColoursUnderTheAlpha) {
  std::vector<uint8_t> file = PackFile(3300134);
  ASSERT_FALSE(file.empty());
  // A 128-texel tile of world 0 in this test's world table.
  HFile f = FileOpenIdStream(archive, 3300134, 0, FILE_OPEN_WRITE, nullptr);
  ASSERT_TRUE(f);
  ASSERT_TRUE(FileWriteAll(f, file.data(), (uint32_t)file.size()));
  FileClose(f);
  wchar_t name[3];
  FileIdToName(3300134, name);
  g->satelliteName = name;
  // Explored before the view is created, because the view writes the exploration's alpha in its
  // constructor, while the imagery may still be loading.
  Explore(kLoneBlock[0], kLoneBlock[1]);
  CGmMapView view(0, 0);
  // Frames are ended until no texture file is outstanding, with a limit so that a stuck load fails
  // the test and doesn't hang it.
  for (int i = 0; i < 200 && GrTextureFilesWaiting(); ++i)
    GrDeviceEndFrame(device);
  // A few more frames let the blits queued behind the load run.
  for (int i = 0; i < 5; ++i)
    GrDeviceEndFrame(device);
  const CIGrTexture2dData* t = IGrTexture2dGet(view.Satellite().textures[0]);
  ASSERT_TRUE(t->m_bits);
  void*    bits   = nullptr;
  unsigned format = 0, levels = 0;
  GrDims   dims{};
  ASSERT_TRUE(GrImageDecode((uint32_t)file.size(), file.data(), &bits, nullptr, &format, &dims, &levels));
  const uint8_t* want = static_cast<const uint8_t*>(static_cast<void**>(bits)[0]);
  const uint8_t* got  = static_cast<const uint8_t*>(t->m_bits[0]);
  uint32_t       rgba[16];
  for (uint32_t b = 0; b < 32 * 32; ++b) {
    // In a DXT3 block the first 8 bytes are alpha and the last 8 colour. The colour must match the
    // file, while the alpha comes from the exploration.
    EXPECT_EQ(0, std::memcmp(got + b * 16 + 8, want + b * 16 + 8, 8)) << b;  // the colour half
  }
  // Block (18, 3) is the explored one, whose alpha of 3 reads as 51; the file's own alpha must
  // have been replaced.
  squish::Decompress(reinterpret_cast<uint8_t*>(rgba), got + (3 * 32 + 18) * 16, squish::kDxt3);
  EXPECT_EQ(rgba[0] >> 24, 3u * 17);
  GrImageFree(bits);
}

}  // namespace
