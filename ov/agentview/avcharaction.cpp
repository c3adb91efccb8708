// The character views' action queue: actions replay the server's events in
// order; an action belonging to a moment inside an animation (a hit, a
// release, an arrival) waits on the sideline, attached to the trigger that
// fires at that moment, and holds the queue until then. The pump paces
// the queue and catches up when it falls behind; the flush settles it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/rtl/array.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "ov/agentview/avapi.h"
#include "ov/agentview/avchar.h"
#include "ov/agentview/avcharactint.h"
#include "ov/agentview/avcharanim.h"
#include "ov/agentview/avghost.h"
#include "ov/agentview/avint.h"
#include "ov/agentview/avitem.h"
#include "ov/agentview/avsound.h"
#include "ov/composite/composite.h"

using IAgentView::ActionChar;
using IAgentView::ActLink;
using IAgentView::ActList;
using IAgentView::CTrigger;
using IAgentView::EffectChar;

// ---- lists ----

void ActList::Append(ActLink* link, void* item) {
  // A link sits on one list at a time: appending one that is already listed moves it, even within
  // the same list, where it goes to the tail. Attach relies on this to take an action off the
  // queue and onto the sideline in one call.
  if (link->list)
    link->list->Remove(link);
  link->item = item;
  link->list = this;
  link->prev = tail;
  link->next = nullptr;
  (tail ? tail->next : head) = link;
  tail = link;
  ++count;
}

// A link that belongs to another list, or to none, is left as it is, so the count stays right when
// a record is taken off twice.
void ActList::Remove(ActLink* link) {
  if (link->list != this)
    return;
  (link->prev ? link->prev->next : head) = link->next;
  (link->next ? link->next->prev : tail) = link->prev;
  link->prev = link->next = nullptr;
  link->list = nullptr;
  --count;
}

namespace {

// PROCESS_PASSES bounds both the actions played by one ProcessActions call and the catch-up rounds
// in PumpActions; FLUSH_PASSES bounds the rounds of Flush.
constexpr uint32_t PROCESS_PASSES = 500, FLUSH_PASSES = 100;
constexpr uint32_t INTERRUPT_GHOST = 22223, KIND0_MODEL = 8502;

// State shared by the views. The order list links actions through sequenceLink, apart from the
// per-view queue that uses queueLink, so that DeferCall can wait for what every view queued before
// it.
struct Globals {
  ActList  order;  // every view's actions, oldest first
  uint32_t actions = 0, effects = 0;
  // INFINITY means no activation time is waiting; ACT_NEXT_ACTIVATION sets a value and
  // CancelAction puts INFINITY back.
  float    pendingActivation = INFINITY;
  uint32_t sourceCode = 0, sourceAgent = 0;  // the current effect source
  // Set while RunDeferred loops, so a deferred call that frees actions does not start a second
  // loop inside the first.
  bool     running    = false;            // deferred calls run
};
Globals s_g;

// The trigger codes' state bits.
uint32_t CodeBits(uint32_t code) {
  // These bits in m_animFlags tell that a trigger of the code is pending, which CancelAction tests
  // before cancelling a start. Codes without a bit give 0, so setting or clearing them changes
  // nothing.
  switch (code) {
    case CT_ANIMATION_END: return 0x40;
    case CT_ATTACK_START: return 0x100;
    case CT_CAST_START: return 0x200;
    case CT_FOOTSTEP: return 0x80;
    default: return 0;
  }
}

// Whether a flush fires (true) or cancels the trigger.
bool FlushFires(uint32_t code) {
  switch (code) {
    case 0:
    case 9:
    case 10:
    case 11:
    case 12:
    case 17:
    case 20: return false;
    default: return true;
  }
}

// The trigger an action waits for, 0 when it cannot wait.
uint32_t WaitCode(uint32_t code) {
  // A result other than 0 also lets the action be attached while the view holds. ACT_ARRIVAL_WAIT
  // gives 0 although it waits, because it is matched by key in ProcessActions and sets no hold.
  switch (code) {
    case ACT_HIT_WAIT:
    case ACT_HIT_WAIT2: return CT_HIT;
    case ACT_PROJECTILE:
    case ACT_SKILL_END_WAIT: return CT_RELEASE;
    case ACT_RELEASE_WAIT:
    case ACT_RELEASE_WAIT2: return CT_RELEASE_REACTION;
    default: return 0;
  }
}

// A trigger's second value and its attached actions. The rides are kept
// here too: the triggers may go first at shut-down.
struct Ride {
  // The meaning depends on the trigger code; for CT_TIMED_EFFECT_END it is a time in thousandths,
  // so 1500 is handed on as 1.5.
  uint32_t second = 0;
  ActList  actions;
  // The ride's own index in s_rides, which lets DeleteRide find its place without a search.
  uint32_t slot = 0;
};
Ride* RideOf(const CTrigger* t) { return static_cast<Ride*>(t->attached); }
CArray<Ride*> s_rides;

Ride* NewRide(uint32_t second) {
  auto* r   = new Ride;
  r->second = second;
  r->slot   = s_rides.Count();
  s_rides.Add(r);
  return r;
}

// Fills the gap with the last ride: of three rides, deleting slot 0 moves the one from slot 2 to
// slot 0, corrects its slot and cuts the count to 2. The order of s_rides is not kept. The ride's
// action list should be empty by now, since the actions' links would still point to it.
void DeleteRide(Ride* r) {
  Ride* last = *s_rides.Top();
  s_rides[r->slot] = last;
  last->slot       = r->slot;
  s_rides.SetCount(s_rides.Count() - 1);
  delete r;
}


void Broadcast(uint32_t id, uint32_t a, uint32_t b) {
  uint32_t words[2] = {a, b};
  FrameBroadcastMessage(id, words, nullptr);
}

// Runs the deferred calls at the head of the order and stops at the first real action. With D1,
// D2, A, D3 in the order, D1 and D2 run now, and D3 waits until A is freed or leaves the order.
void RunDeferred() {
  if (s_g.running)
    return;  // the outer loop goes on
  s_g.running = true;
  while (ActLink* h = s_g.order.head) {
    auto* a = static_cast<ActionChar*>(h->item);
    if (a->code != ACT_DEFERRED_CALL)
      break;
    // The record is unlinked and deleted before its function runs, so the function may queue, free
    // or defer in turn; the loop then reads the head afresh.
    s_g.order.Remove(h);
    void (*f)() = a->function;
    delete a;
    --s_g.actions;
    if (f)
      f();
  }
  s_g.running = false;
}

}  // namespace

