// The agent doll's rules (gmagentdoll.h).
#include "base/rtl/log.h"
#include "ov/ui/game/gmagentdoll.h"
#include "ov/ui/game/gmitemhelpers.h"

// Decides what the agent doll shows and accepts. One function turns character and mission bits
// into four display flags, one answers whether a drag may be dropped, and one picks the figure to
// draw. All three work from their arguments alone, so their order doesn't matter.
uint32_t GmAgentDollDisplayFlags(bool controlled, uint32_t mapKind, uint32_t characterFlags, uint32_t missionFlags,
                                 bool overrideTabard) {
  uint32_t flags = 0;
  if (controlled && mapKind <= 1) {
    // The character's hide bits: towns use the odd ones, game maps the even.
    const uint32_t shift = mapKind == 0 ? 1 : 0;
    // A set hide bit drops its display flag: characterFlags 0x8 with mapKind 0 is hit at bit 1 (2
    // * 1 + 1 = 3), leaving 0xD.
    for (uint32_t bit = 0; bit < 4; ++bit)
      if (!(characterFlags & (1u << (2 * bit + shift))))
        flags |= 1u << bit;
    if (mapKind == 1 && (missionFlags & 0x40000) && !(missionFlags & 0x40000000))
      flags |= 0xC;
  }
  if (overrideTabard)
    flags = (flags & ~1u) | 0xC;
  return flags;
}

uint32_t GmAgentDollDropAnswer(const GmAgentDollDrag& drag) {
  if (drag.kind == DOLL_DRAG_STORAGE_GOLD)
    return drag.controlled && drag.withdrawMax ? (uint32_t)DOLL_DROP_GOLD : 0u;
  if (drag.kind != DOLL_DRAG_ITEM || !drag.hasInventory || !drag.equippable)
    return 0;
  // The mask comes with the item's data from the server.
  if (drag.equipMask & ~EQUIP_MASK_ALL) {
    LogMsg(1, "Agent doll: equipment mask 0x%x refused", drag.equipMask);
    return 0;
  }
  return !GmItemCanEquip(drag.equipMask) || !drag.hero ? (uint32_t)DOLL_DROP_EQUIP : 0u;
}

GmAgentDollFigure GmAgentDollFigureOf(const GmAgentDollAgent& agent) {
  if (agent.controlled)
    return DOLL_FIGURE_PLAYER;
  if (agent.fixedAppearance)
    return DOLL_FIGURE_APPEARANCE;
  // An active hero is settled here; without hero data it never falls through to pet or model.
  if (agent.activeHero) {
    if (!agent.heroData)
      LogMsg(1, "Agent doll: an active hero without hero data shows nothing");
    return agent.heroData ? DOLL_FIGURE_HERO : DOLL_FIGURE_NONE;
  }
  if (agent.pet)
    return DOLL_FIGURE_PET;
  return agent.model ? DOLL_FIGURE_MODEL : DOLL_FIGURE_NONE;
}
