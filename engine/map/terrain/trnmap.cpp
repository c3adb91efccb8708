// The terrain's map data: grids, ranges, lists and their accessors.
#include "engine/map/terrain/trnmap.h"

#include "engine/map/terrain/trnterrain.h"

// Sets up and frees the terrain's grids and lists, derives a height range for each chunk, and
// hands out bounds, cursors and lookups over that data. Initialisation leaves the ranges at zero,
// and they follow the heights only when a compute function runs, so changed heights need a
// recompute before TrnMapGetChunkBox is used. Both dimensions must be nonzero multiples of 32,
// which keeps the chunk divisions exact.
void TrnMapMgrInit(TrnMapMgr* mgr, Tiled2dDims dims) {
  ASSERT(dims.x && dims.y && !(dims.x % CHUNK_SIZE) && !(dims.y % CHUNK_SIZE));
  mgr->dims = dims;
  mgr->heights.Init(dims);
  const uint32_t chunks = (dims.x / CHUNK_SIZE) * (dims.y / CHUNK_SIZE);
  mgr->ranges.SetCountExact(chunks);
  MemZero(mgr->ranges.Ptr(), mgr->ranges.Bytes());
  mgr->tileIds.Init(dims);
  mgr->surfaceTypes.Clear();
  mgr->tileTypes.Clear();
  mgr->intensity.Init(dims);
  TrnShadowStoreInit(&mgr->shadows, dims.x / CHUNK_SIZE, dims.y / CHUNK_SIZE);
  mgr->variantDims = dims;
  // One byte serves four columns of a row: 64 x 64 gives 16 * 64 = 1024 bytes.
  mgr->variantMap.SetCountExact(dims.x / 4 * dims.y);
  MemZero(mgr->variantMap.Ptr(), mgr->variantMap.Bytes());
}

void TrnMapMgrFree(TrnMapMgr* mgr) {
  mgr->variantMap.Clear();
  mgr->variantMap.Trim();
  TrnShadowStoreFree(&mgr->shadows);
  mgr->intensity.Free();
  mgr->tileTypes.Clear();
  mgr->tileTypes.Trim();
  mgr->surfaceTypes.Clear();
  mgr->surfaceTypes.Trim();
  mgr->tileIds.Free();
  mgr->heights.Free();
  mgr->ranges.Clear();
  mgr->ranges.Trim();
}

void TrnMapComputeRanges(TrnMapMgr* mgr, uint32_t cx0, uint32_t cy0, uint32_t cx1, uint32_t cy1) {
  const uint32_t nx = mgr->dims.x / CHUNK_SIZE, ny = mgr->dims.y / CHUNK_SIZE;
  ASSERT(cx0 <= cx1 && cx1 <= nx && cy0 <= cy1 && cy1 <= ny);
  for (uint32_t cy = cy0; cy < cy1; ++cy) {
    for (uint32_t cx = cx0; cx < cx1; ++cx) {
      TrnMapIter it;
      // The ends are exclusive, so chunk 1 walks samples 32 to 64. Sample 64 also belongs to chunk
      // 2: a changed height on a shared edge needs the ranges of every chunk touching it
      // recomputed.
      Tiled2dCursorInit(&it, &mgr->heights, cx * CHUNK_SIZE, cy * CHUNK_SIZE, cx * CHUNK_SIZE + CHUNK_SIZE + 1,
                        cy * CHUNK_SIZE + CHUNK_SIZE + 1);
      float lo = __builtin_huge_valf(), hi = -__builtin_huge_valf();
      for (uint32_t i = 0; i < (CHUNK_SIZE + 1) * (CHUNK_SIZE + 1); ++i, Tiled2dCursorNext(&it)) {
        const float h = *it.value;
        lo = h < lo ? h : lo;
        hi = h > hi ? h : hi;
      }
      mgr->ranges[cy * nx + cx] = {lo, hi};
    }
  }
}

void TrnMapComputeAllRanges(TrnMapMgr* mgr) {
  TrnMapComputeRanges(mgr, 0, 0, mgr->dims.x / CHUNK_SIZE, mgr->dims.y / CHUNK_SIZE);
}

