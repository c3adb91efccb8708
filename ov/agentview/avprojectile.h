#pragma once
// Projectiles: models that fly from a launch point to a target point in a
// given time on a parabola raised to clear the terrain between them,
// trailing a streak when asked, with the model's arrival sound at the end.
// Game thread only.
#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/gr.h"

enum : uint32_t { PROJECTILE_ACTION = 0xF60D3909 };

// Advances every projectile and appends its models; true.
bool AvProjectileUpdateAll(float seconds, CArray<HGrModel>* list);
void AvProjectileShutdown();
// A projectile of the model file from one point to another in the flight
// time (streak class 0: none). Refused (false): flight times of 0 or less
// or not finite, points not finite, distances below 12 or above 5,000
// units, a model file not preloaded, or no arc within the limits.
bool AvProjectileLaunch(uint32_t agent, uint32_t fileId, const GrPoint3& from, const GrPoint3& to, float flight,
                        uint32_t streakClass);

// A flying projectile, for tests and the fuzz target: z(t) = start.z +
// t (vz + a t); up is -z.
struct AvProjectileInfo {
  GrPoint3 start, end;
  float    flight, vx, vy, vz, a, elapsed;
  uint32_t streakClass;
  void*    model;  // HModel
};
uint32_t AvProjectileCount();
bool     AvProjectileGetInfo(uint32_t index, AvProjectileInfo* out);
