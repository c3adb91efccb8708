// The view manager: the views by agent index, their spatial partition, the
// per-frame update and drawing collection, picking, the focus, activation
// and target cycling.
#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/agent/agent.h"
#include "engine/map/mapquery.h"
#include "ov/agentview/avchar.h"
#include "ov/agentview/avint.h"
#include "ov/agentview/avitem.h"
#include "ov/agentview/mannequin.h"
#include "ov/char/charcli.h"
#include "ov/mission/missioncli.h"

namespace {

// Holds one view for each agent number in a table that owns it, and files each view in a spatial
// partition and in one of two drawing lists. A frame runs ManagerUpdate, which moves and refiles
// the views, then ManagerCollectModels, which stamps those in the frame and records which models
// each one added. ManagerPick works from those stamps and that model list, so it answers for the
// last drawing pass. Focus, name masks, activation and target cycling share the same static state,
// and ManagerRemoveView takes a view out of all the places that point at it before deleting it.
constexpr float PI = 3.14159265358979f;

// Intrusive list in order of adding: the links lie in the view itself, so a view can be in only
// one such list at a time.
struct ViewList {
  AvAgentView* head = nullptr;
  AvAgentView* tail = nullptr;
  void         Link(AvAgentView* v) {
    v->m_passLink.prev   = tail;
    v->m_passLink.next   = nullptr;
    v->m_passLink.linked = true;
    (tail ? tail->m_passLink.next : head) = v;
    tail = v;
  }
  void Unlink(AvAgentView* v) {
    if (!v->m_passLink.linked)
      return;
    (v->m_passLink.prev ? v->m_passLink.prev->m_passLink.next : head) = v->m_passLink.next;
    (v->m_passLink.next ? v->m_passLink.next->m_passLink.prev : tail) = v->m_passLink.prev;
    // Clears linked as well, which makes a second Unlink of the same view do nothing.
    v->m_passLink = {};
  }
};

struct Manager {
  CArray<AvAgentView*> table;
  ViewList             chars, others;
  IPartition           partition;
  // At most one of the two is nonzero: setting either clears the other. focusAgent may name an
  // agent that has no view.
  uint32_t             focusAgent = 0, focusMarker = 0;
  // Meaningful only while focusMarker is nonzero. It is taken once when the marker is set and does
  // not follow it.
  GrPoint3             focusPoint{};
  uint32_t             alwaysNamed = 0, nearNamed = 0;
  uint32_t             state = 0;
  // Zero or more is active, below zero is suspended. Deactivate twice and activate once goes 0,
  // -1, -2, -1 and stays suspended.
  int32_t              depth = 0;
  int32_t              alert = 0;
  uint32_t             options = 0;
  void*                floater = nullptr;
  CArray<AvAgentView*> picked;  // views flagged AV_VIEW_UNDER_CURSOR
  // Models given to ManagerReleaseLater, kept until the next ManagerUpdate or the shutdown.
  CArray<HModel>       releases;
  // Between passes each entry owns one reference. The views' m_renderFirst and m_renderCount index
  // into this array, so it must stay as it is until the next pass.
  CArray<HGrModel>     collected;  // the last drawing pass's models
  CArray<HGrModel>     held;       // the pass before's, while they are matched
  // Scratch space of ManagerRegionQuery, empty whenever no query is running.
  CArray<uint32_t>     reusable;
  uint32_t             frameStamp = ~0u;
  // Target cycling.
  uint32_t         cycleCurrent = 0, cycleMask = 0;
  // Agents in the order they were chosen, without duplicates. A nonzero cycleCurrent is among
  // them, which is what lets Walk step back and forth from it.
  CArray<uint32_t> visited;
};

Manager s_m;

// Works out both name bits afresh from the masks. A mask of 0 matches nothing, so its bit is
// cleared without asking the view.
void ApplyNameMasks(AvAgentView* v) {
  float w;
  uint32_t old = v->Flags();
  uint32_t nw  = old & ~(AV_VIEW_NAME_ALWAYS | AV_VIEW_NAME_NEAR);
  if (s_m.alwaysNamed && v->MatchKind(s_m.alwaysNamed, &w))
    nw |= AV_VIEW_NAME_ALWAYS;
  if (s_m.nearNamed && v->MatchKind(s_m.nearNamed, &w))
    nw |= AV_VIEW_NAME_NEAR;
  // SetFlag is called only when a bit really changes, so repeating this on an unchanged view has
  // no effect.
  if (nw != old) {
    v->SetFlag(AV_VIEW_NAME_ALWAYS, (nw & AV_VIEW_NAME_ALWAYS) != 0);
    v->SetFlag(AV_VIEW_NAME_NEAR, (nw & AV_VIEW_NAME_NEAR) != 0);
  }
}

// Visits views by ascending agent number. The count and the slot are read anew at each step, so
// the table may shrink or grow while f runs.
template <class F>
void ForEachView(F f) {
  for (uint32_t i = 0; i < s_m.table.Count(); ++i)
    if (AvAgentView* v = s_m.table[i])
      f(v);
}

void PickedUnlink(AvAgentView* v) {
  for (uint32_t i = 0; i < s_m.picked.Count(); ++i)
    if (s_m.picked[i] == v) {
      s_m.picked.Remove(i);
      break;
    }
  v->m_selectLink = {};
}

// The stamp changes with each drawing pass, so views that are not stamped again drop out of the
// frame without any clearing.
bool InFrame(const AvAgentView* v) { return v->m_entry.stamp == s_m.frameStamp; }

// Refiled only when the view moved or changed its radius.
void PartitionFile(AvAgentView* v) {
  // The x, y and radius last filed. Height is left out, as the partition is flat.
  float* f = v->m_entry.filed;
  if (!s_m.partition.created || (f[0] == v->Position().x && f[1] == v->Position().y && f[2] == v->Radius()))
    return;
  f[0] = v->Position().x;
  f[1] = v->Position().y;
  f[2] = v->Radius();
  PartitionUpdateCircle(&s_m.partition, &v->m_entry, f[0], f[1], f[2]);
}

}  // namespace

