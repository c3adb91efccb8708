// The map viewer: opens worldgen's maps through MapOpen as the game would,
// runs a scripted camera over them with the facade's update and render
// passes on a real device, reads each frame back and compares it with the
// committed picture (OV_WORLDVIEW_WRITE_PICTURES=1 writes them anew).
#include <gtest/gtest.h>
#include <windows.h>
#include <d3dx9shader.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/mem.h"
#include "base/rtl/propctx.h"
#include "base/rtl/time.h"
#include "engine/gr/ddi.h"
#include "engine/gr/gr.h"
#include "engine/gr/img/img.h"
#include "engine/map/cubemap/cubemap.h"
#include "engine/map/map.h"
#include "engine/map/mapdata.h"
#include "engine/map/mapquery.h"
#include "engine/map/mapvis.h"
#include "engine/map/path.h"
#include "engine/map/terrain.h"
#include "engine/map/terrain/trnchunk.h"
#include "engine/map/terrain/trnimport.h"
#include "engine/map/terrain/trnterrain.h"
#include "engine/map/terrain/trntex.h"
#include "engine/map/maptest.h"
#include "engine/model/model.h"
#include "engine/model/mdltex.h"
#include "engine/map/testing/worldview/worldviewpicture.h"
#include "ov/ui/testing/uipicture.h"

namespace {

constexpr uint32_t W = 640, H = 480, BACKGROUND = 0xFF203040;

struct Camera {
  const char* picture;
  GrPoint3    eye, target;
};

class WorldView : public testing::Test {
 protected:
  void SetUp() override {
    device = GrDeviceCreate(0, 0, nullptr);
    ASSERT_TRUE(device) << "no Direct3D 9 device";
    GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, W);
    GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, H);
    GrDeviceSetMode(device, GR_MODE_WINDOWED);
    ASSERT_TRUE(GrDeviceValidate(device));
    FileDeletePath(kPath, nullptr);
    archive = ArchiveFileOpen(kPath, FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    ASSERT_TRUE(archive);
    FileSetDefaultArchive(archive);
    previous = PropContextGet();
    context  = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(context);
  }
  void TearDown() override {
    MapClose();
    if (context) {
      PropContextSet(previous);
      PropContextDestroy(context);
    }
    FileSetDefaultArchive(nullptr);
    if (archive)
      FileClose(archive);
    FileDeletePath(kPath, nullptr);
    if (device)
      HandleClose(device);
  }
  // The worlds without their terrain chunk: these cases show the map core's
  // views, environments and overlays over the flat blank ground (the
  // textured ground has cases of its own).
  void Store(const char* world) {
    const WorldgenWorld& w = WorldgenGet(world);
    for (unsigned stream : {0u, 1u}) {
      std::vector<uint8_t> data = WorldgenRead(std::string("maps/bare/") + world + (stream ? ".bloat" : ".strip"));
      ASSERT_FALSE(data.empty()) << world;
      HFile f = FileOpenIdStream(nullptr, w.fileId, stream, FILE_OPEN_WRITE, nullptr);
      ASSERT_TRUE(f);
      ASSERT_TRUE(FileWriteAll(f, data.data(), (uint32_t)data.size()));
      FileClose(f);
    }
  }
  // One frame as the game view draws it, read back.
  std::vector<uint32_t> Frame(const Camera& c) {
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 20000, (float)W / H, GR_PERSPECTIVE_VERTICAL);
    GrPoint3 up = {0, 0, -1}, direction;
    MapUpdate(1.0f / 30, c.eye, c.target, up, &direction);
    GrTransformLookAt(GR_TRANSFORM_VIEW, c.eye, c.target, up);
    MapRenderReflection(1.0f / 30, 0, nullptr);
    CArray<HGrModel> models;
    uint32_t         clear = 0, colour = 0;
    MapRender(1.0f / 30, &models, nullptr, &clear, &colour);
    GrDeviceClear(device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, clear ? colour : BACKGROUND);
    GrDeviceRenderModels(device, models.Count(), models.Ptr(), 0);
    std::vector<uint32_t> image(W * H, 0);
    GrDeviceReadFrame(device, GR_FORMAT_ARGB_8888, GrDims{W, H}, image.data());
    GrDeviceEndFrame(device);
    return image;
  }
  static void ExpectPicture(const char* name, const std::vector<uint32_t>& frame) {
    WorldViewExpectPicture(name, frame, W, H);
  }

  // What the developer view draws over the flat outpost, whatever the
  // reference: the boxes of the blocks around the camera, all seen (green),
  // and the grid's picture in the top-right corner, 256 pixels square.
  static void ExpectShowsTheDeveloperView(const char* name, const std::vector<uint32_t>& frame) {
    size_t green = 0;
    for (uint32_t p : frame)
      green += (p & 0xFFFFFF) == 0x00FF00;
    EXPECT_GT(green, frame.size() / 4) << name;
    const uint32_t inside = frame[(8 + 128) * W + (W - 8 - 128)] & 0xFFFFFF;
    EXPECT_NE(inside, BACKGROUND & 0xFFFFFF) << name;
    EXPECT_NE(inside, 0x00FF00u) << name;
    EXPECT_EQ(frame[(8 + 128) * W + (W - 8 - 256 - 2)] & 0xFFFFFF, frame[(8 + 128) * W + (W - 8 - 256 - 20)] & 0xFFFFFF)
        << name << ": the picture ends at its edge";
  }

  static constexpr const wchar_t* kPath = L"worldview.dat";
  HGrDevice    device   = nullptr;
  HArchive     archive  = nullptr;
  PropContext* previous = nullptr;
  PropContext* context  = nullptr;
};

TEST_F(WorldView, OutpostInTheDeveloperView) {
  Store("outpost");
  MapSetPref(MAP_PREF_VIS_DEBUG, 1);
  ASSERT_TRUE(MapOpen(WorldgenName(WorldgenGet("outpost").fileId).c_str(), nullptr, nullptr));
  // The scripted camera: from the mission start's side, then from above.
  const Camera cameras[] = {
      {"outpost_start", {-1500, -1500, -1200}, {0, 0, 0}},
      {"outpost_above", {0, -200, -4000}, {0, 0, 0}},
  };
  for (const Camera& c : cameras) {
    const std::vector<uint32_t> frame = Frame(c);
    ExpectShowsTheDeveloperView(c.picture, frame);
    ExpectPicture(c.picture, frame);
  }
  MapSetPref(MAP_PREF_VIS_DEBUG, 0);
}

