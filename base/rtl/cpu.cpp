/*
 * Feature queries are answered from one cached word. The first call to CpuHas or CpuDisable fills
 * it through Detect; later calls only load it, and CpuDisable clears bits in it.
 */
#include "base/rtl/cpu.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace {

uint32_t Detect() {
  const char* mode = getenv("OV_CPU");
  if (mode && !strcmp(mode, "portable"))
    return 0;
  uint32_t f = 0;
#if defined(__i386__) || defined(__x86_64__)
  unsigned a, b, c, d;
  if (__get_cpuid(1, &a, &b, &c, &d)) {
    bool sse2 = d & (1u << 26);
    if (sse2)
      f |= CPU_SSE2;
    if (sse2 && (c & (1u << 1)))
      f |= CPU_PCLMUL;
    if (sse2 && (c & (1u << 9)))
      f |= CPU_SSSE3;
    if (sse2 && (c & (1u << 19)))
      f |= CPU_SSE41;
  }
  // __cpuid_count does not check that the leaf exists, so the maximum is tested first.
  if (__get_cpuid_max(0, nullptr) >= 7) {
    __cpuid_count(7, 0, a, b, c, d);
    if (b & (1u << 29))
      f |= CPU_SHA;
    if (b & (1u << 8))
      f |= CPU_BMI2;
    if (b & (1u << 19))
      f |= CPU_ADX;
    // AVX2 with the OS saving the upper registers; AVX-512F and VPCLMULQDQ
    // with it saving the mask, upper and zmm registers.
    bool osAvx = false, osAvx512 = false;
    unsigned a1 = 0, b1 = 0, c1 = 0, d1 = 0;
    // Bit 27 says the OS has enabled xgetbv, which faults otherwise.
    if (__get_cpuid(1, &a1, &b1, &c1, &d1) && (c1 & (1u << 27))) {
      unsigned lo, hi;
      __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
      // A low word of 7 passes the test for 6 but fails 0xE6, so AVX2 stays possible and the
      // 512-bit path does not.
      osAvx = (lo & 6) == 6;
      osAvx512 = (lo & 0xE6) == 0xE6;
    }
    if (osAvx && (c1 & (1u << 28)) && (b & (1u << 5)) && (f & CPU_SSE2))
      f |= CPU_AVX2;
    if (osAvx512 && (b & (1u << 16)) && (c & (1u << 10)) && (f & CPU_PCLMUL))
      f |= CPU_VPCLMUL512;
  }
#endif
  return f;
}

// Bit 31 marks the value as read.
std::atomic<uint32_t> s_features{0};

uint32_t Features() {
  uint32_t f = s_features.load(std::memory_order_relaxed);
  if (!f) {
    // Without bit 31, a result of no features would look unread and be detected again each time.
    f = Detect() | 0x80000000u;
    s_features.store(f, std::memory_order_relaxed);
  }
  return f;
}

}  // namespace

// An empty mask gives true.
bool CpuHas(uint32_t features) { return (Features() & features) == features; }

void CpuDisable(uint32_t features) { s_features.store(Features() & ~features, std::memory_order_relaxed); }
