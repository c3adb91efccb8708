// Ghosts and their triggers.
#include "ov/agentview/avghost.h"

#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/map/map.h"
#include "ov/agentview/avint.h"
#include "ov/const/const.h"

using IAgentView::CTrigger;

namespace {

// Keeps a pool of effect models that live for a time, may play an ending and are then recycled. A
// ghost goes from s_active to s_destroyed when it is destroyed, to s_free at the next
// AvGhostUpdateAll, and back to s_active through Setup, so its memory stays allocated until
// AvGhostShutdown. Triggers on the ghost's own list drive its end through Callback, while
// AvGhostUpdateAll places, turns and animates the active ghosts. s_water pairs agents with the
// water effects that follow them.
struct WaterEntry {
  uint32_t agent;
  CGhost*  ghost;
};

CArray<CGhost*>    s_active, s_destroyed, s_free;
CArray<WaterEntry> s_water;

void RemoveFrom(CArray<CGhost*>* list, CGhost* g) {
  for (uint32_t i = 0; i < list->Count(); ++i)
    if ((*list)[i] == g) {
      list->Remove(i);
      return;
    }
}

void WaterRemove(CGhost* g) {
  // Runs backwards so that a removal cannot make the loop skip an entry; a ghost may have several.
  for (uint32_t i = s_water.Count(); i-- > 0;)
    if (s_water[i].ghost == g)
      s_water.Remove(i);
}

void Callback(CTrigger* t);

void Schedule(CGhost* g, uint32_t type, float delay) {
  CTrigger* t = AvTriggerCreate(type, delay, (uintptr_t)g, nullptr, Callback);
  AvTriggerListAdd(&g->triggers, t);
}

void Callback(CTrigger* t) {
  auto* g = (CGhost*)t->value;
  switch (t->type) {
    case TRIGGER_TYPE_GHOST_DESTROY_START: {
      if (g->onEnding)
        g->onEnding(g);
      // Unlinked first, because AvGhostDestroy cancels whatever is still on the ghost's list and
      // must not cancel the trigger that is firing.
      AvTriggerListRemove(t);
      float ending = g->model ? ModelGetSoundTime(g->model, 1) : 0;
      // With an ending of 1.5 s the ghost stays active and animated for another 1.5 s before the
      // final trigger destroys it; with 0 it is destroyed at once.
      if (ending != 0) {
        Schedule(g, TRIGGER_TYPE_GHOST_DESTROY_FINAL, ending);
        g->flags |= GHOST_FLAG_ENDING;
      } else {
        AvGhostDestroy(g);
      }
      break;
    }
    case TRIGGER_TYPE_GHOST_DESTROY_FINAL:
      AvTriggerListRemove(t);
      AvGhostDestroy(g);
      break;
    case TRIGGER_TYPE_SEQUENCE_CHANGE:
      AvTriggerListRemove(t);
      // Here attached carries a sequence id cast to a pointer, not an address, so it must not be
      // dereferenced; it is cleared once used.
      if (t->attached && g->model)
        ModelPlaySequenceById(g->model, (uint32_t)(uintptr_t)t->attached, 0);
      t->attached = nullptr;
      break;
    default:
      ASSERTMSG(false,
                "TRIGGER_TYPE_GHOST_DESTROY_FINAL, TRIGGER_TYPE_GHOST_DESTROY_START or TRIGGER_TYPE_SEQUENCE_CHANGE");
  }
}

// Takes over the caller's model reference, which AvGhostDestroy later releases. The position is
// just recorded here: the model itself is not moved.
CGhost* Setup(HModel model, uint32_t action, float duration, const GrPoint3& position, uint32_t flags) {
  // Both flags decide the height in Follow, where the water level would overwrite the centred
  // height.
  if ((flags & GHOST_FLAG_CENTER_ON_BODY) && (flags & GHOST_FLAG_WATER_EFFECT)) {
    // Flags come from effect data.
    LogMsg(2, "Agent view: a ghost centred on the body cannot be a water effect; water flag dropped");
    flags &= ~GHOST_FLAG_WATER_EFFECT;
  }
  CGhost* g;
  if (s_free.Count()) {
    g = *s_free.Top();
    s_free.SetCount(s_free.Count() - 1);
    *g = CGhost{};
  } else {
    g = new CGhost;
  }
  g->flags    = flags;
  g->model    = model;
  g->position = position;
  uint32_t count = 0, first = 0;
  ModelGetActionSequences(model, action, &count, &first);
  if (!count)
    first = 0;
  // A duration of 0 becomes the length of the action's first sequence, or of sequence 0 when the
  // model lacks the action.
  if (duration == 0) {
    duration = AvSeqLength(model, first);
    ModelPlaySequenceByIndex(model, first, 6);
  } else {
    ModelPlaySequenceByIndex(model, first, 2);
  }
  // An infinite duration schedules nothing, so the ghost lives until AvGhostEnd or AvGhostDestroy.
  if (std::isfinite(duration))
    Schedule(g, TRIGGER_TYPE_GHOST_DESTROY_START, duration);
  s_active.Add(g);
  return g;
}

// Recomputes the position from the followed agent. When that agent has no view, the ghost stays
// where it was and keeps its old dirty state.
void Follow(CGhost* g) {
  ASSERTMSG(g->flags & GHOST_FLAG_FOLLOW_AGENT, "m_flags & GHOST_FLAG_FOLLOW_AGENT");
  AvAgentView* source = ManagerFindAgent(g->followAgent);
  if (!source)
    return;
  g->flags |= GHOST_FLAG_DIRTY;
  bool placed = false;
  if (g->actionPoint && (source->Flags() & AV_VIEW_PRECISE)) {
    if (g->flags & GHOST_FLAG_BEAM) {
      // The target may leave: the beam keeps its last ends.
      AvAgentView* target = ManagerFindAgent(g->target);
      if (target && (target->Flags() & AV_VIEW_PRECISE)) {
        source->GetActionPoint(g->actionPoint, &g->beamEnds[0]);
        target->GetActionPoint(g->actionPoint, &g->beamEnds[1]);
      }
      // Sent even when the target is gone or not precise, which leaves the beam at its last ends;
      // they start at zero.
      for (uint32_t i = 0; i < 2; ++i) {
        float p[4] = {g->beamEnds[i].x, g->beamEnds[i].y, g->beamEnds[i].z, 0};
        ModelSetMaterialParam(g->model, 1 + i, p);
      }
      g->position = source->Position();
      placed      = true;
    } else {
      placed = AvGetActionPoints(source->Model(), g->actionPoint, 1, &g->position);
    }
  }
  // Fallback for a ghost without an action point, or whose point cannot be had yet. Smaller z is
  // higher: an agent of height 80 at z 0 centres the ghost at z -40.
  if (!placed) {
    g->position = source->Position();
    if (g->flags & GHOST_FLAG_CENTER_ON_BODY)
      g->position.z -= source->Height() * 0.5f;
  }
  if (g->flags & GHOST_FLAG_WATER_EFFECT)
    g->position.z = MapGetWaterLevel() - 0.5f;
}

}  // namespace

