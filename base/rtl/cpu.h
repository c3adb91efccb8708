#pragma once
// Processor features of the fast code paths, read once by CPUID. Every fast
// path has a portable twin; setting the environment variable OV_CPU to
// "portable" before the first call turns every feature off, so that tests can
// run the portable code on any machine.

#include <cstdint>

enum ECpuFeature : uint32_t {
  CPU_PCLMUL = 1u << 0,  // carry-less multiplication (with SSE2)
  CPU_SSSE3 = 1u << 1,
  CPU_SSE41 = 1u << 2,
  CPU_SHA = 1u << 3,  // SHA-1 and SHA-256 instructions
  CPU_BMI2 = 1u << 4,
  CPU_ADX = 1u << 5,
  CPU_VPCLMUL512 = 1u << 6,  // AVX-512 with 512-bit carry-less multiplication, saved by the OS
  CPU_SSE2 = 1u << 7,
  CPU_AVX2 = 1u << 8,  // with the upper registers saved by the OS
};

// True when every feature of the mask is present and not turned off.
bool CpuHas(uint32_t features);

// Turns the features off for the rest of the process, so that a test can run
// the narrower paths too.
void CpuDisable(uint32_t features);
