// The tile atlas and the layers of full-detail quads.
#include "engine/map/terrain/trnatlas.h"

#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "base/rtl/hash.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"
#include "engine/gr/img/img.h"
#include "engine/map/terrain/trngeom.h"
#include "engine/map/terrain/trnshape.h"
#include "engine/map/terrain/trnterrain.h"
#include "engine/map/terrain/trntile.h"

// Packs tile images into the slots of one texture and turns a quad's corner tile ids into
// coordinates within it. TrnAtlasReset sizes the grid and fills the first slot with the
// transparent default; each TrnAtlasAddTile after it takes the slot at the shared cursor,
// m_advTilePos and m_slotUV. For a quad, TrnBlendHiQuad has TrnAtlasQuadLayers pick three packed
// entries, which TrnAtlasLayerUVs resolves through m_tiles. The name hash points at the same
// records and does not own them.
void TrnAtlasInit(TrnTileAtlas* atlas) {
  atlas->m_texture = nullptr;
  atlas->m_tiles.Clear();
  for (CArray<TrnTileTexture*>& slot : atlas->m_nameHash)
    slot.Clear();
  atlas->m_tileDims[0] = atlas->m_tileDims[1] = 0;
}

void TrnAtlasDestroy(TrnTileAtlas* atlas) {
  for (TrnTileTexture* tile : atlas->m_tiles)
    TrnTileTextureDestroy(tile);
  atlas->m_tiles.Clear();
  atlas->m_tiles.Trim();
  // These lists hold pointers to records already destroyed through m_tiles, so they are emptied
  // without destroying anything again.
  for (CArray<TrnTileTexture*>& slot : atlas->m_nameHash) {
    slot.Clear();
    slot.Trim();
  }
  if (atlas->m_texture)
    HandleRelease(atlas->m_texture);
  atlas->m_texture = nullptr;
}

// Moves the cursor along the row, then to the start of the next one. After the last slot the row
// equals m_tileDims[1], so a further call fails the second assert.
static void Advance(TrnTileAtlas* a) {
  ASSERTMSG(a->m_advTilePos[0] < a->m_tileDims[0], "m_advTilePos.x < m_tileDims.x");
  ASSERTMSG(a->m_advTilePos[1] < a->m_tileDims[1], "m_advTilePos.y < m_tileDims.y");
  a->m_slotUV[0] += a->m_stepUV[0];
  if (++a->m_advTilePos[0] == a->m_tileDims[0]) {
    a->m_advTilePos[0] = 0;
    ++a->m_advTilePos[1];
    a->m_slotUV[0] = 0;
    a->m_slotUV[1] += a->m_stepUV[1];
  }
}

static GrPoint2 SlotPos(const TrnTileAtlas* a) {
  return GrPoint2{(float)(HTILE_TEXEL_CX * a->m_advTilePos[0]), (float)(HTILE_TEXEL_CY * a->m_advTilePos[1])};
}

// The default slot: fully transparent grey, every level.
static void AddDefault(TrnTileAtlas* a) {
  void* image = GrImageAlloc(GR_FORMAT_DXT3, GrDims{HTILE_TEXEL_CX, HTILE_TEXEL_CY}, 9, nullptr);
  void** levels = (void**)image;
  for (uint32_t l = 0, side = HTILE_TEXEL_CX; l < 9; ++l, side >>= 1) {
    const uint32_t blocks = side >= 4 ? side / 4 : 1;
    uint8_t*       p      = (uint8_t*)levels[l];
    for (uint32_t b = 0; b < blocks * blocks; ++b, p += 16) {
      MemZero(p, 16);
      // Both end colours become 0x8410, low byte first: red 16, green 32, blue 16. The zeroed
      // alpha half keeps the block invisible, and the zeroed indices select the first colour.
      p[8] = p[10] = 0x10, p[9] = p[11] = 0x84;
    }
  }
  HGrTexture src = GrTextureCreate(image, GR_FORMAT_DXT3, GrDims{HTILE_TEXEL_CX, HTILE_TEXEL_CY}, 9,
                                   GR_TEXTURE_BLIT_SOURCE);
  if (src) {
    GrTextureBlt(a->m_texture, SlotPos(a), src, MathRect{0, 0, (float)HTILE_TEXEL_CX, (float)HTILE_TEXEL_CY}, 0, 0);
    HandleRelease(src);
  }
  // The image was passed without GR_TEXTURE_TRANSFER_OWNERSHIP, so it is still ours to free, even
  // if no texture was created.
  GrImageFree(image);
  a->m_defaultUV[0]     = a->m_slotUV[0];
  a->m_defaultUV[1]     = a->m_slotUV[1];
  a->m_defaultCentre[0] = a->m_slotUV[0] + a->m_stepUV[0] * 0.5f;
  a->m_defaultCentre[1] = a->m_slotUV[1] + a->m_stepUV[1] * 0.5f;
  Advance(a);
}

