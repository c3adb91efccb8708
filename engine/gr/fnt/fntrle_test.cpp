/*
 * Exercises the glyph record decoder and the code built on it, from record sizes to range loading
 * and profiles, with records written by hand as nibble lists. Pack turns a list into bytes and
 * Decode expands a record to one coverage byte per pixel. A record holds top, width − 1, height −
 * 1 and a coding type, then its runs, stored as length − 1. Failure can surface at Start or later
 * among the runs.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/gr/fnt/fnt.h"

namespace {

// Nibbles packed low first, the last byte padded.
std::vector<uint8_t> Pack(const std::vector<uint8_t>& nibbles) {
  // The OR below needs zeroed bytes. Seven nibbles make (7 + 1) / 2 = 4 bytes, with a 0 left in
  // the top half of the last.
  std::vector<uint8_t> bytes((nibbles.size() + 1) / 2);
  for (size_t i = 0; i < nibbles.size(); ++i)
    bytes[i / 2] |= (uint8_t)(nibbles[i] << (i % 2 ? 4 : 0));
  return bytes;
}

std::vector<uint8_t> Decode(const std::vector<uint8_t>& data, uint32_t offset = 0) {
  FontRle rle;
  std::vector<uint8_t> out;
  if (!rle.Start(data.data(), (uint32_t)data.size(), offset))
    return out;
  uint32_t n = rle.Width() * rle.Height();
  for (uint32_t i = 0; i < n && !rle.Failed(); ++i)
    out.push_back(rle.NextPixel());
  // Partial output is dropped. Sides are at least 1, so an empty result means refusal.
  if (rle.Failed())
    out.clear();
  return out;
}

TEST(FontRle, TypeZeroGlyph) {
  // top 0, width 2, height 2, type 0, runs 1, 2, 1.
  std::vector<uint8_t> data = Pack({0, 1, 1, 0, 0, 1, 0});
  EXPECT_EQ((std::vector<uint8_t>{0, 255, 255, 0}), Decode(data));
  EXPECT_EQ(4u, FontGlyphRecordSize(data.data(), (uint32_t)data.size(), 0));
  // Type 15 starts with ink.
  data = Pack({0, 1, 1, 15, 0, 1, 0});
  EXPECT_EQ((std::vector<uint8_t>{255, 0, 0, 255}), Decode(data));
}

TEST(FontRle, NibbleValues) {
  // Small value 100 is 12, 12 (as the top); runs 20 (15, 4) and 31 (15, 15, 0)
  // fill a 51 x 1 type-0 glyph, whose width − 1 = 50 is 10, 6.
  std::vector<uint8_t> data = Pack({12, 12, 10, 6, 0, 0, 15, 4, 15, 15, 0});
  // A first nibble of 8 or more gives its low three bits and takes a second nibble times 8: 12, 12
  // is 4 + 8 × 12 = 100. In a run each 15 is added and reading goes on, so 15, 15, 0 is 15 + 15 +
  // 0 + 1 = 31.
  FontRle rle;
  ASSERT_TRUE(rle.Start(data.data(), (uint32_t)data.size(), 0));
  EXPECT_EQ(100u, rle.Top());
  EXPECT_EQ(51u, rle.Width());
  EXPECT_EQ(1u, rle.Height());
  uint8_t v;
  uint32_t n;
  ASSERT_TRUE(rle.NextSpan(&v, &n));
  EXPECT_EQ(0, v);
  EXPECT_EQ(20u, n);
  ASSERT_TRUE(rle.NextSpan(&v, &n));
  EXPECT_EQ(255, v);
  EXPECT_EQ(31u, n);
  // 20 + 31 fills all 51 pixels, so false is the normal end here; Failed tells it from a bad
  // record.
  EXPECT_FALSE(rle.NextSpan(&v, &n));
  EXPECT_FALSE(rle.Failed());
  // The last nibble was a low one: the record ends after its byte.
  EXPECT_EQ(6u, rle.EndPosition());
}

TEST(FontRle, TypeOneLevels) {
  // 3 x 2: level 5 pixel, run of 0 for 2, level 15 run of 3.
  std::vector<uint8_t> data = Pack({0, 2, 1, 1, 5, 0, 1, 15, 2});
  // Levels 0 and 15 carry a run nibble, level 5 is one pixel. It gives 165, not 5 × 17 = 85, so
  // levels are not scaled evenly.
  EXPECT_EQ((std::vector<uint8_t>{165, 0, 0, 255, 255, 255}), Decode(data));
}

TEST(FontRle, MalformedRecordsAreRefused) {
  struct Case {
    const char*          what;
    std::vector<uint8_t> nibbles;
  } cases[] = {
      {"coding type 2", {0, 1, 1, 2, 3}},
      {"span past the pixels", {0, 1, 1, 0, 4}},
      {"type 1 run past the pixels", {0, 1, 1, 1, 0, 4}},
      {"endless runs of 15", {0, 0, 0, 0, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15}},
      {"record past the data", {0, 1, 1, 0, 0}},
      {"header past the data", {0, 9}},
  };
  // A run nibble of 4 means 5 pixels, one more than 2 x 2 holds. In "record past the data" the
  // padding nibble reads as another run of 1, and the bytes end with two pixels uncovered.
  for (const Case& c : cases) {
    std::vector<uint8_t> data = Pack(c.nibbles);
    EXPECT_EQ(0u, FontGlyphRecordSize(data.data(), (uint32_t)data.size(), 0)) << c.what;
    EXPECT_TRUE(Decode(data).empty()) << c.what;
    uint32_t histogram[256];
    EXPECT_FALSE(FontHistogram(data.data(), (uint32_t)data.size(), histogram)) << c.what;
  }
}

TEST(FontGlyphHash, ChainsKeepTheNewestAtHome) {
  FontGlyphHash hash(2047);
  EXPECT_EQ(nullptr, hash.Find(0x41));
  FontGlyph g = {};
  g.dataOffset = 10;
  ASSERT_TRUE(hash.Insert(0x41, g));
  g.dataOffset = 20;
  // 0x841 & 2047 is 0x41, so both share a home slot; the older entry moves to 2048, the first
  // index past the home slots.
  ASSERT_TRUE(hash.Insert(0x841, g));
  EXPECT_FALSE(hash.Insert(0, g));
  ASSERT_EQ(2049u, hash.EntryCount());
  EXPECT_EQ(0x841, hash.Entry(0x41).ch);
  EXPECT_EQ(2048u, hash.Entry(0x41).next);
  EXPECT_EQ(0x41, hash.Entry(2048).ch);
  EXPECT_EQ(0u, hash.Entry(2048).next);
  EXPECT_EQ(10u, hash.Find(0x41)->dataOffset);
  EXPECT_EQ(20u, hash.Find(0x841)->dataOffset);
  // 0x1041 has that home slot too, so the whole chain is walked before the miss.
  EXPECT_EQ(nullptr, hash.Find(0x1041));
  EXPECT_EQ(nullptr, hash.Find(0));
  EXPECT_EQ(7u, FontRangeMask(5));
  EXPECT_EQ(63u, FontRangeMask(64));
}

TEST(FontRange, FaultsLeaveTheRangeFailedAndEmpty) {
  std::vector<uint8_t> glyph = Pack({0, 1, 1, 0, 0, 1, 0});
  std::vector<uint8_t> two = glyph;
  two.insert(two.end(), glyph.begin(), glyph.end());
  std::vector<uint8_t> cut(two.begin(), two.end() - 1);
  struct Case {
    const char*           what;
    std::vector<uint8_t>* data;
    uint32_t              first, termChar;
    bool                  ok;
  } cases[] = {
      {"two glyphs", &two, 'A', 'C', true},
      {"a character at termChar", &two, 'A', 'B', false},
      {"a record past the data", &cut, 'A', 'C', false},
      {"character 0", &glyph, 0, 2, false},
      {"termChar below first", &glyph, 'B', 'A', false},
  };
  for (const Case& c : cases) {
    FontRange range;
    range.first = c.first;
    range.termChar = c.termChar;
    EXPECT_EQ(c.ok, FontRangeLoadData(&range, c.data->data(), (uint32_t)c.data->size(), false)) << c.what;
    EXPECT_EQ(c.ok ? FONT_RANGE_LOADED : FONT_RANGE_FAILED, range.state) << c.what;
    EXPECT_EQ(c.ok, FontRangeFind(range, c.first + 1) != nullptr) << c.what;
  }
  FontRange builtIn;
  // No termChar is given: a built-in load derives it from the records, two from '!' ending at '#'.
  builtIn.first = '!';
  ASSERT_TRUE(FontRangeLoadData(&builtIn, two.data(), (uint32_t)two.size(), true));
  EXPECT_EQ(FONT_RANGE_BUILT_IN, builtIn.state);
  EXPECT_EQ((uint32_t)'#', builtIn.termChar);
  EXPECT_EQ(4u, FontRangeFind(builtIn, '"')->dataOffset);
  EXPECT_EQ(2047u, builtIn.hash.Mask());
}

TEST(FontGlyphProfile, RowsBelowTheCellUseTheLastQuarter) {
  // 'A' at top 6, 2 x 4 in a font 8 high: rows 6..9, rows 8 and 9 lie below
  // the cell. Type 15 runs: ink 1, gap 2, ink 2, gap 2, ink 1.
  std::vector<uint8_t> data = Pack({6, 1, 3, 15, 0, 1, 1, 1, 0});
  FontGlyph g = {};
  g.ch = 'A';
  // A quarter is 8 / 4 = 2 rows: rows 6 and 7 give index 3, while 8 and 9 would give 4 and are
  // held to 3.
  FontGlyphProfile(data.data(), (uint32_t)data.size(), &g, 8, 128);
  EXPECT_EQ(1u, g.profileValid);
  EXPECT_EQ(0u, g.profileWidth[0]);
  EXPECT_EQ(0u, g.profileWidth[1]);
  EXPECT_EQ(0u, g.profileWidth[2]);
  EXPECT_EQ(0u, g.profileLeft[3]);
  EXPECT_EQ(2u, g.profileWidth[3]);
  g.ch = '1';
  // The structure is reused, so the call must also clear the profileValid left by 'A'.
  FontGlyphProfile(data.data(), (uint32_t)data.size(), &g, 8, 128);
  EXPECT_EQ(0u, g.profileValid);
  EXPECT_EQ(2u, g.profileWidth[0]);
}

}  // namespace
