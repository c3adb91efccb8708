// The agent API: queries read the shown copy (the definition and owner come
// from the server copy); commands steer the shown copy only.
#include <cmath>

#include "base/rtl/log.h"
#include "engine/agent/agentint.h"

using namespace agent;

namespace {
// The live shown copy of an index, or none (logged once per caller).
CAgent* Shown(uint32_t index, const char* caller, bool* logged) {
  // A copy flagged as being destroyed counts as absent, so commands and queries treat both cases
  // alike.
  CAgent* a = Find(WORLD_ASYNC, index);
  if (a && !(a->flags & INTERNAL_FLAG_DESTROYING))
    return a;
  // The flag belongs to the calling function, so a caller that polls a missing agent writes one
  // line and is silent afterwards, even for other indices.
  if (!*logged) {
    *logged = true;
    LogMsg(2, "Agent: %s: no agent %u", caller, index);
  }
  return nullptr;
}
// Each expansion creates its own lambda and with it its own s_logged. __func__ is expanded outside
// the lambda, so the log names the API function.
#define SHOWN(index) Shown(index, __func__, []() -> bool* { static bool s_logged; return &s_logged; }())
}  // namespace

void AgentSetDefinition(uint32_t kind, AgentCreateHook hook) {
  // Kind 0 is what AgentGetInfo reports for no agent, so usable kinds run from 1 to
  // AGENT_MAX_DEF_COUNT - 1, that is 1 to 8.
  if (!kind || kind >= AGENT_MAX_DEF_COUNT) {
    LogMsg(2, "Agent: definition %u refused", kind);
    return;
  }
  Definition& d = Ctx()->def[kind];
  d.factory     = hook;
  d.reserved    = 0;
  d.spacing     = DEF_SPACING;
}

void AgentSetWorldBounds(float x0, float y0, float x1, float y1) {
  // A rectangle of zero width or height passes; one with a corner that is not finite or with
  // swapped corners leaves the old bounds in force.
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1) || x1 < x0 || y1 < y0) {
    LogMsg(2, "Agent: world rectangle (%g, %g, %g, %g) refused", x0, y0, x1, y1);
    return;
  }
  Context* c     = Ctx();
  float*   d     = c->worldDims;
  d[0]           = x0 - WORLD_MARGIN;
  d[1]           = y0 - WORLD_MARGIN;
  d[2]           = x1 + WORLD_MARGIN;
  d[3]           = y1 + WORLD_MARGIN;
  // Cell bounds are half open. With x0 = 0 and x1 = 4096 the margin gives -1024 and 5120, so the
  // cells run from floor(-0.5) = -1 up to, not including, floor(2.5) + 1 = 3.
  auto     cell  = [](float v) { return std::floor((double)v / CELL_SIZE); };
  CellRect dims;
  dims.x0 = (int32_t)std::max(cell(d[0]), -1e9);
  dims.y0 = (int32_t)std::max(cell(d[1]), -1e9);
  dims.x1 = (int32_t)std::min(cell(d[2]) + 1, 1e9);
  dims.y1 = (int32_t)std::min(cell(d[3]) + 1, 1e9);
  if (dims.x1 - dims.x0 > GRID_MAX_CELLS || dims.y1 - dims.y0 > GRID_MAX_CELLS) {
    // A huge map shares the edge cells rather than allocate without bound.
    LogMsg(2, "Agent: world rectangle of %d x %d cells held to %d a side", dims.x1 - dims.x0, dims.y1 - dims.y0,
           GRID_MAX_CELLS);
    // The kept window is centred on the map: cells 0 to 1000 have their centre at 500 and become
    // 372 to 628. Agents outside it land in the edge cells through GridClamp.
    const double cx = ((double)dims.x0 + dims.x1) / 2, cy = ((double)dims.y0 + dims.y1) / 2;
    if (dims.x1 - dims.x0 > GRID_MAX_CELLS)
      dims.x0 = (int32_t)(cx - GRID_MAX_CELLS / 2), dims.x1 = dims.x0 + GRID_MAX_CELLS;
    if (dims.y1 - dims.y0 > GRID_MAX_CELLS)
      dims.y0 = (int32_t)(cy - GRID_MAX_CELLS / 2), dims.y1 = dims.y0 + GRID_MAX_CELLS;
  }
  for (uint32_t w = 0; w < WORLD_COUNT; ++w) {
    // This empties the cells of both links, so each agent below has to be entered again.
    GridSetDims(&c->world[w].grid, dims);
    for (CAgent* a : c->world[w].agents) {
      if (!a)
        continue;
      // The stored rectangles describe the old grid. Left in place, GridUpdate could find the new
      // one equal and skip the agent, or clear cells by coordinates that no longer fit.
      a->cells[0] = a->cells[1] = CellRect{};
      // The point is moved inside the new bounds before the cells and events are worked out from
      // it.
      if (IsValid(a->point))
        ClampToWorld(&a->point);
      if (a->InWorld())
        UpdateGridAndEvents(a, false);
    }
  }
}

