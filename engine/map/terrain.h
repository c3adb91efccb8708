#pragma once
// The terrain's map chunk operations, as the map container calls them
// (engine/map/terrain).

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/math.h"
#include "engine/gr/gr.h"
#include "engine/map/mapchunk.h"

struct TrnTerrain;

// A blank terrain for a map whose file has no terrain chunk.
TrnTerrain* TerrainCreate(const MathRect& mapRect, uint32_t flags);
// The terrain of an expanded chunk; null when the chunk cannot be read.
TrnTerrain* TerrainCreateFromData(const MathRect& mapRect, uint32_t flags, uint32_t dataLength, const void* data,
                                  const wchar_t* deps, CMsProgress* progress);
void        TerrainDestroy(TrnTerrain* terrain);
// Appends the expanded chunk of a stripped one to buffer.
bool        TrnBloat(const MathRect& mapRect, uint32_t stripDataLength, const void* stripData, CMsProgress* progress,
                     CArray<uint8_t>* buffer);

// The terrain's per-frame work and preferences (engine/map/terrain).
void       TerrainUpdate(TrnTerrain* terrain, const GrPoint3& eye, const GrPoint3& target, uint32_t flag);
void       TerrainRender(TrnTerrain* terrain, uint32_t pass, CArray<HGrModel>* models);
void       TerrainFlush(TrnTerrain* terrain);
void       TerrainSetBudget(TrnTerrain* terrain, uint32_t budget);
void       TerrainEnableUpdate(TrnTerrain* terrain, bool enable);
void       TerrainSetDetailScale(TrnTerrain* terrain, float scale);
void       TerrainSetViewScale(uint32_t scale);
void       TerrainApplyPrefs(TrnTerrain* terrain);
// The module-wide preferences: 1 reflections (below 4), 2 texture quality
// (below 5); a value out of range is refused, logged.
uint32_t   TerrainGetPref(uint32_t pref);
void       TerrainSetPref(uint32_t pref, uint32_t value);
// Lighting and overlays, queries (not built yet: the terrain reads flat),
// and the chunks' light textures.
void       TerrainSetLighting(TrnTerrain* terrain, const uint8_t sunColor[3], float sunIntensity,
                              const uint8_t ambientColor[3], float ambientIntensity, const GrPoint3& direction);
void       TerrainSetOverlayTexture(TrnTerrain* terrain, HGrTexture texture);
// Display mode 0 normal, 1 the overlay texture over the terrain.
void       TerrainSetDisplayMode(TrnTerrain* terrain, uint32_t mode);
// A new handle to the light texture of the chunk holding sample (x, y), and
// that chunk's texture level (level may be null); null (level 0) without a
// chunk record, null with the chunk's level before its light texture
// exists. The sample must lie in the terrain.
HGrTexture TerrainGetChunkLight(TrnTerrain* terrain, uint32_t x, uint32_t y, int32_t* level);
bool       TerrainConvertTexture(uint32_t bytes, const void* data, CArray<uint8_t>* out);
bool       TerrainQueryAltitude(TrnTerrain* terrain, const GrPoint3& point, float* altitude, GrPoint3* normal);
bool       TerrainIntersect(TrnTerrain* terrain, const GrPoint3& start, const GrPoint3& direction, float* distance);
bool       TerrainGetTile(TrnTerrain* terrain, const GrPoint2& point, uint32_t* tile);
uint32_t   TerrainGetTileAttributes(TrnTerrain* terrain, uint32_t tile);
void       TerrainGetElementSize(GrPoint2* out, uint32_t element);
