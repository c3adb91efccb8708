// Geometry and normal queries: the triangles of the chunks in use under a
// circle or a quadrilateral, as a geoset that is made again only when the
// triangles change; the normal under a point and averaged over a circle.
#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "base/rtl/hashbytes.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "engine/map/terrain/trnquery.h"
#include "engine/map/terrain/trnterrain.h"

using namespace ITerrain;

namespace {

// Corners of the triangles found, three in a row for each. The list is shared by all geometry
// queries and outlives each of them until the next Begin, so only one query can use it at a time.
CArray<GrPoint3> s_tris;
bool             s_full;  // the list reached its limit in this query

struct Shape {
  // Circle (quad false): centre and radius; quad: the four corners.
  bool     quad;
  float    x, y, r;
  TrnQuad  q;
  MathRect bounds;  // the bounding square or rectangle
};

// True when the point is strictly right of all four edges, so the quadrilateral must be convex
// with its corners clockwise, y up. A point on an edge is outside.
bool InQuad(const TrnQuad& q, float x, float y) {
  for (uint32_t i = 0; i < 4; ++i) {
    const GrPoint2& a = q.p[i];
    const GrPoint2& b = q.p[(i + 1) & 3];
    if (!((b.y - a.y) * (x - a.x) > (y - a.y) * (b.x - a.x)))
      return false;
  }
  return true;
}

// The segment p + t d, t in [0, 1], keeps a part inside the closed box.
bool SegmentInBox(const GrPoint2& p, const GrPoint2& q, float x0, float y0, float x1, float y1) {
  float       t0 = 0, t1 = 1;
  const float d[2] = {q.x - p.x, q.y - p.y}, o[2] = {p.x, p.y}, lo[2] = {x0, y0}, hi[2] = {x1, y1};
  for (uint32_t k = 0; k < 2; ++k) {
    // A segment parallel to this pair of sides has no crossing to divide for; it is either between
    // them for its whole length or never.
    if (d[k] == 0) {
      if (o[k] < lo[k] || o[k] > hi[k])
        return false;
      continue;
    }
    // Where the line enters and leaves this pair of sides; the range left over from both axes is
    // the part in the box. From x = 0 to 4 against sides at 1 and 3, t runs from 0.25 to 0.75.
    float a = (lo[k] - o[k]) / d[k], b = (hi[k] - o[k]) / d[k];
    if (a > b) {
      const float s = a;
      a = b, b = s;
    }
    t0 = fmaxf(t0, a), t1 = fminf(t1, b);
    // Equal ends are kept, so touching the box at a single point counts.
    if (t0 > t1)
      return false;
  }
  return true;
}

// The square {x0, y0, x1, y1} (world) is kept.
bool BoxKept(const Shape& s, float x0, float y0, float x1, float y1) {
  if (!s.quad) {
    if (s.r == 0)
      return s.x >= x0 && s.x <= x1 && s.y >= y0 && s.y <= y1;
    // This tests the circle's bounding square, so a box near the square's corner is kept even if
    // the disc misses it. A box that only shares a side with the square is dropped.
    return x0 < s.bounds.x1 && x1 > s.bounds.x0 && y0 < s.bounds.y1 && y1 > s.bounds.y0;
  }
  for (uint32_t i = 0; i < 4; ++i)
    if (SegmentInBox(s.q.p[i], s.q.p[(i + 1) & 3], x0, y0, x1, y1))
      return true;
  // No edge reaches the box, so it lies wholly inside the quadrilateral or wholly outside, and one
  // corner decides. A quadrilateral inside the box was already caught by its edges.
  return InQuad(s.q, x1, y1);
}

// A circle is left to TriangleCircle. For a quadrilateral any crossing pair of edges is enough;
// without one, the shapes meet only if one holds the other, so a single corner of each is tested
// at the end.
bool TriangleMeets(const Shape& s, const GrPoint3 v[3]) {
  if (!s.quad) {
    const GrPoint3 a = {v[0].x - s.x, v[0].y - s.y, v[0].z}, b = {v[1].x - s.x, v[1].y - s.y, v[1].z},
                   c = {v[2].x - s.x, v[2].y - s.y, v[2].z};
    return TriangleCircle(a, b, c, s.r, false).counts;
  }
  for (uint32_t i = 0; i < 4; ++i) {
    const float p[2] = {s.q.p[i].x, s.q.p[i].y};
    const float d[2] = {s.q.p[(i + 1) & 3].x - p[0], s.q.p[(i + 1) & 3].y - p[1]};
    for (uint32_t k = 0; k < 3; ++k) {
      const float e0[2] = {v[k].x, v[k].y};
      const float e[2]  = {v[(k + 1) % 3].x - e0[0], v[(k + 1) % 3].y - e0[1]};
      // Both segments are passed as a start and a direction, not as two end points.
      if (MathSegmentsIntersect(p, d, e0, e))
        return true;
    }
  }
  return PointInTriangle(v[0], v[1], v[2], s.q.p[0].x, s.q.p[0].y) || InQuad(s.q, v[0].x, v[0].y);
}

// Takes whole triangles or none, so the number of points stays a multiple of three.
void Append(const GrPoint3& a, const GrPoint3& b, const GrPoint3& c) {
  if (s_tris.Count() >= 3 * TRN_GEO_MAX_TRIANGLES) {
    if (!s_full) {
      static bool s_logged;
      if (!s_logged) {
        s_logged = true;
        LogMsg(2, "Terrain: more than %u triangles under a shape; the first are kept", TRN_GEO_MAX_TRIANGLES);
      }
    }
    // Collect reads this flag to stop visiting further chunks.
    s_full = true;
    return;
  }
  s_tris.Add(a), s_tris.Add(b), s_tris.Add(c);
}

// Goes through all cells of the chunk. BoxKept is the only test a cell gets, so both of its
// triangles are added even when the shape reaches just one.
void ChunkCells(TrnTerrain* t, const Shape& s, uint32_t cx, uint32_t cy) {
  for (uint32_t j = cy * CHUNK_SIZE; j < (cy + 1) * CHUNK_SIZE; ++j)
    for (uint32_t i = cx * CHUNK_SIZE; i < (cx + 1) * CHUNK_SIZE; ++i) {
      GrPoint3 q[4];
      CellCorners(t, i, j, q);
      if (!BoxKept(s, q[0].x, q[3].y, q[3].x, q[0].y))
        continue;
      Append(q[0], q[1], q[2]);
      Append(q[3], q[1], q[2]);
    }
}

// The stacks belong to Collect, are empty on entry and are empty again on return, which lets every
// chunk reuse them. The visiting order is fixed, so the same shape over the same trees lists its
// triangles in the same order, as the hash in Result needs.
void ChunkBoxes(TrnTerrain* t, TrnChunk* c, const Shape& s, uint16_t* boxes, uint16_t* nodes) {
  const TrnChunkBox* tree = c->m_tree;
  uint32_t           nb   = 0;
  if (!TrnBoxIsSplit(tree, 0))
    boxes[nb++] = 0;
  else
    for (uint32_t k = 4; k >= 1; --k)
      boxes[nb++] = (uint16_t)k;
  while (nb) {
    const uint32_t    b  = boxes[--nb];
    const TrnBoxInfo& bi = TrnBoxGet(b);
    const float       x0 = c->m_corner[0] + (float)bi.ox * XY_DIST, x1 = x0 + (float)bi.size * XY_DIST;
    const float       y1 = c->m_corner[1] - (float)bi.oy * XY_DIST, y0 = y1 - (float)bi.size * XY_DIST;
    if (!BoxKept(s, x0, y0, x1, y1))
      continue;
    // Only boxes below TRN_SPLIT_BOXES are asked whether they are split; the others are leaves.
    if (b < TRN_SPLIT_BOXES && TrnBoxIsSplit(tree, b)) {
      for (uint32_t k = 4; k >= 1; --k)
        boxes[nb++] = (uint16_t)(4 * b + k);
      continue;
    }
    const TrnTriMap m  = TrnBoxTriMap(const_cast<TrnChunkBox*>(tree), b);
    uint32_t        nn = 0;
    nodes[nn++]        = 1;
    nodes[nn++]        = 0;
    while (nn) {
      const uint32_t n = nodes[--nn];
      GrPoint3       v[3];
      NodeCorners(t, c, b, n, v);
      // Split nodes and leaves are both tested, so a triangle clear of the shape takes its whole
      // subtree with it.
      if (!TriangleMeets(s, v))
        continue;
      if (TrnTriIsSplit(m, n)) {
        nodes[nn++] = (uint16_t)(2 * n + 3);
        nodes[nn++] = (uint16_t)(2 * n + 2);
      } else {
        Append(v[0], v[1], v[2]);
      }
    }
  }
}

void Collect(TrnTerrain* t, const Shape& s) {
  const MathRect& R  = t->rect;
  const MathRect  W  = TrnRectIntersect(s.bounds, R);
  if (!(W.x0 < W.x1) || !(W.y0 < W.y1))
    return;
  // The far ends are rounded up to be exclusive: an edge 3100 units from the left gives ceil(1.01)
  // = 2, so chunks 0 and 1.
  const float    fx1 = std::ceil((W.x1 - R.x0) / 3072.0f), fy1 = std::ceil((R.y1 - W.y0) / 3072.0f);
  uint32_t       cx0 = (uint32_t)std::floor((W.x0 - R.x0) / 3072.0f);
  uint32_t       cy0 = (uint32_t)std::floor((R.y1 - W.y1) / 3072.0f);
  uint32_t       cx1 = (uint32_t)fx1, cy1 = (uint32_t)fy1;
  const TrnChunkRect& a = t->updateMgr.m_rect;
  // Only chunks inside the update manager's rectangle are read; the part of the shape beyond it
  // yields no triangles.
  cx0 = cx0 > a.x0 ? cx0 : a.x0, cy0 = cy0 > a.y0 ? cy0 : a.y0;
  cx1 = cx1 < a.x1 ? cx1 : a.x1, cy1 = cy1 < a.y1 ? cy1 : a.y1;
  // Nothing is left, and returning here comes before the stacks are taken, so there is nothing to
  // release.
  if (cx0 >= cx1 || cy0 >= cy1)
    return;
  uint16_t* boxes = StackGet(TRN_BOXES);
  uint16_t* nodes = StackGet(TRN_NODES);
  for (uint32_t cy = cy0; cy < cy1 && !s_full; ++cy)
    for (uint32_t cx = cx0; cx < cx1 && !s_full; ++cx) {
      TrnChunk* c = QueryChunk(t, cx, cy);
      if (c)
        ChunkBoxes(t, c, s, boxes, nodes);
      else
        ChunkCells(t, s, cx, cy);
    }
  StackRelease(nodes);
  StackRelease(boxes);
}

// The geoset and hash are both input and output: the caller passes back what the last call left,
// and the geoset is replaced only if the triangles differ.
void Result(HGrGeoset* geoset, uint32_t* hash, bool* changed) {
  const uint32_t n = s_tris.Count();
  // An empty list drops the old geoset and reports a change each time, even if there was none
  // before.
  if (!n) {
    *hash = 0;
    HandleRelease(*geoset);
    *geoset  = nullptr;
    *changed = true;
    return;
  }
  const uint32_t h = HashBytes(s_tris.Ptr(), s_tris.Bytes()) ^ n;
  // Equal hashes are taken as equal triangles. The geoset is checked too, so that a matching hash
  // without a geoset still builds one.
  if (h == *hash && *geoset) {
    *changed = false;
    return;
  }
  *hash = h;
  HandleRelease(*geoset);
  // One index more than there are points, because TrnGeoIndexList writes an extra entry for an odd
  // count.
  uint16_t* indices = static_cast<uint16_t*>(ALLOC((n + 1) * sizeof(uint16_t)));
  TrnGeoIndexList(n, indices);
  *geoset = GrGeosetCreate(n, GR_FVF_POSITION, s_tris.Ptr(), n, indices, 0);
  FREE(indices);
  *changed = true;
}

// Must run before anything is collected. It also runs for a shape that is then refused, so Result
// finds an empty list and not the triangles of the previous query.
void Begin(TrnTerrain* terrain) {
  ASSERTMSG(terrain, "terrainPtr");
  ASSERTMSG(terrain->type == TERRAIN_TYPE_CLIENT, "terrainPtr->type == TERRAIN_TYPE_CLIENT");
  s_tris.Clear();
  s_full = false;
}

void NotFinite(const char* what) {
  // One flag for all the callers: after the first refusal of any kind, the others are not logged.
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(2, "Terrain: %s that is not finite refused", what);
  }
}

}  // namespace