// ---- records ----

void AvActFreeEffect(EffectChar* e) {
  if (e->queueLink.list)
    e->queueLink.list->Remove(&e->queueLink);
  if (e->effectLink.list)
    e->effectLink.list->Remove(&e->effectLink);
  delete e;
  --s_g.effects;
}

// Frees the bound effects without playing them, so a caller that wants them seen calls
// AvActPlayBoundEffects first. Deferred functions may run before this returns; loops that free
// actions therefore start again from the list head instead of following a saved link.
void AvActFreeAction(ActionChar* a) {
  while (ActLink* l = a->effects.head)
    AvActFreeEffect(static_cast<EffectChar*>(l->item));
  for (ActLink* l : {&a->queueLink, &a->sequenceLink, &a->triggerLink})
    if (l->list)
      l->list->Remove(l);
  delete a;
  --s_g.actions;
  RunDeferred();
}

// Takes a living action out of the order, so that deferred calls queued behind it need not wait
// until it is freed.
void AvActLeaveOrder(ActionChar* a) {
  if (a->sequenceLink.list)
    a->sequenceLink.list->Remove(&a->sequenceLink);
  RunDeferred();
}

void AvActSetSource(uint32_t code, uint32_t agent) {
  s_g.sourceCode  = code;
  s_g.sourceAgent = agent;
}
void AvActSource(uint32_t* code, uint32_t* agent) {
  *code  = s_g.sourceCode;
  *agent = s_g.sourceAgent;
}
float& AvActPendingActivation() { return s_g.pendingActivation; }
// Whoever creates an effect record counts it here; AvActFreeEffect takes the count back.
void   AvActCountEffect() { ++s_g.effects; }

uint32_t AvCharActionOrderCount() { return s_g.order.count; }
uint32_t AvCharActionsAlive() { return s_g.actions; }
uint32_t AvCharEffectsAlive() { return s_g.effects; }
float    AvCharPendingActivation() { return s_g.pendingActivation; }

void DeferCall(void (*function)()) {
  if (!function)
    return;
  // With no action alive in the order there is nothing to wait for, so the function runs before
  // DeferCall returns. Otherwise its record joins the order only, and no view's queue.
  if (s_g.order.Empty()) {
    function();
    return;
  }
  auto* a     = new ActionChar;
  a->code     = ACT_DEFERRED_CALL;
  a->time     = AvTriggerClock();
  a->function = function;
  ++s_g.actions;
  s_g.order.Append(&a->sequenceLink, a);
}

// Stale means that the oldest action in the order is more than 5 s old, once the clock has passed
// 30. At clock 40 a head queued at 34 is stale, while one queued at 36 is not; an empty order is
// not stale.
bool IsActionOrderStale() {
  const ActLink* h = s_g.order.head;
  double         now = AvTriggerClock();
  return h && now > 30 && now - static_cast<ActionChar*>(h->item)->time > 5;
}

void AvCharActionsShutdown() {
  // What the triggers' shut-down left (the views have freed their actions).
  while (s_rides.Count())
    DeleteRide(*s_rides.Top());
  AvCharDancersEnd(0);
}

void AvCharFlushShared() {
  if (AvCharView* v = AvCharGetShared())
    v->Flush();
}

// ---- queueing ----

