#pragma once
// Weapon streaks: the fading ribbon a swung weapon or a flying projectile
// draws between its model's two trail points. Young streaks add segments
// along a curve through the last samples; every segment fades with its
// class's lifetime; a streak ends when all have faded. Game thread only.
#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "engine/gr/gr.h"
#include "engine/model/model.h"

enum : uint32_t {
  STREAK_CLASSES       = 12,
  STREAK_TRAIL_KEY     = 0x5D820664,  // the model's base and tip action points
  STREAK_FIRE_AND_FORGET = 0x1,       // the module's list alone owns the streak
};

// A streak kept by its caller: the streak lives on (drawn no more once it
// has finished) until the caller releases the handle (HandleRelease).
DECLARE_HANDLE_TYPE(HStreak);

// Updates every streak: finished ones go, the others' models are appended.
// True when any was appended.
bool AvStreakUpdateAll(float seconds, CArray<HGrModel>* list);
void AvStreakShutdown();
// A streak of the class on the model for the seconds: its handle, or null
// with STREAK_FIRE_AND_FORGET (the module's list alone owns it). Refused
// (null): class 0 or past the table and durations not in (0, 60) s
// (logged), a model without its two trail points.
HStreak AvStreakCreate(uint32_t streakClass, HModel model, float duration, uint32_t flags);
// A streak of the class behind the agent's weapon (its view's model).
void AvStreakAdd(uint32_t agent, uint32_t streakClass, float seconds);

// What a streak holds, for tests and the fuzz target: the segment vertices
// (6 a slot: the previous edge's base and tip, the new tip; the previous
// base, the new tip, the new base), the slots and segments made.
struct AvStreakVertex {
  float    x, y, z;
  uint32_t argb;
  float    u, v;
};
static_assert(sizeof(AvStreakVertex) == 24, "streak vertex");
struct AvStreakInfo {
  const AvStreakVertex* vertices;
  uint32_t              slots;
  uint32_t              created;
  uint32_t              freeSlots;
};
uint32_t AvStreakCount();
bool     AvStreakGetInfo(uint32_t index, AvStreakInfo* out);