// The zones world with its environment: from three focus points (outside
// every zone, inside the overlapping circles, inside the polygon) the
// blended haze clears the frame and hazes the ground, and the blended sun
// and ambient light shade it.
TEST_F(WorldView, ZonesEnvironmentBlends) {
  Store("zones");
  ASSERT_TRUE(MapOpen(WorldgenName(WorldgenGet("zones").fileId).c_str(), nullptr, nullptr));
  const Camera cameras[] = {
      {"zones_outside", {4500, -5500, -1500}, {4000, -5000, 0}},
      {"zones_circles", {-1400, -1600, -900}, {-1400, 100, 0}},
      {"zones_polygon", {2100, -1200, -700}, {2100, -2600, 0}},
  };
  std::vector<uint32_t> corners;
  for (const Camera& c : cameras) {
    std::vector<uint32_t> frame;
    for (int i = 0; i < 2; ++i)
      frame = Frame(c);
    corners.push_back(frame[0] & 0xFFFFFF);
    ExpectPicture(c.picture, frame);
  }
  // Each place has its own haze colour.
  EXPECT_NE(corners[0], corners[1]);
  EXPECT_NE(corners[1], corners[2]);
}

// The zones world's sky and clouds with the generator's textures (loose
// files under Env\): looking out over the ground toward the horizon from
// outside every zone (the global sky, its cloud layer, the sun) and from the
// overlapping circles (two sky layers blended), with a far plane past the
// sky dome.
TEST_F(WorldView, ZonesSkyAndClouds) {
  std::filesystem::create_directories("Env");
  for (const char* name : {"Ramp0.dds", "Ramp1.dds", "SkyCloud0.dds", "SkyCloud1.dds", "Sun.dds", "CloudLayer0.dds",
                           "CloudLayer1.dds"}) {
    const std::vector<uint8_t> data = WorldgenRead(std::string("env/textures/Env/") + name);
    ASSERT_FALSE(data.empty()) << name;
    std::ofstream(std::string("Env/") + name, std::ios::binary).write((const char*)data.data(),
                                                                       (std::streamsize)data.size());
  }
  Store("zones");
  ASSERT_TRUE(MapOpen(WorldgenName(WorldgenGet("zones").fileId).c_str(), nullptr, nullptr));
  const Camera cameras[] = {
      {"zones_sky_outside", {4500, -5500, -300}, {-4000, -1500, -2500}},
      {"zones_sky_circles", {-1400, -600, -300}, {-1400, 8000, -2500}},
  };
  for (const Camera& c : cameras) {
    std::vector<uint32_t> frame;
    // The textures load in the background over the first frames.
    for (int i = 0; i < 40; ++i) {
      if (i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      GrTransformIdentity(GR_TRANSFORM_PROJECTION);
      GrTransformIdentity(GR_TRANSFORM_VIEW);
      GrTransformIdentity(GR_TRANSFORM_WORLD);
      GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 40000, (float)W / H, GR_PERSPECTIVE_VERTICAL);
      GrPoint3 up = {0, 0, -1}, direction;
      MapUpdate(1.0f / 30, c.eye, c.target, up, &direction);
      GrTransformLookAt(GR_TRANSFORM_VIEW, c.eye, c.target, up);
      CArray<HGrModel> models;
      uint32_t         clear = 0, colour = 0;
      MapRender(1.0f / 30, &models, nullptr, &clear, &colour);
      GrDeviceClear(device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, BACKGROUND);
      GrDeviceRenderModels(device, models.Count(), models.Ptr(), 0);
      frame.assign(W * H, 0);
      GrDeviceReadFrame(device, GR_FORMAT_ARGB_8888, GrDims{W, H}, frame.data());
      GrDeviceEndFrame(device);
    }
    // The upper half is sky, not the cleared background.
    size_t sky = 0;
    for (uint32_t y = 0; y < H / 3; ++y)
      for (uint32_t x = 0; x < W; x += 5)
        sky += (frame[y * W + x] & 0xFFFFFF) != (BACKGROUND & 0xFFFFFF);
    EXPECT_GT(sky, (size_t)(W / 5) * (H / 3) * 9 / 10) << c.picture;
    ExpectPicture(c.picture, frame);
  }
}