// Rectangles that do not meet give a result with x0 > x1 or y0 > y1, so callers must check it
// before use.
MathRect TrnRectIntersect(const MathRect& a, const MathRect& b) {
  return {fmaxf(a.x0, b.x0), fmaxf(a.y0, b.y0), fminf(a.x1, b.x1), fminf(a.y1, b.y1)};
}

void TrnGeoIndexList(uint32_t count, uint16_t* indices) {
  ASSERTMSG(count, "count");
  ASSERTMSG(count < 16 * 1024, "count < 16 * 1024");
  for (uint32_t i = 0; i < count; ++i)
    indices[i] = (uint16_t)i;
  // An odd count is padded to an even number of entries: 3 points give 0, 1, 2, 3. The buffer must
  // have room for count + 1.
  if (count & 1)
    indices[count] = (uint16_t)count;
}

// This is the live list, not a copy: the next geometry query or TrnQueryFreeScratch changes it
// under the caller.
const CArray<GrPoint3>& TrnGeoLastTriangles() { return s_tris; }

// A refused circle or a radius of 0 or less collects nothing, but Result still runs and so
// releases the caller's old geoset.
void TerrainQueryGeoCircle(TrnTerrain* terrain, const TrnCircle& circle, HGrGeoset* geoset, uint32_t* hash,
                           bool* changed) {
  Begin(terrain);
  if (!Finite(circle.x) || !Finite(circle.y) || !Finite(circle.radius))
    NotFinite("geometry circle");
  else if (circle.radius > 0) {
    Shape s  = {};
    s.x      = circle.x, s.y = circle.y, s.r = circle.radius;
    s.bounds = {s.x - s.r, s.y - s.r, s.x + s.r, s.y + s.r};
    Collect(terrain, s);
  }
  Result(geoset, hash, changed);
}

