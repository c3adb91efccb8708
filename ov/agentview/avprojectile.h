#pragma once
// Projectiles: the drawing pass and shut-down.
#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/gr.h"

bool AvProjectileUpdateAll(float seconds, CArray<HGrModel>* list);
void AvProjectileShutdown();
// A projectile of the model file from one point to another in the flight
// time (streak class 0: none).
void AvProjectileLaunch(uint32_t agent, uint32_t fileId, const GrPoint3& from, const GrPoint3& to, float flight,
                        uint32_t streakClass);
