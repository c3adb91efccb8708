#pragma once
// Footprints on the ground: start-up, shut-down and the drawing pass.
#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/gr.h"

void AvFootprintInit();
void AvFootprintShutdown();
// Appends the footprint models around the camera.
void AvFootprintCollect(CArray<HGrModel>* list);
