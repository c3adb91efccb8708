/*
 * Runs GrRand on a scripted source, then on the restored C library generator.
 */
#include "engine/gr/grrand.h"

#include <gtest/gtest.h>

namespace {
// The last two exceed 15 bits: 32768 + 5 masks to 5, -1 to 32767.
const int kScript[] = {0, 7, 32767, 32768 + 5, -1};
int       NextScripted(void* param) { return kScript[(*(int*)param)++]; }
}  // namespace

TEST(GrRand, ScriptedSourceIsReplayedAndMaskedToFifteenBits) {
  int next = 0;
  GrRandSetSource(&NextScripted, &next);
  for (int want : {0, 7, 32767, 5, 32767})
    EXPECT_EQ(want, GrRand());
  GrRandSetSource(nullptr, nullptr);
  for (int i = 0; i < 1000; ++i) {
    int v = GrRand();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, GR_RAND_MAX);
  }
}
