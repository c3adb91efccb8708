// Terrain clearance of the game camera: the sight line from the look point
// to the eye is raised over the terrain profile (with a margin growing to
// 40 units at the eye), and the eye is lifted until a sphere around it no
// longer cuts the terrain's triangles. The map answers over holes, edges and
// bridges with profiles that may be short or fold back; those keep the
// slope instead of failing.
#include <cmath>

#include "base/rtl/math.h"
#include "engine/map/map.h"
#include "engine/map/mapquery.h"
#include "engine/map/terrain/mapiter.h"
#include "ov/ui/game/gmcamint.h"

namespace {

constexpr float kCell = 96.0f;

float Dot(const GrPoint3& a, const GrPoint3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
GrPoint3 Sub(const GrPoint3& a, const GrPoint3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
GrPoint3 Add(const GrPoint3& a, const GrPoint3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
GrPoint3 Scale(const GrPoint3& a, float k) { return {a.x * k, a.y * k, a.z * k}; }
GrPoint3 Cross(const GrPoint3& a, const GrPoint3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The point of segment a..b closest to p.
GrPoint3 ClosestOnSegment(const GrPoint3& a, const GrPoint3& b, const GrPoint3& p) {
  GrPoint3 ab = Sub(b, a);
  float    l  = Dot(ab, ab);
  float    t  = l > 0 ? Dot(Sub(p, a), ab) / l : 0;
  t           = t < 0 ? 0 : t > 1 ? 1 : t;
  return Add(a, Scale(ab, t));
}

}  // namespace

float GmCamTerrainSlope(CamState* s, const GrPoint2& dir, float a0, float D, const GrPoint3& L) {
  if (D == 0)
    return a0;
  CArray<GrPoint3>& list = s->m_lineList;
  list.SetCount(0);
  MapTerrainFollowLine(GrPoint2{L.x, L.y}, GrPoint2{L.x - D * dir.x, L.y - D * dir.y}, &list);
  // A short profile (holes, map edges) keeps the slope.
  if (list.Count() < 2)
    return a0;
  for (GrPoint3& p : list) {
    float dx = p.x - L.x, dy = p.y - L.y;
    float d  = std::sqrt(dx * dx + dy * dy);
    p        = {d, 0, p.z - 40 * d / D - L.z};
  }
  float          a     = a0;
  const uint32_t count = list.Count();
  for (uint32_t i = 1; i < count; ++i) {
    float d = list[i].x, h = list[i].z;
    float o = fminf(a * d, h);
    if (o * o + d * d < D * D) {
      if (d >= 25 && h / d <= a)
        a = h / d;
      continue;
    }
    // At or beyond the reach: the segment from the previous point meets the
    // camera's sphere.
    uint32_t q = i;
    while (list[q].x == list[q - 1].x) {
      if (++q == count)
        return a;
    }
    float d0 = list[q - 1].x, h0 = list[q - 1].z, d1 = list[q].x, h1 = list[q].z;
    // A profile that folds back (bridges) keeps the slope.
    if (!(d1 > d0))
      return a;
    if (a * d1 <= h1)
      return a;
    float C = (h1 - h0) / (d1 - d0), B = h1 - d1 * C;
    float x = a == C ? d1 : B / (a - C);
    if ((a * x) * (a * x) + x * x >= D * D)
      return a;
    float disc = (2 * B * C) * (2 * B * C) - 4 * (1 + C * C) * (B * B - D * D);
    // Rounding can put the crossing on the sphere itself: keep the slope
    // rather than take the root of a negative number.
    if (!(disc >= 0))
      return a;
    float root = (-2 * B * C + std::sqrt(disc)) / (2 * (1 + C * C));
    float r    = (C * root + B) / root;
    return std::isfinite(r) ? r : a;
  }
  return a;
}

float GmCamTerrainPitch(CamState* s, const GrPoint2& dir, float pitch, float distance, const GrPoint3& look) {
  if ((dir.x == 0 && dir.y == 0) || (s->flags & CAM_FLAG_NO_TERRAIN))
    return pitch;
  float a0 = -std::tan(pitch);
  float a  = GmCamTerrainSlope(s, dir, a0, distance, look);
  return a != a0 ? -std::atan(a) : pitch;
}

bool GmCamSweepSphereTriangle(const GrPoint3& centre, float radius, const GrPoint3& dir, float maxDistance,
                              const GrPoint3 tri[3], float* tOut) {
  GrPoint3 n = Cross(Sub(tri[2], tri[1]), Sub(tri[0], tri[1]));
  float    l = std::sqrt(Dot(n, n));
  if (!(l > 0))
    return false;
  n                = Scale(n, 1 / l);
  const float nv0  = Dot(n, tri[0]);
  const float sdist = Dot(n, centre) - nv0;
  if (!(sdist >= radius))
    return false;
  GrPoint3    pn   = Sub(centre, Scale(n, radius));
  const float e    = Dot(n, pn) - nv0;
  const float nd   = Dot(n, dir);
  if (e / maxDistance > -nd)
    return false;
  float    t = -e / nd;
  GrPoint3 x = Add(pn, Scale(dir, t));
  // Barycentric coordinates of x from tri[0].
  GrPoint3 e1 = Sub(tri[1], tri[0]), e2 = Sub(tri[2], tri[0]), w = Sub(x, tri[0]);
  float    d11 = Dot(e1, e1), d12 = Dot(e1, e2), d22 = Dot(e2, e2), dw1 = Dot(w, e1), dw2 = Dot(w, e2);
  float    den = d11 * d22 - d12 * d12;
  if (den != 0) {
    float u = (d22 * dw1 - d12 * dw2) / den, v = (d11 * dw2 - d12 * dw1) / den;
    if (u >= 0 && v >= 0 && u + v <= 1) {
      if (!(t < maxDistance))
        return false;
      *tOut = t;
      return true;
    }
  }
  GrPoint3 best  = ClosestOnSegment(tri[0], tri[1], x);
  GrPoint3 diff  = Sub(best, x);
  float    bestD = Dot(diff, diff);
  for (int k = 1; k < 3; ++k) {
    GrPoint3 c = ClosestOnSegment(tri[k], tri[(k + 1) % 3], x);
    diff       = Sub(c, x);
    if (Dot(diff, diff) < bestD)
      best = c, bestD = Dot(diff, diff);
  }
  GrPoint3 m = Sub(best, centre);
  float    b = -Dot(m, dir), c = Dot(m, m) - radius * radius;
  if ((c > 0 && b > 0) || b * b - c < 0)
    return false;
  t = -b - std::sqrt(b * b - c);
  if (!(t < maxDistance))
    return false;
  *tOut = t;
  return true;
}

GrPoint3 GmCamSphereLift(const GrPoint3& P, float r) {
  MathRect world;
  MapGetRect(&world);
  if (!(P.x >= world.x0 && P.x < world.x1 && P.y >= world.y0 && P.y < world.y1) || !std::isfinite(P.z))
    return P;
  uint32_t bounds[4];
  MapGetTerrainBounds(bounds);
  float    fx0 = std::floor(fmaxf(P.x - world.x0 - r, 0) / kCell), fx1 = std::ceil(fmaxf(P.x - world.x0 + r, 0) / kCell);
  float    fy0 = std::floor(fmaxf(world.y1 - P.y - r, 0) / kCell), fy1 = std::ceil(fmaxf(world.y1 - P.y + r, 0) / kCell);
  // Cells [c0, c1) x [r0, r1): corners up to the bounds' last vertex.
  int64_t c0 = (int64_t)fx0, c1 = (int64_t)fx1, r0 = (int64_t)fy0, r1 = (int64_t)fy1;
  if (c1 > (int64_t)bounds[2] - 1)
    c1 = (int64_t)bounds[2] - 1;
  if (r1 > (int64_t)bounds[3] - 1)
    r1 = (int64_t)bounds[3] - 1;
  if (c0 < (int64_t)bounds[0])
    c0 = bounds[0];
  if (r0 < (int64_t)bounds[1])
    r0 = bounds[1];
  if (c0 >= c1 || r0 >= r1)
    return P;
  const uint32_t   rect[4] = {(uint32_t)c0, (uint32_t)r0, (uint32_t)c1, (uint32_t)r1};
  CTiled2d<float>* grid    = MapGetTerrainRect(rect);
  if (!grid)
    return P;
  Tiled2dCursor<float> cursor;
  Tiled2dCursorInit(&cursor, grid, rect[0], rect[1], rect[2] + 1, rect[3] + 1);
  // At most 3 x 3 cells: 4 x 4 corners.
  float          h[5][5];
  const uint32_t nx = rect[2] - rect[0], ny = rect[3] - rect[1];
  if (nx > 4 || ny > 4)
    return P;
  for (uint32_t j = 0; j <= ny; ++j)
    for (uint32_t i = 0; i <= nx; ++i) {
      Tiled2dCursorSeekDword(&cursor, rect[0] + i, rect[1] + j);
      h[j][i] = *cursor.value;
    }
  const GrPoint3 start = {P.x, P.y, P.z - 10000};
  const GrPoint3 down  = {0, 0, 1};
  float          best  = HUGE_VALF;
  for (uint32_t j = 0; j < ny; ++j)
    for (uint32_t i = 0; i < nx; ++i) {
      float    x = world.x0 + kCell * (float)(rect[0] + i), y = world.y1 - kCell * (float)(rect[1] + j);
      GrPoint3 A = {x, y, h[j][i]}, B = {x + kCell, y, h[j][i + 1]};
      GrPoint3 C = {x, y - kCell, h[j + 1][i]}, D = {x + kCell, y - kCell, h[j + 1][i + 1]};
      const GrPoint3 t1[3] = {A, B, C}, t2[3] = {C, B, D};
      float          t;
      if (GmCamSweepSphereTriangle(start, r, down, 10000, t1, &t) && t < best)
        best = t;
      if (GmCamSweepSphereTriangle(start, r, down, 10000, t2, &t) && t < best)
        best = t;
    }
  if (best == HUGE_VALF)
    return P;
  return {P.x, P.y, P.z - 10000 + best};
}
