// Path search: best-first (A*) over trapezoids, entering each at one point,
// across open top and bottom edges and through portals; the chain is then
// pulled tight by the smoothing. Unreachable goals end on the reached
// trapezoid that holds the goal's position, or as a straight walk.
#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/math.h"
#include "engine/map/path/pathint.h"

namespace {
// 1 - 0.9 in single precision (0.100000024): the blends' second weight.
const float kNear = 0.9f;
const float kFar  = 1.0f - kNear;

float Clamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }
float Clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

// MathFastSqrt works in place on the squared length.
float FastLength(float dx, float dy) {
  float v = dx * dx + dy * dy;
  MathFastSqrt(&v);
  return v;
}

// The open queue: a binary heap on the node's key, the largest on top.
bool Higher(const PathSearchNode* a, const PathSearchNode* b) { return a->key > b->key; }

// Writes the slot and the node's own index together. HeapRemove relies on that index to find a
// node without scanning the queue.
void HeapPlace(CArray<PathSearchNode*>& h, uint32_t i, PathSearchNode* n) {
  h[i]         = n;
  n->heapIndex = (int32_t)i;
}

// Shifts smaller parents down and places n once at the end. That last placement also runs when
// nothing moved, which gives a freshly added node its heapIndex.
void HeapUp(CArray<PathSearchNode*>& h, uint32_t i) {
  PathSearchNode* n = h[i];
  while (i > 0) {
    const uint32_t parent = (i - 1) / 2;
    if (!Higher(n, h[parent]))
      break;
    HeapPlace(h, i, h[parent]);
    i = parent;
  }
  HeapPlace(h, i, n);
}

void HeapDown(CArray<PathSearchNode*>& h, uint32_t i) {
  PathSearchNode* n     = h[i];
  const uint32_t  count = h.Count();
  for (;;) {
    uint32_t c = 2 * i + 1;
    if (c >= count)
      break;
    // Picks the larger child, so that it may stand above its sibling when moved up.
    if (c + 1 < count && Higher(h[c + 1], h[c]))
      ++c;
    if (!Higher(h[c], n))
      break;
    HeapPlace(h, i, h[c]);
    i = c;
  }
  HeapPlace(h, i, n);
}

void HeapPush(PathState* path, PathSearchNode* n) {
  path->openQueue.Add(n);
  HeapUp(path->openQueue, path->openQueue.Count() - 1);
}

void HeapRemove(PathState* path, PathSearchNode* n) {
  CArray<PathSearchNode*>& h = path->openQueue;
  const uint32_t           i = (uint32_t)n->heapIndex;
  ASSERT(n->heapIndex >= 0 && i < h.Count() && h[i] == n);
  // -1 marks a node as not queued, which Relax tests before it tries to remove one.
  n->heapIndex                 = -1;
  PathSearchNode* last         = h[h.Count() - 1];
  h.SetCount(h.Count() - 1);
  // The removed node was the last entry, so there is no hole to fill and slot i no longer exists.
  if (last == n)
    return;
  HeapPlace(h, i, last);
  // The last entry may come from another branch and be larger than its new parent or smaller than
  // its new children. It is tried upward first and then downward from wherever it ended.
  HeapUp(h, i);
  HeapDown(h, (uint32_t)last->heapIndex);
}

// The queue must not be empty.
PathSearchNode* HeapPop(PathState* path) {
  PathSearchNode* top = path->openQueue[0];
  HeapRemove(path, top);
  return top;
}

struct Search {
  PathState* path;
  PathPoint  goal;
  // Bounds the length walked up to the entry of a trapezoid; the estimate to the goal is not
  // counted.
  float      maxLength;
};

// True for a trapezoid not met yet or still queued. Closed ones are not entered again, so each
// trapezoid is expanded at most once in a search.
bool Enterable(const Search& s, const PathTrapezoid* n) {
  const PathSearchNode* node = s.path->nodeTable[n->index];
  return !node || !node->closed;
}

