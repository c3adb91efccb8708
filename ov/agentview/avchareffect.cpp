// The character views' effect queue: a change the server reports is kept
// in the character's record at once and queued on its view; an effect of
// the same server event as a queued action waits for that action's release
// (the damage of an attack shows at its hit), others play in the next
// frame. Effect models wait for their files in the pending list.
#include <algorithm>
#include <cmath>

#include "base/rtl/array.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/rand.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/agentview/avapi.h"
#include "ov/agentview/avchar.h"
#include "ov/agentview/avcharactint.h"
#include "ov/agentview/avcharanim.h"
#include "ov/agentview/avghost.h"
#include "ov/agentview/avint.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"

using IAgentView::ActionChar;
using IAgentView::ActLink;
using IAgentView::CCharData;
using IAgentView::CharStat;
using IAgentView::EffectChar;

namespace {

constexpr uint32_t PENDING_MAX = 256;
constexpr double   PENDING_AGE = 60.0;
constexpr uint32_t LEVEL_GHOST = 9190, HEAL_GHOST = 9185, DAMAGE_GHOST = 9182;

// All that is needed to make an effect model later, since its file may arrive many frames after
// the request. The view is a plain pointer, so AvActDropPendingGhosts has to run before a view is
// destroyed. The name is kept empty while the entry waits and is made again from the file id.
struct PendingGhost {
  AvCharView* view     = nullptr;
  float       duration = 0;
  uint32_t    fileId   = 0;
  wchar_t     name[3]  = {};
  // Bits of placement as PlaceNow reads them: 0x1 links the model to a bone of the character, 0x2
  // scales it by the character's height, 0x4 makes it follow the agent, 0x8 puts it at the fixed
  // position.
  uint32_t    placement = 0, action = 0, param = 0, ghostFlags = 0, modelFlags = 0;
  GrPoint3    position{};
  uint32_t    target = 0;
  double      queued = 0;
};
// Owns its entries, oldest first. Whoever removes one must also delete it.
CArray<PendingGhost*> s_pending;

void Broadcast(uint32_t id, uint32_t a, uint32_t b) {
  uint32_t words[2] = {a, b};
  FrameBroadcastMessage(id, words, nullptr);
}

// Agent 0 stands for the shared view, which carries the ground effects and belongs to no
// character.
AvCharView* ViewOf(uint32_t agent) {
  if (!agent)
    return AvCharGetShared();
  return AvCharViewFind(agent);
}

bool Finite(float f) { return std::isfinite(f); }

// The second file is used only in an alternate-content territory and only if the effect has one.
// An effect outside the table gives 0, which callers take as nothing to show.
uint32_t EffectFile(uint32_t effect) {
  const ConstEffect* e = effect < CONST_EFFECTS ? ConstEffectGet(effect) : nullptr;
  if (!e)
    return 0;
  return MissionCliIsAltContentTerritory() && e->fileId2 ? e->fileId2 : e->fileId;
}

// Ends in one of two ways: the model is linked to a bone of the character's model, or it becomes a
// ghost in the world. The caller keeps ownership of the entry and deletes it afterwards, whatever
// the outcome.
void PlaceNow(PendingGhost* p) {
  AvCharView* v     = p->view;
  // This is a sum, not a union of bits: model flags of 8 with ghost flag 4 give 8 + 2 + 0xa =
  // 0x14, which or-ing them would not. Without the 8 the result is 0xc.
  uint32_t    flags = p->modelFlags + 2 + ((p->ghostFlags & 4) ? 0xa : 0);
  GrPoint3    at    = (p->placement & 0x8) ? p->position : v->Position();
  HModel      model = ModelCreate(p->name, at, flags, nullptr);
  if (!model) {
    // A missing or damaged file: nothing is shown.
    LogMsg(2, "Character view: agent %u: effect model %u cannot be made; not shown", v->Agent(), p->fileId);
    return;
  }
  ModelSetRenderFlags(model, 2);
  uint32_t bone = ModelGetSkeletonValue(model);
  // Linking needs all four: the request for it, a bone named by the model, model flag 0x200 clear,
  // and a character model to link to. If one is lacking, the effect becomes a ghost instead.
  if ((p->placement & 0x1) && bone && !(ModelGetFlags(model) & 0x200) && v->Model()) {
    // A model with this value is shown twice: a second copy goes to 0x5f19ea9b and the first to
    // 0x932b878. If the copy cannot be made, the first is still linked.
    if (bone == 0x1d0cf4fe) {
      HModel second = ModelCreate(p->name, at, flags, nullptr);
      if (second) {
        ModelSetRenderFlags(second, 2);
        ModelLink(v->Model(), 0x5f19ea9b, second, 0);
        ManagerReleaseLater(second);
      }
      bone = 0x932b878;
    }
    ModelLink(v->Model(), bone, model, 0);
    // This path returns here and hands its reference to the manager; the HandleClose further down
    // belongs to the ghost path alone.
    ManagerReleaseLater(model);
    return;
  }
  uint32_t gflags = p->ghostFlags | 2;
  CGhost*  g;
  if (p->placement & 0x8) {
    g = AvGhostCreateFromModel(model, p->action, p->duration, p->position, gflags);
  } else {
    // Without a fixed position the ghost needs an agent to stand on, so a view whose agent is 0
    // gives none.
    g = v->Agent() ? AvGhostCreateOnAgent(model, p->action, p->duration, v->Agent(), gflags) : nullptr;
    if (g && ((p->placement & 0x4) || (ModelGetFlags(model) & 0x10) || (p->ghostFlags & 8) ||
              (ModelGetFlags(model) & 0x200)))
      AvGhostFollowAgent(g, v->Agent());
    // The target may have left while the file was loading, so it is looked up first. Model flag
    // 0x200 stretches a beam to it; flag 0x20 only turns the ghost towards it.
    if (g && p->target && ManagerFindAgent(p->target)) {
      if (ModelGetFlags(model) & 0x200)
        AvGhostSetBeamTarget(g, p->target);
      else if (ModelGetFlags(model) & 0x20)
        AvGhostFaceAgent(g, p->target);
    }
  }
  // Closed only now because the tests above still read the model's flags.
  HandleClose(model);
  if (!g) {
    LogMsg(2, "Character view: agent %u: effect model %u gives no ghost; not shown", v->Agent(), p->fileId);
    return;
  }
  if (p->param)
    AvGhostTint(g, p->param);
  // A height of 14 is scale 1, so a character 28 high doubles the effect. A height of 0 is
  // skipped, as it would shrink the ghost to nothing.
  if ((p->placement & 0x2) && v->Height() > 0)
    AvGhostSetScale(g, v->Height() / 14);
}

// Takes over the entry: it is either placed and deleted at once or handed to the pending list, so
// the caller must not use the pointer afterwards.
void Queue(PendingGhost* p) {
  if (ModelPreload(p->name)) {
    PlaceNow(p);
    delete p;
    return;
  }
  // Waits for its file; the list is bounded (the oldest goes first).
  if (s_pending.Count() >= PENDING_MAX) {
    LogMsg(2, "Character view: %u effect models wait for their files; the oldest dropped", PENDING_MAX);
    delete s_pending[0];
    s_pending.Remove(0);
  }
  p->name[0] = 0;
  // The age that RetryPendingGhosts checks counts from here, on the same clock.
  p->queued  = AvTriggerClock();
  s_pending.Add(p);
}

// Goes through the whole list each time, as files can arrive in any order. The index moves on only
// when an entry stays, since a removal brings the next entry to the same index.
void RetryPendingGhosts() {
  double now = AvTriggerClock();
  for (uint32_t i = 0; i < s_pending.Count();) {
    PendingGhost* p = s_pending[i];
    if (now - p->queued > PENDING_AGE) {
      LogMsg(2, "Character view: effect model %u never arrived; dropped", p->fileId);
      s_pending.Remove(i);
      delete p;
      continue;
    }
    FileIdToName(p->fileId, p->name);
    if (ModelPreload(p->name)) {
      // Out of the list before it is placed and deleted, so the list never holds a freed pointer.
      s_pending.Remove(i);
      PlaceNow(p);
      delete p;
      continue;
    }
    p->name[0] = 0;
    ++i;
  }
}

}  // namespace

