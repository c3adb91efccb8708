#pragma once
// Mannequins (preview models placed in the world): the drawing pass and
// shut-down.
#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/gr.h"

// Adds the models within 5,000 units of the point.
void MannequinRender(const GrPoint3& point, CArray<HGrModel>* list);
void MannequinShutdown();