ActionChar* AvCharView::QueueAction(uint32_t code, const uint32_t* words, uint32_t count) {
  auto* a  = new ActionChar;
  a->code  = code;
  a->agent = Agent();
  a->time  = AvTriggerClock();
  // The payload holds six words; further ones are dropped.
  for (uint32_t i = 0; i < count && i < 6; ++i)
    a->payload[i].u = words[i];
  ++s_g.actions;
  // The action joins two lists: the view's queue decides when it plays, the shared order when
  // deferred calls behind it may run.
  m_actionQueue.Append(&a->queueLink, a);
  s_g.order.Append(&a->sequenceLink, a);
  return a;
}

// Takes each code that WaitCode knows, the release and projectile waits as well as the hit waits.
// A code without a trigger is logged and not queued.
void AvCharView::QueueHitWait(uint32_t code) {
  if (!WaitCode(code)) {
    LogMsg(2, "Character view: agent %u: action %u is no wait; ignored", Agent(), code);
    return;
  }
  QueueAction(code, nullptr, 0);
  AvActSetSource(code, Agent());
}

void AvCharView::QueueCancel(uint32_t code) {
  if (code != ACT_CANCEL_ATTACK && code != ACT_CANCEL_SKILL && code != ACT_INTERRUPT) {
    LogMsg(2, "Character view: agent %u: action %u is no cancel; ignored", Agent(), code);
    return;
  }
  QueueAction(code, nullptr, 0);
}

void AvCharView::QueueEquip(uint32_t slot, uint32_t item) {
  const uint32_t w[2] = {slot, item};
  QueueAction(ACT_EQUIP, w, 2);
  AvActSetSource(0, 0);
}

void AvCharView::QueueUnequip(uint32_t slot) {
  QueueAction(ACT_UNEQUIP, &slot, 1);
  AvActSetSource(0, 0);
}

void AvCharView::QueueProjectile(uint32_t key, float flight, uint32_t effect, float x, float y, uint32_t plane) {
  // Queued empty and filled afterwards because the payload mixes integers and floats, while
  // QueueAction copies unsigned words.
  ActionChar* a   = QueueAction(ACT_PROJECTILE, nullptr, 0);
  a->payload[0].u = key;
  a->payload[1].f = flight;
  a->payload[2].u = effect;
  a->payload[3].f = x;
  a->payload[4].f = y;
  a->payload[5].u = plane;
  AvActSetSource(ACT_PROJECTILE, Agent());
}

// The key is what ties the wait to its moment: ProcessActions looks for a CT_ARRIVAL trigger with
// that value, and ReleaseArrivalWait ends a wait still in the queue by the same key.
void AvCharView::QueueArrivalWait(uint32_t key, uint32_t value) {
  const uint32_t w[2] = {key, value};
  QueueAction(ACT_ARRIVAL_WAIT, w, 2);
  // Agent 0 stands for no source, so a view without an agent clears the source instead of naming
  // itself.
  if (Agent())
    AvActSetSource(ACT_ARRIVAL_WAIT, Agent());
  else
    AvActSetSource(0, 0);
}

void AvCharView::QueuePickUp(uint32_t value) {
  QueueAction(ACT_PICK_UP, &value, 1);
  AvActSetSource(0, 0);
}

void AvCharView::QueueCompositeRefresh() {
  QueueAction(ACT_COMPOSITE_REFRESH, nullptr, 0);
  AvActSetSource(0, 0);
}

// Frees the oldest arrival wait with this key that is still in the queue; waits already moved to
// the sideline are not searched. The effects play first because freeing the action deletes them,
// and the loop ends there because its link is gone too.
void AvCharView::ReleaseArrivalWait(uint32_t key) {
  for (ActLink* l = m_actionQueue.head; l; l = l->next) {
    auto* a = static_cast<ActionChar*>(l->item);
    if (a->code == ACT_ARRIVAL_WAIT && a->payload[0].u == key) {
      AvActPlayBoundEffects(a);
      AvActFreeAction(a);
      return;
    }
  }
}

// ---- triggers ----

CTrigger* AvCharView::ActAddTrigger(float delay, uint32_t code, uintptr_t first, uint32_t second) {
  // The bit is set with the trigger and has to be cleared once no trigger of the code is pending,
  // as ActCancelTriggers, SettleTriggers and ActOnTrigger do.
  m_animFlags |= CodeBits(code);
  CTrigger* t = AvTriggerCreateForAgent(code, delay, first, nullptr, Agent());
  // Triggers made here carry a ride from the start, even with no action attached. Flush takes a
  // ride as the sign that the trigger still has to be settled.
  t->attached = NewRide(second);
  AvTriggerListAdd(&m_triggers, t);
  return t;
}

