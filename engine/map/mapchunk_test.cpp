/*
 * Checks the tagged-field functions on small hand-made byte arrays and the progress stack on a
 * nested run of tasks. The cases look at the returned result and also at where the cursor stops,
 * since callers go on from there even after some failures. The death test covers the calls that
 * stripped fields do not allow.
 */
#include "engine/map/mapchunk.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct FieldCase {
  const char*          what;
  std::vector<uint8_t> bytes;
  uint32_t             stage;
  bool                 ok;
  size_t               consumed;  // bytes the cursor moved
};

TEST(MapChunk, ReadHeaderBoundsEveryLength) {
  // A field whose length reaches the end exactly fits; one byte more, or a
  // length that would wrap a 32-bit pointer, does not.
  const FieldCase cases[] = {
      {"exact end", {7, 2, 0, 0, 0, 0xAA, 0xBB}, MAP_STAGE_BLOAT, true, 5},
      {"one past", {7, 3, 0, 0, 0, 0xAA, 0xBB}, MAP_STAGE_BLOAT, false, 5},
      {"wrapping length", {7, 0xFF, 0xFF, 0xFF, 0xFF, 0xAA}, MAP_STAGE_RAW, false, 5},
      {"short header", {7, 0, 0, 0}, MAP_STAGE_BLOAT, false, 0},
      {"stripped", {7}, MAP_STAGE_STRIP, true, 1},
      {"stripped empty", {}, MAP_STAGE_STRIP, false, 0},
  };
  for (const FieldCase& c : cases) {
    const uint8_t* start  = c.bytes.data();
    const uint8_t* cursor = start;
    uint32_t       tag = 0, length = 0;
    bool ok = MsChunkReadHeader(c.stage, &cursor, start + c.bytes.size(), &tag,
                                c.stage == MAP_STAGE_STRIP ? nullptr : &length);
    EXPECT_EQ(ok, c.ok) << c.what;
    EXPECT_EQ((size_t)(cursor - start), c.consumed) << c.what;
    // With no header consumed the tag is not set, so it is compared just for the other cases.
    if (c.consumed) {
      EXPECT_EQ(tag, 7u) << c.what;
    }
  }
}

// The length 0xFFFFFFFB plus the 5 header bytes wraps to 0 in 32 bits, which would put the cursor
// back at its start; the skip has to fail instead. In the second array the fields end at 5 + 1 = 6
// and 6 + 5 + 0 = 11, the exact end.
TEST(MapChunk, SkipNeverLeavesTheChunk) {
  std::vector<uint8_t> bytes = {1, 0xFB, 0xFF, 0xFF, 0xFF, 9, 9, 9};
  const uint8_t*       cursor = bytes.data();
  EXPECT_FALSE(MsChunkSkip(MAP_STAGE_BLOAT, &cursor, bytes.data() + bytes.size()));
  EXPECT_LE(cursor, bytes.data() + bytes.size());
  std::vector<uint8_t> two = {1, 1, 0, 0, 0, 9, 2, 0, 0, 0, 0};
  cursor                   = two.data();
  EXPECT_TRUE(MsChunkSkip(MAP_STAGE_BLOAT, &cursor, two.data() + two.size()));
  EXPECT_EQ(cursor, two.data() + 6);
  EXPECT_TRUE(MsChunkSkip(MAP_STAGE_BLOAT, &cursor, two.data() + two.size()));
  EXPECT_EQ(cursor, two.data() + two.size());
}

// A wrong tag is noticed after the header has been read, so the cursor stands at 5 and the payload
// length is not handed back.
TEST(MapChunk, ReadWithWrongTagConsumesTheHeader) {
  std::vector<uint8_t> bytes = {4, 1, 0, 0, 0, 0};
  const uint8_t*       cursor = bytes.data();
  uint32_t             length = 99;
  EXPECT_FALSE(MsChunkRead(MAP_STAGE_BLOAT, &cursor, bytes.data() + bytes.size(), 5, &length));
  EXPECT_EQ(cursor, bytes.data() + 5);
  cursor = bytes.data();
  EXPECT_TRUE(MsChunkRead(MAP_STAGE_BLOAT, &cursor, bytes.data() + bytes.size(), 4, &length));
  EXPECT_EQ(length, 1u);
  cursor = bytes.data();
  EXPECT_TRUE(MsChunkRead(MAP_STAGE_STRIP, &cursor, bytes.data() + 1, 4, nullptr));
  EXPECT_EQ(cursor, bytes.data() + 1);
}

// The buffer already holds one byte, so the tag lands at index 1 and the length at 2. MsChunkEnd
// then computes 9 - 2 - 4 = 3.
TEST(MapChunk, BeginEndPatchTheLength) {
  CArray<uint8_t> out;
  out.Add(3);
  uint32_t pos = 0;
  MsChunkBegin(MAP_STAGE_BLOAT, 200, 0, &pos, &out);
  EXPECT_EQ(pos, 2u);
  const uint8_t payload[3] = {1, 2, 3};
  out.Add(3, payload);
  MsChunkEnd(MAP_STAGE_BLOAT, pos, &out);
  const std::vector<uint8_t> expect = {3, 200, 3, 0, 0, 0, 1, 2, 3};
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end()), expect);
  CArray<uint8_t> strip;
  MsChunkBegin(MAP_STAGE_STRIP, 9, 0, nullptr, &strip);
  EXPECT_EQ(strip.Count(), 1u);
}

TEST(MapChunkDeathTest, StrippedFieldsHaveNoLength) {
  std::vector<uint8_t> bytes = {1, 0, 0, 0, 0};
  const uint8_t*       cursor = bytes.data();
  uint32_t             length;
  EXPECT_DEATH(MsChunkRead(MAP_STAGE_STRIP, &cursor, bytes.data() + 5, 1, &length), "bytes == NULL");
  EXPECT_DEATH(MsChunkSkip(MAP_STAGE_STRIP, &cursor, bytes.data() + 5), "stage != MAP_STAGE_STRIP");
  CArray<uint8_t> out;
  // Eight bytes make position 1 valid, so the stage check is the one that fires.
  out.SetCount(8);
  EXPECT_DEATH(MsChunkEnd(MAP_STAGE_STRIP, 1, &out), "stage != MAP_STAGE_STRIP");
}

// The nested halves cover {0, 0.25} and {0.25, 0.5}. The outer pop then reports 0.5 again, and the
// last task runs from 0.5 to 1.
TEST(MapChunk, ProgressStackOfSubRanges) {
  CMsProgress          p;
  std::vector<float>   seen;
  MsProgressInit(&p, [](uint32_t zero, void* user, float v) {
    EXPECT_EQ(zero, 0u);
    static_cast<std::vector<float>*>(user)->push_back(v);
  }, &seen);
  MsProgressPushTask(&p, 0.5f);
  MsProgressPushTask(&p, 0.5f);
  MsProgressPopTask(&p);
  MsProgressPushTask(&p, 0.5f);
  MsProgressPopTask(&p);
  MsProgressPopTask(&p);
  MsProgressPushTask(&p, 0.5f);
  MsProgressPopTask(&p);
  EXPECT_EQ(seen, (std::vector<float>{0.25f, 0.5f, 0.5f, 1.0f}));
}

}  // namespace
