// The zone set's life cycle: the level windows sized from the detail factor,
// the chunk read with its zones filed in the partition by their bounds, a
// damaged chunk giving no set, the stripped chunk expanded onto the end of
// the caller's buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/testing/logcapture.h"
#include "engine/map/mapdata.h"
#include "engine/map/zones/zonechunktest.h"
#include "engine/map/zones/zoneset.h"

using namespace IZones;

namespace {

const MathRect kRect{0, 0, 6144, 6144};

TEST(ZoneSet, LevelWindowsFollowTheDetailFactorAtCreation) {
  // n(L) from the rules' table: the window is 2n x 2n cells.
  const uint32_t windows[2][5] = {{48, 48, 40, 34, 22}, {168, 94, 78, 66, 42}};
  for (uint32_t d = 1; d <= 2; ++d) {
    ZonesSetDetail(d);
    ZoneSet* set = ZonesCreate(MathRect{-3072, 0, 6144, 9216}, 0x20);
    ZonesSetDetail(3 - d);  // later calls take effect with the next map
    ASSERT_TRUE(set);
    EXPECT_EQ(d, set->map.detail);
    EXPECT_EQ(0x20u, set->map.mapFlags);
    for (uint32_t l = 0; l < ZONE_LEVEL_COUNT; ++l) {
      const ZoneLevel& level = set->map.levels[l];
      EXPECT_EQ(windows[d - 1][l], level.w) << d << " " << l;
      EXPECT_EQ(windows[d - 1][l], level.h) << d << " " << l;
      EXPECT_EQ((size_t)level.w * level.h, level.cells.size());
      for (uint32_t c : level.cells)
        ASSERT_EQ(0u, c);
      // The map in level cells: -3,072 / 1,536 is -2 at level 4; 9,216 / 768 is 12 at level 3.
      const int32_t s = 96 << l;
      EXPECT_EQ(-3072 / s, level.mapCells[0]);
      EXPECT_EQ(9216 / s, level.mapCells[3]);
    }
    EXPECT_TRUE(set->map.propsInvalid);
    std::vector<uint32_t> found;
    ZoneSetFindZones(set, kRect, &found);
    EXPECT_TRUE(found.empty());
    ZonesDestroy(set);
  }
  ZonesSetDetail(1);
}

TEST(ZoneSet, ChunkZonesAreFiledByTheirBounds) {
  LogCapture       log;
  zonetest::Chunk  c = zonetest::Sound();
  c.zones[2].vertices = zonetest::Ring(3, 4000, 4000);
  const std::vector<uint8_t> b = c.Bytes();
  ZoneSet* set = ZonesCreateFromData(kRect, 0, (uint32_t)b.size(), b.data(), zonetest::kDeps);
  ASSERT_TRUE(set);
  // The 101-vertex zone is skipped: zone 0 is the ring at (1000, 1000), zone 1 the triangle at (4000, 4000).
  ASSERT_EQ(2u, set->data.zones.size());
  EXPECT_EQ(1u, set->data.defs.Find(5)->refCount);
  EXPECT_EQ(1u, set->data.defs.Find(9)->refCount);
  struct {
    MathRect              rect;
    std::vector<uint32_t> zones;
  } cases[] = {
      {{900, 900, 1000, 1000}, {0}},
      {{3900, 3900, 3950, 3950}, {1}},
      {{0, 0, 6144, 6144}, {0, 1}},
      {{5000, 5000, 5100, 5100}, {}},  // the partition chunk of (4,608..6,144) holds neither
  };
  std::vector<uint32_t> found;
  for (const auto& t : cases) {
    ZoneSetFindZones(set, t.rect, &found);
    EXPECT_EQ(t.zones, found) << t.rect.x0 << " " << t.rect.y0;
  }
  ZonesSetTerrain(set, reinterpret_cast<TrnTerrain*>(&found));
  EXPECT_EQ(reinterpret_cast<TrnTerrain*>(&found), set->terrain);
  ZonesDestroy(set);
}

TEST(ZoneSet, ADamagedChunkGivesNoSet) {
  LogCapture      log;
  zonetest::Chunk c = zonetest::Sound();
  c.version         = 11;
  std::vector<uint8_t> b = c.Bytes();
  EXPECT_FALSE(ZonesCreateFromData(kRect, 0, (uint32_t)b.size(), b.data(), zonetest::kDeps));
  b = zonetest::Sound().Bytes();
  for (size_t n : {(size_t)0, (size_t)8, b.size() / 2, b.size() - 1})
    EXPECT_FALSE(ZonesCreateFromData(kRect, 0, (uint32_t)n, n ? b.data() : nullptr, zonetest::kDeps)) << n;
  // A chunk without definitions and zones gives a set that holds nothing.
  zonetest::Chunk empty;
  b = empty.Bytes();
  ZoneSet* set = ZonesCreateFromData(kRect, 0, (uint32_t)b.size(), b.data(), nullptr);
  ASSERT_TRUE(set);
  EXPECT_TRUE(set->data.zones.empty());
  ZonesDestroy(set);
}

struct W {
  std::vector<uint8_t> b;
  void U8(uint32_t v) { b.push_back((uint8_t)v); }
  void U16(uint32_t v) { Put(&v, 2); }
  void U32(uint32_t v) { Put(&v, 4); }
  void F32(float v) { Put(&v, 4); }
  void Put(const void* p, size_t n) { b.insert(b.end(), (const uint8_t*)p, (const uint8_t*)p + n); }
};

// A stripped chunk: one definition (id 3, one layer of one model), no model
// list entries, one triangle at altitude code 32,768 (0).
std::vector<uint8_t> Stripped() {
  W w;
  w.U32(ZONE_CHUNK_MAGIC);
  w.U8(10);
  w.U8(1), w.U32(0), w.U32(1);
  w.U32(3);
  for (wchar_t ch : std::wstring(L"Grass"))
    w.U16(ch);
  w.U16(0);
  w.U32(1), w.U32(1);
  w.U32(1), w.F32(30), w.F32(10), w.F32(0.5f), w.F32(0.25f), w.U8(0), w.U32(1);
  w.F32(1), w.U32(0);
  w.U8(2), w.U32(1), w.U8(0);
  w.U8(3), w.U32(0), w.U32(1);
  w.U32(3), w.U8(7), w.U16(32768), w.U32(3);
  for (float v : {1000.0f, 1000.0f, 1500.0f, 1000.0f, 1000.0f, 1500.0f})
    w.F32(v);
  w.U8(255), w.U32(0);
  return w.b;
}

TEST(ZoneSet, BloatAppendsTheExpandedChunk) {
  LogCapture                 log;
  const std::vector<uint8_t> in = Stripped();
  MapConvertState            state{};
  state.params.rect = kRect;
  CArray<uint8_t> buffer;
  const uint8_t   before[3] = {1, 2, 3};
  buffer.Add(3, before);
  ASSERT_TRUE(ZonesBloat(&state, (uint32_t)in.size(), in.data(), &buffer));
  ASSERT_GT(buffer.Count(), 3u);
  EXPECT_EQ(0, memcmp(before, buffer.Ptr(), 3));
  ZoneSet* set = ZonesCreateFromData(kRect, 0, buffer.Count() - 3, buffer.Ptr() + 3, L"grass.mdl\0");
  ASSERT_TRUE(set);
  ASSERT_EQ(1u, set->data.zones.size());
  EXPECT_EQ(7u, set->data.zones[0].seed);
  EXPECT_EQ(0.0f, set->data.zones[0].altitude);
  std::vector<uint32_t> found;
  ZoneSetFindZones(set, MathRect{1100, 1100, 1200, 1200}, &found);
  EXPECT_EQ(std::vector<uint32_t>{0}, found);
  ZonesDestroy(set);
  // A stripped chunk cut short: false, the buffer as it was.
  const uint32_t count = buffer.Count();
  EXPECT_FALSE(ZonesBloat(&state, (uint32_t)in.size() - 6, in.data(), &buffer));
  EXPECT_EQ(count, buffer.Count());
}

}  // namespace