void TerrainQueryGeoQuad(TrnTerrain* terrain, const TrnQuad& quad, HGrGeoset* geoset, uint32_t* hash,
                         bool* changed) {
  Begin(terrain);
  bool finite = true;
  for (const GrPoint2& p : quad.p)
    finite &= Finite(p.x) && Finite(p.y);
  if (!finite) {
    NotFinite("geometry quadrilateral");
  } else {
    Shape s  = {};
    s.quad   = true;
    s.q      = quad;
    // The bounds start as the first corner alone and grow with each corner, so they need no
    // special starting values.
    s.bounds = {quad.p[0].x, quad.p[0].y, quad.p[0].x, quad.p[0].y};
    for (const GrPoint2& p : quad.p)
      s.bounds = {fminf(s.bounds.x0, p.x), fminf(s.bounds.y0, p.y), fmaxf(s.bounds.x1, p.x),
                  fmaxf(s.bounds.y1, p.y)};
    Collect(terrain, s);
  }
  Result(geoset, hash, changed);
}

void TerrainQueryPointNormal(TrnTerrain* terrain, const GrPoint2& p, GrPoint3* normal) {
  ASSERTMSG(terrain, "terrainPtr");
  ASSERTMSG(terrain->type == TERRAIN_TYPE_CLIENT, "terrainPtr->type == TERRAIN_TYPE_CLIENT");
  *normal           = {0, 0, -1};
  const MathRect& R = terrain->rect;
  // Off the terrain (NaN too): up.
  if (!(p.x >= R.x0 && p.x <= R.x1 && p.y >= R.y0 && p.y <= R.y1))
    return;
  const float fi = std::floor((p.x - R.x0) / XY_DIST), fj = std::floor((R.y1 - p.y) / XY_DIST);
  uint32_t    i  = fi < 0 ? 0 : (uint32_t)fi, j = fj < 0 ? 0 : (uint32_t)fj;
  // A point on the far edge is still on the terrain but gives an index equal to the cell count; it
  // is read from the last cell.
  i              = i < terrain->dims.x ? i : terrain->dims.x - 1;
  j              = j < terrain->dims.y ? j : terrain->dims.y - 1;
  // Distances from the cell's left and top sides, each normally between 0 and 96.
  const float u = p.x - (R.x0 + (float)i * XY_DIST), v = (R.y1 - (float)j * XY_DIST) - p.y;
  CTiled2d<float>& h   = terrain->mapMgr.heights;
  const float      h00 = h.At(i, j), h10 = h.At(i + 1, j), h01 = h.At(i, j + 1), h11 = h.At(i + 1, j + 1);
  // The cell's triangles meet on its TR-BL diagonal: (TR, BR, BL) lies
  // where u + v > 96.
  float n[3];
  // The same cross product as in TrnTriangleNormal, with its zero terms left out; a point on the
  // diagonal uses (TL, TR, BL). If z grows by 96 from TL to TR and not along y, the vector is
  // (9216, 0, -9216), a slope of 45 degrees.
  if (u + v > XY_DIST)
    n[0] = 96 * (h11 - h01), n[1] = 96 * (h10 - h11), n[2] = -9216;
  else
    n[0] = 96 * (h10 - h00), n[1] = 96 * (h00 - h01), n[2] = -9216;
  Vec3NormalizeInPlace(n);
  *normal = {n[0], n[1], n[2]};
}

