#pragma once
// The account unlock panes' children: the hero list, its entries and
// detail; the item-type button, the component groups and entries. The panes
// themselves (VendorUnlockHeroProc, VendorUnlockItemProc,
// VendorUnlockSkillProc) are in vnwnd.h.

#include <cstdint>

#include "engine/frame/frame.h"

// A hero record of UI message 0x100000B5 (30 words).
struct VnHeroRecord {
  uint32_t words[30];
};
struct VnHeroListMsg {
  uint32_t            unused, count;
  const VnHeroRecord* records;
};
// The six words an entry keeps of its hero.
struct VnHeroDef {
  uint32_t hero, profession, look6, look5, cost, flags;
};

enum : uint32_t {
  // Hero list.
  VN_HERO_LIST_MSG_ADD      = 70,  // data: const VnHeroRecord*
  VN_HERO_LIST_MSG_GET_DEF  = 71,  // data: the hero id; result: VnHeroDef*
  VN_HERO_LIST_MSG_UNLOCKED = 72,  // data: the hero id
  VN_HERO_LIST_MSG_CLEAR    = 73,  // empties the list (a second hero list replaces the first)
  VN_HERO_LIST_NOTIFY_SELECT   = 7,  // value: the hero id, 0 when cleared
  VN_HERO_LIST_NOTIFY_ACTIVATE = 6,
  // Hero entry.
  VN_HERO_ENTRY_MSG_DESELECT = 70,
  VN_HERO_ENTRY_MSG_SELECT   = 71,
  VN_HERO_ENTRY_MSG_GET_DEF  = 72,  // result: VnHeroDef*
  VN_HERO_ENTRY_MSG_UNLOCKED = 73,
  VN_HERO_ENTRY_NOTIFY_SELECT   = 7,
  VN_HERO_ENTRY_NOTIFY_ACTIVATE = 8,
  // Hero detail.
  VN_HERO_DETAIL_MSG_HIDE = 70,
  VN_HERO_DETAIL_MSG_SHOW = 71,  // data: const VnHeroDef*
  // Item-type button.
  VN_ITEM_TYPE_MSG_GET = 81,  // result: uint32_t
  VN_ITEM_TYPE_MSG_SET = 82,  // data: the type (below 46)
  // Component group.
  VN_UNLOCK_GROUP_MSG_CLEAR    = 70,
  VN_UNLOCK_GROUP_MSG_ADD      = 72,  // data: const uint32_t* {item id}
  VN_UNLOCK_GROUP_MSG_SELECTED = 74,  // result: uint32_t, the item or 0
  VN_UNLOCK_GROUP_MSG_REPLACE  = 75,  // data: const uint32_t* {old, new}; result: uint32_t, 1 when it held old
  VN_UNLOCK_GROUP_NOTIFY_ACTIVATE = 8,
  VN_UNLOCK_GROUP_NOTIFY_CLEARED  = 9,
  VN_UNLOCK_GROUP_NOTIFY_ITEM     = 10,  // value: the item id
  // UI messages.
  VN_UI_HERO_LIST      = 0x100000B5,  // VnHeroListMsg
  VN_UI_COMPONENTS     = 0x100000B6,  // CharCliAccumListMsg {kind, count, item ids}
  VN_UI_SKILL_LISTS    = 0x100000B8,  // CharCliAccumBothMsg {kind, unlocked, locked}
  VN_UI_COMPONENT_SWAP = 0x100000BA,  // {kind, old item, new item}
  VN_UI_SKILL_UNLOCKED = 0x100000C1,  // {skill id}
  VN_UI_STAT           = 0x10000066,  // the stat index as the payload
  VN_UI_REMEASURE      = 0x10000001,
};

// The item and skill unlock panes' layout (y grows upward): the help text at
// the top with the points beside it, the filter buttons' row below, Exit and
// Unlock at the bottom right (at least 100 wide) with the cost above them,
// the summary above that while it has an owned feature to show and the
// detail above it while it shows an item; the summary, then the detail, give
// way while the list keeps less than `listMin`; the list fills the rest.
// Codes of -1: no such child.
struct VnUnlockLayout {
  int32_t help, points, firstButton, buttons, unlock, exit, cost, summary, detail, list;
  float   listMin;
};
void VnUnlockArrange(FrameId pane, const FrameArrangeRecord* a, const VnUnlockLayout& l);

int VnUnlockHeroListProc(const FrameMsgHdr* hdr, void* data, void* result);
int VnUnlockHeroEntryProc(const FrameMsgHdr* hdr, void* data, void* result);
int VnUnlockHeroDetailProc(const FrameMsgHdr* hdr, void* data, void* result);
int VnItemTypeButtonProc(const FrameMsgHdr* hdr, void* data, void* result);
int VnUnlockItemGroupProc(const FrameMsgHdr* hdr, void* data, void* result);
int VnUnlockItemEntryProc(const FrameMsgHdr* hdr, void* data, void* result);
