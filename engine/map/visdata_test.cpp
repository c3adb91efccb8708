// Vis data: decoding and applying the coded heights, and refusing damaged
// chunks whole. Expected tops come from the generator's reference coding
// (tools/worldgen/chunks/visdata.py, written out as visdata.inc).
#include "engine/map/visdata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/map/mapdata.h"
#include "engine/map/maptest.h"
#include "engine/map/mapvis.h"
#include "visdata.inc"

namespace {

MapParams ParamsOf(float w, float h) {
  MapParams p{};
  p.rect = MathRect{-w / 2, -h / 2, w / 2, h / 2};
  return p;
}

std::vector<MapVisBlock> Blocks() {
  std::vector<MapVisBlock> b(MAP_VISDATA_BLOCKS);
  for (uint32_t i = 0; i < MAP_VISDATA_BLOCKS; ++i)
    b[i] = MapVisBlock{kVisInitialTops[i], 9000.0f};
  return b;
}

void ExpectTops(const float* expected, const std::vector<MapVisBlock>& blocks, const char* what) {
  for (uint32_t i = 0; i < MAP_VISDATA_BLOCKS; ++i) {
    EXPECT_EQ(expected[i], blocks[i].top) << what << " block " << i;
    EXPECT_EQ(9000.0f, blocks[i].bottom) << what << " block " << i;
  }
}

TEST(MapVisData, AppliesTheCodedHeightsOfEachChunk) {
  MapVisData* vis = MapVisDataCreate(ParamsOf(6144, 6144), sizeof(kVisTestChunk), kVisTestChunk);
  ASSERT_TRUE(vis);
  EXPECT_EQ(2u, vis->width);
  EXPECT_EQ(2u, vis->height);
  EXPECT_EQ(kVisTestMargin, vis->margin);
  for (int i = 0; i < 4; ++i) {
    std::vector<MapVisBlock> b = Blocks();
    MapVisDataApplyHeights(vis, i % 2, i / 2, b.data());
    ExpectTops(kVisTestTops[i], b, "chunk");
  }
  // Chunk (0, 0) starts 0, 0, 10: twelve blocks skipped, then 7, 7, 3: five
  // blocks at -1000 + 7 x 2.
  std::vector<MapVisBlock> b = Blocks();
  MapVisDataApplyHeights(vis, 0, 0, b.data());
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(kVisInitialTops[i], b[i].top);
  for (int i = 12; i < 17; ++i)
    EXPECT_EQ(-986.0f, b[i].top);
  // Chunk (1, 0) has no vis data; outside the map nothing changes either.
  const uint32_t none[][2] = {{1, 0}, {0xFFFFFFFFu, 0}, {2, 0}, {0, 2}, {0, 0xFFFFFFFBu}, {1000000, 1}};
  for (const auto& c : none) {
    std::vector<MapVisBlock> n = Blocks();
    MapVisDataApplyHeights(vis, c[0], c[1], n.data());
    ExpectTops(kVisInitialTops, n, "unchanged");
  }
  MapVisDataDestroy(vis);
  MapVisDataDestroy(nullptr);
  // An index of -1 only: a record that changes nothing.
  vis = MapVisDataCreate(ParamsOf(6144, 6144), sizeof(kVisEmptyChunk), kVisEmptyChunk);
  ASSERT_TRUE(vis);
  std::vector<MapVisBlock> e = Blocks();
  MapVisDataApplyHeights(vis, 1, 1, e.data());
  ExpectTops(kVisInitialTops, e, "empty");
  MapVisDataDestroy(vis);
}

TEST(MapVisData, ADamagedChunkGivesNoVisDataLogged) {
  for (const WorldgenVisBad& bad : kVisBad) {
    LogCapture log;
    EXPECT_FALSE(MapVisDataCreate(ParamsOf(6144, 6144), bad.bytes, bad.data)) << bad.name;
    EXPECT_TRUE(log.Has(L"MapVisData: ")) << bad.name;
  }
  // A map whose index would not fit in the chunk.
  LogCapture log;
  EXPECT_FALSE(MapVisDataCreate(ParamsOf(63 * 3072, 63 * 3072), sizeof(kVisTestChunk), kVisTestChunk));
  EXPECT_TRUE(log.Has(L"index"));
  // No chunk grid at all.
  EXPECT_FALSE(MapVisDataCreate(ParamsOf(NAN, 6144), sizeof(kVisTestChunk), kVisTestChunk));
  EXPECT_FALSE(MapVisDataCreate(ParamsOf(0, 6144), sizeof(kVisTestChunk), kVisTestChunk));
}

// The coast world carries a VisData chunk: it loads with the map, and the
// map still loads when the chunk is damaged.
TEST(MapVisData, LoadsWithTheCoastWorld) {
  std::vector<uint8_t> bloat = WorldgenRead("maps/bare/coast.bloat");
  MapData* map = MapDataLoad(MAP_TYPE_CLIENT, L"coast", (uint32_t)bloat.size(), bloat.data(), nullptr);
  ASSERT_TRUE(map);
  ASSERT_TRUE(map->visData);
  EXPECT_EQ(3u, map->visData->width);
  EXPECT_EQ(2u, map->visData->height);
  EXPECT_EQ(kVisCoastMargin, map->visData->margin);
  for (int i = 0; i < 6; ++i) {
    std::vector<MapVisBlock> b = Blocks();
    MapVisDataApplyHeights(map->visData, i % 3, i / 3, b.data());
    ExpectTops(kVisCoastTops[i], b, "coast");
  }
  MapDataDestroy(map);
  // The same map with the chunk's version changed: no vis data, still a map.
  const uint8_t sig[] = {'V', 'I', 'S', 'D', 0, 0, 0, 0};
  auto at = std::search(bloat.begin(), bloat.end(), sig, sig + 8);
  ASSERT_NE(bloat.end(), at);
  at[4] = 1;
  LogCapture log;
  map = MapDataLoad(MAP_TYPE_CLIENT, L"coast", (uint32_t)bloat.size(), bloat.data(), nullptr);
  ASSERT_TRUE(map);
  EXPECT_FALSE(map->visData);
  EXPECT_TRUE(log.Has(L"MapVisData: version 1"));
  MapDataDestroy(map);
}

}  // namespace
