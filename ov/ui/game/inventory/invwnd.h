#pragma once
// The inventory windows' frames: the inventory slot, the bag pane, the
// inventory window with its bags bar and trash, and the salvage window.
// The game view's procedures of its dialogs are in gmwindows.h.

#include <cstdint>

#include "engine/frame/frame.h"
#include "ov/ui/game/inventory/inventory.h"

// ---- the inventory slot (an item image with the slot in front) ----
enum : uint32_t {
  INV_SLOT_MSG_DRAG = 77,        // data: const InvSlotDrag*
  INV_SLOT_MSG_BACKGROUND = 78,  // data: the kind itself
  INV_SLOT_MSG_EQUIP_MASK = 79,  // data: the mask itself
  INV_SLOT_MSG_FLAGS = 80,       // data: the flags themselves
  INV_SLOT_MSG_KEY = 81,         // data: the key label itself (0: none)
  INV_SLOT_MSG_ITEM = 82,        // data: the item id itself
  INV_SLOT_MSG_BUSY = 83,        // data: the mark itself
};
struct InvSlotDrag {
  uint32_t   kind;
  HGrTexture texture;  // may be none
};
enum : uint32_t {
  INV_SLOT_NOTIFY_PAGE = 6,      // data: the drag's record {item, page}
  INV_SLOT_NOTIFY_CLICK = 7,     // data: the point
  INV_SLOT_NOTIFY_DOUBLE = 8,    // data: the point
  INV_SLOT_NOTIFY_HOVER = 9,     // value: the slot's item
  INV_SLOT_NOTIFY_MOVE = 10,     // data: const uint32_t[2] {item, split}
  INV_SLOT_NOTIFY_EQUIP = 11,    // value: the item
  INV_SLOT_NOTIFY_DRAG_END = 12,
};
// Broadcasts of the slot (carried out by the game view).
enum : uint32_t {
  UI_MSG_INV_SALVAGE_TARGET = 0x10000100,  // {target, kit}
  UI_MSG_INV_DYE_TARGET = 0x10000190,      // {dye, target}
  UI_MSG_INV_EQUIP_AGENT = 0x1000019C,     // result: the agent
  UI_MSG_INV_EQUIP_ITEM = 0x1000019D,      // {item, agent}
  UI_MSG_INV_MOVE_ITEM = 0x1000019E,       // {item, bag slot, position, ask quantity}
  UI_MSG_INV_UPGRADE_REQUEST = 0x100001A1, // {kind, target, component}
};
int InvSlotProc(const FrameMsgHdr* hdr, void* data, void* result);
// Begins the drag of an item from `source` (kind 6 for a bag item, else 5;
// its image 39 x 48 under the mouse); false for an item the client lacks.
bool InvBeginItemDrag(FrameId source, uint32_t item);
// Draws an image of the slots' shared background list (while a slot lives).
void InvSlotDrawImage(FrameId frame, const MathRect& rect, uint32_t image);

// ---- the bag pane; create parameter: the bag slot ----
enum : uint32_t {
  INV_BAG_STYLE_NO_BORDER = 0x1000,
  INV_BAG_STYLE_WIDE = 0x2000,
  INV_BAG_STYLE_CONTINUOUS = 0x4000,
};
enum : uint32_t {
  INV_BAG_MSG_DROP = 70,  // data: const uint32_t[2] {item, split}
  INV_BAG_NOTIFY_DRAG_END = 6,
  INV_BAG_NOTIFY_RESIZED = 7,
};
int InvBagProc(const FrameMsgHdr* hdr, void* data, void* result);
// The facts the rules read of an item (inventory.h) from the item client.
InvItemFacts InvItemFactsOf(uint32_t item);
// Whether the player's inventory has a bag in the bag slot (with or without
// a bag item: a backpack may have none).
bool InvBagExists(uint32_t bagSlot);

// ---- the inventory window's parts ----
enum : uint32_t {
  INV_WND_CHILD_BAGS = 6,
  INV_WND_CHILD_EQUIPMENT = 7,
  INV_WND_CHILD_GROUP = 8,
  INV_WND_CHILD_ROSTER = 9,
  INV_WND_MSG_AGGREGATE_CREATED = 70,
  INV_WND_MSG_AGGREGATE_DESTROYED = 71,
  INV_WND_MSG_OPEN = 72,    // data: the bag slot itself
  INV_WND_MSG_TOGGLE = 73,  // data: the bag slot itself
  INV_WND_NOTIFY_OPENED = 6,
  INV_WND_NOTIFY_CLOSE_AGGREGATE = 7,
  INV_WND_NOTIFY_AGGREGATE = 8,  // data: bool* the answer
  INV_WND_NOTIFY_EQUIP_SET = 9,
  INV_WND_NOTIFY_PVP_ITEM = 10,
  INV_PREF_OPEN_BAG = 9,
};
int InvBagsProc(const FrameMsgHdr* hdr, void* data, void* result);
int InvTrashProc(const FrameMsgHdr* hdr, void* data, void* result);
// The equipment panel ("Inventory-Equipment"): message 70 {agent} shows a
// character; notification 6 opens the weapon-set dialog. Its visibility
// toggles take their index (0 cape, 1 helm, 2 and 3 costumes).
int InvEquipmentProc(const FrameMsgHdr* hdr, void* data, void* result);
int InvVisibilityStatusProc(const FrameMsgHdr* hdr, void* data, void* result);

// ---- the salvage window's parts ----
// The option list (notification 8 {option} when an option is pressed), the
// materials icon and an option (create parameter: its item, 0 none).
int InvSalvageListProc(const FrameMsgHdr* hdr, void* data, void* result);
int InvSalvageIconProc(const FrameMsgHdr* hdr, void* data, void* result);
int InvSalvageOptionProc(const FrameMsgHdr* hdr, void* data, void* result);
// The aggregate window's page: the basic bags' panes stacked.
int InvAggregateListProc(const FrameMsgHdr* hdr, void* data, void* result);

// ---- the account storage window's parts ----
// The page control (create parameter: the extra tab) and its tabs: a drop
// on a tab moves the item into that tab's page.
int InvAccountPagesProc(const FrameMsgHdr* hdr, void* data, void* result);
int InvAccountTabProc(const FrameMsgHdr* hdr, void* data, void* result);

// ---- the material storage page (bag slot 5, a position per element) ----
// The pane takes style INV_BAG_STYLE_NO_BORDER and control message
// INV_BAG_MSG_DROP like a bag pane; a cell takes its element as parameter.
enum : uint32_t {
  INV_MATERIAL_MSG_HIGHLIGHT = 71,  // data: 1 lit, 0 not
  INV_MATERIAL_MSG_ITEM = 72,       // data: the item itself (0: none)
  INV_MATERIAL_NOTIFY_CLICK = 6,    // value: the element
  INV_MATERIAL_NOTIFY_DRAG_END = 9,
};
int InvElementBagProc(const FrameMsgHdr* hdr, void* data, void* result);
int InvElementSlotProc(const FrameMsgHdr* hdr, void* data, void* result);
