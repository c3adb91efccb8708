#pragma once
// The records through which a character view replays the server's events
// in step with its animations: queued actions (attacks, casts, emotes,
// equipment, waits for a hit or a release) and the effects bound to them
// (damage, stats, status, auras, effect models), with their codes.
#include <cstdint>

namespace IAgentView {

// An intrusive, doubly linked list: each record carries one link a list.
struct ActList;
struct ActLink {
  ActLink* prev = nullptr;
  ActLink* next = nullptr;
  ActList* list = nullptr;
  void*    item = nullptr;
};
struct ActList {
  ActLink* head  = nullptr;
  ActLink* tail  = nullptr;
  uint32_t count = 0;
  void     Append(ActLink* link, void* item);
  void     Remove(ActLink* link);
  bool     Empty() const { return head == nullptr; }
};

struct ActionChar {
  uint32_t code  = 0;
  uint32_t agent = 0;
  double   time  = 0;  // the agent-view clock when queued
  ActLink  queueLink, sequenceLink, triggerLink;
  ActList  effects;  // EffectChar records bound to the action
  union Word {
    uint32_t u;
    float    f;
  } payload[6] = {};
  void (*function)() = nullptr;  // code 16
};

struct EffectChar {
  uint32_t    code  = 0;
  uint32_t    agent = 0;
  ActionChar* owner = nullptr;
  ActLink     queueLink, effectLink;
  ActionChar::Word payload[6] = {};
};

}  // namespace IAgentView

// Action codes.
enum : uint32_t {
  ACT_HIT_WAIT = 0, ACT_RELEASE_WAIT = 1, ACT_CANCEL_ATTACK = 2, ACT_ATTACK = 3, ACT_EMOTE = 5,
  ACT_PROFESSION_EMOTE = 6, ACT_KEY_EMOTE_COUNT = 7, ACT_KEY_EMOTE_LEVEL = 8, ACT_EQUIP = 9,
  ACT_PROJECTILE = 11, ACT_ARRIVAL_WAIT = 12, ACT_PICK_UP = 13, ACT_COMPOSITE_REFRESH = 15,
  ACT_DEFERRED_CALL = 16, ACT_HIT_WAIT2 = 17, ACT_RELEASE_WAIT2 = 18, ACT_CANCEL_SKILL = 19,
  ACT_SKILL_USE = 21, ACT_SKILL_END_WAIT = 22, ACT_INTERRUPT = 23, ACT_NEXT_ACTIVATION = 24,
  ACT_SKILL_ACTIVATION = 25, ACT_UNEQUIP = 27,
};

// Trigger codes of the character views.
enum : uint32_t {
  CT_LEAVE_COMBAT = 1, CT_ATTACH_KIND0 = 2, CT_ANIMATION_END = 3, CT_ATTACK_START = 4, CT_CAST_START = 5,
  CT_RELEASE = 6, CT_RELEASE_REACTION = 7, CT_HIT = 8, CT_FIDGET = 9, CT_FOOTSTEP = 10, CT_HIT_FLASH_END = 13,
  CT_ARRIVAL = 14, CT_PICK_UP = 16, CT_WEAPON_SOUND = 18, CT_TIMED_EFFECT_END = 19, CT_UNLINK = 21,
};

// Effect codes.
enum : uint32_t {
  EFF_AURA = 0, EFF_SHAKE = 1, EFF_DAMAGE = 2, EFF_MARKER = 3, EFF_NUMBER_TEXT = 4, EFF_KIND_TEXT = 5,
  EFF_LEVEL = 6, EFF_COMBAT_REACTION = 7, EFF_ALLEGIANCE = 8, EFF_MODEL = 9, EFF_GROUND = 10,
  EFF_STAT_CHANGE = 11, EFF_STAT_VALUE = 12, EFF_FLOATER = 13, EFF_STAT_MAXIMUM = 14, EFF_STAT_REGEN = 15,
  EFF_ENERGY = 16, EFF_STATUS = 17, EFF_STATUS2 = 18, EFF_TIMED = 19,
};

