// Segment intersections per second on the 2,048 x 2,048 generated terrain
// beside Bullet's btHeightfieldTerrainShape ray test over the same heights
// (Debian's libbullet-dev, where installed), and altitude queries beside a
// plain loop over the cells under each circle.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "base/rtl/bench.h"
#include "engine/map/terrain.h"
#include "engine/map/terrain/trnimport.h"
#include "engine/map/terrain/trnquery.h"
#include "engine/map/terrain/trnterrain.h"

#if defined(OV_HAVE_BULLET)
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#define HAVE_BULLET 1
#endif

namespace {

constexpr uint32_t N = 20000;

struct Segment {
  GrPoint3 a, b;
};

#if HAVE_BULLET
struct FirstHit : btTriangleRaycastCallback {
  bool hit = false;
  FirstHit(const btVector3& from, const btVector3& to) : btTriangleRaycastCallback(from, to, kF_None) {}
  btScalar reportHit(const btVector3&, btScalar fraction, int, int) override {
    hit = true;
    return fraction;  // only nearer hits from now on
  }
};
#endif

}  // namespace

int main() {
  std::ifstream        f(std::string(OV_WORLDGEN_DIR) + "/terrain/big.bloat", std::ios::binary);
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  CMsProgress          progress;
  MsProgressInit(&progress, nullptr, nullptr);
  const float side = 2048 * 96.0f;
  TrnTerrain* t    = TerrainImport(MathRect{0, 0, side, side}, 0, (uint32_t)data.size(), data.data(), L"", &progress);
  if (!t) {
    printf("no terrain\n");
    return 1;
  }
  CTiled2d<float>& h = t->mapMgr.heights;
  std::mt19937     rng(3);
  std::uniform_real_distribution<float> pos(1000, side - 1000), len(200, 5000), ang(0, 6.2831853f), up(100, 2000),
      down(0, 1000), rad(0, 300);
  auto ground = [&](float x, float y) {
    x = fminf(fmaxf(x, 0), side), y = fminf(fmaxf(y, 0), side);
    return h.At((uint32_t)(x / 96), (uint32_t)((side - y) / 96));
  };
  std::vector<Segment> segs(N);
  for (Segment& s : segs) {
    const float x = pos(rng), y = pos(rng), l = len(rng), a = ang(rng);
    const float bx = x + l * std::cos(a), by = y + l * std::sin(a);
    s = {{x, y, ground(x, y) - up(rng)}, {bx, by, ground(bx, by) + down(rng)}};
  }

  // Intersections.
  uint32_t ours = 0;
  double   tOurs = BenchTime([&] {
    ours = 0;
    for (const Segment& s : segs) {
      float u;
      ours += TerrainIntersectSegment(t, s.a, s.b, &u);
    }
  });
  printf("segments: %u, hits %u: %.0f per second\n", N, ours, N / tOurs);
#if HAVE_BULLET
  // Row j of the field is our sample row j (world y = side - 96 j); Bullet
  // centres the field on its origin, the heights on their mid-range.
  Tiled2dDims        dims;
  CArray<float>      grid;
  TrnMapCopyHeights(t, &dims, &grid);
  float lo = grid[0], hi = grid[0];
  for (float v : grid)
    lo = fminf(lo, v), hi = fmaxf(hi, v);
  btHeightfieldTerrainShape shape((int)dims.x, (int)dims.y, grid.Ptr(), lo, hi, 2, true);
  // Its grid walk without buildAccelerator(): with a scaled field the
  // accelerator missed about a quarter of the hits on this machine's
  // Bullet (3.24).
  shape.setLocalScaling(btVector3(96, 96, 1));
  const float cx = 96 * (dims.x - 1) * 0.5f, cy = 96 * (dims.y - 1) * 0.5f, cz = (lo + hi) * 0.5f;
  auto local = [&](const GrPoint3& p) { return btVector3(p.x - cx, (side - p.y) - cy, p.z - cz); };
  uint32_t bullet = 0;
  double   tBullet = BenchTime([&] {
    bullet = 0;
    for (const Segment& s : segs) {
      const btVector3 a = local(s.a), b = local(s.b);
      FirstHit        cb(a, b);
      shape.performRaycast(&cb, a, b);
      bullet += cb.hit;
    }
  });
  printf("Bullet btHeightfieldTerrainShape: hits %u: %.0f per second; ours / Bullet %.2f\n", bullet, N / tBullet,
         tBullet / tOurs);
#else
  printf("Bullet not installed: no comparison\n");
#endif

  // Altitudes beside a plain loop over the cells of each circle's square
  // (the highest corner of every cell it overlaps).
  std::vector<TrnCircle> circles(N);
  for (TrnCircle& c : circles)
    c = {pos(rng), pos(rng), rad(rng)};
  float  sink = 0;
  double tAlt = BenchTime([&] {
    for (const TrnCircle& c : circles) {
      float z;
      if (TerrainQueryAltitude(t, c, &z, nullptr))
        sink += z;
    }
  });
  double tPlain = BenchTime([&] {
    for (const TrnCircle& c : circles) {
      const float r = fmaxf(c.radius, 1);
      const uint32_t i0 = (uint32_t)((c.x - r) / 96), i1 = (uint32_t)std::ceil((c.x + r) / 96);
      const uint32_t j0 = (uint32_t)((side - c.y - r) / 96), j1 = (uint32_t)std::ceil((side - c.y + r) / 96);
      float z = HUGE_VALF;
      for (uint32_t j = j0; j <= j1; ++j)
        for (uint32_t i = i0; i <= i1; ++i)
          z = fminf(z, h.At(i, j));
      sink += z;
    }
  });
  printf("altitudes: %.0f per second; plain cell loop %.0f per second; ours / plain %.2f%s\n", N / tAlt, N / tPlain,
         tPlain / tAlt, sink == 1.0f ? " " : "");
  TerrainDestroy(t);
  return 0;
}
