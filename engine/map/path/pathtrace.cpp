// Terrain walkable-area tracing: every height-field cell split into two
// triangles classed by slope, the walkable ones flooded from the start
// points, the flooded area's boundary traced into clockwise outlines, each
// simplified (convex corners cut, sharp corners softened) and appended as
// path map 0's segments in a fixed shuffled order.
#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <tuple>

#include "base/rtl/log.h"
#include "base/rtl/rand.h"
#include "engine/map/path/pathbuildint.h"
#include "engine/services/gridwalk.h"

namespace {

constexpr float    kCell     = 96.0f;
constexpr uint32_t kBlocked  = 1;
constexpr uint32_t kSteep    = 2;
constexpr uint32_t kFlooded  = 4;
constexpr uint32_t kMarked   = 0x10;  // a start point's or portal line's cell
constexpr uint32_t kNearMark = 0x20;  // within two cells of one

struct Triangle {
  float    angle;
  uint32_t flags;
};

// Cell (col, row) holds triangle 2 * (row * cols + col), its upper left half, and the next index,
// its lower right half. With 7 columns, cell (3, 2) has 34 and 35.
struct Grid {
  int32_t               cols = 0, rows = 0, across = 0;  // across: triangles a row
  float                 x0 = 0, y1 = 0;
  std::vector<Triangle> tri;
  MathRect              rect;
};

struct Vertex {
  float    x, y;
  uint32_t flags;
};

// The walk over the cells a line passes through.
template <class F>
void WalkCells(const Grid& g, float ax, float ay, float bx, float by, F visit) {
  GridWalker w;
  PartitionWalkerInit(&w, g.rect, g.cols, g.rows);
  const float from[2] = {ax, ay}, to[2] = {bx, by};
  if (!PartitionWalkerStart(&w, from, to))
    return;
  do {
    if (w.col >= 0 && w.col < g.cols && w.row >= 0 && w.row < g.rows && !visit(w.col, w.row))
      return;
  } while (PartitionWalkerStep(&w));
}

// The cell's own flags are replaced, which makes a blocked or steep cell walkable, while its
// neighbours keep their class. So this must run after the slopes are classed.
void MarkCell(Grid* g, int32_t col, int32_t row) {
  for (int32_t j = std::max(0, row - 2); j <= std::min(g->rows - 1, row + 2); ++j)
    for (int32_t i = std::max(0, col - 2); i <= std::min(g->cols - 1, col + 2); ++i) {
      g->tri[2 * (j * g->cols + i)].flags |= kNearMark;
      g->tri[2 * (j * g->cols + i) + 1].flags |= kNearMark;
    }
  g->tri[2 * (row * g->cols + col)].flags     = kMarked | kNearMark;
  g->tri[2 * (row * g->cols + col) + 1].flags = kMarked | kNearMark;
}

// The triangle's slope angle from its corners, as the plane through them
// gives its unit normal.
float SlopeAngle(const float p0[3], const float p1[3], const float p2[3]) {
  // Flat ground gives n = (0, 0, -9216), so -n[2] * k is about 1 and the angle about 0. The clamp
  // is needed because the fast root is approximate and acosf gives NaN beyond 1.
  const float a[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
  const float b[3] = {p0[0] - p1[0], p0[1] - p1[1], p0[2] - p1[2]};
  const float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  float       k    = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
  if (!(k > 0.0f))
    return 0.0f;
  MathFastRecipSqrt(&k);
  const float c = std::clamp(-n[2] * k, -1.0f, 1.0f);
  return acosf(c);
}

// Boundary edges by their grid-vertex ends, in creation order.
struct Edge {
  int32_t  x0, y0, x1, y1;
  // 0 top, 1 bottom, 2 left, 3 right, 4 the diagonal of a lower right triangle, 5 that of an upper
  // left one; it picks the row in the tables below.
  uint32_t kind;
  int32_t  tri;
  bool     live;
};
using EdgeKey = std::tuple<int32_t, int32_t, int32_t, int32_t>;

// Rows are edge kinds, columns the number of triangles turned past at the edge's end vertex. The
// entries are the next edge's direction in grid vertices, y downwards; kNext gives its kind.
const int32_t kDx[6][5]   = {{-1, 0, 1, 1, 0}, {1, 0, -1, -1, 0}, {1, 1, 0, -1, -1},
                             {-1, -1, 0, 1, 1}, {0, 1, 1, 0, -1}, {0, -1, -1, 0, 1}};
const int32_t kDy[6][5]   = {{1, 1, 0, -1, -1}, {-1, -1, 0, 1, 1}, {0, -1, -1, 0, 1},
                             {0, 1, 1, 0, -1}, {1, 0, -1, -1, 0}, {-1, 0, 1, 1, 0}};
const uint32_t kNext[6][5] = {{5, 3, 0, 4, 2}, {4, 2, 1, 5, 3}, {0, 4, 2, 1, 5},
                              {1, 5, 3, 0, 4}, {3, 0, 4, 2, 1}, {2, 1, 5, 3, 0}};

// Index steps to the six triangles round an edge's end vertex, from the edge's own to the one
// across the edge. They depend on the row length a, so they are built for each grid.
void Offsets(int32_t a, int32_t out[6][6]) {
  const int32_t t[6][6] = {{0, 1, 2, 3 - a, 2 - a, 1 - a},  {0, -1, -2, a - 3, a - 2, a - 1},
                           {0, 1 - a, -a, -a - 1, -2, -1}, {0, a - 1, a, a + 1, 2, 1},
                           {0, 1, 2 - a, 1 - a, -a, -1},   {0, -1, a - 2, a - 1, a, 1}};
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j)
      out[i][j] = t[i][j];
}

bool Flooded(const Grid& g, int32_t t) {
  return t >= 0 && t < (int32_t)g.tri.size() && (g.tri[t].flags & kFlooded);
}

void Flood(Grid* g, int32_t start, float stepLimit) {
  if (g->tri[start].flags & kBlocked)
    return;
  std::deque<int32_t> queue{start};
  const int32_t       a = g->across;
  while (!queue.empty()) {
    const int32_t t = queue.front();
    queue.pop_front();
    if (g->tri[t].flags & kFlooded)
      continue;
    g->tri[t].flags |= kFlooded;
    // One index away lie the cell's other half and the adjoining half of the cell beside it. The
    // third neighbour is below an odd triangle and above an even one.
    const int32_t n[3] = {t - 1, t + 1, (t & 1) ? t + (a - 1) : t - (a - 1)};
    for (int32_t m : n) {
      if (m < 0 || m >= (int32_t)g->tri.size())
        continue;
      const Triangle& q = g->tri[m];
      if (q.flags & (kBlocked | kFlooded))
        continue;
      // With a limit of 15 degrees, a steep triangle of 33 degrees is entered from one of 20 but
      // not from flat ground.
      if ((q.flags & kSteep) && !(std::fabs(q.angle - g->tri[t].angle) < stepLimit))
        continue;
      queue.push_back(m);
    }
  }
}

// Whether a chord crosses a marked cell.
bool ChordHitsMark(const Grid& g, const Vertex& a, const Vertex& c) {
  bool hit = false;
  WalkCells(g, a.x, a.y, c.x, c.y, [&](int32_t col, int32_t row) {
    const int32_t t = 2 * (row * g.cols + col);
    if ((g.tri[t].flags | g.tri[t + 1].flags) & kMarked) {
      hit = true;
      return false;
    }
    return true;
  });
  return hit;
}

float Cross(const Vertex& a, const Vertex& c, const Vertex& k) {
  return (c.x - a.x) * (k.y - a.y) - (c.y - a.y) * (k.x - a.x);
}

// Greedy chords, corner softening and duplicate removal; false when the
// outline is dropped.
bool Simplify(const Grid& g, const std::vector<Vertex>& in, std::vector<Vertex>* out) {
  out->clear();
  const size_t n = in.size();
  if (n < 3)
    return false;
  out->push_back(in[0]);
  // The input's last point repeats its first. From each anchor the furthest passing chord is
  // taken, and the search ends after seven failures in a row. The chord to the very next point
  // always passes, so the anchor always advances.
  size_t anchor = 0;
  while (anchor + 1 < n) {
    size_t best = anchor + 1, fails = 0;
    for (size_t c = anchor + 1; c < n && fails < 7; ++c) {
      const Vertex& A  = in[anchor];
      const Vertex& C  = in[c];
      const float   vx = C.x - A.x, vy = C.y - A.y;
      float         recip = vx * vx + vy * vy;
      if (recip > 0.0f)
        MathFastRecip(&recip);
      bool  ok  = true;
      float sum = 0.0f;
      for (size_t k = anchor + 1; k < c && ok; ++k) {
        const Vertex& K = in[k];
        // Walkable ground lies to the right of a clockwise outline. Dropping a point right of the
        // chord would let in unwalkable ground, so dropped points must lie left of it or on it.
        if (Cross(A, C, K) < 0.0f) {
          ok = false;
          break;
        }
        float u = ((K.x - A.x) * vx + (K.y - A.y) * vy) * recip;
        u       = std::clamp(u, 0.0f, 1.0f);
        // Distance from the dropped point to the chord, at most 136 each and 300 in sum. Cutting
        // (96, 0) between (0, 0) and (96, -96) gives the foot (48, -48) and a distance of 67.9.
        const float ex = A.x + u * vx - K.x, ey = A.y + u * vy - K.y;
        const float d2 = ex * ex + ey * ey;
        if (d2 > 18496.0f) {
          ok = false;
          break;
        }
        sum += sqrtf(d2);
        // The cell walk is run only for points near a mark; a chord through a marked cell is
        // refused.
        if (sum > 300.0f || ((K.flags & kNearMark) && ChordHitsMark(g, A, C)))
          ok = false;
      }
      if (ok) {
        best  = c;
        fails = 0;
      } else {
        ++fails;
      }
    }
    anchor           = best;
    const Vertex& P  = in[anchor];
    const Vertex& L  = out->back();
    if (P.x == L.x && P.y == L.y)
      continue;
    if (out->size() >= 2 && Cross((*out)[out->size() - 2], L, P) == 0.0f)
      out->back() = P;
    else
      out->push_back(P);
  }
  // Corner softening.
  if (out->size() < 4)
    return false;
  std::vector<Vertex>& o = *out;
  // The first and closing points are left alone so that the outline stays closed. Corners move in
  // place, so the next one is judged against the moved one.
  for (size_t p = 1; p + 1 < o.size(); ++p) {
    const Vertex& a  = o[p - 1];
    const Vertex& b  = p + 2 == o.size() ? o[0] : o[p + 1];
    const float   ux = a.x - o[p].x, uy = a.y - o[p].y, wx = b.x - o[p].x, wy = b.y - o[p].y;
    const float   dot = ux * wx + uy * wy;
    const float   u2 = ux * ux + uy * uy, w2 = wx * wx + wy * wy;
    if (!(dot > 0.0f) || !(u2 > 0.0f) || !(w2 > 0.0f))
      continue;
    // Above 0.75 the corner is sharper than 30 degrees. From 45 degrees down it also needs a side
    // of at most 136 units; the constant just under one half admits an exact 45.
    const float cos2 = dot * dot / (u2 * w2);
    if (!(cos2 > 0.75f || (cos2 > 0.49999997f && (u2 <= 18496.0f || w2 <= 18496.0f))))
      continue;
    float nx, ny;
    // The corner moves to the foot of the perpendicular from the shorter side's end onto the
    // longer side. With a (96, 96), corner (0, 0) and b (192, 0), dot / w2 is 0.5 and the corner
    // becomes (96, 0).
    if (u2 <= w2) {
      nx = o[p].x + dot / w2 * wx;
      ny = o[p].y + dot / w2 * wy;
    } else {
      nx = o[p].x + dot / u2 * ux;
      ny = o[p].y + dot / u2 * uy;
    }
    if (!(std::fabs(nx) < 2097151.0f && std::fabs(ny) < 2097151.0f))
      continue;
    o[p].x = (float)MathFloatToFixed22S(nx);
    o[p].y = (float)MathFloatToFixed22S(ny);
  }
  std::vector<Vertex> kept;
  for (const Vertex& v : o)
    if (kept.empty() || kept.back().x != v.x || kept.back().y != v.y)
      kept.push_back(v);
  o.swap(kept);
  // Rounding can merge points, so the count is tested again: three corners and the repeated first
  // are the least that make an outline.
  return o.size() >= 4;
}

}  // namespace

