// Segment intersection: where a segment or ray first crosses the
// full-resolution surface from above, walking the chunks and then the cells
// under the segment in order along it.
#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/map/terrain/trnquery.h"
#include "engine/map/terrain/trnterrain.h"
#include "engine/services/gridwalk.h"

using namespace ITerrain;

namespace {

// Finds where a segment or ray meets the height surface or the floor and reports it as a fraction
// of the segment. TerrainIntersectRay turns its ray into a segment, TerrainIntersectSegment walks
// the chunks under it, HitChunk walks the cells of a chunk, and HitPlane does the arithmetic for
// one plane. The whole segment is handed down unclipped, so a fraction means the same point at
// each level and can be compared directly. Both walks stop at their first hit, so they depend on
// visiting cells in order from a to b.
constexpr float TRN_RAY_MAX = 40000.0f;

struct Seg {
  GrPoint3 a, b, d;
};

// The plane through p0, p1, p2, n = (p2 - p1) x (p0 - p1) (up for the
// terrain's clockwise triangles; not normalised: the tests below need only
// signs and ratios). False for no downward crossing; t otherwise.
bool HitPlane(const Seg& s, const GrPoint3& p0, const GrPoint3& p1, const GrPoint3& p2, float* t) {
  const float ux = p2.x - p1.x, uy = p2.y - p1.y, uz = p2.z - p1.z;
  const float wx = p0.x - p1.x, wy = p0.y - p1.y, wz = p0.z - p1.z;
  const float nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
  const float d  = -(nx * p0.x + ny * p0.y + nz * p0.z);
  if (nx * s.d.x + ny * s.d.y + nz * s.d.z > 0)
    return false;
  // e and f are the ends' signed distances from the plane times the length of n, a factor that
  // cancels in e / (e - f): e = 3 and f = -1 give t = 0.75.
  const float e = nx * s.a.x + ny * s.a.y + nz * s.a.z + d;
  const float f = nx * s.b.x + ny * s.b.y + nz * s.b.z + d;
  // An end exactly on the plane still counts. After this test e == f means that both are zero, a
  // segment lying in the plane, and t = 0 avoids 0 / 0.
  if ((e > 0 && f > 0) || (e < 0 && f < 0))
    return false;
  *t = e == f ? 0 : e / (e - f);
  return *t >= 0;
}

bool HitChunk(TrnTerrain* terrain, const Seg& s, uint32_t cx, uint32_t cy, float* t) {
  const TrnChunkBounds box = TrnMapGetChunkBox(&terrain->mapMgr, terrain->rect, cx, cy);
  const float          sx0 = fminf(s.a.x, s.b.x), sx1 = fmaxf(s.a.x, s.b.x);
  const float          sy0 = fminf(s.a.y, s.b.y), sy1 = fmaxf(s.a.y, s.b.y);
  const float          sz0 = fminf(s.a.z, s.b.z), sz1 = fmaxf(s.a.z, s.b.z);
  if (sx1 < box.x0 || sx0 > box.x1 || sy1 < box.y0 || sy0 > box.y1 || sz1 < box.z0 || sz0 > box.z1)
    return false;
  GridWalker w;
  PartitionWalkerInit(&w, MathRect{box.x0, box.y0, box.x1, box.y1}, CHUNK_SIZE, CHUNK_SIZE);
  const float from[2] = {s.a.x, s.a.y}, to[2] = {s.b.x, s.b.y};
  if (!PartitionWalkerStart(&w, from, to))
    return false;
  CTiled2d<float>& h = terrain->mapMgr.heights;
  do {
    // Rows count downwards from y1, so sample row j lies on the cell's upper edge and j + 1 on its
    // lower one.
    const uint32_t i = cx * CHUNK_SIZE + (uint32_t)w.col, j = cy * CHUNK_SIZE + (uint32_t)w.row;
    const MathRect c = PartitionWalkerGetCell(&w);
    const GrPoint3 tl = {c.x0, c.y1, h.At(i, j)}, tr = {c.x1, c.y1, h.At(i + 1, j)};
    const GrPoint3 bl = {c.x0, c.y0, h.At(i, j + 1)}, br = {c.x1, c.y0, h.At(i + 1, j + 1)};
    float          u;
    if (HitPlane(s, tl, tr, bl, &u)) {
      const float x = s.a.x + u * s.d.x, y = s.a.y + u * s.d.y;
      // The plane is unbounded, so the point must also lie in the triangle. The diagonal runs from
      // bl to tr and this half is on or above it; comparing plain differences works only for
      // square cells.
      if (x >= c.x0 && y <= c.y1 && y - c.y1 >= x - c.x1) {
        *t = u;
        return true;
      }
    }
    if (HitPlane(s, tr, br, bl, &u)) {
      const float x = s.a.x + u * s.d.x, y = s.a.y + u * s.d.y;
      if (x <= c.x1 && y >= c.y0 && y - c.y0 <= x - c.x0) {
        *t = u;
        return true;
      }
    }
  } while (PartitionWalkerStep(&w));
  return false;
}

bool Finite3(const GrPoint3& p) { return Finite(p.x) && Finite(p.y) && Finite(p.z); }

void NotFinite() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(2, "Terrain: intersection of a segment that is not finite refused");
  }
}

}  // namespace

