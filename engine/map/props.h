#pragma once
// The props' map chunk operations, as the map container calls them. Until
// the props are built: no prop set is made and their chunks do not load.

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/math.h"
#include "engine/map/mapchunk.h"

struct Props;

Props* PropsCreate(const MathRect& mapRect);
// keepPoints: the conversion keeps the collision points for the path.
Props* PropsCreateFromData(const MathRect& mapRect, uint32_t dataLength, const void* data, const wchar_t* stringPack,
                           bool keepPoints);
bool   PropsBloat(uint32_t dataLength, const void* stripData, const wchar_t* stringPack, CMsProgress* progress,
                  CArray<uint8_t>* buffer);
void   PropsDestroy(Props* props);
