// Terrain import from the expanded chunk, the blank terrain, destruction.
#include "engine/map/terrain/trnimport.h"

#include <cmath>

#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/map/terrain.h"
#include "engine/map/terrain/trnquery.h"

// Builds a terrain record from an expanded chunk or as a blank, and destroys it. An import runs a
// fixed table of steps over one shared cursor; a step checks that its bytes are there before
// reading them and returns false to stop the import. The header step creates the record that the
// later steps fill, and some steps check their data against what earlier ones stored, so the order
// matters. A failure destroys whatever record exists and yields null; after the last step the
// dependency names are handed on as textures.
const float kTrnImportCosts[11] = {0.04f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.12f, 0.12f, 0.04f, 0.12f};

namespace {

// State passed from step to step. terrain stays null until StepHeader succeeds, so earlier steps
// must not touch it; maxTileId carries the highest id from StepTileIds to StepTileTypes.
struct Import {
  MathRect       rect;
  uint32_t       flags;
  TrnTerrain*    terrain = nullptr;
  const uint8_t* pos;
  const uint8_t* end;
  uint32_t       maxTileId = 0;
};

bool Finite(float v) { return std::isfinite(v); }

TrnTerrain* CreateRecord(Tiled2dDims dims, uint32_t flags, const MathRect& rect) {
  TrnTerrain* t = new TrnTerrain;
  t->type   = TERRAIN_TYPE_CLIENT;
  t->dims   = dims;
  // The division drops any remainder, so callers must pass sides that are already multiples of
  // CHUNK_SIZE.
  t->chunks = {dims.x / CHUNK_SIZE, dims.y / CHUNK_SIZE};
  t->flags  = flags;
  t->rect   = rect;
  TrnMapMgrInit(&t->mapMgr, dims);
  t->debugDisplay = 0;
  TrnChunkGridInit(&t->chunkGrid, dims);
  TrnTaskMgrInit(&t->taskMgr);
  TrnTexInit(&t->tex);
  TrnUpdateInit(&t->updateMgr);
  // Preferences and alternative materials act on the whole terrain, so they come after every
  // manager has been initialised.
  TerrainApplyPrefs(t);
  if (flags & TERRAIN_FLAG_ALT_MATERIALS)
    TerrainSetAltMaterials(t, true);
  return t;
}

// The next field must carry tag; its declared payload must fit the chunk
// and `need` bytes must follow its framing. On success *fieldEnd is the
// end of the declared payload.
bool Field(Import* im, uint32_t tag, uint64_t need, const uint8_t** fieldEnd = nullptr) {
  uint32_t length;
  if (!MsChunkRead(MAP_STAGE_BLOAT, &im->pos, im->end, tag, &length))
    return false;
  if ((uint64_t)(im->end - im->pos) < need)
    return false;
  if (fieldEnd)
    *fieldEnd = im->pos + length;
  return true;
}

bool StepMagic(Import* im) {
  // The length test comes first, so a short chunk is rejected before either word is read.
  if (im->end - im->pos < 8 || MapGet32(im->pos) != TRN_MAGIC || MapGet32(im->pos + 4) != TRN_VERSION)
    return false;
  im->pos += 8;
  return true;
}

bool StepHeader(Import* im) {
  if (!Field(im, TRN_TAG_HEADER, sizeof(TrnHeaderBloat)))
    return false;
  const uint8_t* p = im->pos;
  im->pos += sizeof(TrnHeaderBloat);
  // Fields are read at their packed offsets: the 16-bit colour at 16 leaves the last two floats at
  // 18 and 22.
  const uint32_t dx = MapGet32(p), dy = MapGet32(p + 4);
  const float view = MapGetFloat(p + 8), elevation = MapGetFloat(p + 12);
  const uint32_t color = MapGet16(p + 16);
  float ambient = MapGetFloat(p + 18), diffuse = MapGetFloat(p + 22);
  // The product is limited as well as the sides: 8192 x 2048 is just allowed, 8192 x 4096 is not.
  // It is taken in 64 bits.
  if (dx < TRN_DIM_MIN || dy < TRN_DIM_MIN || dx > TRN_DIM_MAX || dy > TRN_DIM_MAX || dx % CHUNK_SIZE ||
      dy % CHUNK_SIZE || (uint64_t)dx * dy > TRN_SAMPLES_MAX)
    return false;
  if (!Finite(view) || view < 0 || !Finite(elevation) || elevation < 0 || elevation > TRN_ELEVATION_MAX ||
      !Finite(ambient) || !Finite(diffuse))
    return false;
  // The grids are made only when the chunk can hold their fields: heights,
  // tile ids, variants and intensity.
  const uint64_t samples = (uint64_t)dx * dy;
  // A lower bound that ignores framing: a 64 x 64 terrain has 4096 samples and needs 16384 + 4096
  // + 1024 + 4096 = 25600 bytes.
  if ((uint64_t)(im->end - im->pos) < samples * 4 + samples + samples / 4 + samples)
    return false;
  // Stored in im at once, so that TerrainImport can destroy the record if a later step fails.
  TrnTerrain* t = im->terrain = CreateRecord({dx, dy}, im->flags, im->rect);
  TrnUpdateSetViewDistance(t, view);
  TerrainSetAmbient(t, ambient < 0.01f ? 0.01f : ambient);
  TerrainSetLightAngle(t, elevation);
  TerrainSetLightColor(t, color);
  TerrainSetDiffuse(t, diffuse < 0.01f ? 0.01f : diffuse);
  return true;
}

uint64_t Samples(const Import* im) { return (uint64_t)im->terrain->dims.x * im->terrain->dims.y; }

bool StepHeights(Import* im) {
  const uint64_t n = Samples(im);
  if (!Field(im, TRN_TAG_HEIGHTS, n * 4))
    return false;
  CTiled2d<float>& grid = im->terrain->mapMgr.heights;
  // The last tile column and row are the border; they are not in the field and are filled by
  // FillBorder below.
  const uint32_t   nx = grid.tilesX - 1, ny = grid.tilesY - 1;
  const uint8_t*   p  = im->pos;
  for (uint32_t cy = 0; cy < ny; ++cy) {
    for (uint32_t cx = 0; cx < nx; ++cx, p += TILED2D_AREA * 4) {
      float* tile = grid.Tile(cx, cy);
      for (uint32_t i = 0; i < TILED2D_AREA; ++i) {
        const float h = MapGetFloat(p + 4 * i);
        // Leaves the grid half filled, which is harmless because the failed import discards the
        // terrain.
        if (!Finite(h))
          return false;
        tile[i] = h;
      }
    }
  }
  // The border is filled before the ranges, so that they are computed over a complete grid.
  grid.FillBorder();
  TrnMapComputeAllRanges(&im->terrain->mapMgr);
  im->pos = p;
  return true;
}

bool ReadBytes(Import* im, uint32_t tag, CTiled2d<uint8_t>* grid, uint32_t* maxValue) {
  const uint64_t n = Samples(im);
  if (!Field(im, tag, n))
    return false;
  // ReadTiles is given no length; the check for n bytes in Field is what bounds it.
  grid->ReadTiles(im->pos);
  if (maxValue) {
    uint32_t m = 0;
    for (uint64_t i = 0; i < n; ++i)
      m = im->pos[i] > m ? im->pos[i] : m;
    *maxValue = m;
  }
  im->pos += n;
  return true;
}

bool StepTileIds(Import* im) {
  return ReadBytes(im, TRN_TAG_TILE_IDS, &im->terrain->mapMgr.tileIds, &im->maxTileId);
}

// Reads a count byte and that many entries, so a list holds at most 255. The count byte is checked
// for first, then the entries, before anything is copied.
bool ReadList(Import* im, uint32_t tag, CArray<uint8_t>* out) {
  if (!Field(im, tag, 1))
    return false;
  const uint32_t n = *im->pos;
  if ((uint64_t)(im->end - im->pos) < 1 + (uint64_t)n)
    return false;
  out->Clear();
  out->Add(n, im->pos + 1);
  im->pos += 1 + n;
  return true;
}

bool StepTileTypes(Import* im) {
  CArray<uint8_t> types;
  if (!ReadList(im, TRN_TAG_TILE_TYPES, &types))
    return false;
  // Every tile id must name a tile type.
  if (im->maxTileId >= types.Count())
    return false;
  TrnMapSetTileTypes(&im->terrain->mapMgr, types.Count(), types.Ptr());
  return true;
}

bool StepSurfaces(Import* im) {
  CArray<uint8_t> bytes;
  if (!ReadList(im, TRN_TAG_SURFACES, &bytes))
    return false;
  // Every tile type needs its surface.
  if (bytes.Count() < im->terrain->mapMgr.GetTileCount())
    return false;
  CArray<uint32_t> codes;
  // Only the low seven bits are the code: 0x85 becomes 5.
  for (uint8_t b : bytes)
    codes.Add(b & 0x7F);
  TrnMapSetSurfaceTypes(&im->terrain->mapMgr, codes.Count(), codes.Ptr());
  return true;
}

bool StepVariants(Import* im) {
  const uint64_t n = Samples(im) / 4;
  if (!Field(im, TRN_TAG_VARIANTS, n))
    return false;
  TrnMapMgr&     m   = im->terrain->mapMgr;
  const uint32_t row = m.dims.x / 4;
  const uint32_t nx = m.dims.x / CHUNK_SIZE, ny = m.dims.y / CHUNK_SIZE;
  const uint8_t* p = im->pos;
  // The field holds one chunk after another, the map whole terrain rows. With dims.x = 64 a map
  // row is 16 bytes, so row 2 of chunk (1, 0) goes to byte 2 * 16 + 8 = 40.
  for (uint32_t cy = 0; cy < ny; ++cy)
    for (uint32_t cx = 0; cx < nx; ++cx)
      for (uint32_t r = 0; r < CHUNK_SIZE; ++r, p += CHUNK_SIZE / 4)
        MemCopy(m.variantMap.Ptr() + (size_t)(cy * CHUNK_SIZE + r) * row + cx * (CHUNK_SIZE / 4), p, CHUNK_SIZE / 4);
  im->pos = p;
  return true;
}

bool StepIntensity(Import* im) { return ReadBytes(im, TRN_TAG_INTENSITY, &im->terrain->mapMgr.intensity, nullptr); }

bool StepShadows(Import* im) {
  const uint8_t* fieldEnd;
  // Asks for no bytes up front because record sizes vary; the store checks each record against
  // fieldEnd.
  if (!Field(im, TRN_TAG_SHADOWS, 0, &fieldEnd))
    return false;
  return TrnShadowStoreRead(&im->terrain->mapMgr.shadows, &im->pos, fieldEnd);
}

// Optional, so it never fails the import. If the field is absent the cursor goes back to the
// start, and StepEnd reads the same framing again.
bool StepShiny(Import* im) {
  const uint8_t* start = im->pos;
  if (!Field(im, TRN_TAG_VARIANTS, 17)) {
    im->pos = start;
    return true;
  }
  const uint8_t* p = im->pos;
  // The floats sit at offsets 1, 5, 9 and 13 but are passed in the order strength, scale, normal
  // scale, height, as in TakePaths. The texture name is still null here and follows in TakePaths.
  TerrainSetShiny(im->terrain, nullptr, MapGetFloat(p + 13), MapGetFloat(p + 9), MapGetFloat(p + 1),
                  MapGetFloat(p + 5));
  im->pos += 17;
  return true;
}

bool StepEnd(Import* im) { return Field(im, TRN_TAG_END, 0); }

typedef bool (*StepProc)(Import*);
// Entry i is run with cost i of kTrnImportCosts; a step added or moved here needs the same change
// there.
const StepProc s_steps[11] = {StepMagic,    StepHeader,   StepHeights,   StepTileIds, StepTileTypes, StepSurfaces,
                              StepVariants, StepIntensity, StepShadows,  StepShiny,   StepEnd};

// Hands the dependency names on: with flag 0x08 the first names the shiny
// texture; the rest are the tile textures.
void TakePaths(TrnTerrain* t, const wchar_t* paths) {
  if ((t->flags & TERRAIN_FLAG_SHINY_PATH) && *paths) {
    // Passes the current settings back in, so the values read by StepShiny are kept and only the
    // name is new.
    TerrainSetShiny(t, paths, t->tex.shinyStrength, t->tex.shinyScale, t->tex.normalScale, t->tex.shinyHeight);
    paths += StrLen(paths) + 1;
  }
  CArray<const wchar_t*> names;
  // An empty name ends the list: L"a\0b\0" gives two names. The array holds pointers into paths,
  // not copies.
  for (; *paths; paths += StrLen(paths) + 1)
    names.Add(paths);
  TerrainSetTileTextures(t, names.Count(), names.Ptr());
}

}  // namespace

