#pragma once
// Weapon streaks: the drawing pass and shut-down.
#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/gr.h"

void AvStreakUpdateAll(float seconds, CArray<HGrModel>* list);
void AvStreakShutdown();
// A streak of the class behind the agent's weapon for the seconds.
void AvStreakAdd(uint32_t agent, uint32_t streakClass, float seconds);
