// Movement tracks: a history per agent of where the server copy went (or,
// for an agent the player steers, where the shown copy was predicted to
// go); each frame the shown copy is matched against it and steered or
// snapped. Rate control paces the shown clock and tells the server when it
// has gone long without a time message (messages 10 and 11).
#include <algorithm>
#include <cmath>

#include "base/rtl/log.h"
#include "engine/agent/agentint.h"

namespace agent {

namespace {
// Times here are in milliseconds. A record may lie this far from the shown clock, before or after,
// and still be matched.
constexpr uint32_t TOLERANCE_TIME   = 250;
// A squared distance: 625 is 25 units, the same reach as SNAP_LENGTH.
constexpr float    MATCH_RADIUS2    = 625.0f;
constexpr float    SNAP_LENGTH      = 25.0f;
constexpr uint32_t STALE_STATE      = 251;
// Longer than REUSE_AGE, so a refresh from TrackCorrect is too old to be merged and does write a
// new record. It is shorter than RECYCLE_AGE, so the refreshed record comes before the old one's
// block counts as old.
constexpr uint32_t REFRESH_AGE      = 3333;
constexpr uint32_t REUSE_AGE        = 2500;
constexpr uint32_t RECYCLE_AGE      = 5001;
constexpr float    CONTROL_NEAR     = 100.0f;
constexpr float    CONTROL_REACH    = 300.0f;
constexpr uint32_t RATE_DENOM       = 32;
constexpr uint32_t RATE_SLOW_START  = 1250;
constexpr uint32_t RATE_STOP        = 3250;

bool SamePlace(const PathPoint& a, const PathPoint& b) { return a.x == b.x && a.y == b.y && a.map == b.map; }

// The pointer leads into a vector that TrackAdd may grow and TrackFreeAll empties, so it must not
// be kept across either.
TrackState* State(uint32_t index) {
  Tracks& t = Ctx()->tracks;
  return index < t.states.size() ? &t.states[index] : nullptr;
}

bool InBlock(const HistoryBlock* b, const HistoryRecord* r) {
  return r >= b->records && r < b->records + HISTORY_BLOCK_RECORDS;
}

// Blocks are kept from oldest to newest and only the last one is filled. When it is full, a new
// block is made if the oldest one's latest record is at most 5000 ms old and the limit is not
// reached; otherwise the oldest is reused, even if still young.
HistoryRecord* Allocate(uint32_t t) {
  Tracks&       tr  = Ctx()->tracks;
  HistoryBlock* cur = tr.blocks.empty() ? nullptr : tr.blocks.back();
  if (!cur || cur->count >= HISTORY_BLOCK_RECORDS) {
    HistoryBlock* oldest = tr.blocks.empty() ? nullptr : tr.blocks.front();
    const bool    young  = oldest && oldest->count &&
                       (int32_t)(t - oldest->records[oldest->count - 1].time) < (int32_t)RECYCLE_AGE;
    if (!oldest || (young && tr.blocks.size() < HISTORY_MAX_BLOCKS)) {
      cur = new HistoryBlock;
      tr.blocks.push_back(cur);
    } else {
      // Recycle the oldest block: every link into it goes.
      for (TrackState& s : tr.states)
        if (s.history && InBlock(oldest, s.history))
          s.history = nullptr;
      // Records in other blocks can link into the reused one, and those links would lead into
      // another agent's history once it fills again.
      for (HistoryBlock* b : tr.blocks)
        for (uint32_t i = 0; i < b->count; ++i)
          if (b->records[i].next && InBlock(oldest, b->records[i].next))
            b->records[i].next = nullptr;
      // Moving the block from front to back keeps the list in order of age.
      tr.blocks.erase(tr.blocks.begin());
      oldest->count = 0;
      tr.blocks.push_back(oldest);
      cur = oldest;
    }
  }
  HistoryRecord* r = &cur->records[cur->count++];
  r->next          = nullptr;
  return r;
}

// Adds the copy's present motion to the history. The last point and time say where and when the
// newest record ends: the segment's end for a moving copy, the present place and time for a
// standing one.
void Record(TrackState* s, const CAgent* c) {
  if (!IsValid(c->point))
    return;
  const uint32_t  t = Now(c->world);
  const PathPoint P = c->IsMoving() ? c->segmentPoint : PositionAt(c, t);
  const uint32_t  T = c->IsMoving() ? c->timeStopMovement : t;
  const HistoryRecord* h = s->history;
  // The same motion to the same place within 2500 ms adds no record, which keeps repeated
  // observations from filling the blocks.
  if (h && (int32_t)(t - h->time) >= 0 && (int32_t)(t - h->time) <= (int32_t)REUSE_AGE && SamePlace(s->lastPoint, P) &&
      h->vx == c->vx && h->vy == c->vy && h->maxSpeed == c->maxSpeed && h->speedFraction == c->speedFraction &&
      h->facingCode == c->facingCode) {
    // A standing copy still has its end time moved forward, so that FindHistoryPoint does not take
    // its history for stale.
    if (!c->IsMoving()) {
      s->lastPoint = P;
      s->lastTime  = T;
    }
    return;
  }
  s->lastPoint     = P;
  s->lastTime      = T;
  // The link to the previous record is read only after this call, because recycling a block may
  // have cleared the agent's history.
  HistoryRecord* r = Allocate(t);
  // The copy's place now (its point may be older than t when recorded anew).
  PathPoint here = c->point;
  if (c->IsMoving() && !TimeReached(c->timeStopMovement, t)) {
    const PathPoint p = PositionAt(c, t);
    here.x = p.x, here.y = p.y;
  }
  *r = HistoryRecord{t, s->history, here, c->vx, c->vy, c->maxSpeed, c->speedFraction, c->facingCode};
  s->history = r;
}

PathPoint Interpolate(const HistoryRecord* r, uint32_t time, const PathPoint& next, uint32_t nextTime, bool newest) {
  // At the very end of an older record the next point is returned exactly, without rounding from
  // the velocity. Otherwise the place is worked out from the record's start: 200 units a second
  // for 250 ms gives 50 units.
  if (!newest && time == nextTime)
    return next;
  PathPoint p   = r->point;
  const float dt = (float)(int32_t)(time - r->time) / 1000.0f;
  p.x += r->vx * dt;
  p.y += r->vy * dt;
  return p;
}

uint32_t ClampTime(uint32_t t, uint32_t lo, uint32_t hi) {
  if (TimeBefore(t, lo))
    return lo;
  if (TimeBefore(hi, t))
    return hi;
  return t;
}

// The place in the history that matches the shown copy A at time a.
bool FindHistoryPoint(TrackState* s, const CAgent* A, uint32_t a, PathPoint* H, PathPoint* D,
                      const HistoryRecord** matched) {
  // H receives the place the shown copy should have, D the point to walk on to, or an invalid
  // point if it should stand, and matched the record that supplies speed and facing. The search
  // runs from the newest record to older ones and fails only without a history.
  HistoryRecord* r = s->history;
  if (!r)
    return false;
  *D = InvalidPoint();
  // From 251 ms past the known end the motion is over, so the last point is the answer and D stays
  // invalid. With an end at 1000, a clock of 1250 still searches and 1251 does not.
  if ((int32_t)(a - s->lastTime) >= (int32_t)STALE_STATE) {
    *H       = IsValid(s->lastPoint) ? s->lastPoint : r->point;
    *matched = r;
    return true;
  }
  PathPoint nextPoint = s->lastPoint;
  uint32_t  nextTime  = s->lastTime;
  // Records starting more than 250 ms ahead of the shown clock are passed over. The next point and
  // time follow along, since the start of one record is the end of the one before it.
  while ((int32_t)(r->time - (a + TOLERANCE_TIME)) > 0) {
    nextPoint = r->point;
    nextTime  = r->time;
    if (!r->next) {
      *H       = r->point;
      *matched = r;
      return true;
    }
    r = r->next;
  }
  const PathPoint pos      = PositionAt(A, a);
  float           best     = MATCH_RADIUS2;
  bool            accepted = false;
  bool            first    = true;
  HistoryRecord*  match    = nullptr;
  for (; r; r = r->next) {
    const bool     newest  = r == s->history;
    const uint32_t compare = newest ? a : ClampTime(a, r->time, nextTime);
    // Records only get older from here, so the first one too far from the shown clock ends the
    // search.
    if (std::abs((int32_t)(compare - a)) > (int32_t)TOLERANCE_TIME)
      break;
    const bool moving = r->vx != 0 || r->vy != 0;
    // Until a record lies within 25 units, the place is chosen by time alone: the first record
    // looked at, then older ones whose span still reaches the shown clock.
    if (!accepted && (first || !TimeBefore(compare, a))) {
      match = r;
      *H    = Interpolate(r, compare, nextPoint, nextTime, newest);
      *D    = moving ? nextPoint : InvalidPoint();
    }
    first = false;
    PathPoint candidate;
    if (moving) {
      const float v2 = r->vx * r->vx + r->vy * r->vy;
      // Projects the shown place onto the record's line, giving seconds from its start. With a
      // start at (0, 0), velocity (200, 0) and the copy at (50, 10), this is 0.25; the candidate
      // is then (50, 0) and its squared distance 100, well under 625.
      const float along = ((pos.x - r->point.x) * r->vx + (pos.y - r->point.y) * r->vy) / v2;
      // The range is limited before the cast, because converting a float too large for the integer
      // type is undefined; a result that is not finite counts as the record's start.
      const double ms   = std::isfinite(along) ? std::clamp((double)along * 1000.0, -4e9, 4e9) : 0.0;
      uint32_t     tn   = r->time + (uint32_t)(int64_t)ms;
      tn                = ClampTime(tn, a - TOLERANCE_TIME, a + TOLERANCE_TIME);
      // The record's own span is applied last and so wins over the tolerance window.
      tn                = ClampTime(tn, r->time, newest ? std::max(nextTime, r->time) : nextTime);
      candidate         = Interpolate(r, tn, nextPoint, nextTime, newest);
    } else {
      candidate = r->point;
    }
    const float d2 = Dist2(candidate, pos);
    if (d2 <= best) {
      best     = d2;
      accepted = true;
      match    = r;
      *H       = candidate;
      *D       = moving ? nextPoint : InvalidPoint();
    }
    // A standing copy takes the first fit. A moving one goes on through records up to 250 ms old
    // in search of a nearer one.
    if (accepted && (!A->IsMoving() || (int32_t)(a - r->time) > (int32_t)TOLERANCE_TIME))
      break;
    nextPoint = r->point;
    nextTime  = r->time;
  }
  if (!match) {
    // Nothing fits: the last point the history knows.
    *H       = IsValid(s->lastPoint) ? s->lastPoint : s->history->point;
    *D       = InvalidPoint();
    *matched = s->history;
    return true;
  }
  // Older records are cut off, so a later search cannot match the shown copy further back than
  // this. Their storage stays in its block until that is recycled.
  match->next = nullptr;
  *matched    = match;
  return true;
}

// Tells whether the player's prediction may stand against the server copy. It may if the server's
// point lies within 100 units of some stretch of the predicted path, or else if the server copy
// could walk straight to the shown one within 300.
bool ControlledCheck(uint32_t index, TrackState* s) {
  CAgent* V = Find(WORLD_SYNC, index);
  CAgent* A = Find(WORLD_ASYNC, index);
  if (!V || (V->IsMoving() && V->facingCode == 9) || !IsValid(V->point))
    return true;
  PathPoint end = s->lastPoint;
  // The loop header steps the end point back with each record, also on continue, so every pass
  // looks at one stretch from its start to its end.
  for (HistoryRecord* r = s->history; r; end = r->point, r = r->next) {
    if (!IsValid(end) || !IsValid(r->point))
      continue;
    const float sx = end.x - r->point.x, sy = end.y - r->point.y;
    const float l2 = sx * sx + sy * sy;
    float       f  = l2 > 0 ? ((V->point.x - r->point.x) * sx + (V->point.y - r->point.y) * sy) / l2 : 0;
    f              = std::clamp(f, 0.0f, 1.0f);
    PathPoint near = f >= 0.99f ? end : PathPoint{r->point.x + f * sx, r->point.y + f * sy, r->point.map, 0};
    // The plain distance is tested first, which spares the path query for stretches that are
    // clearly too far away.
    if (Dist2(near, V->point) <= CONTROL_NEAR * CONTROL_NEAR &&
        MapGetPathLength(V->point, near, CONTROL_NEAR, false) <= CONTROL_NEAR) {
      // The server has come this far along the prediction, so the stretches before it are no
      // longer needed.
      r->next = nullptr;
      return true;
    }
  }
  if (!A || !IsValid(A->point))
    return false;
  const PathPoint vp = PositionAt(V, Now(WORLD_SYNC));
  const PathPoint ap = PositionAt(A, Now(WORLD_ASYNC));
  if (MapGetPathLength(vp, ap, CONTROL_REACH, false) > CONTROL_REACH)
    return false;
  PathPoint path[16];
  uint32_t  n = 0;
  MapPathMoveTo(vp, ap, CONTROL_REACH, 16, &n, path);
  // The path must end within 1 unit of the shown copy; one that stops short does not show that it
  // can be reached.
  if (!n || Dist2(path[n - 1], ap) > 1.0f)
    return false;
  return CanWalkStraight(V, vp, path[n - 1]);
}
}  // namespace

void TrackAdd(uint32_t index) {
  Tracks& t = Ctx()->tracks;
  if (index >= AGENT_INDEX_LIMIT)
    return;
  if (t.states.size() <= index)
    t.states.resize(index + 1);
  // Counts calls, not table entries, so each TrackAdd needs its TrackRemove; the last removal
  // frees all the history.
  ++t.agentCount;
  // A new agent may take the index of the one last controlled and must not pass for it in
  // TrackIsControlled.
  if (t.lastControlled == index)
    t.lastControlled = 0;
}

void TrackRemove(uint32_t index) {
  Tracks& t = Ctx()->tracks;
  if (index < t.states.size())
    t.states[index] = TrackState{};
  if (!t.agentCount)
    return;
  if (--t.agentCount == 0)
    TrackFreeAll();
}

// States go together with the blocks because their history pointers lead into them. The agent
// count is left alone.
void TrackFreeAll() {
  Tracks& t = Ctx()->tracks;
  for (HistoryBlock* b : t.blocks)
    delete b;
  t.blocks.clear();
  t.states.clear();
  t.states.shrink_to_fit();
  t.rateRemainder     = 0;
  t.lastControlled    = 0;
  t.previousSinceTick = 0;
}

void TrackMarkControlled(uint32_t index) {
  TrackState* s = State(index);
  if (!s || s->clientControlled)
    return;
  s->clientControlled             = true;
  // The history changes its source from the server copy to the shown copy, and records of the two
  // must not be mixed. TrackReleaseControl clears it for the same reason.
  s->history                      = nullptr;
  Ctx()->tracks.lastControlled    = index;
}

void TrackReleaseControl(uint32_t index) {
  TrackState* s = State(index);
  if (!s || !s->clientControlled)
    return;
  s->clientControlled = false;
  s->history          = nullptr;
}

bool TrackIsControlled(uint32_t index) {
  TrackState* s = State(index);
  // Index 0 stands for none in lastControlled, so it is ruled out before the comparison. The last
  // controlled agent still counts after its control is released.
  return (s && s->clientControlled) || (index && Ctx()->tracks.lastControlled == index);
}

// For an agent the player steers, the shown copy is recorded and the server copy is only checked
// against it; for others the server copy is recorded and the shown one ignored.
void TrackObserve(CAgent* c) {
  TrackState* s = State(c->index);
  if (!s)
    return;
  if (s->clientControlled && c->world == WORLD_SYNC) {
    if (ControlledCheck(c->index, s))
      return;
    // The prediction has failed: control goes back to the server, the history starts again from
    // its copy, and every living shown agent is released and refreshed, not just this one.
    TrackReleaseControl(c->index);
    Record(State(c->index), c);
    Context*       ctx  = Ctx();
    const uint32_t last = ctx->tracks.lastControlled;
    for (uint32_t j = 0; j < ctx->world[WORLD_ASYNC].agents.size(); ++j) {
      CAgent* a = ctx->world[WORLD_ASYNC].agents[j];
      if (!a || (a->flags & INTERNAL_FLAG_DESTROYING))
        continue;
      TrackReleaseControl(j);
      RefreshShownFromServer(j, j != last);
    }
    return;
  }
  if (s->clientControlled && c->world == WORLD_ASYNC) {
    Record(s, c);
    return;
  }
  if (!s->clientControlled && c->world == WORLD_SYNC)
    Record(s, c);
}

// Works in two passes: first the shown copies not under the player's control are steered or moved
// to fit their history, then histories whose newest record is over 3333 ms old get a fresh one.
void TrackCorrect() {
  Context*       c = Ctx();
  const uint32_t a = Now(WORLD_ASYNC);
  for (uint32_t i = 0; i < c->tracks.states.size(); ++i) {
    TrackState* s = &c->tracks.states[i];
    if (!s->history || s->clientControlled)
      continue;
    CAgent* A = Find(WORLD_ASYNC, i);
    if (!A || (A->flags & INTERNAL_FLAG_DESTROYING) || !A->InWorld())
      continue;
    PathPoint            H, D;
    const HistoryRecord* rec = nullptr;
    if (!FindHistoryPoint(s, A, a, &H, &D, &rec) || !IsValid(H))
      continue;
    const PathPoint pos = PositionAt(A, a);
    // Measured along the walkable path, so a copy on the wrong side of an obstacle is moved over
    // even when it is close in a straight line.
    if (MapGetPathLength(H, pos, SNAP_LENGTH, false) <= SNAP_LENGTH) {
      // No new move is given if the copy is already there or already heading there; otherwise the
      // same order would be repeated every frame.
      if (IsValid(D) && !SamePlace(D, pos) && !SamePlace(D, A->targetPoint)) {
        A->speedFraction = std::clamp(rec->speedFraction, AGENT_MIN_MOVE_SPEED, AGENT_MAX_MOVE_SPEED);
        A->facingCode    = rec->facingCode & AGENT_FACING_MASK;
        MoveTo(A, D, 0, false, 0);
      }
    } else {
      Teleport(A, H);
      if (IsValid(D) && !SamePlace(D, H)) {
        A->speedFraction = std::clamp(rec->speedFraction, AGENT_MIN_MOVE_SPEED, AGENT_MAX_MOVE_SPEED);
        A->facingCode    = rec->facingCode & AGENT_FACING_MASK;
        MoveTo(A, D, 0, false, 0);
      }
    }
  }
  for (uint32_t i = 0; i < c->tracks.states.size(); ++i) {
    TrackState* s = &c->tracks.states[i];
    if (!s->history)
      continue;
    const uint32_t world = s->clientControlled ? WORLD_ASYNC : WORLD_SYNC;
    CAgent*        copy  = Find(world, i);
    if (copy && (int32_t)(Now(world) - s->history->time) > (int32_t)REFRESH_AGE)
      Record(s, copy);
  }
}

uint32_t TrackRate(uint32_t elapsedMs) {
  Context* c = Ctx();
  Tracks&  t = c->tracks;
  // Summed in 64 bits and capped, so a long silence cannot wrap around and look like a recent
  // tick.
  const uint64_t since = (uint64_t)c->sinceServerTick + elapsedMs;
  c->sinceServerTick  = since > 0x7FFFFFFF ? 0x7FFFFFFF : (uint32_t)since;
  const uint32_t L    = c->sinceServerTick;
  uint32_t       rate;
  // The rate is in 32nds of real time. From 1250 ms of silence it falls evenly to a stop at 3250:
  // at 2250 it is 32 - (72000 - 40000) / 2000 = 16, half speed. Before that, a clock difference
  // above 250 gives 33 and one below -50 gives 31.
  if (L >= RATE_STOP)
    rate = 0;
  else if (L >= RATE_SLOW_START)
    rate = RATE_DENOM - (RATE_DENOM * L - 40000) / 2000;
  else if (c->clockDifference > 250)
    rate = RATE_DENOM + 1;
  else if (c->clockDifference < -50)
    rate = RATE_DENOM - 1;
  else
    rate = RATE_DENOM;
  // The remainder is carried over so that small steps lose nothing: 20 ms at rate 33 gives 20 with
  // 20 left, and the next 20 ms gives 21 with 8 left.
  const uint64_t scaled = (uint64_t)elapsedMs * rate + t.rateRemainder;
  t.rateRemainder       = (uint32_t)(scaled % RATE_DENOM);
  const uint64_t out    = scaled / RATE_DENOM;
  // Comparing with the previous call sends each message once per crossing, so the previous value
  // may be updated only after both tests.
  if (L >= RATE_SLOW_START && t.previousSinceTick < RATE_SLOW_START)
    MsgSendTick(10);
  else if (L < RATE_SLOW_START && t.previousSinceTick >= RATE_SLOW_START)
    MsgSendTick(11);
  t.previousSinceTick = L;
  return out > 0x7FFFFFFF ? 0x7FFFFFFF : (uint32_t)out;
}

}  // namespace agent
