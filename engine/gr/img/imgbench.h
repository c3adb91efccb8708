#pragma once
// What the image benchmarks share: the corpus and the timing.

#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

// A photo-like corpus of side x side ARGB pixels: smooth colour waves, fine
// noise, and an alpha that ramps and steps.
inline std::vector<uint32_t> ImgBenchCorpus(unsigned side) {
  std::vector<uint32_t> out((size_t)side * side);
  uint32_t seed = 12345;
  for (unsigned y = 0; y < side; ++y)
    for (unsigned x = 0; x < side; ++x) {
      seed = seed * 1664525u + 1013904223u;
      int noise = (int)(seed >> 28) - 8;
      auto clamp = [](double v) { return (uint32_t)(v < 0 ? 0 : v > 255 ? 255 : v); };
      uint32_t r = clamp(128 + 90 * std::sin(x / 17.0 + y / 29.0) + noise);
      uint32_t g = clamp(120 + 80 * std::cos(x / 11.0 - y / 23.0) + noise);
      uint32_t b = clamp(100 + 60 * std::sin((x + y) / 37.0) + noise);
      uint32_t a = (x / 64) % 2 ? clamp(255.0 * y / side) : ((y / 32) % 2 ? 255 : 0);
      out[(size_t)y * side + x] = a << 24 | r << 16 | g << 8 | b;
    }
  return out;
}

// Seconds per call of f over the runs.
template <class F>
double ImgBenchSeconds(unsigned runs, F f) {
  auto start = std::chrono::steady_clock::now();
  for (unsigned i = 0; i < runs; ++i)
    f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / runs;
}
