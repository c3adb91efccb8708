// Path smoothing: a funnel pulled through the search's chain of trapezoids.
// Corners where the funnel collapses are emitted, and so are the points
// where the straight pieces cross portals, with the path map they enter.
#include <cmath>
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/event/event.h"
#include "engine/map/map.h"
#include "engine/map/path/pathint.h"

namespace {
// Each bend sends the walk back to the trapezoid of the new apex, so the steps are not limited by
// the length of the chain; this bound ends the loop.
constexpr uint32_t SMOOTH_MAX_STEPS = 3000;

struct Vec {
  float x, y;
};
Vec  Sub(Vec a, Vec b) { return Vec{a.x - b.x, a.y - b.y}; }
// A zero vector stands for a funnel side that is not set yet.
bool IsZero(Vec v) { return v.x == 0.0f && v.y == 0.0f; }
bool Same(Vec a, Vec b) { return a.x == b.x && a.y == b.y; }

// Positive when b lies counter-clockwise of a; near-parallel vectors give 0.
float Cross(Vec a, Vec b) {
  if (IsZero(a) || IsZero(b))
    return 0.0f;
  const float c = a.x * b.y - b.x * a.y;
  // Three ranges: below 0.01 counts as parallel, from 1 upward the value is taken as it is, and
  // between them the sine of the angle decides. (1,0) and (5,0.04) give 0.04 with a sine of about
  // 0.008, hence 0; (1,0) and (1,0.04) have a sine of about 0.04 and keep their sign.
  if (fabsf(c) < 0.01f)
    return 0.0f;
  if (fabsf(c) >= 1.0f)
    return c;
  const float la = sqrtf(a.x * a.x + a.y * a.y), lb = sqrtf(b.x * b.x + b.y * b.y);
  return fabsf(c / (la * lb)) < 0.01f ? 0.0f : c;
}

struct Corner {
  Vec            p;
  uint32_t       map;
  PathTrapezoid* trapezoid;
  // How many portal crossings had been recorded when the corner was set, including the portal it
  // lies on.
  uint32_t       crossings;
};

struct Funnel {
  PathState* path;
  Corner     left;
  Vec        leftVec;
  Corner     right;
  Vec        rightVec;
  Corner     apex;
  // The map the walk is on at this step; portal indices are looked up in it.
  uint32_t   map;
  // The last point handed to Output, kept to skip exact repeats.
  float      lastX, lastY;
  uint32_t   lastMap;
  PathPoint* first;
  PathPoint* next;
  PathPoint* limit;
};

void Output(Funnel* f, float x, float y, uint32_t map, PathTrapezoid* t) {
  if (x == f->lastX && y == f->lastY && map == f->lastMap)
    return;
  f->lastX   = x;
  f->lastY   = y;
  f->lastMap = map;
  // A point at the previous one's place replaces it (only the map differs).
  if (f->next > f->first && f->next[-1].x == x && f->next[-1].y == y) {
    f->next[-1] = PathPoint{x, y, map, PathTrapezoidRef(t)};
    return;
  }
  // A full buffer drops further points, so the caller gets the beginning of the way.
  if (f->next < f->limit)
    *f->next++ = PathPoint{x, y, map, PathTrapezoidRef(t)};
}

// Emits the portal crossings of the line from the apex to y, then y.
void Emit(Funnel* f, const Corner& y) {
  const Vec x = f->apex.p;
  for (const PathCrossing& c : f->path->crossings) {
    // The top end of the portal is the default: it is used when the portal is a single point, the
    // lines do not meet, or they meet above the top.
    Vec p = {c.ax, c.ay};
    if (c.vx != 0.0f || c.vy != 0.0f) {
      const float a[2] = {c.ax, c.ay}, v[2] = {c.vx, c.vy};
      const float o[2] = {x.x, x.y}, d[2] = {y.p.x - x.x, y.p.y - x.y};
      float       u = 0, s = 0;
      if (MathLineIntersect(a, v, o, d, &u, &s)) {
        // A meeting point below the portal is moved to its bottom end. The margin of 0.01 at both
        // ends absorbs rounding. A portal from (0,10) to (0,0) and a line from (-5,4) to (5,6)
        // give u 0.5 and the point (0,5).
        if (u > 1.01f)
          p = Vec{c.ax + c.vx, c.ay + c.vy};
        else if (u >= -0.01f)
          p = Vec{c.ax + u * c.vx, c.ay + u * c.vy};
      }
    }
    Output(f, p.x, p.y, c.map, c.trapezoid);
  }
  // These crossings are written now and must not appear again in the next straight piece.
  f->path->crossings.SetCount(0);
  Output(f, y.p.x, y.p.y, y.map, y.trapezoid);
}

// Moves the apex to `apex`; the walk goes on from `node` (null: unchanged).
void MoveApex(Funnel* f, const Corner& apex) {
  // Crossings recorded beyond the corner do not belong to the piece that ends there, so they are
  // dropped before the rest is emitted.
  if (f->path->crossings.Count() > apex.crossings)
    f->path->crossings.SetCount(apex.crossings);
  Emit(f, apex);
  f->apex     = apex;
  f->map      = apex.map;
  // With both sides unset, the next edge opens a new funnel.
  f->leftVec  = Vec{0, 0};
  f->rightVec = Vec{0, 0};
}

void LogLimit(const PathPoint& s, const PathPoint& g) {
  if (EventIsPlayback())
    return;
  uint32_t sx, sy, gx, gy;
  // Logs the bits of the floats, which keeps the exact values that decimal output could round.
  memcpy(&sx, &s.x, 4);
  memcpy(&sy, &s.y, 4);
  memcpy(&gx, &g.x, 4);
  memcpy(&gy, &g.y, 4);
  LogMsg(1, "PathFind: map=%d (0x%x,0x%x,%d) (0x%08x,0x%08x,%d)", (int)MapGetMissionId(), sx, sy, (int)s.map, gx, gy,
         (int)g.map);
}

bool InList(const PathPortal* p, const PathTrapezoid* n) {
  for (uint32_t i = 0; i < p->trapezoidCount; ++i)
    if (p->trapezoids[i] == n)
      return true;
  return false;
}
}  // namespace

