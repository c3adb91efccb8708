// Fuzz target: models of random solids (degenerate ones included: parallel,
// zero and non-finite planes, many planes) and random placements (zero,
// negative and huge scales, unnormalised axes, far positions) through the
// build (solids with planes not finite are left out); the chunk must load back with every placement the build entered.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/map/sight.h"
#include "engine/map/sight/sightbuild.h"
#include "engine/map/sight/sightint.h"

namespace {

struct Bytes {
  const uint8_t* p;
  size_t         n;
  uint8_t U8() {
    if (!n)
      return 0;
    --n;
    return *p++;
  }
  // Small integers mostly, with now and then an extreme value.
  float F() {
    uint8_t k = U8();
    switch (k & 0xF) {
      case 0: return 0.0f;
      case 1: return NAN;
      case 2: return INFINITY;
      case 3: return 1e30f;
      case 4: return 1e-30f;
      default: return (float)(int8_t)U8() * (k >> 4 ? (float)(k >> 4) : 0.25f);
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 14))
    return 0;
  Bytes                        in{data, size};
  const MathRect               rect{-2048, -2048, 2048, 2048};
  std::vector<SightBuildModel> models(in.U8() % 4 + 1);
  for (SightBuildModel& m : models) {
    m.solids.resize(in.U8() % 3);
    for (SightBuildSolid& s : m.solids) {
      s.flags  = in.U8();
      uint32_t n = in.U8();
      n        = n == 255 ? 140 : n % 10;
      for (uint32_t i = 0; i < n; ++i) {
        float a = in.F(), b = in.F(), c = in.F();
        s.planes.push_back({a, b, c, -std::fabs(in.F())});
      }
    }
  }
  std::vector<SightBuildPlacement> placements(in.U8() % 40);
  for (SightBuildPlacement& p : placements) {
    p.model    = in.U8() % (models.size() + 1);  // one past the end too
    p.position = {in.F() * 8, in.F() * 8, in.F()};
    p.forward  = {in.F(), in.F(), in.F()};
    p.up       = {in.F(), in.F(), in.F()};
    p.scale    = in.F();
    p.key      = in.U8();
  }
  CArray<uint8_t> out;
  SightBuildStats stats;
  SightBuildChunk(rect, models, placements, &out, &stats);
  Sight* sight = SightCreateFromData(rect, rect, out.Count(), out.Ptr());
  if (!sight || sight->placements.size() != stats.inTree)
    __builtin_trap();
  float f;
  SightTest(sight, {-100, -100, 0}, {100, 100, 0}, 8, &f, 0);
  SightTest(sight, {-100, 100, 0}, {100, -100, 0}, 12, &f, 5);
  SightDestroy(sight);
  return 0;
}
