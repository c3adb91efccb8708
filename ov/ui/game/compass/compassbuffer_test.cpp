// The compass map buffer against testdata/gen_compass.py's numpy model and
// pictures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "ov/ui/game/compass/compassbuffer.h"

#include "compass_cases.inc"

namespace {

std::wstring DataPath(const char* name) {
  const std::string s = std::string(OV_COMPASS_DATA) + "/" + name;
  return std::wstring(s.begin(), s.end());
}

std::wstring s_chunkName;
const wchar_t* ChunkFile(uint32_t world, uint32_t x, uint32_t y) {
  char name[64];
  if (world == 0 && x < 3 && y < 3 && !(x == 2 && y == 2))
    std::snprintf(name, sizeof name, "compass_w0_%u_%u.dds", x, y);
  else if (world == 1 && x == 0 && y == 0)
    std::snprintf(name, sizeof name, "compass_w1_0_0.bmp");
  else if (world == 1 && x == 1 && y == 0)
    std::snprintf(name, sizeof name, "compass_w1_1_0.dds");
  else
    return nullptr;
  s_chunkName = DataPath(name);
  return s_chunkName.c_str();
}

std::vector<std::wstring> s_lines;
void Sink(int, const wchar_t* text) { s_lines.push_back(text); }
uint32_t Logged(const wchar_t* part) {
  uint32_t n = 0;
  for (const std::wstring& l : s_lines)
    n += l.find(part) != std::wstring::npos;
  return n;
}

class CompassBuffer : public testing::Test {
 protected:
  void SetUp() override {
    s_lines.clear();
    ASSERT_TRUE(LogSinkRegister(Sink));
  }
  void TearDown() override { LogSinkUnregister(Sink); }
  CCompassMapBuffer::Source World0() {
    CCompassMapBuffer::Source s;
    s.map            = MathRect{kMapRect[0], kMapRect[1], kMapRect[2], kMapRect[3]};
    s.place          = CompassPlace{kMapPlace[0], kMapPlace[1], kMapPlace[2], kMapPlace[3]};
    s.world          = 0;
    s.defaultPicture = DataPath("compass_default.dds");
    s.chunkFile      = ChunkFile;
    return s;
  }
};

TEST_F(CompassBuffer, PathOfCentresStripsCacheAndBytes) {
  CCompassMapBuffer buffer;
  buffer.Setup(World0());
  for (const PathStep& step : kPath) {
    SCOPED_TRACE(testing::Message() << "centre " << step.cx << ", " << step.cy);
    const uint32_t texturesBefore = buffer.UpdateCount();
    EXPECT_EQ(buffer.Update(step.cx, step.cy), step.changed != 0);
    // No refill (and no new texture) for a move within the alignment.
    EXPECT_EQ(buffer.UpdateCount() - texturesBefore, step.changed ? 1u : 0u);
    const CompassWindow& f = buffer.Filled();
    EXPECT_EQ(f.x0, step.filled[0]);
    EXPECT_EQ(f.y0, step.filled[1]);
    EXPECT_EQ(f.x1, step.filled[2]);
    EXPECT_EQ(f.y1, step.filled[3]);
    if (step.changed) {
      CompassWindow strips[4];
      ASSERT_EQ(buffer.LastStrips(strips), step.strips);
      for (uint32_t i = 0; i < step.strips; ++i) {
        EXPECT_EQ(strips[i].x0, step.strip[i][0]) << i;
        EXPECT_EQ(strips[i].y0, step.strip[i][1]) << i;
        EXPECT_EQ(strips[i].x1, step.strip[i][2]) << i;
        EXPECT_EQ(strips[i].y1, step.strip[i][3]) << i;
      }
    }
    // Four chunks at most, the least recently used dropped.
    EXPECT_EQ(buffer.ChunkLoads(), step.loads);
    for (const auto& c : step.cached) {
      if (c[0] >= 0) {
        EXPECT_TRUE(buffer.ChunkCached((uint32_t)c[0], (uint32_t)c[1])) << c[0] << ", " << c[1];
      }
    }
    if (step.checkpoint >= 0) {
      EXPECT_EQ(std::memcmp(buffer.Bits(), kPathBytes[step.checkpoint], COMPASS_MAP_BYTES), 0);
    }
  }
  // DXT1 chunks are never converted.
  EXPECT_EQ(Logged(L"Converting world minimap texture to DXT1."), 0u);
  // The absent chunk (2, 2) is the default picture, not an error.
  EXPECT_EQ(Logged(L"unreadable"), 0u);
}

TEST_F(CompassBuffer, MinimapPictureTiledModuloItsSize) {
  CCompassMapBuffer::Source s = World0();
  s.minimap = DataPath("compass_minimap.dds");
  CCompassMapBuffer buffer;
  buffer.Setup(s);
  ASSERT_TRUE(buffer.Update(kMinimapCentre[0], kMinimapCentre[1]));
  EXPECT_EQ(std::memcmp(buffer.Bits(), kMinimapBytes, COMPASS_MAP_BYTES), 0);
  EXPECT_EQ(buffer.ChunkLoads(), 0u);
}

TEST_F(CompassBuffer, MinimapNotWholeBlocksOrEmptyIsTheDefaultPicture) {
  // A 12 x 12 picture (not a power of two) would be read past its blocks by
  // the modulo: refused, logged, the default picture everywhere.
  for (const char* bad : {"compass_minimap12.dds", "compass_none.dds"}) {
    SCOPED_TRACE(bad);
    s_lines.clear();
    CCompassMapBuffer::Source s = World0();
    s.minimap = DataPath(bad);
    CCompassMapBuffer buffer;
    buffer.Setup(s);
    ASSERT_TRUE(buffer.Update(0, 0));
    const CompassImage& def = buffer.DefaultPicture();
    ASSERT_EQ(def.width, 8u);
    for (uint32_t by = 0; by < 32; ++by)
      for (uint32_t bx = 0; bx < 32; ++bx) {
        // Blocks addressed modulo the torus: the window starts on a
        // multiple of 32 texels, so buffer block (bx, by) is window block
        // (bx, by) mod 32 and the default picture's block (bx % 2, by % 2).
        const uint8_t* got  = buffer.Bits() + (by * 32 + bx) * 8;
        const uint8_t* want = def.blocks.data() + ((by % 2) * 2 + bx % 2) * 8;
        ASSERT_EQ(std::memcmp(got, want, 8), 0) << bx << ", " << by;
      }
    EXPECT_EQ(Logged(L"unreadable"), 1u);
  }
}

TEST_F(CompassBuffer, ChunkConversionWrongSizeAndMissingDefault) {
  CCompassMapBuffer::Source s = World0();
  s.world          = 1;
  s.place          = CompassPlace{0, 0, 1024, 512};
  s.defaultPicture = DataPath("compass_no_such.dds");
  CCompassMapBuffer buffer;
  buffer.Setup(s);
  // An unreadable default picture is one block of all ones.
  ASSERT_EQ(buffer.DefaultPicture().width, 4u);
  EXPECT_EQ(buffer.DefaultPicture().blocks, std::vector<uint8_t>(8, 0xFF));
  // Centre over chunk (0, 0) (RGB) near chunk (1, 0) (256 x 256).
  const float x = kMapRect[0] + 500 * 96.0f, y = kMapRect[3] - 100 * 96.0f;
  ASSERT_TRUE(buffer.Update(x, y));
  EXPECT_EQ(Logged(L"Converting world minimap texture to DXT1."), 1u);
  EXPECT_EQ(Logged(L"is 256 x 256, not 512 x 512"), 1u);
  EXPECT_EQ(buffer.ChunkLoads(), 2u);
  // Texel (500 - 46 .. ) of chunk 1 are the default picture: the buffer's
  // blocks right of texel 512 hold all ones.
  const uint8_t* block = buffer.Bits() + ((100 / 4) % 32 * 32 + (520 / 4) % 32) * 8;
  EXPECT_EQ(std::vector<uint8_t>(block, block + 8), std::vector<uint8_t>(8, 0xFF));
  // The converted chunk's blocks decode to their square's colour: both
  // colour words equal or a block whose texels share one colour.
  const uint8_t* conv = buffer.Bits() + ((100 / 4) % 32 * 32 + (480 / 4) % 32) * 8;
  EXPECT_NE(std::vector<uint8_t>(conv, conv + 8), std::vector<uint8_t>(8, 0xFF));
  // The same chunks again, cached: no new load, no new line.
  ASSERT_TRUE(buffer.Update(x + 96 * 40, y));
  EXPECT_EQ(buffer.ChunkLoads(), 2u);
  EXPECT_EQ(Logged(L"Converting world minimap texture to DXT1."), 1u);
  // A non-DXT1 picture logs the line once per load: a new buffer loads again.
  CCompassMapBuffer again;
  again.Setup(s);
  ASSERT_TRUE(again.Update(x, y));
  EXPECT_EQ(Logged(L"Converting world minimap texture to DXT1."), 2u);
}

TEST_F(CompassBuffer, WorldWithoutChunkFilesAndEmptyPlace) {
  for (int variant = 0; variant < 2; ++variant) {
    CCompassMapBuffer::Source s = World0();
    if (variant == 0)
      s.world = 5;  // no files
    else
      s.place = CompassPlace{7, 7, 7, 9};  // empty place
    CCompassMapBuffer buffer;
    buffer.Setup(s);
    ASSERT_TRUE(buffer.Update(0, 0));
    const CompassImage& def = buffer.DefaultPicture();
    for (uint32_t i = 0; i < 32 * 32; ++i) {
      const uint32_t bx = i % 32, by = i / 32;
      ASSERT_EQ(std::memcmp(buffer.Bits() + i * 8, def.blocks.data() + ((by % 2) * 2 + bx % 2) * 8, 8), 0) << i;
    }
    EXPECT_EQ(buffer.ChunkLoads(), 0u);
  }
}

TEST_F(CompassBuffer, CentresThatCannotBeAddressed) {
  CCompassMapBuffer buffer;
  buffer.Setup(World0());
  EXPECT_FALSE(buffer.Update(NAN, 0));
  EXPECT_FALSE(buffer.Update(0, INFINITY));
  EXPECT_FALSE(buffer.Update(3e38f, 0));
  EXPECT_EQ(buffer.UpdateCount(), 0u);
  CompassWindow w;
  EXPECT_FALSE(CompassNeededWindow(MathRect{NAN, 0, 1, 1}, 0, 0, &w));
}

TEST(CompassStrips, NoneWhenInsideWholeWhenApart) {
  CompassWindow out[4];
  EXPECT_EQ(CompassRefillStrips({0, 0, 128, 128}, {0, 0, 0, 0}, out), 1u);
  EXPECT_EQ(out[0].x1, 128);
  EXPECT_EQ(CompassRefillStrips({512, 0, 640, 128}, {0, 0, 128, 128}, out), 1u);
  EXPECT_EQ(out[0].x0, 512);
  // Both ways: rows above, then a column left between the common rows.
  ASSERT_EQ(CompassRefillStrips({-32, -32, 96, 96}, {0, 0, 128, 128}, out), 2u);
  EXPECT_EQ(out[0].y0, -32);
  EXPECT_EQ(out[0].y1, 0);
  EXPECT_EQ(out[1].x0, -32);
  EXPECT_EQ(out[1].x1, 0);
  EXPECT_EQ(out[1].y0, 0);
  EXPECT_EQ(out[1].y1, 96);
}

}  // namespace