// Returns false, adding nothing, for an odd portal point count or sample counts outside 1 to 8192;
// finding no outline still gives true. The heights run row by row from gridY1 downwards, and
// portalPoints holds two floats a point.
bool PathTraceTerrain(uint32_t mapKind, uint32_t samplesX, uint32_t samplesY, const float* heights, float gridX0,
                      float gridY1, uint32_t mapFlags, uint32_t startCount, const PathStartPoint* startPoints,
                      uint32_t portalPointCount, const float* portalPoints, CArray<PathSegment>* segments) {
  if (portalPointCount % 2) {
    LogMsg(2, "Path: %u portal points do not make pairs", portalPointCount);
    return false;
  }
  if (samplesX < 1 || samplesY < 1 || samplesX > 8192 || samplesY > 8192) {
    LogMsg(2, "Path: a terrain of %u x %u samples cannot be traced", samplesX, samplesY);
    return false;
  }
  Grid g;
  // One extra cell on each side forms a border, blocked in step 4. The flood therefore never
  // reaches the grid's edge, where a neighbour's index would wrap into another row.
  g.cols   = (int32_t)samplesX + 2;
  g.rows   = (int32_t)samplesY + 2;
  g.across = 2 * g.cols;
  g.x0     = gridX0 - kCell;
  g.y1     = gridY1 + kCell;
  g.rect   = {g.x0, g.y1 - kCell * (float)g.rows, g.x0 + kCell * (float)g.cols, g.y1};
  g.tri.assign((size_t)g.cols * g.rows * 2, Triangle{0.0f, 0});
  // In degrees, the steep, blocked and step limits are 40, 45 and 10 for kinds from 2 up, and 30,
  // 35 and 15 for the others.
  const bool  wide      = mapKind >= 2;
  const float steep     = wide ? 0.69813174f : 0.5235988f;
  const float blocked   = wide ? 0.7853982f : 0.6108653f;
  const float stepLimit = wide ? 0.17453294f : 0.2617994f;

  // 1. Classes by slope; the last interior column and row repeat the ones
  // before them.
  auto h = [&](int32_t i, int32_t j) { return heights[(size_t)j * samplesX + i]; };
  for (int32_t j = 1; j < g.rows - 1; ++j) {
    for (int32_t i = 1; i < g.cols - 1; ++i) {
      // Cell i lies between samples i - 1 and i. With 5 samples across, cell 5 reuses samples 3
      // and 4 of cell 4; with a single one there is no pair and the cells stay flat.
      const int32_t si = std::min(i, g.cols - 3), sj = std::min(j, g.rows - 3);
      Triangle*     t  = &g.tri[2 * (j * g.cols + i)];
      if (si < 1 || sj < 1) {
        t[0] = t[1] = Triangle{0.0f, 0};
        continue;
      }
      const float tl[3] = {0, 0, h(si - 1, sj - 1)}, tr[3] = {kCell, 0, h(si, sj - 1)};
      const float bl[3] = {0, -kCell, h(si - 1, sj)}, br[3] = {kCell, -kCell, h(si, sj)};
      const float* corners[2][3] = {{tl, tr, bl}, {tr, br, bl}};
      for (int k = 0; k < 2; ++k) {
        const float angle = SlopeAngle(corners[k][0], corners[k][1], corners[k][2]);
        uint32_t    flags = 0;
        // With bit 0 set, a triangle whose first corner is at zero or above is walkable at any
        // slope. Otherwise one with all corners over 40 is blocked even when flat.
        if ((mapFlags & 1) && corners[k][0][2] >= 0.0f)
          flags = 0;
        else if ((corners[k][0][2] > 40.0f && corners[k][1][2] > 40.0f && corners[k][2][2] > 40.0f) ||
                 angle > blocked)
          flags = kBlocked;
        else if (angle > steep)
          flags = kSteep;
        t[k] = Triangle{angle, flags};
      }
    }
  }
  // 2. Cells along the portal lines, 3. the start points' cells.
  for (uint32_t p = 0; p + 1 < portalPointCount; p += 2) {
    const float* a = portalPoints + 2 * p;
    WalkCells(g, a[0], a[1], a[2], a[3], [&](int32_t col, int32_t row) {
      MarkCell(&g, col, row);
      return true;
    });
  }
  for (uint32_t s = 0; s < startCount; ++s) {
    const float x = startPoints[s].x, y = startPoints[s].y;
    if (!std::isfinite(x) || !std::isfinite(y))
      continue;
    // Clamped before the cast, since converting a float beyond int's range is undefined.
    const int32_t col = std::clamp((int32_t)std::floor(std::clamp((x - g.x0) / kCell, -1.0f, (float)g.cols)), 0,
                                   g.cols - 1);
    const int32_t row = std::clamp((int32_t)std::floor(std::clamp((g.y1 - y) / kCell, -1.0f, (float)g.rows)), 0,
                                   g.rows - 1);
    MarkCell(&g, col, row);
  }
  // 4. The border is blocked.
  for (int32_t j = 0; j < g.rows; ++j)
    for (int32_t i = 0; i < g.cols; ++i)
      if (i == 0 || j == 0 || i == g.cols - 1 || j == g.rows - 1)
        g.tri[2 * (j * g.cols + i)] = g.tri[2 * (j * g.cols + i) + 1] = Triangle{1.5707964f, kBlocked};

  int32_t off[6][6];
  Offsets(g.across, off);
  const uint32_t      first = segments->Count();
  std::vector<Vertex> outline, simple;
  for (uint32_t s = 0; s < startCount; ++s) {
    // 5. Flood from the start point's triangle, then trace what is flooded.
    const float fx = (startPoints[s].x - g.x0) / kCell, fy = (g.y1 - startPoints[s].y) / kCell;
    // Written so that NaN fails as well as a point outside the grid.
    if (!(fx >= 0.0f && fy >= 0.0f && fx < (float)g.cols && fy < (float)g.rows))
      continue;
    const int32_t col = (int32_t)std::floor(fx), row = (int32_t)std::floor(fy);
    // On the cell's diagonal the fractions add to 1. At (0.75, 0.5) they add to 1.25, which is the
    // lower right triangle; a point on the diagonal takes the upper left.
    const bool    t1  = (fx - (float)col) + (fy - (float)row) > 1.0f;
    Flood(&g, 2 * (row * g.cols + col) + (t1 ? 1 : 0), stepLimit);

    std::vector<Edge>         edges;
    std::map<EdgeKey, size_t> table;
    auto add = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t kind, int32_t tri) {
      table.emplace(EdgeKey{x0, y0, x1, y1}, edges.size());
      edges.push_back(Edge{x0, y0, x1, y1, kind, tri, true});
    };
    // Upper left triangles come first, then lower right ones. This order decides where each
    // outline starts, and so which chords Simplify picks.
    for (int pass = 0; pass < 2; ++pass)
      for (int32_t j = 1; j < g.rows - 1; ++j)
        for (int32_t i = 1; i < g.cols - 1; ++i) {
          const int32_t t = 2 * (j * g.cols + i) + pass;
          if (!Flooded(g, t))
            continue;
          if (pass == 0) {
            if (!Flooded(g, t + 1))
              add(i + 1, j, i, j + 1, 5, t);
            if (!Flooded(g, t - 1))
              add(i, j + 1, i, j, 2, t);
            if (!Flooded(g, t - (g.across - 1)))
              add(i, j, i + 1, j, 0, t);
          } else {
            if (!Flooded(g, t + 1))
              add(i + 1, j, i + 1, j + 1, 3, t);
            if (!Flooded(g, t - 1))
              add(i, j + 1, i + 1, j, 4, t);
            if (!Flooded(g, t + (g.across - 1)))
              add(i + 1, j + 1, i, j + 1, 1, t);
          }
        }
    // A walked edge is never live again, even if its outline did not close, so this index only
    // moves forward.
    size_t next = 0;
    while (true) {
      while (next < edges.size() && !edges[next].live)
        ++next;
      if (next == edges.size())
        break;
      Edge& e = edges[next];
      e.live  = false;
      // Taken out of the table, so a return to the first edge is recognised by firstKey and not by
      // a lookup.
      table.erase(EdgeKey{e.x0, e.y0, e.x1, e.y1});
      const EdgeKey firstKey{e.x0, e.y0, e.x1, e.y1};
      outline.clear();
      auto world = [&](int32_t vx, int32_t vy, uint32_t flags) {
        return Vertex{g.x0 + kCell * (float)vx, g.y1 - kCell * (float)vy, flags};
      };
      outline.push_back(world(e.x0, e.y0, g.tri[e.tri].flags));
      int32_t  cur = e.tri, ex = e.x1, ey = e.y1;
      uint32_t kind = e.kind;
      bool     closed = false;
      for (size_t guard = 0; guard <= edges.size(); ++guard) {
        outline.push_back(world(ex, ey, g.tri[cur].flags));
        int i = 0;
        // Turns round the end vertex and stops at the last flooded triangle before an unflooded
        // one. Along a straight top edge t + 1 and t + 2 are flooded, so i is 2, cur becomes t + 2
        // and the kind stays 0.
        while (i < 5 && Flooded(g, cur + off[kind][i + 1]))
          ++i;
        // The last offset is the triangle across the edge, which was unflooded when the edge was
        // made, so a full turn means the tables and the grid disagree.
        if (i == 5) {
          LogMsg(2, "Path: the walkable area's outline at (%g, %g) does not continue", outline.back().x,
                 outline.back().y);
          break;
        }
        cur               = cur + off[kind][i];
        const int32_t nx  = ex + kDx[kind][i], ny = ey + kDy[kind][i];
        kind              = kNext[kind][i];
        const EdgeKey key{ex, ey, nx, ny};
        // The point added last is then the first edge's start again, the repeated point Simplify
        // relies on.
        if (key == firstKey) {
          closed = true;
          break;
        }
        auto it = table.find(key);
        if (it == table.end()) {
          LogMsg(2, "Path: the walkable area's outline at (%g, %g) has no next edge", outline.back().x,
                 outline.back().y);
          break;
        }
        edges[it->second].live = false;
        table.erase(it);
        ex = nx;
        ey = ny;
      }
      if (!closed || !Simplify(g, outline, &simple))
        continue;
      // Because the first point is repeated at the end, these pairs include the closing side.
      for (size_t k = 0; k + 1 < simple.size(); ++k) {
        PathSegment seg;
        PathOrderSegment(simple[k].x, simple[k].y, simple[k + 1].x, simple[k + 1].y, &seg);
        if (seg.vectorX == 0.0 && seg.vectorY == 0.0)
          continue;
        segments->Add(seg);
      }
    }
  }
  // 6. The terrain's segments in a fixed shuffled order.
  const uint32_t n = segments->Count() - first;
  if (n) {
    // The seed is constant, so equal input gives an equal order. Segments that were in the array
    // before the call keep their places.
    RandSeq seq;
    RandSeqInit(&seq, 0);
    PathSegment* s = segments->Ptr() + first;
    for (uint32_t k = n; k-- > 0;)
      std::swap(s[k], s[RandSeqNext(&seq) % n]);
  }
  return true;
}
