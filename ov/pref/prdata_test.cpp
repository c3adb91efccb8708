// Server-held preference blocks: conversion of older blocks (expected blocks
// from testdata/gen_prefblocks.py), value widths, window records, strings and
// damaged input.
#include <cmath>

#include "ov/pref/prtest.h"

using namespace PrefTest;

namespace {

using Bytes = std::vector<uint8_t>;

struct Sample {
  uint32_t location;
  Bytes old, converted;
};
const Sample kSamples[] = {
#include "ov/pref/testdata/prefblocks.inc"
};

Bytes Build(uint32_t location) {
  CArray<uint8_t> out;
  PrefBuildData(location, &out);
  return Bytes(out.Ptr(), out.Ptr() + out.Count());
}

// The body of the block's record with this tag (empty when absent).
Bytes Record(const Bytes& block, uint8_t tag) {
  for (size_t i = 2; i + 3 <= block.size();) {
    size_t length = block[i + 1] | block[i + 2] << 8;
    if (block[i] == tag)
      return Bytes(block.begin() + i + 3, block.begin() + i + 3 + length);
    i += 3 + length;
  }
  return {};
}

void Load(uint32_t location, const Bytes& block) { PrefLoadData(location, (uint32_t)block.size(), block.data()); }

struct PrefData : Fixture {
  // Every account window shown at its default place: none is written.
  void ShowAllWindows() {
    for (uint32_t i = 0; i < PREF_WINDOWS; ++i)
      PrefSetWindowQuiet(i, {3, 0, 0, 0, 0}, false);
  }
};

TEST_F(PrefData, OlderBlocksConvertToTheScriptsBlocks) {
  for (const Sample& s : kSamples) {
    SCOPED_TRACE(testing::Message() << "location " << s.location << " version " << (s.old[0] | s.old[1] << 8)
                                    << " bytes " << s.old.size());
    CArray<uint8_t> out;
    bool ok = PrefUpgradeData(s.location, (uint32_t)s.old.size(), s.old.data(), &out);
    EXPECT_EQ(ok, !s.converted.empty());
    if (ok)
      EXPECT_EQ(Bytes(out.Ptr(), out.Ptr() + out.Count()), s.converted);
  }
}

TEST_F(PrefData, UnconvertibleTooNewOrShortBlocksLeaveTheDefaults) {
  Bytes acct = Build(PREF_LOCATION_ACCT), chr = Build(PREF_LOCATION_CHAR);
  LogCapture log;
  for (const Sample& s : kSamples)
    if (s.converted.empty())
      Load(s.location, s.old);
  Load(PREF_LOCATION_ACCT, {9, 0, 'f', 5, 0, 2, 0xFF, 0xFF, 0xFF, 0xFF});  // version 9
  Load(PREF_LOCATION_ACCT, {8});
  EXPECT_EQ(Build(PREF_LOCATION_ACCT), acct);
  EXPECT_EQ(Build(PREF_LOCATION_CHAR), chr);
  EXPECT_EQ(log.Count(L"cannot be converted"), 8u);
  EXPECT_EQ(log.Count(L"newer"), 1u);
  EXPECT_EQ(PrefGetDirtyFlags(), 0u);
}

TEST_F(PrefData, ConvertedBlocksApplyAndResetTheirVersionsWindows) {
  // Account version 1: flag keys 3 to 6 present, 3 and 4 on (flags 23, 47; 22 off).
  Load(PREF_LOCATION_ACCT, kSamples[0].old);
  EXPECT_EQ(PrefGetFlag(23), 1u);
  EXPECT_EQ(PrefGetFlag(47), 1u);
  EXPECT_EQ(PrefGetFlag(22), 0u);
  EXPECT_EQ(PrefGetKeyMap()[5], 40u);
  EXPECT_EQ(PrefGetKeyMap()[9], 200u);
  // Version 5 moves window 7 back to its default.
  PrefSetWindowQuiet(7, {1, 5, 5, 5, 5}, false);
  Load(PREF_LOCATION_ACCT, kSamples[5].old);
  EXPECT_TRUE(PrefIsWindowDefault(7));
  EXPECT_STREQ(PrefGetString(PREF_STRING_SLOT_ORDER), L"a,b");
  EXPECT_EQ(PrefGetDirtyFlags(), 0u);
}

TEST_F(PrefData, ValueWidthCodes) {
  // Account values by key: 24-27 the mapped rows (stored 100), 29-32 ids 3-6, 33, 40.
  const uint32_t values[] = {7, 15, 0x7FFF, 0x8000};
  for (uint32_t i = 0; i < 4; ++i)
    PrefSetValue(3 + i, values[i]);
  PrefSetValue(29, 1);
  Bytes v = Record(Build(PREF_LOCATION_ACCT), 'v');
  ASSERT_GE(v.size(), 9u);
  EXPECT_EQ(v[0], 8u);
  // Read the stream back by hand: key order 24, 25, 26, 27, 29, 30, 31, 32, 33, 40.
  size_t bit = 9 * 8;
  auto get = [&](unsigned n) {
    uint64_t value = 0;
    for (unsigned k = 0; k < n; ++k, ++bit)
      value |= (uint64_t)(v[bit / 8] >> (bit % 8) & 1) << k;
    return (uint32_t)value;
  };
  const uint32_t codes[] = {1, 1, 1, 1, 0, 1, 2, 3, 0, 0};
  const uint32_t stored[] = {100, 100, 100, 100, 7, 15, 0x7FFF, 0x8000, 1, 0};
  for (int i = 0; i < 10; ++i) {
    uint32_t code = get(2);
    EXPECT_EQ(code, codes[i]) << i;
    EXPECT_EQ(get(4u << code), stored[i]) << i;
  }
  EXPECT_EQ(v.size(), (bit + 7) / 8);
  // And back in.
  Bytes block = Build(PREF_LOCATION_ACCT);
  PrefResetServer();
  Load(PREF_LOCATION_ACCT, block);
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_EQ(PrefGetValue(3 + i), values[i]);
}

TEST_F(PrefData, WindowRecords) {
  const float nan = std::nanf("");
  struct Case {
    PrefWindow in;
    Bytes record;  // F and the pairs
    PrefWindow back;
  } const cases[] = {
      {{2, 0, 0, 0, 0}, {0x60, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
      // No anchor bits: {e1, e1 + e3}; 310 needs the word form.
      {{1, 10, 5, 300, 6}, {0x41, 10, 0, 54, 1, 5, 11}, {1, 10, 5, 300, 6}},
      // Anchored low: {e1, e3 - e1}; high: {e3, e1 - e3}; a negative second is 0.
      {{0x04 | 0x20, -3.4f, 50, 20.6f, 40}, {0x72, 0xFD, 24, 40, 10}, {0x24, -3, 50, 21, 40}},
      {{0x10, 5, 0, 3, 0}, {0x68, 3, 2, 0, 0}, {0x10, 5, 0, 3, 0}},
      {{0x04, 9, 0, 2, 0}, {0x62, 9, 0, 0, 0}, {0x04, 9, 0, 9, 0}},
      // NaN is 0 and edges beyond 16 bits are clamped.
      {{0x04, nan, 0, 1e9f, 0}, {0x42, 0, 0, 0xFF, 0x7F, 0, 0}, {0x04, 0, 0, 32767, 0}},
      {{0x08, 0, -1e9f, 0, 7}, {0x24, 0, 0, 0x00, 0x80, 0x07, 0x80}, {0x08, 0, -32768, 0, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.in.flags << " e1 " << c.in.e1);
    ShowAllWindows();
    PrefSetWindowQuiet(0, c.in, false);  // key 49
    Bytes w = Record(Build(PREF_LOCATION_ACCT), 'w');
    Bytes expected = {8, 0, 0, 0, 0, 0, 0, 2, 0};
    expected.insert(expected.end(), c.record.begin(), c.record.end());
    EXPECT_EQ(w, expected);
    Bytes block = Build(PREF_LOCATION_ACCT);
    ShowAllWindows();
    Load(PREF_LOCATION_ACCT, block);
    PrefWindow back;
    PrefGetWindow(0, &back);
    EXPECT_EQ(back.flags, c.back.flags);
    EXPECT_EQ(std::vector<float>({back.e1, back.e2, back.e3, back.e4}),
              std::vector<float>({c.back.e1, c.back.e2, c.back.e3, c.back.e4}));
  }
  // Shown at the default place: not written at all.
  ShowAllWindows();
  EXPECT_EQ(Record(Build(PREF_LOCATION_ACCT), 'w'), Bytes{0});
}

TEST_F(PrefData, StringsAreCutAndTerminated) {
  PrefSetString(PREF_STRING_SLOT_ORDER, std::wstring(255, L'q').c_str());
  Bytes s = Record(Build(PREF_LOCATION_ACCT), 's');
  ASSERT_EQ(s.size(), 1u + 2 * 255);
  EXPECT_EQ(s[0], 255u);  // 254 characters and the terminator
  PrefResetServer();
  Load(PREF_LOCATION_ACCT, {8, 0, 's', 7, 0, 3, 'a', 0, 'b', 0, 'c', 0});  // no terminator
  EXPECT_STREQ(PrefGetString(PREF_STRING_SLOT_ORDER), L"abc");
  Load(PREF_LOCATION_ACCT, {8, 0, 's', 1, 0, 0});  // nothing stored: kept
  EXPECT_STREQ(PrefGetString(PREF_STRING_SLOT_ORDER), L"abc");
}

TEST_F(PrefData, UnknownRecordsAreSkippedAndDamagedOnesEndTheReading) {
  // Key 5 is flag 22 (account).
  Load(PREF_LOCATION_ACCT, {8, 0, 'x', 3, 0, 1, 2, 3, 'f', 0, 0, 1, 0x20, 0x20});
  EXPECT_EQ(PrefGetFlag(22), 1u);
  // Off again, then a value record cut short.
  LogCapture log;
  Load(PREF_LOCATION_ACCT, {8, 0, 'f', 0, 0, 1, 0x20, 0x00, 'v', 0, 0, 8, 0xFF});
  EXPECT_EQ(PrefGetFlag(22), 0u);
  EXPECT_EQ(log.Count(L"damaged record 'v'"), 1u);
  // A key binding index past the map ends the reading; bindings before it stay.
  Load(PREF_LOCATION_ACCT, {8, 0, 'K', 0, 0, 2, 0, 4, 0, 99, 0, 200, 0, 1, 0, 's', 3, 0, 2, 'z', 0});
  EXPECT_EQ(PrefGetKeyMap()[4], 99u);
  EXPECT_STRNE(PrefGetString(PREF_STRING_SLOT_ORDER), L"z");
}

// Every record at its largest. Were every value 32 bits wide the block would
// be 2,000 bytes; the clock mode's range (0 to 2) keeps it at 4 bits.
TEST_F(PrefData, LargestAccountBlockFitsTheLimit) {
  for (uint32_t i = 0; i < PREF_FLAGS; ++i)
    PrefSetFlagQuiet(i, 1, false);
  uint32_t keys[PREF_KEYS];
  for (uint32_t i = 0; i < PREF_KEYS; ++i)
    keys[i] = PrefDefaultKeyMap()[i] == 297 ? 296 : 297;
  PrefSetKeyMap(PREF_KEYS, keys);
  PrefSetString(PREF_STRING_SLOT_ORDER, std::wstring(300, L'x').c_str());
  for (uint32_t i = 0; i < PREF_VALUES; ++i)
    if (PrefGetValueInfo(i)->location == PREF_LOCATION_ACCT && !PrefGetValueInfo(i)->mapped &&
        !PrefGetValueInfo(i)->clamp)
      PrefSetValue(i, 0xFFFFFFFF);
  for (uint32_t i : {0u, 16u, 17u, 18u})
    PrefSetValue(i, 4);  // stored as 0xFFFFFFFF
  PrefSetValue(PREF_VALUE_CLOCK_MODE, 2);
  for (uint32_t i = 0; i < PREF_WINDOWS; ++i)
    PrefSetWindow(i, {0, 1000, 1000, 2000, 2000});
  Bytes block = Build(PREF_LOCATION_ACCT);
  EXPECT_EQ(block.size(), 1996u);
  EXPECT_EQ(Record(block, 'v').size(), 1u + 8 + (9 * 34 + 6 + 7) / 8);
  EXPECT_LE(block.size(), (size_t)PREF_DATA_MAX);
}

}  // namespace