// The sky's and the terrain's shading programs: Wine's d3dx9 assembles the
// generators' sources into the same tokens (comments aside) as the
// generators' own assembler.
TEST(WorldViewSky, ProgramTokensEqualD3dxAssembleShader) {
  HMODULE d3dx = LoadLibraryW(L"d3dx9_43.dll");
  ASSERT_TRUE(d3dx) << "no d3dx9_43.dll";
  auto assemble = reinterpret_cast<decltype(&D3DXAssembleShader)>(GetProcAddress(d3dx, "D3DXAssembleShader"));
  ASSERT_TRUE(assemble);
  auto strip = [](const uint32_t* w, size_t n) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < n; ++i) {
      if (i && (w[i] & 0xFFFF) == 0xFFFE) {  // a comment and its words
        i += w[i] >> 16;
        continue;
      }
      out.push_back(w[i]);
    }
    return out;
  };
  const std::pair<const char*, const char*> programs[] = {
      {OV_SKYPROG_DIR, "kEnvSkyVertexA"},           {OV_SKYPROG_DIR, "kEnvSkyVertexB"},
      {OV_SKYPROG_DIR, "kEnvSkyPixelA1"},           {OV_SKYPROG_DIR, "kEnvSkyPixelA2"},
      {OV_SKYPROG_DIR, "kEnvSkyPixelB1"},           {OV_SKYPROG_DIR, "kEnvSkyPixelB2"},
      {OV_TRNPROG_DIR, "TRN_PROG_CHUNK_PIXEL"},     {OV_TRNPROG_DIR, "TRN_PROG_CHUNK_VERTEX"},
      {OV_TRNPROG_DIR, "TRN_PROG_FULL_PIXEL"},      {OV_TRNPROG_DIR, "TRN_PROG_FULL_VERTEX"},
      {OV_TRNPROG_DIR, "TRN_PROG_CHUNK_SHINY_VERTEX"}, {OV_TRNPROG_DIR, "TRN_PROG_REFLECT_PIXEL"},
      {OV_TRNPROG_DIR, "TRN_PROG_SHINY_NM_VERTEX"}, {OV_TRNPROG_DIR, "TRN_PROG_REFLECT_NM_PIXEL"},
  };
  for (const auto& [dir, name] : programs) {
    const std::string base = std::string(dir) + "/" + name;
    std::ifstream     a(base + ".asm", std::ios::binary), t(base + ".tok", std::ios::binary);
    const std::string source((std::istreambuf_iterator<char>(a)), {});
    const std::string tokens((std::istreambuf_iterator<char>(t)), {});
    ASSERT_FALSE(source.empty()) << name;
    ASSERT_FALSE(tokens.empty()) << name;
    ID3DXBuffer* shader = nullptr;
    ID3DXBuffer* errors = nullptr;
    HRESULT      hr     = assemble(source.data(), (UINT)source.size(), nullptr, nullptr, 0, &shader, &errors);
    ASSERT_TRUE(SUCCEEDED(hr) && shader)
        << name << ": " << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
    const std::vector<uint32_t> theirs = strip(static_cast<const uint32_t*>(shader->GetBufferPointer()),
                                               shader->GetBufferSize() / 4);
    const std::vector<uint32_t> ours   = strip(reinterpret_cast<const uint32_t*>(tokens.data()), tokens.size() / 4);
    EXPECT_EQ(theirs, ours) << name;
    shader->Release();
    if (errors)
      errors->Release();
  }
  FreeLibrary(d3dx);
}

// The generator's hills terrain, built through the terrain's chunk functions
// (its map chunk does not convert yet) with worldgen's five tile textures
// (copies of the plain files, expanded on load).
class HillsTerrain {
 public:
  HillsTerrain() {
    std::vector<uint8_t> data = WorldgenRead("terrain/hills.bloat");
    EXPECT_FALSE(data.empty());
    CMsProgress progress;
    MsProgressInit(&progress, nullptr, nullptr);
    m_terrain = TerrainCreateFromData(MathRect{0, 0, 24576, 24576}, 0, (uint32_t)data.size(), data.data(), L"",
                                      &progress);
    if (!m_terrain)
      return;
    std::filesystem::remove_all(kTiles);
    std::filesystem::create_directories(kTiles);
    const char* tiles[] = {"grass", "rock", "sand", "snow", "mud"};
    for (const char* name : tiles)
      std::filesystem::copy_file(std::filesystem::path(OV_WORLDGEN_DIR) / "tiles" / (std::string(name) + ".dds"),
                                 kTiles / (std::string(name) + ".dds"));
    // The hills have 63 tile types: the five tiles in turn.
    std::vector<std::wstring>   names;
    std::vector<const wchar_t*> ptrs;
    for (uint32_t i = 0; i < 63; ++i)
      names.push_back((kTiles / (std::string(tiles[i % 5]) + ".dds")).wstring());
    for (const std::wstring& n : names)
      ptrs.push_back(n.c_str());
    TerrainSetTileTextures(m_terrain, (uint32_t)ptrs.size(), ptrs.data());
  }
  ~HillsTerrain() {
    if (m_terrain)
      TerrainDestroy(m_terrain);
    std::filesystem::remove_all(kTiles);
  }
  TrnTerrain* get() const { return m_terrain; }
  // Installed chunks drawn with a chunk image and in full detail (atlas
  // layers).
  void Installed(uint32_t* images, uint32_t* full) const {
    *images = *full = 0;
    for (uint32_t i = 0; i < m_terrain->chunkGrid.chunks.Count(); ++i) {
      const TrnChunk* c = m_terrain->chunkGrid.chunks[i];
      if (!c || !c->m_material)
        continue;
      ++*(c->FlagTest(CHUNK_FLAG_FULL) ? full : images);
    }
  }

  // One frame of the hills from the camera: the map's update and render pass
  // set up the frame as the game does; only the hills' models are drawn.
  // With a path, its debug model is drawn too.
  std::vector<uint32_t> Frame(HGrDevice device, const GrPoint3& eye, const GrPoint3& target, uint32_t* count,
                              PathState* path = nullptr) {
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 40000, (float)W / H, GR_PERSPECTIVE_VERTICAL);
    GrPoint3 up = {0, 0, -1}, direction;
    MapUpdate(1.0f / 30, eye, target, up, &direction);
    GrTransformLookAt(GR_TRANSFORM_VIEW, eye, target, up);
    CArray<HGrModel> mapModels, models;
    uint32_t         clear = 0, colour = 0;
    MapRender(1.0f / 30, &mapModels, nullptr, &clear, &colour);
    MapVisSetAllVisible();
    for (int i = 0; i < 4; ++i)
      TerrainUpdate(m_terrain, eye, target, 1);
    TerrainFlush(m_terrain);
    TerrainUpdate(m_terrain, eye, target, 1);
    TerrainRender(m_terrain, 0, &models);
    if (path)
      PathDebugCollectModel(path, &models);
    for (HGrModel m : models)
      GrModelCaptureTransforms(m);
    *count = models.Count();
    GrDeviceClear(device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, BACKGROUND);
    GrDeviceRenderModels(device, models.Count(), models.Ptr(), 0);
    std::vector<uint32_t> image(W * H, 0);
    GrDeviceReadFrame(device, GR_FORMAT_ARGB_8888, GrDims{W, H}, image.data());
    GrDeviceEndFrame(device);
    return image;
  }

 private:
  inline static const std::filesystem::path kTiles = std::filesystem::temp_directory_path() / "worldview_tiles";
  TrnTerrain* m_terrain = nullptr;
};

