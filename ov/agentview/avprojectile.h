#pragma once
// Projectiles: the drawing pass and shut-down.
#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/gr.h"

bool AvProjectileUpdateAll(float seconds, CArray<HGrModel>* list);
void AvProjectileShutdown();