TrnTerrain* TerrainImport(const MathRect& mapRect, uint32_t flags, uint32_t dataLength, const void* data,
                          const wchar_t* paths, CMsProgress* progress) {
  ASSERTMSG(!dataLength || data, "!dataLength || data");
  ASSERTMSG(paths, "paths");
  ASSERT(progress);
  Import im;
  im.rect  = mapRect;
  im.flags = flags;
  im.pos   = (const uint8_t*)data;
  im.end   = im.pos + dataLength;
  for (uint32_t i = 0; i < arrsize(s_steps); ++i) {
    MsProgressPushTask(progress, kTrnImportCosts[i]);
    // A null data pointer fails here at the first step. The task is popped before the result is
    // tested, so progress stays balanced on failure.
    const bool ok = im.pos && s_steps[i](&im);
    MsProgressPopTask(progress);
    if (!ok) {
      if (im.terrain)
        TerrainDestroy(im.terrain);
      return nullptr;
    }
  }
  TakePaths(im.terrain, paths);
  return im.terrain;
}

TrnTerrain* TerrainCreateFromData(const MathRect& mapRect, uint32_t flags, uint32_t dataLength, const void* data,
                                  const wchar_t* deps, CMsProgress* progress) {
  ASSERTMSG(progress, "progress");
  // A chunk without dependency names has none; a chunk without bytes fails.
  TrnTerrain* t = nullptr;
  if (dataLength && data)
    t = TerrainImport(mapRect, flags, dataLength, data, deps ? deps : L"", progress);
  if (!t)
    LogMsg(2, "Terrain: Failed to import data.");
  return t;
}

