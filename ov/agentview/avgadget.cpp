// Gadget views.
#include "ov/agentview/avgadget.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/agent/avcharops.h"
#include "engine/gr/gr.h"
#include "engine/map/mapquery.h"
#include "ov/agentview/avapi.h"
#include "ov/agentview/avchar.h"
#include "ov/agentview/avint.h"
#include "ov/agentview/avitem.h"
#include "ov/agentview/avprojectile.h"
#include "ov/composite/composite.h"
#include "ov/const/const.h"
#include "ov/gadget/gadgetcli.h"
#include "ov/mission/missioncli.h"

using IAgentView::ActionChar;
using IAgentView::ActLink;
using IAgentView::ActList;
using IAgentView::CTrigger;

namespace {

// Plays the animations, projectile launches, arrivals, colours and item drops of gadgets in the
// agent view. The calls at the end find an agent's view and pass the order on; the view turns it
// into a model sequence and, where something must follow, a trigger with a delay. Queued
// projectiles and arrivals become actions that ride on such a trigger until OnTrigger consumes
// them. A fired launch makes the arrival triggers, so control runs from launch to flight to
// arrival. Init must run before the character code can reach the queueing functions through its
// operations table.
constexpr uint32_t NONE = 0xFFFFFFFF;

// An item whose drop waits until the gadget agent's GT_ACTIVE trigger fires.
struct DropPair {
  uint32_t item, gadget;
};
// Shared by all gadget views. OnTrigger takes a pair out when its gadget becomes active, and
// shutdown empties the rest.
std::vector<DropPair> s_drops;

// The actions riding on a trigger of a gadget view.
ActList* Ride(CTrigger* t) { return static_cast<ActList*>(t->attached); }

// The bits in the argument switch things off, so flags of 0 give the full 7 that the constructor
// uses. With loopBit 0x2, flags 0x2 give 4, 0x8 gives 3 and 0xA gives 0.
uint32_t SequenceFlags(uint32_t flags, uint32_t loopBit) {
  return ((flags & 0x8) ? 0u : 4u) + ((flags & loopBit) ? 0u : 3u);
}

}  // namespace

// Each early return leaves a view without a model, so the other methods test m_model before they
// use it.
AvGadgetView::AvGadgetView(uint32_t agent, uint32_t gadget) : AvAgentView(agent, AV_KIND_GADGET), m_gadget(gadget) {
  m_flags &= ~(AV_GADGET_SHOWN | 0x10000u);
  const GadgetCliType* type = GadgetCliGetData(gadget);
  if (!type) {
    LogMsg(2, "Gadget view: agent %u: gadget type %u is not known; no model", agent, gadget);
    return;
  }
  // Set before the model checks, so that MatchKind also works for a gadget without a model.
  m_gadgetFlags = type->typeB;
  if (!type->typeA) {
    LogMsg(2, "Gadget view: agent %u: gadget type %u has no model", agent, gadget);
    return;
  }
  wchar_t name[3];
  FileIdToName(type->typeA, name);
  HModel model = ModelCreate(name, m_position, 0, nullptr);
  if (!model) {
    LogMsg(2, "Gadget view: agent %u: the model of gadget type %u cannot be made", agent, gadget);
    return;
  }
  AttachModel(model);
  // Closes only the local handle; m_model is used from here on.
  HandleClose(model);
  ModelSetRenderFlags(m_model, 3);
  // The model layer refuses a scale of 0: a scale byte of 0 counts as 100.
  uint32_t scale = type->typeC & 0xFF;
  if (scale == 0) {
    LogMsg(2, "Gadget view: agent %u: scale 0 of gadget type %u taken as 100", agent, gadget);
    scale = 100;
  }
  // The low byte is a percentage: 150 gives a scale of 1.5.
  if (scale != 100)
    SetScale((float)scale / 100.0f, true);
  ModelPlaySequenceById(m_model, AV_GADGET_IDLE, 7);
}