namespace {
// The trigger's ride and attached actions go (the actions are freed).
void DropRide(CTrigger* t) {
  // Called before AvTriggerCancel, since the ride is reached through the trigger. Clearing
  // attached makes a second call harmless, which FireNow needs because ActOnTrigger may have
  // dropped the ride already.
  Ride* r = RideOf(t);
  if (!r)
    return;
  // AvActFreeAction takes the action off this list through its triggerLink, which is what ends the
  // loop.
  while (ActLink* l = r->actions.head)
    AvActFreeAction(static_cast<ActionChar*>(l->item));
  DeleteRide(r);
  t->attached = nullptr;
}
// A trigger being delivered by FireNow has fired set, so it does not count as pending for the code
// it runs.
bool Pending(const CTrigger* t) { return !t->fired; }
}  // namespace

ActList* AvActAttached(CTrigger* t) { return RideOf(t) ? &RideOf(t)->actions : nullptr; }

CTrigger* AvCharView::FirstPending(uint32_t code) const {
  CTrigger* best = nullptr;
  for (CTrigger* t = m_triggers.head; t; t = t->ownerNext)
    if (t->type == code && Pending(t) && (!best || t->due <= best->due))
      best = t;  // the list runs newest first: on a tie the older wins
  return best;
}

// INFINITY when no trigger of the code is pending, so comparing for the earlier time needs no
// special case.
double AvCharView::TriggerDue(uint32_t code) const {
  const CTrigger* t = FirstPending(code);
  return t ? t->due : INFINITY;
}

uint32_t AvCharView::PendingTriggers(uint32_t code) const {
  uint32_t n = 0;
  for (CTrigger* t = m_triggers.head; t; t = t->ownerNext)
    n += t->type == code && Pending(t);
  return n;
}

// Cancels pending triggers of the code, but leaves those that actions ride on, since dropping the
// ride would free the waiting actions. With firstOnly it takes just the earliest one without
// actions, so triggers of later attacks or skills survive.
void AvCharView::ActCancelTriggers(uint32_t code, bool firstOnly) {
  bool kept = false;
  if (firstOnly) {
    CTrigger* best = nullptr;
    for (CTrigger* t = m_triggers.head; t; t = t->ownerNext)
      if (t->type == code && Pending(t) && !(RideOf(t) && RideOf(t)->actions.count) && (!best || t->due <= best->due))
        best = t;
    if (best) {
      DropRide(best);
      AvTriggerCancel(best);
    }
    kept = FirstPending(code) != nullptr;
  } else {
    for (CTrigger* t = m_triggers.head; t;) {
      // Read before t is cancelled, because cancelling takes t off the list.
      CTrigger* next = t->ownerNext;
      if (t->type == code && Pending(t)) {
        if (RideOf(t) && RideOf(t)->actions.count) {
          kept = true;
        } else {
          DropRide(t);
          AvTriggerCancel(t);
        }
      }
      t = next;
    }
  }
  // The bit goes only when no trigger of the code is left pending.
  if (!kept)
    m_animFlags &= ~CodeBits(code);
}

void AvCharView::Attach(ActionChar* a, uint32_t code) {
  // The action rides on the earliest pending trigger of the code. When there is none, a trigger
  // with no delay is made, so that something still fires to end the hold set below.
  CTrigger* t = FirstPending(code);
  if (!t)
    t = ActAddTrigger(0, code, 0, 0);
  EnterCombat();
  // Moves the action off the queue, so the next one becomes the head. It stays in the shared
  // order, and deferred calls behind it go on waiting.
  m_actionSideline.Append(&a->queueLink, a);
  RideOf(t)->actions.Append(&a->triggerLink, a);
  m_animFlags |= AV_CHAR_ANIM_HOLD;
}

namespace {
// Fires a trigger of the view now (a flush or the catch-up), as the clock
// would.
void FireNow(AvCharView* v, CTrigger* t) {
  // Hides the trigger from FirstPending and SettleTriggers while OnTrigger runs; otherwise an
  // action queued meanwhile could attach to a trigger that is about to go.
  t->fired = true;
  v->OnTrigger(t);
  t->fired = false;
  // Needed for the codes that ActOnTrigger hands back to the view, as it returns before dropping
  // their ride.
  DropRide(t);
  AvTriggerCancel(t);
}

// Compares addresses only and does not read t, which may already be deleted.
bool StillListed(const IAgentView::CTriggerList& list, const CTrigger* t) {
  for (const CTrigger* i = list.head; i; i = i->ownerNext)
    if (i == t)
      return true;
  return false;
}
}  // namespace

