// Map vis data. The chunk is validated whole when it loads: the index must
// fit, every offset must leave room for the base and scale, and every coded
// chunk must decode to exactly 256 blocks within the data; the heights it
// codes must be finite. So applying the heights needs no further checks,
// though the decoder keeps its bounds all the same.
#include "engine/map/visdata.h"

#include <cmath>
#include <cstring>

#include "base/rtl/log.h"
#include "engine/map/mapdata.h"
#include "engine/map/mapvis.h"

namespace {

uint32_t Read32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }
float    ReadFloat(const uint8_t* p) {
  uint32_t u = Read32(p);
  float    f;
  memcpy(&f, &u, 4);
  return f;
}

// Decodes the 256 block values coded at data[at..n) and calls visit(block,
// value, count) for each run; false when the coding is short or runs past
// the 256th block. A value equal to the one before it is followed by the
// count of further blocks with that value; detection starts afresh after a
// count.
template <class F>
bool Decode(const uint8_t* data, uint32_t n, uint32_t at, F visit) {
  uint32_t block = 0;
  int      prev  = -1;
  while (block < MAP_VISDATA_BLOCKS) {
    if (at >= n)
      return false;
    uint8_t v = data[at++];
    visit(block, v, 1u);
    ++block;
    if (v != prev) {
      prev = v;
      continue;
    }
    if (at >= n)
      return false;
    uint32_t count = data[at++];
    if (block + count > MAP_VISDATA_BLOCKS)
      return false;
    if (count)
      visit(block, v, count);
    block += count;
    prev = -1;
  }
  return true;
}

// The chunk's base and scale, when its entry names one.
bool ChunkAt(const MapVisData* vis, uint32_t x, uint32_t y, uint32_t* at) {
  int32_t offset = (int32_t)Read32(vis->heights.Ptr() + 4 * (x + vis->width * y));
  if (offset == -1)
    return false;
  *at = (uint32_t)offset;
  return true;
}

// Why the height data cannot be used, or null.
const char* CheckHeights(const MapVisData* vis) {
  const uint8_t* d = vis->heights.Ptr();
  uint32_t       n = vis->heights.Count();
  if ((uint64_t)vis->width * vis->height * 4 > n)
    return "the index does not fit";
  for (uint32_t y = 0; y < vis->height; ++y)
    for (uint32_t x = 0; x < vis->width; ++x) {
      int32_t offset = (int32_t)Read32(d + 4 * (x + vis->width * y));
      if (offset == -1)
        continue;
      if (offset < 0 || (uint32_t)offset > n || n - (uint32_t)offset < 8)
        return "an offset leaves no room for base and scale";
      float base = ReadFloat(d + offset), scale = ReadFloat(d + offset + 4);
      if (!std::isfinite(base) || !std::isfinite(scale) || !std::isfinite(base + 255.0f * scale))
        return "a chunk's heights are not finite";
      if (!Decode(d, n, (uint32_t)offset + 8, [](uint32_t, uint8_t, uint32_t) {}))
        return "a chunk does not code exactly 256 blocks";
    }
  return nullptr;
}

}  // namespace

MapVisData* MapVisDataCreate(const MapParams& params, uint32_t bytes, const void* data) {
  const uint8_t* d = static_cast<const uint8_t*>(data);
  if (bytes < MAP_VISDATA_HEADER || Read32(d) != MAP_VISDATA_SIGNATURE) {
    LogMsg(2, "MapVisData: no VisData header; no vis data");
    return nullptr;
  }
  if (Read32(d + 4) != MAP_VISDATA_VERSION) {
    LogMsg(2, "MapVisData: version %u ignored; no vis data", Read32(d + 4));
    return nullptr;
  }
  float    margin = ReadFloat(d + 8);
  uint32_t count  = Read32(d + 12);
  if (count > bytes - MAP_VISDATA_HEADER) {
    LogMsg(2, "MapVisData: %u bytes of heights announced, %u present; no vis data", count,
           bytes - MAP_VISDATA_HEADER);
    return nullptr;
  }
  if (!std::isfinite(margin)) {
    LogMsg(2, "MapVisData: the height margin is not finite; no vis data");
    return nullptr;
  }
  const MathRect& r  = params.rect;
  float           cw = ceilf((r.x1 - r.x0) / MAP_CHUNK_DIMS), ch = ceilf((r.y1 - r.y0) / MAP_CHUNK_DIMS);
  if (!(cw >= 1 && cw <= MAP_CHUNKS_MAX && ch >= 1 && ch <= MAP_CHUNKS_MAX)) {
    LogMsg(2, "MapVisData: the map's rectangle has no chunk grid; no vis data");
    return nullptr;
  }
  MapVisData* vis = new MapVisData;
  vis->width      = (uint32_t)cw;
  vis->height     = (uint32_t)ch;
  vis->margin     = margin;
  vis->heights.Add(count, d + MAP_VISDATA_HEADER);
  if (const char* why = CheckHeights(vis)) {
    LogMsg(2, "MapVisData: %s; no vis data", why);
    delete vis;
    return nullptr;
  }
  MapVisSetHeightMargin(margin);
  return vis;
}

void MapVisDataApplyHeights(const MapVisData* vis, uint32_t x, uint32_t y, MapVisBlock* blocks) {
  if (x >= vis->width || y >= vis->height)
    return;
  uint32_t at;
  if (!ChunkAt(vis, x, y, &at))
    return;
  const uint8_t* d     = vis->heights.Ptr();
  uint32_t       n     = vis->heights.Count();
  float          base  = ReadFloat(d + at), scale = ReadFloat(d + at + 4);
  Decode(d, n, at + 8, [&](uint32_t block, uint8_t v, uint32_t count) {
    if (!v)
      return;
    float h = base + (float)v * scale;
    for (uint32_t i = block; i < block + count; ++i)
      if (h < blocks[i].top)
        blocks[i].top = h;
  });
}

void MapVisDataDestroy(MapVisData* vis) { delete vis; }
