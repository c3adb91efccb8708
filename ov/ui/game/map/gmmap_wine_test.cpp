// The continent renderer under Wine through the Direct3D 9 back end: world 0
// from the world-map pack's tiles (tools/worldgen/gen_worldmap.py) in a
// temporary archive, an explored patch fading the satellite overview, a
// travel marker beside the player; drawn at the zoom blends 1, 0.5 and 0
// and compared with the committed pictures (testdata/gmmap-*.bmp; written
// again with OV_GMMAP_WRITE_PICTURES=1 after looking at them).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "base/rtl/exe/file.h"
#include "engine/gr/dx9/testing/dxwindow.h"
#include "ov/agentview/avapi.h"
#include "ov/char/cli/charmap.h"
#include "ov/ui/game/map/gmmap.h"
#include "ov/ui/game/map/gmmapview.h"

namespace {
CharCliMapDims   s_dims{256, 512};  // world 0: S x 8 / 4 blocks across, S x 16 / 4 down
CArray<uint32_t> s_bits;
}  // namespace

// The neighbours the test stands in for: the exploration bitmap, no
// footprints, no faction (world 0 has no frontier).
CharCliMapDims          CharCliGetMapDims() { return s_dims; }
const CArray<uint32_t>& CharCliGetMapBits() { return s_bits; }
const uint16_t*         AvGetFootprintGrid(uint32_t* width, uint32_t* height) {
  *width = *height = 0;
  return nullptr;
}
uint32_t GmMapGetFactionControl(uint32_t) { return GM_MAP_NO_FACTION; }

namespace {

constexpr uint32_t W = 640, H = 480;
constexpr MathRect kView = {2048, 1024, 3584, 2176};  // 1,536 x 1,152 units, the window's 4:3

std::vector<uint8_t> ReadAll(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// 24-bit BMP of ARGB pixels (rows top first in memory).
void WriteBmp(const std::filesystem::path& p, const std::vector<uint32_t>& px) {
  const uint32_t row = W * 3, size = 54 + row * H;
  std::vector<uint8_t> out(size, 0);
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&out[at], &v, 4); };
  out[0] = 'B', out[1] = 'M';
  put32(2, size), put32(10, 54), put32(14, 40), put32(18, W), put32(22, H);
  out[26] = 1, out[28] = 24;
  put32(34, row * H);
  for (uint32_t y = 0; y < H; ++y)
    for (uint32_t x = 0; x < W; ++x) {
      const uint32_t c = px[(H - 1 - y) * W + x];
      uint8_t*       d = &out[54 + y * row + x * 3];
      d[0] = (uint8_t)c, d[1] = (uint8_t)(c >> 8), d[2] = (uint8_t)(c >> 16);
    }
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), out.size());
}

std::vector<uint32_t> ReadBmp(const std::filesystem::path& p) {
  const std::vector<uint8_t> in = ReadAll(p);
  if (in.size() != 54 + W * 3 * H)
    return {};
  std::vector<uint32_t> px(W * H);
  for (uint32_t y = 0; y < H; ++y)
    for (uint32_t x = 0; x < W; ++x) {
      const uint8_t* s           = &in[54 + y * W * 3 + x * 3];
      px[(H - 1 - y) * W + x] = 0xFF000000u | s[2] << 16 | s[1] << 8 | s[0];
    }
  return px;
}

struct GmMapWine : DxWindowFixture {
  std::filesystem::path dir;
  HArchive              archive = nullptr;

  void SetUp() override {
    DxWindowFixture::SetUp();
    dir = std::filesystem::temp_directory_path() / ("ov_gmmap_wine_" + std::to_string((uintptr_t)this));
    std::filesystem::create_directories(dir);
    unsigned error = 0;
    archive = ArchiveFileOpen((dir / "map.dat").wstring().c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error, nullptr);
    ASSERT_TRUE(archive) << error;
    FileSetDefaultArchive(archive);
    // The world-map pack's files: every file id from 3,300,000 on
    // and the layers' own.
    const std::vector<uint8_t> pack = ReadAll(OV_WORLDGEN_DIR "/worldmap.pak");
    ASSERT_GE(pack.size(), 8u);
    ASSERT_EQ(0, std::memcmp(pack.data(), "OVUP", 4));
    uint32_t count = 0, stored = 0;
    std::memcpy(&count, pack.data() + 4, 4);
    size_t at = 8;
    for (uint32_t i = 0; i < count && at + 8 <= pack.size(); ++i) {
      uint32_t id = 0, bytes = 0;
      std::memcpy(&id, pack.data() + at, 4);
      std::memcpy(&bytes, pack.data() + at + 4, 4);
      const bool mapFile = (id >= 3300000 && id < 3400000) || id == 72168 || id == 72304 || id == 78880 ||
                           id == 78881 || id == 111829 || id == 66630 || id == 52024;
      if (mapFile) {
        HFile f = FileOpenIdStream(archive, id, 0, FILE_OPEN_WRITE, nullptr);
        ASSERT_TRUE(f) << id;
        ASSERT_TRUE(FileWriteAll(f, pack.data() + at + 8, bytes));
        FileClose(f);
        ++stored;
      }
      at += 8 + bytes;
    }
    ASSERT_GT(stored, 600u);
    // An explored disc of blocks around (88, 48), inside the view.
    s_bits.SetCount(s_dims.width / 32 * s_dims.height);
    for (uint32_t& w : s_bits)
      w = 0;
    for (int y = 28; y <= 68; ++y)
      for (int x = 66; x <= 110; ++x)
        if ((x - 88) * (x - 88) + (y - 48) * (y - 48) <= 17 * 17)
          s_bits[y * (s_dims.width / 32) + x / 32] |= 1u << (x % 32);
  }
  void TearDown() override {
    FileSetDefaultArchive(nullptr);
    HandleRelease(archive);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    DxWindowFixture::TearDown();
  }