// The hills drawn from three cameras (chunk images far, atlas layers near,
// under the light maps; both kinds installed) and then in the overlay
// display mode, every chunk visible.
TEST_F(WorldView, HillsTerrainTextured) {
  Store("outpost");
  ASSERT_TRUE(MapOpen(WorldgenName(WorldgenGet("outpost").fileId).c_str(), nullptr, nullptr));
  HillsTerrain hills;
  TrnTerrain*  t = hills.get();
  ASSERT_TRUE(t);
  uint32_t        colourCount = 0;
  const uint16_t* colours     = TerrainGetTileColors(t, &colourCount);
  ASSERT_EQ(colourCount, 63u);
  EXPECT_NE(colours[0], 0xFFFF);  // grass, not the white substitute
  // A grid of translucent red lines for the overlay mode.
  std::vector<uint32_t> grid(64 * 64);
  for (uint32_t y = 0; y < 64; ++y)
    for (uint32_t x = 0; x < 64; ++x)
      grid[y * 64 + x] = (x % 8 == 0 || y % 8 == 0) ? 0xC0FF2020 : 0x00000000;
  const void* gridBits = grid.data();
  HGrTexture  overlay  = GrTextureCreate(&gridBits, GR_FORMAT_ARGB_8888, GrDims{64, 64}, 1, GR_TEXTURE_NO_MIPS);
  ASSERT_TRUE(overlay);
  const Camera cameras[] = {
      {"hills_south", {12288, 1000, -5000}, {12288, 12288, 0}},
      {"hills_above", {12288, 12288, -14000}, {12300, 12400, 0}},
      {"hills_corner", {2000, 22000, -3500}, {9000, 15000, 0}},
      {"hills_overlay", {12288, 1000, -5000}, {12288, 12288, 0}},
  };
  for (const Camera& c : cameras) {
    if (!strcmp(c.picture, "hills_overlay")) {
      TerrainSetOverlayTexture(t, overlay);
      TerrainSetDisplayMode(t, 1);
    }
    uint32_t                    count = 0;
    const std::vector<uint32_t> image = hills.Frame(device, c.eye, c.target, &count);
    EXPECT_GT(count, 8u) << c.picture;
    // Both kinds are drawn: chunk images far, atlas layers near.
    uint32_t images = 0, full = 0;
    hills.Installed(&images, &full);
    EXPECT_GT(images, 8u) << c.picture;
    EXPECT_GT(full, 0u) << c.picture;
    // The ground covers the lower half in many colours; it is coloured, not
    // grey.
    std::vector<uint32_t> seen;
    size_t                ground = 0, coloured = 0;
    for (uint32_t y = H / 2; y < H; ++y)
      for (uint32_t x = 0; x < W; x += 7) {
        const uint32_t p = image[y * W + x] & 0xFFFFFF;
        ground += p != (BACKGROUND & 0xFFFFFF);
        const int r = (int)(p >> 16), g = (int)(p >> 8 & 0xFF), b = (int)(p & 0xFF);
        coloured += std::abs(r - g) > 12 || std::abs(g - b) > 12;
        if (seen.size() < 64 && std::find(seen.begin(), seen.end(), p) == seen.end())
          seen.push_back(p);
      }
    EXPECT_GT(ground, (size_t)(W / 7) * (H / 2) * 9 / 10) << c.picture;
    EXPECT_GT(coloured, ground / 20) << c.picture;
    EXPECT_GT(seen.size(), 16u) << c.picture;
    ExpectPicture(c.picture, image);
  }
  TerrainSetDisplayMode(t, 0);
  HandleRelease(overlay);
}

