// Footprints laid on rough terrain (the quad cut along the terrain's
// triangles and stored in its chunk's ring) beside a plain loop that emits
// the same quad as two triangles per print without cutting. Prints both
// rates and their ratio (the cut's cost; aim: within 10x), in the fixed
// form and in the shader form (its wider vertices written on each store).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/rtl/handle.h"
#include "ov/agentview/avapi.h"
#include "ov/agentview/avfootprint.h"
#include "ov/agentview/testing/avdoubles.h"

namespace {

constexpr uint32_t PRINTS = 20000;

float Rough(float x, float y) { return 40.0f * std::sin(x * 0.05f) * std::cos(y * 0.07f); }

double Seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A walk: a step of 30 units turning slowly, across several chunks.
void Foot(uint32_t i, float* x, float* y, float* fx, float* fy) {
  float a = (float)i * 0.01f;
  *fx     = std::cos(a);
  *fy     = std::sin(a);
  *x      = -9000.0f + std::fmod((float)i * 30.0f * std::fabs(std::cos(a * 0.1f)) + 1.0f, 18000.0f);
  *y      = -9000.0f + std::fmod((float)i * 7.0f, 18000.0f);
}

}  // namespace

int main() {
  HGrDevice device    = avdouble::BenchStart();
  avdouble::g_terrain = Rough;
  AvInit();
  double best = 1e9, shaderBest = 1e9, plainBest = 1e9;
  uint32_t laid = 0, shaderLaid = 0;
  volatile float sink = 0;
  auto lay = [](uint32_t* count) {
    auto t0 = std::chrono::steady_clock::now();
    *count  = 0;
    for (uint32_t i = 0; i < PRINTS; ++i) {
      float x, y, fx, fy;
      Foot(i, &x, &y, &fx, &fy);
      *count += AvFootprintAdd({x, y, 0, 0}, {x, y, Rough(x, y)}, {fx, fy}, 1.0f, 2 + (i & 1)) ? 1 : 0;
    }
    return Seconds(t0);
  };
  // The form by device metric 19 (programs: bits 0x808000).
  auto form = [&](uint32_t caps) {
    GrDeviceSetMetric(device, GrDeviceGetMode(device), 19, caps);
    AvFootprintShutdown();
    AvFootprintInit();
  };
  for (int run = 0; run < 5; ++run) {
    form(0);
    best = std::fmin(best, lay(&laid));
    form(0x808000);
    shaderBest = std::fmin(shaderBest, lay(&shaderLaid));
    // The plain loop: the same corners, two triangles into a vertex array.
    std::vector<float> out(PRINTS * 6 * 5);
    auto               t0 = std::chrono::steady_clock::now();
    for (uint32_t i = 0; i < PRINTS; ++i) {
      float x, y, fx, fy;
      Foot(i, &x, &y, &fx, &fy);
      float l = std::sqrt(fx * fx + fy * fy);
      fx /= l;
      fy /= l;
      float sx = fy * 3.5f, sy = -fx * 3.5f, lx = fx * 7, ly = fy * 7;
      float c[4][2] = {{x - sx - lx, y - sy - ly}, {x + sx - lx, y + sy - ly}, {x + sx + lx, y + sy + ly},
                       {x - sx + lx, y - sy + ly}};
      static const int tri[6] = {0, 1, 2, 0, 2, 3};
      float* o = &out[(size_t)i * 30];
      for (int k = 0; k < 6; ++k) {
        o[k * 5 + 0] = c[tri[k]][0];
        o[k * 5 + 1] = c[tri[k]][1];
        o[k * 5 + 2] = Rough(c[tri[k]][0], c[tri[k]][1]) - 1;
        o[k * 5 + 3] = (float)(tri[k] & 1) * 0.25f;
        o[k * 5 + 4] = (float)(tri[k] >> 1) * 0.5f;
      }
    }
    plainBest = std::fmin(plainBest, Seconds(t0));
    sink      = sink + out[(size_t)(PRINTS / 2) * 30];
  }
  std::printf("footprint_bench: %u of %u footsteps laid; %.0f a second cut into the chunks, %.0f a second as two "
              "triangles each; ratio %.1fx (aim: within 10x)\n",
              laid, PRINTS, PRINTS / best, PRINTS / plainBest, best / plainBest);
  std::printf("footprint_bench: shader form: %u laid; %.0f a second, ratio %.1fx\n", shaderLaid, PRINTS / shaderBest,
              shaderBest / plainBest);
  AvShutdown();
  HandleClose(device);
  return sink == 12345.0f;
}
