// The summary codec against the vectors of testdata/gen_mission_vectors.py:
// every version read, the current one written.
#include <gtest/gtest.h>

#include <cstring>

#include "mission_vectors.inc"
#include "ov/mission/missioncli.h"

namespace {

// Copies the summary out word by word so that gtest can print a mismatch as a list of numbers; the
// copy relies on the struct being exactly MISSION_SUMMARY_WORDS words long.
std::vector<uint32_t> Words(const MissionCliSummary& s) {
  std::vector<uint32_t> w(MISSION_SUMMARY_WORDS);
  memcpy(w.data(), &s, sizeof(s));
  return w;
}

TEST(MissionSummary, UnpacksEveryVersion) {
  for (const SummaryUnpackVector& v : kSummaryUnpack) {
    SCOPED_TRACE(v.name);
    MissionCliSummary s;
    memset(&s, 0, sizeof(s));
    // Starts as the opposite of the expected value, so a call that leaves the flag untouched fails
    // the check, also for vectors that are refused.
    bool converted = !v.converted;
    ASSERT_EQ(MissionCliUnpackSummary(v.size, v.size ? v.bytes : nullptr, &s, &converted), v.ok);
    EXPECT_EQ(converted, v.converted);
    if (v.ok) {
      EXPECT_EQ(Words(s), std::vector<uint32_t>(v.words, v.words + MISSION_SUMMARY_WORDS));
    }
  }
}

TEST(MissionSummary, PacksVersion6WithReservedBitsZero) {
  for (const SummaryPackVector& v : kSummaryPack) {
    SCOPED_TRACE(v.name);
    MissionCliSummary s;
    memcpy(&s, v.words, sizeof(s));
    // The array grows over old bytes: none of them may leak into the output.
    CArray<uint8_t> out;
    out.SetCount(200);
    memset(out.Ptr(), 0xA5, 200);
    // Three bytes stay in the array, so packing has to append behind them: the expected count is 3
    // + v.size and the comparison starts at offset 3.
    out.SetCount(3);
    MissionCliPackSummary(&s, &out);
    ASSERT_EQ(out.Count(), 3 + v.size);
    EXPECT_EQ(std::vector<uint8_t>(out.Ptr() + 3, out.Ptr() + out.Count()),
              std::vector<uint8_t>(v.bytes, v.bytes + v.size));
  }
}

TEST(MissionSummary, Version5WithFiveItemsIs57BytesAndConverts) {
  const SummaryUnpackVector* v5 = nullptr;
  for (const SummaryUnpackVector& v : kSummaryUnpack)
    if (!strcmp(v.name, "v5_5_items_vis1"))
      v5 = &v;
  ASSERT_TRUE(v5);
  // A header of 37 bytes and five entries of 4 bytes: 37 + 20 = 57.
  ASSERT_EQ(v5->size, 57u);
  MissionCliSummary s;
  bool              converted = false;
  ASSERT_TRUE(MissionCliUnpackSummary(v5->size, v5->bytes, &s, &converted));
  EXPECT_TRUE(converted);
  EXPECT_EQ(s.itemCount, 5u);
  // Version 5 entries have no fifth byte; the conversion fills it with 0.
  for (uint32_t third : s.thirdValues)
    EXPECT_EQ(third, 0u);
  // Packed again it is the current version and reads back unconverted.
  CArray<uint8_t> out;
  MissionCliPackSummary(&s, &out);
  // Version 6 entries take 5 bytes, so the same five items now need 37 + 25 = 62.
  EXPECT_EQ(out.Count(), 62u);
  MissionCliSummary back;
  ASSERT_TRUE(MissionCliUnpackSummary(out.Count(), out.Ptr(), &back, &converted));
  EXPECT_FALSE(converted);
  EXPECT_EQ(Words(back), Words(s));
}

}  // namespace
