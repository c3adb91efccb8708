// Character attacks, skills, projectiles and emotes: the server gives an
// attack's or a cast's duration, and the view bends the animation so that
// its hit or release lands when the server expects it (sped up, or after a
// wait in the ready pose), scheduling the moments of the hit, the sound and
// the release.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "ov/agentview/avapi.h"
#include "ov/agentview/avchar.h"
#include "ov/agentview/avcharactint.h"
#include "ov/agentview/avcharanim.h"
#include "ov/agentview/avghost.h"
#include "ov/agentview/avint.h"
#include "ov/agentview/avprojectile.h"
#include "ov/agentview/avsound.h"
#include "ov/agentview/avstreak.h"
#include "ov/char/charcli.h"
#include "ov/const/const.h"
#include "ov/item/itemcli.h"
#include "ov/mission/missioncli.h"

using IAgentView::ActionChar;
using IAgentView::CTrigger;

namespace {

// Floor for an event time used as a divisor: AttackTiming raises an earlier or missing hit event
// to it, and PlaySkillActivation does not scale by a release that lies below it.
constexpr float    MIN_EVENT = 0.001f;
constexpr uint32_t CAST_SHORT = 1587, CAST_LONG = 1588, EFFECT_TYPE14 = 620;
constexpr uint32_t KEY_DANCE = 0x43394f1d, KEY_NOT_KEPT = 0x31939cbb;
// One-shot mark shared by all views: the next QueueAttack or QueueSkillUse, whichever character it
// is for, copies it into payload word 3 and clears it.
bool s_attackMark;

// The dancer ghosts by agent: an emote without flags bit 0x8 ends the
// earlier one.
struct Dancer {
  uint32_t agent;
  CGhost*  ghost;
};
// Holds at most one entry per agent, because PlayEmote calls EndDancer just before it adds one.
CArray<Dancer> s_dancers;

void EndDancer(uint32_t agent) {
  for (uint32_t i = 0; i < s_dancers.Count(); ++i)
    if (s_dancers[i].agent == agent) {
      // The ghost may have ended already, so it is ended only while active; the entry goes in
      // either case.
      if (AvGhostIsActive(s_dancers[i].ghost))
        AvGhostEnd(s_dancers[i].ghost, 0);
      s_dancers.Remove(i);
      return;
    }
}

void Broadcast(uint32_t id, const uint32_t* words) { FrameBroadcastMessage(id, const_cast<uint32_t*>(words), nullptr); }

// Carries the bits of a float unchanged in a uint32_t payload or message word, so 1.0f becomes
// 0x3F800000. A plain conversion would lose the fraction of a time.
uint32_t U(float f) {
  uint32_t u;
  static_assert(sizeof u == sizeof f);
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// A skill row of the server's id; ids past the table are refused, logged.
const ConstSkill* SkillRow(uint32_t agent, uint32_t skill) {
  const ConstSkill* s = ConstSkillFind(skill);
  if (!s)
    LogMsg(2, "Character view: agent %u: skill %u is not in the skill table; ignored", agent, skill);
  return s;
}

uint32_t EffectFile(uint32_t effect) {
  const ConstEffect* e = effect < CONST_EFFECTS ? ConstEffectGet(effect) : nullptr;
  if (!e)
    return 0;
  // The second file counts only in an alternative content territory and only when the row has one;
  // 0 as a result means there is nothing to load or place.
  return MissionCliIsAltContentTerritory() && e->fileId2 ? e->fileId2 : e->fileId;
}

void Preload(uint32_t fileId) {
  if (!fileId)
    return;
  wchar_t name[3];
  FileIdToName(fileId, name);
  ModelPreload(name);
}

void PreloadSkill(const ConstSkill* s) {
  for (uint32_t i = 1; i < 5; ++i)
    if (s->effects[i] != EFFECT_NONE)
      Preload(EffectFile(s->effects[i]));
  if (s->effects[0] != EFFECT_NONE)
    Preload(EffectFile(s->effects[0]));
}

// An effect model on the character (placement 0x1).
void PlaceEffect(AvCharView* v, uint32_t effect) {
  if (effect >= CONST_EFFECTS)
    return;
  if (uint32_t file = EffectFile(effect))
    AvActPlaceGhostFile(v, file, 0, 0x1, 0, nullptr, 0, 0);
}

}  // namespace

void AvCharMarkNextAttack() { s_attackMark = true; }

// An agent of 0 stands for all of them. The list is then emptied without touching the ghost
// pointers, which are no longer valid at that point.
void AvCharDancersEnd(uint32_t agent) {
  if (agent) {
    EndDancer(agent);
    return;
  }
  s_dancers.Clear();  // at shut-down the ghosts have gone
}

void AvCharView::SetAttackSpeed(float interval, float modifier) {
  // Written as !(x > 0) so that NaN is refused along with zero and negative values. After a
  // refusal the earlier speed stays in force.
  if (!(interval > 0) || !std::isfinite(interval) || !(modifier > 0) || !std::isfinite(modifier)) {
    LogMsg(2, "Character view: agent %u: attack speed %g x %g ignored", Agent(), (double)interval, (double)modifier);
    return;
  }
  m_attackInterval = interval;
  m_attackModifier = modifier;
}

void AvCharView::QueueAttack(uint32_t target, uint32_t value) {
  // PlayAttack reads words 0, 2 and 3; word 1 is left at 0. QueueSkillUse uses the same layout
  // with the skill in word 2, while QueueSkillActivation packs target and skill into words 0 and 1
  // and leaves the mark alone.
  const uint32_t w[4] = {target, 0, value, s_attackMark ? 1u : 0u};
  s_attackMark        = false;
  QueueAction(ACT_ATTACK, w, 4);
  AvActSetSource(0, 0);
}

void AvCharView::QueueSkillUse(uint32_t target, uint32_t skill) {
  const uint32_t w[4] = {target, 0, skill, s_attackMark ? 1u : 0u};
  s_attackMark        = false;
  QueueAction(ACT_SKILL_USE, w, 4);
  AvActSetSource(0, 0);
}

void AvCharView::QueueSkillActivation(uint32_t target, uint32_t skill) {
  const uint32_t w[2] = {target, skill};
  QueueAction(ACT_SKILL_ACTIVATION, w, 2);
  AvActSetSource(0, 0);
}

void AvCharView::QueueNextActivation(float seconds) {
  const uint32_t w = U(seconds);
  QueueAction(ACT_NEXT_ACTIVATION, &w, 1);
}

void AvCharView::QueueEmote(uint32_t code, uint32_t key, uint32_t a, uint32_t b) {
  // Code 4 lies inside the range of the emote codes without being one, so it needs its own test.
  if (code < ACT_EMOTE || code > ACT_KEY_EMOTE_LEVEL || code == 4) {
    LogMsg(2, "Character view: agent %u: action %u is no emote; ignored", Agent(), code);
    return;
  }
  // The meaning of a and b depends on the code: PlayEmote takes flags from the low byte of a and a
  // variant from b, PlayProfessionEmote takes a ghost choice from a, and PlayKeyEmote a signed
  // number from a.
  const uint32_t w[3] = {key, a, b};
  QueueAction(code, w, 3);
  AvActSetSource(0, 0);
}

// Plays a looked-up sequence now lasting the seconds (0: its own length).
void AvCharView::PlayIndexed(uint32_t animation, int32_t index, float seconds) {
  if (!m_model || index < 0)
    return;
  // The state bits depend on the animation being left as well as the new one, so they are worked
  // out before m_animation is overwritten.
  m_animFlags     = AvCharAnimFlags(m_animFlags, (uint32_t)m_animation, animation);
  m_animation     = (int32_t)animation;
  float length    = AvSeqLength(m_model, (uint32_t)index);
  bool  limited;
  // The scale is length over seconds: 2 s of sequence in 1 s gives 2. With 0 seconds, or when the
  // scale would pass the limit, it is 1, so the real playing time must be taken from the scale and
  // not from the seconds asked for.
  m_timeScale     = AvCharTimeScale(length, seconds, &limited);
  ModelPlaySequenceByIndex(m_model, (uint32_t)index, AvCharAnimRow(animation).sequenceFlags);
  m_sequenceIndex  = index;
  m_sequenceLength = length;
  // The end of the sequence being replaced must not fire during the new one. The new end follows
  // the scale: 2 s at scale 2 ends after 1 s.
  CancelTriggers(CT_ANIMATION_END);
  AddTrigger(CT_ANIMATION_END, length / m_timeScale, animation);
  ScheduleFootsteps();
}

// Fits an attack sequence to the duration so that its hit event falls at the hit time. With the
// event at 0.4 s, a duration of 0.6 s puts the hit at 0.3 s and plays the sequence in 0.75 of its
// length; a duration of 2 s puts the hit at 1 s, so the ready pose holds for 0.6 s first. Without
// a model or sequence it schedules nothing, zeroes both times and answers false.
bool AvCharView::AttackTiming(uint32_t animation, uint32_t key, int32_t index, bool marked, float duration,
                              uint32_t streakClass, uint32_t rangedStreak, uint32_t* streakSlot, float* length,
                              float* hitTime) {
  if (!m_model || index < 0) {
    *length = *hitTime = 0;
    return false;
  }
  float hitEvent = AvSeqEventTime(m_model, (uint32_t)index, 1);
  // A hit at 0 (or none) would make the speed-up infinite.
  if (!std::isfinite(hitEvent) || hitEvent < MIN_EVENT)
    hitEvent = MIN_EVENT;
  // Infinity stands for no such event. It stays non-finite through the scaling or shifting below,
  // so the finite test at the end still leaves the trigger out.
  float eventB = INFINITY;
  // Only these two weapon types write streakSlot; for others the value the caller put there
  // stands.
  if (m_mainType == 5 || m_mainType == 28) {
    *streakSlot = rangedStreak;
    if (m_mainType == 5)
      eventB = AvSeqEventTime(m_model, (uint32_t)index, 19);
  }
  // PlayAttack makes a marked attack 1.25 times as long, and 0.4 of that is 0.5 of the plain
  // duration, so both land their hit at the same moment: from 2 s plain, 0.4 x 2.5 and 0.5 x 2 are
  // both 1 s.
  float hit    = duration * (marked ? 0.4f : 0.5f);
  float eventC = AvSeqEventTime(m_model, (uint32_t)index, 21);
  if (!std::isfinite(eventC) && marked)
    eventC = hit + duration * 0.3f;
  float natural = AvSeqLength(m_model, (uint32_t)index);
  // The margin of 0.05 s avoids a barely visible ready pose: with the event at 0.4 s and the hit
  // at 0.45 s the sequence is slowed by a factor of 1.125 instead.
  if (hit <= hitEvent + 0.05f) {
    float s = hit / hitEvent;
    eventB *= s;
    eventC *= s;
    PlayIndexed(animation, index, natural * s);
    *length = natural * s;
    if (streakClass && Alpha())
      AvStreakAdd(Agent(), streakClass, hit);
  } else {
    float wait = hit - hitEvent;
    eventB += wait;
    eventC += wait;
    PlayAnimation(35);
    bool     transformed = m_monsterModelId != 0;
    // Bits 0 to 15 hold the index, 16 to 22 the streak class, 23 whether the character is
    // transformed and 24 to 31 the animation. Index 5, streak 2 and animation 41, not transformed,
    // give 0x29020005. StartPacked must unpack the same layout.
    uint32_t packed = ((uint32_t)index & 0xFFFF) | (streakClass & 0x7F) << 16 | (transformed ? 1u : 0u) << 23 |
                      (animation & 0xFF) << 24;
    ActAddTrigger(wait, CT_ATTACK_START, key, packed);
    *length = duration;
  }
  // These times count from now in both branches, since the wait is already part of the hit time: a
  // hit at 1 s gives the sound at 0.9, CT_HIT at 0.95 and CT_RELEASE at 1.
  ActAddTrigger(hit - 0.1f, CT_WEAPON_SOUND, 0, 0);
  ActAddTrigger(hit - 0.05f, CT_HIT, 0, 0);
  ActAddTrigger(hit, CT_RELEASE, 0, 0);
  if (std::isfinite(eventB))
    ActAddTrigger(eventB, CT_ATTACH_KIND0, 0, 0);
  if (std::isfinite(eventC)) {
    ActAddTrigger(std::max(eventC - 0.05f, 0.0f), CT_WEAPON_SOUND, 0, 0);
    ActAddTrigger(eventC, CT_RELEASE_REACTION, 0, 0);
  }
  *hitTime = hit;
  return true;
}

void AvCharView::PlayAttack(ActionChar* a) {
  uint32_t target = a->payload[0].u, value = a->payload[2].u;
  bool     marked = a->payload[3].u != 0;
  // The mark outranks the value, and the value outranks state bit 0x20, which 41 sets and which
  // picks 44 for a following plain attack while it lasts.
  uint32_t animation = marked ? 42 : value ? 43 : (m_animFlags & 0x20) ? 44 : 41;
  uint32_t key;
  int32_t  index = -1;
  if (!m_model || !AvCharLookupSequence(AnimSet(), m_style, animation, &key, &index, AvActRandom32)) {
    // A failed lookup must leave a negative index, by which AttackTiming knows there is nothing to
    // play.
    index = -1;
    key   = 0;
  }
  float duration;
  // An interval of 2 s with modifier 0.75 gives 1.5 s, or 1.875 s when marked.
  if (m_attackInterval > 0 && m_attackModifier > 0)
    duration = m_attackModifier * m_attackInterval * (marked ? 1.25f : 1.0f);
  else  // before any attack speed: the sequence's own length
    duration = m_model && index >= 0 ? AvSeqLength(m_model, (uint32_t)index) : 0.0f;
  uint32_t selector = m_dataVisible.m_status >> 24 & 0x7F;
  uint32_t streak = 1, ranged = m_mainType == 36 ? 10 : 2, slot = 0;
  if (selector == 2) {
    switch (m_mainType) {
      case 36:
      case 27: streak = 10; break;
      case 35: streak = 9; break;
      case 15: streak = 11; break;
      default: streak = 1; break;
    }
    if (m_mainType == 36)
      slot = 10;
  }
  float length, hit;
  AttackTiming(animation, key, index, marked, duration, streak, ranged, &slot, &length, &hit);
  // Set on every attack, to 0 when there is no slot, because LaunchProjectile later hands it to
  // the projectile and an earlier attack's value must not linger.
  m_streakClass = slot;
  if (AvCharView* t = target ? AvCharViewFind(target) : nullptr)
    t->EnterCombat();
  AvActFreeAction(a);
}

// The skill's own animation (its first key, else the second) when the
// style has it, else the fallback animation by lookup.
bool AvCharView::SkillSequence(const ConstSkill* s, uint32_t fallback, uint32_t* key, int32_t* index) {
  // A skill key of 0 means none and is skipped. A sequence found by key takes its first variant,
  // while the fallback lookup may choose a variant at random.
  for (uint32_t k : {s->useValue[0], s->useValue[1]})
    if (k && AnimSet()) {
      uint32_t first;
      if (AvCharAnimFindSkillSequence(AnimSet(), m_style, k, &first)) {
        *key   = k;
        *index = (int32_t)first;
        return true;
      }
    }
  return m_model && AvCharLookupSequence(AnimSet(), m_style, fallback, key, index, AvActRandom32);
}

// The skill's row made current and preloaded, with its activation time (0
// when not finite or negative); without a row the action is freed and null
// answered.
const ConstSkill* AvCharView::BeginSkill(ActionChar* a, uint32_t skill, float* activation) {
  const ConstSkill* s = SkillRow(Agent(), skill);
  // After null the caller must simply return, as the action is gone; after a row the caller still
  // has to free it.
  if (!s) {
    AvActFreeAction(a);
    return nullptr;
  }
  m_skill = (uint16_t)skill;
  PreloadSkill(s);
  *activation = std::isfinite(s->activation) && s->activation >= 0 ? s->activation : 0.0f;
  return s;
}

void AvCharView::PlaySkillUse(ActionChar* a) {
  uint32_t          target = a->payload[0].u, skill = a->payload[2].u;
  bool              marked = a->payload[3].u != 0;
  float             activation;
  const ConstSkill* s = BeginSkill(a, skill, &activation);
  if (!s)
    return;
  uint32_t classFlags = ClassFlags();
  if (s->type == 27 && (m_playerId || (classFlags & 0x30)))
    PlaceEffect(this, activation < 1.5f ? CAST_SHORT : CAST_LONG);
  if (s->effects[0] < CONST_EFFECTS)
    PlaceEffect(this, s->effects[0]);
  // Skills of other types than 14 have no timed hit here, so the message carries the activation
  // time for both.
  float hit = activation, length = activation;
  if (s->type == 14) {
    PlaceEffect(this, EFFECT_TYPE14);
    uint32_t key   = 0;
    int32_t  index = -1;
    if (!SkillSequence(s, marked ? 42 : 41, &key, &index))
      index = -1;
    // An activation time of 0 falls back to the attack interval, and if that gives no positive
    // duration either, to the sequence's own length.
    float base     = activation > 0 ? activation : m_attackInterval;
    float modifier = m_attackModifier > 0 ? m_attackModifier : 1.0f;
    float duration = base * modifier * (marked ? 1.25f : 1.0f);
    if (!(duration > 0) && m_model && index >= 0)
      duration = AvSeqLength(m_model, (uint32_t)index);
    uint32_t streak = s->useKind, slot = 0;
    // The sequence is played as animation 45 whichever key or lookup found it, so a new search by
    // StartPacked also looks for 45. A useKind of 0 draws no streak but still gives the ranged
    // weapon types slot 2.
    AttackTiming(45, key, index, marked, duration, streak, streak ? streak : 2, &slot, &length, &hit);
    m_streakClass = slot;
    if (AvCharView* t = target ? AvCharViewFind(target) : nullptr)
      t->EnterCombat();
  }
  const uint32_t w[4] = {Agent(), skill, U(hit), U(length)};
  Broadcast(AV_MSG_SKILL_START, w);
  AvActFreeAction(a);
}

void AvCharView::PlaySkillActivation(ActionChar* a) {
  uint32_t          target = a->payload[0].u, skill = a->payload[1].u;
  float             activation;
  const ConstSkill* s = BeginSkill(a, skill, &activation);
  if (!s)
    return;
  // A reference to the stored time, which replaces the table's activation for one skill: it is set
  // back to infinity, meaning none, as soon as it is taken. A negative time counts as 0.
  float& pending = AvActPendingActivation();
  if (std::isfinite(pending)) {
    activation = pending >= 0 ? pending : 0.0f;
    pending    = INFINITY;
  }
  if (s->type == 27 && (m_playerId || (ClassFlags() & 0x30)))
    PlaceEffect(this, activation < 1.5f ? CAST_SHORT : CAST_LONG);
  if (s->effects[0] < CONST_EFFECTS)
    PlaceEffect(this, s->effects[0]);
  if (s->type == 14)
    PlaceEffect(this, EFFECT_TYPE14);
  // A shorter cast shows no animation of its own; the release trigger and the message below still
  // go out.
  if (activation >= 0.1f) {
    bool     other = target && target != Agent();
    uint32_t cast, lead;
    if (s->flags & 0x100) {
      cast = s->type == 22 ? 46 : 47;
      lead = s->type == 22 ? 38 : 39;
    } else {
      // Without flag 0x100 the length and the target choose: 1 s on another agent gives cast 51
      // after lead 37, the same on oneself 50 after 36, and anything up to 0.667 s gives 52.
      cast = activation <= 0.667f ? 52 : activation <= 1.5f ? (other ? 51 : 50) : (other ? 49 : 48);
      lead = other ? 37 : 36;
    }
    uint32_t key   = 0;
    int32_t  index = -1;
    if (m_model && SkillSequence(s, cast, &key, &index) && index >= 0) {
      float release = AvSeqEventTime(m_model, (uint32_t)index, 1);
      if (!std::isfinite(release) || release < 0)
        release = 0;
      // With an activation of 2 s and a release event at 0.5 s, the lead pose holds for 1.5 s and
      // the cast then runs at its own speed. With 1 s and an event at 1.25 s, a 2 s sequence is
      // played in 1.6 s, which brings the event to 1 s.
      float leadTime = activation - release;
      if (leadTime > 0.1f) {
        PlayAnimation(lead);
        bool     transformed = m_monsterModelId != 0;
        // Not the attack layout: the animation is in bits 16 to 23 and the transformed bit is 24.
        // StartPacked tells the two apart by the trigger code.
        uint32_t packed = ((uint32_t)index & 0xFFFF) | (cast & 0xFF) << 16 | (transformed ? 1u : 0u) << 24;
        ActAddTrigger(leadTime, CT_CAST_START, key, packed);
      } else {
        float natural = AvSeqLength(m_model, (uint32_t)index);
        // A release at 0 plays the sequence at its own speed.
        PlayIndexed(cast, index, release >= MIN_EVENT ? natural * activation / release : 0.0f);
      }
    }
  }
  ActAddTrigger(activation, CT_RELEASE, 0, 0);
  const uint32_t w[4] = {Agent(), skill, U(activation), U(activation)};
  Broadcast(AV_MSG_SKILL_START, w);
  AvActFreeAction(a);
}

void AvCharView::StartPacked(uint32_t code, uint32_t key, uint32_t packed) {
  if (!m_model)
    return;
  bool     attack      = code == CT_ATTACK_START;
  uint32_t animation   = attack ? packed >> 24 : packed >> 16 & 0xFF;
  bool     transformed = attack ? (packed >> 23 & 1) != 0 : (packed >> 24 & 1) != 0;
  int32_t  index       = key ? (int32_t)(packed & 0xFFFF) : -1;
  // The index belongs to the model the character had when the trigger was made. If it has since
  // transformed or changed back, or no key was given, the animation is looked up again in the
  // present set.
  if (transformed != (m_monsterModelId != 0) || index < 0) {
    uint32_t k;
    if (!AvCharLookupSequence(AnimSet(), m_style, animation, &k, &index, AvActRandom32))
      return;
  }
  PlayIndexed(animation, index, 0);
  uint32_t streak = attack ? packed >> 16 & 0x7F : 0;
  // The streak lasts for what is left until the release: with the hit at 1 s and a wait of 0.6 s,
  // that is 0.4 s.
  if (streak && Alpha())
    if (CTrigger* release = FirstPending(CT_RELEASE))
      AvStreakAdd(Agent(), streak, (float)(release->due - AvTriggerClock()));
}

void AvCharView::LaunchProjectile(ActionChar* a) {
  uint32_t arrival = a->payload[0].u, effect = a->payload[2].u, plane = a->payload[5].u;
  float    flight = a->payload[1].f, x = a->payload[3].f, y = a->payload[4].f;
  // NaN fails neither comparison with flight, hence the separate finite tests. A refused
  // projectile also gets no arrival trigger.
  if (!std::isfinite(flight) || flight < 0 || flight > 600 || !std::isfinite(x) || !std::isfinite(y)) {
    LogMsg(2, "Character view: agent %u: projectile of %g s to (%g, %g) refused", Agent(), (double)flight, (double)x,
           (double)y);
    return;
  }
  GrPoint3 from;
  GetActionPoint(0xaff10225, &from);
  float ground = AvMapGroundPoint(from.x, from.y, Plane());
  // A greater z is lower, so this lifts a start below the ground to 1 above it: ground 100 and
  // start 110 give 99.
  if (std::isfinite(ground) && from.z > ground)
    from.z = ground - 1;  // z runs down
  UnlinkModel(0, 0);
  uint32_t file = 0;
  // For this weapon type and effect the projectile is the model of the held item itself. A file of
  // 0 launches nothing, but the arrival trigger is still set.
  if (m_mainType == 36 && effect == 143) {
    const ItemCliData* d = AvItemData(m_mainItem);
    file                 = d ? d->modelFileId : 0;
  } else if (effect < CONST_EFFECTS) {
    file = EffectFile(effect);
  } else {
    LogMsg(2, "Character view: agent %u: projectile effect %u is not in the effect table", Agent(), effect);
  }
  float    groundTo = AvMapGroundPoint(x, y, plane);
  // The end point lies 24 above the ground; where no ground is found, height 0 is used, giving
  // -24.
  GrPoint3 to{x, y, (std::isfinite(groundTo) ? groundTo : 0.0f) - 24};
  if (file)
    AvProjectileLaunch(Agent(), file, from, to, flight, m_streakClass);
  if (m_style == 4 && flight > 0.25f)
    AvSoundWhoosh(flight, from, to, Agent() == ManagerGetFocusAgent());
  CTrigger* t = ActAddTrigger(flight, CT_ARRIVAL, arrival, 0);
  (void)t;
}

// ---- emotes ----

bool AvCharView::PlayKeySequence(uint32_t key, uint32_t animation, uint32_t variant) {
  if (!m_model)
    return false;
  uint32_t count = 0, first = 0;
  ModelGetActionSequences(m_model, key, &count, &first);
  if (!count)
    return false;
  // Variants count from 1 and wrap round, with 0 for a random one: variant 5 of 3 sequences gives
  // (5 - 1) % 3 = 1, the second.
  uint32_t v = variant ? (variant - 1) % count : AvActRandom32() % count;
  PlayIndexed(animation, (int32_t)(first + v), 0);
  m_animationKey = key;
  return true;
}

void AvCharView::PlayEmote(ActionChar* a) {
  uint32_t key = a->payload[0].u, flags = a->payload[1].u & 0xFF, variant = a->payload[2].u;
  // AvCharAnimRow ends the program for an animation past the table, so an unset or out-of-range
  // one reads as row 0.
  uint32_t current = m_animation >= 0 && m_animation < (int32_t)CHAR_ANIMATIONS ? (uint32_t)m_animation : 0;
  // An emote does not interrupt an animation of priority above 32; it is dropped, not kept for
  // later.
  if (AvCharAnimRow(current).priority > 32) {
    AvActFreeAction(a);
    return;
  }
  uint32_t animation = 12;
  if (flags & 0x10) {
    animation = 13;
    if (!(flags & 0x8))
      m_viewFlags |= AV_CHAR_VIEW_REPEAT_EMOTE;
    else if (key == m_animationKey) {
      AvActFreeAction(a);
      return;
    }
  }
  if (!(flags & 0x8)) {
    EndDancer(Agent());
    m_viewFlags &= ~AV_CHAR_VIEW_DANCER;
  }
  const CharCliClassRecord* c       = CharCliGetClassRecordById(m_classId);
  uint32_t                  own     = c ? c->professionValue : 0;
  uint32_t                  visible = m_dataVisible.m_professions[0] ? m_dataVisible.m_professions[0] : (c ? c->defaultProfession : 0);
  bool                      transformed = m_monsterModelId != 0;
  wchar_t                   name[3];
  if (key == KEY_DANCE) {
    // The visible profession decides whether a dancer or instrument is wanted, and the class's own
    // profession which model it is. When the own one does not fit, or the dancer cannot be made,
    // kept turns false and another key is played.
    bool kept = true;
    if ((flags & 0x2) && (visible == 7 || visible == 8) && !transformed) {
      // While the view flag is set the present dancer stays, so a continued dance does not create
      // a second one.
      if (!(m_viewFlags & AV_CHAR_VIEW_DANCER)) {
        if (own == 7 || own == 8) {
          bool     slot6 = c && (c->appearance & 1);
          uint32_t file  = own == 7 ? (slot6 ? 193192 : 193187) : (slot6 ? 193194 : 193193);
          CGhost*  g     = AvGhostCreate(file, key, INFINITY, Position(), GHOST_FLAG_NO_PRELOAD);
          if (g) {
            AvGhostSetDirection(g, Facing().x, Facing().y);
            // Must come before the add, to end any dancer still listed for this agent and keep one
            // entry each.
            EndDancer(Agent());
            s_dancers.Add(Dancer{Agent(), g});
            m_viewFlags |= AV_CHAR_VIEW_DANCER;
          } else {
            // A missing or damaged model file: no dancer.
            LogMsg(2, "Character view: agent %u: the dancer model %u cannot be made", Agent(), file);
            kept = false;
          }
        } else {
          kept = false;
        }
      }
    } else if ((flags & 0x4) && (visible == 9 || visible == 10) && !transformed &&
               !(m_viewFlags & AV_CHAR_VIEW_INSTRUMENT)) {
      if (own == 9 || own == 10) {
        FileIdToName(own == 9 ? 272500 : 272495, name);
        LinkModel(1, 0, name, 1, 0);
        m_viewFlags |= AV_CHAR_VIEW_INSTRUMENT;
      } else {
        kept = false;
      }
    }
    if (!kept)
      key = KEY_NOT_KEPT;
  }
  // An instrument already linked is not linked again. The key tested is the one after the
  // replacement above, so a dance that was not kept can still get its model here.
  if ((flags & 0x1) && key != KEY_DANCE && !transformed && !(m_viewFlags & AV_CHAR_VIEW_INSTRUMENT)) {
    static const uint32_t FILES[11] = {144780, 144781, 144782, 144780, 144779, 144776, 175338, 175337, 175343, 275022, 275021};
    FileIdToName(own <= 10 ? FILES[own] : 144780, name);
    LinkModel(5, 0, name, 1, 0);
    m_viewFlags |= AV_CHAR_VIEW_INSTRUMENT;
  }
  bool played = PlayKeySequence(key, animation, variant);
  // Without a sequence for the key the character returns to moving or idling; the other two emote
  // methods leave the current animation as it is.
  if (!played)
    PlayAnimation(ChooseLocomotionOrIdle());
  AvActFreeAction(a);
}

void AvCharView::PlayProfessionEmote(ActionChar* a) {
  static const uint32_t KEYS[11][2] = {
      {0x3730e023, 0x3730e023}, {0x3730e013, 0x3730e023}, {0x3730e013, 0x3730e013}, {0x4ef90442, 0x51a96ba6},
      {0x352ab742, 0x3730e013}, {0x4fa342d5, 0x352ab742}, {0x51a96bb6, 0x3730e013}, {0x3730e015, 0x352ab742},
      {0x3730e015, 0x3730e015}, {0xd18c4b39, 0xd18c4b3a}, {0xd559e6f2, 0xd559e6f2}};
  const CharCliClassRecord* c          = CharCliGetClassRecordById(m_classId);
  uint32_t                  profession = c ? c->professionValue : 0;
  bool                      slot6      = c && (c->appearance & 1);
  // The row is the profession, or 0 without a class or past 10; appearance bit 0 picks the first
  // column when set and the second when clear.
  uint32_t                  key        = KEYS[profession <= 10 ? profession : 0][slot6 ? 0 : 1];
  PlayKeySequence(key, 12, 0);
  uint32_t ghost = a->payload[1].u;
  if (ghost)
    AvActPlaceGhostFile(this, ghost == 1 ? 352171 : 352174, 0, 0, 0, nullptr, 0, 0);
  AvActFreeAction(a);
}

void AvCharView::PlayKeyEmote(ActionChar* a) {
  uint32_t key = a->payload[0].u;
  // The number is the server's: signed, so 0 to 2 give the first ghost.
  int32_t number = (int32_t)a->payload[1].u;
  PlayKeySequence(key, 12, 0);
  uint32_t focus = Agent() == ManagerGetFocusAgent() ? 4 : 0;
  if (a->code == ACT_KEY_EMOTE_COUNT) {
    static const uint32_t FILES[5] = {143808, 143811, 151825, 157995, 345363};
    // Each step of three moves on one file: 3 to 5 give the first, 6 to 8 the second, and 15 or
    // more the fifth. The subtraction is done in 64 bits so that a number near the lowest int32_t
    // cannot overflow.
    int32_t               i        = std::clamp((int32_t)(((int64_t)number - 3) / 3), 0, 4);
    AvActPlaceGhostFile(this, FILES[i], 0, 0, focus, nullptr, 0, 0);
  } else if (number != 0) {
    static const uint32_t FILES[12] = {344776, 344787, 344798, 344801, 344804, 344807,
                                       344810, 344813, 344816, 344819, 344822, 344825};
    // Numbers 1 to 12 map to the twelve files, larger ones to the last and negative ones to the
    // first; 0 places no ghost.
    int32_t               i         = std::clamp(number, 1, 12) - 1;
    AvActPlaceGhostFile(this, FILES[i], 0, 0, focus, nullptr, 0, 0);
  }
  AvActFreeAction(a);
}