float    AvActRandom01() { return RandGetFloat(); }
uint32_t AvActRandom32() { return RandGet(); }

// The one way in for effect models made from a file id. The position is copied, so callers may
// pass a local array; it counts only with placement 0x8.
void AvActPlaceGhostFile(AvCharView* view, uint32_t fileId, uint32_t target, uint32_t placement, uint32_t ghostFlags,
                         const float* position, float duration, uint32_t tint) {
  if (!view || !fileId)
    return;
  auto* p       = new PendingGhost;
  p->view       = view;
  p->fileId     = fileId;
  p->placement  = placement;
  p->ghostFlags = ghostFlags;
  p->duration   = duration;
  p->param      = tint;
  p->target     = target;
  // The test for a non-zero agent keeps a view without an agent from matching a focus agent of 0.
  p->modelFlags = view->Agent() && view->Agent() == ManagerGetFocusAgent() ? 8 : 0;
  if (position)
    p->position = {position[0], position[1], position[2]};
  FileIdToName(fileId, p->name);
  Queue(p);
}

void AvActPlaceGhostName(AvCharView* view, const wchar_t* name, uint32_t target) {
  if (!name || !name[0])
    return;
  // The name is turned into a file id because a waiting entry makes its name again from the id.
  AvActPlaceGhostFile(view, ExtractArchiveFileId(name), target, 0x1, 0, nullptr, 0, 0);
}