  // Frames until the files are in and the tiles' alpha written.
  std::vector<uint32_t> Draw(CGmMapView& view, unsigned frames) {
    std::vector<uint32_t> image;
    for (unsigned i = 0; i < frames; ++i) {
      view.Update(1.0f / 60);
      view.SetRenderRect(kView);
      GrDeviceClear(device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, 0xFF000000);
      view.Render();
      view.RenderMarker();
      if (i + 1 == frames)
        image = ReadFrame();
      GrDeviceEndFrame(device);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return image;
  }

  void Expect(const char* name, const std::vector<uint32_t>& image) {
    const std::filesystem::path committed = std::filesystem::path(OV_GMMAP_PICTURES) / (std::string(name) + ".bmp");
    const char* write = getenv("OV_GMMAP_WRITE_PICTURES");
    if (write && !strcmp(write, "1")) {
      WriteBmp(committed, image);
      return;
    }
    const std::vector<uint32_t> want = ReadBmp(committed);
    ASSERT_EQ(want.size(), image.size()) << committed;
    double   sum      = 0;
    uint32_t outliers = 0;
    for (size_t i = 0; i < image.size(); ++i) {
      int d = 0;
      for (int s = 0; s < 24; s += 8)
        d = std::max(d, std::abs((int)(image[i] >> s & 0xFF) - (int)(want[i] >> s & 0xFF)));
      sum += d;
      outliers += d > 24;
    }
    EXPECT_LE(sum / image.size(), 3.0) << name;
    EXPECT_LE(outliers, image.size() / 50) << name;
  }
};

TEST_F(GmMapWine, WorldZeroAtThreeBlends) {
  CGmMapView view(0, GM_MAP_VIEW_WORLD_MAP);
  view.SetTransparency(1);
  view.SetAmount(1);
  view.SetMissionRect(2400, 1300, 3100, 1800);
  view.SetPlayerPosition(2700, 1500);
  view.SetMarkers(3, 3300, 1700, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity());
  view.SetRenderRect(kView);
  view.SetViewRect(kView);
  // A window of 4 x 4 chunks from (4, 2); (5, 2), (6, 2), (4, 3), (5, 3),
  // (4, 5) and (6, 5) have files and became models at once; the device drew
  // their material.
  EXPECT_EQ(view.Chunks().Count(), 16u);
  uint32_t models = 0;
  for (int32_t y = 2; y < 6; ++y)
    for (int32_t x = 4; x < 8; ++x)
      if (const CGmMapChunk* c = view.Chunks().Find(x, y))
        models += c->model != nullptr;
  EXPECT_EQ(models, 6u);
  EXPECT_EQ(view.Chunks().MaterialFlags(), (uint32_t)GM_MAP_MATERIALS_ACCEPTED);
  const std::vector<uint32_t> detail = Draw(view, 90);
  EXPECT_EQ(view.LastBatchStarts().Count(), 4u);  // parchment, chunks, tiled overlay, the last
  Expect("gmmap-detail", detail);
  view.SetAmount(0.5f);
  const std::vector<uint32_t> blend = Draw(view, 10);
  EXPECT_EQ(view.LastBatchStarts().Count(), 5u);  // the satellite after the chunks
  Expect("gmmap-blend", blend);
  view.SetAmount(0);
  const std::vector<uint32_t> overview = Draw(view, 10);
  EXPECT_EQ(view.LastBatchStarts().Count(), 4u);
  Expect("gmmap-overview", overview);
}

// A card with one texture stage cannot draw the chunks' two-stage material:
// the first chunk refuses it, the detail layer goes off, and parchment and
// satellite still draw (the stage count as the adapter reports it, lowered
// before the view is made).
TEST_F(GmMapWine, ARefusedChunkMaterialLeavesParchmentAndSatellite) {
  context->adapter.textureStages = 1;
  CGmMapView view(0, GM_MAP_VIEW_WORLD_MAP);
  view.SetTransparency(1);
  view.SetAmount(0.5f);
  view.SetRenderRect(kView);
  view.SetViewRect(kView);
  EXPECT_EQ(view.Chunks().MaterialFlags(), (uint32_t)GM_MAP_MATERIALS_REFUSED);
  uint32_t models = 0;
  for (int32_t y = 2; y < 6; ++y)
    for (int32_t x = 4; x < 8; ++x)
      if (const CGmMapChunk* c = view.Chunks().Find(x, y))
        models += c->model != nullptr;
  EXPECT_EQ(models, 0u);
  const std::vector<uint32_t> image = Draw(view, 90);
  // Parchment, satellite, tiled overlay, the last: no chunk batch.
  EXPECT_EQ(view.LastBatchStarts().Count(), 4u);
  EXPECT_EQ(view.LastDrawList()[0], view.ParchmentModel());
  EXPECT_EQ(view.LastDrawList()[1], view.SatelliteModel());
  Expect("gmmap-nodetail", image);
}

}  // namespace
