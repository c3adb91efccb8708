// The chunk grid, chunk records and their install.
#include "engine/map/terrain/trnchunk.h"

#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "base/rtl/mem.h"
#include "engine/map/terrain/trnlod.h"
#include "engine/map/terrain/trnterrain.h"

namespace {

// Nulls the handle after releasing it, so a second call on the same field does nothing and cannot
// release twice.
template <class H>
void Release(H* h) {
  if (*h)
    HandleRelease(*h);
  *h = nullptr;
}

// Unlinks from any position. A missing neighbour means the record was the head or the tail, so the
// list's own pointer is moved instead. The record must be on the list: for one that isn't, both
// null links would overwrite freeHead and freeTail with null.
void FreeListRemove(TrnChunkGrid* grid, TrnChunk* c) {
  (c->m_freePrev ? c->m_freePrev->m_freeNext : grid->freeHead) = c->m_freeNext;
  (c->m_freeNext ? c->m_freeNext->m_freePrev : grid->freeTail) = c->m_freePrev;
  c->m_freePrev = c->m_freeNext = nullptr;
}

// Records join at the tail while TrnChunkGridCreate takes from the head, so the record destroyed
// longest ago is reused first.
void FreeListAppend(TrnChunkGrid* grid, TrnChunk* c) {
  c->m_freePrev = grid->freeTail;
  c->m_freeNext = nullptr;
  (grid->freeTail ? grid->freeTail->m_freeNext : grid->freeHead) = c;
  grid->freeTail = c;
}

uint32_t SlotIndex(const TrnChunkGrid* grid, TrnChunkCoord coord) {
  // x needs its own check because a too large x can still give a valid index: in a grid 4 wide,
  // (5, 0) gives 5, which is the slot of (1, 1).
  ASSERTMSG(coord.x < grid->m_gridDims.x, "coord.x < m_gridDims.x");
  ASSERTMSG(coord.y < grid->m_gridDims.y, "coord.y < m_gridDims.y");
  const uint32_t i = coord.y * grid->m_gridDims.x + coord.x;
  ASSERT(i < grid->chunks.Count());
  return i;
}

// Frees the record for good, where TrnChunkGridDestroy only parks it. Records from the free list
// already carry the destroyed flag, so their resources are not released again.
void ChunkDelete(TrnChunkGrid* grid, TrnChunk* chunk, bool onFreeList) {
  if (!chunk->FlagTest(CHUNK_FLAG_DESTROYED))
    TrnChunkFreeResources(chunk);
  ASSERTMSG(chunk->m_peakField, "m_peakField");
  FREE(chunk->m_peakField);
  // The error field lies inside the peak field's allocation, so one FREE covers both.
  chunk->m_peakField = nullptr, chunk->m_errorField = nullptr;
  // Unlinking reads and writes the record's links, so it has to come before the record itself is
  // freed.
  if (onFreeList)
    FreeListRemove(grid, chunk);
  for (TrnSplitList& list : chunk->m_edgeSplits)
    TrnSplitListFree(&list);
  // Balances the TrnSplitListsAdd(4) made when the record was allocated, one for each edge list.
  TrnSplitListRelease(4);
  TrnBoxTreeFree(&chunk->m_newTree);
  TrnBoxTreeFree(&chunk->m_prevTree);
  FREE(chunk);
}

}  // namespace

void TrnChunkGridInit(TrnChunkGrid* grid, Tiled2dDims terrainDims) {
  TrnBoxTablesInit();
  TrnChainInit(&grid->chain);
  grid->m_gridDims = {terrainDims.x / CHUNK_SIZE, terrainDims.y / CHUNK_SIZE};
  grid->chunks.SetCountExact(grid->m_gridDims.x * grid->m_gridDims.y);
  // A null slot means that no chunk exists at that coordinate.
  MemZero(grid->chunks.Ptr(), grid->chunks.Bytes());
  grid->freeHead = grid->freeTail = nullptr;
}

void TrnChunkGridFree(TrnChunkGrid* grid) {
  // Live chunks are in the slots and destroyed ones on the free list, never both, so the two loops
  // delete each record once. The chain is released last because the trees' leaf lists use it as
  // their allocator.
  for (TrnChunk*& c : grid->chunks)
    if (c) {
      ChunkDelete(grid, c, false);
      c = nullptr;
    }
  while (grid->freeHead)
    ChunkDelete(grid, grid->freeHead, true);
  grid->chunks.Clear();
  grid->chunks.Trim();
  TrnChainRelease(&grid->chain);
  grid->m_gridDims = {0, 0};
}