AvGadgetView::~AvGadgetView() {
  // FreeAttached must come first, because it reads the trigger that the cancel ends. The loop
  // relies on the cancel taking the trigger off m_triggers.
  while (m_triggers.head) {
    CTrigger* t = m_triggers.head;
    FreeAttached(t);
    AvTriggerCancel(t);
  }
  // What is left here rode on no trigger still in m_triggers.
  while (m_actions.head) {
    auto* a = static_cast<ActionChar*>(m_actions.head->item);
    m_actions.Remove(&a->queueLink);
    delete a;
  }
  // Rides of triggers that the trigger module's shut-down took.
  for (ActList* ride : m_rides)
    delete ride;
}

uint32_t AvGadgetView::GetMarkerStyle(bool highlighted, AvMarkerStyle* style) {
  style->color = highlighted ? 0xff00ff00u : 0x6000ff00u;
  style->art   = 1;
  return 0;
}

// The first tag is filled even when the name is null; the result tells the caller whether to use
// it. The second may be null.
bool AvGadgetView::GetNameTag(AvNameTag* first, AvNameTag* second) {
  if (second)
    *second = {};
  const wchar_t* name = GadgetCliGetName(Agent());
  *first              = {name, 0, 0xffffff00u, 0xc0ffff00u, 0};
  return name != nullptr;
}

bool AvGadgetView::Render(bool notVisible, float seconds, CArray<HGrModel>* renderList) {
  // Fade comes before the alpha test so that the test sees the alpha for the current distance.
  Fade(AvCameraDistance(Position()));
  if (!m_model || !Alpha())
    return false;
  if (notVisible) {
    // An unseen model is still animated, into a list that is thrown away, so its sequence keeps
    // time while nothing is drawn.
    CArray<HGrModel> none;
    ModelAnimate(m_model, seconds, &none, 0);
    return false;
  }
  uint32_t before = renderList->Count();
  ModelAnimate(m_model, seconds, renderList, 0);
  if (!(Flags() & AV_VIEW_PRECISE))
    SetFlag(AV_VIEW_PRECISE, true);
  // True only if the model really added something to the list.
  return renderList->Count() != before;
}

// Needs a matching kind bit, at least one of the gadget's flag bits 0x2 and 0x4, and a gadget that
// is not disabled. The weight is 0 in every case.
bool AvGadgetView::MatchKind(uint32_t mask, float* weight) {
  *weight = 0.0f;
  return (mask & Kind()) && (m_gadgetFlags & 0x6) && !(Flags() & AV_GADGET_DISABLED);
}

// Finds the unfired trigger of this code that is due first; of several due at the same time the
// last in the list wins. Fired ones are passed over because an action attached to them would come
// too late.
CTrigger* AvGadgetView::Pending(uint32_t code) {
  CTrigger* best = nullptr;
  for (CTrigger* t = m_triggers.head; t; t = t->ownerNext)
    if (t->type == code && !t->fired && (!best || t->due <= best->due))
      best = t;
  return best;
}

uint32_t AvGadgetView::PendingTriggers(uint32_t code) const {
  uint32_t n = 0;
  for (CTrigger* t = m_triggers.head; t; t = t->ownerNext)
    n += t->type == code && !t->fired;
  return n;
}

// Puts the trigger on the view's own list, where Pending, Flush and the destructor find it.
CTrigger* AvGadgetView::AddTrigger(uint32_t code, float delay, uintptr_t value) {
  CTrigger* t = AvTriggerCreateForAgent(code, delay, value, nullptr, Agent());
  AvTriggerListAdd(&m_triggers, t);
  return t;
}

// An action sits on two lists at once: the view's m_actions and the trigger's ride. It must leave
// both before it is deleted. Words past the sixth are dropped, as the payload is filled only that
// far.
void AvGadgetView::Attach(CTrigger* t, uint32_t code, const uint32_t* words, uint32_t count) {
  auto* a = new ActionChar;
  a->code  = code;
  a->agent = Agent();
  a->time  = AvTriggerClock();
  for (uint32_t i = 0; i < count && i < 6; ++i)
    a->payload[i].u = words[i];
  // The ride list is made with the first action and noted in m_rides, so the destructor can free
  // it even if the trigger has gone by then.
  if (!t->attached) {
    t->attached = new ActList;
    m_rides.push_back(Ride(t));
  }
  m_actions.Append(&a->queueLink, a);
  Ride(t)->Append(&a->triggerLink, a);
}

