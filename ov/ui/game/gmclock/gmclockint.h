#pragma once
// The timer pie's object (gmwindows.h declares its interface) and the
// layout of its vertices, for the module and its tests.
#include <cstdint>

#include "engine/gr/gr.h"
#include "ov/ui/game/gmclock/gmclocksectors.h"

struct GmClock {
  HGrDynaset set = nullptr;
  float      elapsed = 0, total = 0;
  MathRect   rect{};
};

// Vertex format 265: position, colour, one texture set.
struct GmClockVertex {
  float    x, y, z;
  uint32_t argb;
  float    u, v;
};
static_assert(sizeof(GmClockVertex) == 24, "position, colour, one texture set");

// Live clocks (the shared material lives while any does).
uint32_t GmClockLiveCount();
