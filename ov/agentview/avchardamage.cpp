// How a character view shows being hit (damage numbers and their UI
// messages, the hit flash, sounds, the hit ghost and the target's hit
// reaction), combat reactions, and the dead status: dying, dropping the
// weapons and coming back.
#include <algorithm>
#include <cmath>

#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/agentview/avapi.h"
#include "ov/agentview/avchar.h"
#include "ov/agentview/avcharactint.h"
#include "ov/agentview/avcharanim.h"
#include "ov/agentview/avcharmodel.h"
#include "ov/agentview/avghost.h"
#include "ov/agentview/avint.h"
#include "ov/agentview/avitem.h"
#include "ov/agentview/avmusic.h"
#include "ov/agentview/avsound.h"
#include "ov/char/charcli.h"
#include "ov/composite/composite.h"
#include "ov/item/itemcli.h"
#include "ov/mission/missioncli.h"

using IAgentView::ActionChar;
using IAgentView::ActLink;
using IAgentView::CTrigger;
using IAgentView::EffectChar;

namespace {

// PlaceHitGhost indexes this by its kind, so the order is fixed: 0 for a plain hit, 1 for a combat
// reaction of kind 0, 2 for a heavy hit.
constexpr uint32_t HIT_GHOSTS[3] = {9172, 284021, 80843};
// These bits share a word with the flags queued by AvCharQueueDamage, whose bits 1 and 2 are read
// below, so they start at bit 16. KILLING is also set, as the plain number 0x10000, by
// AvActPlayBoundEffects; the two values must stay equal.
constexpr uint32_t KILLING = 0x10000, REACTION_SHOWN = 0x20000, NO_HIT_SOUND = 0x40000, VALUE_SOUND = 0x80000;
constexpr uint32_t REACTION_TEXTS[6] = {471, 473, 475, 476, 478, 480};
constexpr uint32_t MISSION_MARKER = 14930;  // the players' marker model (link kind 2)

AvCharView* View(uint32_t agent) {
  return agent ? AvCharViewFind(agent) : nullptr;
}

void Broadcast(uint32_t id, uint32_t a, uint32_t b) {
  uint32_t words[2] = {a, b};
  FrameBroadcastMessage(id, words, nullptr);
}

// Rounded to the nearest integer, halves to even (a number beyond 32 bits
// from a huge maximum shows as the nearest one that fits).
int32_t RoundEven(float v) {
  // With the default rounding mode 2.5 gives 2 and 3.5 gives 4. NaN is the one value unequal to
  // itself and is caught before the cast, where it would be undefined. The limits are symmetric,
  // so the caller can negate any result without overflow.
  double r = std::nearbyint((double)v);
  if (!(r == r))
    return 0;
  return (int32_t)std::clamp(r, -2147483647.0, 2147483647.0);
}

// The material bits of a random composite slot of the target.
uint32_t MaterialOfRandomSlot(HandleRec* composite) {
  // The table is the weighting: of the eight equally likely entries, slot 2 has three, slot 3 has
  // two, and 4, 5 and 6 have one each.
  static const uint32_t SLOTS[8] = {2, 2, 2, 3, 3, 4, 5, 6};
  uint32_t              slot     = SLOTS[AvActRandom32() & 7];
  return AvCharMaterialBits(composite ? CompositeGetItemClassFlags(composite, slot) : 0);
}

}  // namespace

void AvCharView::HitFlash() {
  // The view flag is the guard: while it is set, further hits add neither model id 8 nor a second
  // end trigger. Whatever ends the flash has to clear both the flag and the id, as SetDead does.
  if (ManagerIsActive() && !(m_viewFlags & AV_CHAR_VIEW_HIT_FLASH)) {
    m_viewFlags |= AV_CHAR_VIEW_HIT_FLASH;
    if (m_model)
      ModelAddId(m_model, 8);
    ActAddTrigger(0.15f, CT_HIT_FLASH_END, 0, 0);
  }
}

