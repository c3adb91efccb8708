#pragma once
// A value that regenerates at a rate per second towards its maximum, read
// from the elapsed time so that it needs no per-frame update; and the
// earliest-time setting of an agent timer.

#include <cstdint>

#include "engine/agent/agent.h"

struct CharPool {
  float    value;
  float    max;
  float    rate;  // units per second
  uint32_t time;  // ms of the last write
};
static_assert(sizeof(CharPool) == 16, "a pool is four 32-bit words");

void  CharPoolInit(CharPool* pool);
// Regenerates to now and stores the result (clamped); returns it.
float CharPoolAdvance(CharPool* pool, uint32_t now);
// What CharPoolAdvance would give, nothing stored.
float CharPoolPeek(const CharPool* pool, uint32_t now);
// value = fraction x max; fractions from the server are clamped to [0, 1]
// (NaN as 0), logged.
void  CharPoolSetFraction(CharPool* pool, uint32_t now, float fraction);
void  CharPoolSetValue(CharPool* pool, uint32_t now, float value);
// value = base + delta (at most max); with floor a result below min(0, base)
// becomes 0 for a positive base, base otherwise.
void  CharPoolAddDelta(CharPool* pool, uint32_t now, float base, float delta, bool floor);
// A new maximum; with keepGap the value moves by the change (a rise at most
// to the new maximum). False when unchanged, and for a range that is not
// positive (logged, ignored).
bool  CharPoolSetMax(CharPool* pool, uint32_t now, float range, bool keepGap);
// False when unchanged.
bool  CharPoolSetRate(CharPool* pool, uint32_t now, float rate);

// Sets the timer to the earliest of the times whose index bit is set in the
// mask (index below count), comparing by signed difference; mask 0 takes
// the timer out of its queue.
void  CharCliTimerSetEarliest(AgentTimer* timer, uint32_t mask, uint32_t count, const uint32_t* times);