// Shuts down first, so it may be called again for a new map without a separate ManagerShutdown.
void ManagerInit() {
  ManagerShutdown();
  MathRect rect{};
  MapGetRect(&rect);
  // The sum is not finite if any corner is NaN or infinite, so one test covers all four. An empty
  // or reversed rectangle also gets the default square.
  if (!std::isfinite(rect.x0 + rect.y0 + rect.x1 + rect.y1) || !(rect.x1 > rect.x0 && rect.y1 > rect.y0))
    rect = {-6144, -6144, 6144, 6144};
  // The map's rectangle comes from its file: the partition holds at most
  // 255 chunks a side; views beyond them are not filed (not drawn, not
  // picked).
  const float most = 255.0f * 8 * (float)PARTITION_TILE_UNITS;
  // The cut keeps the lower corner and pulls in the upper one, each axis on its own.
  if (rect.x1 - rect.x0 > most || rect.y1 - rect.y0 > most) {
    LogMsg(2, "Agent view: the map's rectangle is larger than the partition; cut to %g units", most);
    rect.x1 = std::min(rect.x1, rect.x0 + most);
    rect.y1 = std::min(rect.y1, rect.y0 + most);
  }
  PartitionCreate(&s_m.partition, rect, 8);
}

void ManagerShutdown() {
  // Each removal trims the table, hence the second bounds test. With views at 3 and 9, removing 9
  // cuts the count from 10 to 4, and indices 8 to 4 must be skipped.
  for (uint32_t i = s_m.table.Count(); i-- > 0;)
    if (i < s_m.table.Count() && s_m.table[i])
      ManagerRemoveView(i);
  // Comes after the views are gone, so models queued while they were being removed are released
  // too.
  for (HModel m : s_m.releases)
    HandleRelease(m);
  s_m.releases.Clear();
  for (HGrModel m : s_m.collected)
    HandleRelease(m);
  s_m.collected.Clear();
  // Needs no releases: outside ManagerCollectModels this array owns nothing.
  s_m.held.Clear();
  s_m.table.Clear();
  s_m.picked.Clear();
  s_m.visited.Clear();
  s_m.reusable.Clear();
  if (s_m.partition.created)
    PartitionClear(&s_m.partition);
  PartitionInit(&s_m.partition);
  s_m.chars = s_m.others = {};
  s_m.focusAgent = s_m.focusMarker = 0;
  s_m.focusPoint                   = {};
  s_m.alwaysNamed = s_m.nearNamed = 0;
  s_m.state                       = 0;
  s_m.depth                       = 0;
  s_m.alert                       = 0;
  s_m.options                     = 0;
  s_m.floater                     = nullptr;
  s_m.cycleCurrent = s_m.cycleMask = 0;
  s_m.frameStamp                   = ~0u;
}

