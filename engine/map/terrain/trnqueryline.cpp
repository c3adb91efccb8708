// Line following: a straight 2-D line turned into the 3-D polyline that
// lies on the terrain as it is drawn, walking the current triangulation of
// each chunk triangle by triangle and emitting a vertex wherever the line
// crosses a triangle edge.
#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/map/terrain/trnquery.h"
#include "engine/map/terrain/trnterrain.h"
#include "engine/services/gridwalk.h"

using namespace ITerrain;

namespace {

constexpr uint32_t TRN_LINE_STEPS   = 1000;  // per chunk
constexpr float    TRN_LINE_END2    = 10.0f;  // squared remaining length that ends a walk
constexpr float    TRN_LINE_PARALLEL = 0.0001f;
constexpr float    TRN_LINE_COLLAPSE = 0.1f;

CArray<GrPoint3> s_line;

struct Walk {
  TrnTerrain* t;
  TrnChunk*   c;
  float       x0, y1;  // the chunk's corner
  GrPoint2    p, v;
  uint32_t    box, node;
  uint16_t*   stack;
};

void Corners(const Walk& w, GrPoint3 out[3]) { NodeCorners(w.t, w.c, w.box, w.node, out); }

// The leaf box and the triangle node holding the point (clamped into the
// chunk).
void Find(Walk* w) {
  const GrPoint2 q = {fminf(fmaxf(w->p.x, w->x0), w->x0 + 3072), fminf(fmaxf(w->p.y, w->y1 - 3072), w->y1)};
  const float    cx = q.x - w->x0, cy = w->y1 - q.y;
  const TrnChunkBox* tree = w->c->m_tree;
  uint32_t           box  = 0;
  if (TrnBoxIsSplit(tree, 0)) {
    uint32_t n  = 0;
    bool     found = false;
    for (uint32_t k = 1; k <= 4; ++k)
      w->stack[n++] = (uint16_t)k;
    while (n && !found) {
      const uint32_t    b  = w->stack[--n];
      const TrnBoxInfo& bi = TrnBoxGet(b);
      const float       bx = bi.ox * XY_DIST, by = bi.oy * XY_DIST, s = bi.size * XY_DIST;
      if (!(cx >= bx && cx <= bx + s && cy >= by && cy <= by + s))
        continue;
      if (b < TRN_SPLIT_BOXES && TrnBoxIsSplit(tree, b)) {
        for (uint32_t k = 1; k <= 4; ++k)
          w->stack[n++] = (uint16_t)(4 * b + k);
        continue;
      }
      box = b, found = true;
    }
    ASSERTMSG(found, "found");
  }
  const TrnTriMap m    = TrnBoxTriMap(const_cast<TrnChunkBox*>(tree), box);
  uint32_t        n    = 0;
  uint32_t        node = 0;
  w->stack[n++]        = 0;
  w->stack[n++]        = 1;
  w->box               = box;
  while (n) {
    const uint32_t k = w->stack[--n];
    w->node          = k;
    GrPoint3 v[3];
    Corners(*w, v);
    if (!PointInTriangle(v[0], v[1], v[2], q.x, q.y))
      continue;
    if (TrnTriIsSplit(m, k)) {
      w->stack[n++] = (uint16_t)(2 * k + 3);
      w->stack[n++] = (uint16_t)(2 * k + 2);
      continue;
    }
    node = k;
    break;
  }
  w->node = node;
}

struct Cross {
  bool  counts;
  float tlo, thi;  // line parameters
  float slo, shi;  // the edge parameters of the same two points
};

// The edge a..b against the line p + t v, t in [0, 1].
Cross EdgeCross(const GrPoint3& a, const GrPoint3& b, const GrPoint2& p, const GrPoint2& v) {
  Cross       c  = {false, 0, 0, 0, 0};
  const float ex = b.x - a.x, ey = b.y - a.y, wx = p.x - a.x, wy = p.y - a.y;
  const float det = ex * v.y - ey * v.x;
  if (det != 0) {
    const float s = (wx * v.y - v.x * wy) / det;
    const float t = (ey * wx - ex * wy) / det;
    if (s >= 0 && s <= 1 && t >= 0 && t <= 1)
      c = {true, t, t, s, s};
    return c;
  }
  ASSERTMSG(ex != 0 || ey != 0, "seg1Ray.y");
  const float vv = v.x * v.x + v.y * v.y;
  if (!(vv > 0) || std::fabs(v.x * wy - v.y * wx) / std::sqrt(vv) > TRN_LINE_PARALLEL)
    return c;
  // On the line: the overlap of the edge's span with [0, 1].
  const float t0 = -(wx * v.x + wy * v.y) / vv, t1 = ((b.x - p.x) * v.x + (b.y - p.y) * v.y) / vv;
  const float lo = fmaxf(0, fminf(t0, t1)), hi = fminf(1, fmaxf(t0, t1));
  if (lo > hi)
    return c;
  c = {true, lo, hi, (lo - t0) / (t1 - t0), (hi - t0) / (t1 - t0)};
  return c;
}

GrPoint3 Along(const GrPoint3& a, const GrPoint3& b, float s) {
  return {a.x + s * (b.x - a.x), a.y + s * (b.y - a.y), a.z + s * (b.z - a.z)};
}

// One step; false when the walk in this chunk stops.
bool Step(Walk* w) {
  GrPoint3 v[3];
  Corners(*w, v);
  // Edges in the order C->A, B->C, A->B.
  const uint32_t from[3] = {2, 1, 0}, to[3] = {0, 2, 1};
  int            entry = -1, exit = -1;
  Cross          cr[3];
  for (uint32_t k = 0; k < 3; ++k) {
    cr[k] = EdgeCross(v[from[k]], v[to[k]], w->p, w->v);
    if (!cr[k].counts)
      continue;
    if (entry < 0 || cr[k].tlo < cr[entry].tlo)
      entry = (int)k;
    if (exit < 0 || cr[k].thi > cr[exit].thi)
      exit = (int)k;
  }
  if (entry < 0) {
    // The line ends in this triangle: the end on the triangle's plane.
    const GrPoint2 e = {w->p.x + w->v.x, w->p.y + w->v.y};
    float          n[3];
    const float    u[3] = {v[1].x - v[0].x, v[1].y - v[0].y, v[1].z - v[0].z};
    const float    q[3] = {v[2].x - v[1].x, v[2].y - v[1].y, v[2].z - v[1].z};
    n[0] = u[1] * q[2] - u[2] * q[1], n[1] = u[2] * q[0] - u[0] * q[2], n[2] = u[0] * q[1] - u[1] * q[0];
    Vec3NormalizeInPlace(n);
    const float d = n[0] * v[0].x + n[1] * v[0].y + n[2] * v[0].z;
    s_line.Add(GrPoint3{e.x, e.y, n[2] != 0 ? -(n[0] * e.x + n[1] * e.y - d) / n[2] : v[0].z});
    w->p = e, w->v = {0, 0};
    return false;
  }
  s_line.Add(Along(v[from[entry]], v[to[entry]], cr[entry].slo));
  const float rest = 1 - cr[exit].thi;
  if (rest * rest * (w->v.x * w->v.x + w->v.y * w->v.y) < TRN_LINE_END2) {
    // The line ends on the exit edge (along it, or on it) or just past it:
    // the exit is its last vertex.
    s_line.Add(Along(v[from[exit]], v[to[exit]], cr[exit].shi));
    w->p = {w->p.x + w->v.x, w->p.y + w->v.y};
    w->v = {0, 0};
    return false;
  }
  // The exit on the line (for an edge that runs against the line its far
  // end lies behind: the walk would go back and stop short of the end).
  const float f = 1 - cr[exit].thi;
  w->p          = {w->p.x + cr[exit].thi * w->v.x, w->p.y + cr[exit].thi * w->v.y};
  w->v             = {w->v.x * f, w->v.y * f};
  // One unit on, past the edge.
  float l = w->v.x * w->v.x + w->v.y * w->v.y;
  if (l > 0) {
    MathFastRecipSqrt(&l);
    const GrPoint2 unit = {w->v.x * l, w->v.y * l};
    w->p = {w->p.x + unit.x, w->p.y + unit.y};
    w->v = {w->v.x - unit.x, w->v.y - unit.y};
  }
  if (w->p.x < w->x0 || w->p.x > w->x0 + 3072 || w->p.y < w->y1 - 3072 || w->p.y > w->y1)
    return false;
  // The triangle holding the point one unit on; where that is the same one
  // (the line left it only at a corner or along an edge), the walk goes on
  // in it, so that the line's end is still reached and emitted.
  Find(w);
  return true;
}

void Flat(const GrPoint2& from, const GrPoint2& to, CArray<GrPoint3>* out) {
  if (out->Count() >= 2)
    return;
  out->Clear();
  out->Add(GrPoint3{from.x, from.y, 0});
  out->Add(GrPoint3{to.x, to.y, 0});
}

}  // namespace

