// Spatial partition. Every range is clamped to the cell grid: the grid's
// size is the rectangle's rounded to whole chunks, so a rectangle that is
// not whole chunks either has a last cell reaching past its edge or a strip
// at its edge that the last cell takes in.
#include "engine/services/partition.h"

#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/log.h"

namespace {

// Visibility blocks are 2 tiles; the visibility pyramid has 5 levels, so a
// chunk holds at most 2^(1 + 5) tiles.
constexpr uint32_t MAP_VIS_TILES_PER_BIT_XY      = 2;
constexpr uint32_t MAP_VIS_TILES_PER_BIT_XY_LOG2 = 1;
constexpr uint32_t MAP_VIS_MIP_LEVELS            = 5;

bool Finite(const MathRect& r) {
  return std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1);
}

// Both ends are exclusive, so equal ends already hold no cell; the all-zero range returned for an
// empty clip counts as empty this way.
bool RangeEmpty(const IPartitionRange& r) { return r.x0 >= r.x1 || r.y0 >= r.y1; }

bool InRange(const IPartitionRange& r, uint32_t x, uint32_t row) {
  return x >= r.x0 && x < r.x1 && row >= r.y0 && row < r.y1;
}

IPartitionRange StoredRange(const IPartitionEntry* e) {
  return IPartitionRange{e->chunks[0], e->chunks[1], e->chunks[2], e->chunks[3]};
}

// There is no bounds test here: x and row must be below dims. Callers get that by clamping, by
// looping over dims or by using a tag made for this grid.
IPartitionCell& CellOf(IPartition* p, uint32_t x, uint32_t row) { return p->cells[x + p->dims[0] * row]; }

void UnlinkFromCell(IPartition* p, IPartitionTag* t) {
  IPartitionCell& cell = CellOf(p, t->x, t->row);
  // A tag without cellPrev is the first in its cell, so the cell's own head pointer has to move on
  // instead.
  if (t->cellPrev)
    t->cellPrev->cellNext = t->cellNext;
  else
    cell.tags = t->cellNext;
  if (t->cellNext)
    t->cellNext->cellPrev = t->cellPrev;
}

void ResetSlot(IPartitionEntry* e) {
  e->tags = nullptr;
  for (uint32_t& c : e->chunks)
    c = 0;
  // PartitionNextQuery never returns ~0, so an entry that was filed out counts as not yet found
  // when it is filed again.
  e->stamp = ~0u;
  e->word  = ~0u;
}

// One axis of a chunk range: the clipped interval [lo, hi] in chunk units
// from the grid's origin, clamped to n cells; a non-empty interval keeps at
// least its nearest cell.
void AxisRange(float lo, float hi, uint32_t n, uint32_t* first, uint32_t* last) {
  // The caller has clipped lo and hi to the rectangle, so neither is negative at the cast and only
  // the upper side needs a clamp. With n = 2, an interval from 2.1 to 2.3 gives a = 2 and b = 3,
  // cut to 1 and 2: the last cell.
  uint32_t a = (uint32_t)floorf(lo), b = (uint32_t)ceilf(hi);
  if (a > n - 1)
    a = n - 1;
  if (b > n)
    b = n;
  // An interval of no length on a chunk line, such as 2 to 2 with n = 5, gives a = b = 2; this
  // widens it to the single cell 2.
  if (b <= a)
    b = a + 1;
  *first = a;
  *last  = b;
}

}  // namespace

IPartition::~IPartition() {
  // The clear writes to the slot of every object still filed, so an object must be removed before
  // it is destroyed or else outlive the partition.
  if (created)
    PartitionClear(this);
}

void PartitionInit(IPartition* p) {
  if (p->created)
    PartitionClear(p);
  p->created    = false;
  p->dims[0]    = p->dims[1] = 0;
  p->chunkRecip = p->chunkSize = 0;
  p->range      = IPartitionRange{0, 0, 0, 0};
  p->rect       = MathRect{};
  p->cells.Clear();
  p->tagPool.FreeAll();
  p->result.Clear();
  p->result.SetGrowStep(64);
  p->scratch.Clear();
  p->query = 0;
}

