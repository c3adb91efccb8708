// Map sounds through the recording sound double: the chunk reader (refusals,
// skipped records, shared names), the ambient and music weighing, the four
// voices a layer plays, a layer switched off, and equal inner and outer
// radii (weight 1, not 0 / 0). Expected weights are worked by hand from the
// squared distances in each case's comment.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/map/sound/mapsound.h"
#include "engine/sound/testing/snddouble.h"

namespace {

struct Src {
  uint16_t ambient, music;
  int32_t  x, y;
  uint32_t inner, outer, middle;
};

// The chunk: header, tag 0 the default pair, tag 1 the sources, tag 255.
std::vector<uint8_t> Chunk(uint16_t defAmbient, uint16_t defMusic, const std::vector<Src>& sources,
                           uint32_t signature = MAP_SOUND_SIGNATURE, bool end = true) {
  std::vector<uint8_t> b;
  auto u8  = [&](uint8_t v) { b.push_back(v); };
  auto u16 = [&](uint16_t v) { u8((uint8_t)v), u8((uint8_t)(v >> 8)); };
  auto u32 = [&](uint32_t v) { u16((uint16_t)v), u16((uint16_t)(v >> 16)); };
  u32(signature);
  u32(MAP_SOUND_VERSION);
  u8(0);
  u16(defAmbient);
  u16(defMusic);
  u8(1);
  u16((uint16_t)sources.size());
  for (const Src& s : sources) {
    u16(s.ambient), u16(s.music), u32((uint32_t)s.x), u32((uint32_t)s.y);
    u32(s.inner), u32(s.outer), u32(s.middle);
  }
  if (end)
    u8(255);
  return b;
}

// Names 0..7: "a0".."a5" ambient, "m0", "m1" music; then the defaults.
const wchar_t kDeps[] = L"a0\0a1\0a2\0a3\0a4\0a5\0m0\0m1\0amb\0mus\0";
enum : uint16_t { M0 = 6, M1 = 7, DEF_A = 8, DEF_M = 9, NONE = 0xFFFF };

struct MapSoundTest : testing::Test {
  MapSound* set = nullptr;
  void      SetUp() override { SndDouble::Reset(); }
  void      TearDown() override {
    MapSoundDestroy(set);
    EXPECT_EQ(0u, MapSoundNameCount());
    EXPECT_EQ(0u, SndDouble::Live());
    SndDouble::Reset();
  }
  void Load(uint16_t defAmbient, uint16_t defMusic, const std::vector<Src>& sources) {
    std::vector<uint8_t> c = Chunk(defAmbient, defMusic, sources);
    set                    = MapSoundCreateFromData((uint32_t)c.size(), c.data(), kDeps);
    ASSERT_TRUE(set);
  }
  // The volume each playing file was last given, by name.
  static std::map<std::wstring, float> Volumes() {
    std::map<unsigned, std::wstring> names;
    std::map<std::wstring, float>    out;
    for (const SndDouble::Call& c : SndDouble::Calls()) {
      if (c.what == "play")
        names[c.sound] = c.name;
      if (c.what == "volume")
        out[names[c.sound]] = c.position[0];
      if (c.what == "stop")
        out.erase(names[c.sound]);
    }
    return out;
  }
  void Update(float x, float y) { MapSoundUpdate(set, GrPoint3{x, y, 0}); }
};

using VolumeMap = std::map<std::wstring, float>;

void ExpectVolumes(const VolumeMap& want, const VolumeMap& got) {
  ASSERT_EQ(want.size(), got.size());
  for (const auto& [name, v] : want) {
    ASSERT_TRUE(got.count(name)) << std::string(name.begin(), name.end());
    EXPECT_NEAR(v, got.at(name), 1e-5f) << std::string(name.begin(), name.end());
  }
}

TEST_F(MapSoundTest, AmbientWeightsBelowOneLetTheDefaultIn) {
  // Inner 100, outer 200 (outer2 - inner2 = 30,000); each source at
  // d2 = 150^2 + 100^2 = 32,500: (40,000 - 32,500) / 30,000 = 0.25. Two
  // such sum to 0.5: the default plays at 0.5; the total is 1.
  Load(DEF_A, NONE, {{0, NONE, 150, 100, 100, 200, 150}, {1, NONE, -150, -100, 100, 200, 150}});
  Update(0, 0);
  ExpectVolumes({{L"a0", 0.25f}, {L"a1", 0.25f}, {L"amb", 0.5f}}, Volumes());
  EXPECT_EQ(0u, SndDouble::Calls()[0].flags);  // ambient sounds play with flags 0
}

TEST_F(MapSoundTest, AmbientWeightsAboveOneArePlayedInProportion) {
  // Both inside their inner radius: weights 1 and 1, total 2.
  Load(DEF_A, NONE, {{0, NONE, 10, 0, 100, 200, 150}, {1, NONE, -10, 0, 100, 200, 150}});
  Update(0, 0);
  ExpectVolumes({{L"a0", 0.5f}, {L"a1", 0.5f}}, Volumes());
}

TEST_F(MapSoundTest, TheNearerMusicSourceWinsAndTheLaterOneOnATie) {
  Load(NONE, DEF_M, {{NONE, M0, 30, 0, 100, 300, 200}, {NONE, M1, -20, 0, 100, 300, 200}});
  Update(0, 0);
  ExpectVolumes({{L"m1", 1.0f}}, Volumes());
  for (const SndDouble::Call& c : SndDouble::Calls())
    if (c.what == "play")
      EXPECT_EQ(3u, c.flags);  // music plays with flags 3
  MapSoundDestroy(set);
  set = nullptr;
  SndDouble::Reset();
  Load(NONE, DEF_M, {{NONE, M0, 20, 0, 100, 300, 200}, {NONE, M1, -20, 0, 100, 300, 200}});
  Update(0, 0);
  ExpectVolumes({{L"m1", 1.0f}}, Volumes());
}

TEST_F(MapSoundTest, BeyondTheMiddleRadiusTheDefaultMusicFadesIn) {
  // Middle 200, outer 300: at distance r the default's weight is
  // (r^2 - 40,000) / 50,000; inside the middle the source's is
  // (40,000 - r^2) / (40,000 - 10,000).
  Load(NONE, DEF_M, {{NONE, M0, 0, 0, 100, 300, 200}});
  struct Case {
    float   r;
    VolumeMap want;
  } cases[] = {
      {150, {{L"m0", (40000 - 22500) / 30000.0f}}},
      {250, {{L"mus", (62500 - 40000) / 50000.0f}}},
      {300, {{L"mus", 1.0f}}},
      {400, {{L"mus", 1.0f}}},  // out of reach: the default alone
  };
  for (const Case& c : cases) {
    Update(c.r, 0);
    ExpectVolumes(c.want, Volumes());
  }
}

TEST_F(MapSoundTest, AFifthAmbientSourceIsNotHeard) {
  // Weights by distance from 0 (inner 10, outer 110, outer2 - inner2 =
  // 12,000): d = 20, 30, 40, 50, 60 -> (12,100 - d2) / 12,000.
  std::vector<Src> s;
  for (int i = 0; i < 5; ++i)
    s.push_back({(uint16_t)i, NONE, 20 + 10 * i, 0, 10, 110, 50});
  Load(NONE, NONE, s);
  Update(0, 0);
  VolumeMap want;
  float   sum = 0;
  for (int i = 0; i < 4; ++i)
    sum += (12100.0f - (20 + 10 * i) * (20 + 10 * i)) / 12000.0f;
  for (int i = 0; i < 4; ++i)
    want[L"a" + std::to_wstring(i)] = (12100.0f - (20 + 10 * i) * (20 + 10 * i)) / 12000.0f / std::fmax(sum, 1.0f);
  ExpectVolumes(want, Volumes());
  unsigned plays = 0;
  for (const SndDouble::Call& c : SndDouble::Calls())
    plays += c.what == "play";
  EXPECT_EQ(4u, plays);
}

TEST_F(MapSoundTest, OldVoicesGoFirstThenTheLightest) {
  // Frame 1 hears sources 6 and 7 only (far away, x 10,000); frame 2
  // sources 0..5 only, weights falling with the index (x = 5 + 10 i,
  // inner 1, outer 100): c1..c6 are sources 0..5. The two old voices are
  // removed by moving c6 and c5 to the front, then c3 and c4 are dropped:
  // sources 5, 4, 0 and 1 play.
  std::vector<Src> s;
  for (int i = 0; i < 6; ++i)
    s.push_back({(uint16_t)i, NONE, 5 + 10 * i, 0, 1, 100, 50});
  s.push_back({M0, NONE, 10000, 0, 1, 100, 50});
  s.push_back({M1, NONE, 10010, 0, 1, 100, 50});
  Load(NONE, NONE, s);
  Update(10000, 0);
  ASSERT_EQ(2u, Volumes().size());
  Update(0, 0);
  const VolumeMap got = Volumes();
  EXPECT_EQ(4u, got.size());
  for (const wchar_t* n : {L"a0", L"a1", L"a4", L"a5"})
    EXPECT_TRUE(got.count(n)) << std::string(n, n + 2);
}

TEST_F(MapSoundTest, EqualInnerAndOuterRadiiWeighOneAtTheEdge) {
  Load(NONE, NONE, {{0, NONE, 100, 0, 100, 100, 100}});
  Update(0, 0);  // d2 = 10,000 = inner2 = outer2
  ExpectVolumes({{L"a0", 1.0f}}, Volumes());
}

TEST_F(MapSoundTest, ALayerSwitchedOffStopsItsVoicesAndIgnoresUpdates) {
  Load(DEF_A, DEF_M, {});
  Update(0, 0);
  ExpectVolumes({{L"amb", 1.0f}, {L"mus", 1.0f}}, Volumes());
  MapSoundSetEnabled(set, MAP_SOUND_LAYER_MUSIC, false);
  ExpectVolumes({{L"amb", 1.0f}}, Volumes());
  EXPECT_EQ(500u, SndDouble::Calls().back().what == "close" ? SndDouble::Calls()[SndDouble::Calls().size() - 2].flags
                                                            : SndDouble::Calls().back().flags);
  Update(0, 0);
  ExpectVolumes({{L"amb", 1.0f}}, Volumes());
  MapSoundSetEnabled(set, MAP_SOUND_LAYER_MUSIC, true);
  Update(0, 0);
  ExpectVolumes({{L"amb", 1.0f}, {L"mus", 1.0f}}, Volumes());
}

TEST_F(MapSoundTest, ASoundThatCannotPlayIsNotRetried) {
  Load(DEF_A, NONE, {});
  SndDouble::Refuse() = true;
  Update(0, 0);
  SndDouble::Refuse() = false;
  Update(0, 0);
  EXPECT_TRUE(SndDouble::Calls().empty());
}

TEST_F(MapSoundTest, ChunksAreRefusedWholeAndBadRecordsSkipped) {
  const std::vector<Src> good = {{0, M0, 0, 0, 10, 30, 20}};
  struct Case {
    const char*          name;
    std::vector<uint8_t> bytes;
    bool                 ok;
    size_t               sources;
  } cases[] = {
      {"good", Chunk(DEF_A, DEF_M, good), true, 1},
      {"signature", Chunk(DEF_A, DEF_M, good, 0x12345678), false, 0},
      {"no end", Chunk(DEF_A, DEF_M, good, MAP_SOUND_SIGNATURE, false), false, 0},
      {"default index", Chunk(10, DEF_M, good), false, 0},
      {"source index", Chunk(DEF_A, DEF_M, {{10, NONE, 0, 0, 10, 30, 20}}), false, 0},
      {"inner 0 skipped", Chunk(DEF_A, DEF_M, {{0, NONE, 0, 0, 0, 30, 20}}), true, 0},
      {"unordered skipped", Chunk(DEF_A, DEF_M, {{0, NONE, 0, 0, 10, 20, 30}}), true, 0},
  };
  for (const Case& c : cases) {
    MapSound* s = MapSoundCreateFromData((uint32_t)c.bytes.size(), c.bytes.data(), kDeps);
    EXPECT_EQ(c.ok, s != nullptr) << c.name;
    if (s)
      EXPECT_EQ(c.sources, s->sources.size()) << c.name;
    MapSoundDestroy(s);
    EXPECT_EQ(0u, MapSoundNameCount()) << c.name;
    // Every truncation is refused.
    if (c.ok)
      for (size_t n = 0; n < c.bytes.size(); ++n)
        EXPECT_FALSE(MapSoundCreateFromData((uint32_t)n, c.bytes.data(), kDeps)) << c.name << " " << n;
  }
  EXPECT_FALSE(MapSoundCreateFromData(0, nullptr, kDeps));
}

TEST(MapSoundNames, SharedIgnoringCaseAndCounted) {
  const wchar_t* a = MapSoundInternName(L"Wind.WAV");
  const wchar_t* b = MapSoundInternName(L"wind.wav");
  EXPECT_EQ(a, b);
  EXPECT_EQ(nullptr, MapSoundInternName(nullptr));
  EXPECT_EQ(1u, MapSoundNameCount());
  MapSoundReleaseName(a);
  EXPECT_EQ(1u, MapSoundNameCount());
  MapSoundReleaseName(b);
  EXPECT_EQ(0u, MapSoundNameCount());
}

}  // namespace