// Agent 0 never has a view, since ManagerAddView asserts against it, so 0 can stand for "none" in
// the focus and cycling fields and still be looked up here.
AvAgentView* ManagerFindAgent(uint32_t agent) {
  return agent < s_m.table.Count() ? s_m.table[agent] : nullptr;
}

AvAgentView* ManagerFindKind(uint32_t agent, uint32_t kind) {
  AvAgentView* v = ManagerFindAgent(agent);
  return v && v->Kind() == kind ? v : nullptr;
}

// The highest agent number with a view plus one, not the number of views.
uint32_t ManagerTableCount() { return s_m.table.Count(); }

// Takes ownership of the view. Its agent must be nonzero and have no view yet, and its Kind must
// not change afterwards, because ManagerRemoveView uses it to pick the list to unlink from.
void ManagerAddView(AvAgentView* v) {
  uint32_t agent = v->Agent();
  ASSERTMSG(agent && !ManagerFindAgent(agent), "!ManagerFindAgent(agent)");
  if (agent >= s_m.table.Count()) {
    uint32_t old = s_m.table.Count();
    s_m.table.SetCount(agent + 1);
    for (uint32_t i = old; i <= agent; ++i)
      s_m.table[i] = nullptr;
  }
  s_m.table[agent] = v;
  (v->Kind() == AV_KIND_CHAR ? s_m.chars : s_m.others).Link(v);
  PartitionFile(v);
  ApplyNameMasks(v);
}

// Deletes the view after taking it out of cycling, picking, selection, its drawing list, the table
// and the partition. An empty slot is accepted, an index past the table is not.
void ManagerRemoveView(uint32_t agent) {
  ASSERTMSG(agent < s_m.table.Count(), "agent < table count");
  AvAgentView* v = s_m.table[agent];
  if (!v)
    return;
  // Target cycling: the current candidate moves on.
  for (uint32_t i = 0; i < s_m.visited.Count(); ++i) {
    if (s_m.visited[i] != agent)
      continue;
    s_m.visited.Remove(i);
    if (s_m.cycleCurrent == agent) {
      s_m.cycleCurrent = 0;
      // Index i now holds the agent that followed the removed one. With 4, 7, 9 visited and 7
      // removed, 9 is tried first, then 4 by the loop below. If neither is a valid target the
      // current candidate stays 0.
      for (uint32_t k = i; k < s_m.visited.Count() && !s_m.cycleCurrent; ++k)
        if (AvAgentView* o = ManagerFindAgent(s_m.visited[k]); o && ManagerTargetCost(o, s_m.cycleMask) >= 0)
          s_m.cycleCurrent = s_m.visited[k];
      for (uint32_t k = i; k-- > 0 && !s_m.cycleCurrent;)
        if (AvAgentView* o = ManagerFindAgent(s_m.visited[k]); o && ManagerTargetCost(o, s_m.cycleMask) >= 0)
          s_m.cycleCurrent = s_m.visited[k];
    }
    break;
  }
  // The picked array holds plain pointers, so the view must leave it before the delete.
  if (v->Flags() & AV_VIEW_UNDER_CURSOR) {
    PickedUnlink(v);
    v->SetFlag(AV_VIEW_UNDER_CURSOR, false);
  }
  // Selection and Flush run while the view is still in the table and can be found by its agent.
  AvSelectOnViewRemoved(agent, v->Kind() == AV_KIND_CHAR);
  v->Flush();
  (v->Kind() == AV_KIND_CHAR ? s_m.chars : s_m.others).Unlink(v);
  s_m.table[agent] = nullptr;
  uint32_t count   = s_m.table.Count();
  // Trailing empty slots are dropped so that the table always ends at a live view or is empty.
  while (count && !s_m.table[count - 1])
    --count;
  s_m.table.SetCount(count);
  if (s_m.partition.created)
    PartitionRemove(&s_m.partition, &v->m_entry);
  delete v;
}

