#pragma once
// The path engine layer's map chunk operations, as the map container calls
// them. Until that layer is built: no object is made and its chunks do not
// load.

#include <cstdint>

struct PeObject;

PeObject* PeCreate();
PeObject* PeCreateFromData(uint32_t dataLength, const void* data);
void      PeDestroy(PeObject* object);