TrnChunkBounds TrnMapGetChunkBox(const TrnMapMgr* mgr, const MathRect& rect, uint32_t cx, uint32_t cy) {
  const uint32_t nx    = mgr->dims.x / CHUNK_SIZE;
  // The 64-bit product keeps a huge cy from wrapping round to a valid index, and cx needs its own
  // test because cx = nx would land on the next row.
  const uint64_t index = (uint64_t)cy * nx + cx;
  ASSERT(cx < nx && index < mgr->ranges.Count());
  TrnChunkBounds box;
  box.x0 = rect.x0 + (float)(CHUNK_SIZE * cx) * XY_DIST;
  box.x1 = box.x0 + CHUNK_SIZE * XY_DIST;
  // Rows run down from rect.y1: for cy = 1 the box spans rect.y1 - 6144 to rect.y1 - 3072, a chunk
  // being 32 * 96 = 3072 units wide.
  box.y1 = rect.y1 - (float)(CHUNK_SIZE * cy) * XY_DIST;
  box.y0 = box.y1 - CHUNK_SIZE * XY_DIST;
  box.z0 = mgr->ranges[(uint32_t)index].min;
  box.z1 = mgr->ranges[(uint32_t)index].max;
  return box;
}

// Lets the border in: with dims.x = 64, x1 may be 65, making sample 64 the last one. Empty
// rectangles pass, as x0 may equal x1.
static void CheckRect(const TrnTerrain* terrain, const uint32_t r[4]) {
  ASSERTMSG(r[2] <= terrain->dims.x + 1, "rect.x1 <= terrain->dims.x + 1");
  ASSERTMSG(r[3] <= terrain->dims.y + 1, "rect.y1 <= terrain->dims.y + 1");
  ASSERTMSG(r[0] <= r[2], "rect.x0 <= rect.x1");
  ASSERTMSG(r[1] <= r[3], "rect.y0 <= rect.y1");
}

void TrnMapInitRectIter(TrnMapIter* iter, TrnTerrain* terrain, const uint32_t rect[4]) {
  ASSERTMSG(terrain, "terrain");
  CheckRect(terrain, rect);
  Tiled2dCursorInit(iter, &terrain->mapMgr.heights, rect[0], rect[1], rect[2], rect[3]);
}

void TrnMapInitTileIter(TrnMapTileIter* iter, TrnTerrain* terrain, const uint32_t rect[4]) {
  CheckRect(terrain, rect);
  Tiled2dCursorInit(iter, &terrain->mapMgr.tileIds, rect[0], rect[1], rect[2], rect[3]);
}

uint32_t TrnMapGetSurfaceType(const TrnTerrain* terrain, uint32_t x, uint32_t y) {
  ASSERTMSG(terrain, "terrain");
  const uint32_t tileId = terrain->mapMgr.tileIds.At(x, y);
  // The bound is the length of tileTypes while the read is from surfaceTypes, so the two lists
  // must agree in length.
  ASSERTMSG(tileId < terrain->mapMgr.GetTileCount(), "tileId < terrain->mapMgr.GetTileCount()");
  return terrain->mapMgr.surfaceTypes[tileId];
}

// The pointer refers to the manager's own list and must not be kept across TrnMapSetSurfaceTypes
// or TrnMapMgrFree.
const uint32_t* TrnMapGetSurfaceTypes(const TrnTerrain* terrain, uint32_t* count) {
  ASSERTMSG(terrain, "terrain");
  ASSERTMSG(count, "count");
  *count = terrain->mapMgr.GetTileCount();
  return terrain->mapMgr.surfaceTypes.Ptr();
}

void TrnMapCopyHeights(const TrnTerrain* terrain, Tiled2dDims* dims, CArray<float>* heights) {
  ASSERT(terrain && dims && heights);
  const TrnMapMgr& m = terrain->mapMgr;
  *dims = m.dims;
  heights->SetCount(m.dims.x * m.dims.y);
  float* out = heights->Ptr();
  for (uint32_t y = 0; y < m.dims.y; ++y)
    for (uint32_t x = 0; x < m.dims.x; ++x)
      *out++ = m.heights.At(x, y);
}

void TrnMapSetTileTypes(TrnMapMgr* mgr, uint32_t count, const uint8_t* types) {
  mgr->tileTypes.Clear();
  mgr->tileTypes.Add(count, types);
}

void TrnMapSetSurfaceTypes(TrnMapMgr* mgr, uint32_t count, const uint32_t* types) {
  mgr->surfaceTypes.Clear();
  mgr->surfaceTypes.Add(count, types);
}