void AvActDropPendingGhosts(AvCharView* view) {
  for (uint32_t i = 0; i < s_pending.Count();)
    if (s_pending[i]->view == view) {
      delete s_pending[i];
      s_pending.Remove(i);
    } else {
      ++i;
    }
}

uint32_t AvActPendingGhostCount() { return s_pending.Count(); }

void AvCharEffectsInit() { AvCharRowsGet().retryPendingGhosts = RetryPendingGhosts; }
void AvCharEffectsShutdown() {
  for (PendingGhost* p : s_pending)
    delete p;
  s_pending.Clear();
  // Clears the hook only if it is still the one set by AvCharEffectsInit, so a function installed
  // since then stays.
  if (AvCharRowsGet().retryPendingGhosts == RetryPendingGhosts)
    AvCharRowsGet().retryPendingGhosts = nullptr;
}

// ---- the queue ----

EffectChar* AvCharView::NewEffect(uint32_t code) {
  // The effect can be in two lists at once, through two links of its own: its view's queue, which
  // sets the order, and the effects of the action that caused it, which sets the time. Without a
  // matching action the owner stays empty and PumpEffects may play it.
  auto* e  = new EffectChar;
  e->code  = code;
  e->agent = Agent();
  AvActCountEffect();
  m_effectQueue.Append(&e->queueLink, e);
  uint32_t sourceCode, sourceAgent;
  AvActSource(&sourceCode, &sourceAgent);
  AvCharView* source = sourceAgent ? AvCharViewFind(sourceAgent) : nullptr;
  if (source)
    for (ActLink* l = source->m_actionQueue.tail; l; l = l->prev) {
      auto* a = static_cast<ActionChar*>(l->item);
      if (a->code == sourceCode) {
        e->owner = a;
        a->effects.Append(&e->effectLink, e);
        break;
      }
    }
  return e;
}

// Plays from the front and stops at the first effect bound to an action, even if free ones follow.
// With a free A, a bound B and a free C, A plays now and C waits behind B, so changes show in the
// order they came.
void AvCharView::PumpEffects() {
  while (ActLink* h = m_effectQueue.head) {
    auto* e = static_cast<EffectChar*>(h->item);
    if (e->owner)
      return;  // waits for its action
    PlayEffect(e);
  }
  // Reached only with an empty queue. No change is outstanding then, so the shown values are set
  // to the record's, which removes any drift between the two.
  if (m_data)
    for (uint32_t i = 0; i < 2; ++i)
      m_dataVisible.m_stats[i].localValue = m_data->m_stats[i].Shown();
}

// Called for an action whose effects are due. For each of them it plays the view's queue from the
// front up to and including that effect, so that earlier changes are never overtaken, even if they
// belong to other actions.
void AvActPlayBoundEffects(ActionChar* a) {
  while (ActLink* l = a->effects.head) {
    auto* e = static_cast<EffectChar*>(l->item);
    a->effects.Remove(l);
    AvCharView* v = ViewOf(e->agent);
    // A view found under the same agent may be a new one. Only an effect that is still in this
    // view's queue may be played on it.
    if (!v || e->queueLink.list != &v->m_effectQueue) {
      AvActFreeEffect(e);  // its view is gone
      continue;
    }
    // A damage ahead of a death (or a timed effect) was the killing blow.
    EffectChar* lastDamage = nullptr;
    bool        fatal      = false;
    for (ActLink* q = v->m_effectQueue.head; q && q != &e->queueLink; q = q->next) {
      auto* x = static_cast<EffectChar*>(q->item);
      if (x->code == EFF_DAMAGE)
        lastDamage = x;
      if (x->code == EFF_TIMED || (x->code == EFF_STATUS2 && (x->payload[0].u & CHAR_STATUS_DEAD)))
        fatal = true;
    }
    // The bit is the one HitReaction knows as KILLING: the target then gets no flinch.
    if (lastDamage && fatal)
      lastDamage->payload[4].u |= 0x10000;
    while (ActLink* q = v->m_effectQueue.head) {
      auto* x    = static_cast<EffectChar*>(q->item);
      // Compared before playing, because PlayEffect frees x.
      bool  last = x == e;
      // An earlier effect may belong to another action. It must leave that action's list, or the
      // action would later find a freed effect there.
      if (x->effectLink.list)
        x->effectLink.list->Remove(&x->effectLink);
      v->PlayEffect(x);
      if (last)
        break;
    }
    // Effects behind this one that are bound to nothing were held up by it and can go now.
    v->PumpEffects();
  }
}

