// Chunk vertices, sample normals and the full-detail quads.
#include "engine/map/terrain/trngeom.h"

#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "base/rtl/mem.h"
#include "engine/map/terrain/trnblend.h"
#include "engine/map/terrain/trnterrain.h"

// Turns the terrain's height samples into geometry for one chunk of 32 x 32 cells: shared vertices
// placed by vertex id, separate quads with their texture layers, and debug ribbons. Positions
// start at the terrain rectangle's x0 and y1 and step 96 units a sample, y falling as the row
// grows. Both vertex builders take normals from the terrain-wide grid, so chunks that share an
// edge compute the same values there, and write into buffers of the update manager. The ribbons
// become a model that is kept on the chunk while the debug display is on.
void TrnSampleNormal(TrnTerrain* terrain, uint32_t sx, uint32_t sy, float out[3]) {
  const CTiled2d<float>& g = terrain->mapMgr.heights;
  const float            h = g.At(sx, sy);
  const float hR = sx < terrain->dims.x ? g.At(sx + 1, sy) : h;
  const float hL = sx > 0 ? g.At(sx - 1, sy) : h;
  const float hU = sy > 0 ? g.At(sx, sy - 1) : h;
  const float hD = sy < terrain->dims.y ? g.At(sx, sy + 1) : h;
  // Central difference: the neighbours lie 192 units apart, so the slope is (hR - hL) / 192,
  // doubled here to match the -2 in z. With hR = 48 and hL = -48 this gives 1 against -2, a slope
  // of one half. The result is not unit length.
  out[0] = (hR - hL) / 96.0f;
  out[1] = (hU - hD) / 96.0f;
  out[2] = -2.0f;
}

void TrnBuildVertices(TrnUpdateMgr* mgr, TrnTerrain* terrain, TrnChunkCoord coord) {
  // The coordinate is the whole cache key, so a height change inside the cached chunk only shows
  // after m_vertexCacheCoord has been reset.
  if (mgr->m_vertexCacheCoord[0] == (int32_t)coord.x && mgr->m_vertexCacheCoord[1] == (int32_t)coord.y)
    return;
  const TrnBoxTables& t  = TrnBoxTables_();
  const float         x0 = terrain->rect.x0 + 96.0f * (float)(32 * coord.x);
  const float         y1 = terrain->rect.y1 - 96.0f * (float)(32 * coord.y);
  for (uint32_t r = 0; r <= 32; ++r)
    for (uint32_t i = 0; i <= 32; ++i) {
      TrnVertex&     v  = mgr->m_vertices[t.xyToId[r * 33 + i]];
      // i and r run to 32 inclusive, so the last column of chunk 0 and the first of chunk 1 both
      // read sample 32 and their edges meet.
      const uint32_t sx = 32 * coord.x + i, sy = 32 * coord.y + r;
      v.pos[0] = x0 + 96.0f * (float)i;
      v.pos[1] = y1 - 96.0f * (float)r;
      v.pos[2] = terrain->mapMgr.heights.At(sx, sy);
      TrnSampleNormal(terrain, sx, sy, v.normal);
      v.uv[0] = t.texCoord[i];
      v.uv[1] = t.texCoord[r];
    }
  mgr->m_vertexCacheCoord[0] = (int32_t)coord.x;
  mgr->m_vertexCacheCoord[1] = (int32_t)coord.y;
}