// Works on a snapshot sorted by due time, so triggers added while firing wait for the next call.
// With A due at 5 and B at 4, B fires first; if B adds C due at 4.5, A still fires in this call
// and C does not. Without flush every pending trigger in the snapshot fires; with it, FlushFires
// decides.
void AvCharView::SettleTriggers(bool flush) {
  std::vector<CTrigger*> present;
  for (CTrigger* t = m_triggers.head; t; t = t->ownerNext)
    if (Pending(t))
      present.push_back(t);
  std::stable_sort(present.begin(), present.end(), [](const CTrigger* a, const CTrigger* b) { return a->due < b->due; });
  for (CTrigger* t : present) {
    // Firing an earlier trigger may have cancelled this one, so the list is checked before t is
    // read.
    if (!StillListed(m_triggers, t) || !Pending(t))
      continue;
    if (!flush || FlushFires(t->type)) {
      FireNow(this, t);
    } else {
      // Cancelling instead of firing frees the riding actions without playing their effects.
      DropRide(t);
      AvTriggerCancel(t);
    }
  }
  // Bits of codes no longer pending.
  for (uint32_t code : {CT_ANIMATION_END, CT_ATTACK_START, CT_CAST_START, CT_FOOTSTEP})
    if (!FirstPending(code))
      m_animFlags &= ~CodeBits(code);
}

// ---- processing ----

void AvCharView::ClearSkill() {
  m_skill       = 0;
  m_streakClass = 0;
}

// All three codes unlink the model and drop the waiting activation time, then differ. An interrupt
// cancels the next cast start and release; the two cancels take one trigger each of the hit,
// release and related codes. Triggers with actions attached stay, as ActCancelTriggers spares
// them.
void AvCharView::CancelAction(uint32_t code) {
  UnlinkModel(0, 0);
  s_g.pendingActivation = INFINITY;
  if (code == ACT_INTERRUPT) {
    if (m_animFlags & 0x200)
      ActCancelTriggers(CT_CAST_START, true);
    ActCancelTriggers(CT_RELEASE, true);
    if (m_animFlags & 0x1)
      PlayAnimation(ChooseLocomotionOrIdle());
  } else {
    if (m_animFlags & 0x100)
      ActCancelTriggers(CT_ATTACK_START, true);
    for (uint32_t c : {CT_ATTACH_KIND0, CT_WEAPON_SOUND, CT_HIT, CT_RELEASE, CT_RELEASE_REACTION})
      ActCancelTriggers(c, true);
    // Returns to locomotion or idle only if the cancelled act's own animation is showing: 35 or 41
    // to 44 for an attack, 45 for a skill. Another animation plays on.
    bool play = code == ACT_CANCEL_ATTACK ? m_animation == 35 || (m_animation >= 41 && m_animation <= 44)
                                          : m_animation == 45;
    if (play)
      PlayAnimation(ChooseLocomotionOrIdle());
  }
  if (code != ACT_CANCEL_ATTACK) {
    if (Agent()) {
      wchar_t name[3];
      FileIdToName(INTERRUPT_GHOST, name);
      AvActPlaceGhostName(this, name, 0);
    }
    if (code == ACT_INTERRUPT)
      AvSoundInterrupt(Position());
    // Sent before ClearSkill, which would set the skill in the message to 0.
    Broadcast(AV_MSG_SKILL_INTERRUPT, Agent(), m_skill);
  }
  ClearSkill();
}

namespace {
// One flag for all views: it tells about the latest ProcessActions call, which resets it on entry,
// so it has to be read right after that call.
bool s_stopped;
// True when the pass limit stopped the processing (the rest waits for the
// next frame).
bool Process(AvCharView* v) {
  v->ProcessActions();
  return s_stopped;
}
}  // namespace
bool AvActStoppedAtLimit() { return s_stopped; }