TrnChunk* TrnChunkGridGet(TrnChunkGrid* grid, TrnChunkCoord coord) { return grid->chunks[SlotIndex(grid, coord)]; }

void TrnChunkGridCheckRect(const TrnChunkGrid* grid, const TrnChunkRect& r) {
  // The ends are exclusive, so x1 and y1 may equal the grid dimensions. Empty rectangles pass too.
  ASSERTMSG(r.x1 <= grid->m_gridDims.x && r.y1 <= grid->m_gridDims.y,
            "rect.x1 <= m_mgr->m_gridDims.x && rect.y1 <= m_mgr->m_gridDims.y");
  ASSERTMSG(r.x1 >= r.x0 && r.y1 >= r.y0, "rect.x1 >= rect.x0 && rect.y1 >= rect.y0");
}

// Returns an existing chunk unchanged. Otherwise it takes a record from the free list or allocates
// one, and resets it either way.
TrnChunk* TrnChunkGridCreate(TrnChunkGrid* grid, TrnChunkCoord coord) {
  TrnChunk*& slot = grid->chunks[SlotIndex(grid, coord)];
  if (slot)
    return slot;
  TrnChunk* chunk = grid->freeHead;
  if (chunk) {
    ASSERTMSG(chunk->FlagTest(CHUNK_FLAG_DESTROYED), "chunk->FlagTest(CHUNK_FLAG_DESTROYED)");
    FreeListRemove(grid, chunk);
  } else {
    chunk = (TrnChunk*)ALLOCZERO(sizeof(TrnChunk));
    // The trees and split lists are set up once per allocation; a recycled record keeps them and
    // goes only through TrnChunkReset.
    TrnBoxTreeInit(&chunk->m_newTree, &grid->chain);
    TrnBoxTreeInit(&chunk->m_prevTree, &grid->chain);
    for (TrnSplitList& list : chunk->m_edgeSplits)
      list = TrnSplitList{};
    TrnSplitListsAdd(4);
  }
  TrnChunkReset(chunk, grid);
  slot = chunk;
  return chunk;
}

// Overwrites the handles without releasing them, so a used record must have gone through
// TrnChunkFreeResources first.
void TrnChunkReset(TrnChunk* c, TrnChunkGrid* grid) {
  c->m_coord = {0, 0};
  c->m_corner[0] = c->m_corner[1] = 0;
  for (TrnChunk*& n : c->m_neighbours)
    n = nullptr;
  c->m_distance = 0;
  for (float& h : c->m_cornerHeights)
    h = 0;
  c->m_maxHeight = c->m_minHeight = 0;
  FREE(c->m_indexBuffer.indices);
  c->m_indexBuffer = TrnIndexBuffer{};
  if (!c->m_peakField) {
    ASSERTMSG(!c->m_errorField, "!m_errorField");
    // One block of 1,023 bytes: 341 two-byte peaks, then 341 one-byte errors from byte 682. A
    // recycled record keeps its block with the old contents.
    c->m_peakField  = (uint16_t*)ALLOCZERO(TRN_SPLIT_BOXES * 3);
    c->m_errorField = (uint8_t*)(c->m_peakField + TRN_SPLIT_BOXES);
  }
  c->m_newTree.leaves.m_allocator  = &grid->chain;
  c->m_prevTree.leaves.m_allocator = &grid->chain;
  TrnBoxTreeReset(&c->m_newTree);
  TrnBoxTreeReset(&c->m_prevTree);
  // Points into the record itself, so a chunk must not be copied or moved in memory.
  c->m_tree       = &c->m_newTree;
  c->m_chunkFlags = CHUNK_FLAGS_RESET;
  c->m_level = c->m_texLevel = -1;
  c->m_triCount = 0;
  for (TrnSplitList& list : c->m_edgeSplits)
    TrnSplitListFree(&list);
  c->m_pendingFrom = c->m_splitsToBeSent = 0;
  c->m_geoset = c->m_pendingGeoset = nullptr;
  c->m_material = c->m_pendingMaterial = nullptr;
  c->m_model = c->m_debugModel = nullptr;
  c->m_lightTex = nullptr;
}

