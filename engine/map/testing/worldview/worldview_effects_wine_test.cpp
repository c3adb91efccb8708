// The coast world through the post-processing chain on a real device: the
// map opened through MapOpen as the game would, drawn from a scripted
// camera at fixed frame times with each screen effect (bloom, tint,
// distortion, motion blur), with a fireworks display over the sea and with
// map overlays on the outpost's ground, and compared with the committed pictures
// (OV_WORLDVIEW_WRITE_PICTURES=1 writes them anew). The random numbers of
// the fireworks are seeded: every run launches the same shells.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/propctx.h"
#include "base/rtl/rand.h"
#include "engine/gr/ddi.h"
#include "engine/gr/gr.h"
#include "engine/map/environment/env.h"
#include "engine/map/environment/envfireworks.h"
#include "engine/map/map.h"
#include "engine/map/mapdata.h"
#include "engine/map/mapoverlay.h"
#include "engine/map/maptest.h"
#include "engine/map/path.h"
#include "engine/map/testing/worldview/worldviewpicture.h"
#include "engine/services/postproc/postproc.h"

namespace {

constexpr uint32_t W = 640, H = 480, BACKGROUND = 0xFF203040;

struct Camera {
  GrPoint3 eye, target;
};
// Over the island's loop; out to sea, up at the fireworks' sky.
constexpr Camera kIsland = {{-3108, -3700, -700}, {-3108, -1300, 0}};
constexpr Camera kSky    = {{0, 0, -600}, {0, -14036, -6000}};

class WorldViewEffects : public testing::Test {
 protected:
  void SetUp() override {
    device = GrDeviceCreate(0, 0, nullptr);
    ASSERT_TRUE(device) << "no Direct3D 9 device";
    GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, W);
    GrDeviceSetMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, H);
    GrDeviceSetMode(device, GR_MODE_WINDOWED);
    ASSERT_TRUE(GrDeviceValidate(device));
    ASSERT_TRUE(PostProcInit()) << "the device takes no post-processing";
    PostProcReset();
    FileDeletePath(kPath, nullptr);
    archive = ArchiveFileOpen(kPath, FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    ASSERT_TRUE(archive);
    FileSetDefaultArchive(archive);
    previous = PropContextGet();
    context  = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(context);
    const char* kFiles[] = {"water/textures/Water/Pattern.tga", "water/textures/Shore/Surf.tga",
                            "water/textures/Shore/Foam.tga",    "env/textures/Env/Ramp0.dds",
                            "env/textures/Env/SkyCloud0.dds",   "env/textures/Env/Sun.dds"};
    for (const char* dir : {"Water", "Shore", "Env"})
      std::filesystem::create_directories(dir);
    for (const char* f : kFiles)
      Copy(f, std::string(f).substr(std::string(f).find('/') + 1 + std::string("textures/").size()));
    for (int i = 0; i < 32; ++i) {
      char name[32];
      snprintf(name, sizeof name, "Water/Noise%02d.tga", i);
      Copy(std::string("water/textures/") + name, name);
    }
    const WorldgenWorld& w = WorldgenGet("coast");
    for (unsigned stream : {0u, 1u}) {
      std::vector<uint8_t> data = WorldgenRead(std::string("maps/bare/coast") + (stream ? ".bloat" : ".strip"));
      ASSERT_FALSE(data.empty());
      HFile f = FileOpenIdStream(nullptr, w.fileId, stream, FILE_OPEN_WRITE, nullptr);
      ASSERT_TRUE(f);
      ASSERT_TRUE(FileWriteAll(f, data.data(), (uint32_t)data.size()));
      FileClose(f);
    }
    ASSERT_TRUE(MapOpen(WorldgenName(w.fileId).c_str(), nullptr, nullptr));
    map = MapDataRequired("worldview");
    ASSERT_TRUE(map && map->environment);
  }
  void TearDown() override {
    if (map)
      EnvStopFireworks(map->environment);
    MapClose();
    PostProcReset();
    PostProcShutdown();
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
  // One frame as the game view draws it: the map's update (whose
  // environment sets post-processing's base look and steps its effects)
  // and passes, then the models drawn through the chain; read back.
  std::vector<uint32_t> Frame(const Camera& c, float elapsed) {
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 40000, (float)W / H, GR_PERSPECTIVE_VERTICAL);
    GrPoint3 up = {0, 0, -1}, direction;
    MapUpdate(elapsed, c.eye, c.target, up, &direction);
    GrTransformLookAt(GR_TRANSFORM_VIEW, c.eye, c.target, up);
    MapRenderReflection(elapsed, 0, nullptr);
    CArray<HGrModel> models;
    uint32_t         clear = 0, colour = 0;
    MapRender(elapsed, &models, nullptr, &clear, &colour);
    PostProcRender(models.Ptr(), models.Count(), nullptr, 0, 1, clear ? colour : BACKGROUND);
    std::vector<uint32_t> image(W * H, 0);
    GrDeviceReadFrame(device, GR_FORMAT_ARGB_8888, GrDims{W, H}, image.data());
    GrDeviceEndFrame(device);
    return image;
  }
  // `frames` frames at 30 a second (the textures load in the first ones);
  // the last one.
  std::vector<uint32_t> Run(const Camera& c, int frames) {
    std::vector<uint32_t> frame;
    for (int i = 0; i < frames; ++i)
      frame = Frame(c, 1.0f / 30);
    return frame;
  }
  static size_t Differs(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i)
      n += (a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF);
    return n;
  }

  static constexpr const wchar_t* kPath = L"worldview_effects.dat";
  HGrDevice    device   = nullptr;
  HArchive     archive  = nullptr;
  PropContext* previous = nullptr;
  PropContext* context  = nullptr;
  MapData*     map      = nullptr;
};