// Deletes the trigger's actions, then the ride list itself. A trigger without a ride is left
// alone.
void AvGadgetView::FreeAttached(CTrigger* t) {
  ActList* ride = Ride(t);
  if (!ride)
    return;
  while (ride->head) {
    auto* a = static_cast<ActionChar*>(ride->head->item);
    ride->Remove(&a->triggerLink);
    m_actions.Remove(&a->queueLink);
    delete a;
  }
  DropRide(t);
}

// Deletes the list but not the actions on it, so callers empty it first. It must also leave
// m_rides, or the destructor would delete it a second time.
void AvGadgetView::DropRide(CTrigger* t) {
  ActList* ride = Ride(t);
  if (!ride)
    return;
  for (size_t i = 0; i < m_rides.size(); ++i)
    if (m_rides[i] == ride) {
      m_rides.erase(m_rides.begin() + (long)i);
      break;
    }
  delete ride;
  t->attached = nullptr;
}

// The trigger is made even without a model or sequence, with a delay of 0, because item drops wait
// for it.
void AvGadgetView::SetActive(uint32_t flags) {
  uint32_t index = m_model ? AvSeqVariant(m_model, AV_GADGET_ACTIVE, 0) : NONE;
  float    event = 0;
  if (index != NONE) {
    ModelPlaySequenceByIndex(m_model, index, SequenceFlags(flags, 0x2));
    // A time that is not finite means no usable event in the sequence; the trigger then comes at
    // once.
    float e = AvSeqEventTime(m_model, index, 1);
    event   = std::isfinite(e) ? e : 0.0f;
  }
  AvTriggerCreateForAgent(GT_ACTIVE, event, AV_GADGET_ACTIVE, nullptr, Agent());
  m_flags |= AV_GADGET_SHOWN;
}

void AvGadgetView::SetIdle(uint32_t flags) {
  uint32_t index = m_model ? AvSeqVariant(m_model, AV_GADGET_IDLE, 0) : NONE;
  // Without an idle sequence the model falls back to sequence id 0; if that is missing too, it
  // keeps what it is playing.
  if (index == NONE && m_model)
    index = AvSeqVariant(m_model, 0, 0);
  if (index != NONE)
    ModelPlaySequenceByIndex(m_model, index, SequenceFlags(flags, 0x4));
  m_flags &= ~AV_GADGET_SHOWN;
}

// Sets the moment at which projectiles leave. Those queued before the trigger fires ride on it,
// and without a usable event time the delay is 0.
void AvGadgetView::Launch() {
  uint32_t index   = m_model ? AvSeqVariant(m_model, AV_GADGET_LAUNCH, 0) : NONE;
  float    execute = 0;
  if (index == NONE) {
    // Nothing to play: the projectiles leave at once.
    LogMsg(2, "Gadget lacks launch animation");
  } else {
    ModelPlaySequenceByIndex(m_model, index, 4);
    float e = AvSeqEventTime(m_model, index, 1);
    if (std::isfinite(e)) {
      execute = e;
    } else {
      LogMsg(2, "Gadget launch animation lacks execute trigger");
    }
  }
  AddTrigger(GT_LAUNCH, execute, 0);
}

