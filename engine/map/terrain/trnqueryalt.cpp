// The altitude queries: the highest point of the ground over a circle's
// disc, on the full-resolution surface (every cell cut along its TR-BL
// diagonal into (TL, TR, BL) and (TR, BR, BL)) or on the triangulation that
// is drawn, and the mean normal of the triangles touched.
#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/map/terrain/trnquery.h"
#include "engine/map/terrain/trnterrain.h"

namespace ITerrain {

// The edges are taken in the order a, b, c, so the corners must run clockwise with y up. A point
// on an edge gives a product of 0 and counts as inside; with the corners in the other order, inner
// points are refused.
bool PointInTriangle(const GrPoint3& a, const GrPoint3& b, const GrPoint3& c, float x, float y) {
  const GrPoint3* v[3] = {&a, &b, &c};
  for (uint32_t i = 0; i < 3; ++i) {
    const GrPoint3& s = *v[i];
    const GrPoint3& e = *v[(i + 1) % 3];
    // z of (edge x (point - start)) must not be positive (clockwise).
    const float ex = e.x - s.x, ey = e.y - s.y, px = x - s.x, py = y - s.y;
    if (ex * py - ey * px > 0)
      return false;
  }
  return true;
}

// The circle is centred on the origin: callers subtract its centre from x and y and leave z as it
// is. Up is -z here, so the highest ground is the smallest z, and the heights are gathered with
// fminf from HUGE_VALF downwards.
TriCircle TriangleCircle(const GrPoint3& a, const GrPoint3& b, const GrPoint3& c, float r, bool wantHeight) {
  const GrPoint3* v[3]    = {&a, &b, &c};
  const double    r2      = (double)r * r;
  float           edgeMin = HUGE_VALF;
  bool            touches = false, cornerIn = false;
  for (uint32_t i = 0; i < 3; ++i) {
    const GrPoint3& p  = *v[i];
    const GrPoint3& q  = *v[(i + 1) % 3];
    const bool      in = (double)p.x * p.x + (double)p.y * p.y < r2;
    const bool      qn = (double)q.x * q.x + (double)q.y * q.y < r2;
    cornerIn |= in;
    // An edge with both ends inside never crosses the circle, so its highest point is one of its
    // ends and the quadratic is not needed.
    if (in && qn) {
      edgeMin = fminf(edgeMin, fminf(p.z, q.z));
      touches = true;
      continue;
    }
    // |P + t D|^2 = r^2 in x and y.
    const double dx = (double)q.x - p.x, dy = (double)q.y - p.y, dz = (double)q.z - p.z;
    const double qa = dx * dx + dy * dy;
    // An edge without length in x and y would make the divisions by 2 * qa below divide by zero.
    if (qa <= 0)
      continue;
    const double qb = 2 * (p.x * dx + p.y * dy), qc = (double)p.x * p.x + (double)p.y * p.y - r2;
    const double disc = qb * qb - 4 * qa * qc;
    if (disc < 0)
      continue;
    const double root = std::sqrt(disc);
    // The roots belong to the whole line; only those in [0, 1] lie on the edge. For P = (-200, 0),
    // Q = (200, 0) and r = 100 they are 0.25 and 0.75, the points x = -100 and x = 100.
    const double t[2] = {(-qb - root) / (2 * qa), (-qb + root) / (2 * qa)};
    for (double s : t)
      if (s >= 0 && s <= 1) {
        edgeMin = fminf(edgeMin, (float)(p.z + s * dz));
        touches = true;
      }
    // The end inside the circle of a crossing edge joins too, so that a
    // corner inside the circle is never lost between two crossing edges.
    if (in || qn) {
      edgeMin = fminf(edgeMin, in ? p.z : q.z);
      touches = true;
    }
  }
  TriCircle out = {false, HUGE_VALF};
  if (!touches) {
    if (cornerIn) {
      out.counts = true;
      out.height = fminf(a.z, fminf(b.z, c.z));
      return out;
    }
    // No edge meets the circle, so the disc lies wholly inside the triangle or wholly outside it,
    // and testing its centre settles which.
    if (!PointInTriangle(a, b, c, 0, 0))
      return out;
  }
  out.counts = true;
  // Callers that only ask whether the triangle is touched stop here, with the height still at
  // HUGE_VALF.
  if (!wantHeight)
    return out;
  float h = edgeMin;
  // The plane (C - B) x (A - B); its lowest z on the circle.
  const double ux = (double)c.x - b.x, uy = (double)c.y - b.y, uz = (double)c.z - b.z;
  const double wx = (double)a.x - b.x, wy = (double)a.y - b.y, wz = (double)a.z - b.z;
  const double nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
  // A level triangle has no slope to follow, and dividing by gl = 0 below would fail; the z of one
  // corner serves for the whole of it.
  if (nx == 0 && ny == 0) {
    h = fminf(h, a.z);
  } else if (nz != 0) {
    // z(x, y) = a.z - (nx (x - a.x) + ny (y - a.y)) / nz falls fastest
    // along g = -(nx, ny) / nz: the lowest z lies at -r g / |g|.
    const double gx = -nx / nz, gy = -ny / nz, gl = std::sqrt(gx * gx + gy * gy);
    // For z = 0.5 x and r = 96, gx is 0.5 and gy is 0, so the point is (-96, 0) and z there is
    // -48.
    const double px = -r * gx / gl, py = -r * gy / gl;
    const double z = a.z + gx * (px - a.x) + gy * (py - a.y);
    // Height is linear over the overlap, so its lowest z is at a corner, at an edge crossing or at
    // this one point of the arc. The point counts only if the triangle holds it; when no edge was
    // touched the whole disc is inside and no test is needed.
    if (!touches || PointInTriangle(a, b, c, (float)px, (float)py))
      h = fminf(h, (float)z);
  }
  out.height = h;
  return out;
}

// Gives a chunk whose triangulation can be walked, or null, on which the callers read the plain
// cells of the same chunk through CellCorners instead.
TrnChunk* QueryChunk(TrnTerrain* terrain, uint32_t cx, uint32_t cy) {
  TrnChunk* c = TrnChunkGridGet(&terrain->chunkGrid, {cx, cy});
  if (!c)
    return nullptr;
  // The wait comes before the fields and the flag are looked at, so the checks below see the
  // record as it stands after the call.
  TrnUpdateWaitChunk(terrain, c, 0);
  // A record whose fields or triangulation do not exist yet is read as
  // full-resolution cells.
  if (!c->m_peakField || !c->m_tree || !c->m_tree->map || c->FlagTest(CHUNK_FLAG_UNTRIANGULATED))
    return nullptr;
  return c;
}

// Gives the world corners of one triangle node. Node corners are stored in 32nds of the box side
// and scaled to cells: in a box of size 8, a stored 16 becomes (16 * 8) >> 5 = 4 cells from the
// box's origin.
void NodeCorners(TrnTerrain* terrain, const TrnChunk* c, uint32_t box, uint32_t node, GrPoint3 out[3]) {
  const TrnBoxInfo& bi = TrnBoxGet(box);
  const TrnTriNode& n  = TrnBoxTables_().node[node];
  for (uint32_t k = 0; k < 3; ++k) {
    const uint32_t x = bi.ox + ((n.v[k][0] * bi.size) >> 5), y = bi.oy + ((n.v[k][1] * bi.size) >> 5);
    // Rows count downwards from the chunk's top left corner, hence the minus on y. The height
    // comes from the sample grid of the whole map, so the chunk's own offset is added first.
    out[k] = {c->m_corner[0] + (float)x * XY_DIST, c->m_corner[1] - (float)y * XY_DIST,
              terrain->mapMgr.heights.At(c->m_coord.x * CHUNK_SIZE + x, c->m_coord.y * CHUNK_SIZE + y)};
  }
}

// Row j counts down from the top edge R.y1. Cell (i, j) also reads the samples i + 1 and j + 1, so
// i and j must stay below the terrain's cell counts.
void CellCorners(TrnTerrain* terrain, uint32_t i, uint32_t j, GrPoint3 out[4]) {
  const MathRect& R  = terrain->rect;
  const float     x0 = R.x0 + (float)i * XY_DIST, x1 = R.x0 + (float)(i + 1) * XY_DIST;
  const float     y1 = R.y1 - (float)j * XY_DIST, y0 = R.y1 - (float)(j + 1) * XY_DIST;
  CTiled2d<float>& h = terrain->mapMgr.heights;
  out[0] = {x0, y1, h.At(i, j)};          // TL
  out[1] = {x1, y1, h.At(i + 1, j)};      // TR
  out[2] = {x0, y0, h.At(i, j + 1)};      // BL
  out[3] = {x1, y0, h.At(i + 1, j + 1)};  // BR
}

}  // namespace ITerrain

