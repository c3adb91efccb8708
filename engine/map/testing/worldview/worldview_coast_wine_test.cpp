// The coast world's water on a real device: the map opened through
// MapOpen as the game would, with worldgen's water, surf and sky textures
// as loose files; the facade's update, reflection and render passes drawn
// from scripted cameras and compared with the committed pictures
// (OV_WORLDVIEW_WRITE_PICTURES=1 writes them anew).
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/propctx.h"
#include "engine/gr/ddi.h"
#include "engine/gr/gr.h"
#include "engine/map/map.h"
#include "engine/map/mapdata.h"
#include "engine/map/mapkinds.h"
#include "engine/map/mapvis.h"
#include "engine/map/maptest.h"
#include "engine/map/water.h"
#include "engine/map/shore/shore.h"
#include "engine/map/testing/worldview/worldviewpicture.h"
#include "ov/ui/testing/uipicture.h"

namespace {

constexpr uint32_t W = 640, H = 480, BACKGROUND = 0xFF203040;

struct Camera {
  GrPoint3 eye, target;
};
// Over the island's loop, and along the west shore.
constexpr Camera kIsland = {{-3108, -3700, -700}, {-3108, -1300, 0}};
constexpr Camera kBay    = {{-3900, -300, -600}, {-3900, 1300, 0}};

class WorldViewCoast : public testing::Test {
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
    // The textures the coast names, as loose files.
    const struct {
      const char *from, *to;
    } kFiles[] = {{"water/textures/Water/Pattern.tga", "Water/Pattern.tga"},
                  {"water/textures/Shore/Surf.tga", "Shore/Surf.tga"},
                  {"water/textures/Shore/Foam.tga", "Shore/Foam.tga"},
                  {"env/textures/Env/Ramp0.dds", "Env/Ramp0.dds"},
                  {"env/textures/Env/SkyCloud0.dds", "Env/SkyCloud0.dds"},
                  {"env/textures/Env/Sun.dds", "Env/Sun.dds"}};
    for (const char* dir : {"Water", "Shore", "Env"})
      std::filesystem::create_directories(dir);
    for (const auto& f : kFiles)
      Copy(f.from, f.to);
    for (int i = 0; i < 32; ++i) {
      char name[32];
      snprintf(name, sizeof name, "Water/Noise%02d.tga", i);
      Copy(std::string("water/textures/") + name, name);
    }
    // The coast without its terrain chunk: water, surf and sky over the
    // blank ground.
    const WorldgenWorld& w = WorldgenGet("coast");
    for (unsigned stream : {0u, 1u}) {
      std::vector<uint8_t> data = WorldgenRead(std::string("maps/bare/coast") + (stream ? ".bloat" : ".strip"));
      ASSERT_FALSE(data.empty());
      HFile f = FileOpenIdStream(nullptr, w.fileId, stream, FILE_OPEN_WRITE, nullptr);
      ASSERT_TRUE(f);
      ASSERT_TRUE(FileWriteAll(f, data.data(), (uint32_t)data.size()));
      FileClose(f);
    }
    // The water's animation is shared by every map of the program: each
    // case starts from the same state, whichever ran before.
    *MapWaterGetAnimation() = MapWaterAnimation{};
    ASSERT_TRUE(MapOpen(WorldgenName(w.fileId).c_str(), nullptr, nullptr));
    map = MapDataRequired("worldview");
    ASSERT_TRUE(map && map->water && map->shore);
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
    for (const char* dir : {"Water", "Shore", "Env"})
      std::filesystem::remove_all(dir);
  }
  static void Copy(const std::string& from, const std::string& to) {
    const std::vector<uint8_t> data = WorldgenRead(from);
    ASSERT_FALSE(data.empty()) << from;
    std::ofstream(to, std::ios::binary).write((const char*)data.data(), (std::streamsize)data.size());
  }
  // One frame as the game view draws it (update, reflection pass, main
  // pass) after `elapsed` seconds, read back.
  std::vector<uint32_t> Frame(const Camera& c, float elapsed) {
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 40000, (float)W / H, GR_PERSPECTIVE_VERTICAL);
    GrPoint3 up = {0, 0, -1}, direction;
    MapUpdate(elapsed, c.eye, c.target, up, &direction);
    // The game's path: the visibility grid from the coast's data decides
    // what is seen and whether the water reflects (no override).
    EXPECT_TRUE(map->renderFlags & MAP_RENDER_REFLECTION);
    GrTransformLookAt(GR_TRANSFORM_VIEW, c.eye, c.target, up);
    MapRenderReflection(elapsed, 0, nullptr);
    CArray<HGrModel> models;
    uint32_t         clear = 0, colour = 0;
    MapRender(elapsed, &models, nullptr, &clear, &colour);
    GrDeviceClear(device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, clear ? colour : BACKGROUND);
    GrDeviceRenderModels(device, models.Count(), models.Ptr(), 0);
    std::vector<uint32_t> image(W * H, 0);
    GrDeviceReadFrame(device, GR_FORMAT_ARGB_8888, GrDims{W, H}, image.data());
    GrDeviceEndFrame(device);
    return image;
  }
  // Frames at 30 a second while the textures load in the background; the
  // last one.
  std::vector<uint32_t> Settle(const Camera& c) {
    std::vector<uint32_t> frame;
    for (int i = 0; i < 40; ++i) {
      if (i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      frame = Frame(c, 1.0f / 30);
    }
    return frame;
  }
  static void ExpectPicture(const char* name, const std::vector<uint32_t>& frame) {
    WorldViewExpectPicture(name, frame, W, H);
  }
  // Pixels of the lower half (the water) that differ between two frames.
  static size_t LowerDiffers(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    size_t n = 0;
    for (size_t i = (size_t)W * H / 2; i < a.size(); ++i)
      n += (a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF);
    return n;
  }

  static constexpr const wchar_t* kPath = L"worldview_coast.dat";
  HGrDevice    device   = nullptr;
  HArchive     archive  = nullptr;
  PropContext* previous = nullptr;
  PropContext* context  = nullptr;
  MapData*     map      = nullptr;
};