// Leaves the peak and error block, the split lists and the trees for reuse. The destroyed flag
// makes the setters assert until TrnChunkReset replaces all flags.
void TrnChunkFreeResources(TrnChunk* c) {
  Release(&c->m_geoset);
  Release(&c->m_pendingGeoset);
  Release(&c->m_material);
  Release(&c->m_pendingMaterial);
  Release(&c->m_model);
  Release(&c->m_debugModel);
  Release(&c->m_lightTex);
  FREE(c->m_indexBuffer.indices);
  c->m_indexBuffer = TrnIndexBuffer{};
  TrnChainClear(&c->m_newTree.leaves);
  TrnChainClear(&c->m_prevTree.leaves);
  c->FlagSet(CHUNK_FLAG_DESTROYED);
}

void TrnChunkGridDestroy(TrnChunkGrid* grid, TrnChunkCoord coord) {
  TrnChunk*& slot  = grid->chunks[SlotIndex(grid, coord)];
  TrnChunk*  chunk = slot;
  ASSERTMSG(chunk, "chunk");
  TrnChunkFreeResources(chunk);
  // Must follow the release of the resources, since TrnChunkGridCreate expects the destroyed flag
  // on every record it takes from the list.
  FreeListAppend(grid, chunk);
  slot = nullptr;
}

void TrnChunkSetCoord(TrnChunk* c, TrnChunkCoord coord, const MathRect& rect) {
  ASSERTMSG(!c->FlagTest(CHUNK_FLAG_DESTROYED), "!FlagTest(CHUNK_FLAG_DESTROYED)");
  c->m_coord     = coord;
  // World y falls as the row grows: chunk (1, 2) has its corner at x0 + 3072 and y1 - 6144.
  c->m_corner[0] = rect.x0 + 96.0f * (float)(32 * coord.x);
  c->m_corner[1] = rect.y1 - 96.0f * (float)(32 * coord.y);
}

void TrnChunkSetCorners(TrnChunk* c, const float heights[4]) {
  ASSERTMSG(!c->FlagTest(CHUNK_FLAG_DESTROYED), "!FlagTest(CHUNK_FLAG_DESTROYED)");
  for (uint32_t i = 0; i < 4; ++i)
    c->m_cornerHeights[i] = heights[i];
}

// Takes its own duplicate of the handle and drops a pending one not yet installed. The flag
// records whether the chunk was full at this moment, which TrnChunkInstall compares with the
// model.
void TrnChunkSetGeoset(TrnChunk* c, HGrGeoset geoset) {
  ASSERTMSG(!c->FlagTest(CHUNK_FLAG_DESTROYED), "!FlagTest(CHUNK_FLAG_DESTROYED)");
  Release(&c->m_pendingGeoset);
  c->m_pendingGeoset = geoset ? (HGrGeoset)HandleDuplicate(geoset) : nullptr;
  if (c->FlagTest(CHUNK_FLAG_FULL))
    c->FlagSet(CHUNK_FLAG_GEOSET_FULL);
  else
    c->FlagClear(CHUNK_FLAG_GEOSET_FULL);
}

void TrnChunkSetMaterial(TrnChunk* c, HGrMaterial material) {
  ASSERTMSG(!c->FlagTest(CHUNK_FLAG_DESTROYED), "!FlagTest(CHUNK_FLAG_DESTROYED)");
  Release(&c->m_pendingMaterial);
  c->m_pendingMaterial = material ? (HGrMaterial)HandleDuplicate(material) : nullptr;
  if (c->FlagTest(CHUNK_FLAG_FULL))
    c->FlagSet(CHUNK_FLAG_MATERIAL_FULL);
  else
    c->FlagClear(CHUNK_FLAG_MATERIAL_FULL);
}

// Takes effect at once, with no pending stage. The returned handle belongs to the chunk, which
// releases it when the texture is replaced or the chunk destroyed.
HGrTexture TrnChunkSetLightTex(TrnChunk* c, HGrTexture texture) {
  ASSERTMSG(!c->FlagTest(CHUNK_FLAG_DESTROYED), "!FlagTest(CHUNK_FLAG_DESTROYED)");
  Release(&c->m_lightTex);
  c->m_lightTex = texture ? (HGrTexture)HandleDuplicate(texture) : nullptr;
  return c->m_lightTex;
}

