#pragma once
// Weapon streaks: the drawing pass and shut-down.
#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/gr.h"

void AvStreakUpdateAll(float seconds, CArray<HGrModel>* list);
void AvStreakShutdown();