IPartition* PartitionInit() { return new IPartition; }

void PartitionFree(IPartition* p) { delete p; }

void PartitionCreate(IPartition* p, const MathRect& rect, uint32_t chunkTilesXy) {
  ASSERTMSG(MathIsPow2(chunkTilesXy), "MathIsPow2(chunkTilesXy)");
  ASSERTMSG(chunkTilesXy >= MAP_VIS_TILES_PER_BIT_XY, "chunkTilesXy >= MAP_VIS_TILES_PER_BIT_XY");
  // The limit is 1 << 6 = 64 and exclusive, so together with the power-of-two test 32 is the
  // largest side that passes.
  ASSERTMSG(chunkTilesXy < (1u << (MAP_VIS_TILES_PER_BIT_XY_LOG2 + MAP_VIS_MIP_LEVELS)),
            "chunkTilesXy < (1 << (MAP_VIS_TILES_PER_BIT_XY_LOG2 + MAP_VIS_MIP_LEVELS))");
  ASSERTMSG(Finite(rect) && rect.x1 > rect.x0 && rect.y1 > rect.y0, "rect");
  float size = (float)(chunkTilesXy * PARTITION_TILE_UNITS);
  // This has to come before SetCount below, because the clear finds the filed slots through the
  // old cells' tag lists.
  if (p->created)
    PartitionClear(p);
  else
    p->created = true;
  p->rect       = rect;
  p->chunkSize  = size;
  p->chunkRecip = 1.0f / size;
  // With 192-unit chunks, a width of 500 is 2.6 chunks and gets 3 cells, reaching 76 units past
  // the edge; a width of 450 is 2.3 chunks and gets 2 cells, leaving a strip of 66 units.
  float cx = roundf((rect.x1 - rect.x0) * p->chunkRecip), cy = roundf((rect.y1 - rect.y0) * p->chunkRecip);
  // A tag keeps its column and row in one byte each, so a larger grid would make UnlinkFromCell
  // look in the wrong cell.
  ASSERTMSG(cx < 256, "m_dims.x < 256");
  ASSERTMSG(cy < 256, "m_dims.y < 256");
  // A rectangle under half a chunk still gets its one cell.
  p->dims[0] = cx < 1 ? 1 : (uint32_t)cx;
  p->dims[1] = cy < 1 ? 1 : (uint32_t)cy;
  p->range   = IPartitionRange{0, 0, p->dims[0], p->dims[1]};
  p->cells.SetCount(p->dims[0] * p->dims[1]);
  for (uint32_t row = 0; row < p->dims[1]; ++row)
    for (uint32_t x = 0; x < p->dims[0]; ++x) {
      IPartitionCell& c = CellOf(p, x, row);
      c.tags            = nullptr;
      c.stamp           = ~0u;
      // Rows run down from y1: with y1 = 576 and 192-unit chunks, row 1 spans y from 192 to 384.
      c.rect = MathRect{rect.x0 + x * size, rect.y1 - (row + 1) * size, rect.x0 + (x + 1) * size, rect.y1 - row * size};
    }
  p->result.SetCount(0);
}

void PartitionClear(IPartition* p) {
  for (IPartitionCell& c : p->cells) {
    // An object in several cells is reset once per tag, which does no harm. The tags are freed
    // only after every list has been walked, so cellNext stays readable.
    for (IPartitionTag* t = c.tags; t; t = t->cellNext)
      ResetSlot(t->owner);
    c.tags = nullptr;
  }
  p->tagPool.FreeAll();
  p->result.SetCount(0);
}