// Each screen effect faded in at once (a fade of 0 s) over the island after
// a second and a half: its picture, and a good part of the frame unlike
// the frame with the environment's base look alone. Motion blur is pictured
// with the camera turning.
TEST_F(WorldViewEffects, ScreenEffectsOverTheIsland) {
  const std::vector<uint32_t> plain = Run(kIsland, 45);
  ASSERT_TRUE(PostProcIsInitialised());
  WorldViewExpectPicture("effects_plain", plain, W, H);
  const uint8_t blue[3] = {200, 80, 40};  // blue, green, red
  struct Effect {
    const char* name;
    void (*set)(const uint8_t* colour);
  };
  const Effect effects[] = {
      {"effects_bloom", [](const uint8_t*) { PostProcSetEffectBloom(1.0f); }},
      {"effects_tint", [](const uint8_t* c) { PostProcSetEffectTint(0.6f, c, 0.3f); }},
      {"effects_distortion", [](const uint8_t*) { PostProcSetEffectDistortion(0.03f, 4, 1); }},
  };
  for (const Effect& e : effects) {
    PostProcReset();
    PostProcEffectFadeIn(0);
    e.set(blue);
    const std::vector<uint32_t> frame = Run(kIsland, 45);
    WorldViewExpectPicture(e.name, frame, W, H);
    EXPECT_GT(Differs(frame, plain), (size_t)W * H / 10) << e.name;
  }
  PostProcReset();
  PostProcEffectFadeIn(0);
  PostProcSetEffectMotionBlur(0.8f, 1.02f);
  Run(kIsland, 30);
  std::vector<uint32_t> blurred;
  for (int i = 1; i <= 15; ++i)
    blurred = Frame(Camera{kIsland.eye, {kIsland.target.x + 60.0f * i, kIsland.target.y, 0}}, 1.0f / 30);
  WorldViewExpectPicture("effects_motionblur", blurred, W, H);
  EXPECT_GT(Differs(blurred, plain), (size_t)W * H / 10);
}

// With the fireworks started (seeded) over the coast, the sky a second and
// a half on, when the first shells have burst. Then map overlays on the
// outpost's dry blank ground (the coast's lies under its water): a rotating
// circle and a rectangle turned an eighth of the way round, each with a
// ring texture, drawn through the chain at a fixed list time; without them
// the frame differs where they lay.
TEST_F(WorldViewEffects, FireworksAndOverlays) {
  RandSeed(103, 7);
  srand(103);
  EnvStartFireworks(map->environment, L"Env/Sun.dds", L"Env/Sun.dds", L"Env/Sun.dds", L"Env/Sun.dds",
                    L"Env/Ramp0.dds", nullptr, 0);
  ASSERT_TRUE(map->environment->fireworks);
  const std::vector<uint32_t> sky = Run(kSky, 45);
  WorldViewExpectPicture("effects_fireworks", sky, W, H);
  EXPECT_GT(EnvFireworksLiveObjects(), 0u);
  EnvStopFireworks(map->environment);

  const WorldgenWorld& w = WorldgenGet("outpost");
  for (unsigned stream : {0u, 1u}) {
    std::vector<uint8_t> data = WorldgenRead(std::string("maps/bare/outpost") + (stream ? ".bloat" : ".strip"));
    ASSERT_FALSE(data.empty());
    HFile f = FileOpenIdStream(nullptr, w.fileId, stream, FILE_OPEN_WRITE, nullptr);
    ASSERT_TRUE(f);
    ASSERT_TRUE(FileWriteAll(f, data.data(), (uint32_t)data.size()));
    FileClose(f);
  }
  ASSERT_TRUE(MapOpen(WorldgenName(w.fileId).c_str(), nullptr, nullptr));
  map = MapDataRequired("worldview");
  ASSERT_TRUE(map);
  std::vector<uint32_t> ring(64 * 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const int d2 = (x - 32) * (x - 32) + (y - 32) * (y - 32);
      ring[y * 64 + x] = d2 < 30 * 30 && d2 > 22 * 22 ? 0xFFFF8020 : (x < 8 ? 0xC020C0FF : 0x00000000);
    }
  const void* bits    = ring.data();
  HGrTexture  texture = GrTextureCreate(&bits, GR_FORMAT_ARGB_8888, GrDims{64, 64}, 1, GR_TEXTURE_NO_MIPS);
  ASSERT_TRUE(texture);
  const Camera   ground = {{0, -1500, -700}, {0, 300, 0}};
  const uint32_t rotate = MAP_OVERLAY_LAYER_ROTATE;
  HMapOverlay    circle = MapOverlayCreate(250, 1, &texture, &rotate);
  HMapOverlay    rect   = MapOverlayCreateRect(MathRect{-300, -150, 300, 150}, 1, &texture, nullptr);
  ASSERT_TRUE(circle && rect);
  MapOverlaySetPosition(circle, PathPoint{-350, 0, 0, 0}, GrPoint2{0, 1});
  MapOverlaySetPosition(rect, PathPoint{400, 300, 0, 0}, GrPoint2{0.7071068f, 0.7071068f});
  Run(ground, 45);
  std::vector<uint32_t> overlays;
  for (int i = 0; i < 3; ++i)
    overlays = Frame(ground, 0);
  WorldViewExpectPicture("effects_overlays", overlays, W, H);
  MapOverlayDestroy(circle);
  MapOverlayDestroy(rect);
  HandleRelease(texture);
  std::vector<uint32_t> without;
  for (int i = 0; i < 3; ++i)
    without = Frame(ground, 0);
  EXPECT_GT(Differs(overlays, without), (size_t)2000);
}

}  // namespace
