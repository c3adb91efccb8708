#include "ov/ui/char/charsummary.h"

#include <gtest/gtest.h>

#include <cstring>

#include "ov/const/const.h"
#include "ov/ui/char/testdata/charsummary_cases.inc"

namespace {

struct CharSummaryCase {
  const char* name;
  uint8_t     bytes[200];
  uint32_t    byteCount;
  bool        decodes;
  bool        stale;
  // appearance, chapter, key x 4, item count, ids x 5, colours x 5, thirds x 5,
  // level, map, tag, PvP, secondary profession, stats visibility
  uint32_t after[28];
  uint8_t  encoded[64];
  uint32_t encodedCount;
};

const uint32_t        kPrior[28] = CHAR_SUMMARY_PRIOR;
const CharSummaryCase kCases[] = {CHAR_SUMMARY_CASES};

void FromValues(CharSummary* s, const uint32_t* v) {
  s->appearance = v[0];
  s->chapter = v[1];
  memcpy(s->locationKey, v + 2, 16);
  s->itemCount = v[6];
  memcpy(s->compositeIds, v + 7, 20);
  memcpy(s->colors, v + 12, 20);
  memcpy(s->thirdValues, v + 17, 20);
  s->level = v[22];
  s->mapId = v[23];
  s->locationTag = v[24];
  s->pvp = v[25];
  s->secondaryProfession = v[26];
  s->statsVisibility = v[27];
}

TEST(CharSummary, DecodesValidatesAndReencodesEveryStoredForm) {
  for (const CharSummaryCase& c : kCases) {
    SCOPED_TRACE(c.name);
    CharSummary s, expected;
    FromValues(&s, kPrior);
    FromValues(&expected, c.after);
    // The bytes in a block of exactly their size, so reading past them shows.
    std::vector<uint8_t> bytes(c.bytes, c.bytes + c.byteCount);
    bool stale = true;
    EXPECT_EQ(c.decodes, CharSummaryDecode(&s, c.byteCount, bytes.data(), &stale));
    EXPECT_EQ(c.stale, stale);
    EXPECT_EQ(0, memcmp(&expected, &s, sizeof(s)));
    CArray<uint8_t> out;
    CharSummaryEncode(&s, &out);
    ASSERT_EQ(c.encodedCount, out.Count());
    EXPECT_EQ(0, memcmp(c.encoded, out.Ptr(), out.Count()));
  }
}

TEST(CharSummary, InitAndAccessors) {
  CharSummary s;
  memset(&s, 0xAB, sizeof(s));
  CharSummaryInit(&s);
  EXPECT_EQ(1u, s.chapter);
  EXPECT_EQ(0x6E657762u, s.locationTag);
  EXPECT_EQ(0u, s.itemCount);
  EXPECT_FALSE(CharSummaryHasLocationKey(&s));
  s.locationKey[3] = 1;
  EXPECT_TRUE(CharSummaryHasLocationKey(&s));
  s.appearance = 9u << 20 | 0x3F;
  EXPECT_EQ(9u, CharSummaryGetProfession(&s));
  s.itemCount = 1;
  s.compositeIds[0] = 40, s.colors[0] = 3, s.thirdValues[0] = 2;
  uint32_t id = 9, color = 9, third = 9;
  EXPECT_TRUE(CharSummaryGetItem(&s, 0, &id, &color, &third));
  EXPECT_EQ(40u, id);
  EXPECT_EQ(3u, color);
  EXPECT_EQ(2u, third);
  EXPECT_FALSE(CharSummaryGetItem(&s, 1, &id, &color, &third));
  EXPECT_EQ(0u, id);
  EXPECT_EQ(0u, color);
  EXPECT_EQ(0u, third);
}

constexpr uint32_t KEEP_MAP = 40;

}  // namespace