// Brings one queued change into the shown data and then frees the effect. Each case must therefore
// end in a break, not a return, and callers must not touch the effect afterwards.
void AvCharView::PlayEffect(EffectChar* e) {
  const auto* p = e->payload;
  switch (e->code) {
    case EFF_AURA:
      // The link is keyed by the aura's number, so switching one aura off leaves the others. The
      // model is scaled by height as in PlaceNow, or by 1 if the height is 0.
      if (p[1].u) {
        const ConstAura* aura = ConstAuraGet(p[0].u);
        if (aura && aura->fileId) {
          wchar_t name[3];
          FileIdToName(aura->fileId, name);
          LinkModel(1, p[0].u, name, Height() > 0 ? Height() / 14 : 1, 0);
        }
      } else {
        UnlinkModel(1, p[0].u);
      }
      break;
    case EFF_SHAKE: {
      struct {
        float    strength, seconds;
        uint32_t agent;
      } msg{16.0f, 0.25f, Agent()};
      FrameBroadcastMessage(AV_MSG_SHAKE, &msg, nullptr);
      break;
    }
    case EFF_DAMAGE: DamageEffect(e); break;
    case EFF_MARKER:
      m_marker2 = p[0].u;
      Broadcast(AV_MSG_MARKER, Agent(), p[0].u);
      break;
    case EFF_NUMBER_TEXT:
    case EFF_KIND_TEXT: {
      static const uint32_t KIND_COLORS[4] = {0xff0000ff, 0xffff0000, 0xfffadc46, 0xff7d6e96};
      // The two kinds are packed differently: a number text has its value in the first word, a
      // kind text has the kind there and the value in the second. Kinds of 4 and above are drawn
      // in white.
      uint32_t       value = e->code == EFF_NUMBER_TEXT ? p[0].u : p[1].u;
      uint32_t       color = e->code == EFF_NUMBER_TEXT ? 0xff00ff00 : p[0].u < 4 ? KIND_COLORS[p[0].u] : 0xffffffff;
      CArray<wchar_t> text;
      TextEncodeToF(&text, e->code == EFF_NUMBER_TEXT ? 1149 : 1150, TEXT_PARAM_NUM1, value, 0);
      ShowTextFloater(2, text.Ptr(), &color, 8, 0);
      break;
    }
    case EFF_LEVEL:
      m_dataVisible.m_level = (uint8_t)std::min(p[0].u, 255u);
      AvActPlaceGhostFile(this, LEVEL_GHOST, 0, 0, Agent() == ManagerGetFocusAgent() ? 5 : 1, nullptr, 0, 0);
      Broadcast(AV_MSG_CHAR_LEVEL, Agent(), m_dataVisible.m_level);
      break;
    case EFF_COMBAT_REACTION: CombatReaction(e); break;
    case EFF_ALLEGIANCE:
      m_allegiance = (uint8_t)p[0].u;
      AvSelectRefresh(Agent());
      break;
    case EFF_MODEL:
      if (uint32_t file = EffectFile(p[1].u))
        AvActPlaceGhostFile(this, file, p[0].u, 0x1, 0, nullptr, 0, 0);
      break;
    case EFF_GROUND: {
      uint32_t file = EffectFile(p[1].u);
      float    x = p[2].f, y = p[3].f;
      if (file && Finite(x) && Finite(y)) {
        float ground      = AvMapGroundPoint(x, y, p[4].u);
        // A ground height that is not finite becomes 0 rather than reaching the model. The last
        // payload word holds two bytes: 0x0305 means 5 seconds and tint 3.
        float position[3] = {x, y, Finite(ground) ? ground : 0.0f};
        AvActPlaceGhostFile(this, file, 0, 0x8, 0, position, (float)(p[5].u & 0xFF), p[5].u >> 8 & 0xFF);
      }
      break;
    }
    case EFF_STAT_CHANGE: StatChangeEffect(e); break;
    case EFF_STAT_VALUE:
      // The stat is used as an index without a test here, because the queueing functions refuse
      // bad ones through StatOk. The same holds for the other stat cases.
      m_dataVisible.m_stats[p[0].u].serverValue = p[1].f;
      m_dataVisible.m_stats[p[0].u].serverRate  = p[2].f;
      break;
    case EFF_FLOATER: ShowFloater(p[0].u, Agent(), 1); break;
    case EFF_STAT_MAXIMUM: {
      CharStat& s = m_dataVisible.m_stats[p[0].u];
      // The same steps as AvCharQueueStatMaximum takes on the record; the two must change together
      // or the shown value departs from it. A dead character's value is not rescaled.
      if (m_dataVisible.m_status & CHAR_STATUS_DEAD)
        s.maximum = p[1].u;
      else
        s.Rescale(p[1].u);
      if (AvMapGetKind() != AV_MAP_GAME)
        s.localValue = 1;
      break;
    }
    case EFF_STAT_REGEN: m_dataVisible.m_stats[p[0].u].localRate = p[1].f; break;
    case EFF_ENERGY: {
      CharStat& s  = m_dataVisible.m_stats[AV_CHAR_STAT_ENERGY];
      s.localValue = s.ClampChange(p[1].f);
      break;
    }
    case EFF_STATUS:
    case EFF_STATUS2: ApplyStatus(p[0].u); break;
    case EFF_TIMED: PlayTimed(p[0].f); break;
    default: break;
  }
  AvActFreeEffect(e);
}

