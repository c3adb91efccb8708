#pragma once
// The reproducible pieces of ground-cover population: the cell's seed, the
// pattern noise and value, the scale and orientation of a prop, and the
// spacing test against the props of coarser levels. Every rounding to a
// float is part of the result: other machines place the same props.
#include <cstdint>

#include "base/rtl/rand.h"
#include "engine/map/zones/zoneset.h"

namespace IZones {

// The random sequence's seed of a layer in cell (cx, cy) of level L.
uint32_t CellSeed(uint32_t level, int32_t cx, int32_t cy, uint32_t zoneSeed);
// Pattern noise N(p, f) of the 16 x 16 table, bilinear.
float    PatternNoise(int32_t px, int32_t py, float frequency);
// The pattern's value v at noise point (px, py): pattern 0 draws once.
// Pattern is 0..4 (the chunk refuses others).
float    PatternValue(uint32_t pattern, int32_t px, int32_t py, RandSeq* seq);
// 1 + the variation, quantised to 0.004: factor v (r - 1) when the scale
// only goes down, else v (2r - 1).
float    PropScale(float variation, float r, bool downOnly);
// forward and up of a prop turned by angle a on ground of normal n (the
// one the terrain test found; the caller supplies the terrain's normal at
// the point where the test left it zero) for model flags F.
void     PropOrient(uint32_t flags, const float n[3], float angle, float forward[3], float up[3]);
// Whether (px, py) with spacing sp, in cell (cx, cy) of level L, comes
// nearer to a prop of a coarser level than sp plus that prop's clearance.
bool     SpacingCollides(ZoneMap* map, uint32_t level, int32_t cx, int32_t cy, float px, float py, float sp);

}  // namespace IZones
