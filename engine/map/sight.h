#pragma once
// The line-of-sight data's map chunk operations, as the map container calls
// them. Until sight is built: no sight data is made and its chunks do not
// load.

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/math.h"
#include "engine/gr/gr.h"

struct Sight;
struct MapConvertState;

Sight* SightCreate(const MathRect& mapRect, const MathRect& boundsRect);
Sight* SightCreateFromData(const MathRect& mapRect, const MathRect& boundsRect, uint32_t bloatDataLength,
                           const void* bloatData);
// Appends the expanded chunk; reads the conversion's props and zones.
bool   SightBloat(const MapConvertState* state, uint32_t stripDataLength, const void* stripData,
                  CArray<uint8_t>* buffer);
void   SightDestroy(Sight* sight);

// Line of sight (not built yet: no sight data is ever made).
bool SightTest(Sight* sight, const GrPoint3& from, const GrPoint3& to, uint32_t flags, float* distance, float limit);
void SightSetFlags(Sight* sight, uint32_t a, uint32_t b);
