// Loads arbitrary bytes as a font range file (and as a built-in range), then
// measures, profiles and rasterises every glyph it accepted through the
// converters: a loaded range never yields a record that fails to decode.
#include <vector>

#include "base/rtl/err.h"
#include "engine/gr/fnt/fnt.h"

namespace {

const uint32_t kEffects[] = {0, 1, 4, 8, 0x10, 0x20, 0x40, 0x48};

// Two passes over the glyphs: the first checks that each record decodes and finds the tallest
// cell, the second draws into one band of that height.
void Rasterise(const FontRange& range) {
  const uint8_t* data = range.data.Ptr();
  uint32_t size = range.data.Count();
  std::vector<const FontGlyph*> glyphs;
  // Starting at 1 keeps the extent passed to Build above zero even when the glyphs are all empty.
  uint32_t cell = 1;
  for (uint32_t i = 0; i < range.hash.EntryCount(); ++i) {
    const FontGlyph& g = range.hash.Entry(i);
    if (!g.ch)
      continue;
    FontRle rle;
    ASSERT(rle.Start(data, size, g.dataOffset));
    ASSERT(FontGlyphRecordSize(data, size, g.dataOffset));
    if (rle.Top() + rle.Height() > cell)
      cell = rle.Top() + rle.Height();
    glyphs.push_back(&g);
  }
  if (glyphs.empty())
    return;
  FontBand band;
  const FontRect wide = {-1e6f, -1e6f, 1e6f, 1e6f};
  // Height equals the row count, so one world unit is one pixel. 255 columns need 257, which Build
  // caps at 256.
  ASSERT(band.Build((float)cell, FontVec2{0, 0}, wide, 255, cell));
  band.Clear();
  uint32_t bx = band.m_bandDims[0], by = band.m_bandDims[1];
  uint32_t x = 0;
  for (const FontGlyph* g : glyphs) {
    // The profile is written into the glyph, and the range is const here.
    FontGlyph copy = *g;
    FontGlyphProfile(data, size, &copy, cell, 128);
    for (unsigned q = 0; q < 4; ++q)
      ASSERT(!copy.profileValid || !copy.profileWidth[q] || copy.profileLeft[q] + copy.profileWidth[q] <= 128);
    FontRle rle;
    rle.Start(data, size, g->dataOffset);
    for (uint32_t r = 0; r < rle.Height(); ++r)
      for (uint32_t c = 0; c < rle.Width(); ++c) {
        // Pixels outside the band are decoded too; otherwise the Remaining check below would not
        // hold.
        uint8_t v = rle.NextPixel();
        uint32_t px = x + c, py = rle.Top() + r;
        if (px < bx && py < by)
          band.m_coverage[py * bx + px] = v;
      }
    ASSERT(!rle.Failed() && !rle.Remaining());
    // The pen wraps within the band, so a long range keeps drawing over earlier glyphs.
    x = (x + rle.Width()) % bx;
  }
  const uint8_t levels[4] = {20, 120, 180, 240};
  const FontColorRamp* ramp = FontColorRampGet(GR_FORMAT_ARGB_4444, 0xFFE0C040, levels);
  std::vector<uint16_t> page(bx * by);
  void* dest[1] = {page.data()};
  const uint8_t* coverage[1] = {band.m_coverage.Ptr()};
  FontConvert(dest, 0, 0, bx, coverage, band.m_bandDims, 1, kEffects[glyphs.size() % 8], ramp, 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The cap of 1 MiB also makes the size fit 32 bits.
  uint32_t n = size > (1u << 20) ? (1u << 20) : (uint32_t)size;
  for (int builtIn = 0; builtIn < 2; ++builtIn) {
    FontRange range;
    range.first = 0x21;
    range.termChar = 0x7F;
    bool ok = FontRangeLoadData(&range, data, n, builtIn != 0);
    ASSERT(ok == (range.state != FONT_RANGE_FAILED));
    uint32_t histogram[256];
    bool counted = FontHistogram(data, n, histogram);
    ASSERT(!ok || counted);
    if (ok) {
      // Both results have to stay inside the asked bounds, even if no byte falls in them.
      uint32_t mode = FontHistogramMode(histogram, 1, 254);
      uint32_t p = FontHistogramPercentile(histogram, 1, 254, 50);
      ASSERT(mode >= 1 && mode <= 254 && p >= 1 && p <= 254);
      Rasterise(range);
    } else {
      // A rejected load must leave neither a glyph to find nor data behind.
      ASSERT(!FontRangeFind(range, 0x21) && !range.data.Count());
    }
  }
  return 0;
}
