// Character animation choice and timing: sequence lookups through the
// styles' fallbacks and their cache, state bits, time scales, locomotion
// and idle choices, animation ends, fidgets, stances and footsteps.
// Expected values from testdata/gen_anim_choice_cases.py.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "ov/agentview/avcharanim.h"
#include "ov/agentview/avint.h"
#include "ov/agentview/testing/avdoubles.h"

using namespace avdouble;

namespace {

uint32_t s_random;
uint32_t Random() { return s_random; }
std::vector<std::wstring> s_lines;
void Sink(int, const wchar_t* text) { s_lines.push_back(text); }

struct AvCharAnimTest : ::testing::Test {
  std::vector<CharAnimData*> held;
  void SetUp() override {
    Reset();
    AvSeqInit();
    s_random = 0;
    s_lines.clear();
    LogSinkRegister(Sink);
  }
  void TearDown() override {
    LogSinkUnregister(Sink);
    for (CharAnimData* d : held)
      AvCharAnimRelease(d);
    AvCharAnimShutdown();
  }
  CharAnimData* Data(const std::wstring& name, std::vector<uint32_t> ids) {
    NextModel().sequenceIds = ids;
    HModel        m         = ModelCreate(name.c_str(), {0, 0, 0}, 0, nullptr);
    CharAnimData* d         = AvCharAnimAcquire(m, true);
    HandleClose(m);
    held.push_back(d);
    return d;
  }
};

// The world pack's animation set (tools/worldgen/models/anim.py, its ids
// and every style's lookup worked out there from the letter and key rule,
// the styles' fallback lists and the fallback rows): each lookup finds the
// generator's sequence, a variant by the random value (the first attack and
// the first class fidget: the idle sway or the wider one), the other
// styles' own idles, walk, run and attack, and the keys the set leaves out
// through the fallback rows, which are those of the sequence table; the
// animation that wants its exact style finds none in another style, and the
// callers' animations without keys find none.
TEST_F(AvCharAnimTest, WorldPackAnimationSet) {
#include "animset.inc"
  std::vector<uint32_t> ids;
  for (const auto& q : kAnimSetSequences)
    ids.push_back(q[0]);
  CharAnimData* d = Data(L"Composite.skl", ids);
  uint32_t found = 0, variants = 0, styled = 0, fallbacks = 0;
  for (const auto& row : kAnimSetLookups) {
    uint32_t style = (uint32_t)row[0], animation = (uint32_t)row[1];
    for (uint32_t r = 0; r < std::max<int64_t>(row[4], 1); ++r) {
      s_random = r;
      uint32_t key;
      int32_t  index;
      bool     ok = AvCharLookupSequence(d, style, animation, &key, &index, Random);
      ASSERT_EQ(ok, row[3] >= 0) << style << " " << animation;
      if (!ok)
        continue;
      EXPECT_EQ(key, (uint32_t)row[2]) << style << " " << animation;
      EXPECT_EQ(index, row[3] + r) << style << " " << animation;
    }
    if (row[3] < 0)
      continue;
    ++found;
    variants += row[4] > 1;
    styled += style != 0 && (uint32_t)row[2] != AvAnimSearchKey(19, AvCharAnimRow(animation).key[0]) &&
              (uint32_t)row[2] == AvAnimSearchKey(AvLetterIndex(AV_STYLE_LETTERS[style]), AvCharAnimRow(animation).key[0]);
    fallbacks += AvCharAnimFindEntry(d, AvAnimSearchKey(19, AvCharAnimRow(animation).key[0])) < 0;
  }
  // What the set holds: lookups in every style, variants, the styles' own
  // sequences and keys left to the fallback rows.
  EXPECT_EQ(found, 756u - 71u);
  EXPECT_EQ(variants, 2u);        // the unarmed first attack: styles whose lists reach u before s or w
  EXPECT_EQ(styled, 2u * 6u);     // s and w: 2, 3, 17, 24, 41 and 35 (the combat idle's key)
  EXPECT_EQ(fallbacks, 12u * 7u); // the seven keys left out
  // The generator's rows are the sequence table's.
  for (const auto& f : kAnimSetFallbacks)
    for (uint32_t attempt = 1; attempt <= SEQ_FALLBACKS; ++attempt)
      EXPECT_EQ(AvSeqFallback(f[0], attempt), f[attempt]) << std::hex << f[0] << " " << attempt;
  // The class fidgets (the six keys) are listed, and the five stances have
  // their sequences of the idle sway (the first fidget also of the wider).
  EXPECT_EQ(d->fidgets.Count(), 6u);
  for (uint32_t key : {0xB0C99972u, 0xD5AA4667u, 0x592F606Eu, 0x3597DD74u, 0x34EEBC0Bu, 0x3036F616u, 0xBEC590C6u}) {
    int32_t e = AvCharAnimFindEntry(d, key);
    ASSERT_GE(e, 0) << std::hex << key;
    const AvAnimEntry& entry = d->entries[(uint32_t)e];
    EXPECT_EQ(kAnimSetSequences[entry.firstSequence][1], 0u) << std::hex << key;
    EXPECT_EQ(entry.variants, key == 0x3036F616u ? 2u : 1u) << std::hex << key;
    if (entry.variants == 2)
      EXPECT_EQ(kAnimSetSequences[entry.firstSequence + 1][1], 6u);
  }
}

// Lookups fall back through the style's list, then every other style; an
// animation with option bit 0 (44) tries only the exact style on its first
// attempt; fallback keys of the sequence table are tried next.
TEST_F(AvCharAnimTest, LookupThroughFallbacks) {
  std::map<std::string, std::vector<uint32_t>> models = {
      {"d_only", {0x8985FC28u}},
      {"a_and_d", {0x8985FC25u, 0x8985FC28u}},
      {"s_44_43", {0x319BD0F8u, 0x9EEAF2DAu}},
      {"combat_idle_t", {0xD2AA1678u}},
      {"second_key", {0x897BE108u}},
      {"walk_fallback", {0xC2416C88u}},
  };
  struct Case {
    const char* model;
    uint32_t    style, animation;
    bool        found;
    uint32_t    key;
  } cases[] = {
      {"d_only", 0, 2, true, 0x8985FC28u},
      {"d_only", 10, 2, true, 0x8985FC28u},
      {"d_only", 6, 2, true, 0x8985FC28u},
      {"d_only", 0, 44, false, 0x00000000u},
      {"d_only", 1, 44, false, 0x00000000u},
      {"d_only", 0, 43, false, 0x00000000u},
      {"d_only", 0, 41, false, 0x00000000u},
      {"d_only", 2, 5, false, 0x00000000u},
      {"d_only", 7, 21, false, 0x00000000u},
      {"a_and_d", 0, 2, true, 0x8985FC28u},
      {"a_and_d", 10, 2, true, 0x8985FC28u},
      {"a_and_d", 6, 2, true, 0x8985FC28u},
      {"a_and_d", 0, 44, false, 0x00000000u},
      {"a_and_d", 1, 44, false, 0x00000000u},
      {"a_and_d", 0, 43, false, 0x00000000u},
      {"a_and_d", 0, 41, false, 0x00000000u},
      {"a_and_d", 2, 5, false, 0x00000000u},
      {"a_and_d", 7, 21, false, 0x00000000u},
      {"s_44_43", 0, 2, false, 0x00000000u},
      {"s_44_43", 10, 2, false, 0x00000000u},
      {"s_44_43", 6, 2, false, 0x00000000u},
      {"s_44_43", 0, 44, false, 0x00000000u},
      {"s_44_43", 1, 44, true, 0x9EEAF2DAu},
      {"s_44_43", 0, 43, true, 0x319BD0F8u},
      {"s_44_43", 0, 41, false, 0x00000000u},
      {"s_44_43", 2, 5, false, 0x00000000u},
      {"s_44_43", 7, 21, false, 0x00000000u},
      {"combat_idle_t", 0, 2, false, 0x00000000u},
      {"combat_idle_t", 10, 2, false, 0x00000000u},
      {"combat_idle_t", 6, 2, false, 0x00000000u},
      {"combat_idle_t", 0, 44, false, 0x00000000u},
      {"combat_idle_t", 1, 44, false, 0x00000000u},
      {"combat_idle_t", 0, 43, false, 0x00000000u},
      {"combat_idle_t", 0, 41, true, 0xD2AA1678u},
      {"combat_idle_t", 2, 5, false, 0x00000000u},
      {"combat_idle_t", 7, 21, false, 0x00000000u},
      {"second_key", 0, 2, false, 0x00000000u},
      {"second_key", 10, 2, false, 0x00000000u},
      {"second_key", 6, 2, false, 0x00000000u},
      {"second_key", 0, 44, false, 0x00000000u},
      {"second_key", 1, 44, false, 0x00000000u},
      {"second_key", 0, 43, false, 0x00000000u},
      {"second_key", 0, 41, false, 0x00000000u},
      {"second_key", 2, 5, true, 0x897BE108u},
      {"second_key", 7, 21, false, 0x00000000u},
      {"walk_fallback", 0, 2, false, 0x00000000u},
      {"walk_fallback", 10, 2, false, 0x00000000u},
      {"walk_fallback", 6, 2, false, 0x00000000u},
      {"walk_fallback", 0, 44, false, 0x00000000u},
      {"walk_fallback", 1, 44, false, 0x00000000u},
      {"walk_fallback", 0, 43, false, 0x00000000u},
      {"walk_fallback", 0, 41, false, 0x00000000u},
      {"walk_fallback", 2, 5, false, 0x00000000u},
      {"walk_fallback", 7, 21, true, 0xC2416C88u},
  };
  for (const Case& c : cases) {
    std::string   n(c.model);
    CharAnimData* d = Data(std::wstring(n.begin(), n.end()), models[c.model]);
    uint32_t      key;
    int32_t       index;
    for (int pass = 0; pass < 2; ++pass) {  // the second answer comes from the cache
      EXPECT_EQ(AvCharLookupSequence(d, c.style, c.animation, &key, &index, Random), c.found)
          << c.model << " " << c.style << " " << c.animation << " " << pass;
      EXPECT_EQ(key, c.key) << c.model << " " << c.style << " " << c.animation;
      EXPECT_EQ(index, c.found ? AvCharAnimFindEntry(d, c.key) : -1);
    }
    uint16_t slot = d->cache[c.style + c.animation * AV_ANIM_STYLES];
    EXPECT_EQ(slot, c.found ? (uint16_t)(AvCharAnimFindEntry(d, c.key) + 1) : AV_ANIM_MISSING);
  }
}

// The cache stores index + 1: entry 0 is not searched again, and entry 255
// plays (it is not taken as missing).
TEST_F(AvCharAnimTest, CacheOfEntriesZeroAnd255) {
  const uint32_t key2 = 0x8985FC28u;  // animation 2 in style d
  CharAnimData*  d    = Data(L"zero", {key2, 0xF0000000u});
  uint32_t       key;
  int32_t        index;
  ASSERT_TRUE(AvCharLookupSequence(d, 9, 2, &key, &index, Random));
  EXPECT_EQ(index, 0);
  EXPECT_EQ(d->cache[9 + 2 * 12], 1);
  d->entries[0].key = 1;  // a new search would now fail
  ASSERT_TRUE(AvCharLookupSequence(d, 9, 2, &key, &index, Random));
  EXPECT_EQ(index, 0);

  std::vector<uint32_t> ids;
  for (uint32_t i = 0; i < 255; ++i)
    ids.push_back(0x10000000u + i);
  ids.push_back(key2);  // entry 255
  CharAnimData* big = Data(L"big", ids);
  ASSERT_TRUE(AvCharLookupSequence(big, 9, 2, &key, &index, Random));
  EXPECT_EQ(index, 255);
  EXPECT_EQ(big->cache[9 + 2 * 12], 256);
  ASSERT_TRUE(AvCharLookupSequence(big, 9, 2, &key, &index, Random));
  EXPECT_EQ(index, 255);
}

// Variants: an entry of several sequences gives first + random % count.
TEST_F(AvCharAnimTest, Variants) {
  const uint32_t key2 = 0x8985FC28u;
  CharAnimData*  d    = Data(L"var", {5, key2, key2, key2});
  uint32_t       key;
  int32_t        index;
  for (uint32_t r : {0u, 1u, 2u, 5u}) {
    s_random = r;
    ASSERT_TRUE(AvCharLookupSequence(d, 9, 2, &key, &index, Random));
    EXPECT_EQ(index, (int32_t)(1 + r % 3));
  }
}

TEST_F(AvCharAnimTest, StateBits) {
  // {flags before, previous, next, flags after}
  const uint32_t cases[][4] = {
      {0, 63, 17, 0x8},           {0x8, 17, 2, 0},     {0x8, 17, 36, 0x1},  {0x1, 36, 41, 0x20},
      {0x20, 41, 3, 0x20},        {0x20, 41, 2, 0},    {0x20, 3, 7, 0x20},  {0x40 | 0x20, 41, 56, 0x450},
      {0x450, 56, 57, 0x450},     {0x410, 57, 62, 0x400}, {0x2, 12, 13, 0x2}, {0x2, 12, 2, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AvCharAnimFlags(c[0], c[1], c[2]), c[3]) << c[1] << " -> " << c[2];
}

// A sequence of 2 s for 0.03 s would be scale 66.7: logged, played at 1; a
// duration of 0 or less is none.
TEST_F(AvCharAnimTest, TimeScales) {
  struct Case {
    float length, seconds, scale;
    bool  limited;
  } cases[] = {
      {2.0f, 0.03f, 1.0f, true},
      {2.0f, 1.0f, 2.0f, false},
      {2.0f, 0.0f, 1.0f, false},
      {2.0f, -1.0f, 1.0f, false},
      {1.5f, 0.5f, 3.0f, false},
      {50.0f, 1.0f, 50.0f, false},
      {50.5f, 1.0f, 1.0f, true},
  };
  for (const Case& c : cases) {
    bool limited;
    EXPECT_FLOAT_EQ(AvCharTimeScale(c.length, c.seconds, &limited), c.scale) << c.length << " " << c.seconds;
    EXPECT_EQ(limited, c.limited);
  }
  EXPECT_EQ(s_lines.size(), 2u);
  EXPECT_NE(s_lines[0].find(L"Animation scale limit exceeded"), std::wstring::npos);
  // Steps: 10,000 s or more, or negative, logged and 0.
  EXPECT_FLOAT_EQ(AvCharAnimStep(2, 0.5f), 1.0f);
  EXPECT_FLOAT_EQ(AvCharAnimStep(0, 0.5f), 0.5f);  // a scale of 0 counts as 1
  EXPECT_EQ(AvCharAnimStep(1, 10000), 0.0f);
  EXPECT_EQ(AvCharAnimStep(1, -1), 0.0f);
  EXPECT_EQ(AvCharAnimStep(1, NAN), 0.0f);
  EXPECT_FLOAT_EQ(AvCharAnimStep(1, 9999), 9999.0f);
  EXPECT_EQ(s_lines.size(), 5u);
}

// Rows at 22,500 (running) and 99,225 (sprinting, players), sectors, and
// turning in place.
TEST(AvCharAnimChoice, Locomotion) {
  struct Case {
    float vx, vy, fx, fy;
    bool  turningPositive, turningNegative, swim, player, combat;
    uint32_t animation;
  } cases[] = {
      {0.0f, 0.0f, 1.0f, 0.0f, true, false, false, false, false, 31},
      {0.0f, 0.0f, 1.0f, 0.0f, false, true, false, false, false, 32},
      {0.0f, 0.0f, 1.0f, 0.0f, false, false, false, false, false, 63},
      {-200.0f, 0.0f, 1.0f, 0.0f, false, false, false, false, false, 18},
      {0.0f, 100.0f, 1.0f, 0.0f, false, false, false, false, false, 17},
      {0.0f, 200.0f, 1.0f, 0.0f, false, false, false, false, false, 25},
      {0.0f, -200.0f, 1.0f, 0.0f, false, false, false, false, false, 26},
      {150.0f, 0.0f, 1.0f, 0.0f, false, false, false, false, false, 24},
      {149.9f, 0.0f, 1.0f, 0.0f, false, false, false, false, false, 17},
      {315.0f, 0.0f, 1.0f, 0.0f, false, false, false, true, false, 30},
      {315.0f, 0.0f, 1.0f, 0.0f, false, false, false, false, false, 24},
      {314.9f, 0.0f, 1.0f, 0.0f, false, false, false, true, false, 24},
      {200.0f, 0.0f, 1.0f, 0.0f, false, false, false, false, true, 21},
      {200.0f, 0.0f, 1.0f, 0.0f, false, false, true, false, false, 29},
      {141.4f, 141.4f, 1.0f, 0.0f, false, false, false, false, false, 27},
      {141.4f, -141.4f, 1.0f, 0.0f, false, false, false, false, false, 28},
      {-141.4f, 141.4f, 1.0f, 0.0f, false, false, false, false, true, 19},
      {0.0f, 200.0f, 0.0f, 1.0f, false, false, false, false, false, 24},
  };
  for (const Case& c : cases) {
    AvLocomotionInput in{c.vx, c.vy, c.fx, c.fy, c.turningPositive, c.turningNegative, c.swim, c.player, c.combat};
    EXPECT_EQ(AvCharChooseLocomotion(in), c.animation) << c.vx << " " << c.vy << " " << c.player;
  }
}

TEST(AvCharAnimChoice, IdleAndEnds) {
  struct Idle {
    bool     dead;
    uint32_t status;
    bool     combat;
    uint32_t classFlags, random, idle;
  } idles[] = {
      {true, 0x4000, false, 0, 0, 61}, {false, 0x4000, true, 0, 0, 0},    {false, 0x2000, true, 0, 0, 1},
      {false, 0, true, 0, 4, 7},       {false, 0, true, 0, 5, 3},         {false, 0, false, 0x8000, 3, 7},
      {false, 0, false, 0x8000, 7, 3}, {false, 0, false, 0x8000, 2, 2},   {false, 0, false, 0, 3, 2},
  };
  for (const Idle& c : idles) {
    s_random = c.random;
    EXPECT_EQ(AvCharChooseIdle(c.dead, c.status, c.combat, c.classFlags, Random), c.idle) << c.status << c.random;
  }
  // {ended, combat, priority, has 57, random, action, next}
  struct End {
    uint32_t ended;
    bool     combat;
    uint32_t priority;
    bool     has57;
    uint32_t random;
    uint32_t action, next;
  } ends[] = {
      {0, false, 0, true, 0, AV_END_SAME_VARIANT, 0},    {3, true, 0, true, 4, AV_END_PLAY, 7},
      {3, true, 0, true, 6, AV_END_PLAY, 3},             {3, false, 0, true, 0, AV_END_IDLE, 0},
      {5, false, 0, true, 0, AV_END_PLAY, 1},            {7, false, 0, true, 0, AV_END_PLAY, 3},
      {12, false, 0, true, 0, AV_END_IDLE, 0},           {60, false, 0, true, 0, AV_END_REPEAT_SEQUENCE, 60},
      {19, false, 0, true, 0, AV_END_RESTART, 19},       {21, false, 0, true, 0, AV_END_NOTHING, 0},
      {27, false, 0, true, 0, AV_END_RESTART, 27},       {38, false, 0, true, 0, AV_END_SAME_VARIANT, 38},
      {44, false, 0, true, 0, AV_END_COMBAT_THEN_LOCOMOTION, 0}, {34, false, 0, true, 0, AV_END_LOCOMOTION_OR_IDLE, 0},
      {56, false, 513, true, 0, AV_END_NOTHING, 0},      {56, false, 512, true, 0, AV_END_PLAY, 57},
      {56, false, 512, false, 0, AV_END_NOTHING, 0},     {57, false, 0, true, 0, AV_END_PLAY, 57},
      {62, false, 0, true, 0, AV_END_DYING_DONE, 0},     {61, false, 0, true, 0, AV_END_NOTHING, 0},
  };
  for (const End& e : ends) {
    s_random    = e.random;
    AvAnimEnd r = AvCharAnimationEnd(e.ended, e.combat, e.priority, e.has57, Random);
    EXPECT_EQ((uint32_t)r.action, e.action) << e.ended;
    EXPECT_EQ(r.next, e.next) << e.ended;
  }
}

// Fidgets: a class fidget the transformed model lacks plays 6, logged
// (not fatal); without fidgets 6; plain idles 4, 5, 6.
TEST_F(AvCharAnimTest, Fidgets) {
  CharAnimData* own   = Data(L"own", {5, 0x3036F616u, 0x3036F616u, 0xBEC590C6u});
  CharAnimData* other = Data(L"monster", {5, 0xBEC590C6u});
  ASSERT_EQ(own->fidgets.Count(), 2u);
  uint32_t key;
  int32_t  index;
  s_random = 3;  // fidget 1 (0xBEC590C6), variant 0
  EXPECT_EQ(AvCharFidget(2, true, own, own, Random, &key, &index), 12u);
  EXPECT_EQ(key, 0xBEC590C6u);
  EXPECT_EQ(index, 3);
  s_random = 0;  // 0x3036F616: the monster lacks it
  EXPECT_EQ(AvCharFidget(2, true, own, other, Random, &key, &index), 6u);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(s_lines.size(), 1u);
  CharAnimData* none = Data(L"none", {5});
  EXPECT_EQ(AvCharFidget(2, true, none, none, Random, &key, &index), 6u);
  const uint32_t plain[][2] = {{0, 4}, {1, 5}, {2, 6}, {3, AV_ANIM_NONE}};
  for (const auto& p : plain)
    EXPECT_EQ(AvCharFidget(p[0], false, own, own, Random, &key, &index), p[1]);
  EXPECT_FLOAT_EQ(AvCharFidgetDelay(true, true, 0.5f), 12.5f);
  EXPECT_FLOAT_EQ(AvCharFidgetDelay(false, true, 0.5f), 230.0f);
  EXPECT_FLOAT_EQ(AvCharFidgetDelay(false, false, 1.0f), 15.0f);
}

// Settled: leaving the stance with view flag 0x40000 clears it and plays
// 16; without it nothing. Foot types outside 1..10 read as 2.
TEST(AvCharAnimChoice, StanceFootsteps) {
  uint32_t flags = 0x40000 | 0x4;
  EXPECT_EQ(AvCharLeaveStance(&flags), 16u);
  EXPECT_EQ(flags, 0x4u);
  EXPECT_EQ(AvCharLeaveStance(&flags), AV_ANIM_NONE);
  EXPECT_EQ(flags, 0x4u);
  const uint32_t feet[][2] = {{0, 2}, {1, 1}, {10, 10}, {11, 2}, {255, 2}, {5, 5}};
  for (const auto& f : feet)
    EXPECT_EQ(AvCharFootType(f[0]), f[1]) << f[0];
  // {in water, deep, mission, map surface, plane, surface}
  const uint32_t surfaces[][6] = {
      {1, 1, 1, 8, 0, 36}, {1, 0, 1, 8, 0, 32}, {1, 1, 677, 8, 0, 8}, {0, 0, 1, 0, 0, 4},
      {0, 0, 1, 0, 2, 12}, {0, 0, 1, 44, 0, 44},
  };
  for (const auto& s : surfaces)
    EXPECT_EQ(AvCharFootSurface(s[0], s[1], s[2], s[3], s[4]), s[5]) << s[3] << " " << s[4];
}

TEST(AvCharAnimDeathTest, AnimationPast62IsFatal) {
  EXPECT_EXIT(AvCharAnimRow(63), ::testing::ExitedWithCode(1), "");
}

}  // namespace