using namespace ITerrain;

// Cross product (C - B) x (A - B). For clockwise corners (0, 96), (96, 96) and (0, 0) on level
// ground its z is -9216, so the normal points up, along -z.
GrPoint3 TrnTriangleNormal(const GrPoint3& a, const GrPoint3& b, const GrPoint3& c) {
  const float ux = c.x - b.x, uy = c.y - b.y, uz = c.z - b.z;
  const float wx = a.x - b.x, wy = a.y - b.y, wz = a.z - b.z;
  GrPoint3    n  = {uy * wz - uz * wy, uz * wx - ux * wz, ux * wy - uy * wx};
  float       l  = n.x * n.x + n.y * n.y + n.z * n.z;
  // A triangle without area returns its zero vector as it is, which adds nothing to a sum and
  // avoids the reciprocal root of zero.
  if (!(l > 0))
    return n;
  MathFastRecipSqrt(&l);
  return {n.x * l, n.y * l, n.z * l};
}

namespace {

// One query's input and running result. The height starts at HUGE_VALF and only shrinks, sum
// collects unit normals, and counted is set once a triangle has contributed.
struct AltState {
  float    x, y, r;
  bool     wantHeight, wantNormal;
  float    height;
  GrPoint3 sum;
  bool     counted;
};

// A triangle in world coordinates.
void AddTriangle(AltState* s, const GrPoint3& a, const GrPoint3& b, const GrPoint3& c, bool contribute) {
  // Only x and y move to the circle's centre; z stays in world units, so the height that comes
  // back needs no correction.
  const GrPoint3 ra = {a.x - s->x, a.y - s->y, a.z}, rb = {b.x - s->x, b.y - s->y, b.z},
                 rc = {c.x - s->x, c.y - s->y, c.z};
  const TriCircle t = TriangleCircle(ra, rb, rc, s->r, s->wantHeight && contribute);
  if (!t.counts || !contribute)
    return;
  s->counted = true;
  s->height  = fminf(s->height, t.height);
  if (s->wantNormal) {
    // Each normal has unit length before it is added, so a triangle weighs the same in the mean
    // whether the disc covers it or just grazes it.
    const GrPoint3 n = TrnTriangleNormal(a, b, c);
    s->sum           = {s->sum.x + n.x, s->sum.y + n.y, s->sum.z + n.z};
  }
}

// Both ranges are half open: the x1 and y1 ends are one past the last cell or chunk.
struct CircleRange {
  uint32_t sx0, sy0, sx1, sy1;  // cells
  uint32_t cx0, cy0, cx1, cy1;  // chunks
};

// The cells and chunks under the circle's square, clipped to the terrain;
// false when the square misses it.
bool CircleCells(const TrnTerrain* t, float x, float y, float r, CircleRange* out) {
  const MathRect& R = t->rect;
  const float left = fmaxf(x - r, R.x0), right = fminf(x + r, R.x1);
  const float bottom = fmaxf(y - r, R.y0), top = fminf(y + r, R.y1);
  if (!(left < right) || !(bottom < top))
    return false;
  // With cells of 96 units, a span from 50 to 150 right of the left edge gives floor(0.52) = 0 and
  // ceil(1.56) = 2, so cells 0 and 1. Rows are measured down from R.y1, so the top of the square
  // gives the first row.
  out->sx0 = (uint32_t)std::floor((left - R.x0) / XY_DIST);
  out->sx1 = (uint32_t)std::ceil((right - R.x0) / XY_DIST);
  out->sy0 = (uint32_t)std::floor((R.y1 - top) / XY_DIST);
  out->sy1 = (uint32_t)std::ceil((R.y1 - bottom) / XY_DIST);
  // Rounding up can pass the last cell by one, and CellCorners would then read samples beyond the
  // grid.
  out->sx1 = out->sx1 < t->dims.x ? out->sx1 : t->dims.x;
  out->sy1 = out->sy1 < t->dims.y ? out->sy1 : t->dims.y;
  out->cx0 = out->sx0 / CHUNK_SIZE, out->cy0 = out->sy0 / CHUNK_SIZE;
  // The chunk end is rounded up so that a partly covered chunk is still visited.
  out->cx1 = (out->sx1 + CHUNK_SIZE - 1) / CHUNK_SIZE, out->cy1 = (out->sy1 + CHUNK_SIZE - 1) / CHUNK_SIZE;
  return out->sx0 < out->sx1 && out->sy0 < out->sy1;
}

// Cuts the chunk's cells down to those of the range. Both are half open, so neighbouring chunks
// never add the same cell twice.
void ChunkCells(TrnTerrain* t, AltState* s, const CircleRange& g, uint32_t cx, uint32_t cy) {
  const uint32_t x0 = cx * CHUNK_SIZE > g.sx0 ? cx * CHUNK_SIZE : g.sx0;
  const uint32_t y0 = cy * CHUNK_SIZE > g.sy0 ? cy * CHUNK_SIZE : g.sy0;
  const uint32_t x1 = (cx + 1) * CHUNK_SIZE < g.sx1 ? (cx + 1) * CHUNK_SIZE : g.sx1;
  const uint32_t y1 = (cy + 1) * CHUNK_SIZE < g.sy1 ? (cy + 1) * CHUNK_SIZE : g.sy1;
  for (uint32_t j = y0; j < y1; ++j)
    for (uint32_t i = x0; i < x1; ++i) {
      GrPoint3 q[4];
      CellCorners(t, i, j, q);
      AddTriangle(s, q[0], q[1], q[2], true);
      AddTriangle(s, q[1], q[3], q[2], true);
    }
}

// The ends of a query: the floor of terrain flag 0x01 and the failure
// values.
bool Finish(TrnTerrain* t, AltState* s, float* height, GrPoint3* normal) {
  // The normal is written before the floor is looked at, because the floor replaces it with
  // straight up.
  if (normal) {
    GrPoint3 n = s->sum;
    float    l = n.x * n.x + n.y * n.y + n.z * n.z;
    // Normals that cancel out, or no triangle at all, give a zero vector instead of a scaling by
    // the root of zero.
    if (s->counted && l > 0) {
      MathFastRecipSqrt(&l);
      n = {n.x * l, n.y * l, n.z * l};
    } else {
      n = {0, 0, 0};
    }
    *normal = n;
  }
  // A positive height is ground below level 0. HUGE_VALF passes this test too, so with the flag
  // set a query that found nothing still succeeds at height 0. Without a height pointer the floor
  // is not applied.
  if (height && (t->flags & TERRAIN_FLAG_FLOOR) && s->height > 0) {
    *height = 0;
    if (normal)
      *normal = {0, 0, -1};
    return true;
  }
  if (height)
    *height = s->counted ? s->height : 0;
  return s->counted;
}

bool Refuse(const char* what, float* height, GrPoint3* normal) {
  // Kept across calls, so only the first refusal is logged; later ones just return the failure
  // values.
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(2, "Terrain: %s of a circle that is not finite refused", what);
  }
  if (height)
    *height = 0;
  if (normal)
    *normal = {0, 0, -1};
  return false;
}