// The hills' path data, expanded from a stripped chunk with one start point
// as a map's conversion does (no props, zones or collision shapes): the
// walkable area flooded from (6000, 6000) over the ground not too steep.
PathState* HillsPath(TrnTerrain* terrain) {
  std::vector<uint8_t> strip;
  auto put = [&](const void* p, size_t n) {
    strip.insert(strip.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
  };
  const uint32_t magic = 0xEEFE704C, sequence = 1, checksum = 0;
  const uint8_t  version = 12, startsTag = 7, checksumTag = 14, end = 255, zero = 0;
  const uint16_t starts  = 1;
  const float    start[2] = {6000, 6000};
  put(&magic, 4), put(&version, 1), put(&sequence, 4);
  put(&startsTag, 1), put(&starts, 2), put(start, 8);
  put(&checksumTag, 1), put(&checksum, 4), put(&zero, 1), put(&end, 1);
  CMsProgress progress;
  MsProgressInit(&progress, nullptr, nullptr);
  CArray<uint8_t> bloat;
  if (!PathCreateFromStrip(0, MathRect{0, 0, 24576, 24576}, 0, (uint32_t)strip.size(), strip.data(), terrain,
                           nullptr, nullptr, nullptr, &progress, &bloat))
    return nullptr;
  const uint32_t guid[4] = {1, 2, 3, 4};
  return PathCreateFromBloat(guid, bloat.Count(), bloat.Ptr(), &progress);
}

// The open map as the hills' for the path's calls that ask the map core (the
// tile map's rectangle, the debug model's ground altitudes); the outpost is
// open only for the frame's passes.
class AsHillsMap {
 public:
  explicit AsHillsMap(TrnTerrain* hills)
      : map_(static_cast<MapData*>(PropGet(PROP_SLOT_MAP))), rect_(map_->params.rect), terrain_(map_->terrain) {
    map_->params.rect = MathRect{0, 0, 24576, 24576};
    map_->terrain     = hills;
  }
  ~AsHillsMap() {
    map_->params.rect = rect_;
    map_->terrain     = terrain_;
  }

 private:
  MapData*    map_;
  MathRect    rect_;
  TrnTerrain* terrain_;
};

// The hills' walkable area as the terrain's overlay (the map's walkable-area
// view: red where the tile map marks a tile not walkable, dark over the
// walkable band flooded from the start, with its unwalkable islands), then
// the path debug model over the plain ground from the same camera: path map
// 0's walls as bands on the ground along the band's borders and round the
// islands.
TEST_F(WorldView, HillsWalkableAreaAndPathDebugModel) {
  Store("outpost");
  ASSERT_TRUE(MapOpen(WorldgenName(WorldgenGet("outpost").fileId).c_str(), nullptr, nullptr));
  HillsTerrain hills;
  TrnTerrain*  t = hills.get();
  ASSERT_TRUE(t);
  PathState* path = HillsPath(t);
  ASSERT_TRUE(path);
  uint32_t dims[2] = {0, 0};
  uint8_t* tiles   = nullptr;
  {
    AsHillsMap asHills(t);
    PathGetTileMap(path, dims, &tiles);
  }
  ASSERT_TRUE(tiles);
  EXPECT_EQ(dims[0], 256u);
  EXPECT_EQ(dims[1], 256u);
  size_t walkable = 0;
  for (uint32_t i = 0; i < dims[0] * dims[1]; ++i)
    walkable += tiles[i] == 0;
  // Some of the hills, not all of them.
  EXPECT_GT(walkable, (size_t)dims[0] * dims[1] / 10);
  EXPECT_LT(walkable, (size_t)dims[0] * dims[1]);
  // The start's tile (row 0 at the top, the largest y) is walkable.
  EXPECT_EQ(tiles[(uint32_t)((24576 - 6000) / 96) * dims[0] + 6000 / 96], 0);
  uint32_t tex[2];
  MapTileMapTextureDims(dims[0], dims[1], tex);
  void* bits = GrImageAlloc(GR_FORMAT_RGB_565, GrDims{tex[0], tex[1]}, 1, nullptr);
  ASSERT_TRUE(bits);
  MapBlitToPow2(dims, tiles, tex, static_cast<uint16_t*>(static_cast<void**>(bits)[0]));
  MemFree(tiles);
  HGrTexture overlay =
      GrTextureCreate(bits, GR_FORMAT_RGB_565, GrDims{tex[0], tex[1]}, 1, GR_TEXTURE_TRANSFER_OWNERSHIP);
  ASSERT_TRUE(overlay);
  const GrPoint3 eye{8000, 3500, -7000}, target{8000, 6000, 0};
  uint32_t       count = 0;
  TerrainSetOverlayTexture(t, overlay);
  TerrainSetDisplayMode(t, 1);
  const std::vector<uint32_t> walkableFrame = hills.Frame(device, eye, target, &count);
  ExpectPicture("hills_walkable", walkableFrame);
  TerrainSetDisplayMode(t, 0);
  HandleRelease(overlay);

  {
    AsHillsMap asHills(t);
    PathDebugRender(path, 1, 0xFF20C0FF);
  }
  const std::vector<uint32_t> debugFrame = hills.Frame(device, eye, target, &count, path);
  ExpectPicture("hills_path_debug", debugFrame);
  PathDebugRender(path, 0, 0);
  PathDestroy(path);
}

// The hills with the program capability set (the lit programs), then shiny:
// ground up to 300 units high reflects a cube map of six coloured faces
// placed in the open map. Drawn by the built-in forms (the back end's own
// capabilities with reflection) and, with the program capability set, by
// the program forms: the plain reflection (quality 2) and the normal-mapped
// one (quality 3, a rippled shiny texture); near chunks in full detail. Each
// differs from the others and from the hills as the back end draws them.
TEST_F(WorldView, HillsTerrainShiny) {
  Store("outpost");
  ASSERT_TRUE(MapOpen(WorldgenName(WorldgenGet("outpost").fileId).c_str(), nullptr, nullptr));
  MapData* map = static_cast<MapData*>(PropGet(PROP_SLOT_MAP));
  ASSERT_TRUE(map);
  const bool ownCubeMaps = !map->cubeMaps;
  if (ownCubeMaps)
    map->cubeMaps = CubeMapCreate();
  // Faces +x, -x, +y, -y, +z, -z: red, cyan, yellow, blue, white, magenta.
  const uint32_t        faceColours[6] = {0xFFE04020, 0xFF20C0E0, 0xFFE0E020, 0xFF2040E0, 0xFFFFFFFF, 0xFFE020E0};
  std::vector<uint32_t> faceTexels[6];
  const void*           faceLevels[6][1];
  void* const*          faces[6];
  for (int f = 0; f < 6; ++f) {
    faceTexels[f].assign(16 * 16, faceColours[f]);
    faceLevels[f][0] = faceTexels[f].data();
    faces[f]         = const_cast<void* const*>(faceLevels[f]);
  }
  HGrTextureCube cube = GrTextureCubeCreate(faces, GR_FORMAT_ARGB_8888, GrDims{16, 16}, 1, GR_TEXTURE_NO_MIPS);
  ASSERT_TRUE(cube);
  map->cubeMaps->samples.insert(map->cubeMaps->samples.begin(), CubeMapSample{12288, 12288, 0, cube, 0});
  // Ripples for the normal-mapped form: normals tilting along x, 16 texels
  // a period.
  std::vector<uint32_t> ripples(64 * 64);
  for (uint32_t y = 0; y < 64; ++y)
    for (uint32_t x = 0; x < 64; ++x) {
      const double   a  = std::sin(x * 6.283185307 / 16) * 0.6;
      const uint32_t nx = (uint32_t)std::lround((a * 0.5 + 0.5) * 255), nz = (uint32_t)std::lround(
                                                                             (std::sqrt(1 - a * a) * 0.5 + 0.5) * 255);
      ripples[y * 64 + x] = 0xFF000000 | nx << 16 | 0x80 << 8 | nz;
    }
  const void* rippleBits = ripples.data();

  const uint32_t own = GrDeviceGetMetric(device, GR_METRIC_CAPS);
  struct Case {
    const char* picture;
    uint32_t    caps, quality;
  };
  const Case cases[] = {
      {"hills_program_lit", (own & ~0x800000u) | 0x200 | 0x8000 | 0x400000, 2},
      {"hills_shiny_builtin", (own & ~0x200u) | 0x8000 | 0x800000, 3},
      {"hills_shiny_program", own | 0x200 | 0x8000 | 0x400000 | 0x800000, 2},
      {"hills_shiny_program_nm", own | 0x200 | 0x8000 | 0x400000 | 0x800000, 3},
  };
  const GrPoint3        eye = {12288, 9000, -1800}, target = {12288, 14000, 0};
  std::vector<uint32_t> plain;
  {
    HillsTerrain hills;
    ASSERT_TRUE(hills.get());
    uint32_t count = 0;
    plain          = hills.Frame(device, eye, target, &count);
  }
  std::vector<std::vector<uint32_t>> frames;
  for (const Case& k : cases) {
    GrDeviceSetMetric(device, GrDeviceGetMode(device), GR_METRIC_CAPS, k.caps);
    HillsTerrain hills;
    ASSERT_TRUE(hills.get());
    TrnTexSetQuality(hills.get(), k.quality);
    TerrainSetShiny(hills.get(), nullptr, 0.6f, 200.0f, 1.0f, 300.0f);
    if (k.quality >= 3) {
      hills.get()->tex.m_shinyTex = GrTextureCreate(&rippleBits, GR_FORMAT_ARGB_8888, GrDims{64, 64}, 1,
                                                    GR_TEXTURE_NO_MIPS);
      ASSERT_TRUE(hills.get()->tex.m_shinyTex);
    }
    uint32_t count = 0;
    frames.push_back(hills.Frame(device, eye, target, &count));
    EXPECT_GT(count, 8u) << k.picture;
    ExpectPicture(k.picture, frames.back());
  }
  GrDeviceSetMetric(device, GrDeviceGetMode(device), GR_METRIC_CAPS, own);
  // Each form changes the ground (in at least 2 % of the pixels) from the
  // unshiny hills and from the other forms.
  auto differing = [](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i)
      for (int s = 0; s < 24; s += 8)
        if (std::abs((int)(a[i] >> s & 0xFF) - (int)(b[i] >> s & 0xFF)) > 24) {
          ++n;
          break;
        }
    return n;
  };
  for (size_t i = 0; i < frames.size(); ++i) {
    EXPECT_GT(differing(frames[i], plain), (size_t)W * H / 50) << cases[i].picture;
    for (size_t j = i + 1; j < frames.size(); ++j)
      EXPECT_GT(differing(frames[i], frames[j]), (size_t)W * H / 50) << cases[i].picture << " " << cases[j].picture;
  }
  map->cubeMaps->samples.erase(map->cubeMaps->samples.begin());
  HandleRelease(cube);
  if (ownCubeMaps) {
    CubeMapDestroy(map->cubeMaps);
    map->cubeMaps = nullptr;
  }
}

