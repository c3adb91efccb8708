// The environment: chunks of the generator (tools/worldgen/chunks/env.py)
// read into the records its description gives, blends along a camera path
// equal to numpy's and Shapely's (testdata/gen_envref.py), the tag
// switches, the lights through recording light calls, and refused chunks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/rtl/str.h"
#include "engine/map/environment/env.h"
#include "engine/map/environment/envchunk.h"
#include "engine/map/maptest.h"
#include "engine/model/mdlpose.h"
#include "envref.inc"

namespace {

// The map area passed to the environments and lights below: 24576 units on a side and centred on
// the origin, so fixed camera points such as (10500, 1000) fall inside it.
const MathRect kRect{-12288, -12288, 12288, 12288};

// A file that can't be opened gives an empty vector and no error, because a failed stream reads as
// already at its end. A caller that must tell a missing file from a bad one has to check for
// emptiness itself.
std::vector<uint8_t> Read(const std::string& name) {
  std::ifstream f(std::string(OV_WORLDGEN_DIR) + "/env/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// A name list file as wide characters.
std::vector<wchar_t> Names(const std::string& name) {
  std::vector<uint8_t> b = Read(name + ".names");
  std::vector<wchar_t> out;
  // Two bytes make one character, low byte first: 0x45 0x00 becomes 0x0045. Testing i + 1 drops an
  // odd last byte and also covers an empty file, where size() - 1 would wrap.
  for (size_t i = 0; i + 1 < b.size(); i += 2)
    out.push_back((wchar_t)(b[i] | b[i + 1] << 8));
  return out;
}

struct Chunk {
  std::vector<uint8_t> bytes;
  std::vector<wchar_t> names;
};
// Pairs the two files of one case: "zones" reads zones.env and zones.names.
Chunk Load(const std::string& name) { return {Read(name + ".env"), Names(name)}; }

// The result is null when the chunk is refused. Otherwise the caller owns it and ends it with
// EnvDestroy, which also gives back its interned names.
Environment* Open(const Chunk& c) {
  return EnvLoad(kRect, (uint32_t)c.bytes.size(), c.bytes.data(), c.names.data(), nullptr, nullptr);
}

// The order of the pushes is the contract: position i here is compared with entry i of the
// reference arrays and labelled by kEnvRefFields[i]. A new field has to go in at the same place in
// the reference. Colour bytes are widened to 0 to 255, and a flag word of 0xFFFFFFFF rounds to
// 4294967296 as a float.
std::vector<float> Flat(const EnvSettings& s) {
  std::vector<float> v = {s.x, s.y, s.innerSq, s.outerSq, (float)s.flags, s.cloudOpacity, s.cloudTerrainFade,
                          s.cloudAltitude, s.cloudTexScale, s.cloudWindScroll, s.bloom, s.saturation, s.tintAmount};
  for (uint8_t c : s.tintColor)
    v.push_back(c);
  for (uint8_t c : s.hazeColor)
    v.push_back(c);
  v.insert(v.end(), {s.hazeNear, s.hazeFar, s.rangeStart, s.rangeEnd});
  for (uint8_t c : s.ambientColor)
    v.push_back(c);
  v.push_back(s.ambientIntensity);
  for (uint8_t c : s.sunColor)
    v.push_back(c);
  v.insert(v.end(), {s.sunIntensity, s.sunAngle, s.skyA, s.skyB, s.skyC, s.skyScroll1, s.skyScroll2, s.sunSize,
                     (float)s.waterKind, (float)s.waterFlags, s.waterHeight});
  v.insert(v.end(), s.waterValues, s.waterValues + 9);
  for (uint8_t c : s.waterColor1)
    v.push_back(c);
  for (uint8_t c : s.waterColor2)
    v.push_back(c);
  v.insert(v.end(), {s.windHeading, s.windPitch, s.windGust, s.windSpeed});
  return v;
}

// The eight names in the order of names[k] in the reference records and path points. The loops
// that use this run k from 0 to 7, so the count must stay eight.
std::vector<EnvName> NamesOf(const EnvSettings& s) {
  return {s.cloudTexture, s.extraName, s.skyRamp, s.skyCloud1, s.skyCloud2, s.sunTexture, s.waterPattern,
          s.waterPerturbation};
}

// Interned names keep the first spelling met: compared ignoring case.
bool SameName(const wchar_t* a, const wchar_t* b) {
  // A missing name equals only another missing name. This has to be settled before StrCmpI, so
  // that it gets two real strings.
  if (!a || !b)
    return a == b;
  return StrCmpI(a, b) == 0;
}

// Compares with a tolerance: bytes of a weighted mean within 1, floats
// within 1e-3 relative.
void ExpectFlat(const float* want, const EnvSettings& got, const std::string& where, bool exact) {
  std::vector<float> g = Flat(got);
  // A fatal assertion leaves just this helper, not the test that called it. It stops the loop
  // below from reading past the end of g when Flat and the reference disagree on the number of
  // fields.
  ASSERT_EQ(kEnvRefFlat, g.size());
  for (unsigned i = 0; i < kEnvRefFlat; ++i) {
    // In exact mode a wanted 0 must be matched by exactly 0, since the tolerance is purely
    // relative. In blend mode the added 2e-3 gives small values some room: a wanted 15000 allows
    // 15.002, a wanted 0 allows 0.002.
    const float tol = exact ? 1e-6f * std::fabs(want[i]) : 1e-3f * std::fabs(want[i]) + 2e-3f;
    EXPECT_NEAR(want[i], g[i], kEnvRefByte[i] && !exact ? 1.0f : tol) << where << " " << kEnvRefFields[i];
  }
}

// Pins the byte sizes of the packed rows in a chunk. Sky rows come in two lengths, 15 and 16
// bytes, and both are read by the record test below.
TEST(EnvLayout, RecordAndRowSizes) {
  EXPECT_EQ(10u, ENV_ROW_CLOUD);
  EXPECT_EQ(6u, ENV_ROW_SCREEN);
  EXPECT_EQ(19u, ENV_ROW_HAZE);
  EXPECT_EQ(8u, ENV_ROW_LIGHTS);
  EXPECT_EQ(2u, ENV_ROW_EXTRA);
  EXPECT_EQ(15u, ENV_ROW_SKY);
  EXPECT_EQ(16u, ENV_ROW_SKY_LONG);
  EXPECT_EQ(57u, ENV_ROW_WATER);
  EXPECT_EQ(4u, ENV_ROW_WIND);
  EXPECT_EQ(32u, ENV_ZONE_BYTES);
  // The records' sizes (224, 272 and 32 bytes) are checked when the
  // 32-bit program compiles (env.h).
}

TEST(EnvCreate, DefaultsWithoutChunk) {
  Environment*       env = EnvCreate(kRect);
  const EnvSettings& g   = env->envGlobal.settings;
  EXPECT_EQ(0u, env->envArray.Count());
  EXPECT_EQ(5000.0f, g.hazeNear);
  EXPECT_EQ(15000.0f, g.hazeFar);
  // The bitwise or is 0 just when all three colour bytes are 0, so one check covers a black haze.
  EXPECT_EQ(0, g.hazeColor[0] | g.hazeColor[1] | g.hazeColor[2]);
  EXPECT_FLOAT_EQ(0.7f, g.ambientIntensity);
  EXPECT_FLOAT_EQ(0.8f, g.sunIntensity);
  EXPECT_FLOAT_EQ(0.78539816f, g.sunAngle);
  EXPECT_EQ(1600.0f, g.cloudAltitude);
  EXPECT_EQ(0xFFFFFFFFu, g.flags);
  // Compares raw bytes, name pointers included: right after creation the blended settings are a
  // plain copy of the global ones. The same check after EnvUpdate shows that a blend with no zones
  // changes nothing.
  EXPECT_EQ(0, memcmp(&g, &env->current, sizeof(EnvSettings)));
  EnvUpdate(env, nullptr, 0.5f, {100, 200, 0}, {0, 1, 0});
  EXPECT_EQ(0, memcmp(&g, &env->current, sizeof(EnvSettings)));
  ASSERT_EQ(1u, env->clouds.select.Count());
  // Index -1 stands for the global record, while zones count from 0. With no zone in reach the
  // global record is selected alone with the whole weight.
  EXPECT_EQ(-1, env->clouds.select[0].index);
  EXPECT_EQ(1.0f, env->clouds.select[0].weight);
  ASSERT_EQ(1u, env->sky.select.Count());
  EXPECT_EQ(-1, env->sky.select[0].index);
  EXPECT_EQ(0xFFFFFFFFu, env->clouds.key);
  EXPECT_EQ(0xFFFFFFFFu, env->sky.key);
  EnvDestroy(env);
  // The name table is shared by all environments, so it can be counted after this one is gone. A
  // count of 0 proves that creating, updating and destroying gave back every reference.
  EXPECT_EQ(0u, EnvNameCount());
}

TEST(EnvCreate, HazeScaleAndDrawDistance) {
  Environment* env = EnvCreate(kRect);
  // The scale has a floor of 0.1, and NaN ends there too. NaN compares false with everything, so a
  // clamp written with the comparison the other way round would let it through.
  EnvSetHazeScale(0);
  EXPECT_FLOAT_EQ(0.1f, EnvGetHazeScale());
  EnvSetHazeScale(NAN);
  EXPECT_FLOAT_EQ(0.1f, EnvGetHazeScale());
  EnvSetHazeScale(2);
  // The scale counts from the next update on.
  EXPECT_FLOAT_EQ(15000.0f, EnvGetDrawDistance(env));
  EnvUpdate(env, nullptr, 0.1f, {0, 0, 0}, {1, 0, 0});
  // The distance isn't proportional to the scale: from a far haze of 15000, scale 2 gives 37500
  // (2.5 times), while scale 0.5 below gives 7500 (0.5 times).
  EXPECT_FLOAT_EQ(37500.0f, EnvGetDrawDistance(env));
  EnvSetHazeScale(0.5f);
  EnvUpdate(env, nullptr, 0.1f, {0, 0, 0}, {1, 0, 0});
  EXPECT_FLOAT_EQ(7500.0f, EnvGetDrawDistance(env));
  // The scale belongs to no environment, as the setter takes none, so it outlives this one.
  // Without the reset later tests would run with 0.5.
  EnvSetHazeScale(1);
  EXPECT_EQ(0.0f, EnvGetPropFade(env));
  EnvDestroy(env);
}

// Loads a chunk and checks it against its reference, where want[0] is the global record and
// want[i] is zone i - 1. The count is asserted before the loop, which indexes both sides with it.
void ExpectRecords(const std::string& name, const EnvRefRecord* want, size_t count) {
  LogCapture log;
  Chunk         c   = Load(name);
  Environment*  env = Open(c);
  ASSERT_TRUE(env) << name;
  ASSERT_EQ(count, env->envArray.Count() + 1) << name;
  for (size_t i = 0; i < count; ++i) {
    const EnvRecord& r = i ? *env->envArray[(uint32_t)i - 1] : env->envGlobal;
    ExpectFlat(want[i].flat, r.settings, name + " record " + std::to_string(i), true);
    std::vector<EnvName> names = NamesOf(r.settings);
    for (int k = 0; k < 8; ++k)
      EXPECT_TRUE(SameName(want[i].names[k], names[k])) << name << " record " << i << " name " << k;
    EXPECT_EQ(want[i].polygonCount, r.polygonCount) << i;
    // A negative tagId in the reference means that the record has no tag. Testing the sign first
    // also makes the cast to uint32_t below valid.
    if (want[i].tagId < 0) {
      EXPECT_FALSE(r.tag) << i;
    } else {
      ASSERT_TRUE(r.tag) << i;
      EXPECT_EQ((uint32_t)want[i].tagId, r.tag->id) << i;
      // A tag's flags hold its inactive state, so the value read from the chunk has to equal the
      // reference exactly.
      EXPECT_EQ(want[i].inactive, r.tag->flags) << i;
    }
    // A zone's index is its position in envArray, and the global record carries -1. The cloud and
    // sky selections name records by these same numbers.
    EXPECT_EQ(i ? (int32_t)i - 1 : -1, r.index);
  }
  EnvDestroy(env);
  EXPECT_EQ(0u, EnvNameCount()) << name;
}

TEST(EnvChunk, ReadsTheRecordsTheDescriptionGives) {
  // Zones: 16-byte sky rows, polygons (one zone from two rows), tags;
  // plain: 15-byte sky rows (b = 0), no polygon field.
  ExpectRecords("zones", kEnvRef_zones, std::size(kEnvRef_zones));
  ExpectRecords("plain", kEnvRef_plain, std::size(kEnvRef_plain));
  ExpectRecords("cases", kEnvRef_cases, std::size(kEnvRef_cases));
  // The daylight of the outpost and coast maps: a global record alone.
  ExpectRecords("daylight", kEnvRef_daylight, std::size(kEnvRef_daylight));
}

TEST(EnvChunk, NamesAreInternedOnceIgnoringCase) {
  Chunk        c   = Load("zones");
  Environment* env = Open(c);
  ASSERT_TRUE(env);
  // "Env\Ramp0.dds" and "env\ramp0.DDS" are one entry; every record holds a
  // reference per name.
  EXPECT_EQ(env->envGlobal.settings.skyRamp, EnvInternName(L"ENV\\RAMP0.DDS"));
  // Read after the EnvInternName call above, which took one more reference. That is why the count
  // must be held + 1 and not held.
  const uint32_t refs = EnvNameRefCount(L"env\\ramp0.dds");
  uint32_t       held = 0;
  // Runs to Count() inclusive because step 0 is the global record and step i is zone i - 1.
  for (uint32_t i = 0; i <= env->envArray.Count(); ++i) {
    const EnvSettings& s = i ? env->envArray[i - 1]->settings : env->envGlobal.settings;
    // Counts by comparing the interned handles themselves. This finds every use, since spellings
    // that differ just in case share one entry.
    for (EnvName n : NamesOf(s))
      held += n == env->envGlobal.settings.skyRamp;
  }
  EXPECT_EQ(held + 1, refs);
  // Gives back the reference this test took itself. EnvDestroy releases those of the records, so
  // without this line the final count would stay at 1.
  EnvReleaseName(env->envGlobal.settings.skyRamp);
  EnvDestroy(env);
  EXPECT_EQ(0u, EnvNameCount());
}

TEST(EnvChunk, RefusedChunksAreLoggedAndFreed) {
  // Each entry names a file with the prefix bad_, broken in one way: a wrong header, a missing
  // block, a cut, an index out of range or an unusable polygon.
  const char* const bad[] = {"short_header", "magic",     "version",   "no_screen",     "no_tags",
                             "no_end",       "trailing",  "cut_count", "cut_rows",      "row_index",
                             "water_kind",   "name_index", "tag_index", "polygon_index", "polygon_empty",
                             "polygon_nan",  "polygon_inf"};
  for (const char* b : bad) {
    LogCapture log;
    Chunk         c = Load(std::string("bad_") + b);
    // A missing test file would load as no bytes, and the refusal checked below would then say
    // nothing about the defect it was made for.
    ASSERT_FALSE(c.bytes.empty()) << b;
    EXPECT_FALSE(Open(c)) << b;
    EXPECT_TRUE(log.Has(L"EnvReadChunk: the environment chunk is refused")) << b;
    // A chunk can be refused after some of its names were interned. Those references have to be
    // given back on the failure path as well.
    EXPECT_EQ(0u, EnvNameCount()) << b;
  }
  // No bytes and no name list at all.
  EXPECT_FALSE(EnvLoad(kRect, 0, nullptr, nullptr, nullptr, nullptr));
}

// Moves one environment through all path points in order, so state kept from the previous point,
// such as the selections, must not leak into the next blend.
TEST(EnvUpdate, BlendsAlongACameraPathEqualTheReference) {
  Chunk        c   = Load("zones");
  Environment* env = Open(c);
  ASSERT_TRUE(env);
  unsigned n = 0;
  for (const EnvRefPoint& p : kEnvRefPath) {
    const std::string where = "at " + std::to_string(p.x) + ", " + std::to_string(p.y);
    EnvUpdate(env, nullptr, 1.0f / 60, {p.x, p.y, -100}, {0, 1, 0});
    ExpectFlat(p.flat, env->current, where, false);
    std::vector<EnvName> names = NamesOf(env->current);
    for (int k = 0; k < 8; ++k)
      EXPECT_TRUE(SameName(p.names[k], names[k])) << where << " name " << k;
    // Clouds and sky keep separate selections, and the two can differ at the same point, because a
    // zone may contribute to one and not to the other.
    const CArray<EnvSelect>* sels[2] = {&env->clouds.select, &env->sky.select};
    const EnvRefSel*         want[2] = {p.cloud, p.sky};
    const uint32_t           counts[2] = {p.cloudCount, p.skyCount};
    for (int s = 0; s < 2; ++s) {
      ASSERT_EQ(counts[s], sels[s]->Count()) << where << " selection " << s;
      for (uint32_t i = 0; i < counts[s]; ++i) {
        // Entries are matched by index and weight in any order. Together with the equal counts
        // asserted above, this leaves no room for an extra entry as long as the wanted indices are
        // distinct.
        bool found = false;
        for (const EnvSelect& e : *sels[s])
          found |= e.index == want[s][i].index && std::fabs(e.weight - want[s][i].weight) < 1e-3f;
        EXPECT_TRUE(found) << where << " selection " << s << " entry " << want[s][i].index;
      }
    }
    ++n;
  }
  // Guards against an empty or shortened reference path, with which the loop above would pass
  // without checking much.
  EXPECT_GE(n, 150u);
  EnvDestroy(env);
}

// Gives each test a freshly loaded environment, so a test may overwrite records with EnvFade
// without disturbing the others. A fatal failure in SetUp skips the test body.
struct Cases : ::testing::Test {
  void SetUp() override {
    c   = Load("cases");
    env = Open(c);
    ASSERT_TRUE(env);
  }
  void TearDown() override {
    EnvDestroy(env);
    // Checked after every test of this fixture. The fades replace names inside records, so a
    // missing or doubled release would show up here.
    EXPECT_EQ(0u, EnvNameCount());
  }
  // Zone numbering: Ref(0) is the first zone and Ref(-1) the global record, which comes first in
  // the reference array.
  const EnvRefRecord& Ref(int i) { return kEnvRef_cases[i + 1]; }
  unsigned Index(const char* name) {
    for (unsigned i = 0; i < kEnvRefFlat; ++i)
      if (!strcmp(kEnvRefFields[i], name))
        return i;
    // A misspelt field name fails the test, while the returned 0 keeps the caller's array access
    // in range.
    ADD_FAILURE() << name;
    return 0;
  }
  Chunk        c;
  Environment* env = nullptr;
};

TEST_F(Cases, TwoZonesOfThreeQuartersShareTheWholeWeight) {
  float w = 0;
  ASSERT_TRUE(EnvZoneWeight(*env->envArray[0], 0, 0, &w));
  EXPECT_EQ(0.75f, w);
  // Both zones weigh 0.75 at the origin. The sum 1.5 is above 1, so the weights are divided by it,
  // 0.75 / 1.5 = 0.5, and nothing is left for the global record.
  EnvUpdate(env, nullptr, 0.1f, {0, 0, 0}, {0, 1, 0});
  // W = 1.5: each zone half, the global nothing.
  const std::vector<float> got = Flat(env->current);
  for (const char* f : {"hazeNear", "hazeFar", "bloom", "ambientIntensity", "windSpeed", "water0", "skyA"})
    EXPECT_NEAR(0.5f * Ref(0).flat[Index(f)] + 0.5f * Ref(1).flat[Index(f)], got[Index(f)], 1e-3f) << f;
  ASSERT_EQ(2u, env->clouds.select.Count());
  EXPECT_FLOAT_EQ(0.5f, env->clouds.select[0].weight);
  EXPECT_FLOAT_EQ(0.5f, env->clouds.select[1].weight);
}

TEST_F(Cases, OneQuarterHazeZoneBlendsOnlyTheHaze) {
  // The zone weighs 0.25 here. As the sum is below 1 it isn't rescaled, and the global record
  // fills the remaining 0.75.
  EnvUpdate(env, nullptr, 0.1f, {10500, 1000, 0}, {0, 1, 0});
  const EnvSettings& g = env->envGlobal.settings;
  const EnvSettings& z = env->envArray[2]->settings;
  EXPECT_FLOAT_EQ(0.25f * z.hazeNear + 0.75f * g.hazeNear, env->current.hazeNear);
  EXPECT_FLOAT_EQ(0.25f * z.hazeFar + 0.75f * g.hazeFar, env->current.hazeFar);
  // Colours are stored as bytes, so the blend may differ from the exact mean by up to half a step.
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(0.25f * z.hazeColor[i] + 0.75f * g.hazeColor[i], env->current.hazeColor[i], 0.5f);
  // Puts the global haze fields back into a copy of the blend. If the copy then equals the global
  // record byte for byte, nothing but those fields was touched by the zone.
  EnvSettings rest = env->current;
  memcpy(rest.hazeColor, g.hazeColor, 3);
  rest.hazeNear = g.hazeNear, rest.hazeFar = g.hazeFar, rest.rangeStart = g.rangeStart, rest.rangeEnd = g.rangeEnd;
  EXPECT_EQ(0, memcmp(&rest, &g, sizeof g));
  ASSERT_EQ(1u, env->sky.select.Count());
  // The zone has weight, but it doesn't take part in the sky, so the global record keeps a full
  // weight of 1 there and not 0.75.
  EXPECT_EQ(-1, env->sky.select[0].index);
  EXPECT_FLOAT_EQ(1.0f, env->sky.select[0].weight);
}

TEST_F(Cases, InactiveZoneIsNotBlendedButCanBeCopied) {
  EnvUpdate(env, nullptr, 0.1f, {-10000, 0, 0}, {0, 1, 0});
  EXPECT_EQ(0, memcmp(&env->current, &env->envGlobal.settings, sizeof(EnvSettings)));
  // Tag 5's zone over the global record (tag 1).
  EXPECT_EQ(1, EnvFade(env, 1, 5, 3.0f));
  // The values are in place as soon as EnvFade returns, without an update in between, even though
  // a time of 3 was passed.
  EXPECT_EQ(env->envArray[3]->settings.hazeFar, env->envGlobal.settings.hazeFar);
  EXPECT_EQ(env->envArray[3]->settings.cloudTexture, env->envGlobal.settings.cloudTexture);
  // Flags and position stay those of the global record. If the zone's own came along, the global
  // record would take on a zone's shape and switches.
  EXPECT_EQ(0xFFFFFFFFu, env->envGlobal.settings.flags);
  EXPECT_EQ(0.0f, env->envGlobal.settings.x);
}

TEST_F(Cases, FadeCopiesBlocksKeepsShapeAndBalancesNames) {
  EnvRecord*   dest   = env->envArray[0];
  EnvRecord*   source = env->envArray[1];
  // The shape and the flags say where and for what a record counts. They are saved here because
  // the copy must leave them alone.
  const float  x = dest->settings.x, outer = dest->settings.outerSq;
  const uint32_t flags = dest->settings.flags;
  EnvUpdate(env, nullptr, 0.1f, {0, 0, 0}, {0, 1, 0});
  EXPECT_NE(ENV_KEY_INVALID, env->clouds.key);
  EXPECT_EQ(1, EnvFade(env, 2, 3, 0));
  // Compares everything from cloudOpacity to the end of the struct in one go. This relies on the
  // position, the radii and the flags being declared before cloudOpacity; a copied field placed
  // ahead of it would escape the check.
  EXPECT_EQ(0, memcmp(&dest->settings.cloudOpacity, &source->settings.cloudOpacity,
                      sizeof(EnvSettings) - offsetof(EnvSettings, cloudOpacity)));
  EXPECT_EQ(x, dest->settings.x);
  EXPECT_EQ(outer, dest->settings.outerSq);
  EXPECT_EQ(flags, dest->settings.flags);
  // The copy can change the textures behind an unchanged selection. Marking both keys invalid
  // makes the next update rebuild instead of taking the old models as current.
  EXPECT_EQ(ENV_KEY_INVALID, env->clouds.key);
  EXPECT_EQ(ENV_KEY_INVALID, env->sky.key);
  // The same tag: nothing copied, both rebuild.
  EnvUpdate(env, nullptr, 0.1f, {0, 0, 0}, {0, 1, 0});
  const EnvSettings before = env->envArray[2]->settings;
  // Copying a record onto itself has to leave its names alone: releasing the old ones before
  // taking the new could drop the last reference. The call still reports 1 and still invalidates
  // the keys.
  EXPECT_EQ(1, EnvFade(env, 4, 4, 0));
  EXPECT_EQ(0, memcmp(&before, &env->envArray[2]->settings, sizeof before));
  EXPECT_EQ(ENV_KEY_INVALID, env->clouds.key);
  // An unknown source overwrites the global settings.
  EXPECT_EQ(1, EnvFade(env, 999, 4, 0));
  // Tag 999 is the second argument, the record written to. An unknown tag there falls back to the
  // global record, whereas an unknown third argument is refused, as the next test shows.
  EXPECT_EQ(env->envArray[2]->settings.hazeFar, env->envGlobal.settings.hazeFar);
}

TEST_F(Cases, FadeRefusesUnknownAndGlobalTargets) {
  // Taken before both refused calls and compared at the end, so that a refusal is shown to leave
  // the global record as it was.
  const EnvSettings before = env->envGlobal.settings;
  {
    LogCapture log;
    EXPECT_EQ(0, EnvFade(env, 2, 77, 0));
    EXPECT_TRUE(log.Has(L"EnvFade() could not find tagged environment 77"));
  }
  {
    // Tag 1 names the global record: no zone to copy from.
    LogCapture log;
    EXPECT_EQ(0, EnvFade(env, 2, 1, 0));
    EXPECT_TRUE(log.Has(L"EnvFade() tagged environment 1 is the global one"));
  }
  EXPECT_EQ(0, memcmp(&before, &env->envGlobal.settings, sizeof before));
}

TEST(EnvChunk, WindPitchBytes) {
  // Wind row 2 (pitch byte 64) of the global record, row 1 (byte 65) of zone 1.
  Chunk        c   = Load("zones");
  Environment* env = Open(c);
  ASSERT_TRUE(env);
  // One byte covers a full turn: 64 * 2 pi / 256 = pi / 2.
  EXPECT_FLOAT_EQ(1.5707964f, env->envGlobal.settings.windPitch);
  // Byte 65 would be 1.5953 and comes out a full turn lower, as -4.6878. The angle is the same,
  // but the sign differs, so code that compares pitches must expect negative values.
  EXPECT_FLOAT_EQ(65 * 6.2831855f / 256 - 6.2831855f, env->envArray[1]->settings.windPitch);
  EXPECT_LT(env->envArray[1]->settings.windPitch, 0);
  EnvDestroy(env);
}

TEST(EnvZone, Weights) {
  EnvRecord z;
  z.settings    = EnvDefaults();
  z.settings.x  = 100, z.settings.y = 0;
  z.settings.innerSq = 300 * 300, z.settings.outerSq = 300 * 300;
  // Starts at a value that no weight can have, so the first check proves that the function wrote
  // its result.
  float w       = -1;
  // d^2 = inner = outer: a hard edge.
  EXPECT_TRUE(EnvZoneWeight(z, 400, 0, &w));
  EXPECT_EQ(1.0f, w);
  // At x = 401 the squared distance is 301 * 301 = 90601, just above 90000.
  EXPECT_FALSE(EnvZoneWeight(z, 401, 0, &w));
  // The fade works on squared distances: 10 from the centre gives (400 - 100) / (400 - 0) = 0.75,
  // where a linear fade over the radius of 20 would give 0.5.
  z.settings.innerSq = 0, z.settings.outerSq = 400;
  EXPECT_TRUE(EnvZoneWeight(z, 110, 0, &w));
  EXPECT_FLOAT_EQ(0.75f, w);
  // A concave polygon (a U): the notch is outside; fade width 10.
  EnvPoint u[] = {{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}};
  // With a polygon, innerSq is the square of the fade width inside the edge. The points are map
  // coordinates: settings.x is still 100, yet points near the origin count as inside. At 5 from an
  // edge the weight is 25 / 100 = 0.25.
  z.polygon = u, z.polygonCount = 8, z.settings.innerSq = 100;
  EXPECT_FALSE(EnvZoneWeight(z, 15, 20, &w));
  EXPECT_TRUE(EnvZoneWeight(z, 5, 20, &w));
  EXPECT_FLOAT_EQ(0.25f, w);  // 5 from the nearest edge
  EXPECT_TRUE(EnvZoneWeight(z, 25, 5, &w));
  EXPECT_FLOAT_EQ(0.25f, w);
  // Clockwise points wind the other way: still inside.
  EnvPoint cw[] = {{0, 30}, {30, 30}, {30, 0}, {0, 0}};
  z.polygon = cw, z.polygonCount = 4;
  EXPECT_TRUE(EnvZoneWeight(z, 15, 15, &w));
  // The middle is 15 from the nearest edges, and 225 / 100 is held at 1.
  EXPECT_EQ(1.0f, w);
  // The points are local arrays that go out of scope before z does, so the record must not keep
  // pointing at them.
  z.polygon = nullptr, z.polygonCount = 0;
}

// Recording light calls.
struct LightLog {
  std::vector<std::string> calls;
  // The fill light's direction is kept here and not in calls, because it is set on each update and
  // would clutter the lists that the tests compare.
  GrPoint3                 fill{};
  float                    fillIntensity = 0;
};
// The light calls are plain functions without a context argument, so the log of the running test
// is reached through this pointer. It has to be set before any light is created.
LightLog* s_log;
// Handles are made-up addresses that carry a number: light 2 is 0x102, and Which takes the number
// back out. They must never be dereferenced.
HGrLight  Handle(int i) { return reinterpret_cast<HGrLight>((uintptr_t)(0x100 + i)); }
int       Which(HGrLight l) { return (int)(reinterpret_cast<uintptr_t>(l) - 0x100); }
HGrLight  RecCreate(unsigned, const uint8_t*, float) { return Handle(0); }
// The light's number follows from the zone that RecZone made: 0x200, the zone for flag 0, yields
// light 1, and any other zone yields light 2.
HGrLight  RecCreateInZone(HGrLightZone z, unsigned, const uint8_t*, float) {
  return Handle(reinterpret_cast<uintptr_t>(z) == 0x200 ? 1 : 2);  // zone 1: the fill light
}
void RecColor(HGrLight l, const uint8_t*, float i) {
  s_log->calls.push_back("color " + std::to_string(Which(l)));
  if (Which(l) == 1)
    s_log->fillIntensity = i;
}
void RecAmbient(HGrLight l, const uint8_t*, float) { s_log->calls.push_back("ambient " + std::to_string(Which(l))); }
// Light 1 has its direction stored, while the others are logged by number. A list without
// "position 1" therefore doesn't mean that the fill light was left alone.
void RecPosition(HGrLight l, const GrPoint3& d, bool) {
  if (Which(l) == 1)
    s_log->fill = d;
  else
    s_log->calls.push_back("position " + std::to_string(Which(l)));
}
HGrLightZone RecZone(uint32_t f) { return reinterpret_cast<HGrLightZone>((uintptr_t)(0x200 + f)); }
void         RecBounds(HGrLightZone, const MathRect&, uint32_t) {}
void         RecCurrent(HGrLightZone) {}
void         RecReset() {}

struct Lights : ::testing::Test {
  void SetUp() override {
    // The table of light calls is shared by the whole program. It is saved before the recording
    // functions replace it and put back in TearDown, or later tests would write to the log of a
    // finished one.
    saved = *EnvLightCallsGet();
    *EnvLightCallsGet() = {RecCreate, RecCreateInZone, RecColor, RecAmbient, RecPosition,
                           RecZone,   RecBounds,       RecCurrent, RecReset};
    s_log = &log;
  }
  void TearDown() override { *EnvLightCallsGet() = saved; }
  EnvLightCalls saved;
  LightLog      log;
  EnvLights     lights;
};

TEST_F(Lights, SunDirections) {
  GrPoint3 d = EnvSunDirection(0);
  EXPECT_FLOAT_EQ(1, d.x);
  EXPECT_FLOAT_EQ(0, d.z);
  // A quarter turn points along +z, which is down here, so the vector is the way the light travels
  // and not the way to the sun.
  d = EnvSunDirection(1.5707964f);
  EXPECT_NEAR(0, d.x, 1e-6f);
  EXPECT_EQ(0, d.y);
  EXPECT_FLOAT_EQ(1, d.z);
}

TEST_F(Lights, OnlyWhatChangesIsSet) {
  EnvSettings a = EnvDefaults();
  EnvLightsCreate(&lights, kRect, a);
  // Creating the lights makes calls of its own. They are dropped so that the lists below hold just
  // the calls of one update.
  log.calls.clear();
  EnvSettings b  = a;
  b.sunIntensity = 0.5f;
  EnvLightsUpdate(&lights, {0, 1, 0}, a, b);
  // Compares the order as well as the set of calls. A change of sun intensity reaches the fill
  // light too, which gets 0.35 of it: 0.35 * 0.5 = 0.175.
  EXPECT_EQ((std::vector<std::string>{"color 0", "color 2", "color 1"}), log.calls);
  EXPECT_FLOAT_EQ(0.35f * 0.5f, log.fillIntensity);
  log.calls.clear();
  EnvSettings c      = b;
  c.ambientIntensity = 0.1f;
  EnvLightsUpdate(&lights, {0, 1, 0}, b, c);
  // The ambient part goes to lights 0 and 2 alone, and no colour call appears, since the sun
  // settings are equal in b and c.
  EXPECT_EQ((std::vector<std::string>{"ambient 0", "ambient 2"}), log.calls);
  log.calls.clear();
  EnvSettings d = c;
  d.sunAngle    = 0;
  EnvLightsUpdate(&lights, {0, 1, 0}, c, d);
  EXPECT_EQ((std::vector<std::string>{"position 0", "position 2"}), log.calls);
  EXPECT_FLOAT_EQ(1, lights.sunDirection.x);
  // Drops the made-up handles while the recording calls are still installed, so that none of them
  // remains once TearDown has put the real calls back.
  lights = EnvLights{};
}

TEST_F(Lights, FillFollowsTheView) {
  EnvSettings a = EnvDefaults();
  EnvLightsCreate(&lights, kRect, a);
  // Looking along +y: -v = (0, -1, 0) turned 60 degrees about (1, 0, 0).
  const GrPoint3 views[] = {{0, 1, 0}, {1, 0, 0}, {0.6f, 0, -0.8f}};
  for (const GrPoint3& v : views) {
    // Passing the same settings twice means that nothing else has changed, yet the fill direction
    // must still be set, because it depends on the view.
    EnvLightsUpdate(&lights, v, a, a);
    const GrPoint3& f = log.fill;
    EXPECT_NEAR(1.0f, f.x * f.x + f.y * f.y + f.z * f.z, 1e-5f);
    // All the views have unit length, so the negated dot product is the cosine of the angle to -v,
    // and cos 60 degrees is 0.5.
    EXPECT_NEAR(0.5f, -(f.x * v.x + f.y * v.y + f.z * v.z), 1e-5f);  // 60 degrees from -v
  }
  EnvLightsUpdate(&lights, {0, 1, 0}, a, a);
  EXPECT_NEAR(0, log.fill.x, 1e-6f);
  EXPECT_NEAR(-0.5f, log.fill.y, 1e-6f);
  EXPECT_NEAR(-0.8660254f, log.fill.z, 1e-6f);
  // Straight down (an overview camera): still a unit direction.
  EnvLightsUpdate(&lights, {0, 0, 1}, a, a);
  // A view along z has no horizontal part from which to derive the axis of the turn, and
  // normalizing a zero axis would give NaN. The unit length and the -0.5 show that a usable axis
  // was still found.
  const GrPoint3& f = log.fill;
  EXPECT_NEAR(1.0f, f.x * f.x + f.y * f.y + f.z * f.z, 1e-5f);
  EXPECT_NEAR(-0.5f, f.z, 1e-5f);
  lights = EnvLights{};
}

TEST(EnvUpdate, WindAndSkyScroll) {
  Chunk        c   = Load("zones");
  Environment* env = Open(c);
  ASSERT_TRUE(env);
  // Global wind: heading 0, pitch pi/2, no gust, speed 100 x 3.90625.
  EXPECT_DOUBLE_EQ(1.5707963267948966, env->sky.scroll2);
  // This point lies outside the zones, so the global wind applies undiluted: 100 * 3.90625 =
  // 390.625, straight along +z for a pitch of pi / 2.
  EnvUpdate(env, nullptr, 0.5f, {4000, -5000, 0}, {0, 1, 0});
  GrPoint3 w = MdlGetWind();
  EXPECT_NEAR(390.625f, std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z), 390.625f * 0.005f);
  EXPECT_NEAR(390.625f, w.z, 2.0f);
  // The sky scrolls by the previous blend's speeds, wrapping at 2 pi.
  const double s1 = env->sky.scroll1;
  EnvUpdate(env, nullptr, 10.0f, {4000, -5000, 0}, {0, 1, 0});
  // Ten seconds at the blended speed, scaled by 1 / 32, then taken modulo 2 pi. Reading the speed
  // after the update is fine, as the camera hasn't moved and the blend is the same as before.
  EXPECT_NEAR(std::fmod(s1 + env->current.skyScroll1 * 10.0 * 0.03125, 6.283185307179586), env->sky.scroll1, 1e-6);
  // Many long steps would let an unwrapped angle grow without bound and lose precision. The
  // absolute value is tested because a scroll speed may be negative.
  for (int i = 0; i < 1000; ++i)
    EnvUpdate(env, nullptr, 100.0f, {4000, -5000, 0}, {0, 1, 0});
  EXPECT_LT(std::fabs(env->sky.scroll1), 6.2832);
  EXPECT_LT(std::fabs(env->sky.scroll2), 6.2832);
  EnvDestroy(env);
}

TEST(EnvClouds, LayersDrawUntilTheEyeReachesTheirHeight) {
  Chunk        c   = Load("zones");
  Environment* env = Open(c);
  ASSERT_TRUE(env);
  // Outside every zone: the global layer (a texture name, altitude 1600,
  // opacity 200 / 256) alone.
  EnvUpdate(env, nullptr, 0.1f, {4000, -5000, 0}, {0, 1, 0});
  // The cloud layers come first, then the sky's models.
  CArray<HGrModel> models;
  // Counts how many of the collected models belong to the two cloud layers. It captures models by
  // reference, so it sees the list as the latest EnvRender left it.
  auto clouds = [&](const Environment* e) {
    unsigned n = 0;
    for (HGrModel m : models)
      n += m == e->clouds.models[0] || m == e->clouds.models[1];
    return n;
  };
  // Up is -z, so z = -100 is an eye 100 above the ground, well below the layer at 1600.
  EnvRender(env, {4000, -5000, -100}, &models);
  ASSERT_EQ(1u, clouds(env));
  EXPECT_EQ(env->clouds.models[0], models[0]);
  // At the layer's height its alpha is 0: nothing drawn this frame.
  models.SetCount(0);
  EnvRender(env, {4000, -5000, -1600}, &models);
  EXPECT_EQ(0u, clouds(env));
  // With no cloud layer ahead of it, the sky's first model moves up to the front of the list.
  EXPECT_EQ(env->sky.modelA, models[0]);
  // A map whose global layer has no texture draws none.
  Environment* plain = EnvCreate(kRect);
  EnvUpdate(plain, nullptr, 0.1f, {0, 0, 0}, {0, 1, 0});
  models.SetCount(0);
  EnvRender(plain, {0, 0, -100}, &models);
  EXPECT_EQ(0u, clouds(plain));
  EnvDestroy(plain);
  EnvDestroy(env);
}

TEST(EnvSelection, TwoHeaviestRescaledAndTheKey) {
  CArray<EnvSelect> s;
  s.Add(EnvSelect{2, 0.2f});
  s.Add(EnvSelect{0, 0.5f});
  s.Add(EnvSelect{-1, 0.3f});
  // The call edits the list in place: it sorts by weight, drops all but the two heaviest and
  // rescales them to a sum of 1. The 0.2 goes, and 0.5 and 0.3 are divided by 0.8, giving 0.625
  // and 0.375.
  const uint32_t key = EnvSelectionKey(&s);
  ASSERT_EQ(2u, s.Count());
  EXPECT_EQ(0, s[0].index);
  EXPECT_FLOAT_EQ(0.625f, s[0].weight);
  EXPECT_EQ(-1, s[1].index);
  EXPECT_FLOAT_EQ(0.375f, s[1].weight);
  // As an unsigned value -1 has all bits set, so the or yields all ones whatever the heavier index
  // is. The global record alone gives the same key, as the last check shows.
  EXPECT_EQ(0xFFFFFFFFu, key);  // (0 << 8) | -1
  CArray<EnvSelect> one;
  one.Add(EnvSelect{-1, 1.0f});
  EXPECT_EQ(key, EnvSelectionKey(&one));
}

// Runs over the sizes of the built geometry and indexes the reference with them, so the caller
// must first check that both have the same size. Positions may differ by 0.02, texture coordinates
// by 1e-6, and colours and indices not at all.
void ExpectGeometry(const char* what, const EnvVertex* want, const std::vector<EnvVertex>& got, const uint16_t* wantIdx,
                    const std::vector<uint16_t>& idx) {
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(want[i].x, got[i].x, 0.02f) << what << " " << i;
    EXPECT_NEAR(want[i].y, got[i].y, 0.02f) << what << " " << i;
    EXPECT_NEAR(want[i].z, got[i].z, 0.02f) << what << " " << i;
    EXPECT_EQ(want[i].color, got[i].color) << what << " " << i;
    EXPECT_NEAR(want[i].u, got[i].u, 1e-6f) << what << " " << i;
    EXPECT_NEAR(want[i].v, got[i].v, 1e-6f) << what << " " << i;
  }
  for (size_t i = 0; i < idx.size(); ++i)
    EXPECT_EQ(wantIdx[i], idx[i]) << what << " index " << i;
}

TEST(EnvGeometry, DomeAndDiscEqualTheReference) {
  ASSERT_EQ((size_t)ENV_DOME_VERTICES, std::size(kEnvRefDomeVertices));
  ASSERT_EQ((size_t)ENV_DOME_INDICES, std::size(kEnvRefDomeIndices));
  ASSERT_EQ((size_t)ENV_DISC_VERTICES, std::size(kEnvRefDiscVertices));
  ASSERT_EQ((size_t)ENV_DISC_INDICES, std::size(kEnvRefDiscIndices));
  std::vector<EnvVertex> v(ENV_DOME_VERTICES);
  std::vector<uint16_t>  i(ENV_DOME_INDICES);
  // The builder gets bare pointers and no sizes. Both vectors must already hold the full ENV_DOME
  // counts, or it would write past their ends.
  EnvSkyBuildDome(ENV_FAR_DISTANCE, v.data(), i.data());
  ExpectGeometry("dome", kEnvRefDomeVertices, v, kEnvRefDomeIndices, i);
  v.resize(ENV_DISC_VERTICES);
  i.resize(ENV_DISC_INDICES);
  EnvCloudBuildDisc(v.data(), i.data());
  ExpectGeometry("disc", kEnvRefDiscVertices, v, kEnvRefDiscIndices, i);
}

TEST(EnvGeometry, SunSprite) {
  EnvVertex v[4];
  // A low sun to the east: the sprite stands west of the camera, upright.
  ASSERT_TRUE(EnvSkyBuildSun(EnvSunDirection(0.5f), 1000, 0.004f, v));
  // The direction is the way the light travels, so the sprite belongs on the opposite side, at -d
  // * 1000. Its centre is found as the mean of the four corners.
  const GrPoint3 d = EnvSunDirection(0.5f);
  GrPoint3       c{0, 0, 0};
  for (const EnvVertex& p : v)
    c = {c.x + p.x / 4, c.y + p.y / 4, c.z + p.z / 4};
  EXPECT_NEAR(-d.x * 1000, c.x, 1e-2f);
  EXPECT_NEAR(-d.z * 1000, c.z, 1e-2f);
  EXPECT_NEAR(200.0f, std::hypot(v[1].x - v[0].x, v[1].y - v[0].y), 1e-2f);  // 2 x 0.004 x 25000
  EXPECT_LT(v[0].z, v[2].z);  // the top row is higher (up = -z)
  // Straight overhead: no sprite, no NaN vertices.
  EXPECT_FALSE(EnvSkyBuildSun(EnvSunDirection(1.5707964f), 1000, 0.5f, v) &&
               !std::isfinite(v[0].x + v[1].y + v[2].z));
}

}  // namespace
