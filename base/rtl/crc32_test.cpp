#include "base/rtl/crc32.h"

#include "base/rtl/cpu.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Bit-at-a-time reference, independent of the table code.
uint32_t RefCrc(const uint8_t* p, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k)
      c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
  }
  return ~c;
}

}  // namespace

TEST(Crc32, CheckValueAndEmpty) {
  EXPECT_EQ(CrcCompute(0, "123456789", 9), 0xCBF43926u);
  EXPECT_EQ(CrcCompute(0, nullptr, 0), 0u);
  EXPECT_EQ(CrcCompute(0x12345678, nullptr, 0), 0x12345678u);
  // Known values of zlib's crc32.
  EXPECT_EQ(CrcCompute(0, "a", 1), 0xE8B7BE43u);
  EXPECT_EQ(CrcCompute(0, "The quick brown fox jumps over the lazy dog", 43), 0x414FA339u);
}

// Run once with every feature the processor has, and once more without the
// widest path, so that each path of this machine is checked.
TEST(Crc32, RandomDataAnyAlignmentAndSplit) {
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    if (pass)
      CpuDisable(CPU_VPCLMUL512);
    std::mt19937 rng(7);
    std::vector<uint8_t> buf(4099);
    for (uint8_t& b : buf)
      b = (uint8_t)rng();
    for (size_t start : {0u, 1u, 3u, 7u}) {
      for (size_t len : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 63u, 64u, 65u, 79u, 80u, 100u, 127u, 128u, 129u,
                         191u, 255u, 256u, 257u, 320u, 336u, 511u, 512u, 528u, 1024u, 2000u, 4091u}) {
        const uint8_t* p = buf.data() + start;
        uint32_t want = RefCrc(p, len);
        ASSERT_EQ(CrcCompute(0, p, len), want) << start << "+" << len;
        for (size_t split : {size_t(0), len / 3, len / 2, len}) {
          uint32_t c = CrcCompute(0, p, split);
          ASSERT_EQ(CrcCompute(c, p + split, len - split), want) << start << "+" << len << "/" << split;
        }
      }
    }
  }
}

TEST(Crc32DeathTest, NullDataWithBytes) {
  EXPECT_EXIT(CrcCompute(0, nullptr, 1), testing::ExitedWithCode(1), "data \\|\\| !bytes");
}