void ManagerEnumAgents(uint32_t mask, CArray<uint32_t>* out) {
  ForEachView([&](AvAgentView* v) {
    float w;
    if (v->MatchKind(mask, &w))
      out->Add(v->Agent());
  });
}

// Appends to out the matching views filed in the chunks that rect touches. Positions are not
// tested against rect here, so the answer is as coarse as the chunks.
void ManagerRegionQuery(const MathRect& rect, uint32_t mask, CArray<uint32_t>* out) {
  // The scratch array is shared, so a MatchKind called below must not start another region query.
  ASSERTMSG(!s_m.reusable.Count(), "!s_reusableAgentArray.Count()");
  if (!s_m.partition.created)
    return;
  uint32_t stamp = PartitionNextQuery(&s_m.partition);
  PartitionQueryRect(&s_m.partition, PartitionGetRange(&s_m.partition, rect));
  for (unsigned c = 0; c < PartitionResultCount(&s_m.partition); ++c) {
    IPartitionEntry* const* entries;
    unsigned                n = PartitionResultEntries(&s_m.partition, c, &entries);
    for (unsigned i = 0; i < n; ++i) {
      auto* e = static_cast<AvPartitionEntry*>(entries[i]);
      // A view on a chunk border is listed in several chunks; the mark in word lets it count once.
      // This is a different field from the frame's stamp, so queries do not disturb InFrame.
      if (e->word == stamp)
        continue;
      e->word = stamp;
      float w;
      if (e->view->MatchKind(mask, &w))
        s_m.reusable.Add(e->view->Agent());
    }
  }
  out->Add(s_m.reusable.Count(), s_m.reusable.Ptr());
  s_m.reusable.SetCount(0);
}

void ManagerUpdate(float seconds) {
  for (HModel m : s_m.releases)
    HandleRelease(m);
  s_m.releases.SetCount(0);
  if (AvCharRowsGet().advanceCharData)
    AvCharRowsGet().advanceCharData(seconds);
  // When the action order is stale, the shared queue and the characters are flushed before any
  // view is updated; the other views are not flushed.
  if (IsActionOrderStale()) {
    LogMsg(2, "Sequence queue congestion");
    AvCharFlushShared();
    for (AvAgentView* v = s_m.chars.head; v; v = v->m_passLink.next)
      v->Flush();
  }
  // Refiling follows each view's own update, so the next drawing pass finds it where it has moved
  // to. Update must not delete the view it runs on.
  ForEachView([&](AvAgentView* v) {
    v->Update(seconds);
    PartitionFile(v);
  });
}

