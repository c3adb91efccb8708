// Ground cover on the hills: the zone chunk of tools/worldgen/chunks/zones.py
// (grass and flowers in clusters, rocks, stones, bushes and trees) expanded
// and read as a map's would be, populated over the generator's hills
// terrain, its windows following the camera, drawn by the ground cover's
// passes and compared with the committed pictures. The level 1..4 models
// are worldgen's rock and tree (loose files with tiles as their textures);
// the level-0 names have no cluster data and draw their white placeholders.
// Two frames half a sway period apart: without a light map the clusters
// take the plain material, which does not sway, so both show the same
// ground cover.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/propctx.h"
#include "base/rtl/time.h"
#include "engine/gr/ddi.h"
#include "engine/gr/gr.h"
#include "engine/map/map.h"
#include "engine/map/mapdata.h"
#include "engine/map/mapvis.h"
#include "engine/map/maptest.h"
#include "engine/map/terrain.h"
#include "engine/map/terrain/trntex.h"
#include "engine/map/testing/worldview/worldviewpicture.h"
#include "engine/map/zones.h"
#include "engine/model/model.h"

namespace {

constexpr uint32_t W = 640, H = 480, BACKGROUND = 0xFF203040;

std::vector<uint8_t> ReadZoneFile(const std::string& name) {
  std::ifstream f(std::string(OV_ZONEFILL_DIR) + "/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

class WorldViewZones : public testing::Test {
 protected:
  void SetUp() override {
    FileDeletePath(kPath, nullptr);
    archive = ArchiveFileOpen(kPath, FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    ASSERT_TRUE(archive);
    FileSetDefaultArchive(archive);
    previous = PropContextGet();
    context  = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(context);
  }
  void TearDown() override {
    PropContextSet(previous);
    PropContextDestroy(context);
    FileSetDefaultArchive(nullptr);
    FileClose(archive);
    FileDeletePath(kPath, nullptr);
  }
  static constexpr const wchar_t* kPath = L"worldview_zones.dat";
  HArchive     archive  = nullptr;
  PropContext* previous = nullptr;
  PropContext* context  = nullptr;
};

TEST_F(WorldViewZones, GrassAndRocksOnTheHills) {
  HGrDevice device = GrDeviceCreate(0, 0, nullptr);
  ASSERT_TRUE(device) << "no Direct3D 9 device";
  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, W);
  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, H);
  GrDeviceSetMode(device, GR_MODE_WINDOWED);
  ASSERT_TRUE(GrDeviceValidate(device));
  TimeContextStart(130000000000000000ull, 1000);
  const uint8_t ambient[3] = {90, 90, 100}, sun[3] = {255, 245, 230};
  HGrLightZone  zone  = GrLightZoneCreate(LIGHT_ZONE_EXCLUSIVE);
  HGrLight      light = GrLightCreateInZone(zone, GR_LIGHT_DIRECTIONAL, ambient, 1.0f);
  GrLightSetDirection(light, GrPoint3{0.5f, 0.6f, 0.62f}, false);
  GrLightSetColor(light, sun, 1.0f);

  // The hills, with the five tiles in turn over their 63 types.
  std::vector<uint8_t> data = WorldgenRead("terrain/hills.bloat");
  ASSERT_FALSE(data.empty());
  CMsProgress progress;
  MsProgressInit(&progress, nullptr, nullptr);
  const MathRect rect{0, 0, 24576, 24576};
  TrnTerrain*    t = TerrainCreateFromData(rect, 0, (uint32_t)data.size(), data.data(), L"", &progress);
  ASSERT_TRUE(t);
  const std::filesystem::path dir = std::filesystem::absolute("worldview_zones");
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "tiles");
  const std::filesystem::path gen(OV_WORLDGEN_DIR);
  const char*                 kTiles[] = {"grass", "rock", "sand", "snow", "mud"};
  std::vector<std::wstring>   tiles;
  for (const char* name : kTiles) {
    std::filesystem::copy_file(gen / "tiles" / (std::string(name) + ".dds"), dir / "tiles" / (std::string(name) + ".dds"));
    tiles.push_back((dir / "tiles" / (std::string(name) + ".dds")).wstring());
  }
  std::vector<const wchar_t*> tilePtrs;
  for (uint32_t i = 0; i < 63; ++i)
    tilePtrs.push_back(tiles[i % 5].c_str());
  TerrainSetTileTextures(t, (uint32_t)tilePtrs.size(), tilePtrs.data());
  for (const char* m : {"rock.mdl", "tree.mdl"})
    std::filesystem::copy_file(gen / "models" / "props" / m, dir / m);
  for (auto [texture, tile] : {std::pair{"rock.dds", "rock"}, {"tree.dds", "grass"}})
    std::filesystem::copy_file(gen / "tiles" / (std::string(tile) + ".dds"), dir / texture);

  // The chunk's dependency names as files: trees the tree, every other
  // model of levels 1..4 the rock, the level-0 names files that do not
  // exist (no cluster data: the placeholders).
  std::vector<uint8_t> strip = ReadZoneFile("hills.strip");
  std::vector<uint8_t> depsText = ReadZoneFile("hills.deps");
  ASSERT_FALSE(strip.empty());
  ASSERT_FALSE(depsText.empty());
  std::wstring deps;
  std::string  line;
  for (uint8_t ch : depsText) {
    if (ch != '\n') {
      line.push_back((char)ch);
      continue;
    }
    const bool level0 = line.find("Grass") != std::string::npos || line.find("Flower") != std::string::npos;
    const std::string leaf = line.substr(line.find('\\') + 1);
    std::filesystem::path file = level0 ? dir / ("cover_" + leaf)
                                        : dir / (line.find("Tree") != std::string::npos ? "tree.mdl" : "rock.mdl");
    deps += file.wstring();
    deps.push_back(0);
    line.clear();
  }
  deps.push_back(0);
  CArray<uint8_t> expanded;
  {
    // The expansion is the map conversion's: the map's rectangle and flags.
    MapConvertState state{};
    state.params.rect = rect;
    ASSERT_TRUE(ZonesBloat(&state, (uint32_t)strip.size(), strip.data(), &expanded));
  }
  ZoneSet* zones = ZonesCreateFromData(rect, 0, expanded.Count(), expanded.Ptr(), deps.c_str());
  ASSERT_TRUE(zones);
  ZonesSetTerrain(zones, t);
  // The zones keep their props solid (the occlusion fade has tests of its own).
  ZonesEnableOcclusion(zones, false);

  // Before zone 0 (grass, rocks and bushes), looking across it.
  float ground = 0;
  ASSERT_TRUE(TerrainQueryAltitude(t, TrnCircle{7618, 7600, 60}, &ground, nullptr));
  const GrPoint3 eye{7618, 7000, ground - 450}, target{7618, 8600, ground - 50};
  uint32_t       frameNumber = 1;
  auto           frame       = [&](float dt, size_t* drawn) {
    std::vector<uint32_t> image(W * H, 0);
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 40000, (float)W / H, GR_PERSPECTIVE_VERTICAL);
    GrTransformLookAt(GR_TRANSFORM_VIEW, eye, target, GrPoint3{0, 0, -1});
    MapVisSetAllVisible();
    for (int k = 0; k < 4; ++k)
      TerrainUpdate(t, eye, target, 1);
    TerrainFlush(t);
    TerrainUpdate(t, eye, target, 1);
    CArray<HGrModel> models, cover;
    TerrainRender(t, 0, &models);
    for (HGrModel m : models)
      GrModelCaptureTransforms(m);
    ZonesUpdate(zones, eye, target);
    ZonesRender(zones, 0, dt, 1.0f, frameNumber++, &cover);
    ModelAdvanceTime(dt);
    *drawn = cover.Count();
    GrModelArrayCaptureTransforms(cover.Count(), cover.Ptr());
    GrModelLightZoneSet(cover.Count(), cover.Ptr(), zone);
    for (HGrModel m : cover)
      models.Add(m);
    GrDeviceClear(device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, BACKGROUND);
    GrLightEnable(light);
    GrDeviceRenderModels(device, models.Count(), models.Ptr(), 0);
    GrLightDisable(light);
    GrDeviceReadFrame(device, GR_FORMAT_ARGB_8888, GrDims{W, H}, image.data());
    GrDeviceEndFrame(device);
    return image;
  };
  // The models and their textures load in the background over the first
  // frames; then 1.5 s more while the drawn count settles.
  size_t                drawn = 0, last = ~(size_t)0;
  std::vector<uint32_t> image;
  for (int i = 0, extra = 45; i < 600 && extra; ++i) {
    if (i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    image = frame(1.0f / 30, &drawn);
    extra -= drawn > 0 && drawn == last;
    last = drawn;
  }
  // Clusters and models of levels 1..4 are drawn.
  EXPECT_GT(drawn, 20u);
  WorldViewExpectPicture("hills_zones", image, W, H);
  // Half a sway period on (pi radians at rate 1).
  frame(3.1415927f, &drawn);
  image = frame(1.0f / 30, &drawn);
  WorldViewExpectPicture("hills_zones_sway", image, W, H);

  ZonesDestroy(zones);
  TerrainDestroy(t);
  ModelShutdown();
  HandleClose(light);
  HandleClose(zone);
  HandleClose(device);
  std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// The zones world with its ground, opened through MapOpen as the game
// would: its zone chunk places grass and flowers (level 0, clusters of
// white placeholders) over the terrain, and the map facade's passes draw
// them with the terrain. On this back end (no pixel programs, both stage
// capabilities) each cluster takes a built-in material image over its
// terrain chunk's light map.
TEST_F(WorldViewZones, ZonesWorldGroundCover) {
  HGrDevice device = GrDeviceCreate(0, 0, nullptr);
  ASSERT_TRUE(device) << "no Direct3D 9 device";
  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, W);
  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, H);
  GrDeviceSetMode(device, GR_MODE_WINDOWED);
  ASSERT_TRUE(GrDeviceValidate(device));
  // The map's props read the context's clock.
  TimeContextStart(130000000000000000ull, 1000);
  const WorldgenWorld& w = WorldgenGet("zones");
  for (unsigned stream : {0u, 1u}) {
    std::vector<uint8_t> data = WorldgenRead(std::string("maps/zones") + (stream ? ".bloat" : ".strip"));
    ASSERT_FALSE(data.empty());
    HFile f = FileOpenIdStream(nullptr, w.fileId, stream, FILE_OPEN_WRITE, nullptr);
    ASSERT_TRUE(f);
    ASSERT_TRUE(FileWriteAll(f, data.data(), (uint32_t)data.size()));
    FileClose(f);
  }
  for (const WorldgenTile& tile : kWorldgenTiles) {
    std::vector<uint8_t> data = WorldgenRead(std::string("tiles/") + tile.name + ".dds");
    ASSERT_FALSE(data.empty()) << tile.name;
    HFile f = FileOpenIdStream(nullptr, tile.fileId, 0, FILE_OPEN_WRITE, nullptr);
    ASSERT_TRUE(f);
    ASSERT_TRUE(FileWriteAll(f, data.data(), (uint32_t)data.size()));
    FileClose(f);
  }
  ASSERT_TRUE(MapOpen(WorldgenName(w.fileId).c_str(), nullptr, nullptr));
  // South of the first zone's centre (-1,843, -1,229), 350 units above the
  // highest ground between (the generator's heights: 466 under the eye),
  // looking down into the zone (z is down).
  const GrPoint3 eye{-1843, -2600, 116}, target{-1843, -1500, 1100};
  std::vector<uint32_t> image(W * H, 0);
  for (int i = 0; i < 90; ++i) {
    if (i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 20000, (float)W / H, GR_PERSPECTIVE_VERTICAL);
    GrPoint3 up = {0, 0, -1}, direction;
    MapUpdate(1.0f / 30, eye, target, up, &direction);
    MapFlushTerrain();
    GrTransformLookAt(GR_TRANSFORM_VIEW, eye, target, up);
    MapRenderReflection(1.0f / 30, 0, nullptr);
    CArray<HGrModel> models;
    uint32_t         clear = 0, colour = 0;
    MapRender(1.0f / 30, &models, nullptr, &clear, &colour);
    GrDeviceClear(device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, clear ? colour : BACKGROUND);
    GrDeviceRenderModels(device, models.Count(), models.Ptr(), 0);
    GrDeviceReadFrame(device, GR_FORMAT_ARGB_8888, GrDims{W, H}, image.data());
    GrDeviceEndFrame(device);
  }
  WorldViewExpectPicture("zones_ground_cover", image, W, H);
  MapClose();
  ModelShutdown();
  HandleClose(device);
}

}  // namespace
