#pragma once
// Expansion of the stripped terrain chunk (what map files carry) into the
// expanded chunk that the import reads: the heights decoded, the bit-packed
// type and surface lists unpacked, every field behind a 32-bit length, and
// the intensity of every sample computed. `TrnBloat` is declared with the
// map core's terrain operations (engine/map/terrain.h).

#include <cstdint>

#include "engine/map/terrain.h"

// Progress cost of each step; together 0.92 of the caller's task.
extern const float kTrnBloatCosts[11];
