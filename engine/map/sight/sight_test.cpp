// Line of sight: the worldgen scenes' segments and swept spheres equal
// numpy's brute force over all placements (gen_sightref.py), the solids'
// flag values, query kinds, starting inside, a sphere passing a corner, a
// near hit beside a far one in the walk's order, and malformed chunks
// refused whole (offsets, counts and child loops of the stored tree).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/map/mapchunk.h"
#include "engine/map/sight.h"
#include "engine/map/sight/sightint.h"
#include "sightref.inc"

namespace {

const MathRect kRect{-3072, -3072, 3072, 3072};

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE*                f = fopen(path.c_str(), "rb");
  if (!f)
    return bytes;
  uint8_t buf[65536];
  size_t  n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0)
    bytes.insert(bytes.end(), buf, buf + n);
  fclose(f);
  return bytes;
}

Sight* Load(const std::vector<uint8_t>& bytes) {
  return SightCreateFromData(kRect, kRect, (uint32_t)bytes.size(), bytes.empty() ? nullptr : bytes.data());
}

// A hand-built chunk: one tree node per entry of `nodes` (no children), the
// placements' translations and keys, and the models' solids.
struct Solid {
  uint32_t                          flags;
  std::vector<std::array<float, 4>> planes;
};

void Field(CArray<uint8_t>* out, uint32_t tag, const std::vector<uint8_t>& bytes) {
  uint32_t at;
  MsChunkBegin(MAP_STAGE_BLOAT, tag, (uint32_t)bytes.size(), &at, out);
  for (uint8_t b : bytes)
    MapPut8(out, b);
  MsChunkEnd(MAP_STAGE_BLOAT, at, out);
}

void Put32(std::vector<uint8_t>* v, uint32_t x) {
  for (int i = 0; i < 4; ++i)
    v->push_back((uint8_t)(x >> 8 * i));
}
void PutF(std::vector<uint8_t>* v, float f) {
  uint32_t u;
  memcpy(&u, &f, 4);
  Put32(v, u);
}

// Every placement uses model 0 (the given solids), translated by -offset
// (so the model stands at `offset` in the world), listed at the root.
std::vector<uint8_t> Chunk(const std::vector<Solid>& solids, const std::vector<std::array<float, 3>>& at,
                           const std::vector<uint32_t>& keys) {
  std::vector<uint8_t> models, placements, nodes;
  Put32(&models, (uint32_t)solids.size());
  size_t list = models.size();
  models.resize(models.size() + 4 * solids.size());
  for (size_t s = 0; s < solids.size(); ++s) {
    uint32_t off = (uint32_t)models.size();
    memcpy(&models[list + 4 * s], &off, 4);
    Put32(&models, solids[s].flags);
    Put32(&models, (uint32_t)solids[s].planes.size());
    for (const auto& p : solids[s].planes)
      for (float f : p)
        PutF(&models, f);
  }
  for (size_t i = 0; i < at.size(); ++i) {
    Put32(&placements, 0);
    const float rows[12] = {1, 0, 0, -at[i][0], 0, 1, 0, -at[i][1], 0, 0, 1, -at[i][2]};
    for (float f : rows)
      PutF(&placements, f);
    Put32(&placements, keys[i]);
  }
  Put32(&nodes, 0);
  Put32(&nodes, 0);
  PutF(&nodes, 0);
  Put32(&nodes, (uint32_t)at.size());
  for (uint32_t i = 0; i < at.size(); ++i)
    Put32(&nodes, i);
  CArray<uint8_t> out;
  MapPut32(&out, SIGHT_MAGIC);
  MapPut32(&out, SIGHT_VERSION);
  Field(&out, 0, nodes);
  Field(&out, 1, placements);
  Field(&out, 2, models);
  Field(&out, 255, {});
  return std::vector<uint8_t>(out.Ptr(), out.Ptr() + out.Count());
}

// A cube of half size h around the model's origin.
Solid Cube(float h, uint32_t flags = 0xC) {
  return {flags, {{1, 0, 0, -h}, {-1, 0, 0, -h}, {0, 1, 0, -h}, {0, -1, 0, -h}, {0, 0, 1, -h}, {0, 0, -1, -h}}};
}

