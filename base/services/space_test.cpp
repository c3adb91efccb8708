// Scratch space and id cache.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "base/services/idcache.h"
#include "base/services/space.h"

namespace {

TEST(Space, RecyclesTheLargestHeldBuffer) {
  void* big = SpaceGet(4000, false);
  SpaceRelease(big);
  void* small = SpaceGet(100, true);
  EXPECT_EQ(small, big);  // the 4,000-byte buffer serves 100 bytes
  for (int i = 0; i < 100; ++i)
    EXPECT_EQ(static_cast<unsigned char*>(small)[i], 0);
  // 8,000 bytes with only that buffer held: it is resized (possibly moved).
  SpaceRelease(small);
  void* grown = SpaceGet(8000, true);
  static_cast<unsigned char*>(grown)[7999] = 1;
  void* other = SpaceGet(10, false);  // nothing held now: a new buffer
  EXPECT_NE(other, grown);
  SpaceRelease(grown);
  SpaceRelease(other);
  // Above 64 KiB: always a new buffer, freed on release.
  void* huge = SpaceGet(70000, false);
  static_cast<unsigned char*>(huge)[69999] = 1;
  SpaceRelease(huge);
}

TEST(SpaceDeathTest, UnknownAddress) {
  int local = 0;
  EXPECT_DEATH(SpaceRelease(&local), "space");
}

TEST(IdCache, SizesAndMembership) {
  struct { uint32_t expected, slots; } sizes[] = {{5, 16}, {8, 16}, {1, 2}, {9, 32}};
  for (auto& s : sizes) {
    IdCache c;
    IdCacheInit(&c, s.expected);
    EXPECT_EQ(c.mask + 1, s.slots) << s.expected;
  }
  IdCache c;
  EXPECT_FALSE(IdCacheContains(&c, 7));
  uint32_t twice[] = {7, 7};
  IdCacheAddMany(&c, 2, twice);
  EXPECT_EQ(c.count, 1u);
  EXPECT_TRUE(IdCacheContains(&c, 7));
  // Many ids, colliding on the low bits, against a reference set.
  std::mt19937 rng(1);
  std::set<uint32_t> ref{7};
  for (int round = 0; round < 50; ++round) {
    uint32_t ids[37];
    for (auto& id : ids) {
      id = 1 + (rng() % 4000) * ((round & 1) ? 1024 : 1);
      ref.insert(id);
    }
    IdCacheAddMany(&c, 37, ids);
    EXPECT_EQ(c.count, ref.size());
    EXPECT_LT(c.count * 3, (c.mask + 1) * 2 + 3);
  }
  for (uint32_t id : ref)
    EXPECT_TRUE(IdCacheContains(&c, id));
  for (int i = 0; i < 1000; ++i) {
    uint32_t id = rng();
    EXPECT_EQ(IdCacheContains(&c, id), ref.count(id) != 0);
  }
  uint32_t size = c.mask + 1;
  IdCacheClear(&c);
  EXPECT_EQ(c.count, 0u);
  EXPECT_EQ(c.mask + 1, size);
  EXPECT_FALSE(IdCacheContains(&c, 7));
}

}  // namespace