// Appends the frame's models to out and returns their number. The caller owns one reference to
// each appended model and must release it.
uint32_t ManagerCollectModels(float seconds, const GrPoint3& camera, CArray<HGrModel>* out) {
  AvCharAdvanceAnimPhase(seconds);
  // The last pass's references are kept for the models drawn again.
  s_m.held.SetCount(0);
  // The references move to held along with the handles; emptying collected afterwards releases
  // nothing.
  s_m.held.Add(s_m.collected.Count(), s_m.collected.Ptr());
  s_m.collected.SetCount(0);
  CArray<HGrModel>& list = s_m.collected;
  // The chunks the graphics layer's current view reaches are marked; a
  // view is in the frame when a chunk it is filed in is marked.
  if (s_m.partition.created) {
    s_m.frameStamp = PartitionNextQuery(&s_m.partition);
    PartitionMarkView(&s_m.partition, s_m.frameStamp);
  }
  auto pass = [&](const ViewList& l) {
    for (AvAgentView* v = l.head; v; v = v->m_passLink.next) {
      const IPartitionEntry& e = v->m_entry;
      if (e.tags && PartitionRangeMarked(&s_m.partition, {e.chunks[0], e.chunks[1], e.chunks[2], e.chunks[3]},
                                         s_m.frameStamp))
        v->m_entry.stamp = s_m.frameStamp;
      uint32_t first = list.Count();
      // Views outside the frame are called too and told so by the first argument, so they still
      // receive the elapsed time.
      v->Render(!InFrame(v), seconds, &list);
      // The view's slice of the list, from which ManagerPick tells whose model was hit.
      v->m_renderFirst = (uint16_t)first;
      v->m_renderCount = (uint16_t)(list.Count() - first);
    }
  };
  pass(s_m.chars);
  pass(s_m.others);
  // Added after both passes and so in no view's slice: mannequins are drawn but never picked.
  MannequinRender(camera, &list);
  // The list holds one reference of its own (for picking); the caller gets
  // another. A model in the same place as in the last pass keeps its
  // reference from then: most views draw the same models frame after frame.
  HGrModel* held = s_m.held.Ptr();
  uint32_t  heldCount = s_m.held.Count();
  HGrModel* given = out->New(list.Count());
  for (uint32_t i = 0; i < list.Count(); ++i) {
    HGrModel m = list[i];
    // Compares index by index. If the last pass had A, B, C and this one has A, C, then A keeps
    // its reference, C gets a new one because B was at its place, and the old references to B and
    // C are released below.
    if (i < heldCount && held[i]->object == m->object && held[i]->accessKey == m->accessKey) {
      list[i] = held[i];
      // Ownership went to list, so the slot is emptied to keep the release loop from dropping that
      // reference.
      held[i] = nullptr;
    } else {
      list[i] = HandleDuplicate(m);
    }
    given[i] = HandleDuplicate(list[i]);
  }
  // Only after the new references exist, so a model that merely changed its place never loses its
  // last one.
  for (uint32_t i = 0; i < heldCount; ++i)
    HandleRelease(held[i]);
  s_m.held.SetCount(0);
  return list.Count();
}

// Returns the agent under the ray, or 0, and along the way updates which views carry
// AV_VIEW_UNDER_CURSOR.
uint32_t ManagerPick(const GrPoint3& o, const GrPoint3& direction, float length, uint32_t mask) {
  float dl = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
  // The comparisons are negated so that NaN fails them as well; a zero direction would otherwise
  // divide by zero below.
  if (!(dl > 0) || !std::isfinite(dl) || !(length >= 0) || !std::isfinite(o.x + o.y + o.z))
    return 0;
  GrPoint3 d{direction.x / dl, direction.y / dl, direction.z / dl};
  length = std::min(length, 5000.0f);
  AvAgentView* focus   = ManagerFindAgent(s_m.focusAgent);
  // Model hits up to this distance are ignored, so things between the camera and the focus do not
  // get in the way. With the focus 1,000 units off, it is 900.
  float        nearest = 500.0f;
  if (focus) {
    GrPoint3 p = focus->Position();
    float    dx = p.x - o.x, dy = p.y - o.y, dz = p.z - o.z;
    nearest     = 0.9f * std::sqrt(dx * dx + dy * dy + dz * dz);
  }
  // Being inactive only clears the cursor flags; the ray tests still run and an agent is still
  // returned.
  bool active = ManagerIsActive() && !(s_m.state & AV_STATE_NO_PICKING);
  // Views already flagged are held with a wider cone (0.125) than new ones need (0.025), so a flag
  // does not flicker at the edge. Those kept are added to picked again by the loop below.
  for (AvAgentView* v : s_m.picked) {
    float w;
    bool  keep = ManagerFindAgent(v->Agent()) == v && InFrame(v) && v->MatchKind(mask, &w) && active &&
                v->ConeTest(o, d, length, 0.125f);
    v->m_selectLink = {};
    if (!keep)
      v->SetFlag(AV_VIEW_UNDER_CURSOR, false);
  }
  s_m.picked.SetCount(0);
  AvAgentView* bestModel = nullptr;
  AvAgentView* bestAttach = nullptr;
  float        bestModelDist = length, bestAttachDist = length;
  ForEachView([&](AvAgentView* v) {
    float w;
    if (!InFrame(v) || !v->MatchKind(mask, &w))
      return;
    if (active && ((v->Flags() & AV_VIEW_UNDER_CURSOR) || v->ConeTest(o, d, length, 0.025f))) {
      s_m.picked.Add(v);
      v->m_selectLink.linked = true;
      v->SetFlag(AV_VIEW_UNDER_CURSOR, true);
    }
    float dist = length;
    if (v->RayTest(o, d, &dist)) {
      // The match weight w counts as extra distance: a hit at 300 with w 1 ranks as 500. A sum
      // that reaches length is no longer below the starting best and is dropped.
      float b = std::min(w * 200 + dist, length);
      if (b > nearest && b < bestModelDist) {
        bestModelDist = b;
        bestModel     = v;
      }
    }
    // Skipped once a model was hit, because any model hit wins over attachments at the end.
    if (!bestModel && v->m_renderCount) {
      // The view's attachments drawn this frame, one by one.
      for (uint32_t i = 0; i < v->m_renderCount; ++i) {
        uint32_t index = v->m_renderFirst + i;
        if (index >= s_m.collected.Count())
          break;
        float d2 = length;
        if (!v->ModelRayTest(s_m.collected[index], o, d, &d2))
          continue;
        float b = std::min(w * 200 + d2, length);
        // Attachments have a fixed near limit of 20 units instead of the one derived from the
        // focus.
        if (b > 20 && b < bestAttachDist) {
          bestAttachDist = b;
          bestAttach     = v;
        }
      }
    }
  });
  if (bestModel)
    return bestModel->Agent();
  if (bestAttach)
    return bestAttach->Agent();
  return 0;
}