// The amount is a fraction of maximum health and serves the number shown; applied is the change
// that the record really took after clamping and moves the shown health. Both DamageEffect and
// StatChangeEffect come here, the latter with kind 2 for a gain.
void AvCharView::ShowDamageNumber(uint32_t source, float amount, float applied, uint32_t skill, uint32_t kind) {
  bool        observing = MissionCliIsObserver();
  AvCharView* sourceView = View(source);
  bool        own        = m_viewFlags & AV_CHAR_VIEW_OWN;
  bool        shown = own || (observing && Agent() == ManagerGetFocusAgent()) ||
               (sourceView && (sourceView->ViewFlags() & AV_CHAR_VIEW_OWN));
  if (shown) {
    float   maximum  = (float)m_dataVisible.m_stats[AV_CHAR_STAT_HEALTH].maximum;
    // For example, an amount of -0.25 with a maximum of 480 gives -120 points, and the message
    // below carries 120.
    int32_t points   = RoundEven(amount * maximum);
    bool    heal     = kind & 2;
    bool    friendly = !heal && (observing || m_allegiance != 3);
    // A gain has positive points and sends no message, and a heal that rounds to 0 is left out by
    // the second test. A hit that rounds to 0 is still reported.
    if ((observing || friendly) && (points < 0 || (points == 0 && !heal)))
      Broadcast(AV_MSG_DAMAGE_NUMBER, (uint32_t)-points, skill);
    if (Alpha()) {
      if (skill)
        ShowSkillFloater(skill, (uint32_t)points, source, 0);
      else
        ShowFloater((uint32_t)points, source, 0);
    } else if (friendly && !observing) {
      Broadcast(AV_MSG_INVISIBLE_HIT, 0xffff8080, 1);
    }
  }
  // A dead character's shown health was set to 0 by SetDead; a late hit must not move it again.
  if (!(m_dataVisible.m_status & CHAR_STATUS_DEAD)) {
    IAgentView::CharStat& s = m_dataVisible.m_stats[AV_CHAR_STAT_HEALTH];
    s.localValue            = s.ClampChange(applied);
  }
}

// The payload is laid out by AvCharQueueDamage: source, amount, applied change, value, flags. The
// attacker is not taken from the source but from the action that owns the effect, so damage
// without an owner shows its number and flash but no hit reaction.
void AvCharView::DamageEffect(EffectChar* e) {
  auto*    p      = e->payload;
  uint32_t source = p[0].u, flags = p[4].u;
  float    amount = p[1].f;
  // AvCharQueueDamage tests the same bit and then leaves the record's health alone, so number and
  // health change are skipped together.
  if (!(flags & 2))
    ShowDamageNumber(source, amount, p[2].f, p[3].u, flags & 1);
  HitFlash();
  EnterCombat();
  // The chance grows with the loss: an amount of -0.1 is compared as 0.2, and -0.5 as 1. The
  // sound's level is 4 from half of the health, 3 from a quarter, else 2.
  if (amount != 0 && AvActRandom01() < -2 * amount)
    AvSoundPain(Agent(), amount <= -0.5f ? 4 : amount <= -0.25f ? 3 : 2, Agent() == ManagerGetFocusAgent());
  ActionChar* owner = e->owner;
  AvCharView* attacker = owner ? View(owner->agent) : nullptr;
  if (attacker) {
    attacker->EnterCombat();
    // The reset happens when exactly one of the two is in the party, so not for a hit between two
    // members or between two outsiders.
    bool a = attacker->ViewFlags() & AV_CHAR_VIEW_PARTY, b = m_viewFlags & AV_CHAR_VIEW_PARTY;
    if (a != b)
      AvMusicResetTotal();
    uint32_t value = p[3].u;
    if (owner->code == ACT_SKILL_END_WAIT)
      flags |= NO_HIT_SOUND;
    // Here the sound class comes from the action's own payload and not from the weapon the
    // attacker holds by now.
    if (owner->code == ACT_ARRIVAL_WAIT) {
      flags |= VALUE_SOUND;
      value = owner->payload[1].u;
    }
    // OnHit may already have shown this reaction at the moment of the hit; without the test,
    // sound, ghost and flinch would come twice.
    if (!(flags & REACTION_SHOWN))
      attacker->HitReaction(Agent(), flags, value);
  }
}

