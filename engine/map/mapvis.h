#pragma once
// The visibility grid: which blocks around the camera may be seen, in two
// kinds (0 sight, 1 the water reflection) of five levels each.

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/gr.h"

void            MapVisReset();
void            MapVisShutdown();
void            MapVisUpdate(float x, float y, float z, float reflectionHeight, uint32_t* changed,
                             uint32_t* reflectionVisible);
void            MapVisSetAllVisible();
void            MapVisRenderDebug();
void            MapVisAddDebugBoxes(CArray<HGrModel>* models);
void            MapVisAddDebugQuad(CArray<HGrModel>* models);
void            MapResetVisibility();
const uint32_t* MapGetVisBits(uint32_t visType, uint32_t level, const uint32_t** end);