// Enters trapezoid n at point c from node m.
void Relax(Search* s, PathSearchNode* m, PathTrapezoid* n, float cx, float cy, uint32_t map) {
  const PathPoint& p    = m->point;
  const PathPoint& g    = s->goal;
  const float      cost = m->cost + FastLength(cx - p.x, cy - p.y);
  // The estimate runs from the goal to the nearer of two points, one on the bottom edge and one on
  // the top edge, each at the goal's x clamped to that edge. For a square from (0,0) to (10,10)
  // and the goal (20,5) both are about 11.18 away, and the goal's height lies within the square,
  // so e becomes about 11.17.
  const float      bx   = Clamp(g.x, n->bottomLeftX, n->bottomRightX);
  const float      tx   = Clamp(g.x, n->topLeftX, n->topRightX);
  const float      eb   = FastLength(g.x - bx, g.y - n->bottomY);
  const float      et   = FastLength(g.x - tx, g.y - n->topY);
  float            e    = eb < et ? eb : et;
  if (n->bottomY <= g.y && g.y <= n->topY)
    e -= 0.01f;
  // Written as a negation so that a NaN cost is dropped too.
  if (!(cost < s->maxLength))
    return;
  // Negated because the heap has the largest key on top: the smallest sum of cost and estimate is
  // popped first.
  const float      key  = -(cost + e);
  PathSearchNode*& slot = s->path->nodeTable[n->index];
  PathSearchNode*  node = slot;
  if (node) {
    if (node->heapIndex >= 0) {
      // The estimate depends only on the trapezoid and the goal, so comparing keys compares the
      // costs of two entries into it. A queued node is replaced by an equal or cheaper entry.
      if (node->key > key)
        return;
      // The heap position depends on the key, so the node is taken out before the key changes and
      // pushed again below.
      HeapRemove(s->path, node);
    }
  } else {
    node            = s->path->nodePool.New();
    node->heapIndex = -1;
    slot            = node;
    // Cleanup finds the nodes to free and the table slots to reset through this list.
    s->path->liveNodes.Add(node);
  }
  node->closed    = 0;
  node->cost      = cost;
  node->key       = key;
  node->parent    = m;
  node->next      = nullptr;
  node->point     = PathPoint{cx, cy, map, PathTrapezoidRef(n)};
  node->trapezoid = n;
  HeapPush(s->path, node);
}

// Crossing point on a horizontal edge [lo, hi] at height y, for the way
// from p toward the goal.
float CrossX(const PathPoint& p, const PathPoint& g, float lo, float hi, float y) {
  // h is the fraction of the way from p to the goal at which height y is met. It stays at -1 when
  // both lie at the same height. From (0,0) to (10,20) with y 10, h is 0.5 and x is 5; an edge
  // from 6 to 9 gives 6.
  float h = -1.0f;
  if (g.y != p.y) {
    float r = g.y - p.y;
    MathFastRecip(&r);
    h = (y - p.y) * r;
  }
  if (h >= 0.0f)
    return Clamp(p.x + h * (g.x - p.x), lo, hi);
  // The edge lies away from the goal's direction, so the point stays mostly near p: with p.x 0,
  // goal x 10 and an edge from 2 to 8 it is 0.9 * 2 + 0.1 * 8 = 2.6.
  return kNear * Clamp(p.x, lo, hi) + kFar * Clamp(g.x, lo, hi);
}

void RelaxEdge(Search* s, PathSearchNode* m, PathTrapezoid* n, bool up) {
  const PathTrapezoid* t = m->trapezoid;
  float                lo, hi, y;
  if (up) {
    // Only the stretch that both trapezoids share can be crossed: the larger left end to the
    // smaller right end.
    lo = fmaxf(t->topLeftX, n->bottomLeftX);
    hi = fminf(t->topRightX, n->bottomRightX);
    y  = n->bottomY;
  } else {
    lo = fmaxf(t->bottomLeftX, n->topLeftX);
    hi = fminf(t->bottomRightX, n->topRightX);
    y  = n->topY;
  }
  Relax(s, m, n, CrossX(m->point, s->goal, lo, hi, y), y, m->point.map);
}