// A circle whose square misses the terrain fails at once (the floor of
// flag 0x01 too).
bool Outside(float* height, GrPoint3* normal) {
  if (height)
    *height = 0;
  if (normal)
    *normal = {0, 0, 0};
  return false;
}

bool CircleFinite(const TrnCircle& c) { return Finite(c.x) && Finite(c.y) && Finite(c.radius); }

}  // namespace

// Either output may be null, which also drops the work for it. The cells come straight from the
// height samples, so the result does not depend on how the chunks are triangulated.
bool TerrainQueryAltitude(TrnTerrain* terrain, const TrnCircle& circle, float* height, GrPoint3* normal) {
  ASSERTMSG(terrain, "terrain");
  // This comes before the radius assertion, since a NaN radius would fail that comparison too.
  if (!CircleFinite(circle))
    return Refuse("altitude", height, normal);
  ASSERTMSG(circle.radius >= 0, "circle.radius >= 0");
  // The radius is raised to at least 1, so radius 0 asks for a small disc around the point and not
  // for an empty one.
  AltState s = {circle.x, circle.y, fmaxf(circle.radius, 1.0f), height != nullptr, normal != nullptr,
                HUGE_VALF, {0, 0, 0}, false};
  CircleRange g;
  if (!CircleCells(terrain, s.x, s.y, s.r, &g))
    return Outside(height, normal);
  for (uint32_t cy = g.cy0; cy < g.cy1; ++cy)
    for (uint32_t cx = g.cx0; cx < g.cx1; ++cx)
      ChunkCells(terrain, &s, g, cx, cy);
  return Finish(terrain, &s, height, normal);
}