void TrnChunkInstall(TrnChunk* c, TrnTerrain* t) {
  const bool modelFull = c->FlagTest(CHUNK_FLAG_MODEL_FULL);
  bool       newModel  = false;
  if (c->m_pendingGeoset) {
    Release(&c->m_debugModel);
    // A geoset can be swapped into the existing model only if both are full or both are not;
    // otherwise a new model is needed.
    if (c->m_model && c->FlagTest(CHUNK_FLAG_GEOSET_FULL) == modelFull) {
      Release(&c->m_geoset);
      c->m_geoset        = c->m_pendingGeoset;
      c->m_pendingGeoset = nullptr;
      GrModelSetGeoset(c->m_model, 0, c->m_geoset);
    } else {
      newModel = true;
    }
  }
  if (c->m_pendingMaterial) {
    if (c->m_model && c->FlagTest(CHUNK_FLAG_MATERIAL_FULL) == modelFull) {
      Release(&c->m_material);
      c->m_material        = c->m_pendingMaterial;
      c->m_pendingMaterial = nullptr;
      GrModelSetMaterial(c->m_model, 0, c->m_material);
    } else {
      newModel = true;
    }
  }
  // A new model waits until both parts are pending and of the same kind. If a full geoset arrives
  // alone for a model that isn't full, it stays pending and the old model remains in use until a
  // full material follows.
  if (newModel && c->m_pendingGeoset && c->m_pendingMaterial &&
      c->FlagTest(CHUNK_FLAG_GEOSET_FULL) == c->FlagTest(CHUNK_FLAG_MATERIAL_FULL)) {
    Release(&c->m_geoset);
    Release(&c->m_material);
    Release(&c->m_model);
    c->m_geoset          = c->m_pendingGeoset;
    c->m_material        = c->m_pendingMaterial;
    c->m_pendingGeoset   = nullptr;
    c->m_pendingMaterial = nullptr;
    c->m_model           = GrModelCreateSimple(1, &c->m_geoset, &c->m_material, nullptr, nullptr);
    if (c->m_model) {
      GrTransformPush(GR_TRANSFORM_WORLD);
      GrTransformIdentity(GR_TRANSFORM_WORLD);
      GrModelSetTransform(c->m_model, 0);
      GrTransformPop(GR_TRANSFORM_WORLD, 1);
      GrModelSetSortKey(c->m_model, 5);
    }
    if (c->FlagTest(CHUNK_FLAG_GEOSET_FULL))
      c->FlagSet(CHUNK_FLAG_MODEL_FULL);
    else
      c->FlagClear(CHUNK_FLAG_MODEL_FULL);
  }
  if (c->m_indexBuffer.indices) {
    // A separate index list is dropped for a full chunk or model. Without a geoset it is kept for
    // a later install.
    if (c->FlagTest(CHUNK_FLAG_FULL) || c->FlagTest(CHUNK_FLAG_MODEL_FULL)) {
      FREE(c->m_indexBuffer.indices);
      c->m_indexBuffer = TrnIndexBuffer{};
    } else if (c->m_geoset) {
      // The record gives up its pointer before the call, because the geoset owns the block
      // afterwards and a later FREE here would release it twice.
      const TrnIndexBuffer b = c->m_indexBuffer;
      c->m_indexBuffer       = TrnIndexBuffer{};
      // The geoset takes the block over, also when it refuses it.
      if (GrGeosetSetData(c->m_geoset, b.count, b.indices, b.vertexCount, GR_GEOSET_OWN_INDICES))
        c->m_triCount = b.count / 3;
    }
  }
  c->FlagClear(CHUNK_FLAG_AWAITING_INSTALL | CHUNK_FLAG_WANTS_FULL);
  // The overlay display mode spans one texture over the whole terrain: the
  // chunk's coordinates (1/2048 .. 2047/2048) move to its place in it.
  if (t && t->tex.m_displayMode == 1 && c->m_model) {
    // With 4 chunks across, chunk 1 gets scale 0.25 and offset 0.25 - 1/256, the last term being
    // half a cell at overlay scale.
    const float cx = (float)t->chunks.x, cy = (float)t->chunks.y;
    GrTransformPush(GR_TRANSFORM_TEXTURE);
    GrTransformIdentity(GR_TRANSFORM_TEXTURE);
    GrTransformTranslate(GR_TRANSFORM_TEXTURE, GrPoint3{(float)c->m_coord.x / cx - 1.0f / (64.0f * cx),
                                                        (float)c->m_coord.y / cy - 1.0f / (64.0f * cy), 0.0f});
    GrTransformScale(GR_TRANSFORM_TEXTURE, GrPoint3{1.0f / cx, 1.0f / cy, 0.0f});
    GrModelSetTextureTransform(c->m_model, 0);
    GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
  }
}
