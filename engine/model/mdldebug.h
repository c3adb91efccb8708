#pragma once
// Pieces of the debug views (mdldebug) that tests and the fuzz target call.
#include <cstdint>
#include <vector>

#include "engine/model/model.h"

// The colour of a collision-plane layer by its flag byte.
uint32_t MdlDebugLayerColour(uint32_t flags);
// Plane index's polygon: a large square on it clipped by the layer's other
// planes (the side where they are <= 0), empty when clipped away. False
// (empty) when the plane is not one, or a crossing of nearly parallel
// planes does not land on its plane within 0.01: the polygon is dropped.
bool MdlDebugPlanePolygon(const ModelCollisionPlane* planes, uint32_t count, uint32_t index,
                          std::vector<GrPoint3>* out);