void RelaxPortal(Search* s, PathSearchNode* m, bool right) {
  const PathTrapezoid* t = m->trapezoid;
  PathPortal*          q = IPath::SidePortal(s->path, m->point.map, *t, right);
  if (!q || (q->flags & PATH_PORTAL_SEARCH_CLOSED) || (s->path->mapFlags[q->targetMap] & PATH_MAP_BLOCKED))
    return;
  // SidePortal returns only portals with a partner, so r is not null.
  const PathPortal* r = q->pair;
  for (uint32_t i = 0; i < r->trapezoidCount; ++i) {
    PathTrapezoid* u = r->trapezoids[i];
    if (!Enterable(*s, u))
      continue;
    float ax, ay, bx, by;
    // The opening is the common height of t and u, from the lower top to the higher bottom. Each
    // end takes its x from the trapezoid that ends at that height: t from 10 to 0 and u from 14 to
    // 4 give t's top corner at 10 and u's bottom corner at 4.
    ay = fminf(t->topY, u->topY);
    by = fmaxf(t->bottomY, u->bottomY);
    if (right) {
      ax = t->topY < u->topY ? t->topRightX : u->topLeftX;
      bx = t->bottomY > u->bottomY ? t->bottomRightX : u->bottomLeftX;
    } else {
      ax = t->topY < u->topY ? t->topLeftX : u->topRightX;
      bx = t->bottomY > u->bottomY ? t->bottomLeftX : u->bottomRightX;
    }
    // Trapezoids that merely touch at one height pass on, with a point as opening.
    if (by > ay)
      continue;
    const PathPoint& p    = m->point;
    const PathPoint& g    = s->goal;
    const float      a[2] = {ax, ay};
    const float      v[2] = {bx - ax, by - ay};
    const float      P[2] = {p.x, p.y};
    const float      d[2] = {g.x - p.x, g.y - p.y};
    float            sp = 0, tp = 0;
    // tp is the position along the opening, 0 at its top and 1 at its bottom, where the line to
    // the goal meets it.
    if (!MathLineIntersect(P, d, a, v, &sp, &tp) || tp < 0.0f) {
      float len2 = v[0] * v[0] + v[1] * v[1];
      if (len2 > 0.0f) {
        MathFastRecip(&len2);
        // Projects p and the goal onto the opening and mixes the two 0.9 to 0.1. For an opening
        // from (0,10) to (0,0), p at height 7 gives 0.3 and a goal at height 2 gives 0.8, so tp is
        // 0.35 and the crossing is at height 6.5.
        tp = kNear * Clamp01(((p.x - ax) * v[0] + (p.y - ay) * v[1]) * len2) +
             kFar * Clamp01(((g.x - ax) * v[0] + (g.y - ay) * v[1]) * len2);
      } else {
        tp = 0.0f;
      }
    } else if (tp > 1.0f) {
      tp = 1.0f;
    }
    Relax(s, m, u, ax + tp * v[0], ay + tp * v[1], r->map);
  }
}

// Must run before the next search, which takes a filled table slot for a node of its own. Walking
// the live nodes avoids clearing the whole table.
void Cleanup(PathState* path) {
  for (PathSearchNode* n : path->openQueue)
    n->heapIndex = -1;
  path->openQueue.SetCount(0);
  for (PathSearchNode* n : path->liveNodes) {
    path->nodeTable[n->trapezoid->index] = nullptr;
    path->nodePool.Delete(n);
  }
  path->liveNodes.SetCount(0);
}

// Reverses the parent links of the chain ending at `end` into next links.
void LinkForward(PathSearchNode* end) {
  // The search stores only parents, while PathFind walks forward from the start.
  end->next = nullptr;
  for (PathSearchNode* n = end; n->parent; n = n->parent)
    n->parent->next = n;
}