// Runs on the attacker's view and acts on the target's. Sound and ghost come first and also show
// for a dying target; only the flinch animation after them has further conditions.
void AvCharView::HitReaction(uint32_t targetAgent, uint32_t flags, uint32_t value) {
  AvCharView* target = View(targetAgent);
  if (!target)
    return;
  bool     focus   = Agent() == ManagerGetFocusAgent();
  float    hint    = focus && (m_style == 4 || m_style == 7 || m_style == 8) ? 2000.0f : 0.0f;
  // This reads the target's record, not its shown data: the record took the damage when it was
  // queued, while the shown health may still be waiting for this very hit.
  bool     killing = target->m_data && target->m_data->m_stats[AV_CHAR_STAT_HEALTH].Shown() <= 0;
  uint32_t sound   = (flags & VALUE_SOUND) ? AvSoundClassOf(value) : m_weaponSound;
  bool     heavy   = flags & 1;
  if (!(flags & NO_HIT_SOUND))
    AvSoundHit(Agent(), sound, MaterialOfRandomSlot(target->m_composite), target->Position(), hint, heavy, killing,
               focus || targetAgent == ManagerGetFocusAgent());
  target->PlaceHitGhost(Agent(), heavy ? 2 : 0);
  // A target that is dying, dead or has animation flag 0x10 gets no flinch, which would otherwise
  // play over what it is doing.
  if ((flags & KILLING) || (target->m_animFlags & 0x10) || (target->m_dataVisible.m_status & CHAR_STATUS_DEAD))
    return;
  uint32_t animation = (target->m_dataVisible.m_status & 0x4000) ? 54 : 53;
  uint32_t key;
  int32_t  index = -1;
  // The index stays negative when no sequence was found, and it is cast to unsigned below, so it
  // is tested apart from the lookup's result.
  if (!target->m_model ||
      !AvCharLookupSequence(target->AnimSet(), target->m_style, animation, &key, &index, AvActRandom32) || index < 0)
    return;
  if (heavy)
    ModelPlaySequence(target->m_model, (uint32_t)index, 0, 0.4f, 0.1f, 0.3f, 0.8f);
  else
    ModelPlaySequence(target->m_model, (uint32_t)index, 0, 0.25f, 0.05f, 0.2f, 0.5f);
}

void AvCharView::PlaceHitGhost(uint32_t otherAgent, uint32_t kind) {
  AvCharView* other = View(otherAgent);
  if (!other || kind > 2)
    return;
  float dx = other->Position().x - Position().x, dy = other->Position().y - Position().y;
  float d  = std::sqrt(dx * dx + dy * dy);
  // Two characters on one spot give a length of 0, and bad positions give NaN or infinity. The
  // negated comparison catches NaN too; all of them fall back to the direction (1, 0) instead of a
  // division.
  if (!(d > 0) || !std::isfinite(d)) {
    dx = 1;
    dy = 0;
  } else {
    dx /= d;
    dy /= d;
  }
  // The ghost stands on the side facing the other character, half a radius out and at 45% of the
  // height. With a radius of 12 and a height of 80 that is 6 units out and 36 up; up is negative
  // z.
  float half   = Radius() / 2;
  float at[3]  = {Position().x + dx * half, Position().y + dy * half, Position().z - Height() * 0.45f};
  uint32_t fl  = Agent() == ManagerGetFocusAgent() || otherAgent == ManagerGetFocusAgent() ? 4 : 0;
  AvActPlaceGhostFile(this, HIT_GHOSTS[kind], 0, 0x8, fl, at, 0, 0);
}