void AvGadgetView::QueueProjectile(uint32_t key, float flightTime, uint32_t effect, const PathPoint& target) {
  // Joins the launch that is due first; with none pending the projectile gets a trigger of its own
  // without delay.
  CTrigger* t = Pending(GT_LAUNCH);
  if (!t)
    t = AddTrigger(GT_LAUNCH, 0, 0);
  // The floats travel as raw bits in the integer payload, and OnTrigger reads them back as floats
  // from slots 1, 3 and 4. The order of the words here must match the slots read there.
  uint32_t flight, x, y;
  std::memcpy(&flight, &flightTime, 4);
  std::memcpy(&x, &target.x, 4);
  std::memcpy(&y, &target.y, 4);
  const uint32_t w[6] = {key, flight, effect, x, y, target.map};
  Attach(t, ACT_PROJECTILE, w, 6);
}

// Registers the wait twice under the same key: as an action on the arrival trigger and with the
// shared character view. When the trigger fires, the key releases the shared view's wait.
void AvGadgetView::QueueArrival(uint32_t key, uint32_t value) {
  CTrigger* t = Pending(GT_ARRIVAL);
  if (!t)
    t = AddTrigger(GT_ARRIVAL, 0, 0);
  Attach(t, ACT_ARRIVAL_WAIT, &key, 1);
  if (AvCharView* shared = AvCharGetShared())
    shared->QueueArrivalWait(key, value);
}

void AvGadgetView::OnTrigger(CTrigger* t) {
  switch (t->type) {
    case GT_ACTIVE:
      if (t->value != AV_GADGET_ACTIVE)
        break;
      // The index moves on only past pairs of other gadgets, since an erase shifts the next pair
      // into place. Item and pair are dealt with before the drop plays, so the call finds the pair
      // already gone.
      for (size_t i = 0; i < s_drops.size();) {
        if (s_drops[i].gadget != Agent()) {
          ++i;
          continue;
        }
        uint32_t item = s_drops[i].item;
        s_drops.erase(s_drops.begin() + (long)i);
        AvItemPlayDrop(item);
      }
      break;
    case GT_LAUNCH: {
      // Every projectile queued for the launch leaves (the server may send
      // several for one launch).
      ActList* ride = Ride(t);
      // A launch with no ride makes neither projectile nor arrival.
      while (ride && ride->head) {
        auto* a = static_cast<ActionChar*>(ride->head->item);
        ride->Remove(&a->triggerLink);
        m_actions.Remove(&a->queueLink);
        // The payload is copied out because the action is deleted before the values are checked.
        float flight = a->payload[1].f, x = a->payload[3].f, y = a->payload[4].f;
        uint32_t effect = a->payload[2].u, plane = a->payload[5].u;
        delete a;
        // The values may come from the server: a flight must be finite and from 0 to 600 seconds.
        // A refused projectile gets no arrival trigger either.
        if (!std::isfinite(flight) || flight < 0 || flight > 600 || !std::isfinite(x) || !std::isfinite(y)) {
          LogMsg(2, "Gadget view: agent %u: projectile of %g s to (%g, %g) refused", Agent(), (double)flight,
                 (double)x, (double)y);
          continue;
        }
        if (effect >= CONST_EFFECTS) {
          LogMsg(2, "Gadget view: agent %u: projectile effect %u is not in the effect table; nothing launched",
                 Agent(), effect);
          continue;
        }
        const ConstEffect* e    = ConstEffectGet(effect);
        uint32_t           file = e ? e->fileId : 0;
        GrPoint3           from;
        GetActionPoint(AV_GADGET_LAUNCH_POINT, &from);
        GrPoint3 to{x, y, MapQueryAltitudeSimple(PathPoint{x, y, plane, 0}, 5.0f)};
        if (file)
          AvProjectileLaunch(Agent(), file, from, to, flight, 0);
        // Made even when the effect has no file and nothing flies, so arrivals can still be timed.
        // A flight of 1.5 puts the trigger 1.5 seconds after the launch.
        AddTrigger(GT_ARRIVAL, flight, 0);
      }
      DropRide(t);
      break;
    }
    case GT_ARRIVAL: {
      ActList* ride = Ride(t);
      while (ride && ride->head) {
        auto* a = static_cast<ActionChar*>(ride->head->item);
        ride->Remove(&a->triggerLink);
        m_actions.Remove(&a->queueLink);
        uint32_t key = a->payload[0].u;
        delete a;
        if (AvCharView* shared = AvCharGetShared())
          shared->ReleaseArrivalWait(key);
      }
      DropRide(t);
      break;
    }
    default: break;
  }
}