void PathSearch(PathState* path, const PathPoint& start, const PathPoint& goal, float maxLength, uint32_t maxCount,
                uint32_t* count, PathPoint* points) {
  ASSERTMSG(maxCount, "maxCount");
  *count            = 0;
  PathTrapezoid* st = IPath::FindBufferTrapezoid(path, start);
  if (!st)
    return;
  const PathPoint s = {start.x, start.y, start.map, PathTrapezoidRef(st)};
  PathPoint       g;
  // gt may be null; no popped trapezoid equals it then, and the loop runs until the queue is
  // empty.
  PathTrapezoid*  gt = PathLocatePoint(path, goal, &g);
  // A trapezoid is convex, so the straight line to the goal stays inside it and one point is
  // enough.
  if (gt == st) {
    points[0] = g;
    *count    = 1;
    return;
  }
  Search search = {path, g, maxLength};

  PathSearchNode* first = path->nodePool.New();
  first->closed         = 0;
  first->cost           = 0;
  first->key            = 0;
  first->heapIndex      = -1;
  first->point          = s;
  first->trapezoid      = st;
  first->parent         = nullptr;
  first->next           = nullptr;
  path->nodeTable[st->index] = first;
  path->liveNodes.Add(first);
  HeapPush(path, first);

  PathSearchNode* best   = nullptr;
  float           bestSq = INFINITY;
  bool            done   = false;
  while (path->openQueue.Count()) {
    PathSearchNode* m = HeapPop(path);
    m->closed         = 1;
    PathTrapezoid* t  = m->trapezoid;
    // Tested on popping and not on entering, since a cheaper entry may still replace the node
    // while it is queued.
    if (t == gt) {
      LinkForward(m);
      IPath::PathFind(path, s, st, g, gt, maxCount, count, points);
      done = true;
      break;
    }
    // Remembers the expanded trapezoid nearest to the goal, the first one on a tie, for the case
    // that the goal is not reached.
    const float d = PathTrapezoidDistanceSq(g, *t);
    if (d < bestSq) {
      bestSq = d;
      best   = m;
    }
    for (PathTrapezoid* n : t->above)
      if (n && Enterable(search, n))
        RelaxEdge(&search, m, n, true);
    for (PathTrapezoid* n : t->below)
      if (n && Enterable(search, n))
        RelaxEdge(&search, m, n, false);
    if (t->portalLeft != PATH_NO_PORTAL)
      RelaxPortal(&search, m, false);
    if (t->portalRight != PATH_NO_PORTAL)
      RelaxPortal(&search, m, true);
  }
  if (!done) {
    if (best && PathTrapezoidContains(g, *best->trapezoid)) {
      LinkForward(best);
      // The way ends on the map of the reached trapezoid, which may differ from the goal's map.
      const PathPoint end = {g.x, g.y, best->point.map, PathTrapezoidRef(best->trapezoid)};
      IPath::PathFind(path, s, st, end, best->trapezoid, maxCount, count, points);
    } else {
      // This branch returns on its own, so it frees the nodes itself. The walk below starts from
      // the caller's points and needs none of them.
      Cleanup(path);
      float dx = goal.x - start.x, dy = goal.y - start.y;
      float l  = dx * dx + dy * dy;
      // A goal at the start or not finite gives no direction to walk in.
      if (!(l > 0.0f) || !std::isfinite(l))
        return;
      MathFastRecipSqrt(&l);
      PathMoveDir(path, start, GrPoint2{dx * l, dy * l}, maxLength, 1, maxCount, count, points);
      return;
    }
  }
  // Comes after PathFind, which still reads nodeTable and the next links.
  Cleanup(path);
}
}  // namespace

PathTrapezoid* IPath::TrapezoidOf(PathState* path, const PathPoint& p) {
  const PathStaticData* data = path->staticData;
  if (p.map >= data->map.Count() || !p.trapezoid)
    return nullptr;
  const PathMap& m = data->map[p.map];
  if (!m.trapezoidCount)
    return nullptr;
  // References count from 1 across all maps, and 0 means none. With 10 trapezoids whose first
  // index is 40, reference 46 gives 5, while reference 30 wraps to a huge unsigned value and fails
  // the range test.
  const uint32_t i = p.trapezoid - 1 - m.trapezoids[0].index;
  return i < m.trapezoidCount ? &m.trapezoids[i] : nullptr;
}

// Gives null for a side without a portal and for a map or portal index out of range, so callers
// need no checks of their own.
PathPortal* IPath::SidePortal(PathState* path, uint32_t map, const PathTrapezoid& t, bool right) {
  const uint16_t index = right ? t.portalRight : t.portalLeft;
  if (index == PATH_NO_PORTAL || map >= path->staticData->map.Count())
    return nullptr;
  const PathMap& m = path->staticData->map[map];
  if (index >= m.portalCount)
    return nullptr;
  PathPortal* p = &m.portals[index];
  // A portal whose partner never came is a wall.
  return p->pair ? p : nullptr;
}

void PathFindPath(PathState* path, const PathPoint& start, const PathPoint& goal, float maxLength, uint32_t maxCount,
                  uint32_t* count, PathPoint* points) {
  ASSERTMSG(count, "pathCount");
  ASSERTMSG(points, "pathArray");
  PathSearch(path, start, goal, maxLength, maxCount, count, points);
}
