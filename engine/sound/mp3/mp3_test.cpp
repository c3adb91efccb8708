// The decoder's shared tables against values computed by
// testdata/gen_mp3_tables.py, and every Huffman code decoding to its value.
#include "engine/sound/mp3/mp3.h"
#include "engine/sound/mp3/mp3huff.h"
#include "engine/sound/mp3/mp3tables.h"

#include <gtest/gtest.h>

#include <cmath>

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
  ExpectNear(t.synthWin, kExpectSynthWin, 512, 1e-6, "synthesis window");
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