bool TerrainIntersectSegment(TrnTerrain* terrain, const GrPoint3& a, const GrPoint3& b, float* t) {
  ASSERTMSG(terrain, "terrain");
  if (!Finite3(a) || !Finite3(b)) {
    NotFinite();
    *t = 0;
    return false;
  }
  const Seg       s = {a, b, {b.x - a.x, b.y - a.y, b.z - a.z}};
  const MathRect& R = terrain->rect;
  GridWalker      w;
  PartitionWalkerInit(&w, R, (int32_t)terrain->chunks.x, (int32_t)terrain->chunks.y);
  const float from[2] = {a.x, a.y}, to[2] = {b.x, b.y};
  if (!PartitionWalkerStart(&w, from, to))
    return false;
  // The floor z = 0, normal up.
  bool  floorHit = false;
  float floorT   = 0;
  if (terrain->flags & TERRAIN_FLAG_FLOOR) {
    const GrPoint3 p0 = {0, 1, 0}, p1 = {1, 1, 0}, p2 = {0, 0, 0};
    if (HitPlane(s, p0, p1, p2, &floorT)) {
      const float x = a.x + floorT * s.d.x, y = a.y + floorT * s.d.y;
      // The floor plane has no edges either, so a hit counts only inside the terrain's rectangle,
      // its upper bounds excluded.
      floorHit      = x >= R.x0 && x < R.x1 && y >= R.y0 && y < R.y1;
    }
  }
  do {
    float u;
    // The floor wins only when it comes earlier on the segment: floorT = 0.4 against u = 0.6 gives
    // 0.4.
    if (HitChunk(terrain, s, (uint32_t)w.col, (uint32_t)w.row, &u)) {
      *t = floorHit && floorT < u ? floorT : u;
      return true;
    }
  } while (PartitionWalkerStep(&w));
  *t = floorHit ? floorT : 0;
  return floorHit;
}

// On entry distance is the reach, on success the hit, both in multiples of direction's length, so
// they are world distances only for a unit direction. A reach of 100 with t = 0.25 returns 25; on
// false distance keeps its value.
bool TerrainIntersectRay(TrnTerrain* terrain, const GrPoint3& start, const GrPoint3& direction, float* distance) {
  ASSERTMSG(terrain, "terrain");
  if (!Finite3(start) || !Finite3(direction) || !Finite(*distance)) {
    NotFinite();
    return false;
  }
  const float    d   = fminf(*distance, TRN_RAY_MAX);
  const GrPoint3 end = {start.x + d * direction.x, start.y + d * direction.y, start.z + d * direction.z};
  float          t   = 0;
  if (!TerrainIntersectSegment(terrain, start, end, &t))
    return false;
  *distance = t * d;
  return true;
}
