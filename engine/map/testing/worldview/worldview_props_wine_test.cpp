// The props on the hills: the generator's house, trees, rock and door
// (tools/worldgen/chunks/props.py, loose model files with the tile
// textures as theirs) placed on the generator's hills terrain through a
// stripped props chunk, expanded and imported as a map's would be, culled,
// made and drawn by the props' passes, and compared with the committed
// pictures.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/propctx.h"
#include "base/rtl/time.h"
#include "engine/gr/ddi.h"
#include "engine/gr/gr.h"
#include "engine/map/map.h"
#include "engine/map/mapvis.h"
#include "engine/map/maptest.h"
#include "engine/map/props.h"
#include "engine/map/terrain.h"
#include "engine/map/terrain/trntex.h"
#include "engine/model/model.h"
#include "engine/map/testing/worldview/worldviewpicture.h"
#include "ov/ui/testing/uipicture.h"

namespace {

// The window's metrics, the projection's aspect, the read-back buffer and the picture comparison
// all use W and H, so they must change together, along with the committed pictures.
constexpr uint32_t W = 640, H = 480, BACKGROUND = 0xFF203040;

// Appends the low 16 bits, low byte first, and drops anything above them: 40 becomes 0x28, 0x00.
void Put16(std::vector<uint8_t>* b, uint32_t v) {
  b->push_back((uint8_t)v);
  b->push_back((uint8_t)(v >> 8));
}
// Copies the float's bytes as they lie in memory, which on this little-endian platform is the same
// order Put16 writes: 1.0f becomes 00 00 80 3F.
void PutF(std::vector<uint8_t>* b, float v) {
  uint8_t x[4];
  memcpy(x, &v, 4);
  b->insert(b->end(), x, x + 4);
}

// One row of the test's layout. It has no height, because z is taken from the terrain when the
// record is written; yaw and scale go into the chunk as raw bytes.
struct Place {
  uint16_t model;  // index in the string pack
  float    x, y;
  uint8_t  yaw, scale;
};

void ExpectPicture(const char* name, const std::vector<uint32_t>& frame) {
  WorldViewExpectPicture(name, frame, W, H);
}

// Gives the test a fresh default archive and a property context of its own. The device, terrain
// and props belong to the test body, which must release them before TearDown destroys that
// context.
class WorldViewProps : public testing::Test {
 protected:
  void SetUp() override {
    // A run that was cut short leaves its archive behind; deleting it first keeps old contents out
    // of this one.
    FileDeletePath(kPath, nullptr);
    archive = ArchiveFileOpen(kPath, FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    ASSERT_TRUE(archive);
    FileSetDefaultArchive(archive);
    previous = PropContextGet();
    context  = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(context);
  }
  void TearDown() override {
    // The previous context becomes current again before this one is destroyed, so the current
    // context is never a destroyed one. The default archive below is likewise unset before it is
    // closed.
    PropContextSet(previous);
    PropContextDestroy(context);
    FileSetDefaultArchive(nullptr);
    FileClose(archive);
    FileDeletePath(kPath, nullptr);
  }
  static constexpr const wchar_t* kPath = L"worldview_props.dat";
  HArchive     archive  = nullptr;
  PropContext* previous = nullptr;
  PropContext* context  = nullptr;
};

TEST_F(WorldViewProps, HouseTreesAndDoorOnTheHills) {
  HGrDevice device = GrDeviceCreate(0, 0, nullptr);
  ASSERT_TRUE(device) << "no Direct3D 9 device";
  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, W);
  GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, H);
  GrDeviceSetMode(device, GR_MODE_WINDOWED);
  ASSERT_TRUE(GrDeviceValidate(device));
  // The context's clock and one sun in a zone of its own.
  TimeContextStart(130000000000000000ull, 1000);
  const uint8_t ambient[3] = {90, 90, 100}, sun[3] = {255, 245, 230};
  // The sun reaches the props through this zone: each frame puts their models in it before
  // drawing. The terrain's models are not put in it here.
  HGrLightZone  zone  = GrLightZoneCreate(LIGHT_ZONE_EXCLUSIVE);
  HGrLight      light = GrLightCreateInZone(zone, GR_LIGHT_DIRECTIONAL, ambient, 1.0f);
  GrLightSetDirection(light, GrPoint3{0.5f, 0.6f, 0.62f}, false);
  GrLightSetColor(light, sun, 1.0f);

