// Occluders: chunks good and bad (records of 5 + 12n bytes), the gather
// radius at its edge, the search tree against a brute-force search over
// random occluders, occluders of other than four corners left out without
// shifting the rest, and a chain of equal centres walked without recursion.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "base/rtl/testing/lebytes.h"
#include "engine/gr/grtest.h"
#include "engine/map/occluders/occluders.h"

namespace {

struct Chunk : LeBytes {
  void Header(uint16_t count, uint32_t signature = 0x46554342, uint32_t version = 1, uint8_t tag = 0) {
    U32(signature);
    U32(version);
    U8(tag);
    U16(count);
  }
  void Record(uint32_t value, const std::vector<GrPoint3>& vertices) {
    U8((uint8_t)vertices.size());
    U32(value);
    for (const GrPoint3& v : vertices) {
      F32(v.x);
      F32(v.y);
      F32(v.z);
    }
  }
  Occluders* Load() const { return OccludersCreateFromData((uint32_t)bytes.size(), bytes.data()); }
};

// A square of side 2s around a centre, in the ground plane.
std::vector<GrPoint3> Quad(float x, float y, float z, float s = 10) {
  return {{x - s, y - s, z}, {x + s, y - s, z}, {x + s, y + s, z}, {x - s, y + s, z}};
}

uint32_t Gather(Occluders* set, const GrPoint3& at, CArray<GrPoint3>* out = nullptr) {
  CArray<GrPoint3> local;
  return OccludersGather(set, at, out ? out : &local);
}

TEST(OccluderChunk, RecordsOfFivePlusTwelveBytesAndRefusedChunks) {
  Chunk good;
  good.Header(2);
  good.Record(7, Quad(0, 0, 0));
  good.Record(8, Quad(100, 0, 0));
  good.U8(255);
  ASSERT_EQ(11u + 2 * (5 + 12 * 4) + 1, good.bytes.size());
  Occluders* set = good.Load();
  ASSERT_TRUE(set);
  ASSERT_EQ(2u, set->occluders.size());
  EXPECT_EQ(8u, set->occluders[1]->value);
  EXPECT_EQ(100.0f, set->occluders[1]->centre.x);
  OccludersDestroy(set);

  struct Case {
    const char* name;
    Chunk       chunk;
  };
  std::vector<Case> bad;
  auto add = [&](const char* name, auto build) {
    Case c{name, {}};
    build(c.chunk);
    bad.push_back(c);
  };
  add("signature", [](Chunk& c) { c.Header(0, 0x45425543); c.U8(255); });
  add("version", [](Chunk& c) { c.Header(0, 0x46554342, 2); c.U8(255); });
  add("field tag", [](Chunk& c) { c.Header(0, 0x46554342, 1, 1); c.U8(255); });
  add("end tag", [](Chunk& c) { c.Header(0); c.U8(254); });
  add("no end tag", [](Chunk& c) { c.Header(0); });
  add("short header", [](Chunk& c) { c.U32(0x46554342); c.U32(1); c.U8(0); c.U8(0); });
  add("count past the records", [](Chunk& c) { c.Header(2); c.Record(1, Quad(0, 0, 0)); c.U8(255); });
  add("record cut", [](Chunk& c) {
    c.Header(1);
    c.Record(1, Quad(0, 0, 0));
    c.bytes.pop_back();
  });
  add("vertex count past the data", [](Chunk& c) { c.Header(1); c.U8(200); c.U32(1); c.U8(255); });
  for (const Case& c : bad)
    EXPECT_EQ(nullptr, c.chunk.Load()) << c.name;
  EXPECT_EQ(nullptr, OccludersCreateFromData(0, nullptr));
  // Every prefix of the good chunk is refused.
  for (size_t n = 0; n < good.bytes.size(); ++n)
    EXPECT_EQ(nullptr, OccludersCreateFromData((uint32_t)n, good.bytes.data())) << n;
}

TEST(OccluderGather, FoundAtExactlyTwentyThousandAndNotBeyond) {
  Occluders* empty = OccludersCreate();
  EXPECT_EQ(0u, Gather(empty, {0, 0, 0}));
  OccludersDestroy(empty);

  Chunk c;
  c.Header(2);
  c.Record(1, Quad(20000, 0, 0));
  c.Record(2, Quad(0, -20000.01f, 0));
  c.U8(255);
  Occluders* set = c.Load();
  ASSERT_TRUE(set);
  CArray<GrPoint3> out;
  ASSERT_EQ(1u, Gather(set, {0, 0, 0}, &out));
  ASSERT_EQ(4u, out.Count());
  const std::vector<GrPoint3> quad = Quad(20000, 0, 0);
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_TRUE(out[i].x == quad[i].x && out[i].y == quad[i].y && out[i].z == quad[i].z) << i;
  // A step towards the second brings it in (the first stays at 20,000 in
  // float); the gather appends.
  EXPECT_EQ(2u, Gather(set, {0, -0.02f, 0}, &out));
  EXPECT_EQ(12u, out.Count());
  EXPECT_EQ(2u, Gather(set, {100, -100, 0}));
  OccludersDestroy(set);
}

TEST(OccluderGather, OccludersOfOtherThanFourFiniteCornersAreLeftOutWithoutShiftingTheRest) {
  Chunk c;
  c.Header(6);
  c.Record(1, {});
  c.Record(2, Quad(0, 0, 0));
  c.Record(3, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  std::vector<GrPoint3> five = Quad(50, 0, 0);
  five.push_back({50, 0, 5});
  c.Record(4, five);
  c.Record(5, {{NAN, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  c.Record(6, Quad(300, 0, 0));
  c.U8(255);
  GrLogCapture log;
  Occluders*   set = c.Load();
  ASSERT_TRUE(set);
  ASSERT_EQ(2u, set->occluders.size());
  EXPECT_EQ(2u, set->occluders[0]->value);
  EXPECT_EQ(6u, set->occluders[1]->value);
  EXPECT_EQ(1u, log.lines.size());
  CArray<GrPoint3> out;
  ASSERT_EQ(2u, Gather(set, {0, 0, 0}, &out));
  ASSERT_EQ(8u, out.Count());
  // Each found occluder's four corners sit together, centred on it.
  std::set<float> centres;
  for (uint32_t q = 0; q < 2; ++q)
    centres.insert((out[4 * q].x + out[4 * q + 1].x + out[4 * q + 2].x + out[4 * q + 3].x) / 4);
  EXPECT_EQ((std::set<float>{0.0f, 300.0f}), centres);
  OccludersDestroy(set);
}

TEST(OccluderGather, TreeFindsWhatABruteForceSearchFinds) {
  std::mt19937                          rng(103);
  std::uniform_real_distribution<float> pos(-60000, 60000), size(1, 500);
  for (uint32_t round = 0; round < 4; ++round) {
    Occluders* set   = OccludersCreate();
    const int  count = 300 + 400 * (int)round;
    for (int i = 0; i < count; ++i) {
      // Some clusters of equal centres among scattered ones.
      const float x = (i % 7 == 0) ? 1000.0f : pos(rng), y = (i % 7 == 0) ? -500.0f : pos(rng);
      const std::vector<GrPoint3> q = Quad(x, y, pos(rng) / 20, size(rng));
      OccludersAdd(set, (uint32_t)i, 4, q.data());
    }
    for (int probe = 0; probe < 50; ++probe) {
      const GrPoint3   at{pos(rng), pos(rng), pos(rng) / 20};
      std::set<double> expect;
      for (const Occluder* o : set->occluders) {
        const double dx = (double)o->centre.x - at.x, dy = (double)o->centre.y - at.y,
                     dz = (double)o->centre.z - at.z;
        // Exclude the centres within float rounding of the edge.
        const double d = dx * dx + dy * dy + dz * dz;
        if (d <= 20000.0 * 20000.0)
          expect.insert((double)o->value);
      }
      CArray<GrPoint3> out;
      const uint32_t   n = Gather(set, at, &out);
      ASSERT_EQ(4 * n, out.Count());
      std::set<double> got;
      for (const Occluder* o : set->occluders)
        for (uint32_t q = 0; q < n; ++q)
          if (out[4 * q].x == o->vertices[0].x && out[4 * q].y == o->vertices[0].y &&
              out[4 * q + 2].x == o->vertices[2].x && out[4 * q + 2].z == o->vertices[2].z)
            got.insert((double)o->value);
      EXPECT_EQ(expect.size(), n) << "round " << round << " probe " << probe;
      EXPECT_EQ(expect, got) << "round " << round << " probe " << probe;
    }
    OccludersDestroy(set);
  }
}

// Equal centres form one chain (ties go to side B): 12,000 of them are
// filed and found on a 256 KB stack, where a recursive walk of the 6,000
// nodes would overflow.
void* EqualCentres(void* result) {
  Chunk c;
  c.Header(12000);
  for (uint32_t i = 0; i < 12000; ++i)
    c.Record(i, Quad(500, 500, 0, 1 + (float)(i % 3)));
  c.U8(255);
  Occluders* set = c.Load();
  uint32_t*  out = static_cast<uint32_t*>(result);
  if (set) {
    out[0] = Gather(set, {0, 0, 0});
    out[1] = Gather(set, {500, 40000, 0});
    // An added occluder rebuilds the tree before the next gather.
    const std::vector<GrPoint3> q = Quad(500, 40000, 0);
    OccludersAdd(set, 1, 4, q.data());
    out[2] = Gather(set, {500, 40000, 0});
    CArray<HGrModel> models;
    OccludersAddDebugModels(set, &models);
    out[3] = models.Count();
    OccludersDestroy(set);
  }
  return nullptr;
}

TEST(OccluderGather, AChainOfEqualCentresIsWalkedWithoutRecursion) {
  uint32_t       result[4] = {~0u, ~0u, ~0u, ~0u};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 256 * 1024);
  pthread_t thread;
  ASSERT_EQ(0, pthread_create(&thread, &attr, EqualCentres, result));
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  EXPECT_EQ(12000u, result[0]);
  EXPECT_EQ(0u, result[1]);
  EXPECT_EQ(1u, result[2]);
  EXPECT_EQ(0u, result[3]);
}

}  // namespace
