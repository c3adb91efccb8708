// The level windows' cells: the ring mapping of cells to words, the cell
// word's fields, blocks taken from the pool of their count and freed blocks
// reused last first, emptying releasing the models above level 0.
#include <gtest/gtest.h>

#include <set>

#include "base/rtl/handle.h"
#include "engine/map/zones/zoneset.h"

using namespace IZones;

namespace {

int s_deleted;
struct Counted : CHandleObject {
  ~Counted() override { ++s_deleted; }
};

ZoneProp Prop(uint8_t level, float x, HModel model = nullptr) {
  ZoneProp p{};
  p.mipLevel    = level;
  p.model       = model;
  p.position[0] = x;
  p.fadeTimer   = 1.5f;
  return p;
}

TEST(ZoneCells, RingMapsEveryWindowCellToItsOwnWord) {
  ZoneLevel l;
  l.w = l.h = 6;
  l.cells.assign(36, 0);
  // A window moved by (4, -3) cells from (10, 20): origin at its corner, the ring shifted by as much.
  const int32_t window[4] = {14, 17, 20, 23};
  std::copy(window, window + 4, l.window);
  l.origin[0] = 14, l.origin[1] = 17;
  l.ring[0] = 4, l.ring[1] = 3;
  std::set<uint32_t*> words;
  for (int32_t y = 17; y < 23; ++y)
    for (int32_t x = 14; x < 20; ++x) {
      uint32_t* w = CellWord(&l, x, y);
      ASSERT_TRUE(w);
      // Column x - origin + ring reduced once.
      EXPECT_EQ((size_t)((x - 14 + 4) % 6 + 6 * ((y - 17 + 3) % 6)), (size_t)(w - l.cells.data()));
      words.insert(w);
    }
  EXPECT_EQ(36u, words.size());
  for (auto [x, y] : {std::pair{13, 17}, {20, 17}, {14, 16}, {14, 23}})
    EXPECT_FALSE(CellWord(&l, x, y)) << x << " " << y;
}

TEST(ZoneCells, BlocksComeFromThePoolOfTheirCountAndAreReused) {
  ZoneMap     map;
  const float rect[4] = {0, 0, 6144, 6144};
  ZoneMapInit(&map, rect, 0, 1);
  ZoneLevel& l0 = map.levels[0];
  l0.window[2] = l0.window[3] = 48;
  ZoneLevel& l2 = map.levels[2];
  l2.window[2] = l2.window[3] = 16;

  const ZoneProp three[3] = {Prop(0, 1), Prop(0, 2), Prop(0, 3)};
  CellFill(&map, 0, 5, 7, 3, 0x15, three);
  CellFill(&map, 0, 6, 7, 3, 0x07, three);
  CellFill(&map, 0, 8, 7, 1, 0x10, three + 2);
  uint32_t w = *CellWord(&l0, 6, 7);
  // index | (candidates | count << 5) << 24
  EXPECT_EQ(3u | (0x07u | 3u << 5) << 24, w);
  EXPECT_EQ(3u, CellCount(w));
  EXPECT_EQ(0x07u, CellCandidates(w));
  EXPECT_EQ(0x15u | 3u << 5, *CellWord(&l0, 5, 7) >> 24);
  EXPECT_EQ(0u, CellIndex(*CellWord(&l0, 8, 7)));
  EXPECT_EQ(6u, map.pools[2].Count());
  EXPECT_EQ(1u, map.pools[0].Count());
  EXPECT_EQ(2.0f, CellProps(&map, w)[1].position[0]);
  EXPECT_FALSE(CellProps(&map, 0));

  // Freed blocks: the last freed is taken first; the pool does not grow.
  const int32_t both[4] = {5, 7, 7, 8};
  CellsEmpty(&map, 0, both);
  EXPECT_EQ(0u, *CellWord(&l0, 5, 7));
  EXPECT_EQ(0u, *CellWord(&l0, 6, 7));
  EXPECT_NE(0u, *CellWord(&l0, 8, 7));
  CellFill(&map, 0, 1, 1, 3, 1, three);
  EXPECT_EQ(3u, CellIndex(*CellWord(&l0, 1, 1)));
  CellFill(&map, 0, 2, 1, 3, 1, three);
  EXPECT_EQ(0u, CellIndex(*CellWord(&l0, 2, 1)));
  CellFill(&map, 0, 3, 1, 3, 1, three);
  EXPECT_EQ(6u, CellIndex(*CellWord(&l0, 3, 1)));
  EXPECT_EQ(9u, map.pools[2].Count());

  // Emptying releases the models of props above level 0 and only those.
  s_deleted = 0;
  const ZoneProp coarse[2] = {Prop(2, 1, HandleCreate(new Counted, "HModel", HandleKey("mdl "))),
                              Prop(2, 2, HandleCreate(new Counted, "HModel", HandleKey("mdl ")))};
  CellFill(&map, 2, 15, 0, 2, 3, coarse);
  const int32_t outside[4] = {0, 0, 15, 16};
  CellsEmpty(&map, 2, outside);
  EXPECT_EQ(0, s_deleted);
  ZoneMapEmpty(&map);
  EXPECT_EQ(2, s_deleted);
  for (uint32_t l = 0; l < ZONE_LEVEL_COUNT; ++l)
    for (uint32_t c : map.levels[l].cells)
      ASSERT_EQ(0u, c);
}

}  // namespace
