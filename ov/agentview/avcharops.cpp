// The character client's operations that queue actions and effects on the
// character views: filled into the agent view's operations table while the
// character views run, given back to their absent forms when they stop.
#include "engine/agent/avcharops.h"

#include <cmath>

#include "base/rtl/exe/file.h"

#include "ov/agentview/avchar.h"
#include "ov/agentview/avcharaction.h"
#include "ov/agentview/avint.h"

namespace {

// Turns the operations table's calls, which name a character by agent number, into calls on its
// view or on the functions that queue by agent. Handlers that need the view look it up on each
// call and, except for StatFraction, do nothing when there is none. AvCharOpsFill puts the
// handlers into the shared table, and AvCharOpsRestore puts the absent forms back into the same
// fields, so the two must be changed together.
AvCharView* View(uint32_t agent) { return AvCharViewFind(agent); }

// Agent value 4: an attack on the source agent.
void Attack(uint32_t agent, uint32_t source, uint32_t) {
  // The unnamed last argument belongs to the table's signature and is not used here.
  if (AvCharView* v = View(agent))
    v->QueueAttack(source, 0);
}
// The number becomes a bool: any value but 0 switches the aura on.
void Aura(uint32_t agent, uint32_t aura, uint32_t on) { AvCharQueueAura(agent, aura, on != 0); }
// Kinds 16, 17 and 18: damage, a heavy hit, a change without a number.
void HealthChange(uint32_t agent, uint32_t source, float amount, uint32_t value, uint32_t flags) {
  // Compares the whole value and does not test bits: 1 and 2 pass through, while 3, like every
  // other value, becomes 0.
  AvCharQueueDamage(agent, source, amount, value, flags == 1 ? 1 : flags == 2 ? 2 : 0);
}
void StatChangeRate(uint32_t agent, uint32_t stat, float rate) { AvCharQueueStatRegeneration(agent, stat, rate); }
void StatChange(uint32_t agent, uint32_t source, uint32_t stat, float amount, uint32_t value, uint32_t flags) {
  AvCharQueueStatChange(agent, source, stat, amount, value, flags);
}
void Energy(uint32_t agent, uint32_t stat, float amount) { AvCharQueueEnergy(agent, stat, amount); }
void StatRate(uint32_t agent, uint32_t stat, float value, float rate) { AvCharQueueStatValue(agent, stat, value, rate); }
void StatusFlags(uint32_t agent, uint32_t flags) { AvCharQueueStatus(agent, flags, false); }
// Shares one queue function with StatusFlags; the bool is all that tells the two status words
// apart.
void StatusFlags2(uint32_t agent, uint32_t flags) { AvCharQueueStatus(agent, flags, true); }
void StatMaximum(uint32_t agent, uint32_t stat, uint32_t maximum) { AvCharQueueStatMaximum(agent, stat, maximum); }
// A stat set outright (a resurrection's full health): the view's record and
// its shown copy at once, else the record kept by index.
void StatFraction(uint32_t agent, uint32_t stat, float fraction) {
  // One call takes one path only: when a view exists, the index function is not called from here.
  if (AvCharView* v = View(agent))
    v->SetStatFraction(stat, fraction);
  else
    AvCharIndexSetStatFraction(agent, stat, fraction);
}
void Level(uint32_t agent, uint32_t level) { AvCharQueueLevel(agent, level); }
// Goes to the index function, where Level goes to the queue; the two operations are not
// interchangeable.
void SetLevel(uint32_t agent, uint32_t level) { AvCharIndexSetLevel(agent, level); }
void Emote(uint32_t agent, uint32_t key, uint32_t variant, uint32_t flags) {
  // QueueEmote takes the flags before the variant, the reverse of this operation's order. Both are
  // uint32_t, so the compiler would not notice a swap.
  if (AvCharView* v = View(agent))
    v->QueueEmote(ACT_EMOTE, key, flags, variant);
}
void ProfessionEmote(uint32_t agent, uint32_t key, uint32_t ghost) {
  // The ghost value travels in the argument where Emote passes its flags, and the variant stays 0.
  if (AvCharView* v = View(agent))
    v->QueueEmote(ACT_PROFESSION_EMOTE, key, ghost, 0);
}
void KeyEmoteCounted(uint32_t agent, uint32_t key, uint32_t count) {
  // The count takes the same argument as the level in KeyEmoteLevel, so the action constant is
  // what separates the two.
  if (AvCharView* v = View(agent))
    v->QueueEmote(ACT_KEY_EMOTE_COUNT, key, count, 0);
}
void KeyEmoteLevel(uint32_t agent, uint32_t key, uint32_t level) {
  if (AvCharView* v = View(agent))
    v->QueueEmote(ACT_KEY_EMOTE_LEVEL, key, level, 0);
}
// The agent event: a projectile to the point in a flight time, of an
// effect, with the key its arrival releases.
void Projectile(uint32_t agent, const PathPoint& point, float flight, uint32_t effect, uint32_t key, uint32_t) {
  // The key moves to the front and the point is split into x, y and map. The unnamed last argument
  // is dropped.
  if (AvCharView* v = View(agent))
    v->QueueProjectile(key, flight, effect, point.x, point.y, point.map);
}
void WaitForArrival(uint32_t agent, uint32_t key, uint32_t value) {
  if (AvCharView* v = View(agent))
    v->QueueArrivalWait(key, value);
}
void Equip(uint32_t agent, uint32_t slot, uint32_t item) {
  // Without a view the request ends here; nothing is stored for a view created later.
  if (AvCharView* v = View(agent))
    v->QueueEquip(slot, item);
}
void Unequip(uint32_t agent, uint32_t slot) {
  if (AvCharView* v = View(agent))
    v->QueueUnequip(slot);
}
void RebuildAppearance(uint32_t agent) { AvCharRebuildAppearance(agent); }
// Speech (kind 4) moves the mouth; other kinds only sound.
void PlayVoice(uint32_t agent, uint32_t fileId, uint32_t kind) {
  AvCharView* v = View(agent);
  // File id 0 stands for no voice, so it leaves before a name is built.
  if (!v || !fileId)
    return;
  // The name lives in this local buffer, so the pointer handed to the view is valid only until
  // this function returns.
  wchar_t name[3];
  FileIdToName(fileId, name);
  v->PlayVoice(name, kind == 4 ? 0x10000u : 0u);
}

}  // namespace