bool TerrainFollowLine(TrnTerrain* terrain, const GrPoint2& from, const GrPoint2& to, CArray<GrPoint3>* out) {
  ASSERTMSG(terrain, "terrainPtr");
  ASSERTMSG(terrain->type == TERRAIN_TYPE_CLIENT, "terrainPtr->type == TERRAIN_TYPE_CLIENT");
  ASSERTMSG(out, "lineVertices");
  if (!Finite(from.x) || !Finite(from.y) || !Finite(to.x) || !Finite(to.y)) {
    static bool s_logged;
    if (!s_logged) {
      s_logged = true;
      LogMsg(2, "Terrain: line following of a line that is not finite refused");
    }
    Flat(from, to, out);
    return false;
  }
  const MathRect& R = terrain->rect;
  GridWalker      g;
  PartitionWalkerInit(&g, R, (int32_t)terrain->chunks.x, (int32_t)terrain->chunks.y);
  const float a[2] = {from.x, from.y}, b[2] = {to.x, to.y};
  if (!PartitionWalkerStart(&g, a, b)) {
    Flat(from, to, out);
    return false;
  }
  // The line's end inside the terrain: beyond it nothing is walked, and a
  // far end would only cost precision.
  GrPoint2    end = to;
  const float d[2] = {to.x - from.x, to.y - from.y}, lo[2] = {R.x0, R.y0}, hi[2] = {R.x1, R.y1};
  float       t1   = 1;
  for (uint32_t k = 0; k < 2; ++k)
    if (d[k] != 0)
      t1 = fminf(t1, fmaxf((lo[k] - a[k]) / d[k], (hi[k] - a[k]) / d[k]));
  if (t1 < 1)
    end = {a[0] + t1 * d[0], a[1] + t1 * d[1]};
  Walk w  = {};
  w.t     = terrain;
  w.p     = {g.pos[0], g.pos[1]};
  float z = 0;
  if (!TrnQueryAltitudeLod(terrain, TrnCircle{w.p.x, w.p.y, 0}, &z))
    z = 0;
  s_line.Clear();
  s_line.Add(GrPoint3{w.p.x, w.p.y, z});
  w.stack = StackGet(TRN_BOXES > TRN_NODES ? TRN_BOXES : TRN_NODES);
  do {
    ASSERTMSG((uint32_t)g.col < terrain->chunkGrid.m_gridDims.x, "coord.x < m_gridDims.x");
    ASSERTMSG((uint32_t)g.row < terrain->chunkGrid.m_gridDims.y, "coord.y < m_gridDims.y");
    w.c = QueryChunk(terrain, (uint32_t)g.col, (uint32_t)g.row);
    if (!w.c)
      continue;
    w.x0 = w.c->m_corner[0], w.y1 = w.c->m_corner[1];
    // A point left behind in a chunk passed over starts again where the
    // line enters this one; the rest of the line runs to its end.
    if (w.p.x < w.x0 || w.p.x > w.x0 + 3072 || w.p.y < w.y1 - 3072 || w.p.y > w.y1)
      w.p = {g.pos[0], g.pos[1]};
    w.v = {end.x - w.p.x, end.y - w.p.y};
    Find(&w);
    uint32_t steps = 0;
    while (w.v.x * w.v.x + w.v.y * w.v.y >= TRN_LINE_END2 && Step(&w))
      if (++steps >= TRN_LINE_STEPS) {
        // Ties can send the walk back and forth: the next chunk goes on.
        static bool s_logged;
        if (!s_logged) {
          s_logged = true;
          LogMsg(2, "Terrain: line following left chunk (%u, %u) after %u steps", g.col, g.row, steps);
        }
        break;
      }
  } while (PartitionWalkerStep(&g));
  StackRelease(w.stack);
  const uint32_t n = s_line.Count();
  for (uint32_t i = 0; i < n; ++i) {
    const GrPoint3& p = s_line[i];
    if (n > 2 && i + 1 < n) {
      const GrPoint3& q = s_line[i + 1];
      if (!(std::fabs(p.x - q.x) > TRN_LINE_COLLAPSE || std::fabs(p.y - q.y) > TRN_LINE_COLLAPSE ||
            std::fabs(p.z - q.z) > TRN_LINE_COLLAPSE))
        continue;
    }
    out->Add(p);
  }
  Flat(from, to, out);
  return true;
}

void TrnQueryFreeLineScratch() {
  CArray<GrPoint3> none;
  s_line.Swap(&none);
}