// Gives 0 while the focus agent has no view, but the number is kept, so the focus returns when a
// view for that agent is added.
uint32_t ManagerGetFocusAgent() { return ManagerFindAgent(s_m.focusAgent) ? s_m.focusAgent : 0; }
uint32_t ManagerGetFocusMarker() { return s_m.focusMarker; }

// Follows a focused agent's view as it moves, but gives the stored point for a marker. On false,
// out is left as it was.
bool ManagerGetFocusPosition(GrPoint3* out) {
  if (AvAgentView* v = ManagerFindAgent(s_m.focusAgent)) {
    *out = v->Position();
    return true;
  }
  if (s_m.focusMarker) {
    *out = s_m.focusPoint;
    return true;
  }
  return false;
}

// The agent need not have a view yet. The old and new focus get their name flags again, and the
// items are refreshed because a reservation looks different to the player it is for.
void ManagerSetFocusAgent(uint32_t agent) {
  AvAgentView* old = ManagerFindAgent(s_m.focusAgent);
  s_m.focusAgent   = agent;
  s_m.focusMarker  = 0;
  uint32_t own     = CharCliGetPlayerAgent(MissionCliGetPlayerId());
  ManagerSetState(AV_STATE_FOREIGN_FOCUS, agent != own);
  if (old)
    ApplyNameMasks(old);
  if (AvAgentView* v = ManagerFindAgent(agent))
    ApplyNameMasks(v);
  AvItemRefreshAll();
}

bool ManagerSetFocusMarker(uint32_t marker) {
  PathPoint p{};
  // The lookup comes before any change, so a failure leaves the old focus whole.
  auto      find = AvCharRowsGet().markerFind;
  if (!find || !find(marker, &p)) {
    // The server removes markers: the focus stays.
    LogMsg(2, "Agent view: focus marker %u is not known; the focus stays", marker);
    return false;
  }
  AvAgentView* old = ManagerFindAgent(s_m.focusAgent);
  ManagerSetState(AV_STATE_FOREIGN_FOCUS, true);
  s_m.focusAgent  = 0;
  s_m.focusMarker = marker;
  s_m.focusPoint  = {p.x, p.y, AvMapGroundPoint(p.x, p.y, p.map)};
  if (old)
    ApplyNameMasks(old);
  AvItemRefreshAll();
  return true;
}

void ManagerSetAlwaysNamed(uint32_t mask) {
  if (mask == s_m.alwaysNamed)
    return;
  s_m.alwaysNamed = mask;
  ForEachView(ApplyNameMasks);
}

void ManagerSetNearNamed(uint32_t mask) {
  if (mask == s_m.nearNamed)
    return;
  s_m.nearNamed = mask;
  ForEachView(ApplyNameMasks);
}

void ManagerRefreshNameFlags(AvAgentView* view) { ApplyNameMasks(view); }

