// The font tests' vectors: range files the generator script wrote from
// FreeType glyphs, with their coverage, histograms and numpy's statistics;
// colour ramps and converter output computed by the script.
#include <gtest/gtest.h>

#include <vector>

#include "engine/gr/fnt/fnt.h"
#include "engine/gr/fnt/fnttest.h"

namespace {

// The expected glyphs are walked in step with the characters: three header bytes, then width ×
// height coverage bytes for each.
TEST(FontRangeVectors, DecodeToTheScriptsCoverage) {
  for (const FntRangeVector& v : k_ranges) {
    FontRange range;
    range.first = 0x21;
    range.termChar = 0x7F;
    ASSERT_TRUE(FontRangeLoadData(&range, v.data, v.dataBytes, false)) << v.name;
    const uint8_t* expect = v.glyphs;
    for (uint32_t ch = 0x21; ch < 0x7F; ++ch) {
      const FontGlyph* glyph = FontRangeFind(range, ch);
      ASSERT_NE(nullptr, glyph) << v.name << " " << ch;
      FontRle rle;
      ASSERT_TRUE(rle.Start(range.data.Ptr(), range.data.Count(), glyph->dataOffset));
      // The pixel count below comes from the expected sizes, so a mismatch here would ask the
      // decoder for the wrong number of pixels.
      ASSERT_EQ(expect[0], rle.Top()) << v.name << " " << ch;
      ASSERT_EQ(expect[1], rle.Width()) << v.name << " " << ch;
      ASSERT_EQ(expect[2], rle.Height()) << v.name << " " << ch;
      uint32_t n = expect[1] * expect[2];
      std::vector<uint8_t> got(n);
      for (uint32_t i = 0; i < n; ++i)
        got[i] = rle.NextPixel();
      EXPECT_FALSE(rle.Failed());
      EXPECT_EQ(std::vector<uint8_t>(expect + 3, expect + 3 + n), got) << v.name << " " << ch;
      expect += 3 + n;
    }
    // After 0x7F − 0x21 = 94 glyphs the pointer must stand exactly at the end, which shows that no
    // expected glyph was left over.
    EXPECT_EQ(v.glyphs + v.glyphBytes, expect);
    EXPECT_EQ(nullptr, FontRangeFind(range, 0x7F));
    // Truncated by one byte the range fails whole.
    FontRange cut;
    cut.first = 0x21;
    cut.termChar = 0x7F;
    EXPECT_FALSE(FontRangeLoadData(&cut, v.data, v.dataBytes - 1, false)) << v.name;
    // The cut touches only the last record, yet the first character is gone too: a failed load
    // exposes no glyph.
    EXPECT_EQ(nullptr, FontRangeFind(cut, 0x21));
  }
}

TEST(FontRangeVectors, HistogramModeAndPercentilesMatchNumpy) {
  for (const FntRangeVector& v : k_ranges) {
    uint32_t histogram[256];
    // Asserted, since the array has no initial values and everything below reads it.
    ASSERT_TRUE(FontHistogram(v.data, v.dataBytes, histogram)) << v.name;
    for (unsigned i = 0; i < 256; ++i)
      ASSERT_EQ(v.histogram[i], histogram[i]) << v.name << " " << i;
    // One histogram serves all the queries, each with its own first and last value.
    for (uint32_t k = 0; k < v.statCount; ++k) {
      const FntStat& s = v.stats[k];
      EXPECT_EQ(s.mode, FontHistogramMode(histogram, s.first, s.last)) << v.name << " " << k;
      EXPECT_EQ(s.percentile, FontHistogramPercentile(histogram, s.first, s.last, s.percent)) << v.name << " " << k;
    }
  }
}

}  // namespace