// Plays from the queue's head until the queue is empty, a hold stops it or the pass limit is
// reached. With a hit wait followed by an attack, the wait goes to the sideline and sets the hold,
// and the attack stays queued until the trigger fires and the hold ends.
void AvCharView::ProcessActions() {
  s_stopped = false;
  for (uint32_t pass = 0;; ++pass) {
    ActLink* h = m_actionQueue.head;
    if (!h)
      return;
    if (pass >= PROCESS_PASSES) {
      // A burst of the server's: the rest plays from the next frame on.
      LogMsg(2, "Character view: agent %u: %u actions in one pass; the rest waits for the next frame", Agent(),
             PROCESS_PASSES);
      s_stopped = true;
      return;
    }
    auto*    a    = static_cast<ActionChar*>(h->item);
    uint32_t wait = WaitCode(a->code);
    // During a hold further waits are still attached, so that several can ride on one moment; the
    // first action that is no wait stops the loop.
    if (m_animFlags & AV_CHAR_ANIM_HOLD) {
      if (!wait)
        return;  // it plays when the hold ends
      Attach(a, wait);
      continue;
    }
    // Each case has to take the action off the queue, by freeing it or moving it to the sideline.
    // One left at the head would come round again until the pass limit.
    switch (a->code) {
      case ACT_HIT_WAIT:
      case ACT_HIT_WAIT2:
      case ACT_PROJECTILE:
      case ACT_SKILL_END_WAIT:
      case ACT_RELEASE_WAIT:
      case ACT_RELEASE_WAIT2: Attach(a, wait); break;
      case ACT_CANCEL_ATTACK:
      case ACT_CANCEL_SKILL:
      case ACT_INTERRUPT:
        CancelAction(a->code);
        AvActFreeAction(a);
        break;
      case ACT_ATTACK: PlayAttack(a); break;
      case ACT_EMOTE: PlayEmote(a); break;
      case ACT_PROFESSION_EMOTE: PlayProfessionEmote(a); break;
      case ACT_KEY_EMOTE_COUNT:
      case ACT_KEY_EMOTE_LEVEL: PlayKeyEmote(a); break;
      case ACT_EQUIP:
        Equip(a->payload[0].u, a->payload[1].u);
        AvActFreeAction(a);
        break;
      case ACT_ARRIVAL_WAIT: {
        // Finds the earliest pending arrival with the same key. If there is none, a trigger
        // without delay is added, so the wait ends soon instead of staying on the sideline.
        CTrigger* t = nullptr;
        for (CTrigger* i = m_triggers.head; i; i = i->ownerNext)
          if (i->type == CT_ARRIVAL && Pending(i) && i->value == a->payload[0].u && (!t || i->due <= t->due))
            t = i;
        if (!t)
          t = ActAddTrigger(0, CT_ARRIVAL, a->payload[0].u, 0);
        m_actionSideline.Append(&a->queueLink, a);
        RideOf(t)->actions.Append(&a->triggerLink, a);
        // An arrival may be far off, so this wait neither holds the queue nor keeps deferred calls
        // back.
        AvActLeaveOrder(a);
        break;
      }
      case ACT_PICK_UP: {
        // An animation number out of range is looked up as row 0. An animation of priority 80 or
        // more is not replaced by the pick-up.
        if (AvCharAnimRow(m_animation >= 0 && m_animation < (int32_t)CHAR_ANIMATIONS ? (uint32_t)m_animation : 0)
                .priority < 80)
          PlayAnimation(33);
        // Read after PlayAnimation, so the event belongs to the sequence now playing.
        float event = m_model && m_sequenceIndex >= 0 ? AvSeqEventTime(m_model, (uint32_t)m_sequenceIndex, 1) : INFINITY;
        float scale = m_timeScale > 0 ? m_timeScale : 1.0f;
        // The event time is divided by the play speed: an event at 0.8 with a scale of 2 comes
        // after 0.4. Without a model, a sequence or a finite event time the pick-up completes with
        // no delay.
        ActAddTrigger(std::isfinite(event) ? event / scale : 0.0f, CT_PICK_UP, Agent(), 0);
        AvActFreeAction(a);
        break;
      }
      case ACT_COMPOSITE_REFRESH:
        if (m_composite)
          CompositeBuildFromAgent(m_composite, Agent());
        AvActFreeAction(a);
        break;
      case ACT_SKILL_USE: PlaySkillUse(a); break;
      case ACT_SKILL_ACTIVATION: PlaySkillActivation(a); break;
      case ACT_NEXT_ACTIVATION:
        // Negative, infinite and NaN times are refused, and the value set before stays.
        if (std::isfinite(a->payload[0].f) && a->payload[0].f >= 0)
          s_g.pendingActivation = a->payload[0].f;
        else
          LogMsg(2, "Character view: agent %u: activation time %g ignored", Agent(), (double)a->payload[0].f);
        AvActFreeAction(a);
        break;
      case ACT_UNEQUIP:
        Unequip(a->payload[0].u);
        AvActFreeAction(a);
        break;
      default:
        // Queued only through the operations above; an unknown code is
        // dropped (logged) rather than left to block the queue.
        LogMsg(2, "Character view: agent %u: action %u unknown; dropped", Agent(), a->code);
        AvActFreeAction(a);
        break;
    }
  }
}

// Handles a due death first, then paces the queue by the age of its head: under 2 s it is
// processed normally, from 2 s on it is caught up. A hold is respected until the head is more than
// 6 s old.
void AvCharView::PumpActions() {
  if (m_viewFlags & AV_CHAR_VIEW_DEATH_DUE) {
    // The hold has to go before Flush, which processes the queue at its start only when no hold is
    // set.
    m_animFlags &= ~AV_CHAR_ANIM_HOLD;
    m_viewFlags &= ~AV_CHAR_VIEW_DEATH_DUE;
    LeaveCombat(false);
    m_viewFlags |= AV_CHAR_VIEW_DEAD;
    Flush();
    SetGroundAligned(true);
    // Started after Flush, which cancels every trigger of the view and would take this animation's
    // triggers too.
    PlayAnimation(62);
    AvSelectRefresh(Agent());
    return;
  }
  if (m_actionQueue.Empty())
    return;
  double now = AvTriggerClock();
  // Reads the queue's head, so it may be called only while the queue is not empty; the loop below
  // tests the head first for that reason.
  auto   age = [&] { return now - static_cast<ActionChar*>(m_actionQueue.head->item)->time; };
  if (m_animFlags & AV_CHAR_ANIM_HOLD) {
    // With a head queued at 10, the hold still counts at clock 15. At 16.5 it is dropped, and as
    // the age is over 2 the catch-up below follows.
    if (age() <= 6)
      return;
    LogMsg(2, "ActionChar queue congestion");
    m_animFlags &= ~AV_CHAR_ANIM_HOLD;
  }
  if (age() < 2) {
    ProcessActions();
    return;
  }
  // Fallen behind: every pending moment now, and every action older than
  // 0.05 s.
  for (uint32_t round = 0; m_actionQueue.head && age() >= 0.05; ++round) {
    // Kept for comparison only, as the action may be freed during the round. The same head, the
    // same count and no pending trigger together mean the round achieved nothing.
    const ActLink* head = m_actionQueue.head;
    uint32_t       left = m_actionQueue.count, triggers = 0;
    for (CTrigger* t = m_triggers.head; t; t = t->ownerNext)
      triggers += Pending(t);
    // Firing the triggers ends holds, which lets Process go on to the next actions.
    SettleTriggers(false);
    if (Process(this))
      return;
    if (m_actionQueue.head == head && m_actionQueue.count == left && !triggers)
      return;  // nothing moves it (it waits for a hold that nothing ends)
    if (round >= PROCESS_PASSES) {
      LogMsg(2, "Character view: agent %u: catching up stopped for this frame", Agent());
      return;
    }
  }
}