// The rectangle keeps x0 and y1 and moves its right and lower edges to fit the rounded size: a map
// 3000 units wide gets 32 samples and a terrain 3072 wide.
void TrnCalcDims(const MathRect& mapRect, Tiled2dDims* dims, MathRect* terrainRect) {
  ASSERTMSG(mapRect.x1 - mapRect.x0 >= 0, "mapRect.x1 - mapRect.x0 >= 0");
  ASSERTMSG(mapRect.y1 - mapRect.y0 >= 0, "mapRect.y1 - mapRect.y0 >= 0");
  uint32_t n[2];
  const float extent[2] = {mapRect.x1 - mapRect.x0, mapRect.y1 - mapRect.y0};
  for (uint32_t i = 0; i < 2; ++i) {
    const float f = extent[i] / XY_DIST;
    // Anything above 4096 becomes 4097, which rounds up to 4128 and trips the assertions below;
    // huge extents thus never reach the conversion.
    n[i] = f > 4096.0f ? 4097 : MathFloatToFixed22(f);
    n[i] = n[i] ? (n[i] + CHUNK_SIZE - 1) / CHUNK_SIZE * CHUNK_SIZE : 64;
  }
  dims->x = n[0], dims->y = n[1];
  ASSERTMSG(dims->x <= 4096, "adjDims->x <= 4096");
  ASSERTMSG(dims->y <= 4096, "adjDims->y <= 4096");
  *terrainRect = {mapRect.x0, mapRect.y1 - (float)dims->y * XY_DIST, mapRect.x0 + (float)dims->x * XY_DIST,
                  mapRect.y1};
}