// Fits animation 56 and then 58 into t seconds, with 58 ending at t. Sequences of 2 and 1 seconds
// in a t of 1.5 are both halved: 56 takes 1 second, 58 the last 0.5. In a t of 10 they keep their
// lengths and 58 starts at 9.
void AvCharView::PlayTimed(float t) {
  uint32_t current = m_animation >= 0 && m_animation < (int32_t)CHAR_ANIMATIONS ? (uint32_t)m_animation : 0;
  // An animation with a priority above 513 is left to run and the timed one is dropped. An
  // animation number out of range is looked up as row 0.
  if (!m_model || !std::isfinite(t) || t < 0 || AvCharAnimRow(current).priority > 513)
    return;
  uint32_t k56, k58;
  int32_t  i56 = -1, i58 = -1;
  bool     both = AvCharLookupSequence(AnimSet(), m_style, 56, &k56, &i56, AvActRandom32) &&
              AvCharLookupSequence(AnimSet(), m_style, 58, &k58, &i58, AvActRandom32);
  // Without a sequence for 56 there is nothing to lead in with, so 58 is given the whole time, if
  // it exists.
  if (!both) {
    if (AvCharLookupSequence(AnimSet(), m_style, 58, &k58, &i58, AvActRandom32))
      PlayIndexed(58, i58, t);
    return;
  }
  float l56 = AvSeqLength(m_model, (uint32_t)i56), l58 = AvSeqLength(m_model, (uint32_t)i58);
  // The sum must be above 0 because it is divided by; sequences that are short enough are not
  // stretched.
  if (l56 + l58 > t && l56 + l58 > 0) {
    float s = t / (l56 + l58);
    l56 *= s;
    l58 *= s;
  }
  // With this flag set, 56 is not started again; the old end trigger is cancelled so that the new
  // one alone decides when 58 begins.
  if (m_animFlags & 0x10)
    ActCancelTriggers(CT_TIMED_EFFECT_END, false);
  else
    PlayIndexed(56, i56, l56);
  // The trigger carries a whole number, so the length of 58 travels in milliseconds: 0.5 seconds
  // as 500.
  ActAddTrigger(t - l58, CT_TIMED_EFFECT_END, 0, (uint32_t)std::lround(l58 * 1000));
}

void AvCharView::PlayTimedEnd(float seconds) {
  uint32_t k58;
  int32_t  i58 = -1;
  // Looked up again because only the length was kept, and model or style may have changed since.
  // If nothing is found, the view goes back to moving or standing.
  if (m_model && AvCharLookupSequence(AnimSet(), m_style, 58, &k58, &i58, AvActRandom32))
    PlayIndexed(58, i58, seconds);
  else
    PlayAnimation(ChooseLocomotionOrIdle());
}

