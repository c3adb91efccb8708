// The decoder's shared tables against values computed by
// testdata/gen_mp3_tables.py, every Huffman code decoding to its value, and
// the filterbank kernel sets against the plain stages.
#include "engine/sound/mp3/mp3.h"
#include "engine/sound/mp3/mp3huff.h"
#include "engine/sound/mp3/mp3tables.h"

#include "base/rtl/cpu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "mp3_tables_expect.inc"

namespace {

void ExpectNear(const float* got, const double* want, size_t n, double rel, const char* what) {
  for (size_t i = 0; i < n; ++i) {
    double tol = rel * std::fabs(want[i]) + 1e-12;
    ASSERT_NEAR(got[i], want[i], tol) << what << " [" << i << "]";
  }
}

}  // namespace

TEST(Mp3Tables, MatchDefinitions) {
  Mp3Init();
  const Mp3Tables& t = g_mp3Tables;
  ExpectNear(&t.imdctWin[0][0], kExpectImdctWin, 4 * 36, 1e-6, "imdct window");
  ExpectNear(t.pow43, kExpectPow43, MP3_POW_ENTRIES, 1e-6, "pow43");
  ExpectNear(t.halfStepGain, kExpectHalfStep, 256, 1e-6, "half-step gain");
  for (int i = 0; i < 256; ++i)  // 2^-2i falls below the float range from i = 75
    ASSERT_NEAR(t.subblockGain[i], kExpectSubblock[i], 1e-6 * kExpectSubblock[i] + 1e-45) << i;
  ExpectNear(&t.synthWin[0][0], kExpectSynthWin, 17 * 32, 1e-6, "synthesis window in walk order");
}

TEST(Mp3Tables, FrameBytes) {
  EXPECT_EQ(Mp3FrameBytes(44100, 2, 2), 4608u);
  EXPECT_EQ(Mp3FrameBytes(22050, 1, 2), 1152u);
  EXPECT_EQ(Mp3FrameBytes(8000, 2, 2), 2304u);
  EXPECT_EQ(Mp3FrameBytes(32000, 1, 2), 2304u);
}

// Every code of every built table decodes to its value, through the 8-bit
// lookup (codes of up to 8 bits) and through the tree walk; each table is a
// complete prefix code.
TEST(Mp3Tables, HuffmanCodesDecode) {
  Mp3Init();
  int built = 0;
  for (int n = 1; n < 34; ++n) {
    const Mp3HuffSource& s = g_mp3HuffSource[n];
    const Mp3HuffTree* t = g_mp3HuffTrees[n];
    if (!s.len) {
      EXPECT_EQ(t, nullptr) << n;
      continue;
    }
    ASSERT_NE(t, nullptr) << n;
    ++built;
    bool quad = n >= 32;
    uint32_t count = quad ? 16 : (uint32_t)s.size * s.size;
    double kraft = 0;
    for (uint32_t i = 0; i < count; ++i) {
      SCOPED_TRACE(testing::Message() << "table " << n << " entry " << i);
      uint32_t len = s.len[i], code = s.code[i];
      uint8_t want = quad ? (uint8_t)i : (uint8_t)((i / s.size) << 4 | (i % s.size));
      kraft += std::ldexp(1.0, -(int)len);
      uint32_t node = 0;
      for (uint32_t b = 0; b < len; ++b) {
        ASSERT_FALSE(t->leaf[node]);
        node = t->child[node][(code >> (len - 1 - b)) & 1];
        ASSERT_NE(node, 0u);
      }
      ASSERT_TRUE(t->leaf[node]);
      EXPECT_EQ(t->value[node], want);
      if (len <= 8) {
        for (uint32_t rest = 0; rest < (1u << (8 - len)); ++rest) {
          uint32_t prefix = code << (8 - len) | rest;
          EXPECT_EQ(t->lookLen[prefix], len);
          EXPECT_EQ(t->lookValue[prefix], want);
        }
      }
    }
    EXPECT_DOUBLE_EQ(kraft, 1.0) << "table " << n;
  }
  EXPECT_EQ(built, 1 + 2 + 2 + 10 + 8 + 8 + 2);  // 1-15 but 4/14 shared, 16-31, A and B
}