void TerrainQueryNormal(TrnTerrain* terrain, const TrnCircle& c, GrPoint3* normal) {
  ASSERTMSG(terrain, "terrainPtr");
  ASSERTMSG(terrain->type == TERRAIN_TYPE_CLIENT, "terrainPtr->type == TERRAIN_TYPE_CLIENT");
  *normal = {0, 0, -1};
  if (!Finite(c.x) || !Finite(c.y) || !Finite(c.radius)) {
    NotFinite("normal circle");
    return;
  }
  ASSERTMSG(c.radius >= 0, "circle.radius >= 0");
  // A circle smaller than a cell can fall between the samples and hold none, so the normal at its
  // centre is used.
  if (c.radius < 96) {
    TerrainQueryPointNormal(terrain, GrPoint2{c.x, c.y}, normal);
    return;
  }
  const MathRect& R = terrain->rect;
  const MathRect  b = TrnRectIntersect({c.x - c.radius, c.y - c.radius, c.x + c.radius, c.y + c.radius}, R);
  // A circle off the terrain: up.
  if (!(b.x0 < b.x1) || !(b.y0 < b.y1))
    return;
  uint32_t x0 = (uint32_t)std::floor((b.x0 - R.x0) / XY_DIST), x1 = (uint32_t)std::ceil((b.x1 - R.x0) / XY_DIST);
  uint32_t y0 = (uint32_t)std::floor((R.y1 - b.y1) / XY_DIST), y1 = (uint32_t)std::ceil((R.y1 - b.y0) / XY_DIST);
  // The loop reads the neighbours on all four sides of each sample, so the outermost samples are
  // left out.
  x0 = x0 ? x0 : 1, y0 = y0 ? y0 : 1;
  x1 = x1 < terrain->dims.x ? x1 : terrain->dims.x - 1;
  y1 = y1 < terrain->dims.y ? y1 : terrain->dims.y - 1;
  // Nothing but border samples lay under the circle, so the point normal stands in for the mean.
  if (x0 >= x1 || y0 >= y1) {
    TerrainQueryPointNormal(terrain, GrPoint2{c.x, c.y}, normal);
    return;
  }
  CTiled2d<float>& h    = terrain->mapMgr.heights;
  const float      inv  = 1.0f / (c.radius * c.radius);
  float            s[3] = {0, 0, 0};
  for (uint32_t j = y0; j < y1; ++j)
    for (uint32_t i = x0; i < x1; ++i) {
      const float dx = R.x0 + (float)i * XY_DIST - c.x, dy = R.y1 - (float)j * XY_DIST - c.y;
      // The weight is 1 at the centre and falls to 0 on the circle: at 96 units with radius 192 it
      // is 1 - 0.25 = 0.75. Samples outside come out negative and are skipped.
      const float w  = 1 - (dx * dx + dy * dy) * inv;
      if (!(w >= 0))
        continue;
      const float z = h.At(i, j);
      const float dR = h.At(i + 1, j) - z, dL = h.At(i - 1, j) - z, dU = h.At(i, j - 1) - z, dD = h.At(i, j + 1) - z;
      // z cancels in dR - dL, leaving the difference between the two neighbours, 192 units apart;
      // -36864 is -(192 * 192). If z grows by 96 per cell along x, the x part is 192 * 192 and the
      // slope 45 degrees.
      float       n[3] = {192 * (dR - dL), 192 * (dU - dD), -36864.0f};
      float       l    = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
      MathFastRecipSqrt(&l);
      // Scaled to unit length before weighting, so steep ground does not pull harder on the mean
      // than level ground.
      s[0] += w * n[0] * l, s[1] += w * n[1] * l, s[2] += w * n[2] * l;
    }
  float l = s[0] * s[0] + s[1] * s[1] + s[2] * s[2];
  // With nothing to average, the upward normal written at the start remains.
  if (!(l > 0))
    return;
  MathFastRecipSqrt(&l);
  *normal = {s[0] * l, s[1] * l, s[2] * l};
}

void TrnQueryFreeScratch() {
  CArray<GrPoint3> none;
  // Swapping with an empty local array hands the storage to that local, which goes out of scope at
  // the end; the shared list is left empty and ready for the next query.
  s_tris.Swap(&none);
  TrnQueryFreeLineScratch();
}