void TrnBuildFullVertices(TrnUpdateMgr* mgr, TrnTerrain* terrain, TrnChunkCoord coord) {
  // The buffer is replaced on every call, so pointers kept from an earlier call are dead after
  // this line.
  FREE(mgr->m_fullVertices);
  mgr->m_fullVertices = (TrnFullVertex*)ALLOCZERO(sizeof(TrnFullVertex) * TRN_FULL_VERTICES);
  // Normals are worked out once for the 1089 samples, because an inner sample is a corner of four
  // quads.
  float          normals[33 * 33][3];
  const uint32_t sx0 = 32 * coord.x, sy0 = 32 * coord.y;
  for (uint32_t r = 0; r <= 32; ++r)
    for (uint32_t i = 0; i <= 32; ++i)
      TrnSampleNormal(terrain, sx0 + i, sy0 + r, normals[r * 33 + i]);
  const float    x0 = terrain->rect.x0 + 96.0f * (float)(32 * coord.x);
  const float    y1 = terrain->rect.y1 - 96.0f * (float)(32 * coord.y);
  TrnFullVertex* v  = mgr->m_fullVertices;
  // The quads' atlas layers: the chunk's cells classified, the texturing
  // sequence seeded with the chunk.
  TrnTexClassifyChunk(terrain, coord.x, coord.y);
  TrnTexSeedChunk(terrain, coord.x, coord.y);
  const TrnMapMgr& mm   = terrain->mapMgr;
  const uint32_t   vrow = mm.variantDims.x / 4;
  for (uint32_t r = 0; r < 32; ++r)
    for (uint32_t c = 0; c < 32; ++c) {
      TrnFullVertex* quad = v;
      for (uint32_t k = 0; k < 4; ++k, ++v) {
        // Bit 0 of k steps right and bit 1 steps down: top left, top right, bottom left, bottom
        // right. TrnQuadIndicesFill and the ids below rely on this order.
        const uint32_t i = c + (k & 1), j = r + (k >> 1);
        v->pos[0] = x0 + 96.0f * (float)i;
        v->pos[1] = y1 - 96.0f * (float)j;
        v->pos[2] = terrain->mapMgr.heights.At(sx0 + i, sy0 + j);
        MemCopy(v->normal, normals[j * 33 + i], sizeof(v->normal));
        v->uv[0] = (float)i / 32.0f;
        v->uv[1] = (float)j / 32.0f;
      }
      const uint32_t sx = sx0 + c, sy = sy0 + r;
      const uint8_t  ids[4] = {mm.tileIds.At(sx, sy), mm.tileIds.At(sx + 1, sy), mm.tileIds.At(sx, sy + 1),
                               mm.tileIds.At(sx + 1, sy + 1)};
      // Four 2-bit variants share a byte, lowest bits first: sx = 6 reads byte 1 of the row and
      // shifts by 4.
      const uint32_t variant = (mm.variantMap[(size_t)sy * vrow + sx / 4] >> (2 * (sx & 3))) & 3;
      // m_cornerOrder is indexed by the cell within the chunk, unlike the terrain-wide indices
      // used for ids and variant.
      TrnBlendHiQuad(&terrain->tex, terrain, ids, terrain->tex.m_cornerOrder[r * 32 + c], variant, quad);
    }
}

// Splits each quad into triangles 0-1-2 and 2-1-3 along a shared diagonal. The last quad, k =
// 1023, reaches vertex 4095, so 16 bits suffice; the caller provides room for 6144 indices.
void TrnQuadIndicesFill(uint16_t* indices) {
  for (uint32_t k = 0; k < 1024; ++k) {
    uint16_t* o = indices + 6 * k;
    const uint16_t b = (uint16_t)(4 * k);
    o[0] = b, o[1] = (uint16_t)(b + 1), o[2] = (uint16_t)(b + 2);
    o[3] = (uint16_t)(b + 2), o[4] = (uint16_t)(b + 1), o[5] = (uint16_t)(b + 3);
  }
}

// ---------------------------------------------------------------- debug overlay

namespace {
constexpr uint32_t kDebugEdgeColor   = 0x6000FF00;
constexpr uint32_t kDebugMiddleColor = 0x600F0FFF;
constexpr float    kRibbonHalfWidth  = 12.0f;
constexpr float    kRibbonRaise      = 50.0f;

HGrGeoset RibbonGeoset(TrnTerrain* terrain, TrnChunkCoord coord, bool column, uint32_t k) {
  float    pos[TRN_RIBBON_VERTICES][3];
  uint16_t indices[TRN_RIBBON_INDICES];
  TrnChunkDebugRibbon(terrain, coord, column, k, pos);
  // Segment s joins the vertex pairs of samples s and s + 1; the last one, s = 31, uses vertices
  // 62 to 65.
  for (uint16_t s = 0; s < 32; ++s) {
    uint16_t*      o = indices + 6 * s;
    const uint16_t a = (uint16_t)(2 * s);
    o[0] = a, o[1] = (uint16_t)(a + 1), o[2] = (uint16_t)(a + 2);
    o[3] = (uint16_t)(a + 2), o[4] = (uint16_t)(a + 1), o[5] = (uint16_t)(a + 3);
  }
  return GrGeosetCreate(TRN_RIBBON_VERTICES, GR_FVF_POSITION, pos, TRN_RIBBON_INDICES, indices, 0);
}
}  // namespace