// Calls nest: only the step from 0 to -1 suspends the selection and flags the views.
void ManagerDeactivate() {
  if (s_m.depth > 0) {
    --s_m.depth;
    return;
  }
  if (s_m.depth < 0) {
    --s_m.depth;
    return;
  }
  AvSelectSuspend(true);
  ForEachView([](AvAgentView* v) { v->SetFlag(AV_VIEW_INACTIVE, true); });
  s_m.depth = -1;
}

// Only the step from -1 to 0 resumes, in the reverse order of ManagerDeactivate. Activating while
// already active raises the depth, and that many later deactivations are then absorbed.
void ManagerActivate() {
  if (++s_m.depth != 0)
    return;
  ForEachView([](AvAgentView* v) { v->SetFlag(AV_VIEW_INACTIVE, false); });
  AvSelectSuspend(false);
}

bool     ManagerIsActive() { return s_m.depth >= 0; }
void     ManagerSetState(uint32_t bits, bool on) { s_m.state = on ? s_m.state | bits : s_m.state & ~bits; }
bool     ManagerTestState(uint32_t bits) { return (s_m.state & bits) != 0; }
uint32_t ManagerGetOptions() { return s_m.options; }
void     ManagerSetOptions(uint32_t options) { s_m.options = options; }

void ManagerAlertRaise() { ++s_m.alert; }
void ManagerAlertLower() {
  // Party changes and deaths come from the server: never below 0.
  if (s_m.alert <= 0) {
    LogMsg(2, "Agent view: alert count lowered at 0");
    s_m.alert = 0;
    return;
  }
  --s_m.alert;
}
bool ManagerAlertIsSet() { return s_m.alert != 0; }

bool  ManagerIsObserverOrForeign() { return MissionCliIsObserver() || (s_m.state & AV_STATE_FOREIGN_FOCUS); }
void  ManagerSetFloaterContext(void* context) { s_m.floater = context; }
void* ManagerGetFloaterContext() { return s_m.floater; }
// Takes over the caller's reference, which is dropped at the start of the next ManagerUpdate.
void  ManagerReleaseLater(HModel model) { s_m.releases.Add(model); }

// ---- target cycling ----

float ManagerTargetCost(AvAgentView* v, uint32_t mask) {
  // Returns -1 for views that cannot be targets: no focus, the focus itself, no match, or a cost
  // above 4,500.
  AvAgentView* focus = ManagerFindAgent(s_m.focusAgent);
  float        w;
  if (!focus || v == focus || !v->MatchKind(mask, &w))
    return -1;
  float dx = v->Position().x - focus->Position().x, dy = v->Position().y - focus->Position().y;
  float distance = std::sqrt(dx * dx + dy * dy);
  float angle    = 0;
  // At the same spot as the focus there is no direction, so the angle adds nothing.
  if (distance > 0) {
    float facing = focus->FacingAngle();
    angle        = std::fabs(AvWrapAngle(std::atan2(dy, dx) - facing));
  }
  // The angle adds at most 10, so it mostly settles near ties. A view 1,000 units away, at a right
  // angle and with w 1, costs 5 + 1,000 + 750 = 1,755.
  float cost = 10.0f / PI * angle + distance + 750.0f * w;
  return cost > 4500.0f ? -1 : cost;
}