// The generator's walker drawn as the character screens draw their models:
// its files as loose files beside each other, one directional light in a
// zone of its own, no haze, no distance fade, a fixed camera.
class WalkerScene {
 public:
  explicit WalkerScene(HGrDevice device) : m_device(device) {
    std::filesystem::create_directories(kDir);
    for (const char* name : {"walker.mdl", "walker.dds", "walker_limbs.dds"}) {
      const std::vector<uint8_t> data = WorldgenRead(std::string("models/") + name);
      EXPECT_FALSE(data.empty()) << name;
      std::ofstream((kDir / name).string(), std::ios::binary)
          .write((const char*)data.data(), (std::streamsize)data.size());
    }
    // The context's clock, as the game's event context starts it (the map
    // tests leave the time source on the context).
    TimeContextStart(130000000000000000ull, 1000);
    const uint8_t ambient[3] = {90, 90, 100}, sun[3] = {255, 245, 230};
    m_zone  = GrLightZoneCreate(LIGHT_ZONE_EXCLUSIVE);
    m_light = GrLightCreateInZone(m_zone, GR_LIGHT_DIRECTIONAL, ambient, 1.0f);
    GrLightSetDirection(m_light, GrPoint3{0.5f, 0.6f, 0.62f}, false);
    GrLightSetColor(m_light, sun, 1.0f);
  }
  ~WalkerScene() {
    HandleClose(m_light);
    HandleClose(m_zone);
    std::filesystem::remove_all(kDir);
  }
  HModel Create(uint32_t flags) {
    return ModelCreate(L"worldview_models\\walker.mdl", GrPoint3{0, 0, 0}, flags, nullptr);
  }
  // Advances the model clock by step, updates the model and draws what it
  // queues; the number queued goes to queued.
  struct Camera {
    GrPoint3 eye, target;
  };
  static constexpr Camera kCamera = {{-130, -75, -60}, {0, 0, -35}};
  std::vector<uint32_t> Draw(HModel m, float step, uint32_t* queued = nullptr, const Camera& camera = kCamera) {
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 2000, (float)W / H, GR_PERSPECTIVE_VERTICAL);
    const GrPoint3 up = {0, 0, -1};
    GrTransformLookAt(GR_TRANSFORM_VIEW, camera.eye, camera.target, up);
    ModelAdvanceTime(step);
    CArray<HGrModel> models;
    ModelAnimate(m, step, &models, 0);
    if (queued)
      *queued = models.Count();
    GrModelArrayCaptureTransforms(models.Count(), models.Ptr());
    GrModelLightZoneSet(models.Count(), models.Ptr(), m_zone);
    GrDeviceClear(m_device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, BACKGROUND);
    GrLightEnable(m_light);
    GrDevicePushHaze(m_device);
    GrDeviceSetHaze(m_device, 0, 0, 0);
    GrDeviceSetFadeRange(m_device, 0, 0);
    GrDeviceRenderModels(m_device, models.Count(), models.Ptr(), 0);
    GrDevicePopHaze(m_device);
    GrLightDisable(m_light);
    std::vector<uint32_t> image(W * H, 0);
    GrDeviceReadFrame(m_device, GR_FORMAT_ARGB_8888, GrDims{W, H}, image.data());
    GrDeviceEndFrame(m_device);
    return image;
  }
  static size_t Covered(const std::vector<uint32_t>& image) {
    size_t n = 0;
    for (uint32_t p : image)
      n += (p & 0xFFFFFF) != (BACKGROUND & 0xFFFFFF);
    return n;
  }

 private:
  inline static const std::filesystem::path kDir = "worldview_models";
  HGrDevice    m_device;
  HGrLightZone m_zone  = nullptr;
  HGrLight     m_light = nullptr;
};