void TrnChunkDebugRibbon(TrnTerrain* terrain, TrnChunkCoord coord, bool column, uint32_t k, float (*out)[3]) {
  ASSERTMSG(k <= 32, "sample < 33");
  const float x0 = terrain->rect.x0 + 96.0f * (float)(32 * coord.x);
  const float y1 = terrain->rect.y1 - 96.0f * (float)(32 * coord.y);
  for (uint32_t s = 0; s <= 32; ++s) {
    const uint32_t i = column ? k : s, r = column ? s : k;
    const float    x = x0 + 96.0f * (float)i, y = y1 - 96.0f * (float)r;
    // Subtracting raises the ribbon, since smaller z is higher here.
    const float    z = terrain->mapMgr.heights.At(32 * coord.x + i, 32 * coord.y + r) - kRibbonRaise;
    float*         a = out[2 * s];
    float*         b = out[2 * s + 1];
    if (column) {  // across the column: along x
      a[0] = x - kRibbonHalfWidth, a[1] = y, b[0] = x + kRibbonHalfWidth, b[1] = y;
    } else {
      a[0] = x, a[1] = y + kRibbonHalfWidth, b[0] = x, b[1] = y - kRibbonHalfWidth;
    }
    a[2] = b[2] = z;
  }
}

HGrGeoset TrnChunkDebugColumn(TrnTerrain* terrain, TrnChunkCoord coord, uint32_t column) {
  return RibbonGeoset(terrain, coord, true, column);
}
HGrGeoset TrnChunkDebugRow(TrnTerrain* terrain, TrnChunkCoord coord, uint32_t row) {
  return RibbonGeoset(terrain, coord, false, row);
}

// Keeps at most one overlay per chunk: an existing model is reused until the display is switched
// off.
void TrnChunkDebugModel(TrnChunk* chunk, TrnTerrain* terrain) {
  if (!terrain->debugDisplay) {
    if (chunk->m_debugModel) {
      HandleRelease(chunk->m_debugModel);
      chunk->m_debugModel = nullptr;
    }
    return;
  }
  if (chunk->m_debugModel)
    return;
  const uint32_t x = chunk->m_coord.x, y = chunk->m_coord.y;
  const uint32_t cx = terrain->chunks.x, cy = terrain->chunks.y;
  HGrMaterial    edge = GrMaterialCreateFromColor(kDebugEdgeColor);
  HGrMaterial    middle = GrMaterialCreateFromColor(kDebugMiddleColor);
  // Two edge ribbons plus at most two middle ones; chunk (1, 1) of an 8 x 8 terrain gets all four.
  HGrGeoset      geosets[4];
  HGrMaterial    materials[4];
  uint32_t       n = 0;
  geosets[n] = TrnChunkDebugRow(terrain, chunk->m_coord, 0), materials[n++] = edge;
  geosets[n] = TrnChunkDebugColumn(terrain, chunk->m_coord, 0), materials[n++] = edge;
  // With cy = 8 this picks rows 1 and 6. Adding to y rather than subtracting from cy keeps the
  // unsigned arithmetic from wrapping on small terrains.
  if ((y == 1 || y + 2 == cy) && x != 0 && x + 1 != cx)
    geosets[n] = TrnChunkDebugColumn(terrain, chunk->m_coord, 16), materials[n++] = middle;
  if ((x == 1 || x + 2 == cx) && y != 0 && y + 1 != cy)
    geosets[n] = TrnChunkDebugRow(terrain, chunk->m_coord, 16), materials[n++] = middle;
  // If any part is missing no model is made, and m_debugModel stays null so that the next call
  // tries again.
  bool whole = edge && middle;
  for (uint32_t i = 0; i < n; ++i)
    whole &= geosets[i] != nullptr;
  if (whole) {
    chunk->m_debugModel = GrModelCreateSimple(n, geosets, materials, nullptr, nullptr);
    if (chunk->m_debugModel) {
      // The ribbon positions already include the terrain's offset, so the model is given an
      // identity world matrix, and the previous one is restored afterwards.
      GrTransformPush(GR_TRANSFORM_WORLD);
      GrTransformIdentity(GR_TRANSFORM_WORLD);
      GrModelSetTransform(chunk->m_debugModel, 0);
      GrTransformPop(GR_TRANSFORM_WORLD, 1);
    }
  }
  // The local handles are released whether or not the model was made.
  for (uint32_t i = 0; i < n; ++i)
    if (geosets[i])
      HandleRelease(geosets[i]);
  if (edge)
    HandleRelease(edge);
  if (middle)
    HandleRelease(middle);
}
