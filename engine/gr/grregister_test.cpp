// The routines the graphics layer registers before main: exactly these keys,
// in this order, under these hashes, since callers rely on a fast path for
// exactly these combinations. (The cloth writers are checked with the cloth.)
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <vector>

#include "engine/gr/fnt/fnt.h"
#include "engine/gr/grfvf.h"

namespace {

using Key = std::array<uint32_t, 3>;

std::vector<Key> Keys(const IGrRegistry& registry) {
  std::vector<Key> keys;
  for (IGrRegistryEntry* e = registry.First(); e; e = registry.Next(e))
    keys.push_back({e->Key()[0], e->Key()[1], registry.KeyCount() > 2 ? e->Key()[2] : 0});
  return keys;
}

TEST(GrRegistrations, VertexConvertersAreTheFortyFourInOrder) {
  // {destination, source, transform}.
  const std::vector<Key> expected = {
      {0x001, 0x005, 0}, {0x005, 0x001, 0}, {0x005, 0x007, 1}, {0x101, 0x105, 0}, {0x105, 0x101, 0},
      {0x105, 0x105, 1}, {0x101, 0x103, 1}, {0x105, 0x107, 1}, {0x301, 0x305, 0}, {0x305, 0x301, 0},
      {0x305, 0x305, 1}, {0x305, 0x307, 1}, {0x701, 0x705, 0}, {0x705, 0x701, 0}, {0x705, 0x705, 1},
      {0x705, 0x707, 1}, {0xF01, 0xF05, 0}, {0xF05, 0xF01, 0}, {0xF05, 0xF05, 1}, {0xF05, 0xF07, 1},
      {0x005, 0x105, 0}, {0x005, 0x305, 0}, {0x005, 0x705, 0}, {0x005, 0xF05, 0}, {0x005, 0x107, 1},
      {0x005, 0x307, 1}, {0x005, 0x707, 1}, {0x005, 0xF07, 1}, {0x705, 0x105, 0}, {0x705, 0x305, 0},
      {0x105, 0x305, 0}, {0x705, 0x105, 1}, {0x705, 0x305, 1}, {0x105, 0x305, 1}, {0x141, 0x135, 0},
      {0x341, 0x335, 0}, {0x341, 0x337, 1}, {0x343, 0x337, 0}, {0x741, 0x735, 0}, {0x741, 0x737, 1},
      {0x743, 0x737, 0}, {0xF41, 0xF37, 1}, {0xF43, 0xF37, 0}, {0xF41, 0xF35, 0},
  };
  GrFvfFindConverter(0, 0, 0);  // links the file that registers them
  const IGrRegistry& registry = GrFvfConverterRegistry();
  EXPECT_EQ(Keys(registry), expected);
  for (IGrRegistryEntry* e = registry.First(); e; e = registry.Next(e)) {
    uint32_t d = e->Key()[0], s = e->Key()[1], t = e->Key()[2];
    EXPECT_EQ(e->Hash(), (s * 2) ^ (d >> 4) ^ t ^ d) << std::hex << d << " " << s;
    EXPECT_EQ(GrFvfFindConverter(d, s, t), e);
  }
}

// A converter that drops the group index without the transform would skip
// the skinning that every such conversion needs.
TEST(GrRegistrations, DroppingGroupsWithoutTransformIsRefused) {
  struct CDropsGroups : CGrFvfConverter {
    CDropsGroups() : CGrFvfConverter(0x101, 0x103, 0) {}
    void Convert(uint8_t*, uint8_t*, const uint8_t*, unsigned, const GrMatrix*) const override {}
  };
  EXPECT_DEATH(CDropsGroups(), "sourceFvf & GR_FVF_GROUP");
}

TEST(GrRegistrations, GlyphConvertersAreThirteenKeysThreeRegisteredTwice) {
  // {bytes per pixel, effect bits}.
  const std::vector<Key> distinct = {{1, 0, 0},    {2, 0, 0},    {4, 0, 0},    {2, 0x1, 0},  {1, 0x4, 0},
                                     {2, 0x4, 0},  {4, 0x4, 0},  {2, 0x8, 0},  {1, 0x10, 0}, {2, 0x10, 0},
                                     {4, 0x10, 0}, {2, 0x20, 0}, {2, 0x40, 0}};
  const IGrRegistry& registry = FontConverterRegistry();
  std::map<Key, std::vector<IGrRegistryEntry*>> byKey;
  for (IGrRegistryEntry* e = registry.First(); e; e = registry.Next(e)) {
    EXPECT_EQ(e->Hash(), (e->Key()[1] << 2) ^ e->Key()[0]);
    byKey[{e->Key()[0], e->Key()[1], 0}].push_back(e);
  }
  EXPECT_EQ(registry.Count(), 16u);
  ASSERT_EQ(byKey.size(), distinct.size());
  for (const Key& key : distinct) {
    SCOPED_TRACE(testing::Message() << key[0] << " " << std::hex << key[1]);
    ASSERT_TRUE(byKey.count(key));
    const std::vector<IGrRegistryEntry*>& entries = byKey[key];
    bool twice = key[0] == 4 && (key[1] == 0 || key[1] == 0x4 || key[1] == 0x10);
    ASSERT_EQ(entries.size(), twice ? 2u : 1u);
    EXPECT_EQ(registry.Find(key[0], key[1]), entries[0]);  // the first registered
    EXPECT_EQ(FontConverterProc(entries.back()), FontConverterProc(entries[0]));
    EXPECT_EQ(FontConverterFind(key[0], key[1]), FontConverterProc(entries[0]));
  }
}

}  // namespace