void TrnAtlasReset(TrnTileAtlas* a, uint32_t n) {
  if (a->m_texture)
    HandleRelease(a->m_texture);
  a->m_texture       = nullptr;
  a->m_advTilePos[0] = a->m_advTilePos[1] = 0;
  a->m_slotUV[0] = a->m_slotUV[1] = 0;
  ASSERTMSG(n <= MAP_TILE_MAX_COUNT, "count <= MAP_TILE_MAX_COUNT");
  // The extra slot is the default one. For n = 20, 21 slots round up to 32 and b = 5, giving 8
  // across and 4 down: a 2048 x 1024 texture.
  uint32_t slots = 1, b = 0;
  while (slots < n + 1)
    slots <<= 1, ++b;
  a->m_tileDims[1] = 1u << (b >> 1);
  a->m_tileDims[0] = 1u << (b - (b >> 1));
  for (uint32_t k = 0; k < 2; ++k) {
    a->m_stepUV[k]  = 1.0f / (float)a->m_tileDims[k];
    a->m_texelUV[k] = 1.0f / (float)(HTILE_TEXEL_CX * a->m_tileDims[k]);
  }
  // A slot holds 2 x 2 quadrants of 128 texels. Each is inset by 8.5 texels a side, leaving 111:
  // 8.5 to 119.5 and 136.5 to 247.5. The inset exceeds half a texel of mip level 4 (8 texels
  // here), so bilinear samples down to that level stay inside the quadrant.
  a->m_quadW = a->m_stepUV[0] * 0.5f - 17.0f * a->m_texelUV[0];
  a->m_quadH = a->m_stepUV[1] * 0.5f - 17.0f * a->m_texelUV[1];
  for (uint32_t q = 0; q < 4; ++q) {
    a->m_quadOrigin[q][0] = (q & 1 ? a->m_stepUV[0] * 0.5f : 0.0f) + 8.5f * a->m_texelUV[0];
    a->m_quadOrigin[q][1] = (q & 2 ? a->m_stepUV[1] * 0.5f : 0.0f) + 8.5f * a->m_texelUV[1];
  }
  a->m_texture = GrTextureCreateEmpty(
      GR_FORMAT_DXT3, GrDims{HTILE_TEXEL_CX * a->m_tileDims[0], HTILE_TEXEL_CY * a->m_tileDims[1]}, 6,
      0x350 | GR_TEXTURE_FORCE_MIP_LEVELS);
  AddDefault(a);
}

void TrnAtlasAddTile(TrnTileAtlas* a, TrnTileTexture* tile) {
  if (tile->name)
    a->m_nameHash[TrnAtlasHashSlot(tile->name)].Add(tile);
  tile->atlasU = a->m_slotUV[0];
  tile->atlasV = a->m_slotUV[1];
  if (tile->highRes) {
    HGrTexture src = GrTextureCreate(tile->highRes, GR_FORMAT_DXT3, GrDims{HTILE_TEXEL_CX, HTILE_TEXEL_CY}, 9,
                                     GR_TEXTURE_TRANSFER_OWNERSHIP | GR_TEXTURE_BLIT_SOURCE);
    // The texture call took ownership of the image, so the record must not keep the pointer.
    tile->highRes  = nullptr;
    if (src) {
      GrTextureBltAll(a->m_texture, SlotPos(a), src, 0);
      HandleRelease(src);
    }
  }
  // The slot is used up even without an image, which keeps later tiles at the positions their
  // order gives them.
  Advance(a);
}

uint32_t TrnAtlasHashSlot(const wchar_t* name) { return CHashStrKey(name).Hash() & (TRN_ATLAS_HASH_SLOTS - 1); }