// Energy and health part early: energy shows no number, so its value is moved here, while health
// goes through ShowDamageNumber, which moves it along with the number. Flag 1 skips that step for
// both, as AvCharQueueStatChange does for the record.
void AvCharView::StatChangeEffect(EffectChar* e) {
  const auto* p     = e->payload;
  uint32_t    stat = p[1].u, source = p[0].u, flags = p[5].u;
  float       amount = p[2].f, applied = p[3].f;
  bool        focus  = Agent() == ManagerGetFocusAgent() || (source && source == ManagerGetFocusAgent());
  uint32_t    gflags = focus ? 4 : 0;
  if (stat == AV_CHAR_STAT_ENERGY) {
    if (!(flags & 1) && !(m_dataVisible.m_status & CHAR_STATUS_DEAD)) {
      CharStat& s  = m_dataVisible.m_stats[AV_CHAR_STAT_ENERGY];
      s.localValue = s.ClampChange(applied);
    }
    AvActPlaceGhostFile(this, HEAL_GHOST, 0, 0x6, gflags, nullptr, 0, 0);
    return;
  }
  if (amount > 0) {
    AvActPlaceGhostFile(this, HEAL_GHOST, 0, 0x6, gflags, nullptr, 0, 0);
  } else if (amount < 0) {
    EnterCombat();
    HitFlash();
    AvActPlaceGhostFile(this, DAMAGE_GHOST, 0, 0x6, gflags, nullptr, 0, 0);
  }
  if (!(flags & 1))
    ShowDamageNumber(source, amount, applied, p[4].u, amount > 0 ? 2 : 0);
}

// ---- queueing by agent index: the record changes now, the view later ----

namespace {
CCharData* Data(uint32_t agent) { return AvCharDataGet(agent); }

// The stat becomes an index into m_stats at once for the record and again when the effect plays,
// so all callers have to check it before either.
bool StatOk(uint32_t agent, uint32_t stat) {
  if (stat <= AV_CHAR_STAT_HEALTH)
    return true;
  LogMsg(2, "Character view: agent %u: stat %u is not health or energy; ignored", agent, stat);
  return false;
}

// Null when the agent has no view. The queueing functions then change only the record, where they
// have one to change.
EffectChar* New(uint32_t agent, uint32_t code) {
  AvCharView* v = agent ? AvCharViewFind(agent) : nullptr;
  return v ? v->NewEffect(code) : nullptr;
}

// Returns what the change came to after clamping: with a limit of 1, adding 0.3 to 0.9 gives about
// 0.1. The effect carries this figure, so the shown value later takes the same step.
float ChangeLocal(CharStat* s, float amount) {
  float before  = s->localValue;
  s->localValue = s->ClampChange(amount);
  return s->localValue - before;
}
}  // namespace

void AvCharQueueAura(uint32_t agent, uint32_t aura, bool on) {
  if (aura >= CONST_AURAS) {
    LogMsg(2, "Character view: agent %u: aura %u is not in the aura table; ignored", agent, aura);
    return;
  }
  if (EffectChar* e = New(agent, EFF_AURA)) {
    e->payload[0].u = aura;
    e->payload[1].u = on;
  }
}

void AvCharQueueShake(uint32_t agent) { New(agent, EFF_SHAKE); }

void AvCharQueueDamage(uint32_t agent, uint32_t source, float amount, uint32_t value, uint32_t flags) {
  if (!Finite(amount)) {
    LogMsg(2, "Character view: agent %u: damage not finite; ignored", agent);
    return;
  }
  if (amount > 0) {
    // Damage is never positive; the server's amount is taken as 0.
    LogMsg(2, "Character view: agent %u: damage of %g (positive) taken as 0", agent, (double)amount);
    amount = 0;
  }
  // The record takes the loss before the effect is made, so code that reads it, such as
  // HitReaction's test for a killing blow, is ahead of what is shown.
  CCharData* d       = Data(agent);
  float      applied = 0;
  if (d && !(flags & 2))
    applied = ChangeLocal(&d->m_stats[AV_CHAR_STAT_HEALTH], amount);
  if (EffectChar* e = New(agent, EFF_DAMAGE)) {
    e->payload[0].u = source;
    e->payload[1].f = amount;
    e->payload[2].f = applied;
    e->payload[3].u = value;
    e->payload[4].u = flags;
  }
}

