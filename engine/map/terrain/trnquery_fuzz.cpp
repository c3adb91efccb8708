// The terrain queries with any points, circles, quadrilaterals, segments and
// lines (random, huge, not finite) on small generated terrains whose chunks
// are in use: no assertion, and every height found lies within the
// terrain's range (or on the floor).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/map/map.h"
#include "engine/map/mapvis.h"
#include "engine/map/terrain.h"
#include "engine/map/terrain/trnimport.h"
#include "engine/map/terrain/trnquery.h"
#include "engine/map/terrain/trnterrain.h"

namespace {

// One generated terrain and the range that CheckHeight holds its answers to. z grows downward
// here, so lo is the highest ground and hi the lowest.
struct Fixture {
  TrnTerrain* t;
  float       lo, hi;  // the heights' range
};

Fixture Make(const char* name, uint32_t dims, uint32_t flags) {
  std::ifstream        f(std::string(OV_WORLDGEN_DIR) + "/terrain/" + name + ".bloat", std::ios::binary);
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  CMsProgress          progress;
  MsProgressInit(&progress, nullptr, nullptr);
  const float  w = 96.0f * dims;
  TrnTerrain*  t = TerrainImport(MathRect{0, 0, w, w}, flags, (uint32_t)data.size(), data.data(), L"", &progress);
  if (!t)
    __builtin_trap();
  // Chunks in use with their triangulations.
  MapVisSetAllVisible();
  const GrPoint3 eye = {w / 3, w / 2, -3000};
  // Stops early once no task runs and nothing waits to be installed; the cap of 100 keeps a
  // terrain that never settles from hanging the run.
  for (int i = 0; i < 100 && (t->taskMgr.m_taskCount || !t->updateMgr.m_installList.IsEmpty()); ++i)
    TerrainUpdate(t, eye, eye, 1);
  Fixture out = {t, HUGE_VALF, -HUGE_VALF};
  // The bound is inclusive because dims counts cells: 64 cells have 65 samples along each side.
  for (uint32_t y = 0; y <= dims; ++y)
    for (uint32_t x = 0; x <= dims; ++x) {
      out.lo = fminf(out.lo, t->mapMgr.heights.At(x, y));
      out.hi = fmaxf(out.hi, t->mapMgr.heights.At(x, y));
    }
  return out;
}

struct Reader {
  const uint8_t* p;
  size_t         n;
  // Input that has run out reads as zeros, so an operation cut short still gets all its operands.
  uint8_t Byte() {
    if (!n)
      return 0;
    --n;
    return *p++;
  }
  // Raw float bits, or a coordinate over the terrain and a margin.
  float Coord(const Fixture& f, bool raw) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
      v |= (uint32_t)Byte() << (8 * i);
    // Raw bits let NaN, infinities and huge values reach the queries.
    if (raw) {
      float x;
      std::memcpy(&x, &v, 4);
      return x;
    }
    const float w = f.t->rect.x1 - f.t->rect.x0;
    // The low 24 bits map to 0 .. 1 and then to 500 units beyond either side: on 64 cells (6144
    // units), 0 gives -500 and 0xFFFFFF gives 6644.
    return f.t->rect.x0 - 500 + (float)(v & 0xFFFFFF) / 16777215.0f * (w + 1000);
  }
};

void CheckHeight(const Fixture& f, bool found, float h) {
  if (!std::isfinite(h))
    __builtin_trap();
  // With a floor, height 0 is a valid answer even where the ground never comes near 0, so it skips
  // the range.
  if (found && !(h == 0 && (f.t->flags & TERRAIN_FLAG_FLOOR)) && (h < f.lo - 0.01f || h > f.hi + 0.01f))
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Static, so the terrains are built on the first call only and shared by all later inputs.
  static Fixture fixtures[] = {Make("flat", 64, 0), Make("hills", 256, 0), Make("outpost", 64, TERRAIN_FLAG_FLOOR),
                               Make("zones", 128, 0)};
  Reader r = {data, size};
  const Fixture& f = fixtures[r.Byte() % 4];
  for (int op = 0; op < 4 && r.n; ++op) {
    // Bits 0 to 2 choose the query, bits 3 and 4 the alignment in case 6, and bit 7 raw
    // coordinates.
    const uint8_t kind = r.Byte();
    const bool    raw  = kind & 0x80;
    const float   x = r.Coord(f, raw), y = r.Coord(f, raw);
    const float   rad = std::fabs(raw ? r.Coord(f, true) : r.Coord(f, false) / 8);
    switch (kind & 7) {
      case 0: {
        float    h = 1;
        GrPoint3 n;
        const bool found = TerrainQueryAltitude(f.t, {x, y, rad}, &h, &n);
        CheckHeight(f, found, h);
        break;
      }
      case 1: {
        float h = 1;
        const bool found = TrnQueryAltitudeLod(f.t, {x, y, rad}, &h);
        CheckHeight(f, found, h);
        break;
      }
      case 2: {
        HGrGeoset g    = nullptr;
        uint32_t  hash = 0;
        bool      changed;
        TerrainQueryGeoCircle(f.t, {x, y, rad}, &g, &hash, &changed);
        const TrnQuad q = {{{x, y}, {x + rad, y}, {r.Coord(f, raw), r.Coord(f, raw)}, {x, y - rad}}};
        // Takes over the circle's geoset and hash, so the quad query also runs with an earlier
        // result to compare or replace.
        TerrainQueryGeoQuad(f.t, q, &g, &hash, &changed);
        for (const GrPoint3& p : TrnGeoLastTriangles())
          CheckHeight(f, true, p.z);
        HandleRelease(g);
        break;
      }
      case 3: {
        GrPoint3 n;
        TerrainQueryNormal(f.t, {x, y, rad}, &n);
        TerrainQueryPointNormal(f.t, {x, y}, &n);
        if (!std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z))
          __builtin_trap();
        break;
      }
      case 4: {
        // From 1000 above the highest sample to rad below the lowest, so that over the terrain the
        // ground lies between the ends.
        const GrPoint3 a = {x, y, f.lo - 1000}, b = {r.Coord(f, raw), r.Coord(f, raw), rad + f.hi};
        float          t = 0;
        // Written as a negated range so that a NaN traps too.
        if (TerrainIntersectSegment(f.t, a, b, &t) && !(t >= 0 && t <= 1))
          __builtin_trap();
        float d = rad;
        TerrainIntersectRay(f.t, a, b, &d);
        break;
      }
      case 5: {
        CArray<GrPoint3> v;
        const bool       met = TerrainFollowLine(f.t, {x, y}, {r.Coord(f, raw), r.Coord(f, raw)}, &v);
        // Even a line that fails must leave two points.
        if (v.Count() < 2)
          __builtin_trap();
        for (const GrPoint3& p : v)
          CheckHeight(f, met && p.z != 0, p.z);
        break;
      }
      case 6: {
        uint32_t s[2], vr[4], c[2];
        int32_t  n[2];
        TrnQueryPointToSample(f.t, {x, y}, s);
        const float x2 = r.Coord(f, raw), y2 = r.Coord(f, raw);
        // The shift gives 1, 2, 4 or 8, as the alignment has to be a power of two.
        TrnQueryVertexRect(f.t, MathRect{fminf(x, x2), fminf(y, y2), fmaxf(x, x2), fmaxf(y, y2)}, 1u << (kind >> 3 & 3),
                           vr, c, n);
        break;
      }
      default:
        TrnQueryIsDark(f.t, {x, y});
    }
  }
  return 0;
}