// Every kernel set this processor runs computes each filterbank stage as the
// plain one does, up to float evaluation order, on random data; the 16-bit
// conversion rounds to nearest (ties to even) and saturates on every set.
TEST(Mp3Kernels, AgreeWithPlain) {
  Mp3Init();
  Mp3Kernels sets[MP3_KERNEL_SETS];
  uint32_t n = Mp3KernelSets(sets);
  ASSERT_GE(n, 1u);
  ASSERT_STREQ(sets[0].name, "plain");
  EXPECT_STREQ(g_mp3Kernels.name, sets[n - 1].name);
  uint32_t seed = 12345;
  auto rnd = [&] {
    seed = seed * 1664525u + 1013904223u;
    return (float)((int32_t)seed >> 8) / (float)(1 << 23);
  };
  auto near = [](const float* a, const float* b, int count, const char* what, const char* set) {
    double mag = 0;
    for (int i = 0; i < count; ++i)
      mag = std::max(mag, (double)std::fabs(a[i]));
    for (int i = 0; i < count; ++i)
      ASSERT_NEAR(a[i], b[i], 1e-5 * mag + 1e-30) << what << " on " << set << " [" << i << "]";
  };
  const Mp3Kernels& plain = sets[0];
  for (uint32_t s = 1; s < n; ++s) {
    const Mp3Kernels& k = sets[s];
    for (int round = 0; round < 20; ++round) {
      float in[18], ovA[18], ovB[18], outA[18], outB[18];
      for (int i = 0; i < 18; ++i) {
        in[i] = rnd() * 1000;
        ovA[i] = ovB[i] = rnd() * 1000;
      }
      for (uint32_t bt = 0; bt < 4; ++bt) {
        float oa[18], ob[18];
        memcpy(oa, ovA, sizeof(oa));
        memcpy(ob, ovA, sizeof(ob));
        plain.imdctLong(in, oa, outA, bt);
        k.imdctLong(in, ob, outB, bt);
        near(outA, outB, 18, "long IMDCT output", k.name);
        near(oa, ob, 18, "long IMDCT overlap", k.name);
      }
      plain.imdctShort(in, ovA, outA);
      k.imdctShort(in, ovB, outB);
      near(outA, outB, 18, "short IMDCT output", k.name);
      near(ovA, ovB, 18, "short IMDCT overlap", k.name);

      float sub[32], vA[MP3_MATRIX_COLS], vB[MP3_MATRIX_COLS];
      for (float& x : sub)
        x = rnd();
      plain.matrix(sub, vA);
      k.matrix(sub, vB);
      near(vA, vB, MP3_MATRIX_COLS, "matrixing", k.name);

      static float hist[MP3_SYNTH_ROWS][32];
      for (auto& row : hist)
        for (float& x : row)
          x = rnd();
      for (uint32_t slot = 0; slot < 16; ++slot) {
        float pA[32], pB[32];
        plain.window(hist, slot, pA);
        k.window(hist, slot, pB);
        near(pA, pB, 32, "windowing", k.name);
      }
    }
  }
  // Conversion: ties go to the even neighbour, the range saturates.
  float in[32];
  int16_t want[32];
  const float edge[] = {0.5f, 1.5f, 2.5f, -0.5f, -1.5f, -2.5f, 0.49f, -0.51f, 32766.5f, 32767.0f, 32767.5f,
                        -32767.5f, -32768.0f, -32768.5f, 40000.0f, -40000.0f, 1e10f, -1e10f, 1e30f, -1e30f};
  for (int j = 0; j < 32; ++j) {
    in[j] = j < 20 ? edge[j] : rnd() * 30000;
    double r = std::nearbyint((double)in[j]);  // the default mode: ties to even
    want[j] = (int16_t)std::clamp(r, -32768.0, 32767.0);
  }
  for (uint32_t s = 0; s < n; ++s)
    for (uint32_t step : {1u, 2u}) {
      int16_t out[64] = {};
      sets[s].toPcm(in, out, step);
      for (int j = 0; j < 32; ++j)
        EXPECT_EQ(out[j * step], want[j]) << sets[s].name << " step " << step << " value " << in[j];
    }
}

// The run-time choice: OV_CPU=portable leaves the plain set alone; otherwise
// every x86-64 processor has SSE2, so at least that set is offered, and the
// widest one is taken. AVX2 is offered only above SSE2.
TEST(Mp3Kernels, ChoiceFollowsProcessor) {
  Mp3Init();
  Mp3Kernels sets[MP3_KERNEL_SETS];
  uint32_t n = Mp3KernelSets(sets);
  const char* mode = getenv("OV_CPU");
  if (mode && !strcmp(mode, "portable")) {
    EXPECT_EQ(n, 1u);
    EXPECT_STREQ(g_mp3Kernels.name, "plain");
    return;
  }
#if defined(__x86_64__)
  ASSERT_GE(n, 2u);
  EXPECT_STREQ(sets[1].name, "sse2");
#endif
  if (n == 3) {
    EXPECT_STREQ(sets[2].name, "avx2");
    EXPECT_TRUE(CpuHas(CPU_AVX2 | CPU_SSE2));
  }
  EXPECT_STREQ(g_mp3Kernels.name, sets[n - 1].name);
}