// Shows the hit reaction ahead of the effects: it searches the attached actions for damage, plays
// the reaction and marks it as shown, but plays no effect. The actions then move to the release
// trigger, where their effects are still due.
void AvCharView::OnHit(CTrigger* t) {
  IAgentView::ActList* actions = AvActAttached(t);
  if ((Flags() & AV_VIEW_PRECISE) && actions && actions->count) {
    EffectChar* damage = nullptr;
    bool        fatal  = false;
    for (ActLink* l = actions->head; l; l = l->next)
      for (ActLink* m = static_cast<ActionChar*>(l->item)->effects.head; m; m = m->next) {
        auto* e = static_cast<EffectChar*>(m->item);
        if (e->code == EFF_DAMAGE)
          damage = e;
        // Death shows up as a separate effect beside the damage, so all effects of all attached
        // actions are looked through before the blow is judged. If there are several damages, the
        // last one found is used.
        if (e->code == EFF_TIMED || (e->code == EFF_STATUS2 && (e->payload[0].u & CHAR_STATUS_DEAD)))
          fatal = true;
      }
    if (damage) {
      // Written into the payload and not just passed on, so the bit is still there when
      // DamageEffect later reads this effect.
      if (fatal)
        damage->payload[4].u |= KILLING;
      HitReaction(damage->agent, damage->payload[4].u, damage->payload[3].u);
      if (CTrigger* reaction = FirstPending(CT_RELEASE_REACTION))
        reaction->value = damage->agent;
      damage->payload[4].u |= REACTION_SHOWN;
    }
  }
  // The actions wait on for the release.
  if (actions && actions->count) {
    // A pending release is reused so that these actions join those already waiting on it.
    CTrigger*            release = FirstPending(CT_RELEASE);
    if (!release)
      release = ActAddTrigger(0, CT_RELEASE, 0, 0);
    IAgentView::ActList* to = AvActAttached(release);
    // The head is read anew on each turn, so the loop relies on Append taking the link out of its
    // old list.
    while (ActLink* l = actions->head)
      to->Append(l, l->item);
  }
}

void AvCharView::CombatReaction(EffectChar* e) {
  uint32_t source = e->payload[0].u, kind = e->payload[1].u;
  EnterCombat();
  AvCharView* attacker = e->owner ? View(e->owner->agent) : nullptr;
  if (attacker) {
    attacker->EnterCombat();
    AvSoundReaction(attacker->Agent(), attacker->m_weaponSound, MaterialOfRandomSlot(m_composite), kind, Position(),
                    attacker->Agent() == ManagerGetFocusAgent() || Agent() == ManagerGetFocusAgent());
    if (kind == 0)
      PlaceHitGhost(source, 1);
  }
  // The text is for the player whose attack met the reaction, so it appears only when the source
  // is the focus agent. Kinds of 5 and above share the last entry: kind 7 shows text 480.
  if (source && source == ManagerGetFocusAgent()) {
    CArray<wchar_t> text;
    TextEncodeTo(&text, REACTION_TEXTS[kind < 5 ? kind : 5]);
    ShowEffectFloater(text.Ptr(), 0xffffff00, 9, 2);
  }
}

// Works on the bits that differ, so a repeated status does nothing and an unchanged bit does not
// restart its animation. Going from 0x1000 to 0x3000 leaves 0x2000 as the change and plays
// animation 10 alone.
void AvCharView::ApplyStatus(uint32_t status) {
  uint32_t old = m_dataVisible.m_status;
  if (status == old)
    return;
  uint32_t changed  = status ^ old;
  uint32_t reported = changed & CHAR_STATUS_REPORTED;
  if ((changed & CHAR_STATUS_LOOK3) && m_model) {
    if (status & CHAR_STATUS_LOOK3)
      ModelAddId(m_model, 3);
    else
      ModelRemoveId(m_model, 3);
  }
  // The status is the shown one from here on (the animations read it).
  m_dataVisible.m_status = status;
  if (changed & CHAR_STATUS_DEAD)
    SetDead(status);
  if (changed & 0x1000) {
    if (status & 0x1000) {
      PlayAnimation(14);
    } else {
      // The helper is given the view flags to change as well as choosing the animation, so it must
      // be called even when it answers that there is none to play.
      uint32_t next = AvCharLeaveStance(&m_viewFlags);
      if (next != AV_ANIM_NONE)
        PlayAnimation(next);
    }
  }
  if (changed & 0x2000)
    PlayAnimation(status & 0x2000 ? 10 : 11);
  if (changed & 0x4000)
    PlayAnimation(status & 0x4000 ? 8 : 9);
  if (changed & 0x7FFF0000) {
    ApplyHeldObject();
    ApplyWeaponReplacement();
  }
  if (changed & 0x8000)
    ApplyWeaponReplacement();
  if (changed & 0x200) {
    if (status & 0x200) {
      wchar_t name[3];
      FileIdToName(195371, name);
      LinkModel(6, 0, name, 1, 0);
    } else {
      UnlinkModel(6, 0);
    }
  }
  // Sent last, so a receiver that asks the view finds the new status already applied. The words
  // are the agent, the new reported bits and which of them changed.
  if (reported) {
    uint32_t words[3] = {Agent(), status & CHAR_STATUS_REPORTED, reported};
    FrameBroadcastMessage(AV_MSG_CHAR_STATUS, words, nullptr);
  }
}

