#pragma once
// The PvP equipment window's frames (pvpitemlist.cpp, pvpitemcreate.cpp):
// the list of base items or upgrades of one page and the window itself
// ("PvpItemCreate", GmPvpItemCreateProc in gmwindows.h).

#include <cstdint>

#include "engine/frame/frame.h"

// The list's create parameter.
struct PvpItemListParam {
  uint32_t agent;
  uint32_t kindMask;  // PVP_MASK_*
  uint32_t listKind;  // PVP_LIST_ITEMS or PVP_LIST_UPGRADES
};
// The list's filter (message 73).
struct PvpItemListFilter {
  uint32_t agent;
  uint32_t page;
  uint32_t baseType;
  uint32_t profession;
  uint32_t slot;
};
enum : uint32_t {
  PVP_LIST_MSG_GET_SELECTED = 70,  // result: int32_t (-1: none)
  PVP_LIST_MSG_HAS_ENTRIES = 71,   // result: uint32_t
  PVP_LIST_MSG_SELECT = 72,        // data: the entry code; no notification
  PVP_LIST_MSG_FILTER = 73,        // data: const PvpItemListFilter*
  PVP_LIST_MSG_REFRESH = 74,
  PVP_LIST_NOTIFY_SELECTED = 6,    // value: the entry code
  PVP_LIST_CHILD_CAPTION = 0,
  PVP_LIST_CHILD_VIEW = 1,
  // Entries.
  PVP_ENTRY_MSG_ROW = 70,          // result: uint32_t
  PVP_ENTRY_MSG_SELECT = 71,       // data: 1 or 0
  PVP_ENTRY_MSG_REFRESH = 72,
  PVP_ENTRY_MSG_SORT_KEYS = 73,    // result: PvpSortEntry
  PVP_ENTRY_MSG_STATE = 74,        // result: PvpEntryState (tests and the list)
  PVP_ENTRY_NOTIFY_CLICK = 6,      // value: the row
  PVP_ENTRY_NOTIFY_DOUBLE = 7,
  PVP_ENTRY_NOTIFY_TEXTS = 8,
  PVP_ENTRY_NOTIFY_AGENT = 9,      // data: uint32_t* out
  PVP_ENTRY_CHILD_IMAGE = 0,
  PVP_ENTRY_CHILD_NAME = 1,
  PVP_ENTRY_CHILD_DESCRIPTION = 2,
  PVP_SOUND_CLICK = 175328,
};
// An entry's look as the list set it.
struct PvpEntryState {
  uint32_t row;
  uint32_t item;  // the special entry's item
  bool     enabled;
  bool     selected;
  bool     requirementUnmet;
  bool     chapterTip;
  uint32_t nameColor, descriptionColor;
};

int PvpItemListProc(const FrameMsgHdr* hdr, void* data, void* result);
int PvpItemListEntryProc(const FrameMsgHdr* hdr, void* data, void* result);
int PvpUpgradeListEntryProc(const FrameMsgHdr* hdr, void* data, void* result);

// Whether the account lacks the PvP unlock (its bit clear or beyond the
// account's array); unlocks from 390 are refused, logged, as missing.
bool PvpItemUnlockMissing(uint32_t unlockIndex);

// The window's children and pages.
enum : uint32_t {
  PVP_WND_CHILD_ROSTER = 0,
  PVP_WND_CHILD_CREATE = 1,
  PVP_WND_CHILD_CHECK = 2,
  PVP_WND_CHILD_PAGES = 3,
  PVP_WND_CHILD_NOTE = 4,
  PVP_WND_CHILD_INFO = 6,
  PVP_WND_CHILD_CONFIRM = 7,
  PVP_PAGE_CHILD_PICKER = 0,
  PVP_PAGE_CHILD_LABEL = 2,
  PVP_PAGE_CHILD_UPGRADE_C = 3,
  PVP_PAGE_CHILD_ITEMS = 4,
  PVP_PAGE_CHILD_UPGRADE_A = 5,
  PVP_PAGE_CHILD_UPGRADE_B = 6,
  PVP_PAGE_MSG_REFRESH = 70,
  PVP_PAGE_MSG_SELECTION = 71,  // result: PvpPageSelection
  PVP_PAGE_MSG_AGENT = 72,      // data: the agent
  PVP_PAGE_MSG_DYE = 73,        // data: the swatch
  PVP_PAGE_NOTIFY_DYE = 6,      // value: the swatch
  PVP_PAGE_NOTIFY_CHANGED = 7,
};
struct PvpPageSelection {
  uint32_t itemIndex;
  uint32_t upgrades[3];  // lists 5, 6, 3; 0 when hidden or none
  uint32_t dye;
};
int PvpItemCreatePageProc(const FrameMsgHdr* hdr, void* data, void* result);
