#pragma once
// Spatial partition: a grid of square chunks over a world rectangle in the
// x-y plane, so that a rectangle query looks only at the objects filed in
// the chunks it covers. A filed object embeds an IPartitionEntry (its
// partition slot); the partition links a tag from its pool into every chunk
// the object covers and into the object's own tag list. Rows count from the
// top of the rectangle (largest y) down.

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/math.h"
#include "base/rtl/pool.h"

struct GrPoint3;
struct GrPlane;

struct IPartitionTag;

// The partition slot of a filed object.
struct IPartitionEntry {
  IPartitionTag* tags      = nullptr;  // one per chunk covered
  uint32_t       chunks[4] = {};       // x0, row0, x1, row1 (half-open); all zero when not filed
  uint32_t       stamp     = ~0u;      // the last query that found the entry
  uint32_t       word      = ~0u;
};

// A half-open range of chunk columns x0 <= x < x1 and rows y0 <= row < y1.
struct IPartitionRange {
  uint32_t x0, y0, x1, y1;
};

struct IPartitionTag {
  IPartitionEntry* owner;
  uint8_t          x, row;
  IPartitionTag*   ownerNext;  // the owner's tag list
  IPartitionTag*   cellPrev;   // the cell's tag list
  IPartitionTag*   cellNext;
};

struct IPartitionCell {
  IPartitionTag* tags;
  MathRect       rect;
  uint32_t       stamp;  // the last frustum marking that reached the cell
};

// World units of a tile, and the chunk sides a partition may have: a
// power of two from 2 to 32 tiles.
enum { PARTITION_TILE_UNITS = 96, PARTITION_CHUNK_TILES_MIN = 2, PARTITION_CHUNK_TILES_MAX = 32 };

struct IPartition {
  IPartition() : tagPool("IPartition::Tag"), result(64) {}
  ~IPartition();
  IPartition(const IPartition&) = delete;
  IPartition& operator=(const IPartition&) = delete;

  bool                   created = false;
  uint32_t               dims[2] = {};  // chunks along x and y, each 1..255
  float                  chunkRecip = 0;
  float                  chunkSize  = 0;
  IPartitionRange        range{};  // {0, 0, dims}
  MathRect               rect{};
  CArray<IPartitionCell> cells;  // cell (x, row) at x + dims[0] * row
  TPool<IPartitionTag>   tagPool;
  CArray<uint32_t>       result;  // cells of the last query, row by row
  uint32_t               query = 0;
  mutable CArray<IPartitionEntry*> scratch;  // the entries handed out by PartitionResultEntries
};

// Resets the partition to not created, with an empty pool and result.
void            PartitionInit(IPartition* partition);
// A new, empty partition on the heap, and its release.
IPartition*     PartitionInit();
void            PartitionFree(IPartition* partition);
// (Re)creates the cells over the rectangle with square chunks of
// chunkTilesXy tiles; a created partition is cleared first.
void            PartitionCreate(IPartition* partition, const MathRect& rect, uint32_t chunkTilesXy);
// Files every object out and frees every tag.
void            PartitionClear(IPartition* partition);
// Files the object into the chunks its rectangle covers; a rectangle that
// covers none, or is not finite (logged), files it out.
void            PartitionUpdateRect(IPartition* partition, IPartitionEntry* entry, const MathRect& rect);
// The same for the square centre +- radius.
void            PartitionUpdateCircle(IPartition* partition, IPartitionEntry* entry, float x, float y, float radius);
void            PartitionRemove(IPartition* partition, IPartitionEntry* entry);
// The chunk range of a world rectangle clipped to the partition's; all
// zero when the clip is empty or the rectangle is not finite. A non-empty
// clip covers at least its nearest cell.
IPartitionRange PartitionGetRange(const IPartition* partition, const MathRect& rect);
IPartitionRange PartitionRectToChunks(const IPartition* partition, const MathRect& rect);
// Lists the cells of the range (clamped to the grid) that hold a tag, row
// by row; an empty range lists none.
void            PartitionQueryRect(IPartition* partition, const IPartitionRange& range);
unsigned        PartitionResultCount(const IPartition* partition);
const IPartitionCell* PartitionResultCell(const IPartition* partition, unsigned i);
// The entries of result cell i and their count; valid until the next call.
unsigned        PartitionResultEntries(const IPartition* partition, unsigned i, IPartitionEntry* const** outEntries);
// Increments the partition's query counter and returns it: a query finds an
// entry once by setting its stamp to the counter.
uint32_t        PartitionNextQuery(IPartition* partition);
// Marks with the stamp every cell that a view pyramid may reach: points
// eye and the four far corners, planes left, bottom, right, top and far
// (normals out). Conservative: a cell any part of the pyramid's shadow on
// the x-y plane might touch is marked. Two frusta marked with one stamp
// mark the cells either reaches. A pyramid that is not finite marks none
// (logged).
void            PartitionMarkFrustum(IPartition* partition, uint32_t stamp, const GrPoint3 points[5],
                                     const GrPlane planes[5]);
// The same with the graphics layer's current view.
void            PartitionMarkView(IPartition* partition, uint32_t stamp);
// True when a cell of the range (clamped to the grid) carries the stamp.
bool            PartitionRangeMarked(const IPartition* partition, const IPartitionRange& range, uint32_t stamp);
// A range in blocks of a visibility level (16 >> level blocks a chunk) in
// the coordinates of the 25 x 25-chunk visibility window centred on the
// camera's chunk.
IPartitionRange PartitionRangeToWindow(const IPartitionRange& range, int32_t cameraX, int32_t cameraY,
                                       uint32_t level);
