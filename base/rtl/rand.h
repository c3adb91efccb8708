#pragma once
// Random numbers. The context generator is kept per property context (slot 0;
// threads without a context use the default context's static state). A
// stand-alone sequence serves code that needs its own reproducible series.

#include <cstdint>

constexpr uint32_t RAND_DEFAULT_SEED0 = 0x1F123BB5;
constexpr uint32_t RAND_DEFAULT_SEED1 = 0x159A55E5;
constexpr uint32_t RAND_SEQ_DEFAULT_SEED = 123459876;

struct RandState {
  uint32_t seed0, seed1;
  uint32_t state0, state1;
};

// Seeds the current context's generator; a seed of 0 selects the default.
void     RandSeed(uint32_t seed0, uint32_t seed1);
uint32_t RandGet();
// low <= result < high; high must exceed low.
uint32_t RandGetRange(uint32_t low, uint32_t high);
float    RandGetFloat();  // [0, 1)
float    RandGetFloatRange(float low, float high);

// One step of the context generator over a given state.
uint32_t RandStep(RandState* state);
float    RandToFloat(uint32_t value);

struct RandSeq {
  uint32_t seed;
  uint32_t state;
};
void     RandSeqInit(RandSeq* seq, uint32_t seed);
uint32_t RandSeqNext(RandSeq* seq);
float    RandSeqFloat(RandSeq* seq);
// low <= result <= high; the full range 0..0xFFFFFFFF is refused.
uint32_t RandSeqRange(RandSeq* seq, uint32_t low, uint32_t high);