TrnTileTexture* TrnTileTextureFind(TrnTileAtlas* a, const wchar_t* name) {
  if (!name)
    return nullptr;
  for (TrnTileTexture* tile : a->m_nameHash[TrnAtlasHashSlot(name)])
    if (!StrCmpI(tile->name, name))
      return tile;
  return nullptr;
}

void TrnAtlasQuadLayers(TrnTerrain* t, const uint8_t ids[4], uint8_t order, uint32_t variant, uint32_t entries[3]) {
  // Drawn even when a stored variant replaces it, so that the choices of later quads do not depend
  // on which quads have one.
  const uint32_t v = RandSeqNext(&t->tex.m_rand);
  const uint32_t d = variant ? variant : (v & 3);
  entries[0]       = ids[order & 3] | d << 16;
  entries[1] = entries[2] = TRN_LAYER_NONE;
  TrnTexGroup    groups[3];
  const uint32_t n    = TrnTexOverlayGroups(t, ids, order, groups);
  uint32_t       used = 0;
  for (uint32_t g = 0; g < n; ++g) {
    const TrnShapePair& s    = TrnShapeForMask(groups[g].mask);
    const uint32_t      need = s.second == TRN_SHAPE_NONE ? 1 : 2;
    // Overlays have two entries, and a mask may need two shapes. If the first group used one and
    // the second needs two, 1 + 2 > 2 ends the loop; later groups are then dropped too, even one
    // that would fit.
    if (used + need > 2) {
      TrnTexLogDropped(t);
      break;
    }
    entries[1 + used++] = groups[g].tile | (uint32_t)s.first << 16;
    if (need == 2)
      entries[1 + used++] = groups[g].tile | (uint32_t)s.second << 16;
  }
}

void TrnAtlasLayerUVs(TrnTerrain* t, uint32_t x, float uv[4][2]) {
  const TrnTileAtlas& a    = t->tex.m_atlas;
  const uint32_t      tile = x & 0xFFFF;
  if (x < TRN_LAYER_NONE && tile >= a.m_tiles.Count())
    TrnTexLoTile(t, tile, 0);  // logs the id once (drawn from the default slot)
  // The four points span one texel at the slot's centre, where alpha is zero, so an unused layer
  // adds nothing. This test also keeps an unknown id from indexing m_tiles.
  if (x >= TRN_LAYER_NONE || tile >= a.m_tiles.Count()) {
    // A transparent point of the default slot.
    const float cu = a.m_defaultCentre[0], cv = a.m_defaultCentre[1];
    const float tu = a.m_texelUV[0], tv = a.m_texelUV[1];
    const float p[4][2] = {{cu, cv}, {cu + tu, cv}, {cu, cv + tv}, {cu + tu, cv + tv}};
    MemCopy(uv, p, sizeof(p));
    return;
  }
  // Entry 0x00020005 is tile 5, quadrant 2: the lower left one, as bit 0 moves right and bit 1
  // moves down.
  const uint32_t q  = (x >> 16) & 3;
  const float    u0 = a.m_quadOrigin[q][0] + a.m_tiles[tile]->atlasU;
  const float    v0 = a.m_quadOrigin[q][1] + a.m_tiles[tile]->atlasV;
  const float    W = a.m_quadW, H = a.m_quadH;
  // The top bit of the shape turns the quadrant by 180 degrees: corner 0 gets the coordinates that
  // corner 3 would have.
  if (x & 0x80000000u) {
    const float p[4][2] = {{u0 + W, v0 + H}, {u0, v0 + H}, {u0 + W, v0}, {u0, v0}};
    MemCopy(uv, p, sizeof(p));
  } else {
    const float p[4][2] = {{u0, v0}, {u0 + W, v0}, {u0, v0 + H}, {u0 + W, v0 + H}};
    MemCopy(uv, p, sizeof(p));
  }
}

void TrnBlendHiQuad(TrnTexture*, TrnTerrain* t, const uint8_t ids[4], uint8_t order, uint32_t variant,
                    TrnFullVertex* quad) {
  uint32_t entries[3];
  TrnAtlasQuadLayers(t, ids, order, variant, entries);
  for (uint32_t e = 0; e < 3; ++e) {
    float uv[4][2];
    TrnAtlasLayerUVs(t, entries[e], uv);
    for (uint32_t k = 0; k < 4; ++k) {
      quad[k].layers[2 * e]     = uv[k][0];
      quad[k].layers[2 * e + 1] = uv[k][1];
    }
  }
}
