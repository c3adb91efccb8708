#pragma once
// The character select screen: child 1 of the pregame screen, where the
// player picks, deletes, renames and plays the account's characters. It
// keeps the list of slots (charlist.h), the selection by name and the
// delete and play transactions, and tells the pregame screen of every
// change so that the scene stands the same characters in the same slots.
#include <cstdint>

#include "engine/frame/frame.h"

// Control messages.
enum : uint32_t {
  UI_CHAR_SELECT_MSG_GET_SELECTED = 70,  // out: uint32_t card index
  UI_CHAR_SELECT_MSG_PLAY         = 71,  // name: select it quietly, then play
  UI_CHAR_SELECT_MSG_SELECT       = 72,  // name: select it quietly
};

// Notifications to the pregame screen.
enum : uint32_t {
  UI_CHAR_SELECT_NOTIFY_EDIT_ACCOUNT = 6,
  UI_CHAR_SELECT_NOTIFY_SLOT         = 7,   // UiPregameSlotRecord: one per list entry, in order
  UI_CHAR_SELECT_NOTIFY_CREATE       = 8,   // value: the slot to create a character in
  UI_CHAR_SELECT_NOTIFY_REFILL       = 9,
  UI_CHAR_SELECT_NOTIFY_DELETED      = 10,  // the name
  UI_CHAR_SELECT_NOTIFY_LOGOUT       = 11,
  UI_CHAR_SELECT_NOTIFY_RENAMED      = 13,  // UiPregameRename
  UI_CHAR_SELECT_NOTIFY_PLAY         = 14,  // UiGameCharRecord
  UI_CHAR_SELECT_NOTIFY_SELECTED     = 15,  // name or null
};

// The screen's children by code.
enum : int32_t {
  UI_CHAR_SELECT_CHILD_PURCHASE     = 9,
  UI_CHAR_SELECT_CHILD_INFO         = 14,
  UI_CHAR_SELECT_CHILD_DELETE_DLG   = 15,
  UI_CHAR_SELECT_CHILD_PAID_RENAME  = 19,
  UI_CHAR_SELECT_CHILD_RENAME       = 20,
  UI_CHAR_SELECT_CHILD_SELECTOR     = 21,
  UI_CHAR_SELECT_CHILD_SLOT_COUNT   = 22,
  UI_CHAR_SELECT_CHILD_SORT         = 23,
  UI_CHAR_SELECT_CHILD_DELETE_WAIT  = 24,
  UI_CHAR_SELECT_CHILD_PLAY_WAIT    = 25,
  UI_CHAR_SELECT_CHILD_ERROR        = 26,
};

// Child 1 of the pregame screen.
int UiCharSelectProc(const FrameMsgHdr* hdr, void* data, void* result);
// The sort box: a drop list of the three sort modes with its label; a new
// choice reaches the screen as notification 6 with the mode as data.
int UiCharSelectSortProc(const FrameMsgHdr* hdr, void* data, void* result);