TEST(Sight, ScenesEqualNumpysBruteForce) {
  for (const char* scene : kSightScenes) {
    std::string          dir = OV_SIGHTREF_DIR "/";
    std::vector<uint8_t> q   = ReadFile(dir + scene + ".query");
    Sight*               s   = Load(ReadFile(dir + scene + ".sight"));
    ASSERT_TRUE(s) << scene;
    ASSERT_GE(q.size(), 8u) << scene;
    size_t   at    = 0;
    auto     u32   = [&] { uint32_t v = MapGet32(&q[at]); at += 4; return v; };
    auto     f32   = [&] { float v = MapGetFloat(&q[at]); at += 4; return v; };
    uint32_t count = u32();
    EXPECT_EQ(count, s->placements.size()) << scene;
    uint32_t doorsOpen = 0;
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t key = u32(), value = u32();
      if (key != 0xFFFFFFFF)
        SightSetFlags(s, key, value);
      doorsOpen += value == 2;
    }
    EXPECT_GT(doorsOpen, 0u) << scene;
    uint32_t queries = u32(), hits = 0, spheres = 0;
    ASSERT_EQ(q.size(), at + 40 * (size_t)queries) << scene;
    for (uint32_t i = 0; i < queries; ++i) {
      GrPoint3 a{f32(), f32(), f32()}, b{f32(), f32(), f32()};
      float    r = f32();
      uint32_t flags = u32(), hit = u32();
      float    fraction = f32(), got = 5;
      bool     h = SightTest(s, a, b, flags, &got, r);
      EXPECT_EQ(hit != 0, h) << scene << " query " << i << " radius " << r << " flags " << flags;
      if (hit && h) {
        EXPECT_NEAR(fraction, got, 1e-6f) << scene << " query " << i << " radius " << r;
      }
      hits += hit;
      spheres += r > 0;
    }
    // Both kinds of query and both answers are well represented.
    EXPECT_GT(hits, queries / 4) << scene;
    EXPECT_LT(hits, queries * 9 / 10) << scene;
    EXPECT_GT(spheres, queries / 4) << scene;
    SightDestroy(s);
  }
}

TEST(Sight, StartingInsideASolid) {
  Sight* s = Load(Chunk({Cube(10)}, {{{0, 0, 0}}}, {0xFFFFFFFF}));
  ASSERT_TRUE(s);
  float f = 5;
  // A segment from the cube's centre passes through it; a sphere stops at once.
  EXPECT_FALSE(SightTest(s, {0, 0, 0}, {100, 0, 0}, 8, &f, 0));
  EXPECT_TRUE(SightTest(s, {0, 0, 0}, {100, 0, 0}, 8, &f, 5));
  EXPECT_EQ(0.0f, f);
  // From outside the segment stops on the face at x = -10: 90 of 200.
  EXPECT_TRUE(SightTest(s, {-100, 0, 0}, {100, 0, 0}, 8, &f, 0));
  EXPECT_NEAR(0.45f, f, 1e-6f);
  // A sphere of radius 5 touches it 5 earlier.
  EXPECT_TRUE(SightTest(s, {-100, 0, 0}, {100, 0, 0}, 8, &f, 5));
  EXPECT_NEAR(0.425f, f, 1e-6f);
  // Short of the cube: nothing; equal ends outside: nothing.
  EXPECT_FALSE(SightTest(s, {-100, 0, 0}, {-20, 0, 0}, 8, &f, 0));
  EXPECT_FALSE(SightTest(s, {-100, 0, 0}, {-100, 0, 0}, 8, &f, 0));
  EXPECT_FALSE(SightTest(s, {-100, 0, 0}, {-100, 0, 0}, 8, &f, 5));
  SightDestroy(s);
}

TEST(Sight, SpherePassingACornerIsNotStopped) {
  // From (0, -100) to (100, 0) the sphere passes the cube 70 units off,
  // outside its -y plane at the start and its +x plane at the end.
  Sight* s = Load(Chunk({Cube(10)}, {{{0, 0, 0}}}, {0xFFFFFFFF}));
  ASSERT_TRUE(s);
  float f;
  EXPECT_FALSE(SightTest(s, {0, -100, 0}, {100, 0, 0}, 8, &f, 5));
  // Passing 12 units off the centre it meets the -y plane moved out to -15.
  EXPECT_TRUE(SightTest(s, {12, -100, 0}, {12, 100, 0}, 8, &f, 5));
  EXPECT_NEAR(85.0f / 200.0f, f, 1e-6f);
  SightDestroy(s);
}

