// The level windows' cells and the prop blocks they own: one pool per prop
// count, freed blocks reused first, so that scrolling allocates only when
// a pool grows.
#include <algorithm>

#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "engine/map/zones/zoneset.h"

namespace IZones {

namespace {

// Keeps the props of each window cell as one contiguous block in a pool and packs the block's
// index, prop count and candidates into the cell's 32-bit word. CellFill takes a block, copies the
// props in and writes the word; CellProps follows the word back; CellsEmpty releases models, frees
// the block and clears the word. A zero word means an empty cell, which holds because a filled
// cell has a count of at least 1.
constexpr uint32_t POOL_GROWTH = 8192;

// Free blocks form a list threaded through the cluster field of their first prop, with ~0 as its
// end. Blocks 0 and 3 freed in that order come back as 3, then 0; after that the pool grows.
uint32_t TakeBlock(ZoneMap* map, uint32_t count) {
  CArray<ZoneProp>& pool = map->pools[count - 1];
  uint32_t&         head = map->freeHeads[count - 1];
  if (head != ~0u) {
    const uint32_t block = head;
    head                 = pool[block].cluster;
    return block;
  }
  const uint32_t block = pool.Count();
  // The cell word keeps 24 bits of index; the windows hold far fewer props.
  ASSERTMSG(block + count <= CELL_INDEX_MASK + 1, "prop pool index within 24 bits");
  pool.SetGrowStep(POOL_GROWTH);
  pool.New(count);
  return block;
}

void FreeBlock(ZoneMap* map, uint32_t count, uint32_t block) {
  map->pools[count - 1][block].cluster = map->freeHeads[count - 1];
  map->freeHeads[count - 1]            = block;
}

}  // namespace

uint32_t* CellWord(ZoneLevel* level, int32_t x, int32_t y) {
  if (x < level->window[0] || y < level->window[1] || x >= level->window[2] || y >= level->window[3])
    return nullptr;
  // Origin and ring turn with the window, so cells keep their words as it scrolls. One subtraction
  // is enough while both terms are below the width: with width 6, origin 14 and ring 4, x = 17
  // gives 7, then column 1.
  uint32_t column = (uint32_t)(x - level->origin[0]) + level->ring[0];
  uint32_t row    = (uint32_t)(y - level->origin[1]) + level->ring[1];
  if (column >= level->w)
    column -= level->w;
  if (row >= level->h)
    row -= level->h;
  ASSERT(column < level->w && row < level->h);
  return &level->cells[column + (size_t)level->w * row];
}

// The cell must lie in the window and be empty, or its old block would be lost. The word holds the
// index in bits 0 to 23, candidates in 24 to 28 and the count in 29 to 31: block 3, candidates 7
// and count 3 make 0x67000003.
void CellFill(ZoneMap* map, uint32_t level, int32_t x, int32_t y, uint32_t propCount, uint32_t candidates,
              const ZoneProp* props) {
  ASSERTMSG(propCount, "propCount");
  ASSERTMSG(propCount <= SLOTS_PER_CHUNK, "propCount <= SLOTS_PER_CHUNK");
  ASSERT(level < ZONE_LEVEL_COUNT);
  uint32_t* word = CellWord(&map->levels[level], x, y);
  ASSERT(word && !*word);
  const uint32_t block = TakeBlock(map, propCount);
  std::copy(props, props + propCount, &map->pools[propCount - 1][block]);
  *word = block | ((candidates & 0x1F) | propCount << 5) << 24;
}

const ZoneProp* CellProps(const ZoneMap* map, uint32_t word) {
  const uint32_t count = CellCount(word);
  return count ? &map->pools[count - 1][CellIndex(word)] : nullptr;
}

void CellsEmpty(ZoneMap* map, uint32_t level, const int32_t rect[4]) {
  ZoneLevel&    l  = map->levels[level];
  const int32_t x0 = std::max(rect[0], l.window[0]), y0 = std::max(rect[1], l.window[1]);
  const int32_t x1 = std::min(rect[2], l.window[2]), y1 = std::min(rect[3], l.window[3]);
  for (int32_t y = y0; y < y1; ++y) {
    for (int32_t x = x0; x < x1; ++x) {
      uint32_t*      word  = CellWord(&l, x, y);
      const uint32_t count = CellCount(*word);
      if (!count)
        continue;
      ZoneProp* props = &map->pools[count - 1][CellIndex(*word)];
      for (uint32_t i = 0; i < count; ++i) {
        // Only props above level 0 have their model handle released; at level 0 the pointer is
        // just cleared.
        if (props[i].mipLevel)
          HandleRelease(props[i].model);
        props[i].model = nullptr;
      }
      FreeBlock(map, count, CellIndex(*word));
      *word = 0;
    }
  }
  // Runs after the words are cleared, and with the rectangle as passed in, not clipped to the
  // window.
  if (level == 0 && !map->clusters.empty())
    ClustersForRect(map, rect, false);
}

void ZoneMapEmpty(ZoneMap* map) {
  for (uint32_t l = 0; l < ZONE_LEVEL_COUNT; ++l)
    CellsEmpty(map, l, map->levels[l].window);
}

}  // namespace IZones