  // The hills, with the five tiles in turn over their 63 types.
  std::vector<uint8_t> data = WorldgenRead("terrain/hills.bloat");
  ASSERT_FALSE(data.empty());
  CMsProgress progress;
  MsProgressInit(&progress, nullptr, nullptr);
  // Terrain and props share this rectangle, so their coordinates agree; the house at 12288, 12288
  // stands in its middle.
  const MathRect rect{0, 0, 24576, 24576};
  TrnTerrain*    t = TerrainCreateFromData(rect, 0, (uint32_t)data.size(), data.data(), L"", &progress);
  ASSERT_TRUE(t);
  const std::filesystem::path dir = std::filesystem::absolute("worldview_props");
  // copy_file fails when its target exists, so a directory left from an earlier run has to go
  // first.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "tiles");
  const std::filesystem::path gen(OV_WORLDGEN_DIR);
  const char*                 kTiles[] = {"grass", "rock", "sand", "snow", "mud"};
  std::vector<std::wstring>   tiles;
  for (const char* name : kTiles) {
    std::filesystem::copy_file(gen / "tiles" / (std::string(name) + ".dds"), dir / "tiles" / (std::string(name) + ".dds"));
    tiles.push_back((dir / "tiles" / (std::string(name) + ".dds")).wstring());
  }
  // The pointers are taken only once tiles is full, since a later push_back could move the strings
  // and leave them dangling. Type 0 gets grass, type 5 grass again, type 62 sand (62 % 5 = 2).
  std::vector<const wchar_t*> tilePtrs;
  for (uint32_t i = 0; i < 63; ++i)
    tilePtrs.push_back(tiles[i % 5].c_str());
  TerrainSetTileTextures(t, (uint32_t)tilePtrs.size(), tilePtrs.data());
  // The models, and tiles as their textures.
  for (const char* m : {"house.mdl", "tree.mdl", "rock.mdl", "door.mdl"})
    std::filesystem::copy_file(gen / "models" / "props" / m, dir / m);
  for (auto [texture, tile] : {std::pair{"house.dds", "sand"}, {"tree.dds", "grass"}, {"rock.dds", "rock"},
                              {"door.dds", "mud"}})
    std::filesystem::copy_file(gen / "tiles" / (std::string(tile) + ".dds"), dir / texture);
  // Each path is followed by a null and the list by one more, because the pack is passed as a bare
  // pointer without a length. The order sets the indices in Place::model: house 0, tree 1, rock 2,
  // door 3.
  std::wstring pack;
  for (const char* m : {"house.mdl", "tree.mdl", "rock.mdl", "door.mdl"}) {
    pack += (dir / m).wstring();
    pack.push_back(0);
  }
  pack.push_back(0);

  // The stripped chunk: a house, four trees, a rock and a door before the
  // house, standing on the ground.
  const Place places[] = {{0, 12288, 12288, 0, 128},  {1, 11800, 12500, 0, 128}, {1, 12750, 12450, 0, 160},
                          {1, 11900, 11900, 0, 100},  {1, 12700, 12000, 0, 128}, {2, 12100, 11700, 40, 200},
                          {3, 12288, 11950, 0, 128}};
  std::vector<uint8_t> strip;
  for (uint8_t b : {0x92, 0x33, 0x58, 0x39, 17})
    strip.push_back(b);
  strip.push_back(0);
  Put16(&strip, (uint32_t)std::size(places));
  for (const Place& p : places) {
    float z = 0;
    // The height comes from the terrain under a circle of radius 60 about the prop, so the props
    // follow the hills if those change.
    ASSERT_TRUE(TerrainQueryAltitude(t, TrnCircle{p.x, p.y, 60}, &z, nullptr));
    // A record takes 20 bytes: 2 for the model, 12 for the position and 6 single bytes, with yaw
    // and scale third and fourth among those.
    Put16(&strip, p.model);
    PutF(&strip, p.x), PutF(&strip, p.y), PutF(&strip, z);
    for (uint8_t b : {(uint8_t)0, (uint8_t)0, p.yaw, p.scale, (uint8_t)0, (uint8_t)0})
      strip.push_back(b);
  }
  // The 6 is the door's zero-based row in places, and PropsFindById must give it back below;
  // reordering the table means changing both.
  strip.push_back(4), Put16(&strip, 1), Put16(&strip, 40), Put16(&strip, 6);  // the door has id 40
  strip.push_back(255);
  CArray<uint8_t> bloat;
  ASSERT_TRUE(PropsBloat((uint32_t)strip.size(), strip.data(), pack.c_str(), &progress, &bloat));
  Props* props = PropsCreateFromData(rect, bloat.Count(), bloat.Ptr(), pack.c_str(), false);
  ASSERT_TRUE(props);
  EXPECT_EQ(6, PropsFindById(props, 40));
  // The props stay solid (the fade has tests of its own).
  PropsEnableOcclusionFade(props, false);