void AgentSuppressSyncLog() { Ctx()->syncLogSuppressed = true; }

int32_t AgentAdvanceTime(uint32_t elapsedMs) {
  // Clock times are compared through signed 32-bit differences, so a step of 2^31 ms or more would
  // read as going backwards.
  if ((int32_t)elapsedMs < 0) {
    LogMsg(2, "Agent: elapsed time %u refused", elapsedMs);
    return -1;
  }
  // The rate control turns client time into shown-world time, and the correction runs before the
  // queue fires events for that step. Only the shown world's queue advances here; the result is -1
  // on either path.
  const uint32_t scaled = TrackRate(elapsedMs);
  TrackCorrect();
  Ctx()->world[WORLD_ASYNC].queue.Advance(scaled);
  return -1;
}

// With advanceTimeFirst a step of 0 ms runs before and after the removal, which still goes through
// the rate control, the correction and the shown queue.
void AgentsClear(bool advanceTimeFirst) {
  Context* c = Ctx();
  if (advanceTimeFirst)
    AgentAdvanceTime(0);
  // A counter rather than a flag, so nested clears keep it above zero until the outermost one
  // ends.
  ++c->apiClearing;
  for (uint32_t w = 0; w < WORLD_COUNT; ++w) {
    auto& agents = c->world[w].agents;
    // Walks downward and checks the size again at each step, because a removal may change the
    // table under the loop.
    for (size_t i = agents.size(); i-- > 0;)
      if (i < agents.size() && agents[i])
        AgentRemoveFromWorld(agents[i]);
  }
  if (advanceTimeFirst)
    AgentAdvanceTime(0);
  --c->apiClearing;
}

// Either output pointer may be null. For an unknown agent the kind is 0 and the owner null.
bool AgentGetInfo(uint32_t index, uint32_t* kind, void** owner) {
  const CAgent* a = Find(WORLD_SYNC, index);
  if (kind)
    *kind = a ? a->def : 0;
  if (owner) {
    // The registration table is sized apart from the agent table, so the index is checked against
    // it as well.
    const auto& regs = Ctx()->notifyQueue.registrations;
    *owner           = a && index < regs.size() ? regs[index].owner : nullptr;
  }
  return a != nullptr;
}

// Same test as Shown but without the log line, since asking about a missing agent is normal here.
bool AgentIsValid(uint32_t index) {
  const CAgent* a = Find(WORLD_ASYNC, index);
  return a && !(a->flags & INTERNAL_FLAG_DESTROYING);
}

void AgentGetPosition(PathPoint* out, uint32_t index) {
  const CAgent* a = SHOWN(index);
  if (!a) {
    *out = InvalidPoint();
    return;
  }
  const uint32_t now = Now(WORLD_ASYNC);
  *out               = PositionAt(a, now);
  // An extrapolated point still carries the trapezoid of the place where the motion was last
  // based, so it is cleared. Once the segment's time is reached, PositionAt returns the segment's
  // end point and its own trapezoid is kept.
  if (!(a->IsMoving() && TimeReached(a->timeStopMovement, now)))
    out->trapezoid = 0;
}

void AgentGetPosition2d(float* x, float* y, uint32_t index) {
  PathPoint p;
  AgentGetPosition(&p, index);
  *x = p.x, *y = p.y;
}

void AgentGetDirection(AgentVec2* out, uint32_t index) {
  const CAgent* a = SHOWN(index);
  if (!a) {
    *out = AgentVec2{1, 0};
    return;
  }
  FacingAt(a, Now(WORLD_ASYNC), &out->x, &out->y);
}

void AgentGetVelocity(float* x, float* y, uint32_t index) {
  const CAgent* a = SHOWN(index);
  *x = a ? a->vx : 0;
  *y = a ? a->vy : 0;
}

uint32_t AgentGetTeamToken(uint32_t index) {
  const CAgent* a = SHOWN(index);
  return a ? a->teamToken : 0;
}

// This is the server world's clock, whereas the position and direction queries use the shown
// world's.
uint32_t AgentGetTime() { return Now(WORLD_SYNC); }

