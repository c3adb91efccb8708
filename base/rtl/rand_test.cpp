/*
 * Compares both generators with models written in plain 64-bit arithmetic, then checks ranges,
 * float limits and refused arguments. The context generator is reached through the current
 * property context, so tests reseed it first and set the context back to none after switching. The
 * stand-alone sequence keeps its state in a local struct and needs no context.
 */
#include "base/rtl/rand.h"

#include <gtest/gtest.h>

#include "base/rtl/propctx.h"

namespace {

// An independent model of the context generator: two multiply-with-carry
// halves in 64-bit arithmetic.
struct MwcModel {
  // z mirrors state1 and w mirrors state0, both at their default seeds.
  uint64_t z = 0x159A55E5, w = 0x1F123BB5;
  uint32_t Next() {
    z = (36969 * (z & 0xFFFF) + (z >> 16)) % 0x100000000ull;
    if (!z) z = 0x159A55E5;
    w = (18000 * (w & 0xFFFF) + (w >> 16)) % 0x100000000ull;
    if (!w) w = 0x1F123BB5;
    return (uint32_t)(((z & 0xFFFF) * 65536 + w) % 0x100000000ull);
  }
};

// The stand-alone sequence: 48,271 x state mod 2^31 - 1, except that where
// Schrage's decomposition goes negative the correction adds 2^31, one more
// than the modulus.
uint32_t SeqModel(uint32_t state) {
  const uint64_t m = 2147483647;
  uint64_t exact = (uint64_t)state * 48271 % m;
  // Finds the sign of Schrage's difference by comparing its two products, which avoids signed
  // arithmetic.
  bool negative = (uint64_t)48271 * (state % 44488) < (uint64_t)3399 * (state / 44488);
  uint64_t next = exact + (negative ? 1 : 0);
  return next ? (uint32_t)next : 123459876;
}

// Square-and-multiply. With m below 2^32, products of two residues fit in 64 bits.
uint64_t PowMod(uint64_t base, uint64_t exp, uint64_t m) {
  uint64_t result = 1;
  for (base %= m; exp; exp >>= 1, base = base * base % m)
    if (exp & 1) result = result * base % m;
  return result;
}

}  // namespace

TEST(Rand, ContextGeneratorMatchesModel) {
  RandSeed(0, 0);
  // A fixed first output catches a change made alike to the generator and the model.
  EXPECT_EQ(RandGet(), 0x30ED45A2u);
  RandSeed(0, 0);
  MwcModel model;
  for (int i = 0; i < 1000000; ++i)
    ASSERT_EQ(RandGet(), model.Next()) << i;
  // Seeds choose the states.
  RandSeed(1, 2);
  MwcModel seeded;
  seeded.w = 1;
  seeded.z = 2;
  for (int i = 0; i < 1000; ++i)
    ASSERT_EQ(RandGet(), seeded.Next()) << i;
}

TEST(Rand, EachContextHasItsOwnGenerator) {
  RandSeed(5, 6);
  // Moves the default context's generator one step, which the local state below repeats before the
  // comparison.
  RandGet();
  PropContext* context = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
  PropContextSet(context);
  EXPECT_EQ(RandGet(), 0x30ED45A2u);  // a new context starts from the defaults
  PropContextSet(nullptr);
  PropContextDestroy(context);
  RandState state = {5, 6, 5, 6};
  RandStep(&state);
  EXPECT_EQ(RandGet(), RandStep(&state));  // the default context went on
}

TEST(Rand, RangesAndFloats) {
  RandSeed(0, 0);
  for (int i = 0; i < 1000; ++i) {
    // A range of width one can only return its lower bound, though it still uses up a draw.
    EXPECT_EQ(RandGetRange(5, 6), 5u);
    uint32_t r = RandGetRange(10, 20);
    EXPECT_TRUE(r >= 10 && r < 20);
    float f = RandGetFloat();
    EXPECT_TRUE(f >= 0.0f && f < 1.0f);
    float g = RandGetFloatRange(-2.0f, 2.0f);
    EXPECT_TRUE(g >= -2.0f && g < 2.0f);
  }
  EXPECT_EQ(RandToFloat(0), 0.0f);
  EXPECT_EQ(RandToFloat(0xFFFFFFFF), 1.0f - 1.0f / 16777216.0f);
}

TEST(Rand, SequenceFollowsItsRule) {
  RandSeq a, b;
  RandSeqInit(&a, 0);
  // Seed 0 selects this same default, so both sequences must agree.
  RandSeqInit(&b, 123459876);
  uint32_t state = 123459876;
  for (int i = 0; i < 200000; ++i) {
    state = SeqModel(state);
    uint32_t next = RandSeqNext(&a);
    ASSERT_EQ(next, state) << i;
    ASSERT_EQ(RandSeqNext(&b), next) << i;
  }
  RandSeqInit(&a, 1);
  EXPECT_EQ(RandSeqNext(&a), 48271u);
  bool seen5 = false, seen6 = false;
  for (int i = 0; i < 100; ++i) {
    uint32_t r = RandSeqRange(&a, 5, 6);
    ASSERT_TRUE(r == 5 || r == 6);
    (r == 5 ? seen5 : seen6) = true;
  }
  EXPECT_TRUE(seen5 && seen6);
  // A state whose successor lies just below 2^31 rounds to exactly 1.0.
  const uint64_t m = 2147483647;
  // 48271^(m-2) is the inverse of 48271 modulo the prime m, so this state times 48271 leaves m -
  // 1. Floats just below 2^31 are 128 apart, so that successor rounds up to 2^31.
  RandSeqInit(&a, (uint32_t)((m - 1) * PowMod(48271, m - 2, m) % m));
  EXPECT_EQ(RandSeqFloat(&a), 1.0f);
}

TEST(RandDeathTest, EmptyRangesAreRefused) {
  EXPECT_DEATH(RandGetRange(7, 7), "high > low");
  RandSeq seq;
  RandSeqInit(&seq, 0);
  // The span check sits in RandSeqRange because its upper bound is inclusive; RandGetRange above
  // instead refuses equal bounds.
  EXPECT_DEATH(RandSeqRange(&seq, 0, 0xFFFFFFFF), "high - low != 0xFFFFFFFF");
}