// The best technique the device takes (of 0 to 2) from two cameras: the
// reflection pass runs (the environment's flag is set) into the water's
// target and the water draws with it. Then technique 0 (the others
// dropped, as a device refusing them would): no reflection target, no
// reflection pass, the pattern alone.
TEST_F(WorldViewCoast, WaterAtTheDeviceTechniqueAndAtTechniqueZero) {
  // The program techniques (3 and 4) have their own case below: here the
  // device chooses among the others.
  map->water->supported[3] = map->water->supported[4] = 0;
  const std::vector<uint32_t> island = Settle(kIsland);
  const uint32_t              device_technique = map->water->m_technique;
  printf("The device's water technique: %u\n", device_technique);
  EXPECT_GE(device_technique, 1u);
  EXPECT_LE(device_technique, 2u);
  EXPECT_TRUE(map->water->reflection);
  EXPECT_TRUE(EnvGetReflectionFlag(map->environment));
  ExpectPicture("coast_water", island);
  const std::vector<uint32_t> bay = Settle(kBay);
  EXPECT_EQ(device_technique, map->water->m_technique);
  ExpectPicture("coast_bay", bay);

  for (uint32_t t = 1; t < WATER_TECHNIQUES; ++t)
    map->water->supported[t] = 0;
  MapWaterSetPatternTexture(map->water, map->water->patternName.c_str());  // rebuilt on the next frame
  const std::vector<uint32_t> island0 = Settle(kIsland);
  EXPECT_EQ(0u, map->water->m_technique);
  EXPECT_FALSE(map->water->reflection);
  EXPECT_FALSE(EnvGetReflectionFlag(map->environment));
  ExpectPicture("coast_water_t0", island0);
  EXPECT_GT(LowerDiffers(island, island0), (size_t)W * H / 20);
  const std::vector<uint32_t> bay0 = Settle(kBay);
  ExpectPicture("coast_bay_t0", bay0);
  // Water is drawn: the lower half is not the haze colour that clears the
  // frame.
  for (const std::vector<uint32_t>* f : {&island, &bay, &island0, &bay0}) {
    size_t haze = 0;
    for (size_t i = (size_t)W * H / 2; i < f->size(); ++i)
      haze += ((*f)[i] & 0xFFFFFF) == ((*f)[0] & 0xFFFFFF);
    EXPECT_LT(haze, (size_t)W * H / 4);
  }
}

// The coast asks for technique 4 (a Fresnel factor and a specular
// intensity). This back end reports no program materials, so techniques 3
// and 4 draw with the built-in image (technique 3's pass: the reflection
// displaced by the perturbation, darkened by the Fresnel term, under the
// pattern), its constants bound by the back end. The device takes 4, then,
// with 4 dropped, 3.
TEST_F(WorldViewCoast, WaterWithThePrograms) {
  const std::vector<uint32_t> four = Settle(kIsland);
  ASSERT_EQ(4u, map->water->m_technique) << "the device refused the water's programs";
  EXPECT_TRUE(map->water->reflection);
  EXPECT_TRUE(EnvGetReflectionFlag(map->environment));
  ExpectPicture("coast_water_t4", four);

  map->water->supported[4] = 0;
  MapWaterSetPatternTexture(map->water, map->water->patternName.c_str());  // rebuilt on the next frame
  const std::vector<uint32_t> three = Settle(kIsland);
  ASSERT_EQ(3u, map->water->m_technique);
  ExpectPicture("coast_water_t3", three);
  // Both draw the water: the lower half is not the haze colour that clears
  // the frame.
  for (const std::vector<uint32_t>* f : {&four, &three}) {
    size_t haze = 0;
    for (size_t i = (size_t)W * H / 2; i < f->size(); ++i)
      haze += ((*f)[i] & 0xFFFFFF) == ((*f)[0] & 0xFFFFFF);
    EXPECT_LT(haze, (size_t)W * H / 4);
  }
}

// The surf over the island's loop at three phases of its wave (a period
// of 4 s): the wave climbs and fades. Each picture differs from the frame
// without the shore and from the other phases.
TEST_F(WorldViewCoast, SurfAtThreePhases) {
  Settle(kIsland);
  Shore* const shore = map->shore;
  map->shore         = nullptr;
  const std::vector<uint32_t> bare = Frame(kIsland, 0);
  map->shore = shore;
  std::vector<std::vector<uint32_t>> phases;
  for (double t : {0.4, 1.6, 3.0}) {
    shore->time = t;
    phases.push_back(Frame(kIsland, 0));
    char name[32];
    snprintf(name, sizeof name, "coast_surf_%d", (int)phases.size());
    ExpectPicture(name, phases.back());
    EXPECT_GT(LowerDiffers(phases.back(), bare), (size_t)1000) << name;
  }
  EXPECT_GT(LowerDiffers(phases[0], phases[1]), (size_t)300);
  EXPECT_GT(LowerDiffers(phases[1], phases[2]), (size_t)300);
}

}  // namespace
