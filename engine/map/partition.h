#pragma once
// The world map core's spatial partition: a grid of square chunks over a
// world rectangle in the x-y plane, so that a query looks only at the
// entries of the chunks it covers. An entry object embeds an
// IPartitionEntry; the partition links it to every chunk it covers.

#include <cstdint>

#include "base/rtl/math.h"

struct IPartition;
struct IPartitionTag;

struct IPartitionEntry {
  IPartitionTag* tags      = nullptr;  // one per chunk covered
  uint32_t       chunks[4] = {};       // x0, y0, x1, y1
  uint32_t       stamp     = ~0u;      // the last query that found the entry
  uint32_t       word      = ~0u;
};

struct IPartitionRange {
  uint32_t x0, y0, x1, y1;
};

// Chunk sides are a power of two from 2 to 32 tiles of 96 world units.
enum { PARTITION_TILE_UNITS = 96, PARTITION_CHUNK_TILES_MIN = 2, PARTITION_CHUNK_TILES_MAX = 32 };

// A new, empty partition; none when the world map core cannot make one.
IPartition* PartitionInit();
// Clears and frees it.
void        PartitionFree(IPartition* partition);
// (Re)creates the chunk grid over the rectangle.
void        PartitionCreate(IPartition* partition, const MathRect& rect, uint32_t chunkTilesXy);
// Unlinks every entry from every chunk.
void        PartitionClear(IPartition* partition);
// Inserts or moves the entry to cover the chunks of the square centre +-
// radius; its corners lie within 2^22 chunks of the rectangle's origin.
void        PartitionUpdateCircle(IPartition* partition, IPartitionEntry* entry, float x, float y, float radius);
void        PartitionRemove(IPartition* partition, IPartitionEntry* entry);
// The clipped chunk range a world rectangle covers (x1 and y1 one past the
// last chunk); all zero when it covers none.
IPartitionRange PartitionRectToChunks(const IPartition* partition, const MathRect& rect);
// Collects the non-empty chunks of the range as the partition's result.
void        PartitionQueryRect(IPartition* partition, const IPartitionRange& range);
unsigned    PartitionResultCount(const IPartition* partition);
// The entries of result chunk i, and their count.
unsigned    PartitionResultEntries(const IPartition* partition, unsigned i, IPartitionEntry* const** outEntries);
// Increments the partition's query counter and returns it: a query finds an
// entry once by setting its stamp to the counter.
uint32_t    PartitionNextQuery(IPartition* partition);
