// Random number generators.
#include "base/rtl/rand.h"

#include "base/rtl/err.h"
#include "base/rtl/mem.h"
#include "base/rtl/propctx.h"

// Field order is seed0, seed1, state0, state1, so the states start equal to the seeds.
static RandState s_defaultState = {RAND_DEFAULT_SEED0, RAND_DEFAULT_SEED1, RAND_DEFAULT_SEED0, RAND_DEFAULT_SEED1};

static void* StateCreate() {
  RandState* state = static_cast<RandState*>(ALLOC(sizeof(RandState)));
  *state = {RAND_DEFAULT_SEED0, RAND_DEFAULT_SEED1, RAND_DEFAULT_SEED0, RAND_DEFAULT_SEED1};
  return state;
}

static void StateDestroy(void* state) {
  // The default context's slot holds the static state, which did not come from ALLOC and must not
  // be freed at exit.
  if (state != &s_defaultState)
    FREE(state);
}

static const bool s_hooks = [] {
  PropRegisterCreateHook(PROP_SLOT_RAND, StateCreate);
  PropRegisterDestroyHook(PROP_SLOT_RAND, StateDestroy);
  PropSetDefault(PROP_SLOT_RAND, &s_defaultState);
  return true;
}();

static RandState* CurrentState() {
  (void)s_hooks;
  RandState* context = static_cast<RandState*>(PropGet(PROP_SLOT_RAND));
  ASSERT(context);
  return context;
}

void RandSeed(uint32_t seed0, uint32_t seed1) {
  RandState* state = CurrentState();
  // The two seeds are replaced independently: RandSeed(0, 7) keeps 7 and defaults only the first.
  state->seed0 = seed0 ? seed0 : RAND_DEFAULT_SEED0;
  state->seed1 = seed1 ? seed1 : RAND_DEFAULT_SEED1;
  state->state0 = state->seed0;
  state->state1 = state->seed1;
}

uint32_t RandStep(RandState* state) {
  // Multiply-with-carry: the low 16 bits are the digit, the high 16 the carry. The largest result,
  // 36970 * 65535, still fits in 32 bits.
  state->state1 = (state->state1 & 0xFFFF) * 36969 + (state->state1 >> 16);
  // A state of 0 would yield 0 forever.
  if (!state->state1)
    state->state1 = RAND_DEFAULT_SEED1;
  state->state0 = (state->state0 & 0xFFFF) * 18000 + (state->state0 >> 16);
  if (!state->state0)
    state->state0 = RAND_DEFAULT_SEED0;
  // state0 is added whole, so its high half also changes the top 16 bits; the sum wraps modulo
  // 2^32.
  return ((state->state1 & 0xFFFF) << 16) + state->state0;
}

float RandToFloat(uint32_t value) {
  // (2^24 - 1) * 2^-56: the largest value maps to 1 - 2^-24.
  const double scale = 16777215.0 / 72057594037927936.0;
  // 0xFFFFFFFF rounds up to 2^32 as a float, and the scale of just under 2^-32 keeps the result
  // below 1.
  return (float)((double)(float)value * scale);
}

uint32_t RandGet() { return RandStep(CurrentState()); }

uint32_t RandGetRange(uint32_t low, uint32_t high) {
  ASSERT(high > low);
  return low + RandGet() % (high - low);
}

float RandGetFloat() { return RandToFloat(RandGet()); }

float RandGetFloatRange(float low, float high) { return low + RandGetFloat() * (high - low); }

void RandSeqInit(RandSeq* seq, uint32_t seed) {
  if (!seed)
    seed = RAND_SEQ_DEFAULT_SEED;
  seq->seed = seed;
  seq->state = seed;
}

uint32_t RandSeqNext(RandSeq* seq) {
  // Park-Miller with multiplier 48,271 modulo 2^31 - 1 by Schrage's method.
  uint32_t state = seq->state;
  // 2^31 - 1 = 48271 * 44488 + 3399, so the product is reduced without being formed. State 44488
  // gives t = -3399 and a next state of 2147480249.
  int64_t t = (int64_t)48271 * (state % 44488) - (int64_t)3399 * (state / 44488);
  uint32_t next = (uint32_t)t;
  if (t < 0)
    next += 0x80000000u;
  // States 0 and 2147483647 both give 0, from which the sequence could not move on.
  if (!next)
    next = RAND_SEQ_DEFAULT_SEED;
  seq->state = next;
  return next;
}

float RandSeqFloat(RandSeq* seq) { return (float)RandSeqNext(seq) * (1.0f / 2147483648.0f); }

uint32_t RandSeqRange(RandSeq* seq, uint32_t low, uint32_t high) {
  ASSERT(low <= high);
  // The full range would make high - low + 1 wrap to 0 and the modulo divide by zero.
  ASSERT(high - low != 0xFFFFFFFF);
  return low + RandSeqNext(seq) % (high - low + 1);
}
