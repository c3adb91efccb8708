// Level windows re-centred along a camera path: after every move each
// cell of the window holds its own props, the cells that stay are not
// filled again, windows clip to the map, and a window off the map holds
// nothing.
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "engine/map/zones/zoneset.h"

using namespace IZones;

namespace {

struct Filler {
  ZoneMap*                                 map;
  std::map<std::pair<int32_t, int32_t>, int> fills;  // cell -> times filled
  uint32_t                                 cells = 0;
};

void Fill(void* context, uint32_t level, const int32_t r[4]) {
  Filler* f = static_cast<Filler*>(context);
  for (int32_t y = r[1]; y < r[3]; ++y)
    for (int32_t x = r[0]; x < r[2]; ++x) {
      ZoneProp p{};
      p.mipLevel    = (uint8_t)level;
      p.position[0] = (float)x;
      p.position[1] = (float)y;
      CellFill(f->map, level, x, y, 1, 1, &p);
      ++f->fills[{x, y}];
      ++f->cells;
    }
}

// Every window cell holds the prop made for it; no other word is used.
void Check(ZoneMap* map, uint32_t level) {
  ZoneLevel& l    = map->levels[level];
  uint32_t   used = 0;
  for (uint32_t w : l.cells)
    used += w != 0;
  EXPECT_EQ((uint32_t)((l.window[2] - l.window[0]) * (l.window[3] - l.window[1])), used);
  for (int32_t y = l.window[1]; y < l.window[3]; ++y)
    for (int32_t x = l.window[0]; x < l.window[2]; ++x) {
      const ZoneProp* p = CellProps(map, *CellWord(&l, x, y));
      ASSERT_TRUE(p) << x << " " << y;
      ASSERT_EQ((float)x, p->position[0]);
      ASSERT_EQ((float)y, p->position[1]);
    }
}

TEST(ZoneWindow, RecentringFillsOnlyTheCellsThatEnter) {
  ZoneMap     map;
  const float rect[4] = {-3840, 0, 38400, 38400};  // level 2 cells -10..100, 0..100
  ZoneMapInit(&map, rect, 0, 1);
  ZoneLevel& l = map.levels[2];  // 40 x 40, n = 20
  Filler     f{&map};
  struct Step {
    int32_t cx, cy;
    int32_t window[4];
    uint32_t filled;  // cells that entered
  } steps[] = {
      {50, 50, {30, 30, 70, 70}, 1600},
      {51, 50, {31, 30, 71, 70}, 40},       // one column
      {53, 47, {33, 27, 73, 67}, 3 * 40 + 2 * 37},  // three rows, two columns
      {53, 47, {33, 27, 73, 67}, 0},        // unchanged
      {0, 5, {-10, 0, 20, 25}, 30 * 25},    // clipped by the map's corner, no overlap
      {-5, 10, {-10, 0, 15, 30}, 5 * 25},   // narrower and taller: five rows enter
      {95, 95, {75, 75, 100, 100}, 625},
      {500, 500, {0, 0, 0, 0}, 0},          // off the map: nothing held
      {60, 61, {40, 41, 80, 81}, 1600},
  };
  for (const Step& s : steps) {
    const uint32_t before = f.cells;
    WindowRecentre(&map, 2, s.cx, s.cy, Fill, &f);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(s.window[i], l.window[i]) << s.cx << " " << s.cy;
    EXPECT_EQ(s.filled, f.cells - before) << s.cx << " " << s.cy;
    Check(&map, 2);
  }
  // The window's ring wrapped through every offset without losing a cell.
  for (int32_t x = 40; x < 80; ++x) {
    WindowRecentre(&map, 2, x + 21, 61, Fill, &f);
    Check(&map, 2);
  }
  ZoneMapEmpty(&map);
}

}  // namespace