// Called by ApplyStatus only when the dead bit flips, after the new status is stored. The first
// half, up to its return, is dying; the rest is coming back and undoes it.
void AvCharView::SetDead(uint32_t status) {
  if (status & CHAR_STATUS_DEAD) {
    // The rates go to 0 with the values, or the shown health and energy would start to move again
    // on a dead character.
    for (IAgentView::CharStat& s : m_dataVisible.m_stats)
      s.localValue = s.localRate = 0;
    if (m_allegiance != 1 && AvSelectGetManual() == Agent())
      AvSetManualTarget(0);
    UnlinkAllModels(false, 1);
    // Ends a running flash by hand. A flag left set would block HitFlash after the character comes
    // back.
    m_viewFlags &= ~AV_CHAR_VIEW_HIT_FLASH;
    if (m_model)
      ModelRemoveId(m_model, 8);
    // Only characters without a player id lose their weapons. Each hand is emptied with the other
    // passed on unchanged, and its composite slot (0 main, 1 off) is cleared to match.
    if (!m_playerId) {
      if (m_mainItem) {
        SetWeapons(0, m_offItem);
        ApplyHeldObject();
        if (m_composite)
          CompositeSetSlotItem(m_composite, 0, 0, 0);
      }
      if (m_offItem) {
        SetWeapons(m_mainItem, 0);
        ApplyHeldObject();
        if (m_composite)
          CompositeSetSlotItem(m_composite, 1, 0, 0);
      }
    }
    AvItemOwnerDrops(Agent());
    m_animFlags &= ~AV_CHAR_ANIM_HOLD;
    m_viewFlags |= AV_CHAR_VIEW_DEATH_DUE;
    if (CGhost* water = AvGhostFindWaterEffect(Agent()))
      AvGhostEnd(water, 0);
    ApplyHeldObject();
    return;
  }
  // Dying set the shown health to 0, so another value here means that the changes came in an
  // unexpected order. It is only logged; coming back continues.
  if (m_dataVisible.m_stats[AV_CHAR_STAT_HEALTH].Shown() != 0)
    LogMsg(2, "Health non-zero on resurrect (agent %u)", Agent());
  // Death emptied m_mainItem and m_offItem, so the items are asked for again from the character
  // client: value 0 is the main hand and value 1 the off hand.
  if (!m_playerId) {
    uint32_t mainItem = CharCliGetAgentValue(Agent(), 0), offItem = CharCliGetAgentValue(Agent(), 1);
    if (mainItem)
      Equip(0, mainItem);
    if (offItem) {
      // An off-hand item whose data has not been reported cannot be shown; it is logged and the
      // hand stays empty.
      if (AvItemData(offItem)) {
        SetWeapons(m_mainItem, offItem);
        if (m_composite)
          CompositeSetSlotItem(m_composite, 1, offItem, 0);
      } else {
        LogMsg(2, "(AgentId=%d) equipped unreported item #%d", (int)Agent(), (int)offItem);
      }
    }
  }
  // Both flags go before animation 34 is started below, so the view no longer counts as dead when
  // it plays.
  m_viewFlags &= ~((uint32_t)AV_CHAR_VIEW_DEAD | AV_CHAR_VIEW_DEATH_DUE);
  // The death took the players' marker of these missions off (link kind 2).
  if (m_playerId && (AvMapGetMissionType() == 3 || AvMapGetMissionType() == 19)) {
    wchar_t name[3];
    FileIdToName(MISSION_MARKER, name);
    LinkModel(2, 0, name, 1, 1);
  }
  SetGroundAligned(false);
  if (m_shadow)
    AvShadowFade(m_shadow, 0);
  PlayAnimation(34);
  if (Agent() == ManagerGetFocusAgent())
    FrameBroadcastMessage(AV_MSG_FOCUS_RAISED, nullptr, nullptr);
  AvSelectRefresh(Agent());
  ApplyHeldObject();
}