IPartitionRange PartitionGetRange(const IPartition* p, const MathRect& r) {
  ASSERTMSG(p->created, "m_created");
  const MathRect& b = p->rect;
  // The comparisons fail for NaN, which so gives the empty range.
  float x0 = fmaxf(r.x0, b.x0), x1 = fminf(r.x1, b.x1), y0 = fmaxf(r.y0, b.y0), y1 = fminf(r.y1, b.y1);
  // fmaxf and fminf return the other operand when one is NaN, so a NaN side would come out as the
  // partition's own edge; Finite turns such a rectangle away. The <= keeps a rectangle that only
  // touches the edge.
  if (!Finite(r) || !(x0 <= x1) || !(y0 <= y1))
    return IPartitionRange{0, 0, 0, 0};
  IPartitionRange out;
  AxisRange((x0 - b.x0) * p->chunkRecip, (x1 - b.x0) * p->chunkRecip, p->dims[0], &out.x0, &out.x1);
  // The y axis is flipped, so the upper side y1 gives the first row. With b.y1 = 576 and 192-unit
  // chunks, y from 100 to 200 becomes 1.96 to 2.48, which is rows 1 and 2.
  AxisRange((b.y1 - y1) * p->chunkRecip, (b.y1 - y0) * p->chunkRecip, p->dims[1], &out.y0, &out.y1);
  return out;
}

IPartitionRange PartitionRectToChunks(const IPartition* p, const MathRect& r) { return PartitionGetRange(p, r); }

void PartitionRemove(IPartition* p, IPartitionEntry* e) {
  for (IPartitionTag* t = e->tags; t;) {
    // The successor is read before the tag goes back to the pool. For an entry that is not filed
    // the loop does not run and only the slot is reset.
    IPartitionTag* next = t->ownerNext;
    UnlinkFromCell(p, t);
    p->tagPool.Delete(t);
    t = next;
  }
  ResetSlot(e);
}

void PartitionUpdateRect(IPartition* p, IPartitionEntry* e, const MathRect& r) {
  ASSERTMSG(p->created, "m_created");
  // PartitionGetRange would give an empty range here as well; the separate test is what gets the
  // bad rectangle logged.
  if (!Finite(r)) {
    LOG_AT(2, "Partition: an object's rectangle is not finite; filed out");
    PartitionRemove(p, e);
    return;
  }
  IPartitionRange next = PartitionGetRange(p, r);
  if (RangeEmpty(next)) {
    PartitionRemove(p, e);
    return;
  }
  IPartitionRange old = StoredRange(e);
  // A move within the same chunks ends here without touching a tag. Unlike filing out, neither
  // this path nor a change of chunks alters stamp and word.
  if (e->tags && old.x0 == next.x0 && old.y0 == next.y0 && old.x1 == next.x1 && old.y1 == next.y1)
    return;
  // Tags outside the new range go back to the pool.
  for (IPartitionTag** link = &e->tags; *link;) {
    IPartitionTag* t = *link;
    if (InRange(next, t->x, t->row)) {
      link = &t->ownerNext;
      continue;
    }
    *link = t->ownerNext;
    UnlinkFromCell(p, t);
    p->tagPool.Delete(t);
  }
  // The tags left are those of the old range that also lie in the new one. Going from columns 2 to
  // 4 to columns 3 to 5, ends exclusive, drops column 2, keeps 3 and adds 4 below.
  bool filed = e->tags != nullptr;
  for (uint32_t row = next.y0; row < next.y1; ++row)
    for (uint32_t x = next.x0; x < next.x1; ++x) {
      if (filed && InRange(old, x, row))
        continue;
      IPartitionCell& cell = CellOf(p, x, row);
      IPartitionTag*  t    = p->tagPool.New();
      t->owner             = e;
      t->x                 = (uint8_t)x;
      t->row               = (uint8_t)row;
      t->ownerNext         = e->tags;
      e->tags              = t;
      t->cellPrev          = nullptr;
      t->cellNext          = cell.tags;
      if (cell.tags)
        cell.tags->cellPrev = t;
      cell.tags = t;
    }
  // The stored range must describe exactly the tags now linked, since the next update uses it to
  // decide which cells need none.
  e->chunks[0] = next.x0;
  e->chunks[1] = next.y0;
  e->chunks[2] = next.x1;
  e->chunks[3] = next.y1;
}