// The walker: its body's material names a DXT1 texture, its limbs' a DXT3
// one; posed from its key tracks by the update pass at three times of its
// one-second sequence (arms and legs straight, swung one way, swung the
// other) and drawn on the device.
TEST_F(WorldView, WalkerTexturedAndPosed) {
  WalkerScene scene(device);
  // Textures load at once and the model does not fade in.
  HModel m = scene.Create(MODEL_CREATE_DETAIL_20);
  ASSERT_TRUE(ModelIsValid(m));
  // Drawn, and with both textures: the limbs' blue stripes and the body's
  // red and tan checker.
  auto textured = [](const std::vector<uint32_t>& image, size_t* blue, size_t* red) {
    *blue = *red = 0;
    for (uint32_t q : image) {
      const int r = q >> 16 & 0xFF, g = q >> 8 & 0xFF, b = q & 0xFF;
      *blue += b > r + 80 && b > g + 40;
      *red += r > b + 60 && r > g + 40;
    }
    return WalkerScene::Covered(image) > (size_t)W * H / 50 && *blue > 500 && *red > 500;
  };
  // The textures load in the background, each on its own; the figure draws
  // once they are in (as frames go by in the game), within a few seconds on
  // an idle machine.
  std::vector<uint32_t> first;
  size_t                blue = 0, red = 0;
  const auto            limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!textured(first = scene.Draw(m, 0), &blue, &red) && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(textured(first, &blue, &red)) << "the walker never drew with both textures: blue " << blue << " red "
                                            << red;
  struct Pose {
    const char* picture;
    float       step;  // seconds since the previous picture
  };
  const Pose poses[] = {{"walker_0", 0.0f}, {"walker_25", 0.25f}, {"walker_75", 0.5f}};
  std::vector<std::vector<uint32_t>> frames;
  for (const Pose& p : poses) {
    uint32_t queued = 0;
    frames.push_back(scene.Draw(m, p.step, &queued));
    EXPECT_GT(queued, 0u) << p.picture;
  }
  for (size_t i = 0; i < frames.size(); ++i) {
    EXPECT_TRUE(textured(frames[i], &blue, &red)) << poses[i].picture << ": blue " << blue << " red " << red;
    ExpectPicture(poses[i].picture, frames[i]);
  }
  // The limbs move: each pose differs from the others at the arms' height
  // (upper band) and at the legs' (lower band).
  auto differing = [&](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, uint32_t top, uint32_t bottom) {
    size_t n = 0;
    for (uint32_t y = top; y < bottom; ++y)
      for (uint32_t x = 0; x < W; ++x)
        n += (a[y * W + x] & 0xFFFFFF) != (b[y * W + x] & 0xFFFFFF);
    return n;
  };
  for (auto [a, b] : {std::pair{0, 1}, std::pair{1, 2}, std::pair{0, 2}}) {
    EXPECT_GT(differing(frames[a], frames[b], 120, 240), 1000u) << poses[a].picture << " " << poses[b].picture;
    EXPECT_GT(differing(frames[a], frames[b], 250, 360), 1000u) << poses[a].picture << " " << poses[b].picture;
  }
  HandleClose(m);
}

// Textures held back from the model until the test lets them go: the
// device's own readiness, and the hold on top.
bool s_holdTextures = true, s_allReady = true, s_probed = false;
bool HeldReady(HGrMaterial material) {
  const bool ready = GrMaterialIsRenderable(material);
  s_allReady       = s_allReady && ready;
  s_probed         = true;
  return ready && !s_holdTextures;
}