TrnTerrain* TerrainCreate(const MathRect& mapRect, uint32_t flags) {
  Tiled2dDims dims;
  MathRect    rect;
  TrnCalcDims(mapRect, &dims, &rect);
  TrnTerrain* t = CreateRecord(dims, flags, rect);
  TrnMapMgr&  m = t->mapMgr;
  // Like an import: the border repeats the edge and the ranges are computed.
  for (uint32_t y = 0; y <= dims.y; ++y)
    for (uint32_t x = 0; x <= dims.x; ++x) {
      // The loops include index dims, so the border gets the same values and needs no FillBorder.
      m.heights.At(x, y) = -100.0f;
      m.tileIds.At(x, y) = 0;
    }
  TrnMapComputeAllRanges(&m);
  const uint8_t  zero8  = 0;
  const uint32_t zero32 = 0;
  // One tile type and one surface suffice, as every tile id is 0.
  TrnMapSetTileTypes(&m, 1, &zero8);
  TrnMapSetSurfaceTypes(&m, 1, &zero32);
  // Light on flat ground: ambient plus diffuse times the sine of the elevation, capped at 1 so the
  // level fits a byte. A sum of 0.4 gives 102.
  float v = t->tex.ambient + t->tex.diffuse * std::sin(t->tex.elevation);
  v = v > 1.0f ? 1.0f : v;
  TrnShadowStoreBlank(&m.shadows);
  const uint8_t level = (uint8_t)MathFloatToFixed22(v * 255.0f);
  for (uint32_t y = 0; y <= dims.y; ++y)
    for (uint32_t x = 0; x <= dims.x; ++x)
      m.intensity.At(x, y) = level;
  TerrainSetTileTextures(t, 0, nullptr);
  TerrainSetLightColorRgb(t, 0, 0, 0);
  return t;
}

// Also used on half-imported records. The flush comes first, while all managers still exist; they
// are then freed in the reverse of the order in which CreateRecord set them up.
void TerrainDestroy(TrnTerrain* terrain) {
  ASSERTMSG(terrain, "terrain");
  TrnUpdateFlush(terrain);
  TrnUpdateFree(&terrain->updateMgr);
  TrnQueryFreeScratch();
  TrnTexDestroy(&terrain->tex);
  TrnTaskMgrFree(&terrain->taskMgr);
  TrnChunkGridFree(&terrain->chunkGrid);
  TrnMapMgrFree(&terrain->mapMgr);
  delete terrain;
}

void TerrainToggleDebug(TrnTerrain* terrain) {
  ASSERTMSG(terrain, "terrain");
  // Only flips the flag; TrnChunkDebugModel makes or releases a chunk's overlay when it is next
  // called for that chunk.
  terrain->debugDisplay = !terrain->debugDisplay;
}