void PartitionUpdateCircle(IPartition* p, IPartitionEntry* e, float x, float y, float radius) {
  PartitionUpdateRect(p, e, MathRect{x - radius, y - radius, x + radius, y + radius});
}

void PartitionQueryRect(IPartition* p, const IPartitionRange& range) {
  ASSERTMSG(p->created, "m_created");
  p->result.SetCount(0);
  // Only the ends are clamped: a start at or beyond the clamped end simply keeps the loop from
  // running.
  uint32_t x1 = range.x1 < p->dims[0] ? range.x1 : p->dims[0];
  uint32_t y1 = range.y1 < p->dims[1] ? range.y1 : p->dims[1];
  for (uint32_t row = range.y0; row < y1; ++row)
    for (uint32_t x = range.x0; x < x1; ++x)
      if (CellOf(p, x, row).tags)
        p->result.Add(x + p->dims[0] * row);
}

unsigned PartitionResultCount(const IPartition* p) { return p->result.Count(); }

const IPartitionCell* PartitionResultCell(const IPartition* p, unsigned i) { return &p->cells[p->result[i]]; }

unsigned PartitionResultEntries(const IPartition* p, unsigned i, IPartitionEntry* const** outEntries) {
  p->scratch.SetCount(0);
  // An object that covers several result cells is listed under each of them, so a caller that
  // wants it once has to check the entry's stamp.
  for (const IPartitionTag* t = PartitionResultCell(p, i)->tags; t; t = t->cellNext)
    p->scratch.Add(t->owner);
  *outEntries = p->scratch.Ptr();
  return p->scratch.Count();
}

uint32_t PartitionNextQuery(IPartition* p) {
  // ~0 marks an entry no query has found.
  if (++p->query == ~0u)
    p->query = 0;
  return p->query;
}

bool PartitionRangeMarked(const IPartition* p, const IPartitionRange& r, uint32_t stamp) {
  uint32_t x1 = r.x1 < p->dims[0] ? r.x1 : p->dims[0];
  uint32_t y1 = r.y1 < p->dims[1] ? r.y1 : p->dims[1];
  for (uint32_t row = r.y0; row < y1; ++row)
    for (uint32_t x = r.x0; x < x1; ++x)
      if (p->cells[x + p->dims[0] * row].stamp == stamp)
        return true;
  return false;
}

IPartitionRange PartitionRangeToWindow(const IPartitionRange& r, int32_t cameraX, int32_t cameraY, uint32_t level) {
  ASSERT(level < MAP_VIS_MIP_LEVELS);
  int32_t shift = 4 - (int32_t)level, b = 1 << shift;
  auto    move  = [&](uint32_t start, uint32_t end, int32_t camera, uint32_t* outStart, uint32_t* outEnd) {
    int64_t s = start, e = end;
    // Splits the start into its chunk and the block within it, then puts the camera's chunk at
    // window chunk 12. At level 0, start 37 with camera 2 is chunk 2, block 5, so w = 12 * 16 + 5
    // = 197; an end of 40 moves by the same 160 to 200.
    int64_t w = (s & (b - 1)) + ((s >> shift) - camera + 12) * (int64_t)b;
    if (w < 0)
      w = 0;
    int64_t moved = e + (w - s);
    *outStart     = (uint32_t)w;
    *outEnd       = (uint32_t)(moved < 0 ? 0 : moved);
  };
  IPartitionRange out;
  move(r.x0, r.x1, cameraX, &out.x0, &out.x1);
  move(r.y0, r.y1, cameraY, &out.y0, &out.y1);
  return out;
}
