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
#include "base/rtl/propctx.h"
#include "base/rtl/time.h"
#include "engine/gr/ddi.h"
#include "engine/gr/gr.h"
#include "engine/gr/img/img.h"
#include "engine/map/map.h"
#include "engine/map/mapvis.h"
#include "engine/map/terrain.h"
#include "engine/map/terrain/trnimport.h"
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

// The sky's shading programs: Wine's d3dx9 assembles the generator's
// sources into the same tokens (comments aside) as the generator's own
// assembler.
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
  for (const char* name : {"kEnvSkyVertexA", "kEnvSkyVertexB", "kEnvSkyPixelA1", "kEnvSkyPixelA2", "kEnvSkyPixelB1",
                           "kEnvSkyPixelB2"}) {
    const std::string base = std::string(OV_SKYPROG_DIR "/") + name;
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
// (copies of the plain files, expanded on load), drawn from three cameras
// (chunk images far, atlas layers near, under the light maps) and then in
// the overlay display mode, every chunk visible.
TEST_F(WorldView, HillsTerrainTextured) {
  Store("outpost");
  ASSERT_TRUE(MapOpen(WorldgenName(WorldgenGet("outpost").fileId).c_str(), nullptr, nullptr));
  std::vector<uint8_t> data = WorldgenRead("terrain/hills.bloat");
  ASSERT_FALSE(data.empty());
  CMsProgress progress;
  MsProgressInit(&progress, nullptr, nullptr);
  TrnTerrain* t = TerrainCreateFromData(MathRect{0, 0, 24576, 24576}, 0, (uint32_t)data.size(), data.data(), L"",
                                        &progress);
  ASSERT_TRUE(t);
  const std::filesystem::path tiles = std::filesystem::temp_directory_path() / "worldview_tiles";
  std::filesystem::remove_all(tiles);
  std::filesystem::create_directories(tiles);
  const char* kTiles[] = {"grass", "rock", "sand", "snow", "mud"};
  for (const char* name : kTiles)
    std::filesystem::copy_file(std::filesystem::path(OV_WORLDGEN_DIR) / "tiles" / (std::string(name) + ".dds"),
                               tiles / (std::string(name) + ".dds"));
  // The hills have 63 tile types: the five tiles in turn.
  std::vector<std::wstring>   names;
  std::vector<const wchar_t*> ptrs;
  for (uint32_t i = 0; i < 63; ++i)
    names.push_back((tiles / (std::string(kTiles[i % 5]) + ".dds")).wstring());
  for (const std::wstring& n : names)
    ptrs.push_back(n.c_str());
  TerrainSetTileTextures(t, (uint32_t)ptrs.size(), ptrs.data());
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
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 40000, (float)W / H, GR_PERSPECTIVE_VERTICAL);
    GrPoint3 up = {0, 0, -1}, direction;
    // The map's update and render pass set up the frame as the game does;
    // only the hills' models are drawn.
    MapUpdate(1.0f / 30, c.eye, c.target, up, &direction);
    GrTransformLookAt(GR_TRANSFORM_VIEW, c.eye, c.target, up);
    CArray<HGrModel> mapModels, models;
    uint32_t         clear = 0, colour = 0;
    MapRender(1.0f / 30, &mapModels, nullptr, &clear, &colour);
    MapVisSetAllVisible();
    for (int i = 0; i < 4; ++i)
      TerrainUpdate(t, c.eye, c.target, 1);
    TerrainFlush(t);
    TerrainUpdate(t, c.eye, c.target, 1);
    TerrainRender(t, 0, &models);
    for (HGrModel m : models)
      GrModelCaptureTransforms(m);
    EXPECT_GT(models.Count(), 8u) << c.picture;
    GrDeviceClear(device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, BACKGROUND);
    GrDeviceRenderModels(device, models.Count(), models.Ptr(), 0);
    std::vector<uint32_t> image(W * H, 0);
    GrDeviceReadFrame(device, GR_FORMAT_ARGB_8888, GrDims{W, H}, image.data());
    GrDeviceEndFrame(device);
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
  TerrainDestroy(t);
  std::filesystem::remove_all(tiles);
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
  // The textures load in the background; the figure draws once they are
  // in (as frames go by in the game), within a few seconds.
  std::vector<uint32_t> first;
  for (int i = 0; i < 500 && !WalkerScene::Covered(first); ++i) {
    if (i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    first = scene.Draw(m, 0);
  }
  ASSERT_GT(WalkerScene::Covered(first), (size_t)W * H / 50) << "the walker never drew";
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
    // Drawn, and with both textures: the limbs' blue stripes and the
    // body's red and tan checker.
    size_t blue = 0, red = 0;
    for (uint32_t q : frames[i]) {
      const int r = q >> 16 & 0xFF, g = q >> 8 & 0xFF, b = q & 0xFF;
      blue += b > r + 80 && b > g + 40;
      red += r > b + 60 && r > g + 40;
    }
    EXPECT_GT(WalkerScene::Covered(frames[i]), (size_t)W * H / 50) << poses[i].picture;
    EXPECT_GT(blue, 500u) << poses[i].picture;
    EXPECT_GT(red, 500u) << poses[i].picture;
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

// The generated house (its collision chunks in its own loose file) with
// its debug views: view 2 (collision layers in translucent blue, the
// ground's outline walls in red, the layers' in green) and view 10 (its two
// sounds: a blue box and the green ring of its range each, seen from close
// by the boxes, the range's wall behind them).
TEST_F(WorldView, HouseDebugViews) {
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
