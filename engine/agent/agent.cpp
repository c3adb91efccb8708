// The agent module's context (property slot 2) with its two worlds, and the
// creation, removal, deletion and refresh of agent copies.
#include <cmath>

#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "engine/agent/agentint.h"

namespace agent {

void* ContextCreate() {
  Context* c = new Context;
  for (uint32_t w = 0; w < WORLD_COUNT; ++w)
    c->world[w].queue.m_world = w;
  return c;
}

namespace {
// The context of the current property context, cached: the agents run on
// one thread and ask for it in every inner loop.
thread_local PropContext* t_owner;
// Valid only while t_owner is the current property context; Ctx sets the two together and
// ContextDestroy clears them together.
thread_local Context*     t_context;
}  // namespace

void ContextDestroy(void* value) {
  Context* c = static_cast<Context*>(value);
  if (!c)
    return;
  // Without this, Ctx could return the freed context the next time the same property context asks.
  if (t_context == c)
    t_owner = nullptr, t_context = nullptr;
  for (uint32_t w = 0; w < WORLD_COUNT; ++w) {
    c->world[w].queue.Clear();
    for (CAgent*& a : c->world[w].agents) {
      delete a;
      a = nullptr;
    }
  }
  for (HistoryBlock* b : c->tracks.blocks)
    delete b;
  delete c;
}

namespace {
const bool s_hooks = [] {
  PropRegisterCreateHook(PROP_SLOT_AGENT, ContextCreate);
  PropRegisterDestroyHook(PROP_SLOT_AGENT, ContextDestroy);
  return true;
}();
}  // namespace

// Repeated calls under one property context are served from the cache. A different owner, or none,
// goes through the property slot, and an empty slot gets a new context here.
Context* Ctx() {
  PropContext* owner = PropContextGet();
  if (t_context && owner == t_owner && owner)
    return t_context;
  void* c = PropGet(PROP_SLOT_AGENT);
  if (!c) {
    c = ContextCreate();
    PropSet(PROP_SLOT_AGENT, c);
  }
  t_owner   = owner;
  t_context = owner ? static_cast<Context*>(c) : nullptr;
  return static_cast<Context*>(c);
}

uint32_t Now(uint32_t world) { return Ctx()->world[world].queue.Time(); }

CAgent* Find(uint32_t world, uint32_t index) {
  const auto& agents = Ctx()->world[world].agents;
  return index < agents.size() ? agents[index] : nullptr;
}

void ClampToWorld(PathPoint* p) { ClampToDims(p, Ctx()->worldDims); }

bool InsideWorld(const PathPoint& p) {
  const float* d = Ctx()->worldDims;
  return p.x >= d[0] && p.x <= d[2] && p.y >= d[1] && p.y <= d[3];
}

// Returns null, with the agent list as it was, for an index or definition that is 0 or too large,
// for an index already in use in that world, and in WORLD_SYNC for a definition without a factory.
// A record without a valid position still yields an agent, but one outside the world with nothing
// scheduled here.
CAgent* AgentCreate(uint32_t world, const CreateRecord& r) {
  Context* c = Ctx();
  World&   w = c->world[world];
  if (!r.index || r.index >= AGENT_INDEX_LIMIT || r.def == 0 || r.def >= AGENT_MAX_DEF_COUNT)
    return nullptr;
  if (world == WORLD_SYNC && !c->def[r.def].factory)
    return nullptr;
  if (w.agents.size() <= r.index)
    w.agents.resize(r.index + 1, nullptr);
  if (w.agents[r.index])
    return nullptr;
  CAgent* a         = new CAgent;
  a->index          = r.index;
  a->classData      = r.classData;
  a->def            = r.def;
  a->flags          = r.flags & 0xFFFF;
  a->world          = world;
  a->lastWalkable = a->point = a->segmentPoint = a->targetPoint = InvalidPoint();
  a->fx = r.fx, a->fy = r.fy;
  a->facingCode     = r.facingCode & AGENT_FACING_MASK;
  a->maxSpeed       = r.maxSpeed;
  a->speedFraction  = r.speedFraction;
  a->boundingRadius = r.boundingRadius;
  a->teamToken      = r.teamToken;
  a->teamRadius     = r.teamRadius > r.boundingRadius ? r.boundingRadius : r.teamRadius;
  // A base time ahead of the clock would extrapolate backwards.
  a->baseTime       = TimeBefore(c->world[world].queue.Time(), r.baseTime) ? c->world[world].queue.Time() : r.baseTime;
  // The slot is filled before the factory and the notification run, so Find already returns the
  // agent from inside them.
  w.agents[r.index] = a;
  TrackAdd(r.index);
  if (world == WORLD_SYNC) {
    const AgentOwner owner = c->def[r.def].factory(r.index, r.classData);
    NotifyRegister(r.index, owner.notify, owner.owner);
    NotifyPost(NOTIFY_CREATE, a, nullptr, 0);
  }
  if (!IsValid(r.position))
    return a;
  a->flags |= INTERNAL_FLAG_IN_WORLD;
  a->lastWalkable = a->point = r.position;
  const uint32_t now = w.queue.Time();
  // A stop time of zero means no movement. That is why a stop time of now goes through NonZero: a
  // clock at 0 would otherwise read as standing still.
  if (r.timeStopMovement) {
    a->detourCount  = r.detourCount;
    a->vx = r.vx, a->vy = r.vy;
    a->segmentPoint = r.segmentPoint;
    a->targetAgent  = r.targetAgent;
    a->targetPoint  = r.targetPoint;
    // A stop time already past is now.
    a->timeStopMovement = TimeBefore(r.timeStopMovement, now) ? NonZero(now) : r.timeStopMovement;
    // A missing segment end becomes the position, then a missing target becomes the segment end. A
    // record with neither therefore has equal points and gets no detour flag.
    if (!IsValid(a->segmentPoint))
      a->segmentPoint = a->point;
    if (!IsValid(a->targetPoint))
      a->targetPoint = a->segmentPoint;
    if (a->segmentPoint.x != a->targetPoint.x || a->segmentPoint.y != a->targetPoint.y ||
        a->segmentPoint.map != a->targetPoint.map)
      a->flags |= INTERNAL_FLAG_DETOUR;
  }
  // A rotation that is not persistent does not survive a movement.
  if (r.timeStopRotation && !(r.timeStopMovement && !(a->flags & AGENT_FLAG_PERSISTENT_ROTATION)))
    a->timeStopRotation = TimeBefore(r.timeStopRotation, now) ? NonZero(now) : r.timeStopRotation;
  const PathPoint p = PositionAt(a, now);
  UpdateGridCells(a, p, now);
  a->timeMapEvent   = NonZero(now);
  a->timeAgentEvent = NonZero(now);
  ScheduleNext(a);
  return a;
}

// The agent stays in the list until AgentDelete, and a second call returns at once. Its position
// is worked out before the flag is cleared, then given to Teleport.
void AgentRemoveFromWorld(CAgent* a) {
  if (a->flags & INTERNAL_FLAG_DESTROYING)
    return;
  const uint32_t  now = Now(a->world);
  const PathPoint p   = IsValid(a->point) ? PositionAt(a, now) : InvalidPoint();
  a->flags &= ~INTERNAL_FLAG_IN_WORLD;
  a->timeStopRotation = 0;
  Teleport(a, p);
  if (a->world == WORLD_SYNC)
    NotifyPost(NOTIFY_DESTROY, a, nullptr, 0);
  a->flags |= INTERNAL_FLAG_DESTROYING;
  Ctx()->world[a->world].queue.Remove(a);
}

// Grid, list, queue and track must let go of the agent before it is freed. The empty CellRect
// takes it out of its grid cells, link by link.
void AgentDelete(CAgent* a) {
  Context* c = Ctx();
  World&   w = c->world[a->world];
  if (a->world == WORLD_SYNC)
    NotifyUnregister(a->index);
  for (uint32_t link = 0; link < LINKS; ++link)
    GridUpdate(&w.grid, link, a->index, &a->cells[link], CellRect{});
  if (a->index < w.agents.size() && w.agents[a->index] == a)
    w.agents[a->index] = nullptr;
  w.queue.Remove(a);
  TrackRemove(a->index);
  delete a;
}

// Brings the shown copy in WORLD_ASYNC in line with the one in WORLD_SYNC, whose position is
// computed for the async clock. Nothing happens if either is missing or the shown one is leaving
// or outside the world.
void RefreshShownFromServer(uint32_t index, bool takeRotation) {
  CAgent* v = Find(WORLD_SYNC, index);
  CAgent* a = Find(WORLD_ASYNC, index);
  if (!v || !a || (a->flags & INTERNAL_FLAG_DESTROYING) || !a->InWorld())
    return;
  const uint32_t at = Now(WORLD_ASYNC), serverNow = Now(WORLD_SYNC);
  if (a->IsMoving())
    StopMoving(a);
  const PathPoint p = PositionAt(v, at);
  if (!IsValid(p))
    return;
  Teleport(a, p);
  // The movement goes on only if it is still running at the async time. With at 1000 and serverNow
  // 950, a stop time of 1200 sends the copy on to the target, while 980 leaves it where Teleport
  // put it.
  if (v->IsMoving() && !TimeBefore(at, serverNow) && !TimeBefore(v->timeStopMovement, at) &&
      IsValid(v->targetPoint)) {
    a->speedFraction = v->speedFraction;
    a->facingCode    = v->facingCode;
    a->flags |= INTERNAL_FLAG_MOVEMENT_STALE;
    MoveTo(a, v->targetPoint, v->targetAgent, false, 0);
  }
  if (takeRotation) {
    if (a->IsRotating())
      StopRotation(a);
    // A rotation that ended earlier is read at its end, not beyond it: with a stop time of 980 and
    // at 1000, the angle is the one at 980.
    const uint32_t until = v->IsRotating() && TimeBefore(v->timeStopRotation, at) ? v->timeStopRotation : at;
    a->facingAngle       = AngleAt(v, until);
    a->fx = std::cos(a->facingAngle), a->fy = std::sin(a->facingAngle);
    if (v->IsRotating() && !TimeBefore(at, serverNow) && !TimeBefore(v->timeStopRotation, at))
      Rotate(a, v->targetAngle, v->rotationRate);
  }
}

}  // namespace agent
