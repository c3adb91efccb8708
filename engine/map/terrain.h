#pragma once
// The terrain's map chunk operations, as the map container calls them
// (engine/map/terrain). The expansion of stripped chunks is not built yet:
// they do not convert.

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/math.h"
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