TEST(Sight, FlagValuesAndQueryKinds) {
  // Three cubes along x: a door closed with value 1 (x 100), one open with
  // value 2 (x 200), a bush seen by kind 0x4 only (x 300).
  Sight* s = Load(Chunk({Cube(10, 0x1 | 0x8)}, {{{100, 0, 0}}, {{400, 0, 0}}}, {41, 42}));
  ASSERT_TRUE(s);
  float f;
  EXPECT_FALSE(SightTest(s, {0, 0, 0}, {1000, 0, 0}, 8, &f, 0));
  SightSetFlags(s, 41, 1);
  EXPECT_TRUE(SightTest(s, {0, 0, 0}, {1000, 0, 0}, 8, &f, 0));
  EXPECT_NEAR(0.09f, f, 1e-6f);
  SightSetFlags(s, 41, 2);
  SightSetFlags(s, 42, 1);
  EXPECT_TRUE(SightTest(s, {0, 0, 0}, {1000, 0, 0}, 8, &f, 0));
  EXPECT_NEAR(0.39f, f, 1e-6f);
  // A key no placement carries changes nothing.
  SightSetFlags(s, 43, 0);
  EXPECT_TRUE(SightTest(s, {0, 0, 0}, {1000, 0, 0}, 8, &f, 0));
  SightDestroy(s);

  s = Load(Chunk({Cube(10, 0x2 | 0x4)}, {{{100, 0, 0}}}, {7}));
  ASSERT_TRUE(s);
  SightSetFlags(s, 7, 2);
  // Query flags 0 act as 8: a solid of kind 0x4 only is not seen.
  EXPECT_FALSE(SightTest(s, {0, 0, 0}, {1000, 0, 0}, 0, &f, 0));
  EXPECT_FALSE(SightTest(s, {0, 0, 0}, {1000, 0, 0}, 8, &f, 0));
  EXPECT_TRUE(SightTest(s, {0, 0, 0}, {1000, 0, 0}, 4, &f, 0));
  SightSetFlags(s, 7, 1);
  EXPECT_FALSE(SightTest(s, {0, 0, 0}, {1000, 0, 0}, 4, &f, 0));
  SightDestroy(s);
}

TEST(Sight, PlanelessSolidStopsSpheresOnly) {
  Sight* s = Load(Chunk({Solid{0xC, {}}}, {{{100, 0, 0}}}, {0xFFFFFFFF}));
  ASSERT_TRUE(s);
  float f = 5;
  EXPECT_FALSE(SightTest(s, {0, 0, 0}, {10, 0, 0}, 8, &f, 0));
  EXPECT_TRUE(SightTest(s, {0, 0, 0}, {10, 0, 0}, 8, &f, 1));
  EXPECT_EQ(0.0f, f);
  SightDestroy(s);
}

TEST(Sight, NearHitWinsWhateverTheWalksOrder) {
  // A cube at x 300 in the root's high child and one at x -500 in its low
  // child. Running towards -x the walk tests the low child (the far cube)
  // first; fractions count along the whole segment, so the near cube wins.
  std::vector<uint8_t> chunk = Chunk({Cube(10)}, {{{300, 0, 0}}, {{-500, 0, 0}}}, {0xFFFFFFFF, 0xFFFFFFFF});
  Sight*               s     = Load(chunk);
  ASSERT_TRUE(s);
  // The tree: a root without placements, low child [1], high child [0].
  std::vector<uint8_t> nodes(16 + 20 + 20);
  auto put = [&](size_t at, uint32_t v) { memcpy(&nodes[at], &v, 4); };
  put(0, 16);
  put(4, 36);
  put(16 + 12, 1);
  put(16 + 16, 1);
  put(36 + 12, 1);
  put(36 + 16, 0);
  s->nodes = nodes;
  float f;
  EXPECT_TRUE(SightTest(s, {600, 0, 0}, {-600, 0, 0}, 8, &f, 0));
  EXPECT_NEAR(290.0f / 1200.0f, f, 1e-6f);
  EXPECT_TRUE(SightTest(s, {-600, 0, 0}, {600, 0, 0}, 8, &f, 0));
  EXPECT_NEAR(90.0f / 1200.0f, f, 1e-6f);
  EXPECT_TRUE(SightTest(s, {600, 0, 0}, {-600, 0, 0}, 8, &f, 20));
  EXPECT_NEAR(270.0f / 1200.0f, f, 1e-6f);
  SightDestroy(s);
}

TEST(Sight, EmptyDataAnswersNothing) {
  Sight* s = SightCreate(kRect, kRect);
  float  f = 5;
  EXPECT_FALSE(SightTest(s, {0, 0, 0}, {10, 0, 0}, 8, &f, 1));
  SightSetFlags(s, 1, 1);
  SightDestroy(s);
  // A chunk without placements loads and answers nothing.
  s = Load(Chunk({}, {}, {}));
  ASSERT_TRUE(s);
  EXPECT_FALSE(SightTest(s, {0, 0, 0}, {10, 0, 0}, 8, &f, 1));
  SightDestroy(s);
}

TEST(Sight, MalformedChunksAreRefused) {
  for (const char* name : kSightBad)
    EXPECT_EQ(nullptr, Load(ReadFile(std::string(OV_SIGHTREF_DIR "/bad/") + name + ".sight"))) << name;
  EXPECT_EQ(nullptr, Load({}));
  // The good chunk the bad ones are made from loads.
  Sight* s = Load(ReadFile(OV_SIGHTREF_DIR "/seeds/one_box.sight"));
  EXPECT_NE(nullptr, s);
  if (s)
    SightDestroy(s);
}

}  // namespace
