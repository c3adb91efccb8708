// The core action menu's rules on gathered facts: which world actions fit
// an agent, in which order, and its default.
#include "ov/ui/game/gmcoreaction.h"

namespace {

// Decides from gathered facts alone which actions a target offers. A bit mask collects the fitting
// world actions, the default is worked out separately, and the list puts the default first, the
// rest in this fixed order and announce last. Nothing is stored between calls.
constexpr uint32_t kDisplayOrder[GM_WORLD_ACTIONS] = {0, 3, 5, 1, 2, 4};

bool IsCharacter(const GmCoreActionFacts& f) { return f.kind == GM_CORE_ACTION_KIND_CHAR; }
bool IsDead(const GmCoreActionFacts& f) { return (f.charFlags & GM_CORE_ACTION_DEAD) != 0; }
bool KnownAllegiance(uint32_t a) { return a >= 1 && a <= 6; }
bool Hostile(uint32_t a) { return a == 2 || a == 3; }
// Allegiance 6 is in neither group; the rules handle it on its own.
bool Friendly(uint32_t a) { return a == 1 || a == 4 || a == 5; }

// The world actions (bit w) that fit the target.
uint32_t WorldMask(const GmCoreActionFacts& f) {
  // Going there fits any target, so bit 1 is set from the start.
  uint32_t mask = 1u << 1;
  if (!IsCharacter(f)) {
    if (f.kind == GM_CORE_ACTION_KIND_GADGET)
      mask |= 1u << 5;
    else if (f.kind == GM_CORE_ACTION_KIND_ITEM)
      mask |= 1u << 3;
    return mask;
  }
  // A dead character or one of unknown allegiance loses actions 0 and 2 but can still be offered
  // trade.
  const bool living = !IsDead(f) && KnownAllegiance(f.allegiance);
  if (living && Hostile(f.allegiance) && f.canAttack)
    mask |= 1u << 0;
  if (living && (f.allegiance == 6 || (Friendly(f.allegiance) && f.outpost && f.recruitable)))
    mask |= 1u << 2;
  // Any player but an enemy can be asked to trade.
  if (f.playerId && f.allegiance != 3)
    mask |= 1u << 4;
  return mask;
}

}  // namespace

bool GmCoreActionCanAttackOf(bool hasItem, uint32_t itemFlags, bool holdsBundle) {
  return hasItem && !holdsBundle && (itemFlags & GM_CORE_ACTION_WEAPON_FLAG) != 0;
}

uint32_t GmCoreActionDefaultOf(const GmCoreActionFacts& f) {
  if (f.kind == GM_CORE_ACTION_KIND_GADGET)
    return 5;
  if (f.kind == GM_CORE_ACTION_KIND_ITEM)
    return 3;
  if (!IsCharacter(f))
    return GM_CORE_ACTION_NONE;
  // Tested before the allegiance, so a corpse of unknown allegiance still gives 1 and not none.
  if (IsDead(f))
    return 1;
  if (!KnownAllegiance(f.allegiance))
    return GM_CORE_ACTION_NONE;
  if (Hostile(f.allegiance))
    return f.canAttack ? 0 : 1;
  if (f.allegiance == 6)
    return 2;
  return f.outpost && f.recruitable ? 2 : 1;
}

uint32_t GmCoreActionBuildList(const GmCoreActionFacts& f, uint32_t out[GM_CORE_ACTIONS]) {
  uint32_t count = 0;
  if (!f.known || f.observer)
    return 0;
  if (!f.isControlled && !f.controlledDead) {
    uint32_t       mask = WorldMask(f);
    const uint32_t d    = GmCoreActionDefaultOf(f);
    // The range test comes first because "none" is 6, which is no world action.
    if (d < GM_WORLD_ACTIONS && (mask & (1u << d))) {
      out[count++] = GM_CORE_ACTION_WORLD_FIRST + d;
      // Cleared so that the loop does not list the default twice.
      mask &= ~(1u << d);
    }
    // A recruitable player of allegiance 1 in an outpost has bits 1, 2 and 4. Default 2 gives 26
    // first, then this loop adds 25 and 28.
    for (uint32_t w : kDisplayOrder)
      if (mask & (1u << w))
        out[count++] = GM_CORE_ACTION_WORLD_FIRST + w;
  }
  // Reached for the own agent and while the controlled agent is dead too, so those lists hold this
  // entry alone.
  out[count++] = GM_CORE_ACTION_ANNOUNCE;
  return count;
}

uint32_t GmCoreActionText(uint32_t action, bool livingCharacter) {
  switch (action) {
    case GM_CORE_ACTION_ANNOUNCE:
      return 38888;
    case GM_CORE_ACTION_WORLD_FIRST + 0:
      return 38887;
    case GM_CORE_ACTION_WORLD_FIRST + 1:
      return livingCharacter ? 38890 : 38891;
    case GM_CORE_ACTION_WORLD_FIRST + 2:
      return 38892;
    case GM_CORE_ACTION_WORLD_FIRST + 3:
      return 38893;
    case GM_CORE_ACTION_WORLD_FIRST + 4:
      return 38894;
    case GM_CORE_ACTION_WORLD_FIRST + 5:
      return 38895;
    default:
      return 0;
  }
}
