// Motion of one agent copy on its world's clock: straight segments at a
// constant velocity, turning at a constant rate, and the times ahead at
// which something happens (segment or rotation end, leaving the grid cells,
// meeting a path barrier or another agent). The earliest is the copy's due
// time in its world's timer queue; between events positions are
// extrapolated. Only the shown copy posts notifications 3 to 7.
#include <algorithm>
#include <cmath>
#include <deque>

#include "base/rtl/log.h"
#include "engine/agent/agentint.h"

namespace agent {

namespace {
// CanWalkStraight counts a path barrier only when it is hit within this time, in other words when
// the copy already stands against it.
constexpr float    STRAIGHT_BLOCK_SECONDS = 0.0005f;
constexpr float    DETOUR_STEP            = 10.0f;
// Bounds the loops that stop or redirect a copy and then look for the next event again, so they
// end even when each new segment is blocked too.
constexpr uint32_t EVENT_PASSES           = 16;

bool Walkable(const PathPoint& p) { return MapPathIsWalkable(p); }

// The cookie is spent by the notification: zeroing it keeps a later one from reporting the same
// command twice. On the server copy nothing is posted and the cookie stays.
void PostShown(CAgent* a, uint32_t kind, const CAgent* other, uint32_t* cookie) {
  if (!a->Shown())
    return;
  NotifyPost(kind, a, other, cookie ? *cookie : 0);
  if (cookie)
    *cookie = 0;
}

// Milliseconds to wait, rounded up, at least 1 and at most `cap`.
uint32_t MsCeil(double seconds, uint32_t cap) {
  // For example 0.0123 s gives 13 ms. Rounding up puts the event at or just after the contact
  // instead of before it.
  const double ms = std::ceil(seconds * 1000.0);
  return ms < 1 ? 1 : ms > cap ? cap : (uint32_t)ms;
}

CellRect CollisionRect(const CAgent* a, const PathPoint& p, const Grid& g, float* radius) {
  const Context* c = Ctx();
  // Each copy covers half of its definition's spacing. Two of one definition at a distance equal
  // to their radii plus the full spacing therefore have extents that meet, and share a cell.
  const float    r = c->def[a->def].spacing * 0.5f + a->boundingRadius;
  if (radius)
    *radius = r;
  return GridAgentRect(g, p, r);
}

// The facing vector of a code for a unit direction d; false when the code
// leaves the facing unchanged.
bool FacingFor(uint32_t code, float dx, float dy, float* x, float* y) {
  // The codes are fixed turns of the direction of travel. For d = (1, 0), code 1 gives (1, 0),
  // code 2 gives (2, -1), scaled below to about (0.89, -0.45), and code 7 gives (0, -1).
  switch (code) {
    case 1: *x = dx, *y = dy; break;
    case 2: *x = 2 * dx + dy, *y = 2 * dy - dx; break;
    case 3: *x = 2 * dx - dy, *y = dx + 2 * dy; break;
    case 4: *x = -dx, *y = -dy; break;
    case 5: *x = dy - dx, *y = -dx - dy; break;
    case 6: *x = -dy - dx, *y = dx - dy; break;
    case 7: *x = dy, *y = -dx; break;
    case 8: *x = -dy, *y = dx; break;
    default: return false;
  }
  const float l = std::sqrt(*x * *x + *y * *y);
  // A zero or non-finite direction has no unit vector. The outputs have been written by then, so
  // callers use them only when the result is true.
  if (!(l > 0) || !std::isfinite(l))
    return false;
  *x /= l;
  *y /= l;
  return true;
}

// Begins a straight leg from where the copy is now to p. It does not touch targetPoint, which lets
// a detour lead back to the real target, and it leaves cells, contact events and scheduling to the
// caller.
void StartSegment(CAgent* a, PathPoint p, bool detour, bool setFacing) {
  ClampToWorld(&p);
  // The motion so far must be settled into point and baseTime before the velocity changes;
  // otherwise the elapsed time would be extrapolated with the new velocity.
  Refresh(a);
  if (Walkable(a->point))
    a->lastWalkable = a->point;
  // A new leg ends a running turn without a notification, unless the agent may turn while it
  // walks.
  if (!(a->flags & AGENT_FLAG_PERSISTENT_ROTATION)) {
    a->rotationRate     = 0;
    a->targetAngle      = 0;
    a->timeStopRotation = 0;
  }
  if (detour) {
    a->flags |= INTERNAL_FLAG_DETOUR;
  } else {
    // A plain leg starts a new count, so MAX_DETOURS limits the detours made without a plain leg
    // between them.
    a->detourCount = 0;
    a->flags &= ~INTERNAL_FLAG_DETOUR;
  }
  a->segmentPoint = p;
  const float d2  = Dist2(p, a->point);
  // Within one unit the copy is put on the point, and an end time 1 ms ahead is set so that
  // OnTimer completes the leg in the usual way.
  if (d2 <= 1.0f) {
    a->point            = p;
    a->vx = a->vy       = 0;
    a->timeStopMovement = NonZero(a->baseTime + 1);
  } else {
    const float speed  = a->maxSpeed * a->speedFraction;
    const float length = std::sqrt(d2);
    const float dx = (p.x - a->point.x) / length, dy = (p.y - a->point.y) / length;
    if (!(speed > 0)) {
      // No speed yet: keep the target and stand until a speed arrives.
      a->vx = a->vy       = 0;
      a->timeStopMovement = 0;
    } else {
      // Length 300 at speed 288 gives 1041 ms. The fraction lost does not add up, since the copy
      // is set on the segment's end when that time is reached.
      const double ms     = std::floor((double)length * 1000.0 / speed);
      const uint32_t dur  = ms >= EVENT_MAX_MS ? EVENT_MAX_MS : (uint32_t)ms;
      // Zero stands for not moving, so an end time that wraps to 0 is stored as 1.
      a->timeStopMovement = NonZero(a->baseTime + (dur ? dur : 1));
      a->vx               = speed * dx;
      a->vy               = speed * dy;
    }
    if (setFacing) {
      float x, y;
      if (FacingFor(a->facingCode, dx, dy, &x, &y)) {
        a->fx = x, a->fy = y;
        // An infinite facingAngle tells AngleAt to derive the angle from fx and fy, which were
        // just set.
        a->facingAngle = INFINITY;
      }
    }
  }
  TrackObserve(a);
}

// A point beside the obstacle at c that clears it, or none.
bool DetourPoint(CAgent* a, const PathPoint& p, float cx, float cy, float combinedRadius2, PathPoint* out) {
  const float R  = std::sqrt(combinedRadius2);
  const float tx = a->targetPoint.x - cx, ty = a->targetPoint.y - cy;
  // The target lies inside the circle to be avoided, so no step aside would let the copy reach it.
  if (tx * tx + ty * ty <= combinedRadius2)
    return false;
  const float lx = a->targetPoint.x - p.x, ly = a->targetPoint.y - p.y;
  const float l  = std::sqrt(lx * lx + ly * ly);
  const float vl = std::sqrt(a->vx * a->vx + a->vy * a->vy);
  if (!(l > 0) || !(vl > 0))
    return false;
  // (nx, ny) is the left normal of the line from p to the target, and h the signed distance of the
  // obstacle's centre from that line, positive on the left.
  const float nx = -ly / l, ny = lx / l;
  const float h  = nx * (cx - p.x) + ny * (cy - p.y);
  // The obstacle is clear of the line to the target.
  if (std::fabs(h) > R + 1.0f)
    return false;
  // Step sideways, away from the obstacle's side of the line.
  const float step = R + DETOUR_STEP - std::fabs(h);
  // With R = 80 and h = 30 the step is 60 to the right. That puts the copy 90 from the centre,
  // measured across the line, which is R plus DETOUR_STEP.
  const float side = h >= 0 ? -1.0f : 1.0f;
  const float ux = -a->vy / vl * side, uy = a->vx / vl * side;
  PathPoint   d  = {p.x + ux * step, p.y + uy * step, p.map, 0};
  ClampToWorld(&d);
  if (!Walkable(d) || !CanWalkStraight(a, p, d))
    return false;
  PathPoint path[16];
  uint32_t  n = 0;
  // The path to the side point is traced as well, and a detour that passes over another map is
  // given up.
  MapPathMoveTo(p, d, step * 4 + 100, 16, &n, path);
  for (uint32_t i = 0; i < n; ++i)
    if (path[i].map != p.map)
      return false;
  *out = d;
  return true;
}
}  // namespace

// Brings an angle into -pi to pi; 7.0 becomes about 0.717. Applied to the difference of two angles
// it gives the shorter way round, with its sign.
float WrapAngle(float a) {
  if (!std::isfinite(a))
    return 0;
  // Far out (a server's angle): reduce first, so that the steps below end.
  if (a > 4 * TWO_PI || a < -4 * TWO_PI)
    a = std::fmod(a, TWO_PI);
  while (a > PI_F)
    a -= TWO_PI;
  while (a < -PI_F)
    a += TWO_PI;
  return a;
}

PathPoint PositionAt(const CAgent* a, uint32_t t) { return PositionAtIn(a, t, Ctx()->worldDims); }

float AngleAt(const CAgent* a, uint32_t t) {
  float angle = std::isinf(a->facingAngle) ? std::atan2(a->fy, a->fx) : a->facingAngle;
  if (!a->IsRotating())
    return angle;
  // Past the end of the turn the angle stays at its end value, even if OnTimer has not run yet.
  const uint32_t until = TimeBefore(a->timeStopRotation, t) ? a->timeStopRotation : t;
  float          dir;
  // An infinite target turns by its sign. A finite one turns the shorter way: from 3.0 to -3.0 the
  // wrapped difference is +0.28, so the angle grows through pi.
  if (std::isinf(a->targetAngle))
    dir = a->targetAngle > 0 ? a->rotationRate : -a->rotationRate;
  else
    dir = WrapAngle(a->targetAngle - angle) >= 0 ? a->rotationRate : -a->rotationRate;
  // facingAngle is the angle at baseTime, so the two must be moved together, as Refresh does.
  const float elapsed = (float)(int32_t)(until - a->baseTime);
  angle               = std::fmod(angle + elapsed * dir / 1000.0f, TWO_PI);
  return WrapAngle(angle);
}

void FacingAt(const CAgent* a, uint32_t t, float* x, float* y) {
  if (a->IsRotating()) {
    const float angle = AngleAt(a, t);
    *x = std::cos(angle), *y = std::sin(angle);
  } else {
    *x = a->fx, *y = a->fy;
  }
}

// Moves the base of the motion to now without changing the motion. Call it before changing
// velocity, rotation rate or target angle, because the time since the old base is worked out with
// the current values.
void Refresh(CAgent* a) {
  const uint32_t now = Now(a->world);
  if (a->IsMoving() && IsValid(a->point)) {
    const PathPoint p = PositionAt(a, now);
    a->point.x = p.x, a->point.y = p.y;
    // At the segment's end PositionAt returns segmentPoint, whose map and trapezoid apply as well
    // as its coordinates.
    if ((int32_t)(now - a->timeStopMovement) >= 0)
      a->point = p;
  }
  if (a->IsRotating()) {
    a->facingAngle = AngleAt(a, now);
    a->fx = std::cos(a->facingAngle), a->fy = std::sin(a->facingAngle);
  }
  // Set last, since PositionAt and AngleAt above still measure from the old base.
  a->baseTime = now;
}

void SetFacing(CAgent* a, float x, float y, uint32_t code) {
  float fx, fy;
  if (FacingFor(code & AGENT_FACING_MASK, x, y, &fx, &fy)) {
    a->fx = fx, a->fy = fy;
    a->facingAngle = INFINITY;
  }
}

float CombinedRadius(const CAgent* a, const CAgent* b) { return CombinedRadiusIn(a, b, Ctx()->def); }

bool UpdateGridCells(CAgent* a, const PathPoint& p, uint32_t t) {
  World&   w = Ctx()->world[a->world];
  float    r = 0;
  // The rectangles start out empty, so a copy out of the world or without a valid point is taken
  // out of both links. An invisible one leaves the collision link only.
  CellRect rect[LINKS];
  if (a->InWorld() && IsValid(p)) {
    rect[LINK_VISIBILITY] = CollisionRect(a, p, w.grid, &r);
    if (!(a->flags & AGENT_FLAG_INVISIBLE))
      rect[LINK_COLLISION] = rect[LINK_VISIBILITY];
  }
  // Both links are updated whatever the first returns, because |= does not stop early.
  bool changed = false;
  for (uint32_t link = 0; link < LINKS; ++link)
    changed |= GridUpdate(&w.grid, link, a->index, &a->cells[link], rect[link]);
  a->timeRadiusEvent = 0;
  if (a->IsMoving() && IsValid(p) && (a->vx != 0 || a->vy != 0)) {
    double best = -1;
    for (uint32_t link = 0; link < LINKS; ++link) {
      const CellRect& c = a->cells[link];
      if (c.Empty())
        continue;
      const float v[2]  = {a->vx, a->vy};
      const float pos[2] = {p.x, p.y};
      const int32_t lo[2] = {c.x0, c.y0}, hi[2] = {c.x1, c.y1};
      const int32_t glo[2] = {w.grid.dims.x0, w.grid.dims.y0}, ghi[2] = {w.grid.dims.x1, w.grid.dims.y1};
      // Only the leading edge is tested. Cells left behind stay set until the next update, which
      // merely makes neighbours consider this agent a little longer.
      for (int axis = 0; axis < 2; ++axis) {
        if (v[axis] == 0)
          continue;
        // The grid's own edge is never left: positions are held inside it.
        if (v[axis] > 0 ? hi[axis] >= ghi[axis] : lo[axis] <= glo[axis])
          continue;
        // At x = 3000 with r = 100, a right cell bound of 2 and vx = 288, the edge has 4096 - 3100
        // = 996 units to go, so the event comes after 3459 ms.
        double dist = v[axis] > 0 ? (double)hi[axis] * CELL_SIZE - (pos[axis] + r)
                                  : (pos[axis] - r) - (double)lo[axis] * CELL_SIZE;
        if (dist < 0)
          dist = 0;
        const double s = dist / std::fabs(v[axis]);
        if (best < 0 || s < best)
          best = s;
      }
    }
    // A time cut to CONTACT_MAX_MS only means that the cells are worked out again before they are
    // left.
    if (best >= 0)
      a->timeRadiusEvent = NonZero(t + MsCeil(best, CONTACT_MAX_MS));
  }
  return changed;
}

bool CanWalkStraight(CAgent* a, const PathPoint& from, const PathPoint& to) {
  Context*    c  = Ctx();
  World&      w  = c->world[a->world];
  const float dx = to.x - from.x, dy = to.y - from.y;
  const float l  = std::sqrt(dx * dx + dy * dy);
  if (!(l > 0))
    return true;
  const uint32_t now = w.queue.Time();
  // A generous square around the start that only gathers candidates; the distance test below
  // decides.
  CellRect       r   = GridAgentRect(w.grid, from, l + 2 * a->boundingRadius + 2 * DEF_SPACING + 1000);
  thread_local BitSet t_set;  // kept: no allocation per check
  BitSet&             set = t_set;
  GridQuery(w.grid, &set, LINK_COLLISION, r);
  const float*         dims   = c->worldDims;
  CAgent* const* const agents = w.agents.data();
  const size_t         count  = w.agents.size();
  for (size_t wi = 0; wi < set.words.size(); ++wi) {
    // Visits the set bits from the lowest up: bit 5 of word 2 is agent 69, and bits &= bits - 1
    // removes it for the next turn.
    for (uint32_t bits = set.words[wi]; bits; bits &= bits - 1) {
      const uint32_t j = (uint32_t)wi * 32 + __builtin_ctz(bits);
      // The agent itself and indices beyond the table are passed over.
      const CAgent*  b = j == a->index || j >= count ? nullptr : agents[j];
      if (!b || (b->flags & AGENT_FLAG_INVISIBLE) || !IsValid(b->point))
        continue;
      const PathPoint q   = PositionAtIn(b, now, dims);
      const float     Dx  = q.x - from.x, Dy = q.y - from.y;
      const float     dot = Dx * dx + Dy * dy;
      const float     D   = std::sqrt(Dx * Dx + Dy * Dy);
      const float     R   = CombinedRadiusIn(a, b, c->def);
      // A neighbour in the way: touching and ahead within 60 degrees (the
      // tests without branches but the last).
      if (((D > 0) & (D <= R) & (dot > 0)) && dot / (D * l) > 0.5f)
        return false;
    }
  }
  // Held to at least 1 so that the velocity handed to the obstacle search is not zero for a copy
  // without speed.
  const float speed = std::max(a->maxSpeed * a->speedFraction, 1.0f);
  GrPoint2    v     = {dx / l * speed, dy / l * speed};
  GrPoint2    centre;
  float       obstacleRadius = 0;
  MathRect    search = {std::min(from.x, to.x) - a->boundingRadius, std::min(from.y, to.y) - a->boundingRadius,
                        std::max(from.x, to.x) + a->boundingRadius, std::max(from.y, to.y) + a->boundingRadius};
  const float time = MapPathFindObstacle(from, v, a->boundingRadius, search, &centre, &obstacleRadius);
  // A negative time means no obstacle. One met later on the way does not count, since
  // ComputeMapEvents deals with it once the segment runs.
  return !(time >= 0 && time < STRAIGHT_BLOCK_SECONDS);
}

// Finds when the copy next meets a path barrier and stores that time, or acts at once when it is
// already blocked. True means that the motion was changed, so contacts with agents have to be
// worked out again.
bool ComputeMapEvents(CAgent* a, uint32_t t) {
  bool acted = false;
  for (uint32_t pass = 0; pass < EVENT_PASSES; ++pass) {
    // A stop made by the previous pass ends here, with acted still true.
    if (!a->IsMoving() || !(a->flags & AGENT_FLAG_COLLIDE) || !a->InWorld() || (a->vx == 0 && a->vy == 0)) {
      a->timeMapEvent = 0;
      return acted;
    }
    const PathPoint p = PositionAt(a, t);
    World&          w = Ctx()->world[a->world];
    float           r = 0;
    const CellRect  cells = CollisionRect(a, p, w.grid, &r);
    const MathRect  search = {cells.x0 * CELL_SIZE, cells.y0 * CELL_SIZE, cells.x1 * CELL_SIZE, cells.y1 * CELL_SIZE};
    GrPoint2        centre = {0, 0};
    float           obstacleRadius = 0;
    const float     time = MapPathFindObstacle(p, GrPoint2{a->vx, a->vy}, a->boundingRadius, search, &centre,
                                               &obstacleRadius);
    // The negated test also catches NaN. The upper limit keeps the milliseconds within the range
    // in which event times can be compared.
    if (!(time >= 0) || time > EVENT_MAX_SECONDS) {
      a->timeMapEvent = 0;
      return acted;
    }
    // Rounds to the nearest millisecond: 0.0006 s becomes an event 1 ms ahead, 0.0004 s becomes 0
    // and counts as blocked now.
    const double ms = std::floor((double)time * 1000.0 + 0.5);
    if (ms >= 1) {
      a->timeMapEvent = NonZero(t + (uint32_t)ms);
      return acted;
    }
    // Blocked now.
    const float tx = a->targetPoint.x - centre.x, ty = a->targetPoint.y - centre.y;
    const float reach = a->boundingRadius + obstacleRadius;
    // The target is within touching distance of the obstacle, so the copy has come as near as it
    // can and the move ends, unless its flag tells it to go on.
    if (!(a->flags & AGENT_FLAG_NEAR_TARGET_GOES_ON) && tx * tx + ty * ty <= reach * reach) {
      PostShown(a, NOTIFY_MOVE_ENDED, nullptr, &a->moveCookie);
      StopAtPoint(a, p);
      acted = true;
      continue;
    }
    PathPoint d;
    // Each attempt is counted, also one for which DetourPoint finds no place.
    if (++a->detourCount <= MAX_DETOURS && DetourPoint(a, p, centre.x, centre.y, reach * reach, &d)) {
      // The facing is left alone so that a step aside does not turn the agent. The next pass then
      // checks the new segment for barriers.
      StartSegment(a, d, true, false);
      // The time of leaving the cells depends on the velocity, which has just changed.
      UpdateGridCells(a, a->point, t);
      acted = true;
      continue;
    }
    a->timeMapEvent = 0;
    return acted;
  }
  a->timeMapEvent = 0;
  return acted;
}

void ComputeAgentEvents(CAgent* a, uint32_t t, bool allAgain, bool afterTeleport) {
  Context* c = Ctx();
  World&   w = c->world[a->world];
  for (uint32_t pass = 0; pass < EVENT_PASSES; ++pass) {
    if (!a->InWorld() || !IsValid(a->point) || !a->IsMoving()) {
      a->timeAgentEvent = 0;
      return;
    }
    const PathPoint p = PositionAtIn(a, t, c->worldDims);
    // The agent's own visibility cells are used, as those are kept for an invisible copy too, but
    // the search covers the collision link, where invisible neighbours are absent.
    GridQuery(w.grid, &c->querySet2, LINK_COLLISION, a->cells[LINK_VISIBILITY]);
    double best = -1;
    // Unless everything is asked for again, a pending contact still ahead remains a candidate and
    // gives way only to a sooner one.
    if (!allAgain && a->timeAgentEvent && !TimeBefore(a->timeAgentEvent, t))
      best = (double)(a->timeAgentEvent - t) / 1000.0;
    bool restart = false;
    // Operations on other agents below may query the grid again.
    thread_local std::deque<BitSet>  t_sets;
    thread_local uint32_t            t_depth;
    // A deque grows at its end without moving its elements, so the sets that outer calls are still
    // walking through stay where they are.
    if (t_sets.size() <= t_depth)
      t_sets.resize(t_depth + 1);
    BitSet& set = t_sets[t_depth];
    // querySet2 is shared by the whole context and a nested query would overwrite it, so the loop
    // works on a copy.
    set.words.assign(c->querySet2.words.begin(), c->querySet2.words.end());
    // The guard lowers the depth on every way out of the pass, be it return or continue.
    struct Depth {
      Depth() { ++t_depth; }
      ~Depth() { --t_depth; }
    } depth;
    // A copy that does not collide, or stands, meets nobody: every
    // neighbour would be passed over.
    const float          V2     = a->vx * a->vx + a->vy * a->vy;
    const size_t         words  = (a->flags & AGENT_FLAG_COLLIDE) && V2 > 0 ? set.words.size() : 0;
    const float*         dims   = c->worldDims;
    CAgent* const* const agents = w.agents.data();
    const size_t         count  = w.agents.size();
    for (size_t wi = 0; wi < words && !restart; ++wi) {
      for (uint32_t bits = set.words[wi]; bits && !restart; bits &= bits - 1) {
        const uint32_t j = (uint32_t)wi * 32 + __builtin_ctz(bits);
        CAgent*        b = j == a->index || j >= count ? nullptr : agents[j];
        if (!b || (b->flags & (AGENT_FLAG_INVISIBLE | AGENT_FLAG_COLLIDE)) != AGENT_FLAG_COLLIDE ||
            !IsValid(b->point))
          continue;
        const PathPoint q  = PositionAtIn(b, t, dims);
        const float     Dx = q.x - p.x, Dy = q.y - p.y;
        const float     Wx = b->vx - a->vx, Wy = b->vy - a->vy;
        // The sign of DW tells whether the distance shrinks: it is half the rate of change of the
        // squared distance.
        const float     DW = Dx * Wx + Dy * Wy;
        // Only a neighbour that comes closer (or any, after a teleport), not
        // in the same place, and ahead within 60 degrees of the way counts.
        // The tests are combined without branches: each is a coin toss.
        const float ahead = Dx * a->vx + Dy * a->vy;
        const float D2    = Dx * Dx + Dy * Dy;
        if (!(((DW <= 0) | afterTeleport) & ((Dx != 0) | (Dy != 0)) & !(ahead <= 0)))
          continue;
        // The quotient is the cosine of the angle between the way and the neighbour, and 0.5 is
        // the cosine of 60 degrees.
        if (ahead / std::sqrt(D2 * V2) <= 0.5f)
          continue;
        const float R  = CombinedRadiusIn(a, b, c->def);
        const float R2 = R * R;
        // Already touching, so the copy must act now rather than set a time.
        if (D2 <= R2) {
          // The neighbour is the one it was sent to, so contact is arrival and not an obstacle.
          if (b->index == a->targetAgent) {
            PostShown(a, NOTIFY_LEG_REACHED, b, &a->moveCookie);
            StopAtPoint(a, p);
            restart = true;
            break;
          }
          PathPoint d;
          // The distance test comes first, so a copy practically at its target ends its move
          // without using up a detour.
          if (Dist2(a->targetPoint, p) > 1.0f && ++a->detourCount <= MAX_DETOURS &&
              DetourPoint(a, p, q.x, q.y, R2, &d)) {
            StartSegment(a, d, true, false);
            // The segment is new: barriers and cells are worked out for it before the next pass
            // queries the cells for neighbours.
            ComputeMapEvents(a, t);
            UpdateGridCells(a, a->point, t);
            // The old contact time belonged to the former velocity and must not be kept as a
            // candidate.
            allAgain = true;
            restart  = true;
            break;
          }
          PostShown(a, NOTIFY_MOVE_ENDED, nullptr, &a->moveCookie);
          StopAtPoint(a, p);
          restart = true;
          break;
        }
        const float W2 = Wx * Wx + Wy * Wy;
        if (W2 > 0) {
          // Solves |D + W s| = R for the first contact. With D = (300, 0), W = (-100, 0) and R =
          // 100, DW is -30000, W2 is 10000 and disc is 1e8, so s = (30000 - 10000) / 10000 = 2
          // seconds. A disc of zero or less is a miss or a mere graze.
          const float disc = DW * DW - W2 * (D2 - R2);
          if (disc > 0) {
            const float s = (-DW - std::sqrt(disc)) / W2;
            if (s >= 0 && (best < 0 || s < best))
              best = s;
          }
        }
      }
    }
    if (restart)
      continue;
    // A contact beyond CONTACT_MAX_MS gets an event at that limit, where OnTimer works it out
    // afresh.
    a->timeAgentEvent = best < 0 ? 0 : NonZero(t + MsCeil(best, CONTACT_MAX_MS));
    return;
  }
  a->timeAgentEvent = 0;
}

void ScheduleNext(CAgent* a) {
  World&         w   = Ctx()->world[a->world];
  const uint32_t now = w.queue.Time();
  // A zero in this list means that the event is not set.
  const uint32_t times[] = {a->timeStopMovement, a->timeStopRotation, a->timeRadiusEvent, a->timeMapEvent,
                            a->timeAgentEvent};
  bool     any  = false;
  uint32_t best = 0;
  for (uint32_t t : times) {
    if (!t)
      continue;
    // A time already past is now.
    const int32_t ahead = (int32_t)(t - now);
    // Times are compared by their distance from now, which holds when the clock wraps. An event at
    // 5000 with now at 5200 gives 0 and so is due at once.
    const uint32_t d    = ahead < 0 ? 0 : std::min<uint32_t>((uint32_t)ahead, EVENT_MAX_MS);
    if (!any || d < best)
      best = d;
    any = true;
  }
  // A copy with nothing ahead, or one being destroyed, must not stay in the queue.
  if (!any || (a->flags & INTERNAL_FLAG_DESTROYING)) {
    w.queue.Remove(a);
    return;
  }
  w.queue.Schedule(a, now + best);
}

// The order matters: the neighbour query reads the cells, a barrier may start a detour that
// changes the velocity, and the queue needs the final times of all of them.
void UpdateGridAndEvents(CAgent* a, bool afterTeleport) {
  const uint32_t now = Now(a->world);
  const PathPoint p  = PositionAt(a, now);
  UpdateGridCells(a, p, now);
  ComputeMapEvents(a, now);
  ComputeAgentEvents(a, now, true, afterTeleport);
  ScheduleNext(a);
}

void MoveTo(CAgent* a, const PathPoint& target, uint32_t targetAgent, bool setPlane, uint32_t plane) {
  if (!a->InWorld() || !IsValid(a->point) || !IsValid(target))
    return;
  a->flags &= ~INTERNAL_FLAG_MOVEMENT_STALE;
  if (setPlane)
    a->point.map = plane;
  PathPoint p = target;
  ClampToWorld(&p);
  // The target is stored before the events are computed, because DetourPoint and the end tests
  // there read it. A detour later replaces segmentPoint alone.
  a->segmentPoint = a->targetPoint = p;
  a->targetAgent  = targetAgent;
  // StartSegment uses the current speed fraction and facing code, which is why the stale mark
  // could be cleared above.
  StartSegment(a, p, false, true);
  UpdateGridAndEvents(a, false);
}

// Leaves the grid cells, the agent contact time and the queue as they are; callers bring those up
// to date afterwards.
void StopAtPoint(CAgent* a, const PathPoint& p) {
  if (!IsValid(p))
    return;
  // Settles a running turn and the base time before the place is overwritten.
  Refresh(a);
  a->vx = a->vy   = 0;
  a->point        = p;
  // An invalid target marks that there is nothing to walk to, so a later SetMaxSpeed does not set
  // the copy off again.
  a->segmentPoint = a->targetPoint = PathPoint{INFINITY, INFINITY, 0, 0};
  a->targetAgent  = 0;
  if (Walkable(p))
    a->lastWalkable = p;
  a->timeRadiusEvent = a->timeMapEvent = a->timeStopMovement = 0;
  TrackObserve(a);
}

// An invalid target is accepted: the copy then has no place and UpdateGridCells takes it out of
// the grid.
void Teleport(CAgent* a, const PathPoint& target) {
  PathPoint p = target;
  if (IsValid(p))
    ClampToWorld(&p);
  if (a->IsMoving() && IsValid(p)) {
    StopAtPoint(a, p);
  } else {
    a->vx = a->vy       = 0;
    a->timeStopMovement = 0;
    a->point            = p;
    a->baseTime         = Now(a->world);
    if (IsValid(p) && Walkable(p))
      a->lastWalkable = p;
    TrackObserve(a);
  }
  const uint32_t now = Now(a->world);
  UpdateGridCells(a, a->point, now);
  a->timeMapEvent = 0;
  ComputeAgentEvents(a, now, true, true);
  ScheduleNext(a);
}

void StopMoving(CAgent* a) {
  if (!a->InWorld())
    return;
  // Posted also for a copy that was standing, so the caller's cookie gets its answer.
  PostShown(a, NOTIFY_MOVE_ENDED, nullptr, &a->moveCookie);
  Refresh(a);
  // The argument is a->point itself, which the Refresh above has just brought to the current
  // place.
  StopAtPoint(a, a->point);
  UpdateGridCells(a, a->point, Now(a->world));
  a->timeAgentEvent = 0;
  ScheduleNext(a);
}

void StopRotation(CAgent* a) {
  if (!a->InWorld())
    return;
  PostShown(a, NOTIFY_TURN_ENDED, nullptr, &a->rotateCookie);
  Refresh(a);
  a->rotationRate = a->targetAngle = 0;
  a->timeStopRotation = 0;
  ScheduleNext(a);
}

void Rotate(CAgent* a, float angle, float rate) {
  if (!a->InWorld())
    return;
  // A walking copy turns only if it has the persistent rotation flag, matching StartSegment, which
  // drops the turn of any other.
  if (a->IsMoving() && !(a->flags & AGENT_FLAG_PERSISTENT_ROTATION))
    return;
  Refresh(a);
  // The duration below needs a real angle, not the infinite mark for one derived from fx and fy.
  if (std::isinf(a->facingAngle))
    a->facingAngle = std::atan2(a->fy, a->fx);
  a->targetAngle  = angle;
  a->rotationRate = rate;
  uint32_t dur;
  if (std::isinf(angle)) {
    // Turning without a target still gets an end, about 6.2 days ahead, because end times must
    // stay within the comparable range.
    dur = EVENT_MAX_MS;
  } else {
    // From 3.0 to -3.0 at rate 2 the shorter way is 0.283, which takes 141 ms. The rate must be
    // above zero.
    const float ms = std::floor(std::fabs(WrapAngle(angle - a->facingAngle)) * 1000.0f / rate);
    dur            = ms >= (float)EVENT_MAX_MS ? EVENT_MAX_MS : (uint32_t)ms;
  }
  a->timeStopRotation = NonZero(a->baseTime + (dur ? dur : 1));
  ScheduleNext(a);
}

void SetFlags(CAgent* a, uint32_t flags) {
  if (!a->InWorld())
    return;
  const uint32_t old = a->flags;
  // Bits 16 to 21 belong to the agent code, so the caller's values for them are dropped and the
  // present ones kept.
  a->flags           = (flags & ~INTERNAL_FLAGS_KEPT) | (old & INTERNAL_FLAGS_KEPT);
  if ((old ^ a->flags) & AGENT_FLAG_INVISIBLE) {
    if (a->IsMoving()) {
      // Only the grid links change; the walk goes on.
      UpdateGridAndEvents(a, false);
    } else {
      // A teleport to its own place renews the links of a standing copy.
      Teleport(a, a->point);
    }
  }
}

void SetMaxSpeed(CAgent* a, float speed) {
  if (!(speed >= 0) || !std::isfinite(speed))
    speed = 0;
  Refresh(a);
  a->maxSpeed = speed;
  // Starts the leg again toward the same target. This also sets off a copy that StartSegment left
  // standing for want of speed.
  if (a->InWorld() && IsValid(a->targetPoint))
    MoveTo(a, a->targetPoint, a->targetAgent, false, 0);
}

void SetSpeedFractionAndFacing(CAgent* a, float fraction, uint32_t code) {
  if (!a->InWorld())
    return;
  if (!(fraction >= AGENT_MIN_MOVE_SPEED))
    fraction = AGENT_MIN_MOVE_SPEED;
  if (fraction > AGENT_MAX_MOVE_SPEED)
    fraction = AGENT_MAX_MOVE_SPEED;
  a->speedFraction = fraction;
  a->facingCode    = code & AGENT_FACING_MASK;
  // The velocity in use does not change yet. A following MoveTo applies the values, or else
  // OnTimer does at the copy's next event.
  a->flags |= INTERNAL_FLAG_MOVEMENT_STALE;
}

void SetTeamToken(CAgent* a, uint32_t token) {
  a->teamToken = token;
  if (a->Shown())
    NotifyPost(NOTIFY_RELATION, a, nullptr, token);
}

void OnTimer(CAgent* a, uint32_t t) {
  if (!a->InWorld() || (a->flags & INTERNAL_FLAG_DESTROYING))
    return;
  if (a->flags & INTERNAL_FLAG_MOVEMENT_STALE) {
    // A new speed or facing code without its move: go on toward the target
    // at the new speed.
    a->flags &= ~INTERNAL_FLAG_MOVEMENT_STALE;
    // A leg whose time is up is not restarted; it ends below.
    if (a->IsMoving() && IsValid(a->targetPoint) && !TimeReached(a->timeStopMovement, t)) {
      const uint32_t targetAgent = a->targetAgent;
      MoveTo(a, a->targetPoint, targetAgent, false, 0);
      return;
    }
  }
  // Re-base the motion at each event: a copy whose extrapolated position is
  // held at the world's edge then moves on from there.
  if (a->IsMoving() && IsValid(a->point) && !TimeReached(a->timeStopMovement, t))
    Refresh(a);
  PathPoint p            = PositionAt(a, t);
  bool      segmentEnded = false;
  bool      acted        = false;
  if (TimeReached(a->timeStopMovement, t)) {
    segmentEnded = acted = true;
    if (a->flags & INTERNAL_FLAG_DETOUR) {
      // The step aside is done, so the walk turns back to the real target, with the facing left as
      // it is.
      StartSegment(a, a->targetPoint, false, false);
    } else {
      // Puts the copy exactly on the target, which removes the rounding of the segment's duration.
      StopAtPoint(a, IsValid(a->targetPoint) ? a->targetPoint : p);
      PostShown(a, NOTIFY_LEG_REACHED, nullptr, &a->moveCookie);
    }
    // The cells below must be worked out from the new place, not from the one read before the
    // segment ended.
    p = a->point;
  }
  if (TimeReached(a->timeStopRotation, t)) {
    acted             = true;
    // Read while the turn is still marked as running, since AngleAt needs that. A finite target is
    // taken exactly, without the rounding of the duration.
    const float final = std::isinf(a->targetAngle) ? AngleAt(a, t) : a->targetAngle;
    // Cleared before Refresh, which would otherwise extrapolate the turn once more.
    a->timeStopRotation = 0;
    Refresh(a);
    a->facingAngle = final;
    a->fx = std::cos(final), a->fy = std::sin(final);
    a->rotationRate = a->targetAngle = 0;
    PostShown(a, NOTIFY_TURN_DONE, nullptr, &a->rotateCookie);
  }
  bool cellsChanged = false;
  // From here each stage can call for the next: a finished segment renews the cells, changed cells
  // renew the barrier search, and any of these renews the agent contacts.
  if (TimeReached(a->timeRadiusEvent, t) || segmentEnded) {
    acted        = true;
    cellsChanged = UpdateGridCells(a, p, t);
  }
  bool mapActed = false;
  if (TimeReached(a->timeMapEvent, t) || segmentEnded || cellsChanged) {
    acted    = true;
    mapActed = ComputeMapEvents(a, t);
  }
  const bool agentDue = TimeReached(a->timeAgentEvent, t);
  if (agentDue || segmentEnded || cellsChanged || mapActed) {
    acted = true;
    // When only the cells changed, the motion is the same, so the pending contact time still holds
    // and new neighbours can only bring it forward.
    ComputeAgentEvents(a, t, agentDue || segmentEnded || mapActed, false);
  }
  (void)acted;
  // Fired or changed times are all settled by now, so the copy is queued for the earliest one or
  // taken out of the queue.
  ScheduleNext(a);
}

}  // namespace agent
