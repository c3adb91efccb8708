#pragma once
// Inside the graphics layer: the geometry builders' pieces that the model
// wrappers use.

#include "engine/gr/gr.h"

// The flat disc facing -z: a centre vertex and one rim vertex per segment,
// fanned. None below 3 segments or above 16-bit indices.
HGrGeoset IGrBuildDiscGeoset(const GrPoint3& centre, float radius, unsigned segments, unsigned mapping);
