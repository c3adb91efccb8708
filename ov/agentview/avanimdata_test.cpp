// Character animation data over the model doubles: records shared by file
// name and kept a minute, runs of sequence keys, fidgets, bone keys, the
// search keys and the skill lookup. Expected keys come from
// testdata/gen_anim_cases.py.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "ov/agentview/avanimdata.h"
#include "ov/agentview/avcharanim.h"
#include "ov/agentview/testing/avdoubles.h"

using namespace avdouble;

namespace {

uint32_t s_now;
uint32_t Clock() { return s_now; }

struct AvAnimDataTest : ::testing::Test {
  std::vector<HModel> models;
  void SetUp() override {
    Reset();
    s_now            = 100000;
    g_avCharAnimClock = Clock;
    AvCharAnimShutdown();
  }
  void TearDown() override {
    for (HModel m : models)
      HandleClose(m);
    AvCharAnimShutdown();
    EXPECT_EQ(AvCharAnimRecordCount(), 0u);
  }
  HModel Make(const wchar_t* file, std::vector<uint32_t> ids, std::vector<uint32_t> attach = {}) {
    NextModel().sequenceIds = ids;
    NextModel().attachKeys  = attach;
    HModel m                = ModelCreate(file, {0, 0, 0}, 0, nullptr);
    models.push_back(m);
    return m;
  }
};

// Two characters of one model share a record; released by both, it waits a
// minute on the idle list (swept at most every 15 s) before it goes.
TEST_F(AvAnimDataTest, SharedAndKeptAMinute) {
  CharAnimData* a = AvCharAnimAcquire(Make(L"Char.mdl", {5, 5, 9}), false);
  CharAnimData* b = AvCharAnimAcquire(Make(L"CHAR.MDL", {1}), false);  // names compare without case
  EXPECT_EQ(a, b);
  EXPECT_EQ(AvCharAnimRecordCount(), 1u);
  EXPECT_EQ(a->refCount, 3u);
  AvCharAnimRelease(a);
  EXPECT_EQ(AvCharAnimIdleCount(), 0u);
  AvCharAnimRelease(b);
  EXPECT_EQ(AvCharAnimIdleCount(), 1u);
  // {ms after the release, record still held}: a sweep runs on each
  // acquire or release of another file, at most every 15 s.
  struct Case {
    uint32_t after;
    bool     held;
  } cases[] = {{15000, true}, {59999, true}, {60000, true}, {74000, true}, {75001, false}};
  const uint32_t released = s_now;
  for (const Case& c : cases) {
    s_now            = released + c.after;
    CharAnimData* o  = AvCharAnimAcquire(Make(L"other.mdl", {1}), false);
    AvCharAnimRelease(o);
    EXPECT_EQ(AvCharAnimRecordCount() == 2, c.held) << c.after;
  }
}

// A record waiting on the idle list is taken off it without rebuilding.
TEST_F(AvAnimDataTest, IdleRecordReused) {
  CharAnimData* a = AvCharAnimAcquire(Make(L"m.mdl", {3, 4}), false);
  AvCharAnimRelease(a);
  EXPECT_EQ(AvCharAnimIdleCount(), 1u);
  a->cache[5] = 7;  // a rebuilt record would start with zeros
  s_now += 30000;
  CharAnimData* b = AvCharAnimAcquire(Make(L"m.mdl", {99}), false);
  EXPECT_EQ(b, a);
  EXPECT_EQ(b->cache[5], 7);
  EXPECT_EQ(AvCharAnimIdleCount(), 0u);
  ASSERT_EQ(b->entries.Count(), 2u);
  AvCharAnimRelease(b);
}

// Runs of equal keys become entries; a key in two runs that are not
// adjacent gives two entries. Fidgets with the class flag; bone keys
// sorted as signed values.
TEST_F(AvAnimDataTest, EntriesFidgetsAndBones) {
  std::vector<uint32_t> ids = {10, 10, 10, 0x3036F616, 20, 10, 0xBEC590C6, 0xBEC590C6, 7};
  CharAnimData*         d   = AvCharAnimAcquire(Make(L"e.mdl", ids, {5, 0x80000000u, 0xFFFFFFFFu, 1}), true);
  struct Entry {
    uint32_t key, first, count;
  } expected[] = {{10, 0, 3}, {0x3036F616, 3, 1}, {20, 4, 1}, {10, 5, 1}, {0xBEC590C6, 6, 2}, {7, 8, 1}};
  ASSERT_EQ(d->entries.Count(), 6u);
  for (uint32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(d->entries[i].key, expected[i].key) << i;
    EXPECT_EQ(d->entries[i].firstSequence, expected[i].first) << i;
    EXPECT_EQ(d->entries[i].variants, expected[i].count) << i;
  }
  ASSERT_EQ(d->fidgets.Count(), 2u);
  EXPECT_EQ(d->fidgets[0], 0x3036F616u);
  EXPECT_EQ(d->fidgets[1], 0xBEC590C6u);
  ASSERT_EQ(d->boneKeys.Count(), 4u);
  const int32_t bones[] = {(int32_t)0x80000000u, -1, 1, 5};
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_EQ(d->boneKeys[i], bones[i]);
  for (uint16_t c : d->cache)
    EXPECT_EQ(c, 0);
  AvCharAnimRelease(d);
  CharAnimData* n = AvCharAnimAcquire(Make(L"n.mdl", ids), false);
  EXPECT_EQ(n->fidgets.Count(), 0u);
  AvCharAnimRelease(n);
}

TEST(AvAnimKeys, LetterIndicesAndSearchKeys) {
  const char     letters[] = "abcdhprstuvwyz";
  const uint32_t indices[] = {0, 1, 2, 3, 7, 14, 16, 17, 18, 19, 15, 20, 22, 21};
  for (uint32_t i = 0; i < 14; ++i)
    EXPECT_EQ(AvLetterIndex(letters[i]), indices[i]) << letters[i];
  struct Case {
    uint32_t letter, key, search;
  } cases[] = {
      {0, 0x00000000u, 0xE0000000u}, {19, 0x00000001u, 0xE000002Au}, {22, 0x00000064u, 0xE0000912u},
      {3, 0x0B21642Du, 0xE000000Eu}, {20, 0xFFFFFFFFu, 0xDFFFFFFDu},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AvAnimSearchKey(c.letter, c.key), c.search) << c.letter << " " << c.key;
}

// The skill lookup tries the style's letter, its first and second fallback
// styles and letter index 19, in that order.
TEST_F(AvAnimDataTest, SkillLookupOrder) {
  const uint32_t keys[12][4] = {
      {0xE00000B4u, 0xE00000B2u, 0xE00000A4u, 0xE00000B4u}, {0xE00000B2u, 0xE00000A4u, 0xE00000B3u, 0xE00000B4u},
      {0xE00000B5u, 0xE00000B2u, 0xE00000A4u, 0xE00000B4u}, {0xE00000A8u, 0xE00000A2u, 0xE00000B5u, 0xE00000B4u},
      {0xE00000A2u, 0xE00000B2u, 0xE00000B5u, 0xE00000B4u}, {0xE00000B3u, 0xE00000B2u, 0xE00000B1u, 0xE00000B4u},
      {0xE00000AFu, 0xE00000A8u, 0xE00000A2u, 0xE00000B4u}, {0xE00000B1u, 0xE00000B2u, 0xE00000B5u, 0xE00000B4u},
      {0xE00000A3u, 0xE00000B1u, 0xE00000B2u, 0xE00000B4u}, {0xE00000A4u, 0xE00000B2u, 0xE00000B5u, 0xE00000B4u},
      {0xE00000B7u, 0xE00000A8u, 0xE00000A3u, 0xE00000B4u}, {0xE00000A1u, 0xE00000B3u, 0xE00000B2u, 0xE00000B4u},
  };
  for (uint32_t style = 0; style < 12; ++style)
    for (uint32_t which = 0; which < 4; ++which) {
      // A model with only that key (at sequence 3, after three others).
      CharAnimData* d =
          AvCharAnimAcquire(Make(std::to_wstring(style * 4 + which).c_str(), {1, 2, 3, keys[style][which]}), false);
      uint32_t first = 99;
      EXPECT_TRUE(AvCharAnimFindSkillSequence(d, style, 7, &first)) << style << " " << which;
      EXPECT_EQ(first, 3u);
      EXPECT_FALSE(AvCharAnimFindSkillSequence(d, style, 8, &first));
      EXPECT_EQ(first, 0u);
      AvCharAnimRelease(d);
    }
  // The first key found wins: both the style's own and index 19's present.
  CharAnimData* d     = AvCharAnimAcquire(Make(L"both.mdl", {0xE00000A8u, 0xE00000B4u, 0xE00000B4u}), false);
  uint32_t      first = 0;
  EXPECT_TRUE(AvCharAnimFindSkillSequence(d, 3, 7, &first));
  EXPECT_EQ(first, 0u);
  EXPECT_TRUE(AvCharAnimFindSkillSequence(d, 1, 7, &first));
  EXPECT_EQ(first, 1u);
  AvCharAnimRelease(d);
}

}  // namespace
