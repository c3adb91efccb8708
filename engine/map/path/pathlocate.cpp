// Point location: the exact and the tolerant search of a path map's query
// graph, snapping onto a trapezoid's boundary, and the walkability tests.
#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/event/event.h"
#include "engine/map/path/pathint.h"

namespace {
void LogUnlessPlayback(const char* text) {
  if (!EventIsPlayback())
    LogMsg(1, "%s", text);
}

bool Finite(const PathPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The stack holds nodes still to visit. It is last in, first out, so of two pushed children the
// one pushed last is tried first.
void Push(PathState* path, PathQueryNode* node) { path->nodeStack.Add(node); }

// Needs a non-empty stack, since Count() - 1 would wrap at zero; both searches check the count
// first. The popped node may be null, and the searches skip it.
PathQueryNode* Pop(PathState* path) {
  CArray<PathQueryNode*>& s = path->nodeStack;
  PathQueryNode*          n = s[s.Count() - 1];
  s.Remove(s.Count() - 1);
  return n;
}

void ClearStack(PathState* path) { path->nodeStack.SetCount(0); }

// Cross product of the node's direction with the offset to p: positive means right, negative left,
// zero on the line. It is scaled by the length of (dx, dy): for a node at (0, 0) with direction
// (0, -10), the point (3, 0) gives 30, and dividing by the length 10 gives the distance 3.
float SideValue(const PathXNode* n, const PathPoint& p) { return (p.y - n->y) * n->dx - (p.x - n->x) * n->dy; }

// Running nearest candidate to p. bestSq starts at INFINITY so the first finite candidate is
// taken, and the strict comparison keeps the earlier one on a tie.
struct Snap {
  PathPoint p;
  float     bestSq;
  float     x, y;
  void      Offer(float cx, float cy) {
    const float d = (cx - p.x) * (cx - p.x) + (cy - p.y) * (cy - p.y);
    if (d < bestSq) {
      bestSq = d;
      x      = cx;
      y      = cy;
    }
  }
};

// Closest point on a horizontal edge from (lx, y) to (rx, y).
void SnapHorizontal(Snap* s, float lx, float rx, float y) {
  ASSERT(rx >= lx);
  // An edge of zero width is a single point; the division below would be by zero.
  if (rx == lx) {
    s->Offer(lx, y);
    return;
  }
  const float f = (s->p.x - lx) / (rx - lx);
  float       x = f <= 0.0f ? lx : f >= 1.0f ? rx : lx + f * (rx - lx);
  // Rounding in the interpolation can land just past an end, so the result is clamped again.
  x             = x < lx ? lx : x > rx ? rx : x;
  s->Offer(x, y);
}

// Closest point on a side from its top end a to its bottom end b; the y of a
// better candidate is kept within the side's ends.
void SnapSide(Snap* s, float ax, float ay, float bx, float by) {
  float cx, cy;
  if (ax == bx && ay == by) {
    cx = ax;
    cy = ay;
  } else {
    const float ex = bx - ax, ey = by - ay;
    // Position of the projection along the side, 0 at the top end and 1 at the bottom. For a side
    // from (0, 100) to (0, 0) and p = (5, 30), u is 7000 / 10000 = 0.7 and the candidate is (0,
    // 30).
    const float u  = ((s->p.x - ax) * ex + (s->p.y - ay) * ey) / (ex * ex + ey * ey);
    if (u <= 0.0f) {
      cx = ax;
      cy = ay;
    } else if (u >= 1.0f) {
      cx = bx;
      cy = by;
    } else {
      cx = ax + u * ex;
      cy = ay + u * ey;
    }
  }
  const float d = (cx - s->p.x) * (cx - s->p.x) + (cy - s->p.y) * (cy - s->p.y);
  if (d < s->bestSq) {
    // The clamp relies on ay >= by, so callers pass the top end first.
    cy        = cy < by ? by : cy > ay ? ay : cy;
    s->bestSq = d;
    s->x      = cx;
    s->y      = cy;
  }
}

float SegmentDistanceSq(const PathPoint& p, float ax, float ay, float bx, float by) {
  const float ex = bx - ax, ey = by - ay;
  float       lengthSq = ex * ex + ey * ey;
  float       qx = ax, qy = ay;
  if (lengthSq > 0.0f) {
    // Replaces lengthSq by its reciprocal in place, so the line below multiplies instead of
    // dividing. A zero-length segment skips this and is measured as the point a.
    MathFastRecip(&lengthSq);
    float t = ((p.x - ax) * ex + (p.y - ay) * ey) * lengthSq;
    t       = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    qx      = ax + t * ex;
    qy      = ay + t * ey;
  }
  return (p.x - qx) * (p.x - qx) + (p.y - qy) * (p.y - qy);
}
}  // namespace

// The top and bottom edges are excluded while both sides are included. A NaN y fails the first
// test. With sides at x = 0 and x = 50 and y from 0 to 100, the point (20, 50) gives left = 2000
// and right = -3000, so it is inside.
int32_t PathTrapezoidContains(const PathPoint& p, const PathTrapezoid& t) {
  if (!(t.bottomY < p.y && p.y < t.topY))
    return 0;
  // Left side TL-BL: p must not lie left of it; right side TR-BR: not right.
  const float left  = (t.bottomLeftX - t.topLeftX) * (p.y - t.topY) - (t.bottomY - t.topY) * (p.x - t.topLeftX);
  const float right = (t.bottomRightX - t.topRightX) * (p.y - t.topY) - (t.bottomY - t.topY) * (p.x - t.topRightX);
  return left >= 0.0f && right <= 0.0f;
}

float PathTrapezoidDistanceSq(const PathPoint& p, const PathTrapezoid& t) {
  if (PathTrapezoidContains(p, t))
    return 0.0f;
  float d = SegmentDistanceSq(p, t.topLeftX, t.topY, t.topRightX, t.topY);
  float e = SegmentDistanceSq(p, t.topRightX, t.topY, t.bottomRightX, t.bottomY);
  d       = e < d ? e : d;
  e       = SegmentDistanceSq(p, t.bottomRightX, t.bottomY, t.bottomLeftX, t.bottomY);
  d       = e < d ? e : d;
  e       = SegmentDistanceSq(p, t.bottomLeftX, t.bottomY, t.topLeftX, t.topY);
  return e < d ? e : d;
}

// Walks the query graph down from the map's root and returns the trapezoid of the first sink
// reached, without a containment test of its own. The map index is checked before it selects a
// root.
PathTrapezoid* IPath::FindTrapezoid(PathState* path, const PathPoint& p) {
  if (p.map >= path->staticData->map.Count() || !Finite(p))
    return nullptr;
  ClearStack(path);
  Push(path, path->staticData->map[p.map].root);
  uint32_t steps = 0;
  for (;;) {
    // Bounds the walk even if the graph's links form a loop; null nodes count as steps too.
    if (++steps >= PATH_LOCATE_MAX_STEPS) {
      LogUnlessPlayback("Path: FindTrapezoid loop count exceeded");
      ClearStack(path);
      return nullptr;
    }
    if (!path->nodeStack.Count())
      return nullptr;
    PathQueryNode* n = Pop(path);
    if (!n)
      continue;
    switch (n->type) {
      case SINK_NODE:
        ClearStack(path);
        return static_cast<PathSinkNode*>(n)->trapezoid;
      case Y_NODE: {
        const PathYNode* y  = static_cast<PathYNode*>(n);
        const float      dy = p.y - y->y;
        const float      dx = p.x - y->x;
        // Points are ordered by y, then by x when y is equal. Only a point equal to the node's own
        // takes both branches: above is tried first, and below is reached only if above ends in
        // null nodes.
        if (dy > 0.0f || (dy == 0.0f && dx > 0.0f)) {
          Push(path, y->above);
        } else if (dy < 0.0f || dx < 0.0f) {
          Push(path, y->below);
        } else {
          Push(path, y->below);
          Push(path, y->above);
        }
        break;
      }
      case X_NODE: {
        const PathXNode* x = static_cast<PathXNode*>(n);
        const float      c = SideValue(x, p);
        if (c > 0.0f) {
          Push(path, x->right);
        } else if (c < 0.0f) {
          Push(path, x->left);
        } else {
          // On the line itself either side may hold the point; right is popped first and left
          // stays as the fallback.
          Push(path, x->left);
          Push(path, x->right);
        }
        break;
      }
      default:
        ASSERT_NO_DEFAULT(n->type);
    }
  }
}

// Tolerant search: follows both branches wherever p is within PATH_BUFFER_DISTANCE of the dividing
// line, then keeps the nearest trapezoid among the sinks reached.
PathTrapezoid* IPath::FindBufferTrapezoid(PathState* path, const PathPoint& p) {
  if (p.map >= path->staticData->map.Count() || !Finite(p))
    return nullptr;
  // Ids left from an earlier search would make unvisited nodes look visited, so each return below
  // clears the cache.
  ASSERTMSG(!path->nodeCache.count, "nodeCache.IsEmpty()");
  ClearStack(path);
  Push(path, path->staticData->map[p.map].root);
  PathTrapezoid* best   = nullptr;
  float          bestSq = INFINITY;
  uint32_t       steps  = 0;
  while (path->nodeStack.Count()) {
    if (++steps >= PATH_LOCATE_MAX_STEPS) {
      LogUnlessPlayback("Path: FindBufferTrapezoid loop count exceeded");
      ClearStack(path);
      IdCacheClear(&path->nodeCache);
      return nullptr;
    }
    PathQueryNode* n = Pop(path);
    // Branches can meet again at a shared node; the id cache lets it be expanded once.
    if (!n || IdCacheContains(&path->nodeCache, n->id))
      continue;
    IdCacheAddMany(&path->nodeCache, 1, &n->id);
    switch (n->type) {
      case Y_NODE: {
        const PathYNode* y  = static_cast<PathYNode*>(n);
        const float      dy = p.y - y->y;
        if (dy > PATH_BUFFER_DISTANCE) {
          Push(path, y->above);
        } else {
          Push(path, y->below);
          if (dy >= -PATH_BUFFER_DISTANCE)
            Push(path, y->above);
        }
        break;
      }
      case X_NODE: {
        const PathXNode* x        = static_cast<PathXNode*>(n);
        float            inverse  = x->dx * x->dx + x->dy * x->dy;
        // Turns the squared length into one over the length, so e is a signed distance in map
        // units, comparable with the buffer.
        MathFastRecipSqrt(&inverse);
        const float e = SideValue(x, p) * inverse;
        if (e > PATH_BUFFER_DISTANCE) {
          Push(path, x->right);
        } else {
          Push(path, x->left);
          if (e >= -PATH_BUFFER_DISTANCE)
            Push(path, x->right);
        }
        break;
      }
      case SINK_NODE: {
        PathTrapezoid* t = static_cast<PathSinkNode*>(n)->trapezoid;
        const float    d = PathTrapezoidDistanceSq(p, *t);
        // Nothing can be nearer than zero, so the search ends here.
        if (d == 0.0f) {
          ClearStack(path);
          IdCacheClear(&path->nodeCache);
          return t;
        }
        // Strict: a trapezoid exactly at the buffer distance is not accepted.
        if (d < bestSq && d < PATH_BUFFER_DISTANCE * PATH_BUFFER_DISTANCE) {
          bestSq = d;
          best   = t;
        }
        break;
      }
      default:
        ASSERTMSG(false, "curr->type == SINK_NODE");
    }
  }
  IdCacheClear(&path->nodeCache);
  return best;
}

// An exact hit keeps the coordinates unchanged; a tolerant hit moves them onto the trapezoid's
// boundary. On failure located holds the input point with trapezoid 0. For a trapezoid over x 0 to
// 1000 and y 0 to 200, the point (700, 230) snaps to (700, 200).
PathTrapezoid* PathLocatePoint(PathState* path, const PathPoint& point, PathPoint* located) {
  *located           = point;
  located->trapezoid = 0;
  PathTrapezoid* t   = IPath::FindTrapezoid(path, point);
  if (t) {
    located->trapezoid = PathTrapezoidRef(t);
    return t;
  }
  t = IPath::FindBufferTrapezoid(path, point);
  if (!t)
    return nullptr;
  Snap s   = {point, INFINITY, point.x, point.y};
  float tl = t->topLeftX, tr = t->topRightX, bl = t->bottomLeftX, br = t->bottomRightX;
  SnapHorizontal(&s, tl, tr, t->topY);
  SnapHorizontal(&s, bl, br, t->bottomY);
  // Keep side candidates off the corners, so the snapped point is not on a
  // top or bottom edge that no neighbour covers.
  if (tr - tl >= 0.02f) {
    // The width test above keeps the two ends from crossing when each moves in by 0.01. Narrower
    // edges keep their corners.
    tl += 0.01f;
    tr -= 0.01f;
  }
  if (br - bl >= 0.02f) {
    bl += 0.01f;
    br -= 0.01f;
  }
  SnapSide(&s, tr, t->topY, br, t->bottomY);
  SnapSide(&s, tl, t->topY, bl, t->bottomY);
  located->x         = s.x;
  located->y         = s.y;
  located->trapezoid = PathTrapezoidRef(t);
  return t;
}

// Any change of coordinates by snapping means the point was off the walkable area. mapRect must be
// the rectangle the obstacle grid was built for, since it selects the cell.
bool PathIsWalkable(PathState* path, const MathRect& mapRect, const PathPoint& point) {
  PathPoint located;
  if (!PathLocatePoint(path, point, &located) || located.x != point.x || located.y != point.y)
    return false;
  return !PathPointInObstacle(path->staticData->obstacles, mapRect, point);
}

// Accepts points that had to be snapped, and does not look at obstacles.
bool PathIsNearWalkable(PathState* path, const PathPoint& point) {
  PathPoint located;
  return PathLocatePoint(path, point, &located) != nullptr;
}