void AvGadgetView::Flush() {
  // Launches and arrivals come now; triggers made meanwhile go.
  std::vector<CTrigger*> pending;
  // Works from a copy, because firing and cancelling change the list being walked.
  for (CTrigger* t = m_triggers.head; t; t = t->ownerNext)
    if (!t->fired)
      pending.push_back(t);
  for (CTrigger* t : pending) {
    // An earlier firing may have removed this trigger, so its pointer is only compared, not
    // followed, until it is found in the list.
    bool alive = false;
    for (CTrigger* i = m_triggers.head; i; i = i->ownerNext)
      alive |= i == t;
    if (!alive)
      continue;
    if (t->type == GT_LAUNCH || t->type == GT_ARRIVAL) {
      AvTriggerFire(t);
    } else {
      FreeAttached(t);
      AvTriggerCancel(t);
    }
  }
  // Takes the arrivals that the launches above have just made, which are cancelled without firing.
  while (m_triggers.head) {
    CTrigger* t = m_triggers.head;
    FreeAttached(t);
    AvTriggerCancel(t);
  }
  while (m_actions.head) {
    auto* a = static_cast<ActionChar*>(m_actions.head->item);
    m_actions.Remove(&a->queueLink);
    delete a;
  }
}

void AvGadgetView::SetTeamTabard(uint32_t teamToken) {
  // Teams come from the server: one without a party gets no party's colour.
  uint32_t party = MissionCliTeamGetParty(teamToken, 0);
  if (!party)
    LogMsg(2, "Gadget view: agent %u: team %08X has no party; its colour only", Agent(), teamToken);
  uint32_t colour = MissionCliPartyGetColor(party);
  // Only blit texture 2 can carry the tabard; without it SetColor tries texture 1 as well.
  HGrTexture tabardTexture = m_model ? ModelGetBlitTexture(m_model, 2) : nullptr;
  if (!tabardTexture) {
    SetColor(colour);
    return;
  }
  ModelClearBlitTexture(m_model, 2);
  const uint32_t* tabard = party ? MissionCliPartyGetTabard(party) : nullptr;
  if (tabard)
    CompositeDrawTabard(tabardTexture, 0, tabard, colour);
  // The handle is closed on this path before SetColor, which fetches its own.
  HandleClose(tabardTexture);
  if (!tabard)
    SetColor(colour);
}

// Prefers blit texture 2 and falls back to 1. The texture is cleared first, so colour 0 just
// removes the old fill.
void AvGadgetView::SetColor(uint32_t colorId) {
  if (!m_model)
    return;
  uint32_t   id      = 2;
  HGrTexture texture = ModelGetBlitTexture(m_model, 2);
  if (!texture) {
    id      = 1;
    texture = ModelGetBlitTexture(m_model, 1);
  }
  if (!texture)
    return;
  ModelClearBlitTexture(m_model, id);
  if (colorId) {
    ConstColorShift shift;
    ConstColorGetFillParams(colorId, &shift);
    const float params[5] = {shift.brightness, shift.contrast, shift.hue, shift.saturation, shift.lightness};
    GrTextureFill(texture, params);
  }
  HandleClose(texture);
}

// Disabling also drops both target marks, and MatchKind refuses the gadget while the flag is set.
// Enabling clears the flag but does not bring the marks back.
void AvGadgetView::SetDisabled(bool on) {
  if (on) {
    m_flags |= AV_GADGET_DISABLED;
    SetTarget(false);
    SetHiddenAutoTarget(false);
  } else {
    m_flags &= ~AV_GADGET_DISABLED;
  }
}

// ---- the module ----

AvGadgetView* AvGadgetFind(uint32_t agent) {
  // The cast holds because the lookup is limited to the gadget kind. Agent 0 gives null without a
  // lookup.
  return static_cast<AvGadgetView*>(agent ? ManagerFindKind(agent, AV_KIND_GADGET) : nullptr);
}