// View bits of the actions and effects.
enum : uint32_t {
  AV_CHAR_ANIM_HOLD        = 0x400,  // an action waits on the sideline
  AV_CHAR_VIEW_HIT_FLASH   = 0x2000,
  AV_CHAR_VIEW_DEATH_DUE   = 0x10000,
  AV_CHAR_VIEW_REPEAT_EMOTE = 0x100000,
};

// UI messages of the actions and effects.
enum : uint32_t {
  AV_MSG_DAMAGE_NUMBER  = 0x1000000B,  // {-points, skill}
  AV_MSG_MARKER         = 0x1000000A,  // {agent, value}
  AV_MSG_INVISIBLE_HIT  = 0x1000001F,  // {colour, 1}
  AV_MSG_SKILL_RELEASE  = 0x10000024,  // {agent, skill}
  AV_MSG_SKILL_INTERRUPT = 0x10000026,  // {agent, skill}
  AV_MSG_SKILL_START    = 0x10000027,  // {agent, skill, hit or activation, length}
  AV_MSG_SHAKE          = 0x10000072,  // {16.0, 0.25, agent}
  AV_MSG_FOCUS_DIED     = 0x1000008B,
  AV_MSG_FOCUS_RAISED   = 0x1000008C,
};

// The action order of every character view: its oldest action queued
// more than 5 s ago, with the clock past 30 s.
uint32_t AvCharActionOrderCount();
// Actions and effects alive (the pools' counts), for the tests.
uint32_t AvCharActionsAlive();
uint32_t AvCharEffectsAlive();
// The pending activation time shared by every view (+infinity unset).
float    AvCharPendingActivation();

// Effects of an agent index: the character's record changes now, its view
// (when it has one) shows the change when the effect plays. Ids past their
// tables, stat indices above 1 and values that are not finite are refused,
// logged.
void AvCharQueueAura(uint32_t agent, uint32_t aura, bool on);
void AvCharQueueShake(uint32_t agent);
// amount: a fraction of the maximum, never positive (a positive amount is
// taken as 0, logged); flags bit 0 heavy, bit 1 no number and no change.
void AvCharQueueDamage(uint32_t agent, uint32_t source, float amount, uint32_t value, uint32_t flags);
void AvCharQueueMarker(uint32_t agent, uint32_t value);
void AvCharQueueText(uint32_t agent, uint32_t kind, uint32_t value, bool withKind);
void AvCharQueueLevel(uint32_t agent, uint32_t level);
void AvCharQueueCombatReaction(uint32_t agent, uint32_t source, uint32_t kind);
void AvCharQueueAllegiance(uint32_t agent, uint32_t value);
void AvCharQueueEffectModel(uint32_t agent, uint32_t target, uint32_t effect);
void AvCharQueueGroundEffect(uint32_t value, uint32_t effect, float x, float y, uint32_t plane, uint32_t seconds,
                             uint32_t tint);
void AvCharQueueStatChange(uint32_t agent, uint32_t source, uint32_t stat, float amount, uint32_t value,
                           uint32_t flags);
void AvCharQueueStatValue(uint32_t agent, uint32_t stat, float value, float rate);
void AvCharQueueFloater(uint32_t agent, uint32_t value);
void AvCharQueueStatMaximum(uint32_t agent, uint32_t stat, uint32_t maximum);
void AvCharQueueStatRegeneration(uint32_t agent, uint32_t stat, float rate);
void AvCharQueueEnergy(uint32_t agent, uint32_t stat, float amount);
// second: the second status message (the stats are cleared only when the
// dead bit turns on).
void AvCharQueueStatus(uint32_t agent, uint32_t status, bool second);
void AvCharQueueTimed(uint32_t agent, float seconds);