void AvCharQueueMarker(uint32_t agent, uint32_t value) {
  AvCharView* v = agent ? AvCharViewFind(agent) : nullptr;
  if (!v)
    return;
  // A newer marker replaces one that has not been shown yet, so at most one waits from these
  // calls. The loop must stop after the free, because the link it stands on was part of the freed
  // effect.
  for (ActLink* l = v->m_effectQueue.tail; l; l = l->prev) {
    auto* e = static_cast<EffectChar*>(l->item);
    if (e->code == EFF_MARKER) {
      AvActFreeEffect(e);
      break;
    }
  }
  // Clearing skips the queue and takes effect at once, with the waiting marker already gone.
  if (!value) {
    v->m_marker2 = 0;
    Broadcast(AV_MSG_MARKER, agent, 0);
    return;
  }
  v->NewEffect(EFF_MARKER)->payload[0].u = value;
}

void AvCharQueueText(uint32_t agent, uint32_t kind, uint32_t value, bool withKind) {
  if (EffectChar* e = New(agent, withKind ? EFF_KIND_TEXT : EFF_NUMBER_TEXT)) {
    e->payload[0].u = withKind ? kind : value;
    e->payload[1].u = value;
  }
}

void AvCharQueueLevel(uint32_t agent, uint32_t level) {
  if (CCharData* d = Data(agent))
    d->m_level = (uint8_t)std::min(level, 255u);
  if (EffectChar* e = New(agent, EFF_LEVEL))
    e->payload[0].u = level;
  else if (agent)
    Broadcast(AV_MSG_CHAR_LEVEL, agent, std::min(level, 255u));
}

void AvCharQueueCombatReaction(uint32_t agent, uint32_t source, uint32_t kind) {
  if (EffectChar* e = New(agent, EFF_COMBAT_REACTION)) {
    e->payload[0].u = source;
    e->payload[1].u = kind;
  }
}

void AvCharQueueAllegiance(uint32_t agent, uint32_t value) {
  // Only 1 to 6 get through, so the later cast to a byte loses nothing.
  if (value < 1 || value > 6) {
    LogMsg(2, "Character view: agent %u: allegiance %u ignored", agent, value);
    return;
  }
  if (EffectChar* e = New(agent, EFF_ALLEGIANCE))
    e->payload[0].u = value;
}

void AvCharQueueEffectModel(uint32_t agent, uint32_t target, uint32_t effect) {
  if (effect >= CONST_EFFECTS) {
    LogMsg(2, "Character view: agent %u: effect %u is not in the effect table; ignored", agent, effect);
    return;
  }
  if (EffectChar* e = New(agent, EFF_MODEL)) {
    e->payload[0].u = target;
    e->payload[1].u = effect;
  }
}

void AvCharQueueGroundEffect(uint32_t value, uint32_t effect, float x, float y, uint32_t plane, uint32_t seconds,
                             uint32_t tint) {
  if (effect >= CONST_EFFECTS || !Finite(x) || !Finite(y)) {
    LogMsg(2, "Character view: ground effect %u at (%g, %g) ignored", effect, (double)x, (double)y);
    return;
  }
  AvCharView* shared = AvCharGetShared();
  if (!shared)
    return;
  EffectChar* e   = shared->NewEffect(EFF_GROUND);
  e->payload[0].u = value;
  e->payload[1].u = effect;
  e->payload[2].f = x;
  e->payload[3].f = y;
  e->payload[4].u = plane;
  // Two values share a word, a byte each, so the seconds are capped before the tint is put above
  // them: 300 seconds with tint 2 become 0x02ff. EFF_GROUND in PlayEffect takes them apart the
  // same way.
  e->payload[5].u = std::min(seconds, 255u) | (tint & 0xFF) << 8;
  // Shown at once if no action caused it; otherwise it waits for that action. PlayEffect frees the
  // effect, so nothing may follow.
  if (!e->owner)
    shared->PlayEffect(e);
}

void AvCharQueueStatChange(uint32_t agent, uint32_t source, uint32_t stat, float amount, uint32_t value, uint32_t flags) {
  if (!StatOk(agent, stat) || !Finite(amount))
    return;
  CCharData* d       = Data(agent);
  float      applied = 0;
  // With flag 1 the record is left alone and applied stays 0. The flag goes along in the payload
  // so that StatChangeEffect leaves the shown value alone too.
  if (d && !(flags & 1))
    applied = ChangeLocal(&d->m_stats[stat], amount);
  if (EffectChar* e = New(agent, EFF_STAT_CHANGE)) {
    e->payload[0].u = source;
    e->payload[1].u = stat;
    e->payload[2].f = amount;
    e->payload[3].f = applied;
    e->payload[4].u = value;
    e->payload[5].u = flags;
  }
}