void AvGadgetAddDropPair(uint32_t itemAgent, uint32_t gadgetAgent) { s_drops.push_back({itemAgent, gadgetAgent}); }
uint32_t AvGadgetDropPairCount() { return (uint32_t)s_drops.size(); }

namespace {
// Reached through the character operations table; an agent without a gadget view is skipped
// without a log line, unlike the calls that use Need.
void QueueProjectileRow(uint32_t agent, const PathPoint& point, float flight, uint32_t effect, uint32_t key,
                        uint32_t) {
  if (AvGadgetView* v = AvGadgetFind(agent))
    v->QueueProjectile(key, flight, effect, point);
}
void QueueArrivalRow(uint32_t agent, uint32_t key, uint32_t value) {
  if (AvGadgetView* v = AvGadgetFind(agent))
    v->QueueArrival(key, value);
}
}  // namespace

void AvGadgetInit() {
  AvCharViewOps* ops   = AvCharViewOpsFill();
  ops->QueueProjectile = QueueProjectileRow;
  ops->QueueArrival    = QueueArrivalRow;
}

void AvGadgetShutdown() {
  s_drops.clear();
  s_drops.shrink_to_fit();
  // Puts the absent versions back, so later calls through the table no longer reach this module.
  AvCharViewOps*       ops    = AvCharViewOpsFill();
  const AvCharViewOps* absent = AvCharViewOpsAbsent();
  ops->QueueProjectile        = absent->QueueProjectile;
  ops->QueueArrival           = absent->QueueArrival;
}

// ---- the agent view's gadget rows ----

namespace {
// The gadget client's calls name agents from the server: a missing view is
// logged, not fatal.
AvGadgetView* Need(uint32_t agent, const char* call) {
  AvGadgetView* v = AvGadgetFind(agent);
  if (!v)
    LogMsg(2, "Agent view: %s for agent %u without a gadget view ignored", call, agent);
  return v;
}
}  // namespace

void AvCreateGadgetView(uint32_t agent, uint32_t gadget) {
  // An agent has one view at most, so a second is refused before anything is allocated. A gadget
  // of unknown type still gets its view, only without a model.
  if (!agent || ManagerFindAgent(agent)) {
    LogMsg(2, "Agent view: gadget view for agent %u that has a view (or none) refused", agent);
    return;
  }
  AvAddView(new AvGadgetView(agent, gadget));
}

void AvRemoveAgentView(uint32_t agent) {
  // Need finds gadget views only, so this call cannot remove an agent's view of another kind.
  if (Need(agent, "gadget removal"))
    ManagerRemoveView(agent);
}

void AvGadgetSetActive(uint32_t agent, uint32_t flags) {
  if (AvGadgetView* v = Need(agent, "gadget state"))
    v->SetActive(flags);
}
void AvGadgetSetIdle(uint32_t agent, uint32_t flags) {
  if (AvGadgetView* v = Need(agent, "gadget state"))
    v->SetIdle(flags);
}
// Only disables the gadget as a target; Render does not look at the flag, so the model is still
// drawn.
void AvGadgetSetHidden(uint32_t agent, bool hidden) {
  if (AvGadgetView* v = Need(agent, "gadget disabling"))
    v->SetDisabled(hidden);
}
void AvGadgetSetTeam(uint32_t agent, uint32_t teamToken) {
  if (AvGadgetView* v = Need(agent, "gadget team"))
    v->SetTeamTabard(teamToken);
}
// The value is a colour id.
void AvGadgetSetValue(uint32_t agent, uint32_t value) {
  if (AvGadgetView* v = Need(agent, "gadget colour"))
    v->SetColor(value);
}
// Starts a launch and leaves the active state alone, which is AvGadgetSetActive's job.
void AvGadgetActivate(uint32_t agent) {
  if (AvGadgetView* v = Need(agent, "gadget launch"))
    v->Launch();
}