// The walker fading in: its textures are held back while the first frames
// go by (it is not drawn), then let go; 0.2 s of model time later it draws
// with its translucent set at half opacity, and 1 s later, at the same
// point of its one-second sequence, opaque.
TEST_F(WorldView, WalkerFadesInWithItsTranslucentSet) {
  WalkerScene scene(device);
  s_holdTextures = true;
  MdlTexSetReadyProbe(HeldReady);
  HModel m = scene.Create(0);
  ASSERT_TRUE(ModelIsValid(m));
  // Frames while the textures are held back: nothing is queued.
  for (int i = 0; i < 3; ++i) {
    s_probed = false;
    // Placed again: the update pass looks at the model (and its textures)
    // although its clock stands still.
    ModelSetPositionOnly(m, GrPoint3{0, 0, 0});
    uint32_t queued = 1;
    const std::vector<uint32_t> frame = scene.Draw(m, 0, &queued);
    EXPECT_TRUE(s_probed);
    EXPECT_EQ(0u, queued);
    EXPECT_EQ(0u, WalkerScene::Covered(frame));
  }
  // Let go: frames go by until the device has the textures; the fade
  // starts at that frame (opacity 0: nothing queued).
  s_holdTextures = false;
  bool ready     = false;
  for (int i = 0; i < 500 && !ready; ++i) {
    if (i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    s_allReady = true;
    s_probed   = false;
    ModelSetPositionOnly(m, GrPoint3{0, 0, 0});
    uint32_t queued = 1;
    scene.Draw(m, 0, &queued);
    EXPECT_EQ(0u, queued);
    ready = s_probed && s_allReady;
  }
  MdlTexSetReadyProbe(nullptr);
  if (!ready) {
    HandleClose(m);
    FAIL() << "the walker's textures never loaded";
  }
  uint32_t                    queued = 0;
  const std::vector<uint32_t> fading = scene.Draw(m, 0.2f, &queued);
  EXPECT_GT(queued, 0u);
  const std::vector<uint32_t> opaque = scene.Draw(m, 1.0f, &queued);
  HandleClose(m);
  ASSERT_GT(WalkerScene::Covered(opaque), (size_t)W * H / 50) << "the walker never drew";
  ExpectPicture("walker_fade", fading);
  // Where the opaque figure shows, the fading one shows about half of it
  // over the background (opacity 127 of 255).
  size_t figure = 0, half = 0, full = 0;
  for (size_t i = 0; i < opaque.size(); ++i) {
    if ((opaque[i] & 0xFFFFFF) == (BACKGROUND & 0xFFFFFF))
      continue;
    ++figure;
    int worstHalf = 0, worstFull = 0;
    for (int s = 0; s < 24; s += 8) {
      const int o = opaque[i] >> s & 0xFF, b = BACKGROUND >> s & 0xFF, f = fading[i] >> s & 0xFF;
      worstHalf = std::max(worstHalf, std::abs(f - (o * 127 + b * 128) / 255));
      worstFull = std::max(worstFull, std::abs(f - o));
    }
    half += worstHalf <= 24;
    full += worstFull <= 8 && worstHalf > 24;
  }
  EXPECT_GT(half, figure * 6 / 10) << "of " << figure;
  EXPECT_LT(full, figure / 10) << "of " << figure;
}

// Cases run in a process of their own (the worldview_house test): the
// translucent group draws its materials by their layer sets' ids, and ids
// come back most recently freed first, so which of two overlapping
// translucent colours lies on top depends on every graphics object the
// process made and freed before. Started afresh, the ids go out in the
// order the view asks for them.
class WorldViewOwnProcess : public WorldView {};

// The layer-set id of one of the model module's view materials.
uint32_t ViewLayerSetId(unsigned which) {
  HGrMaterial material = MdlMtlView(which);
  uint32_t    layers   = DDI_INVALID_ID;
  GrMaterialGetSortOrder(material, nullptr, nullptr, &layers, nullptr, nullptr);
  HandleRelease(material);
  return layers;
}

// The generated house (its collision chunks in its own loose file) with
// its debug views: view 2 (collision layers in translucent blue, the
// ground's outline walls in red, the layers' in green, drawn in that
// order) and view 10 (its two sounds: a blue box and the green ring of its
// range each, seen from close by the boxes, the range's wall behind them).
TEST_F(WorldViewOwnProcess, HouseDebugViews) {
  WalkerScene scene(device);
  std::ifstream        f(std::string(OV_MODEL_COLLISION_DIR) + "/collision/views/house.mdl", std::ios::binary);
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(data.empty());
  std::ofstream("worldview_models/house.mdl", std::ios::binary).write((const char*)data.data(), (std::streamsize)data.size());
  HModel m = ModelCreate(L"worldview_models\\house.mdl", GrPoint3{0, 0, 0}, MODEL_CREATE_DETAIL_20 | MODEL_CREATE_NO_SOUNDS,
                         nullptr);
  ASSERT_TRUE(ModelIsValid(m));
  ModelSetScale(m, 0.25f);
  struct View {
    const char*         picture;
    uint32_t            kind;
    WalkerScene::Camera camera;
  };
  for (const View& v : {View{"house_view2", 2, WalkerScene::kCamera},
                        View{"house_view10", 10, WalkerScene::Camera{{-22, -16, -14}, {-3, 2, -2}}}}) {
    ModelSetEffectModel(m, v.kind);
    if (v.kind == 2) {
      // The view's translucent parts draw in the order it adds them only
      // when their layer sets' ids rise in that order.
      const uint32_t blue  = ViewLayerSetId(MDL_MTL_TRANSLUCENT_BLUE);
      const uint32_t red   = ViewLayerSetId(MDL_MTL_TRANSLUCENT_RED);
      const uint32_t green = ViewLayerSetId(MDL_MTL_TRANSLUCENT_GREEN);
      ASSERT_TRUE(blue < red && red < green)
          << "layer sets blue " << blue << ", red " << red << ", green " << green
          << ": run this case in a process of its own (--gtest_filter=WorldViewOwnProcess.*)";
    }
    std::vector<uint32_t> frame;
    for (int i = 0; i < 500 && WalkerScene::Covered(frame) < (size_t)W * H / 50; ++i) {
      if (i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ModelSetPositionOnly(m, GrPoint3{0, 0, 0});
      frame = scene.Draw(m, 0, nullptr, v.camera);
    }
    ASSERT_GT(WalkerScene::Covered(frame), (size_t)W * H / 50) << v.picture;
    ExpectPicture(v.picture, frame);
  }
  HandleClose(m);
}

// A box beside a rug (a cloth locked to the bone) with view 6, the model
// itself faded out: the box's group copy (one bone: white, drawn by the
// fallback material as lines) and the rug as the model draws it, with its
// own material.
TEST_F(WorldView, VertexGroupViewKeepsTheCloth) {
  WalkerScene scene(device);
  std::ifstream        f(std::string(OV_MODEL_COLLISION_DIR) + "/collision/views/rug.mdl", std::ios::binary);
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(data.empty());
  std::ofstream("worldview_models/rug.mdl", std::ios::binary).write((const char*)data.data(), (std::streamsize)data.size());
  // Its texture: the walker's.
  std::filesystem::copy_file("worldview_models/walker.dds", "worldview_models/rug.dds");
  HModel m = ModelCreate(L"worldview_models\\rug.mdl", GrPoint3{0, 0, 0}, MODEL_CREATE_DETAIL_20 | MODEL_CREATE_NO_SOUNDS,
                         nullptr);
  ASSERT_TRUE(ModelIsValid(m));
  ModelSetScale(m, 1.5f);
  ModelSetEffectModel(m, 6);
  const WalkerScene::Camera camera{{-60, -45, -50}, {5, 15, -5}};
  std::vector<uint32_t> frame;
  for (int i = 0; i < 500 && WalkerScene::Covered(frame) < (size_t)W * H / 50; ++i) {
    if (i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ModelSetPositionOnly(m, GrPoint3{0, 0, 0});
    frame = scene.Draw(m, 0.05f, nullptr, camera);
  }
  ASSERT_GT(WalkerScene::Covered(frame), (size_t)W * H / 50);
  // The model faded out: the view alone, the rug in it.
  ModelSetOpacity(m, 0);
  for (int i = 0; i < 8; ++i) {
    ModelSetPositionOnly(m, GrPoint3{0, 0, 0});
    frame = scene.Draw(m, 0.25f, nullptr, camera);
  }
  HandleClose(m);
  ExpectPicture("rug_view6", frame);
}

}  // namespace