// The mission rows as the summary reads them: only map 40 keeps the
// previous location.
const ConstMission* ConstMissionGetClientData(uint32_t mission) {
  static ConstMission s_plain, s_keep;
  s_keep.flags = 0x400 | 0x100;
  s_plain.flags = ~0x400u;
  EXPECT_LT(mission, MISSIONS);
  return mission == KEEP_MAP ? &s_keep : &s_plain;
}

namespace {

uint32_t FindMap(bool keep) { return keep ? KEEP_MAP : 12; }

struct SetArgs {
  uint32_t pvp = 0, valid = 1, map = 0, tag = 7, key[4] = {1, 0, 0, 2}, appearance = 3u << 20, chapter = 2;
  uint32_t count = 2, ids[2] = {10, 11}, colors[2] = {2, 3}, thirds[2] = {0, 1}, secondary = 4, level = 12, vis = 1;
  bool Apply(CharSummary* s) const {
    return CharSummarySet(s, pvp, valid, map, tag, key, appearance, chapter, count, ids, colors, thirds, secondary,
                          level, vis);
  }
};

TEST(CharSummary, SetReportsRealChangesOnly) {
  uint32_t plain = FindMap(false), kept = FindMap(true);
  CharSummary s;
  CharSummaryInit(&s);
  SetArgs a;
  a.map = plain;
  EXPECT_TRUE(a.Apply(&s));
  EXPECT_EQ(plain, s.mapId);
  EXPECT_EQ(7u, s.locationTag);
  EXPECT_EQ(2u, s.locationKey[3]);
  EXPECT_EQ(2u, s.itemCount);
  EXPECT_EQ(11u, s.compositeIds[1]);
  EXPECT_FALSE(a.Apply(&s));

  // Visibility alone is no change and is kept for the next real one.
  a.vis = 0;
  EXPECT_FALSE(a.Apply(&s));
  EXPECT_EQ(1u, s.statsVisibility);
  a.thirds[1] = 2;
  EXPECT_TRUE(a.Apply(&s));
  EXPECT_EQ(0u, s.statsVisibility);
  EXPECT_EQ(2u, s.thirdValues[1]);

  // Without a valid location, a different place is no change.
  a.valid = 0, a.map = plain + 1;
  EXPECT_FALSE(a.Apply(&s));
  EXPECT_EQ(plain, s.mapId);

  // A keep-location map leaves the place as it was but still takes the level.
  a.valid = 1, a.map = kept, a.key[0] = 99, a.level = 13;
  EXPECT_TRUE(a.Apply(&s));
  EXPECT_EQ(plain, s.mapId);
  EXPECT_EQ(1u, s.locationKey[0]);
  EXPECT_EQ(13u, s.level);

  // No map at all is stored as none.
  a.map = 900;
  EXPECT_TRUE(a.Apply(&s));
  EXPECT_EQ(CHAR_SUMMARY_NO_MAP, s.mapId);
  EXPECT_EQ(99u, s.locationKey[0]);
  EXPECT_FALSE(a.Apply(&s));

  // Fewer items clear the rest.
  a.count = 1;
  EXPECT_TRUE(a.Apply(&s));
  EXPECT_EQ(1u, s.itemCount);
  EXPECT_EQ(0u, s.compositeIds[1]);
}

TEST(CharSummary, PvpChapterOneIsStoredAsZeroAndAlwaysChanges) {
  CharSummary s;
  CharSummaryInit(&s);
  SetArgs a;
  a.map = FindMap(false), a.pvp = 1, a.chapter = 1;
  EXPECT_TRUE(a.Apply(&s));
  EXPECT_EQ(0u, s.chapter);
  EXPECT_EQ(1u, s.pvp);
  EXPECT_TRUE(a.Apply(&s));
  a.chapter = 3;
  EXPECT_TRUE(a.Apply(&s));
  EXPECT_EQ(3u, s.chapter);
  EXPECT_FALSE(a.Apply(&s));
}

}  // namespace
