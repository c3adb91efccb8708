#pragma once
// Moving items, shared by the game view, the inventory windows and the
// agent dolls: the agent that owns an inventory, equipment masks, and a
// request to put an item somewhere turned into the item or character
// client's request. The items, stacks and heroes named come from the
// servers and may change under a drag or an open dialog: a request naming
// one that is gone is logged and refused.

#include <cstdint>

#include "engine/frame/frame.h"

enum : uint32_t {
  EQUIP_MASK_ALL    = 0x1FF,  // equipment slots 0 to 8
  ITEM_SOUND_EQUIP  = 91608,
  ITEM_SOUND_MOVE   = 91625,
  ITEM_SLOT_ANY     = 255,  // a bag's first free slot
};

// True when the mask has any of the equipment slots 2 to 8.
bool     GmItemCanEquip(uint32_t equipMask);
// True when the mask has equipment slot 0 or 1.
bool     GmItemUsesFirstSlots(uint32_t equipMask);
// The agent whose inventory it is (the controlled agent for the player's
// own, an active hero's agent), 0 for none.
uint32_t GmItemGetInventoryAgent(uint32_t inventory);
// The inventory of the controlled agent or of an active hero, 0 for none.
uint32_t GmItemGetAgentBag(uint32_t agent);
// Equips an item on the controlled agent or an active hero; false (logged)
// for any other agent.
bool     GmItemEquip(uint32_t item, uint32_t agent);
// Puts an equipped item of the controlled agent or an active hero into a
// bag slot (-1: the first with room); false (logged) for any other agent.
bool     GmItemUnequip(uint32_t agent, uint32_t equipSlot, int32_t bagSlot, uint32_t slot);
// Moves a quantity of an item to a bag and slot (ITEM_SLOT_ANY: any): a bag
// as a bag (not while it holds items), a whole stack, a part of one, or an
// equipped item whole out of its slot.
void     GmItemMove(uint32_t item, uint32_t bag, uint32_t slot, uint32_t quantity);

// The split dialog's count: a typed number (base 0: decimal, 0x hex, 0
// octal) above the stack keeps the count; a spinner step is taken only
// within 1 and the stack.
uint32_t GmItemSplitTyped(const wchar_t* text, uint32_t count, uint32_t maximum);
uint32_t GmItemSplitSpin(uint32_t count, int32_t delta, uint32_t maximum);

// ---- the item split dialog (form "GmItemSplit") ----

enum : uint32_t {
  ITEM_SPLIT_MSG_GET_TARGET = 70,  // result: GmItemSplitTarget
  ITEM_SPLIT_MSG_SET_TARGET = 71,  // data: const GmItemSplitTarget*
  ITEM_SPLIT_NOTIFY_OK      = 6,   // data: const GmItemSplitResult*
};
// The create parameter: the item and the OK button's and the prompt's
// coded texts.
struct GmItemSplitParam {
  uint32_t       item;
  const wchar_t* okText;
  const wchar_t* prompt;
};
// Where the split part goes, kept for the dialog's owner.
struct GmItemSplitTarget {
  uint32_t bag, slot;
};
struct GmItemSplitResult {
  uint32_t item, count;
};
// The dialog: a count between 1 and the stack, typed or spun, Max and
// Cancel. OK tells the parent the item and the count, unless the stack has
// shrunk below it or the item is gone meanwhile (logged; the dialog
// closes); the item leaving its bag (UI_MSG_ITEM_REMOVED) closes it and a
// change of its data (UI_MSG_ITEM_CHANGED) reads the stack again.
int GmItemSplitProc(const FrameMsgHdr* hdr, void* data, void* result);