// Settles the view at once by alternating between triggers and queue until no trigger has a ride
// and the queue is empty. Both halves are needed: processing attaches actions to triggers, and
// firing those releases the next actions.
void AvCharView::Flush() {
  if (!(m_animFlags & AV_CHAR_ANIM_HOLD))
    ProcessActions();
  // The moments of the actions and effects, and the queue (an animation's
  // end fired here starts the next animation's: that one is cancelled at
  // the end).
  auto busy = [this] {
    for (CTrigger* t = m_triggers.head; t; t = t->ownerNext)
      if (RideOf(t))
        return true;
    return m_actionQueue.head != nullptr;
  };
  uint32_t pass = 0;
  for (; pass < FLUSH_PASSES && busy(); ++pass) {
    SettleTriggers(true);
    ProcessActions();
  }
  if (pass == FLUSH_PASSES && busy())
    LogMsg(2, "Character view: agent %u: %u flush passes; what is left is dropped", Agent(), FLUSH_PASSES);
  // One last round for triggers added by the last ProcessActions; what remains after it is freed
  // without playing.
  SettleTriggers(true);
  while (ActLink* l = m_actionSideline.head)
    AvActFreeAction(static_cast<ActionChar*>(l->item));
  while (ActLink* l = m_actionQueue.head)
    AvActFreeAction(static_cast<ActionChar*>(l->item));
  while (CTrigger* t = m_triggers.head) {
    DropRide(t);
    AvTriggerCancel(t);
  }
  // With no trigger left, the hold and the bits from CodeBits must go too, or the queue would wait
  // for a moment that cannot come.
  m_animFlags &= ~(AV_CHAR_ANIM_HOLD | 0x40u | 0x80u | 0x100u | 0x200u);
}

// Frees everything without firing a trigger or playing an effect, unlike Flush. The triggers stay
// on the view's list but lose their rides.
void AvCharView::FreeActions() {
  while (ActLink* l = m_actionSideline.head)
    AvActFreeAction(static_cast<ActionChar*>(l->item));
  while (ActLink* l = m_actionQueue.head)
    AvActFreeAction(static_cast<ActionChar*>(l->item));
  while (ActLink* l = m_effectQueue.head)
    AvActFreeEffect(static_cast<EffectChar*>(l->item));
  for (CTrigger* t = m_triggers.head; t; t = t->ownerNext)
    DropRide(t);
  AvActDropPendingGhosts(this);
  if (Agent())
    AvCharDancersEnd(Agent());
}

// ---- combat ----

void AvCharView::EnterCombat() {
  if (!Agent())
    return;
  if (m_viewFlags & AV_CHAR_VIEW_COMBAT) {
    // Cancels the running countdown so that the one added below starts afresh: with calls at 10
    // and 12, combat ends at 16, not at 14.
    ActCancelTriggers(CT_LEAVE_COMBAT, false);
  } else {
    if (m_viewFlags & AV_CHAR_VIEW_PARTY)
      ManagerAlertRaise();
    if (m_animation == 2 || m_animation == 6)
      PlayAnimation(3);
    // The alert is raised only on the change into combat, and LeaveCombat lowers it only when this
    // flag was set, which keeps the two calls paired.
    m_viewFlags |= AV_CHAR_VIEW_COMBAT;
  }
  ActAddTrigger(4.0f, CT_LEAVE_COMBAT, 0, 0);
}