CGhost* AvGhostCreate(uint32_t modelFileId, uint32_t action, float duration, const GrPoint3& position,
                      uint32_t flags) {
  wchar_t name[3];
  FileIdToName(modelFileId, name);
  if (!(flags & GHOST_FLAG_NO_PRELOAD) && ModelPreload(name) != 1)
    return nullptr;
  HModel model = ModelCreate(name, position, (flags & GHOST_FLAG_MODEL_OPTION) ? 10 : 2, nullptr);
  if (!model)
    return nullptr;
  ModelSetRenderFlags(model, 2);
  return Setup(model, action, duration, position, flags);
}

CGhost* AvGhostCreateFromModel(HModel model, uint32_t action, float duration, const GrPoint3& position,
                               uint32_t flags) {
  if (!model)
    return nullptr;
  // Duplicated so that the ghost owns a reference of its own and the caller keeps his.
  return Setup(HandleDuplicate(model), action, duration, position, flags);
}

// Places the ghost once, at the origin if the agent has no view; it does not follow until
// AvGhostFollowAgent is called.
CGhost* AvGhostCreateOnAgent(HModel model, uint32_t action, float duration, uint32_t agent, uint32_t flags) {
  if (!model)
    return nullptr;
  GrPoint3 p{0, 0, 0};
  if (AvAgentView* v = ManagerFindAgent(agent)) {
    p = v->Position();
    if (flags & GHOST_FLAG_CENTER_ON_BODY)
      p.z -= v->Height() * 0.5f;
  }
  CGhost* g = Setup(HandleDuplicate(model), action, duration, p, flags);
  ModelSetPositionOnly(g->model, p);
  return g;
}

void AvGhostFollowAgent(CGhost* g, uint32_t agent) {
  g->followAgent = agent;
  g->actionPoint = ModelGetSkeletonValue(g->model);
  g->flags |= GHOST_FLAG_FOLLOW_AGENT | GHOST_FLAG_DIRTY;
  if (g->flags & GHOST_FLAG_WATER_EFFECT)
    s_water.Add({agent, g});
}

// The target field is shared with AvGhostFaceAgent, so a ghost cannot beam to one agent and face
// another: the later call wins.
void AvGhostSetBeamTarget(CGhost* g, uint32_t agent) {
  g->target = agent;
  g->flags |= GHOST_FLAG_BEAM | GHOST_FLAG_DIRTY;
}

void AvGhostFaceAgent(CGhost* g, uint32_t agent) {
  g->target = agent;
  g->flags |= GHOST_FLAG_FACE_TARGET | GHOST_FLAG_DIRTY;
}

