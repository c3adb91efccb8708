// Direction walks: from a located start along a unit direction over the
// trapezoids, through open top and bottom edges and portals; at a wall the
// walk stops (stop mode) or slides along the walkable area's outline and
// leaves it where the wall turns away from the direction.
#include <cmath>
#include <cstring>
#include <utility>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/event/event.h"
#include "engine/map/map.h"
#include "engine/map/path/pathint.h"

namespace {
// The edges run clockwise with y pointing up, so the opposite edge is (e + 2) % 4. EDGE_NONE
// equals EDGES and is no index into a walker's edges.
enum : int { EDGE_TOP = 0, EDGE_RIGHT = 1, EDGE_BOTTOM = 2, EDGE_LEFT = 3, EDGES = 4, EDGE_NONE = 4 };
constexpr uint32_t WALK_LIMIT       = 500;
constexpr uint32_t NEXT_PIECE_LIMIT = 20;
constexpr float    OUTSIDE_MARGIN   = 1024.0f;

// Next edge of the outline by [side][edge].
const int kNextEdge[2][4] = {{EDGE_LEFT, EDGE_TOP, EDGE_RIGHT, EDGE_BOTTOM}, {EDGE_RIGHT, EDGE_BOTTOM, EDGE_LEFT, EDGE_TOP}};

bool s_limitLogged;

// A wall piece from a to b, directed clockwise so that the walkable area lies to the right of v =
// b - a. Side 0 follows it from a to b, side 1 from b to a. The trapezoid and map are those the
// piece bounds.
struct Barrier {
  int            side;
  float          ax, ay, bx, by, vx, vy;
  int            edge;
  uint32_t       map;
  PathTrapezoid* trapezoid;
};

// A start corner and the vector to the next corner clockwise, not a unit vector.
struct Edge {
  float x, y, dx, dy;
};

// The state of one walk. The edges are a copy of the trapezoid's outline, so LoadEdges must run
// after the trapezoid changes and before the next ExitEdge. The distance is what remains to walk:
// above zero after StraightMove it means a wall was hit.
struct Walker {
  Barrier        barrier;
  float          distance;
  float          dx, dy;
  Edge           edges[EDGES];
  // The edge through which the previous trapezoid was left, or EDGE_NONE at the start of a
  // straight move.
  int            entry;
  uint32_t       map;
  PathState*     path;
  PathPoint*     first;
  PathPoint*     next;
  // One past the last point the caller's array can hold.
  PathPoint*     limit;
  PathPoint      start;
  float          x, y;
  PathTrapezoid* trapezoid;
  MathRect       rect;
};

// The log prints the float's exact bits in hexadecimal, so a walk can be repeated without rounding
// from decimal text.
void RawBits(float v, uint32_t* out) { memcpy(out, &v, 4); }

void LogEdge(const Walker& w) {
  if (EventIsPlayback())
    return;
  uint32_t sx, sy, dx, dy;
  RawBits(w.start.x, &sx);
  RawBits(w.start.y, &sy);
  RawBits(w.dx, &dx);
  RawBits(w.dy, &dy);
  LogMsg(1, "PathDir: map=%d (0x%x,0x%x,%d) (0x%08x,0x%08x)", (int)MapGetMissionId(), sx, sy, (int)w.start.map, dx, dy);
}

// A walk past one of its limits fails; logged once per run.
bool Limit(const Walker& w, uint32_t limit) {
  // During playback the flag stays unset, so the first failure outside playback still gets logged.
  if (!s_limitLogged && !EventIsPlayback()) {
    s_limitLogged = true;
    uint32_t sx, sy, dx, dy;
    RawBits(w.start.x, &sx);
    RawBits(w.start.y, &sy);
    RawBits(w.dx, &dx);
    RawBits(w.dy, &dy);
    LogMsg(1, "PathDir: map=%d (0x%x,0x%x,%d) (0x%08x,0x%08x)  value < %d", (int)MapGetMissionId(), sx, sy,
           (int)w.start.map, dx, dy, (int)limit);
  }
  // Callers return this result directly, which turns an exceeded limit into a failed walk.
  return false;
}

// Appends the walker's position. A repeated position adds no second point; if the map has changed
// since, the earlier point is replaced so that it names the new map. When the array is full,
// further points are dropped and the walk goes on.
void Record(Walker* w) {
  PathPoint* prev = w->next > w->first ? w->next - 1 : nullptr;
  if (prev && prev->x == w->x && prev->y == w->y) {
    if (prev->map != w->map)
      *prev = PathPoint{w->x, w->y, w->map, PathTrapezoidRef(w->trapezoid)};
    return;
  }
  if (w->next < w->limit)
    *w->next++ = PathPoint{w->x, w->y, w->map, PathTrapezoidRef(w->trapezoid)};
}

// Each edge starts where the one before it ends: top left to right, right side downward, bottom
// right to left, left side upward. ExitEdge and the barriers depend on this direction.
void LoadEdges(Walker* w) {
  const PathTrapezoid* t = w->trapezoid;
  w->edges[EDGE_TOP]     = Edge{t->topLeftX, t->topY, t->topRightX - t->topLeftX, 0};
  w->edges[EDGE_RIGHT]   = Edge{t->topRightX, t->topY, t->bottomRightX - t->topRightX, t->bottomY - t->topY};
  w->edges[EDGE_BOTTOM]  = Edge{t->bottomRightX, t->bottomY, t->bottomLeftX - t->bottomRightX, 0};
  w->edges[EDGE_LEFT]    = Edge{t->bottomLeftX, t->bottomY, t->topLeftX - t->bottomLeftX, t->topY - t->bottomY};
}

// Stores the wall and picks the side from the walk's direction: 0 when it leads from a towards b,
// otherwise 1. For a top edge with v = (10, 0) the direction (0.6, 0.8) gives side 0 and (-0.6,
// 0.8) side 1. A zero-length or perpendicular wall gives side 1.
void SetBarrier(Walker* w, float ax, float ay, float bx, float by, int edge, uint32_t map, PathTrapezoid* t) {
  Barrier& b  = w->barrier;
  b.ax        = ax;
  b.ay        = ay;
  b.bx        = bx;
  b.by        = by;
  b.vx        = bx - ax;
  b.vy        = by - ay;
  b.edge      = edge;
  b.map       = map;
  b.trapezoid = t;
  const float l = sqrtf(b.vx * b.vx + b.vy * b.vy);
  b.side        = l > 0.0f && (b.vx * w->dx + b.vy * w->dy) / l > 0.0f ? 0 : 1;
}

bool Near(float a, float b) { return fabsf(a - b) <= 0.01f; }

// The exit edge of the current trapezoid along the ray, or EDGE_NONE.
int ExitEdge(Walker* w, float* rayT) {
  // The horizontal edge behind the walk can't be the exit, so three candidates are enough.
  const int order[3] = {w->dy > 0.0f ? EDGE_TOP : EDGE_BOTTOM, EDGE_LEFT, EDGE_RIGHT};
  // The edge opposite the last exit is the one the walker has just come in by; leaving it out
  // keeps rounding from sending the walk straight back. After leaving by the right side (1), the
  // left side (3) is skipped.
  const int skip     = w->entry == EDGE_NONE ? EDGE_NONE : (w->entry + 2) % 4;
  const float p[2]   = {w->x, w->y}, d[2] = {w->dx, w->dy};
  int   ties[3];
  int   tieCount = 0;
  float best     = -INFINITY;
  float s[3], u[3];
  bool  met[3];
  for (int i = 0; i < 3; ++i) {
    met[i] = false;
    if (order[i] == skip)
      continue;
    const Edge& e    = w->edges[order[i]];
    const float q[2] = {e.x, e.y}, v[2] = {e.dx, e.dy};
    if (!MathLineIntersect(p, d, q, v, &s[i], &u[i]))
      continue;
    met[i] = true;
    // The parameter u runs from 0 to 1 along the edge; the small tolerance lets a ray through a
    // corner still meet both edges there.
    if (u[i] < -0.001f || u[i] > 1.001f)
      continue;
    // The whole line is intersected, also behind the walker, so the exit is the crossing with the
    // largest ray parameter. Crossings within 0.01 of it are kept as ties and settled below.
    if (s[i] > best + 0.01f) {
      best     = s[i];
      tieCount = 0;
      ties[tieCount++] = i;
    } else if (s[i] >= best - 0.01f) {
      ties[tieCount++] = i;
    }
  }
  // Rounding can push the ray just past the ends of all the edges. The edge it misses by the least
  // then serves as the exit, and MoveToExit clamps the point back onto it.
  if (!tieCount) {
    float nearest = INFINITY;
    int   found   = -1;
    for (int i = 0; i < 3; ++i) {
      if (!met[i])
        continue;
      const float out = u[i] < -0.001f ? -u[i] : u[i] > 1.001f ? u[i] - 1.0f : 0.0f;
      if (out < nearest) {
        nearest = out;
        found   = i;
      }
    }
    if (found < 0)
      return EDGE_NONE;
    *rayT = s[found];
    return order[found];
  }
  int winner = ties[0];
  if (tieCount > 1) {
    // A corner: the edge leading away from it most along the walk.
    const PathTrapezoid* t  = w->trapezoid;
    // The corner in question is the one nearest the walker, chosen first by height and then
    // between left and right.
    const bool           up = fabsf(t->topY - w->y) <= fabsf(t->bottomY - w->y);
    const float          cy = up ? t->topY : t->bottomY;
    const float          lx = up ? t->topLeftX : t->bottomLeftX, rx = up ? t->topRightX : t->bottomRightX;
    const float          cx = fabsf(lx - w->x) <= fabsf(rx - w->x) ? lx : rx;
    const bool           flat = t->topY == t->bottomY;
    float                bestDot = -INFINITY;
    for (int k = 0; k < tieCount; ++k) {
      const int e = order[ties[k]];
      // With no height the sides are single points and have no direction to compare.
      if (flat && (e == EDGE_LEFT || e == EDGE_RIGHT))
        continue;
      const Edge& g = w->edges[e];
      float       vx = g.dx, vy = g.dy;
      const float l  = sqrtf(vx * vx + vy * vy);
      if (l > 0.0f) {
        vx /= l;
        vy /= l;
      }
      // An edge that ends at the corner instead of starting there is turned round, so both vectors
      // lead away from it. For the direction (0.6, 0.8) at the top right corner of a rectangle,
      // the top gives (-1, 0) and -0.6, the right side (0, -1) and -0.8, so the top wins.
      if (!(Near(g.x, cx) && Near(g.y, cy))) {
        vx = -vx;
        vy = -vy;
      }
      const float dot = vx * w->dx + vy * w->dy;
      if (dot > bestDot) {
        bestDot = dot;
        winner  = ties[k];
      }
    }
  }
  *rayT = s[winner];
  return order[winner];
}

// Moves toward the exit point of edge e at ray parameter t.
void MoveToExit(Walker* w, int e, float t) {
  const PathTrapezoid* tr = w->trapezoid;
  float                ex, ey;
  bool                 clamped = false;
  if (e == EDGE_TOP || e == EDGE_BOTTOM) {
    const float lo = e == EDGE_TOP ? tr->topLeftX : tr->bottomLeftX;
    const float hi = e == EDGE_TOP ? tr->topRightX : tr->bottomRightX;
    // The height comes from the trapezoid, not from the ray, so y lies exactly on the edge and no
    // error builds up from one crossing to the next.
    ey             = e == EDGE_TOP ? tr->topY : tr->bottomY;
    ex             = w->x + t * w->dx;
    if (ex < lo || ex > hi) {
      ex      = ex < lo ? lo : hi;
      clamped = true;
    }
  } else {
    ex = w->x + t * w->dx;
    ey = w->y + t * w->dy;
    // A side crossing beyond the trapezoid's height is moved to the corner at that end.
    if (ey > tr->topY) {
      ex      = e == EDGE_LEFT ? tr->topLeftX : tr->topRightX;
      ey      = tr->topY;
      clamped = true;
    } else if (ey < tr->bottomY) {
      ex      = e == EDGE_LEFT ? tr->bottomLeftX : tr->bottomRightX;
      ey      = tr->bottomY;
      clamped = true;
    }
  }
  // The direction has unit length, so t is itself the distance. A clamped point is off the ray and
  // its distance must be measured; a negative t counts as no movement.
  const float d = clamped ? sqrtf((ex - w->x) * (ex - w->x) + (ey - w->y) * (ey - w->y)) : (t > 0.0f ? t : 0.0f);
  // The walk ends inside the trapezoid: the remaining distance is spent along the direction, not
  // towards a clamped exit point.
  if (d > w->distance) {
    w->x += w->distance * w->dx;
    w->y += w->distance * w->dy;
    w->distance = 0;
  } else {
    w->x = ex;
    w->y = ey;
    w->distance -= d;
  }
}

bool Blocked(const Walker& w, const PathPortal* p) { return (w.path->mapFlags[p->targetMap] & PATH_MAP_BLOCKED) != 0; }

// The side of u facing a walker that leaves through a left (right) side.
float SideParameter(const PathTrapezoid* u, bool facingRight, float x, float y) {
  // The result is 0 at the top of the side and 1 at its bottom, from projecting the point onto it.
  const float ax = facingRight ? u->topRightX : u->topLeftX, ay = u->topY;
  const float bx = facingRight ? u->bottomRightX : u->bottomLeftX, by = u->bottomY;
  const float vx = bx - ax, vy = by - ay, l2 = vx * vx + vy * vy;
  // A side without length matches only its exact point; infinity fails the caller's range test.
  if (!(l2 > 0.0f))
    return x == ax && y == ay ? 0.0f : INFINITY;
  return ((x - ax) * vx + (y - ay) * vy) / l2;
}

enum Cross { CROSS_ENTERED, CROSS_BARRIER };

// The trapezoids across t's top or bottom edge, left to right; their count.
int EdgeNeighbours(const PathTrapezoid* t, bool top, PathTrapezoid* n[2]) {
  int count = 0;
  // Either slot may be empty, so the neighbours are packed to the front of n.
  for (PathTrapezoid* c : top ? t->above : t->below)
    if (c)
      n[count++] = c;
  // The stored order need not be left to right, but the callers read n[0] as the left one. They
  // are compared on the edge they share with t: the bottom of those above, the top of those below.
  if (count == 2 && (top ? n[0]->bottomLeftX > n[1]->bottomLeftX : n[0]->topLeftX > n[1]->topLeftX))
    std::swap(n[0], n[1]);
  return count;
}

// A top or bottom edge: its height and ends, and the spans of its
// neighbours (left to right) clipped to it.
struct EdgeSpans {
  PathTrapezoid* n[2];
  int            count;
  float          y, lx, rx;
  float          lo[2], hi[2];
};
EdgeSpans SpansOf(const PathTrapezoid* t, bool top) {
  EdgeSpans e{};
  e.count = EdgeNeighbours(t, top, e.n);
  e.y     = top ? t->topY : t->bottomY;
  e.lx    = top ? t->topLeftX : t->bottomLeftX;
  e.rx    = top ? t->topRightX : t->bottomRightX;
  for (int i = 0; i < e.count; ++i) {
    e.lo[i] = fmaxf(e.lx, top ? e.n[i]->bottomLeftX : e.n[i]->topLeftX);
    e.hi[i] = fminf(e.rx, top ? e.n[i]->bottomRightX : e.n[i]->topRightX);
  }
  return e;
}

// Crosses a top or bottom edge at the walker's x.
Cross CrossHorizontal(Walker* w, bool top) {
  PathTrapezoid*  t = w->trapezoid;
  const EdgeSpans e = SpansOf(t, top);
  const float     y = e.y, lx = e.lx, rx = e.rx, *lo = e.lo, *hi = e.hi;
  const int       count   = e.count;
  PathTrapezoid* const* n = e.n;
  // Pieces run left to right on the top edge, right to left on the bottom.
  auto piece = [&](float a, float b) {
    if (top)
      SetBarrier(w, a, y, b, y, EDGE_TOP, w->map, t);
    else
      SetBarrier(w, b, y, a, y, EDGE_BOTTOM, w->map, t);
    return CROSS_BARRIER;
  };
  if (!count)
    return piece(lx, rx);
  // A neighbour whose edge is at another height is logged, and the crossing goes on as usual.
  for (int i = 0; i < count; ++i)
    if (fabsf((top ? n[i]->bottomY : n[i]->topY) - y) >= 0.01f)
      LogEdge(*w);
  const float    x = w->x;
  PathTrapezoid* into;
  // The stretches that no neighbour covers are walls. With the edge from 0 to 10 and neighbours
  // over 0 to 4 and 6 to 10, x = 5 hits the piece 4 to 6, while x = 4 enters the left one and x =
  // 6 the right one.
  if (x < lo[0])
    return piece(lx, lo[0]);
  if (x > hi[count - 1])
    return piece(hi[count - 1], rx);
  if (count == 1) {
    into = n[0];
  } else if (x == hi[0] && x == lo[1]) {
    into = w->dx > 0.0f ? n[1] : n[0];
  } else if (x <= hi[0]) {
    into = n[0];
  } else if (x >= lo[1]) {
    into = n[1];
  } else {
    return piece(hi[0], lo[1]);
  }
  // No point is recorded here, since the walk goes straight on within the same map.
  w->trapezoid = into;
  return CROSS_ENTERED;
}

// Passes through an open portal into the first trapezoid behind it whose facing side holds the
// walker's position. Without a portal, with a blocked one or with no match, the whole side becomes
// the barrier.
Cross CrossSide(Walker* w, bool right) {
  PathTrapezoid*    t = w->trapezoid;
  const PathPortal* p = IPath::SidePortal(w->path, w->map, *t, right);
  if (p && !Blocked(*w, p)) {
    const PathPortal* r = p->pair;
    for (uint32_t i = 0; i < r->trapezoidCount; ++i) {
      PathTrapezoid* u = r->trapezoids[i];
      const float    s = SideParameter(u, !right, w->x, w->y);
      // The tolerance is a hundredth of the side's length at each end.
      if (s >= -0.01f && s <= 1.01f) {
        w->map       = r->map;
        w->trapezoid = u;
        // The map changes here, so the crossing needs a point of its own although the direction
        // stays the same.
        Record(w);
        return CROSS_ENTERED;
      }
    }
  }
  if (right)
    SetBarrier(w, t->topRightX, t->topY, t->bottomRightX, t->bottomY, EDGE_RIGHT, w->map, t);
  else
    SetBarrier(w, t->bottomLeftX, t->bottomY, t->topLeftX, t->topY, EDGE_LEFT, w->map, t);
  return CROSS_BARRIER;
}

bool InsideGrown(const Walker& w) {
  return w.x >= w.rect.x0 - OUTSIDE_MARGIN && w.x < w.rect.x1 + OUTSIDE_MARGIN && w.y >= w.rect.y0 - OUTSIDE_MARGIN &&
         w.y < w.rect.y1 + OUTSIDE_MARGIN;
}

// Walks until the distance is spent or a wall is hit, and returns true for both; the caller tells
// them apart by the distance left. False means no exit was found or the limit was passed.
bool StraightMove(Walker* w) {
  w->entry = EDGE_NONE;
  for (uint32_t crossings = 0;; ++crossings) {
    if (crossings > WALK_LIMIT)
      return Limit(*w, WALK_LIMIT);
    float     t = 0;
    const int e = ExitEdge(w, &t);
    if (e == EDGE_NONE)
      return false;
    MoveToExit(w, e, t);
    if (w->distance <= 0.0f) {
      // An end point too far outside the map's rectangle is left out, though the walk still
      // succeeds.
      if (InsideGrown(*w))
        Record(w);
      return true;
    }
    const Cross c = e == EDGE_TOP || e == EDGE_BOTTOM ? CrossHorizontal(w, e == EDGE_TOP) : CrossSide(w, e == EDGE_RIGHT);
    if (c == CROSS_BARRIER) {
      Record(w);
      return true;
    }
    // The entry must be set before the next ExitEdge, which derives the skipped edge from it.
    w->entry = e;
    LoadEdges(w);
  }
}

// The next piece of the outline after the current barrier, from the
// walker's position; false (logged) when none is found.
bool NextPiece(Walker* w, Barrier* out) {
  Barrier        b    = w->barrier;
  PathTrapezoid* p    = b.trapezoid;
  uint32_t       map  = b.map;
  const int      side = b.side;
  int            edge;
  switch (b.edge) {
    // First the next edge within the same trapezoid, seen from the end the walker has reached:
    // clockwise for side 0, counterclockwise for side 1.
    case EDGE_TOP: edge = side == 0 ? EDGE_RIGHT : EDGE_LEFT; break;
    case EDGE_BOTTOM: edge = side == 0 ? EDGE_LEFT : EDGE_RIGHT; break;
    case EDGE_RIGHT:
      if (side == 0)
        edge = !p->below[0] && !p->below[1] && p->bottomLeftX == p->bottomRightX ? EDGE_LEFT : EDGE_BOTTOM;
      else
        edge = !p->above[0] && !p->above[1] && p->topLeftX == p->topRightX ? EDGE_LEFT : EDGE_TOP;
      break;
    default:
      if (side == 0)
        edge = !p->above[0] && !p->above[1] && p->topLeftX == p->topRightX ? EDGE_RIGHT : EDGE_TOP;
      else
        edge = !p->below[0] && !p->below[1] && p->bottomLeftX == p->bottomRightX ? EDGE_RIGHT : EDGE_BOTTOM;
      break;
  }
  const float x = w->x, y = w->y;
  // Captures by reference, so the piece names the trapezoid and map the search has reached by
  // then, not those of the old barrier. The walker itself stays unchanged; Slide takes over the
  // result.
  auto set = [&](float ax, float ay, float bx, float by, int e) {
    out->side      = side;
    out->ax        = ax;
    out->ay        = ay;
    out->bx        = bx;
    out->by        = by;
    out->vx        = bx - ax;
    out->vy        = by - ay;
    out->edge      = e;
    out->map       = map;
    out->trapezoid = p;
    return true;
  };
  for (uint32_t attempt = 0; attempt <= NEXT_PIECE_LIMIT; ++attempt) {
    if (edge == EDGE_TOP || edge == EDGE_BOTTOM) {
      const bool     top = edge == EDGE_TOP;
      const EdgeSpans e  = SpansOf(p, top);
      const float     ey = e.y, lx = e.lx, rx = e.rx, *lo = e.lo, *hi = e.hi;
      const int       count   = e.count;
      PathTrapezoid* const* n = e.n;
      auto piece = [&](float a, float c) {
        return top ? set(a, ey, c, ey, EDGE_TOP) : set(c, ey, a, ey, EDGE_BOTTOM);
      };
      if (!count)
        return piece(lx, rx);
      // Walking leftward along the top is side 1, along the bottom side 0.
      const bool leftward = top ? side == 1 : side == 0;
      const int  last     = count - 1;
      // Exactly at the end of a neighbour the walking direction decides. With lx = 0, lo[0] = 3
      // and x = 3, walking left yields the wall 0 to 3, walking right goes into the neighbour.
      if (x < lo[0] || (x == lo[0] && leftward && lo[0] > lx))
        return piece(lx, lo[0]);
      if (x > hi[last] || (x == hi[last] && !leftward && hi[last] < rx))
        return piece(hi[last], rx);
      // Between two neighbours: the gap, unless at an end walking onto it.
      if (count == 2 && hi[0] < lo[1] && x >= hi[0] && x <= lo[1] && !(x == hi[0] && leftward) &&
          !(x == lo[1] && !leftward))
        return piece(hi[0], lo[1]);
      // The edge is open here, so the outline continues in the neighbour. If both touch at x = 5,
      // walking right takes n[1] and walking left n[0].
      PathTrapezoid* into = count == 2 && (x > hi[0] || (x == lo[1] && !leftward)) ? n[1] : n[0];
      p    = into;
      // For side 0, going up through an open top leads on to the left side of the trapezoid above.
      edge = kNextEdge[side][edge];
      continue;
    }
    const bool  right = edge == EDGE_RIGHT;
    const float tx = right ? p->topRightX : p->topLeftX, bx = right ? p->bottomRightX : p->bottomLeftX;
    const bool  atTop    = Near(x, tx) && Near(y, p->topY);
    const bool  atBottom = Near(x, bx) && Near(y, p->bottomY);
    // The walker is at neither end of this side, so the outline does not turn onto it here and the
    // next edge is tried.
    if (!atTop && !atBottom) {
      edge = kNextEdge[side][edge];
      continue;
    }
    const PathPortal* portal = IPath::SidePortal(w->path, map, *p, right);
    if (portal && !Blocked(*w, portal)) {
      const PathPortal* r     = portal->pair;
      PathTrapezoid*    found = nullptr;
      // Side 0 goes down a left side and up a right one.
      const bool down = right ? side == 1 : side == 0;
      for (uint32_t i = 0; i < r->trapezoidCount && !found; ++i) {
        PathTrapezoid* u = r->trapezoids[i];
        if (down ? u->bottomY < y : !(u->bottomY > y))
          found = u;
      }
      // When nothing reaches below y, a trapezoid whose bottom lies exactly at y will do; the last
      // one in the list wins.
      if (!found && down)
        for (uint32_t i = 0; i < r->trapezoidCount; ++i)
          if (r->trapezoids[i]->bottomY == y)
            found = r->trapezoids[i];
      if (found) {
        // The edge stays the same and is tested again on the trapezoid behind the portal.
        p   = found;
        map = r->map;
        continue;
      }
    }
    return right ? set(tx, p->topY, bx, p->bottomY, EDGE_RIGHT) : set(bx, p->bottomY, tx, p->topY, EDGE_LEFT);
  }
  return Limit(*w, NEXT_PIECE_LIMIT);
}

// Slides along the current barrier; false when the walk fails.
bool Slide(Walker* w) {
  for (uint32_t follows = 0;; ++follows) {
    if (follows > WALK_LIMIT)
      return Limit(*w, WALK_LIMIT);
    Barrier&    b  = w->barrier;
    // The end being walked to. Distance along a wall is spent in full, not shortened by its angle
    // to the direction.
    const float ex = b.side == 0 ? b.bx : b.ax, ey = b.side == 0 ? b.by : b.ay;
    float       d;
    if (b.edge == EDGE_TOP || b.edge == EDGE_BOTTOM) {
      d = fabsf(ex - w->x);
      if (d > w->distance) {
        w->x += ex > w->x ? w->distance : -w->distance;
        w->distance = 0;
      } else {
        w->x = ex;
        w->distance -= d;
      }
    } else {
      const float vx = ex - w->x, vy = ey - w->y;
      d              = sqrtf(vx * vx + vy * vy);
      // The division by d happens only when d exceeds the distance left, so d can't be zero there.
      if (d > w->distance) {
        w->x += vx / d * w->distance;
        w->y += vy / d * w->distance;
        w->distance = 0;
      } else {
        w->x = ex;
        w->y = ey;
        w->distance -= d;
      }
    }
    if (w->distance <= 0.0f) {
      Record(w);
      return true;
    }
    Barrier next;
    // Pieces without length have no direction to judge. Each becomes the barrier in turn, so that
    // NextPiece goes on from it.
    for (uint32_t zero = 0;; ++zero) {
      if (zero > WALK_LIMIT)
        return Limit(*w, WALK_LIMIT);
      if (!NextPiece(w, &next))
        return false;
      if (next.vx != 0.0f || next.vy != 0.0f)
        break;
      if (!next.trapezoid) {
        Record(w);
        w->distance = 0;
        return true;
      }
      w->barrier = next;
    }
    bool leave = false, stop = false;
    const float l2 = next.vx * next.vx + next.vy * next.vy;
    // Pieces shorter than 0.01 are followed without a test, as their direction is mostly rounding.
    if (l2 >= 0.0001f) {
      const float l = sqrtf(l2), ux = next.vx / l, uy = next.vy / l;
      const float dot = (ux * w->dx + uy * w->dy) * (next.side == 1 ? -1.0f : 1.0f);
      // A negative cross product means the direction points into the walkable area, so the wall no
      // longer holds the walker. For a top edge u = (1, 0), the direction (0.6, -0.8) gives -0.8
      // and leaves; (0.6, 0.8) gives 0.8 and stays.
      if (ux * w->dy - uy * w->dx < 0.0f)
        leave = true;
      else if (dot < 0.0f)
        stop = true;
      else if (next.map != w->map)
        leave = true;
    }
    if (leave || stop) {
      // Map and trapezoid are set before Record, because the point stores both.
      w->map       = next.map;
      w->trapezoid = next.trapezoid;
      Record(w);
      if (stop) {
        w->distance = 0;
      } else {
        LoadEdges(w);
      }
      return true;
    }
    // The cross product is compared relative to both lengths, so pieces in one line add no point
    // between them.
    const bool parallel = fabsf(next.vx * b.vy - next.vy * b.vx) <= 1e-6f * sqrtf(l2 * (b.vx * b.vx + b.vy * b.vy));
    w->map              = next.map;
    w->trapezoid        = next.trapezoid;
    if (!parallel)
      Record(w);
    w->barrier = next;
  }
}
}  // namespace