void AvCharView::LeaveCombat(bool fromTrigger) {
  if (!(m_viewFlags & AV_CHAR_VIEW_COMBAT))
    return;
  m_viewFlags &= ~AV_CHAR_VIEW_COMBAT;
  // When the countdown itself fires, its trigger is already being delivered and is finished by the
  // caller.
  if (!fromTrigger)
    ActCancelTriggers(CT_LEAVE_COMBAT, false);
  if (m_viewFlags & AV_CHAR_VIEW_PARTY)
    ManagerAlertLower();
  if (m_animation == 3 || m_animation == 7)
    PlayAnimation(2);
}

// ---- trigger delivery ----

void AvCharView::Release(CTrigger* t) {
  // Cleared before the riding actions are handled, so the queue can move again as soon as this
  // moment has passed.
  m_animFlags &= ~AV_CHAR_ANIM_HOLD;
  Ride* r        = RideOf(t);
  // Noted now because the loop empties the list.
  bool  attached = r && r->actions.count;
  while (r && r->actions.head) {
    auto* a = static_cast<ActionChar*>(r->actions.head->item);
    r->actions.Remove(&a->triggerLink);
    switch (a->code) {
      case ACT_HIT_WAIT: UnlinkModel(0, 0); break;
      case ACT_PROJECTILE: LaunchProjectile(a); break;
      case ACT_HIT_WAIT2:
      case ACT_SKILL_END_WAIT: Broadcast(AV_MSG_SKILL_RELEASE, Agent(), m_skill); break;
      default: break;  // release waits ride on trigger 7 only
    }
    AvActPlayBoundEffects(a);
    AvActFreeAction(a);
  }
  // The skill stays set while a release with reaction is pending, because ReleaseWithReaction
  // clears it then. A trigger that nothing rode on leaves the skill alone.
  if (attached && !FirstPending(CT_RELEASE_REACTION))
    ClearSkill();
}

void AvCharView::ReleaseWithReaction(CTrigger* t) {
  // The trigger's value names the agent that reacts; 0 or the view's own agent means no reaction.
  if (t->value && t->value != Agent())
    HitReaction((uint32_t)t->value, 0x10000, 0);
  m_animFlags &= ~AV_CHAR_ANIM_HOLD;
  Ride* r        = RideOf(t);
  bool  attached = r && r->actions.count;
  while (r && r->actions.head) {
    auto* a = static_cast<ActionChar*>(r->actions.head->item);
    r->actions.Remove(&a->triggerLink);
    AvActPlayBoundEffects(a);
    AvActFreeAction(a);
  }
  if (attached)
    ClearSkill();
}

// Returns false, with bits and ride untouched, for the codes the view handles itself. For the rest
// it clears the code's bit if no other trigger needs it, performs the moment and drops the ride.
bool AvCharView::ActOnTrigger(CTrigger* t) {
  uint32_t code = t->type;
  if (code == CT_ANIMATION_END || code == CT_FIDGET || code == CT_UNLINK)
    return false;  // the view's own
  // The code's bits stay while another of its triggers is pending.
  bool other = false;
  for (CTrigger* i = m_triggers.head; i; i = i->ownerNext)
    other |= i != t && i->type == code && Pending(i);
  if (!other)
    m_animFlags &= ~CodeBits(code);
  Ride* r = RideOf(t);
  switch (code) {
    case CT_LEAVE_COMBAT: LeaveCombat(true); break;
    case CT_ATTACH_KIND0: {
      wchar_t name[3];
      FileIdToName(KIND0_MODEL, name);
      LinkModel(0, 0, name, 1, 1);
      break;
    }
    case CT_ATTACK_START:
    case CT_CAST_START: StartPacked(code, (uint32_t)t->value, r ? r->second : 0); break;
    case CT_RELEASE: Release(t); break;
    case CT_RELEASE_REACTION: ReleaseWithReaction(t); break;
    case CT_HIT: OnHit(t); break;
    case CT_HIT_FLASH_END:
      m_viewFlags &= ~AV_CHAR_VIEW_HIT_FLASH;
      if (m_model)
        ModelRemoveId(m_model, 8);
      break;
    case CT_ARRIVAL:
      // Plays and frees the waits for this arrival. The hold is not touched, since arrival waits
      // do not set one.
      while (r && r->actions.head) {
        auto* a = static_cast<ActionChar*>(r->actions.head->item);
        r->actions.Remove(&a->triggerLink);
        AvActPlayBoundEffects(a);
        AvActFreeAction(a);
      }
      break;
    case CT_PICK_UP: AvItemCompletePickUps(Agent()); break;
    case CT_FOOTSTEP: Footstep((uint32_t)t->value); break;
    case CT_WEAPON_SOUND:
      if (Alpha())
        AvSoundWeapon(Agent(), m_mainItem);
      break;
    case CT_TIMED_EFFECT_END:
      if (m_animFlags & 0x10)
        PlayTimedEnd(r ? (float)r->second / 1000.0f : 0.0f);
      break;
    default: break;  // 0, 11, 12, 15, 17, 20: nothing in character views
  }
  // Comes last because the cases above read the ride. Actions they left on it are freed here
  // without playing their effects.
  DropRide(t);
  return true;
}