  // Up is negative z, so ground - 700 puts a camera 700 above this spot.
  float ground = 0;
  ASSERT_TRUE(TerrainQueryAltitude(t, TrnCircle{12288, 11400, 60}, &ground, nullptr));
  struct Camera {
    const char* picture;
    GrPoint3    eye, target;
  };
  const Camera cameras[] = {
      {"hills_props", {12288, 10600, ground - 700}, {12288, 12300, ground - 200}},
      {"hills_props_door", {12700, 11400, ground - 300}, {12288, 11950, ground - 150}},
  };
  // Runs on across both cameras, so no two frames of the test share a number.
  uint32_t frameNumber = 1;
  for (const Camera& c : cameras) {
    std::vector<uint32_t> image(W * H, 0);
    // The models and their textures load in the background over the first
    // frames; then 1.5 s more while the new models fade in.
    size_t drawn = 0;
    // extra falls only in passes that follow one with seven or more prop models. If pass 20 is the
    // first such, passes 21 to 65 count it down from 45 to 0, and pass 65 is still drawn. The
    // limit of 600 ends the wait if the models never come.
    for (int i = 0, extra = 45; i < 600 && extra; ++i) {
      // The sleep gives background loading real time; the animation steps by a fixed 1/30 s
      // however long a pass takes.
      if (i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      extra -= drawn >= 7;
      GrTransformIdentity(GR_TRANSFORM_PROJECTION);
      GrTransformIdentity(GR_TRANSFORM_VIEW);
      GrTransformIdentity(GR_TRANSFORM_WORLD);
      GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 40000, (float)W / H, GR_PERSPECTIVE_VERTICAL);
      GrTransformLookAt(GR_TRANSFORM_VIEW, c.eye, c.target, GrPoint3{0, 0, -1});
      MapVisSetAllVisible();
      for (int k = 0; k < 4; ++k)
        TerrainUpdate(t, c.eye, c.target, 1);
      TerrainFlush(t);
      TerrainUpdate(t, c.eye, c.target, 1);
      // The props' models are kept apart until they have been counted and put in the sun's zone,
      // then join the terrain's for a single draw call.
      CArray<HGrModel> models, propModels;
      TerrainRender(t, 0, &models);
      for (HGrModel m : models)
        GrModelCaptureTransforms(m);
      PropsUpdate(props, c.eye, c.target, 40000);
      PropsRender(props, 0, 1.0f / 30, frameNumber++, &propModels, nullptr);
      ModelAdvanceTime(1.0f / 30);
      drawn = propModels.Count();
      GrModelArrayCaptureTransforms(propModels.Count(), propModels.Ptr());
      GrModelLightZoneSet(propModels.Count(), propModels.Ptr(), zone);
      for (HGrModel m : propModels)
        models.Add(m);
      GrDeviceClear(device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, BACKGROUND);
      GrLightEnable(light);
      GrDeviceRenderModels(device, models.Count(), models.Ptr(), 0);
      GrLightDisable(light);
      // Each pass overwrites image, so the comparison sees the last frame drawn. It is read back
      // before the frame is ended.
      GrDeviceReadFrame(device, GR_FORMAT_ARGB_8888, GrDims{W, H}, image.data());
      GrDeviceEndFrame(device);
    }
    // Seven is the number of rows in places. As an EXPECT it lets the second camera and the
    // clean-up still run after a failure.
    EXPECT_GE(drawn, 7u) << c.picture;
    ExpectPicture(c.picture, image);
  }
  // Released in reverse order of making: the props before the terrain they stand on, the light
  // before its zone, and the device after everything made on it.
  PropsDestroy(props);
  TerrainDestroy(t);
  ModelShutdown();
  HandleClose(light);
  HandleClose(zone);
  HandleClose(device);
  std::filesystem::remove_all(dir);
}

}  // namespace