namespace {

bool Visited(uint32_t agent) {
  for (uint32_t a : s_m.visited)
    if (a == agent)
      return true;
  return false;
}

// Choosing 0 clears the current candidate but keeps the visited list.
uint32_t Choose(uint32_t agent) {
  s_m.cycleCurrent = agent;
  if (agent && !Visited(agent))
    s_m.visited.Add(agent);
  return agent;
}

// The visited agents were chosen under one mask, so another mask starts the cycle over.
void CycleMask(uint32_t mask) {
  if (mask != s_m.cycleMask)
    ManagerTargetReset();
  s_m.cycleMask = mask;
}

// Retraces visited agents first, then takes an unvisited one, then starts again from the oldest
// visited one that is still valid.
uint32_t Walk(uint32_t mask, bool forward) {
  CycleMask(mask);
  if (!ManagerFindAgent(s_m.focusAgent))
    return 0;
  int32_t count = (int32_t)s_m.visited.Count(), at = -1;
  for (int32_t i = 0; i < count; ++i)
    if (s_m.visited[i] == s_m.cycleCurrent)
      at = i;
  // With 4, 7, 9 visited and 7 current, forward gives 9 and backward gives 4. Past either end, or
  // without a current candidate, the search below takes over.
  for (int32_t i = at + (forward ? 1 : -1); at >= 0 && i >= 0 && i < count; i += forward ? 1 : -1)
    if (AvAgentView* v = ManagerFindAgent(s_m.visited[i]); v && ManagerTargetCost(v, mask) >= 0)
      return Choose(s_m.visited[i]);
  uint32_t best = 0;
  float    bestCost = 0;
  ForEachView([&](AvAgentView* v) {
    float c = ManagerTargetCost(v, mask);
    if (c < 0 || Visited(v->Agent()))
      return;
    // Forward takes the cheapest unvisited view, backward the dearest.
    if (!best || (forward ? c < bestCost : c > bestCost)) {
      best     = v->Agent();
      bestCost = c;
    }
  });
  if (best)
    return Choose(best);
  for (uint32_t a : s_m.visited)
    if (AvAgentView* v = ManagerFindAgent(a); v && ManagerTargetCost(v, mask) >= 0)
      return Choose(a);
  return Choose(0);
}

}  // namespace

uint32_t ManagerTargetNearest(uint32_t mask) {
  CycleMask(mask);
  // Forgets the earlier round, so later steps start out from this result.
  s_m.visited.SetCount(0);
  uint32_t best = 0;
  float    bestCost = 4500.0f;
  ForEachView([&](AvAgentView* v) {
    float c = ManagerTargetCost(v, mask);
    if (c >= 0 && c < bestCost) {
      best     = v->Agent();
      bestCost = c;
    }
  });
  return Choose(best);
}

uint32_t ManagerTargetNext(uint32_t mask) { return Walk(mask, true); }
uint32_t ManagerTargetPrevious(uint32_t mask) { return Walk(mask, false); }

// Right and left: the nearest view to the side of the current candidate
// by bearing from the focus, wrapping to the farthest on the other side.
static uint32_t Side(uint32_t mask, bool right) {
  CycleMask(mask);
  AvAgentView* focus = ManagerFindAgent(s_m.focusAgent);
  if (!focus)
    return 0;
  auto bearing = [&](AvAgentView* v) {
    float dx = v->Position().x - focus->Position().x, dy = v->Position().y - focus->Position().y;
    // Right of the facing is toward smaller angles.
    return -AvWrapAngle(std::atan2(dy, dx) - focus->FacingAngle());
  };
  AvAgentView* cur  = ManagerFindAgent(s_m.cycleCurrent);
  // Without a current candidate the search starts from straight ahead of the focus.
  float        from = cur ? bearing(cur) : 0;
  AvAgentView *best = nullptr, *wrap = nullptr;
  float        bestD = 0, wrapD = 0;
  ForEachView([&](AvAgentView* v) {
    if (v == cur || ManagerTargetCost(v, mask) < 0)
      return;
    // d is positive on the side asked for. From 0.2, with views at 0.5 and -1, right takes 0.5 (d
    // 0.3) and left takes -1 (d 1.2).
    float b = bearing(v), d = right ? b - from : from - b;
    if (d > 0 && (!best || d < bestD)) {
      best  = v;
      bestD = d;
    }
    // The most negative d is the farthest on the other side: going right from 0.5 with views at
    // 0.2 and -1, d is -0.3 and -1.5, and -1 is taken. A view at exactly the current bearing is
    // reached only this way.
    if (d <= 0 && (!wrap || d < wrapD)) {
      wrap  = v;
      wrapD = d;
    }
  });
  AvAgentView* chosen = best ? best : wrap;
  return Choose(chosen ? chosen->Agent() : 0);
}

uint32_t ManagerTargetRight(uint32_t mask) { return Side(mask, true); }
uint32_t ManagerTargetLeft(uint32_t mask) { return Side(mask, false); }

// Both are cleared together, since the current candidate has to be in the visited list.
void ManagerTargetReset() {
  s_m.cycleCurrent = 0;
  s_m.visited.SetCount(0);
}
