// Pools: a value regenerating from the elapsed time, clamped to its maximum.
#include "ov/char/charpool.h"

#include <cmath>

#include "base/rtl/log.h"

namespace {
// The seconds since the last write; a clock that went back (a reset) gives
// 0, not the unsigned wrap of about 49 days.
float Seconds(const CharPool* pool, uint32_t now) {
  const int32_t ms = (int32_t)(now - pool->time);
  return ms > 0 ? (float)ms * 0.001f : 0.0f;
}

// A result above max becomes max; one below min(0, before) becomes 0 when
// before was positive, and stays at before otherwise.
float Clamp(float result, float before, float max) {
  if (result > max)
    return max;
  const float low = before < 0.0f ? before : 0.0f;
  if (result < low)
    return before > 0.0f ? 0.0f : before;
  return result;
}
}  // namespace

void CharPoolInit(CharPool* pool) { *pool = CharPool{1.0f, 1.0f, 0.0f, 0}; }

float CharPoolPeek(const CharPool* pool, uint32_t now) {
  return Clamp(pool->value + pool->rate * Seconds(pool, now), pool->value, pool->max);
}

float CharPoolAdvance(CharPool* pool, uint32_t now) {
  pool->value = CharPoolPeek(pool, now);
  pool->time  = now;
  return pool->value;
}

void CharPoolSetFraction(CharPool* pool, uint32_t now, float fraction) {
  if (!(fraction >= 0.0f && fraction <= 1.0f)) {
    LogMsg(2, "CharPool: fraction %g out of [0, 1]", (double)fraction);
    fraction = fraction > 1.0f ? 1.0f : 0.0f;  // NaN as 0
  }
  pool->value = fraction * pool->max;
  pool->time  = now;
}

void CharPoolSetValue(CharPool* pool, uint32_t now, float value) {
  pool->value = value < pool->max ? value : pool->max;
  pool->time  = now;
}

void CharPoolAddDelta(CharPool* pool, uint32_t now, float base, float delta, bool floor) {
  pool->time   = now;
  float result = base + delta;
  if (result > pool->max)
    result = pool->max;
  if (floor) {
    const float low = base < 0.0f ? base : 0.0f;
    if (result < low)
      result = base > 0.0f ? 0.0f : base;
  }
  pool->value = result;
}

bool CharPoolSetMax(CharPool* pool, uint32_t now, float range, bool keepGap) {
  if (!(range > 0.0f)) {
    LogMsg(2, "CharPool: maximum %g ignored", (double)range);
    return false;
  }
  if (pool->max == range)
    return false;
  CharPoolAdvance(pool, now);
  const float change = range - pool->max;
  pool->max          = range;
  if (keepGap) {
    pool->value += change;
    if (change > 0.0f && pool->value > range)
      pool->value = range;
  }
  return true;
}

bool CharPoolSetRate(CharPool* pool, uint32_t now, float rate) {
  if (pool->rate == rate)
    return false;
  CharPoolAdvance(pool, now);
  pool->rate = rate;
  return true;
}

void CharCliTimerSetEarliest(AgentTimer* timer, uint32_t mask, uint32_t count, const uint32_t* times) {
  if (!mask) {
    if (timer->queueIndex >= 0)
      AgentTimerRemove(timer);
    return;
  }
  bool     found    = false;
  uint32_t earliest = 0;
  for (uint32_t i = 0; i < count && i < 32; ++i) {
    if (!(mask & (1u << i)))
      continue;
    if (!found || (int32_t)(times[i] - earliest) < 0)
      earliest = times[i];
    found = true;
  }
  if (found)
    AgentTimerSet(timer, earliest);
}
