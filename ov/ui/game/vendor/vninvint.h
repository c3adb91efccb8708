#pragma once
// The player's inventory pane and its bag selection.

#include <cstdint>

#include "engine/frame/frame.h"

enum : uint32_t {
  // Bag selection.
  VN_BAG_SELECT_STYLE_EQUIPPED = 0x1000,  // the equipped group starts shown
  VN_BAG_SELECT_MSG_IS_CHECKED = 70,      // data: group code, result: uint32_t
  VN_BAG_SELECT_NOTIFY_SHOWN   = 6,       // value: group code
  VN_BAG_SELECT_NOTIFY_HIDDEN  = 7,       // value: group code
  VN_BAG_BUTTON_MSG_SET_GROUP  = 81,      // data: group code
  // Inventory pane.
  VN_INVENTORY_MSG_GET_ENTRY    = 70,  // data: item id, result: FrameId (basic bags only)
  VN_INVENTORY_MSG_IS_SHOWN     = 71,  // data: item id, result: uint32_t (basic bags only)
  VN_INVENTORY_NOTIFY_ACTIVATE  = 6,   // value: item id
  VN_INVENTORY_NOTIFY_ADDED     = 7,   // value: item id
  VN_INVENTORY_NOTIFY_SELECTION = 8,   // data: const uint32_t* item id, or null
};

// Nonzero hides the item.
typedef uint32_t (*VnInventoryFilter)(uint32_t item, uint32_t filterData);
struct VnPlayerInventoryParam {
  uint32_t          bagSelectStyles;
  VnInventoryFilter filter;
  uint32_t          filterData;
  FrameProc         entryProc;
};

int VnPlayerInventoryProc(const FrameMsgHdr* hdr, void* data, void* result);
int VnBagSelectProc(const FrameMsgHdr* hdr, void* data, void* result);
int VnBagButtonProc(const FrameMsgHdr* hdr, void* data, void* result);