void AvCharQueueStatValue(uint32_t agent, uint32_t stat, float value, float rate) {
  if (!StatOk(agent, stat) || !Finite(value) || !Finite(rate))
    return;
  if (CCharData* d = Data(agent)) {
    d->m_stats[stat].serverValue = value;
    d->m_stats[stat].serverRate  = rate;
  }
  if (EffectChar* e = New(agent, EFF_STAT_VALUE)) {
    e->payload[0].u = stat;
    e->payload[1].f = value;
    e->payload[2].f = rate;
  }
}

void AvCharQueueFloater(uint32_t agent, uint32_t value) {
  if (EffectChar* e = New(agent, EFF_FLOATER))
    e->payload[0].u = value;
}

void AvCharQueueStatMaximum(uint32_t agent, uint32_t stat, uint32_t maximum) {
  if (!StatOk(agent, stat))
    return;
  if (CCharData* d = Data(agent)) {
    CharStat& s = d->m_stats[stat];
    if (d->m_status & CHAR_STATUS_DEAD)
      s.maximum = maximum;
    else
      s.Rescale(maximum);
    if (AvMapGetKind() != AV_MAP_GAME)
      s.localValue = 1;
  }
  AvCharView* v = agent ? AvCharViewFind(agent) : nullptr;
  if (!v)
    return;
  // A first maximum is shown without waiting, because damage numbers are multiplied by it and
  // would come out as 0 until the queued effect had played.
  if (v->m_dataVisible.m_stats[stat].maximum == 0)
    v->m_dataVisible.m_stats[stat].maximum = maximum;
  EffectChar* e   = v->NewEffect(EFF_STAT_MAXIMUM);
  e->payload[0].u = stat;
  e->payload[1].u = maximum;
}

void AvCharQueueStatRegeneration(uint32_t agent, uint32_t stat, float rate) {
  if (!StatOk(agent, stat) || !Finite(rate))
    return;
  if (CCharData* d = Data(agent))
    d->m_stats[stat].localRate = rate;
  if (EffectChar* e = New(agent, EFF_STAT_REGEN)) {
    e->payload[0].u = stat;
    e->payload[1].f = rate;
  }
}

void AvCharQueueEnergy(uint32_t agent, uint32_t stat, float amount) {
  if (stat != AV_CHAR_STAT_ENERGY) {
    LogMsg(2, "Character view: agent %u: energy change of stat %u ignored", agent, stat);
    return;
  }
  if (!Finite(amount))
    return;
  if (CCharData* d = Data(agent))
    ChangeLocal(&d->m_stats[AV_CHAR_STAT_ENERGY], amount);
  if (EffectChar* e = New(agent, EFF_ENERGY))
    e->payload[1].f = amount;
}

void AvCharQueueStatus(uint32_t agent, uint32_t status, bool second) {
  CCharData* d = Data(agent);
  if (d) {
    // Read before the status is overwritten. The first kind of report clears health and energy
    // whenever it says dead; the second does so only on the change from living to dead, so
    // repeating it leaves later values in place.
    bool wasDead = d->m_status & CHAR_STATUS_DEAD;
    d->m_status  = status;
    if ((status & CHAR_STATUS_DEAD) && (!second || !wasDead))
      for (CharStat& s : d->m_stats)
        s.localValue = s.localRate = 0;
  }
  AvCharView* v = agent ? AvCharViewFind(agent) : nullptr;
  if (!v)
    return;
  // The first kind sets the view's dead flag and ground alignment at once, ahead of the queue. The
  // second leaves the view as it is until its effect plays, so a death can wait for the blow that
  // caused it.
  if (!second) {
    bool dead = status & CHAR_STATUS_DEAD;
    v->SetViewFlags(AV_CHAR_VIEW_DEAD, dead);
    v->SetGroundAligned(dead);
  }
  v->NewEffect(second ? EFF_STATUS2 : EFF_STATUS)->payload[0].u = status;
}

void AvCharQueueTimed(uint32_t agent, float seconds) {
  // Nothing is kept in the record for this one. The range holds the time to at most an hour, and
  // NaN, which would pass both comparisons, is caught by the first test.
  if (!Finite(seconds) || seconds < 0 || seconds > 3600) {
    LogMsg(2, "Character view: agent %u: timed effect of %g s ignored", agent, (double)seconds);
    return;
  }
  if (EffectChar* e = New(agent, EFF_TIMED))
    e->payload[0].f = seconds;
}