// Needs the nodes of the search still in nodeTable and their next links set by LinkForward. Each
// step takes the edge between two neighbouring trapezoids, narrows the funnel seen from the apex,
// and turns a corner into the new apex when the sides cross. When the loop stops early, the points
// emitted so far are returned without the goal.
void IPath::PathFind(PathState* path, const PathPoint& start, PathTrapezoid* startTrapezoid, const PathPoint& end,
                     PathTrapezoid* endTrapezoid, uint32_t maxCount, uint32_t* count, PathPoint* points) {
  Funnel f   = {};
  f.path     = path;
  f.apex     = Corner{Vec{start.x, start.y}, start.map, startTrapezoid, 0};
  f.left     = f.apex;
  f.right    = f.apex;
  f.map      = start.map;
  // No real point equals these values, so the first one is not taken for a repeat.
  f.lastX    = INFINITY;
  f.lastY    = INFINITY;
  f.lastMap  = (uint32_t)-1;
  f.first    = points;
  f.next     = points;
  f.limit    = points + maxCount;
  path->crossings.SetCount(0);
  const Corner    goal  = {Vec{end.x, end.y}, end.map, endTrapezoid, 0};
  PathSearchNode* cur   = path->nodeTable[startTrapezoid->index];
  PathSearchNode* final = path->nodeTable[endTrapezoid->index];
  ASSERT(cur && final);

  for (uint32_t step = 0;; ++step) {
    if (step >= SMOOTH_MAX_STEPS) {
      LogLimit(start, end);
      break;
    }
    if (cur == final || !cur->next) {
      const Vec g = Sub(goal.p, f.apex.p);
      // The goal lies beyond the left side, so the way bends at the left corner and the walk
      // restarts from there. The next test does the same for the right side. An unset side gives 0
      // and causes no bend.
      if (Cross(g, f.leftVec) < 0.0f) {
        f.right = f.left;
        MoveApex(&f, f.left);
        cur = path->nodeTable[f.apex.trapezoid->index];
        continue;
      }
      if (Cross(g, f.rightVec) > 0.0f) {
        f.left = f.right;
        MoveApex(&f, f.right);
        cur = path->nodeTable[f.apex.trapezoid->index];
        continue;
      }
      Emit(&f, goal);
      break;
    }
    PathTrapezoid* m = cur->trapezoid;
    PathTrapezoid* n = cur->next->trapezoid;
    Vec            l, r;
    PathPortal*    portal;
    // Left and right are seen in the direction of the walk. Going up, left is the smaller x; going
    // down, the larger; through a right portal left is the top end, and through a left portal the
    // bottom end.
    if (n == m->above[0] || n == m->above[1]) {
      l = Vec{fmaxf(m->topLeftX, n->bottomLeftX), m->topY};
      r = Vec{fminf(m->topRightX, n->bottomRightX), m->topY};
    } else if (n == m->below[0] || n == m->below[1]) {
      l = Vec{fminf(m->bottomRightX, n->topRightX), m->bottomY};
      r = Vec{fmaxf(m->bottomLeftX, n->topLeftX), m->bottomY};
    } else if ((portal = SidePortal(path, f.map, *m, true)) && InList(portal->pair, n)) {
      const Vec top = {m->topY < n->topY ? m->topRightX : n->topLeftX, fminf(m->topY, n->topY)};
      const Vec bot = {n->bottomY < m->bottomY ? m->bottomRightX : n->bottomLeftX, fmaxf(m->bottomY, n->bottomY)};
      // Stores the top end and the vector to the bottom, with the map and trapezoid being entered.
      // Where the portal is really crossed is known only once the straight piece is fixed.
      path->crossings.Add(PathCrossing{top.x, top.y, bot.x - top.x, bot.y - top.y, portal->targetMap, n});
      f.map = portal->targetMap;
      l     = top;
      r     = bot;
    } else if ((portal = SidePortal(path, f.map, *m, false)) && InList(portal->pair, n)) {
      const Vec top = {m->topY < n->topY ? m->topLeftX : n->topRightX, fminf(m->topY, n->topY)};
      const Vec bot = {n->bottomY < m->bottomY ? m->bottomLeftX : n->bottomRightX, fmaxf(m->bottomY, n->bottomY)};
      path->crossings.Add(PathCrossing{top.x, top.y, bot.x - top.x, bot.y - top.y, portal->targetMap, n});
      f.map = portal->targetMap;
      l     = bot;
      r     = top;
    } else {
      if (!EventIsPlayback())
        LogMsg(1, "Next pathing trapezoid not found");
      break;
    }
    const Vec x        = f.apex.p;
    const uint32_t cc  = path->crossings.Count();
    Corner    newLeft  = f.left;
    Vec       leftVec  = f.leftVec;
    Corner    newRight = f.right;
    Vec       rightVec = f.rightVec;
    // Takes the new left end only if it narrows the funnel or no side is set; otherwise the old
    // corner stays. From the apex (0,0) with the left side (-2,4), a new end (-1,5) gives 6 and is
    // taken.
    if (Cross(Sub(l, x), f.leftVec) >= 0.0f) {
      // The corner carries the trapezoid behind the edge, so a restart at it continues past this
      // edge.
      newLeft = Corner{l, f.map, n, cc};
      leftVec = Sub(l, x);
    }
    if (Cross(Sub(r, x), f.rightVec) <= 0.0f) {
      newRight = Corner{r, f.map, n, cc};
      rightVec = Sub(r, x);
    }
    // A right side counter-clockwise of the left one means that they crossed. The first edge after
    // an apex has nothing to be compared with.
    if (!IsZero(f.leftVec) && Cross(leftVec, rightVec) > 0.0f) {
      // The left corner did not move, so the right side swung over it and the way bends there. The
      // next case mirrors this.
      if (Same(newLeft.p, f.left.p)) {
        f.right = f.left;
        MoveApex(&f, f.left);
        cur = path->nodeTable[f.apex.trapezoid->index];
      } else if (Same(newRight.p, f.right.p)) {
        f.left = f.right;
        MoveApex(&f, f.right);
        cur = path->nodeTable[f.apex.trapezoid->index];
      } else {
        const Vec dk = Sub(newRight.p, x), dh = Sub(newLeft.p, x);
        MoveApex(&f, dk.x * dk.x + dk.y * dk.y <= dh.x * dh.x + dh.y * dh.y ? f.right : f.left);
      }
      continue;
    }
    f.left     = newLeft;
    f.leftVec  = leftVec;
    f.right    = newRight;
    f.rightVec = rightVec;
    cur        = cur->next;
  }
  // The list belongs to the path state and is left empty on every way out of the loop.
  path->crossings.SetCount(0);
  *count = (uint32_t)(f.next - f.first);
}
