// A plain spatial partition standing in for the world map core's: chunk
// lists of entry pointers. It asserts what the real one's conversions
// require: a created grid and squares near the rectangle.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/rtl/err.h"
#include "engine/map/partition.h"

// Keeps entries in a grid of square chunks, where a chunk lists pointers to the entries whose
// rectangle touches it. PartitionCreate must size the grid before entries are filed or queries
// run. PartitionUpdateCircle writes an entry's half-open chunk range into the entry itself, and
// Unlink reads it back to find the lists to clean. PartitionQueryRect leaves the indices of
// non-empty chunks in result, which the count and entries calls read until the next query.
struct IPartition {
  MathRect                                   rect{};
  float                                      chunkUnits = 0;
  uint32_t                                   cx = 0, cy = 0;
  bool                                       created = false;
  std::vector<std::vector<IPartitionEntry*>> chunks;
  std::vector<uint32_t>                      result;
  uint32_t                                   query = 0;
};

namespace {

// The cast pointer only marks an entry as linked: Unlink tests it for null and nothing here reads
// through it.
IPartitionTag* Linked(IPartition* p) { return reinterpret_cast<IPartitionTag*>(p); }

void Unlink(IPartition* p, IPartitionEntry* e) {
  if (!e->tags)
    return;
  for (uint32_t y = e->chunks[1]; y < e->chunks[3]; ++y)
    for (uint32_t x = e->chunks[0]; x < e->chunks[2]; ++x) {
      std::vector<IPartitionEntry*>& c = p->chunks[y * p->cx + x];
      // The entry must be in this list, as erasing at end() is undefined, so p has to be the
      // partition that filed it.
      c.erase(std::find(c.begin(), c.end(), e));
    }
  e->tags = nullptr;
  std::fill(e->chunks, e->chunks + 4, 0u);
}

}  // namespace

IPartition* PartitionInit() { return new IPartition; }

// Clearing writes to the entries still linked, so they must outlive the partition or be removed
// first.
void PartitionFree(IPartition* p) {
  PartitionClear(p);
  delete p;
}

void PartitionCreate(IPartition* p, const MathRect& rect, uint32_t chunkTilesXy) {
  ASSERTMSG(MathIsPow2(chunkTilesXy), "MathIsPow2(chunkTilesXy)");
  ASSERTMSG(chunkTilesXy >= 2, "chunkTilesXy >= MAP_VIS_TILES_PER_BIT_XY");
  ASSERTMSG(chunkTilesXy < 64, "chunkTilesXy < (1 << (MAP_VIS_TILES_PER_BIT_XY_LOG2 + MAP_VIS_MIP_LEVELS))");
  ASSERT(std::isfinite(rect.x0) && std::isfinite(rect.y0) && rect.x1 > rect.x0 && rect.y1 > rect.y0);
  // Runs before cx changes, because Unlink turns stored ranges into list indices with the old
  // width.
  PartitionClear(p);
  p->rect       = rect;
  p->chunkUnits = (float)(chunkTilesXy * PARTITION_TILE_UNITS);
  // Rounds up so that a partial chunk at the far edge is covered: 250 units in chunks of 100 give
  // 3.
  p->cx         = (uint32_t)std::ceil((rect.x1 - rect.x0) / p->chunkUnits);
  p->cy         = (uint32_t)std::ceil((rect.y1 - rect.y0) / p->chunkUnits);
  ASSERT(p->cx * p->cy <= 1u << 20);
  p->chunks.assign(p->cx * p->cy, {});
  p->created = true;
}

void PartitionClear(IPartition* p) {
  // Unlink takes the entry out of this list too, so the loop shrinks c and ends.
  for (std::vector<IPartitionEntry*>& c : p->chunks)
    while (!c.empty())
      Unlink(p, c.back());
}

IPartitionRange PartitionRectToChunks(const IPartition* p, const MathRect& r) {
  ASSERTMSG(p->created, "m_created");
  auto clip = [&](float v, float origin, uint32_t n) {
    float c = std::floor((v - origin) / p->chunkUnits);
    // Clamped before the cast, since converting a negative float to unsigned is undefined.
    return (uint32_t)std::clamp(c, 0.0f, (float)n);
  };
  // The upper ends are exclusive. With origin 0, 10-unit chunks and cx 4, x from 5 to 25 gives
  // chunks 0 to 3.
  IPartitionRange out = {clip(r.x0, p->rect.x0, p->cx), clip(r.y0, p->rect.y0, p->cy),
                         std::min(p->cx, clip(r.x1, p->rect.x0, p->cx) + 1),
                         std::min(p->cy, clip(r.y1, p->rect.y0, p->cy) + 1)};
  // Clamping alone would put a rectangle left of the grid into chunk 0.
  if (r.x1 < p->rect.x0 || r.y1 < p->rect.y0 || r.x0 >= p->rect.x1 || r.y0 >= p->rect.y1 || out.x0 >= out.x1 ||
      out.y0 >= out.y1)
    return IPartitionRange{0, 0, 0, 0};
  return out;
}

void PartitionUpdateCircle(IPartition* p, IPartitionEntry* e, float x, float y, float radius) {
  ASSERTMSG(p->created, "m_created");
  ASSERT(std::isfinite(x) && std::isfinite(y) && std::isfinite(radius) && radius >= 0);
  // The chunk conversions take 22-bit chunk numbers either side of the origin.
  const float reach = 0x3FFFFF * p->chunkUnits;
  ASSERT(fabsf(x - radius - p->rect.x0) <= reach && fabsf(x + radius - p->rect.x0) <= reach &&
         fabsf(y - radius - p->rect.y0) <= reach && fabsf(y + radius - p->rect.y0) <= reach);
  // Must come before the new range overwrites the one that says where the entry is listed.
  Unlink(p, e);
  IPartitionRange r = PartitionRectToChunks(p, MathRect{x - radius, y - radius, x + radius, y + radius});
  e->chunks[0] = r.x0, e->chunks[1] = r.y0, e->chunks[2] = r.x1, e->chunks[3] = r.y1;
  e->tags = Linked(p);
  for (uint32_t cy = r.y0; cy < r.y1; ++cy)
    for (uint32_t cx = r.x0; cx < r.x1; ++cx)
      p->chunks[cy * p->cx + cx].push_back(e);
}

void PartitionRemove(IPartition* p, IPartitionEntry* e) { Unlink(p, e); }

void PartitionQueryRect(IPartition* p, const IPartitionRange& r) {
  ASSERTMSG(p->created, "m_created");
  p->result.clear();
  for (uint32_t cy = r.y0; cy < r.y1 && cy < p->cy; ++cy)
    for (uint32_t cx = r.x0; cx < r.x1 && cx < p->cx; ++cx)
      if (!p->chunks[cy * p->cx + cx].empty())
        p->result.push_back(cy * p->cx + cx);
}

unsigned PartitionResultCount(const IPartition* p) { return (unsigned)p->result.size(); }

unsigned PartitionResultEntries(const IPartition* p, unsigned i, IPartitionEntry* const** outEntries) {
  ASSERT(i < p->result.size());
  // The caller gets a pointer into the live list, so filing or removing entries can invalidate it.
  const std::vector<IPartitionEntry*>& c = p->chunks[p->result[i]];
  *outEntries                            = c.data();
  return (unsigned)c.size();
}

uint32_t PartitionNextQuery(IPartition* p) { return ++p->query; }