// Stops facing a target, but on a ghost that follows an agent the next update replaces this
// direction with the agent's facing.
void AvGhostSetDirection(CGhost* g, float dx, float dy) {
  g->direction = {dx, dy};
  g->flags     = (g->flags & ~GHOST_FLAG_FACE_TARGET) | GHOST_FLAG_DIRTY;
}

void AvGhostSetScale(CGhost* g, float scale) {
  if (scale != 0)
    ModelSetScale(g->model, scale);
}

void AvGhostTint(CGhost* g, uint32_t colorId) {
  HGrTexture texture = colorId && g->model ? ModelGetBlitTexture(g->model, 0) : nullptr;
  if (!texture)
    return;
  ConstColorShift shift;
  ConstColorGetFillParams(colorId, &shift);
  GrTextureAdjustColor(texture, shift.brightness, shift.contrast, shift.hue, shift.saturation, shift.lightness);
  // The texture reference obtained above is ours to close.
  HandleClose(texture);
}

void AvGhostSetAction(CGhost* g, uint32_t action) { ModelPlaySequenceById(g->model, action, 0); }

CGhost* AvGhostFindWaterEffect(uint32_t agent) {
  for (const WaterEntry& e : s_water)
    if (e.agent == agent)
      return e.ghost;
  return nullptr;
}

void AvGhostEnd(CGhost* g, float delay) {
  // Dropped at once, not after the delay, so AvGhostFindWaterEffect no longer returns a ghost that
  // has been told to end.
  WaterRemove(g);
  Schedule(g, TRIGGER_TYPE_GHOST_DESTROY_START, delay);
}

// Call once per active ghost: a second call would list it twice in s_destroyed, and Setup could
// then hand the same memory to two effects.
void AvGhostDestroy(CGhost* g) {
  HandleRelease(g->model);
  g->model = nullptr;
  // Ends because cancelling takes the head off the list. Triggers carry the raw ghost pointer, so
  // none may outlive this call.
  while (CTrigger* t = g->triggers.head) {
    t->attached = nullptr;
    AvTriggerCancel(t);
  }
  WaterRemove(g);
  AvSelectOnGhostEnded(g);
  RemoveFrom(&s_active, g);
  s_destroyed.Add(g);
}

bool AvGhostUpdateAll(float seconds, CArray<HGrModel>* renderList) {
  // Recycling waits until here, so a ghost destroyed since the last update keeps its memory unused
  // until now.
  s_free.Add(s_destroyed.Count(), s_destroyed.Ptr());
  s_destroyed.SetCount(0);
  uint32_t before = renderList->Count();
  for (uint32_t i = 0; i < s_active.Count(); ++i) {
    CGhost* g = s_active[i];
    if (g->flags & GHOST_FLAG_FOLLOW_AGENT)
      Follow(g);
    if (g->flags & GHOST_FLAG_FACE_TARGET) {
      if (AvAgentView* t = ManagerFindAgent(g->target)) {
        float dx = t->Position().x - g->position.x, dy = t->Position().y - g->position.y;
        float len = std::sqrt(dx * dx + dy * dy);
        // An offset of (3, 4) has length 5 and gives (0.6, 0.8). A target at the same spot gives
        // (0, 0), which the check below turns into (1, 0).
        g->direction = len > 0 ? GrPoint2{dx / len, dy / len} : GrPoint2{0, 0};
        g->flags |= GHOST_FLAG_DIRTY;
      }
    } else if (g->flags & GHOST_FLAG_FOLLOW_AGENT) {
      if (AvAgentView* f = ManagerFindAgent(g->followAgent)) {
        g->direction = f->Facing();
        g->flags |= GHOST_FLAG_DIRTY;
      }
    }
    if (g->direction.x == 0 && g->direction.y == 0)
      g->direction = {1, 0};
    if (g->flags & GHOST_FLAG_DIRTY)
      ModelSetPositionDir(g->model, g->position, {g->direction.x, g->direction.y, 0});
    ModelAnimate(g->model, seconds, renderList, g->flags & GHOST_FLAG_ENDING);
    g->flags &= ~GHOST_FLAG_DIRTY;
  }
  return renderList->Count() != before;
}

void AvGhostShutdown() {
  // Relies on AvGhostDestroy removing the ghost from s_active; it also moves it to s_destroyed,
  // where the next loop frees it.
  while (s_active.Count())
    AvGhostDestroy(s_active[0]);
  for (CGhost* g : s_destroyed)
    delete g;
  for (CGhost* g : s_free)
    delete g;
  s_active.Clear();
  s_destroyed.Clear();
  s_free.Clear();
  s_water.Clear();
}

uint32_t AvGhostActiveCount() { return s_active.Count(); }
CGhost*  AvGhostActiveAt(uint32_t index) { return index < s_active.Count() ? s_active[index] : nullptr; }
// Compares addresses without reading the ghost, so a stale pointer can be tested, though a
// recycled ghost at the same address also counts as active.
bool     AvGhostIsActive(const CGhost* ghost) {
  for (CGhost* g : s_active)
    if (g == ghost)
      return true;
  return false;
}