// Walks two trees with explicit stacks: the quadtree of boxes in each chunk, then the binary tree
// of triangles in each leaf box. Chunks that QueryChunk turns down are read cell by cell into the
// same AltState.
bool TrnQueryAltitudeLod(TrnTerrain* terrain, const TrnCircle& circle, float* height) {
  ASSERTMSG(terrain, "terrainPtr");
  ASSERTMSG(terrain->type == TERRAIN_TYPE_CLIENT, "terrainPtr->type == TERRAIN_TYPE_CLIENT");
  ASSERTMSG(height, "height");
  if (!CircleFinite(circle))
    return Refuse("altitude", height, nullptr);
  ASSERTMSG(circle.radius >= 0, "circle.radius >= 0");
  AltState s = {circle.x, circle.y, fmaxf(circle.radius, 1.0f), true, false, HUGE_VALF, {0, 0, 0}, false};
  const float r2 = s.r * s.r;
  CircleRange g;
  if (!CircleCells(terrain, s.x, s.y, s.r, &g))
    return Outside(height, nullptr);
  {
    uint16_t* boxes = StackGet(TRN_BOXES);
    uint16_t* nodes = StackGet(TRN_NODES);
    for (uint32_t cy = g.cy0; cy < g.cy1; ++cy)
      for (uint32_t cx = g.cx0; cx < g.cx1; ++cx) {
        TrnChunk* c = QueryChunk(terrain, cx, cy);
        if (!c) {
          ChunkCells(terrain, &s, g, cx, cy);
          continue;
        }
        const TrnChunkBox* tree = c->m_tree;
        uint32_t           nb   = 0;
        if (!TrnBoxIsSplit(tree, 0)) {
          boxes[nb++] = 0;
        } else {
          // Children are pushed from 4 down to 1, so child 1 is taken off the stack first.
          for (uint32_t k = 4; k >= 1; --k)
            boxes[nb++] = (uint16_t)k;
        }
        while (nb) {
          const uint32_t    b  = boxes[--nb];
          const TrnBoxInfo& bi = TrnBoxGet(b);
          const float bx0 = c->m_corner[0] + (float)bi.ox * XY_DIST - s.x;
          const float bx1 = bx0 + (float)bi.size * XY_DIST;
          const float by1 = c->m_corner[1] - (float)bi.oy * XY_DIST - s.y;
          const float by0 = by1 - (float)bi.size * XY_DIST;
          const float xs[2] = {bx0, bx1}, ys[2] = {by0, by1};
          uint32_t    inside = 0;
          // Counts the box corners strictly inside the circle. A disc is convex, so four corners
          // inside mean that it covers the whole box.
          for (float px : xs)
            for (float py : ys)
              inside += px * px + py * py < r2;
          // The index is compared first, so that TrnBoxIsSplit is asked only about boxes below
          // TRN_SPLIT_BOXES.
          const bool split = b < TRN_SPLIT_BOXES && TrnBoxIsSplit(tree, b);
          if (inside == 4) {
            // Covered: its highest sample.
            float z;
            if (bi.size == 1) {
              GrPoint3 q[4];
              CellCorners(terrain, cx * CHUNK_SIZE + bi.ox, cy * CHUNK_SIZE + bi.oy, q);
              z = fminf(fminf(q[0].z, q[1].z), fminf(q[2].z, q[3].z));
            } else {
              // The peak field holds an index, not a height; idToXy turns it into a sample offset
              // from the chunk's origin.
              const uint8_t* xy = TrnBoxTables_().idToXy[c->m_peakField[b]];
              z = terrain->mapMgr.heights.At(cx * CHUNK_SIZE + xy[0], cy * CHUNK_SIZE + xy[1]);
            }
            s.height = fminf(s.height, z);
            continue;
          }
          // A large box can hold the circle with no corner inside it, so the circle's square is
          // compared as well. This may keep a box that the disc misses; the triangle tests below
          // sort that out.
          const bool overlaps = bx0 < s.r && bx1 > -s.r && by0 < s.r && by1 > -s.r;
          if (!inside && !overlaps)
            continue;
          if (split) {
            // The children of box b are 4b + 1 to 4b + 4: box 2 has 9 to 12.
            for (uint32_t k = 4; k >= 1; --k)
              boxes[nb++] = (uint16_t)(4 * b + k);
            continue;
          }
          // A leaf: its triangle tree.
          const TrnTriMap m  = TrnBoxTriMap(const_cast<TrnChunkBox*>(tree), b);
          uint32_t        nn = 0;
          // Nodes 0 and 1 are the two root triangles of a box, and node n splits into 2n + 2 and
          // 2n + 3: node 0 into 2 and 3, node 1 into 4 and 5.
          nodes[nn++]        = 1;
          nodes[nn++]        = 0;
          while (nn) {
            const uint32_t n = nodes[--nn];
            GrPoint3       v[3];
            NodeCorners(terrain, c, b, n, v);
            const bool nodeSplit = TrnTriIsSplit(m, n);
            if (nodeSplit) {
              const GrPoint3 ra = {v[0].x - s.x, v[0].y - s.y, v[0].z}, rb = {v[1].x - s.x, v[1].y - s.y, v[1].z},
                             rc = {v[2].x - s.x, v[2].y - s.y, v[2].z};
              // A split node is only tested for contact, without a height. If the circle misses
              // it, its whole subtree is skipped.
              if (TriangleCircle(ra, rb, rc, s.r, false).counts) {
                nodes[nn++] = (uint16_t)(2 * n + 3);
                nodes[nn++] = (uint16_t)(2 * n + 2);
              }
              continue;
            }
            AddTriangle(&s, v[0], v[1], v[2], true);
          }
        }
      }
    StackRelease(nodes);
    StackRelease(boxes);
  }
  return Finish(terrain, &s, height, nullptr);
}
