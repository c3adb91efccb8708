#pragma once
// What the UI windows that show a player character outside the world share:
// applying an equipment change to the character's composite, with the idle
// stance that fits the weapon held, and a rig of two directional lights
// under which such models are drawn.
#include <cstdint>

#include "engine/agent/agent.h"
#include "engine/model/model.h"

enum : uint32_t {
  UI_CHAR_HIDE_HEAD = 1,       // slot 4 is shown empty
  UI_CHAR_STANCE_ALT = 2,      // the stance sequence gets flags 18 instead of 16
  UI_CHAR_HIDE_SLOT7 = 4,
  UI_CHAR_HIDE_SLOT8 = 8,
  UI_CHAR_NO_ITEM_TYPE = 46,   // the item type that stands for no item
  UI_CHAR_STANCE_ENTRIES = 12,
  UI_CHAR_STANCE_BASE = 0x8985FC25,
  UI_CHAR_STANCE_NONE = 0x33E46F23,  // asked for by the entries after the letters
};

// Applies the change of one slot: items and colours (or none) per slot.
void UiCharModelSetSlot(HCompositePlayer composite, HModel model, const uint32_t* itemIds, const uint32_t* colors,
                        uint32_t slot, uint32_t flags);
// Chooses the idle stance of the item (0: none) on the model.
void UiCharModelSetStance(HModel model, uint32_t itemId, bool alternate);
// The stance letters tried for an item type, zero padded.
const char* UiCharModelStanceList(uint32_t itemType);
// The action id of a stance list entry (0: the no-stance action).
uint32_t    UiCharModelStanceAction(char letter);

void UiCharLightsAcquire();
void UiCharLightsApply(uint32_t count, const HGrModel* models);
void UiCharLightsRelease();
// Users of the rig.
uint32_t UiCharLightsGetRefCount();
