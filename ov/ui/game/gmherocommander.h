#pragma once
// The hero commander slots: which of the seven commander windows each of
// the player's heroes in the party uses, and its roster index (its place
// among the player's heroes, which numbers its button and hot key). The
// records live in the game UI context, sorted by hero id. Game thread only.
#include <cstdint>

#include "ov/ui/game/gmapi.h"

enum : uint32_t {
  UI_MSG_HERO_COMMANDER_OPEN   = 0x10000198,  // {hero id}
  UI_MSG_HERO_ROSTER_INDEX     = 0x10000184,  // {agent id}
};

GmHeroCommander* GmHeroCommanderFind(uint32_t hero);
// The record of the hero in a slot; null for a free slot or one past 6.
GmHeroCommander* GmHeroCommanderGetBySlot(uint32_t slot);
// The next record in slot order from the cursor (moved past its slot);
// null when no occupied slot remains. Start with cursor 0.
GmHeroCommander* GmHeroCommanderEnum(uint32_t* cursor);
// The hero's record, made in the lowest free slot when missing; null when
// all seven slots are taken (logged).
GmHeroCommander* GmHeroCommanderGetSlot(uint32_t hero);
// Gets or makes the record and sets its roster index from the party (none
// when the party's list lacks the hero, logged).
GmHeroCommander* GmHeroCommanderAdd(uint32_t hero);
// Brings the records in line with the party's list; the heroes whose slot
// window was shown are asked to reopen.
void GmHeroCommanderSync();
// Drops the hero's record; the heroes after it move up one roster place.
void GmHeroCommanderRemove(uint32_t hero);
// The window preference of a slot (51..53, 94..97).
uint32_t GmHeroCommanderSlotPref(uint32_t slot);