void PathMoveDir(PathState* path, const PathPoint& start, const GrPoint2& direction, float distance, uint32_t stop,
                 uint32_t maxCount, uint32_t* count, PathPoint* points) {
  ASSERTMSG(count, "pathCount");
  ASSERTMSG(points, "pathArray");
  *count = 0;
  PathPoint      located;
  PathTrapezoid* t = PathLocatePoint(path, start, &located);
  // The negated comparison also refuses a distance that is not a number.
  if (!t || !maxCount || !std::isfinite(direction.x) || !std::isfinite(direction.y) || !(distance >= 0.0f))
    return;
  Walker w    = {};
  w.path      = path;
  w.start     = start;
  w.x         = located.x;
  w.y         = located.y;
  w.map       = start.map;
  w.trapezoid = t;
  w.distance  = distance;
  w.first     = points;
  w.next      = points;
  w.limit     = points + maxCount;
  w.dx        = direction.x;
  w.dy        = direction.y;
  MapGetRect(&w.rect);
  // Never exactly along an axis.
  if (fabsf(w.dy) < 0.001f) {
    w.dx = w.dx <= 0.0f ? -0.999999f : 0.999999f;
    w.dy = 0.001f;
  } else if (fabsf(w.dx) < 0.001f) {
    w.dy = w.dy <= 0.0f ? -0.999999f : 0.999999f;
    w.dx = 0.001f;
  }
  LoadEdges(&w);
  // Each failing return leaves the count at 0, even when points have already been written to the
  // array.
  if (!StraightMove(&w))
    return;
  if (!stop) {
    const PathTrapezoid* previous = nullptr;
    uint32_t             moves    = 0;
    while (w.distance > 0.0f) {
      // A slide that would start in the same trapezoid as the previous one ends the walk, with the
      // points so far kept; this stops it from going back and forth at one spot.
      if (w.trapezoid == previous)
        break;
      previous = w.trapezoid;
      if (!Slide(&w))
        return;
      if (w.distance <= 0.0f)
        break;
      if (++moves > WALK_LIMIT) {
        Limit(w, WALK_LIMIT);
        return;
      }
      if (!StraightMove(&w))
        return;
    }
  }
  *count = (uint32_t)(w.next - w.first);
}
