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
// Lighting and overlays, and the chunks' light textures.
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
// The terrain's queries that the map core passes on (trnquery.h holds the
// rest). Up is -z. Non-finite input fails a query.
struct TrnCircle {
  float x, y, radius;
};
// The highest point of the ground over the circle's disc (a radius below 1
// acts as 1) and the mean up normal of the triangles it touches.
bool TerrainQueryAltitude(TrnTerrain* terrain, const TrnCircle& circle, float* height, GrPoint3* normal);
// The first downward crossing of the ground along start + t direction, t up
// to min(distance, 40,000); a hit sets distance to t.
bool TerrainIntersectRay(TrnTerrain* terrain, const GrPoint3& start, const GrPoint3& direction, float* distance);
// The same for the segment a..b: the hit's parameter in [0, 1].
bool TerrainIntersectSegment(TrnTerrain* terrain, const GrPoint3& a, const GrPoint3& b, float* t);
// The sample nearest to a point up to half a sample beyond the terrain.
bool TrnQueryPointToSample(TrnTerrain* terrain, const GrPoint2& point, uint32_t coord[2]);
// Element 0 (chunk) 3,072 x 3,072, element 1 (sample) 96 x 96.
void TrnQueryElementSize(GrPoint2* out, uint32_t element);
// Appends the polyline that a line drawn from `from` to `to` follows over
// the terrain as drawn; the list ends with at least two vertices.
bool TerrainFollowLine(TrnTerrain* terrain, const GrPoint2& from, const GrPoint2& to, CArray<GrPoint3>* vertices);