void AgentSetFacing(uint32_t index, const AgentVec2& direction, uint32_t facingCode) {
  CAgent* a = SHOWN(index);
  // Codes 0 to 15 pass, but only 1 to 8 turn the agent; FacingFor leaves the facing alone for the
  // rest. The direction need not have unit length.
  if (!a || (facingCode & ~AGENT_FACING_MASK) || !std::isfinite(direction.x) || !std::isfinite(direction.y)) {
    LogMsg(2, "Agent: facing of agent %u with code %u refused", index, facingCode);
    return;
  }
  TrackMarkControlled(index);
  SetFacing(a, direction.x, direction.y, facingCode);
}

void AgentMoveTo(uint32_t index, const PathPoint& target, float speedFraction, uint32_t facingCode,
                 uint32_t moveCookie) {
  // The speed tests are written negated so that NaN is refused too.
  if (!IsValid(target) || !(speedFraction >= AGENT_MIN_MOVE_SPEED) || !(speedFraction <= AGENT_MAX_MOVE_SPEED) ||
      !std::isfinite(target.x) || !std::isfinite(target.y)) {
    LogMsg(2, "Agent: move of agent %u to (%g, %g) at %g refused", index, target.x, target.y, speedFraction);
    return;
  }
  CAgent* a = SHOWN(index);
  if (!a || !a->InWorld())
    return;
  PathPoint p = target;
  if (!InsideWorld(p)) {
    LogMsg(2, "Agent: move of agent %u to (%g, %g) held inside the world", index, p.x, p.y);
    ClampToWorld(&p);
  }
  TrackMarkControlled(index);
  // SetSpeedFractionAndFacing only stores the values and marks the movement stale; MoveTo below
  // applies them and clears the mark, so OnTimer does not restart the walk again.
  if (speedFraction != a->speedFraction || (facingCode & AGENT_FACING_MASK) != a->facingCode)
    SetSpeedFractionAndFacing(a, speedFraction, facingCode & AGENT_FACING_MASK);
  // The cookie must be in place before MoveTo, which can already post the end of the move when the
  // way is blocked at once.
  a->moveCookie = moveCookie;
  MoveTo(a, p, 0, false, 0);
}

void AgentRotateTo(uint32_t index, float angle, float rate, uint32_t rotateCookie) {
  // An infinite angle asks for turning without a target, its sign giving the direction. A finite
  // one must lie within -pi to pi.
  if (std::isnan(angle) || (!std::isinf(angle) && (angle < -PI_F || angle > PI_F)) || !(rate > 0)) {
    LogMsg(2, "Agent: rotation of agent %u to %g at %g refused", index, angle, rate);
    return;
  }
  CAgent* a = SHOWN(index);
  if (!a)
    return;
  // The rate is in radians per second, held between about a hundredth of pi and twenty pi.
  rate            = std::fmin(std::fmax(rate, 0.03141593f), 62.831856f);
  a->rotateCookie = rotateCookie;
  Rotate(a, angle, rate);
}

void AgentStop(uint32_t index, uint32_t moveCookie) {
  CAgent* a = SHOWN(index);
  if (!a)
    return;
  // StopMoving posts this cookie with the end of the move and then zeroes it, so it has to be
  // stored first.
  a->moveCookie = moveCookie;
  StopMoving(a);
}

void AgentStopRotation(uint32_t index, uint32_t rotateCookie) {
  CAgent* a = SHOWN(index);
  if (!a)
    return;
  // As in AgentStop, the cookie is stored first because StopRotation reports it.
  a->rotateCookie = rotateCookie;
  StopRotation(a);
}

void AgentReleaseControl(uint32_t index) { TrackReleaseControl(index); }

void AgentsRefreshAll() {
  Context*       c    = Ctx();
  const uint32_t last = c->tracks.lastControlled;
  for (uint32_t j = 0; j < c->world[WORLD_ASYNC].agents.size(); ++j) {
    CAgent* a = c->world[WORLD_ASYNC].agents[j];
    if (!a || (a->flags & INTERNAL_FLAG_DESTROYING))
      continue;
    // Control is released and the history dropped before the refresh, so the shown copy starts
    // again from the server's state.
    TrackReleaseControl(j);
    if (j < c->tracks.states.size())
      c->tracks.states[j].history = nullptr;
    // The agent controlled last keeps its shown rotation; the others take the server's.
    RefreshShownFromServer(j, j != last);
  }
}

// Outside timers run on the server world's clock, so due is to be compared with AgentGetTime.
void AgentTimerSet(AgentTimer* timer, uint32_t due) { Ctx()->world[WORLD_SYNC].queue.ScheduleTimer(timer, due); }

void AgentTimerRemove(AgentTimer* timer) { Ctx()->world[WORLD_SYNC].queue.RemoveTimer(timer); }
