/*
 * Checks band splitting, page layout, colour ramps, pixel converters and quad building against
 * worked numbers and shared vector tables. The band tests feed Build a height, origin and clip and
 * then query the result; the geometry tests pass such a band on to the quad builder. Ramps live in
 * a cache shared by the whole process, so each test that fills it also leaves it empty, and the
 * ramp counts rely on that.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/gr/fnt/fnt.h"
#include "engine/gr/fnt/fnttest.h"

namespace {

// Wide enough to cut nothing from text near the origin; an origin of 1e30 still falls outside it.
const FontRect kWide = {-1e6f, -1e6f, 1e6f, 1e6f};

// One world unit is one pixel here. 600 + 2 columns are capped at 256 and 31 + 1 rows give 32, so
// bands start every 255 columns and (600 + 255) / 255 = 3 of them cover the text.
TEST(FontBand, SixHundredPixelsInBandsOf32) {
  FontBand band;
  ASSERT_TRUE(band.Build(31.0f, FontVec2{0, 0}, kWide, 600, 31));
  EXPECT_EQ(256u, band.m_bandDims[0]);
  EXPECT_EQ(32u, band.m_bandDims[1]);
  EXPECT_EQ(3u, band.BandCount());
  FontBandRect r;
  ASSERT_TRUE(band.Rect(0, &r));
  EXPECT_EQ(0u, r.start);
  EXPECT_EQ(255u, r.end);
  // The band begins one column before its start: columns -1 to 254 make up its 256.
  EXPECT_EQ(-1, r.clipX0);
  ASSERT_TRUE(band.Rect(1, &r));
  EXPECT_EQ(255u, r.start);  // bands overlap by one column
  EXPECT_EQ(254u + 256u, r.end);
  ASSERT_TRUE(band.Rect(2, &r));
  EXPECT_EQ(510u, r.start);
  // 600 - 510 + 2 = 92 columns remain, rounded up to 128.
  EXPECT_EQ(128u, r.width);
  EXPECT_EQ(601u, r.end);
  EXPECT_EQ(600u, r.restart);
  // A fourth band would start at 765, past the visible end at 600.
  EXPECT_FALSE(band.Rect(3, &r));
  uint32_t w, h, page, x, y;
  EXPECT_EQ(1u, band.PageLayout(&w, &h));
  EXPECT_EQ(256u, w);
  // Three bands of 32 rows take 96, rounded up to 128.
  EXPECT_EQ(128u, h);
  band.PagePosition(2, &page, &x, &y);
  EXPECT_EQ(0u, page);
  EXPECT_EQ(64u, y);
  band.Clear();
  EXPECT_EQ(256u * 32u, band.m_coverage.Count());
}

// Each row gives the inputs of Build, then the expected visible rectangle, band size, page count
// and last page size. Rows that are not visible leave these at zero, and they are not compared.
TEST(FontBand, ClippingAndPages) {
  const float nan = std::nanf("");
  struct Case {
    const char* what;
    float       height;
    FontVec2    origin;
    FontRect    clip;
    uint32_t    W, H;
    bool        visible;
    uint32_t    x0, y0, x1, y1, bandX, bandY, pages, pageX, pageY;
  } cases[] = {
      // One world unit per pixel: the clip cuts 25 columns off the left,
      // leaves 61 (ceiling of 60.2), and 2 rows off the top and bottom.
      {"partly clipped", 10, {0, 0}, {25.5f, 2.5f, 60.2f, 8}, 100, 10, true, 25, 2, 61, 8, 64, 8, 1, 64, 8},
      {"one band, widened", 15, {0, 0}, kWide, 100, 15, true, 0, 0, 100, 15, 128, 16, 1, 128, 16},
      {"one flat band, within 8:1", 3, {0, 0}, kWide, 200, 3, true, 0, 0, 200, 3, 256, 4, 1, 256, 32},
      // Nine bands, two a page: the last page holds one band, whose width
      // (2100 + 255) mod 255 + 2 = 62 rises to the band height.
      {"nine bands of 128 rows", 128, {0, 0}, kWide, 2100, 100, true, 0, 0, 2100, 100, 256, 128, 5, 128, 128},
      {"far right of the clip", 10, {1e30f, 0}, {0, 0, 100, 100}, 100, 10, false, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"far left of the clip", 10, {-1e30f, 0}, {0, 0, 100, 100}, 100, 10, false, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"far below the clip", 10, {0, -1e30f}, {0, 0, 100, 100}, 100, 10, false, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"NaN clip", 10, {0, 0}, {nan, 0, 100, 100}, 100, 10, false, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"NaN origin", 10, {nan, 0}, {0, 0, 100, 100}, 100, 10, false, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"zero height", 0, {0, 0}, kWide, 100, 10, false, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"no extent", 10, {0, 0}, kWide, 0, 10, false, 0, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    FontBand band;
    ASSERT_EQ(c.visible, band.Build(c.height, c.origin, c.clip, c.W, c.H)) << c.what;
    uint32_t w, h;
    // A rejected Build must leave an empty band: no count, no pages and no first rectangle.
    if (!c.visible) {
      EXPECT_EQ(0u, band.BandCount()) << c.what;
      EXPECT_EQ(0u, band.PageLayout(&w, &h)) << c.what;
      FontBandRect r;
      EXPECT_FALSE(band.Rect(0, &r)) << c.what;
      continue;
    }
    EXPECT_EQ(c.x0, band.m_visible.x0) << c.what;
    EXPECT_EQ(c.y0, band.m_visible.y0) << c.what;
    EXPECT_EQ(c.x1, band.m_visible.x1) << c.what;
    EXPECT_EQ(c.y1, band.m_visible.y1) << c.what;
    EXPECT_EQ(c.bandX, band.m_bandDims[0]) << c.what;
    EXPECT_EQ(c.bandY, band.m_bandDims[1]) << c.what;
    EXPECT_EQ(c.pages, band.PageLayout(&w, &h)) << c.what;
    EXPECT_EQ(c.pageX, w) << c.what;
    EXPECT_EQ(c.pageY, h) << c.what;
  }
}

TEST(FontColorRamp, RampsEqualTheScript) {
  for (const FntRampVector& v : k_ramps) {
    const FontColorRamp* ramp = FontColorRampGet(v.format, v.argb, v.levels);
    ASSERT_NE(nullptr, ramp);
    for (uint32_t i = 0; i < FONT_RAMP_ENTRIES; ++i)
      ASSERT_EQ(v.entries[i], ramp->m_ramp[i]) << std::hex << v.argb << std::dec << " entry " << i;
    // The same format, colour and levels must give back the same pointer, which shows that the
    // ramp came from the cache.
    EXPECT_EQ(ramp, FontColorRampGet(v.format, v.argb, v.levels));
  }
  // A format without a ramp gives null and no substitute.
  EXPECT_EQ(nullptr, FontColorRampGet(GR_FORMAT_DXT1, 0xFFFFFFFF, k_ramps[0].levels));
  // Passing true frees ramps whatever their age.
  FontColorRampPurge(true);
  EXPECT_EQ(0u, FontColorRampCount());
}

// Each purge with false ages the ramps by one. A ramp survives FONT_RAMP_MAX_AGE purges and goes
// with the next one, unless it was fetched in between.
TEST(FontColorRamp, PurgeFreesRampsUnusedForTooLong) {
  const uint8_t levels[4] = {10, 100, 150, 200};
  FontColorRampGet(GR_FORMAT_ARGB_4444, 0xFF00FF00, levels);
  for (uint32_t i = 0; i < FONT_RAMP_MAX_AGE; ++i)
    FontColorRampPurge(false);
  EXPECT_EQ(1u, FontColorRampCount());
  // Without this fetch the ramp would already be too old for the second loop.
  FontColorRampGet(GR_FORMAT_ARGB_4444, 0xFF00FF00, levels);  // used again: young
  for (uint32_t i = 0; i < FONT_RAMP_MAX_AGE; ++i)
    FontColorRampPurge(false);
  EXPECT_EQ(1u, FontColorRampCount());
  FontColorRampPurge(false);
  EXPECT_EQ(0u, FontColorRampCount());
}

// Converts k_band into a 24 x 12 destination at (3, 2); the rest keeps its
// fill.
std::vector<uint8_t> ConvertBand(uint32_t bpp, uint32_t effects, const FontColorRamp* ramp) {
  // A known fill makes writes outside the band's rectangle show up in the comparison.
  std::vector<uint8_t> dest(24 * 12 * bpp, 0xA5);
  void* levels[1] = {dest.data()};
  const uint8_t* coverage[1] = {k_band};
  const uint32_t dims[2] = {16, 8};
  FontConvert(levels, 3, 2, 24, coverage, dims, 1, effects, ramp, bpp);
  return dest;
}

// Copies just the pixel's bytes into a zeroed value, so 2-byte and 4-byte pixels compare the same
// way.
uint32_t PixelAt(const std::vector<uint8_t>& dest, uint32_t bpp, uint32_t x, uint32_t y) {
  uint32_t v = 0;
  memcpy(&v, dest.data() + (y * 24 + x) * bpp, bpp);  // little-endian hosts and targets
  return v;
}

TEST(FontConvert, EveryConverterEqualsTheScript) {
  for (const FntConvertVector& v : k_converts) {
    const FntRampVector& rv = k_ramps[v.ramp];
    const FontColorRamp* ramp = FontColorRampGet(rv.format, rv.argb, rv.levels);
    // FontConvert falls back to the plain converter when one is missing, so the lookup is checked
    // by itself first.
    ASSERT_NE(nullptr, FontConverterFind(v.bytesPerPixel, v.effects));
    std::vector<uint8_t> dest = ConvertBand(v.bytesPerPixel, v.effects, ramp);
    uint32_t fill = 0;
    // The fill as PixelAt reads it: 0xA5A5 for two bytes.
    memset(&fill, 0xA5, v.bytesPerPixel);
    for (uint32_t y = 0; y < 12; ++y)
      for (uint32_t x = 0; x < 24; ++x) {
        // The 16 x 8 band at (3, 2) covers columns 3 to 18 and rows 2 to 9; everything else must
        // keep the fill.
        bool inside = x >= 3 && x < 19 && y >= 2 && y < 10;
        uint32_t want = inside ? v.pixels[(y - 2) * 16 + (x - 3)] : fill;
        ASSERT_EQ(want, PixelAt(dest, v.bytesPerPixel, x, y))
            << v.bytesPerPixel << " bytes, effects " << v.effects << " at " << x << "," << y;
      }
  }
  FontColorRampPurge(true);
}

// Drains the queue, so a later call sees only lines logged since.
std::vector<std::wstring> ReadLog(LogQueue* queue) {
  std::vector<std::wstring> lines;
  int severity;
  while (const wchar_t* text = LogQueueRead(queue, &severity))
    lines.push_back(text);
  return lines;
}

// Three conversions without a converter must each give the plain pixels but log one line between
// them.
TEST(FontConvert, MissingConverterLogsOnceAndFallsBack) {
  const FntRampVector& rv = k_ramps[3];
  const FontColorRamp* ramp = FontColorRampGet(rv.format, rv.argb, rv.levels);
  // The reference is made before the queue exists, so it cannot add a line to it.
  std::vector<uint8_t> plain = ConvertBand(4, 0, ramp);
  LogQueue* queue = LogQueueCreate(0);
  EXPECT_EQ(nullptr, FontConverterFind(4, 0x48));
  EXPECT_EQ(plain, ConvertBand(4, 0x48, ramp));
  EXPECT_EQ(plain, ConvertBand(4, 0x48, ramp));
  // 0x4A is 0x48 with bit 2 set, so it meets the same missing converter and adds no second line.
  EXPECT_EQ(plain, ConvertBand(4, 0x4A, ramp));  // bit 2 never reaches the lookup
  std::vector<std::wstring> lines = ReadLog(queue);
  ASSERT_EQ(1u, lines.size());
  EXPECT_NE(std::wstring::npos, lines[0].find(L"No converter available for effects 0x48"));
  EXPECT_EQ(plain, ConvertBand(4, 2, ramp));  // bit 2 alone: the plain converter, no line
  EXPECT_TRUE(ReadLog(queue).empty());
  LogQueueDestroy(queue);
  FontColorRampPurge(true);
}

}  // namespace

namespace {

TEST(FontBuildGeometry, QuadsOfSixHundredPixels) {
  // One world unit per pixel: the three bands of 255, 255 and 91 columns
  // meet edge to edge; the page is 256 x 128 with bands at rows 0, 32, 64.
  FontBand band;
  ASSERT_TRUE(band.Build(31.0f, FontVec2{0, 0}, kWide, 600, 31));
  CArray<FontVertex> vertices;
  CArray<uint16_t> indices;
  CArray<uint32_t> pageStarts;
  ASSERT_TRUE(FontBuildGeometry(31.0f, FontVec3{0, 0, 5}, kWide, 31, band, 3, &vertices, &indices, &pageStarts));
  ASSERT_EQ(12u, vertices.Count());
  // Four corners a band: top left, top right, bottom left, bottom right. Each quad is one unit
  // narrower than its texture columns, 254 for 255 and 90 for 91. IGrFontBuildText pulls both ends
  // in by half a texel, which brings this back to one texel per unit.
  const FontVertex want[12] = {
      {0, 31, 5, 0, 0},       {254, 31, 5, 255 / 256.0f, 0},
      {0, 0, 5, 0, 31 / 128.0f},  {254, 0, 5, 255 / 256.0f, 31 / 128.0f},
      {254, 31, 5, 0, 32 / 128.0f}, {508, 31, 5, 255 / 256.0f, 32 / 128.0f},
      {254, 0, 5, 0, 63 / 128.0f},  {508, 0, 5, 255 / 256.0f, 63 / 128.0f},
      {508, 31, 5, 0, 64 / 128.0f}, {598, 31, 5, 91 / 256.0f, 64 / 128.0f},
      {508, 0, 5, 0, 95 / 128.0f},  {598, 0, 5, 91 / 256.0f, 95 / 128.0f},
  };
  for (unsigned i = 0; i < 12; ++i) {
    EXPECT_FLOAT_EQ(want[i].x, vertices[i].x) << i;
    EXPECT_FLOAT_EQ(want[i].y, vertices[i].y) << i;
    EXPECT_FLOAT_EQ(want[i].z, vertices[i].z) << i;
    EXPECT_FLOAT_EQ(want[i].u, vertices[i].u) << i;
    EXPECT_FLOAT_EQ(want[i].v, vertices[i].v) << i;
  }
  // Two triangles a quad, with indices running on from band to band within the page.
  const uint16_t wantIndices[18] = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7, 8, 9, 10, 10, 9, 11};
  ASSERT_EQ(18u, indices.Count());
  for (unsigned i = 0; i < 18; ++i)
    EXPECT_EQ(wantIndices[i], indices[i]) << i;
  // One entry more than there are pages; the last is the vertex total, so a page's range is always
  // start to next start.
  ASSERT_EQ(2u, pageStarts.Count());
  EXPECT_EQ(0u, pageStarts[0]);
  EXPECT_EQ(12u, pageStarts[1]);
  // Nothing visible: no quads.
  FontBand none;
  EXPECT_FALSE(none.Build(10, FontVec2{1e30f, 0}, kWide, 100, 10));
  EXPECT_FALSE(FontBuildGeometry(10, FontVec3{1e30f, 0, 0}, kWide, 10, none, 1, &vertices, &indices, &pageStarts));
  // The array still held twelve vertices from above, so this also shows that a failed build
  // empties it.
  EXPECT_EQ(0u, vertices.Count());
}

// Pages 0 to 3 hold two bands, or 8 vertices, each, and page 4 holds one, which gives 36 vertices
// in all.
TEST(FontBuildGeometry, BandsOnSeveralPagesRestartTheirIndices) {
  // Bands 128 rows high, two a page: five pages for 2100 columns.
  FontBand band;
  ASSERT_TRUE(band.Build(100.0f, FontVec2{0, 0}, kWide, 2100, 100));
  CArray<FontVertex> vertices;
  CArray<uint16_t> indices;
  CArray<uint32_t> pageStarts;
  ASSERT_TRUE(FontBuildGeometry(100.0f, FontVec3{0, 0, 0}, kWide, 100, band, 9, &vertices, &indices, &pageStarts));
  ASSERT_EQ(6u, pageStarts.Count());
  const uint32_t starts[6] = {0, 8, 16, 24, 32, 36};
  for (unsigned p = 0; p < 6; ++p)
    EXPECT_EQ(starts[p], pageStarts[p]) << p;
  // Counting restarts on each page: band 3 is the second on page 1, so its first index is 4 and
  // not 12.
  EXPECT_EQ(4, indices[6 * 3]);   // the second band of page 1
  EXPECT_EQ(0, indices[6 * 8]);   // the last band, alone on page 4
  // It runs from column 2040 to 2101 on a page 128 wide.
  EXPECT_FLOAT_EQ(61 / 128.0f, vertices[4 * 8 + 1].u);
  // 100 text rows on a page 128 high.
  EXPECT_FLOAT_EQ(100 / 128.0f, vertices[4 * 8 + 2].v);
}

}  // namespace