// The handlers find their view when called, not now, so no view has to exist when the table is
// filled.
void AvCharOpsFill() {
  AvCharViewOps* ops   = AvCharViewOpsFill();
  ops->AgentValue4     = Attack;
  ops->Aura            = Aura;
  ops->HealthChange    = HealthChange;
  ops->StatChangeRate  = StatChangeRate;
  ops->StatChange      = StatChange;
  ops->Energy          = Energy;
  ops->StatRate        = StatRate;
  ops->StatusFlags     = StatusFlags;
  ops->StatusFlags2    = StatusFlags2;
  ops->StatMaximum     = StatMaximum;
  ops->StatFraction    = StatFraction;
  ops->Level           = Level;
  ops->SetLevel        = SetLevel;
  ops->Emote           = Emote;
  ops->ProfessionEmote = ProfessionEmote;
  // This field and the next end in Ghost although their handlers' names do not; AvCharOpsRestore
  // uses the field names.
  ops->KeyEmoteCountedGhost = KeyEmoteCounted;
  ops->KeyEmoteLevelGhost   = KeyEmoteLevel;
  ops->Projectile      = Projectile;
  ops->WaitForArrival  = WaitForArrival;
  ops->Equip           = Equip;
  ops->Unequip         = Unequip;
  ops->RebuildAppearance = RebuildAppearance;
  ops->PlayVoice         = PlayVoice;
}

// Copies field by field, so a table entry that AvCharOpsFill does not set keeps its value. Running
// it twice gives the same table.
void AvCharOpsRestore() {
  AvCharViewOps*       ops    = AvCharViewOpsFill();
  const AvCharViewOps* absent = AvCharViewOpsAbsent();
  // These 23 copies match the 23 assignments in AvCharOpsFill one for one. A field left out would
  // keep sending calls to its handler above after the views have stopped.
  ops->AgentValue4          = absent->AgentValue4;
  ops->Aura                 = absent->Aura;
  ops->HealthChange         = absent->HealthChange;
  ops->StatChangeRate       = absent->StatChangeRate;
  ops->StatChange           = absent->StatChange;
  ops->Energy               = absent->Energy;
  ops->StatRate             = absent->StatRate;
  ops->StatusFlags          = absent->StatusFlags;
  ops->StatusFlags2         = absent->StatusFlags2;
  ops->StatMaximum          = absent->StatMaximum;
  ops->StatFraction         = absent->StatFraction;
  ops->Level                = absent->Level;
  ops->SetLevel             = absent->SetLevel;
  ops->Emote                = absent->Emote;
  ops->ProfessionEmote      = absent->ProfessionEmote;
  ops->KeyEmoteCountedGhost = absent->KeyEmoteCountedGhost;
  ops->KeyEmoteLevelGhost   = absent->KeyEmoteLevelGhost;
  ops->Projectile           = absent->Projectile;
  ops->WaitForArrival       = absent->WaitForArrival;
  ops->Equip                = absent->Equip;
  ops->Unequip              = absent->Unequip;
  ops->RebuildAppearance    = absent->RebuildAppearance;
  ops->PlayVoice            = absent->PlayVoice;
}
