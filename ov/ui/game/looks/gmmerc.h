#pragma once
// The mercenary roster's frames (GmMercenaryRosterProc, declared in
// gmwindows.h): its picker of portraits, its preview and the confirmation
// of a clear.
#include <cstdint>

#include "engine/frame/frame.h"

enum : uint32_t {
  MERC_PICKER_MSG_VALUE  = 84,  // data: a value; a new one redraws the portraits
  MERC_PICKER_MSG_SELECT = 85,  // data: the index
  MERC_PICKER_MSG_COUNT  = 86,  // data: the number of portraits
  MERC_PICKER_MSG_REDRAW = 87,
  MERC_ITEM_MSG_SELECT   = 84,  // data: 1 selected, 0 not
  MERC_PREVIEW_MSG_SLOT  = 85,  // data: the slot (< 8)
  MERC_NOTIFY_PICK       = 8,   // value: the portrait's slot
  MERC_NOTIFY_CLEAR      = 6,   // the confirmation's clear button
  MERC_NOTIFY_KEEP       = 7,   // its cancel button
  MERC_TEXT_CONFIRM      = 93646,
};
enum : int32_t {
  MERC_CHILD_APPLY = 0,
  MERC_CHILD_CANCEL = 1,
  MERC_CHILD_RANDOM = 2,
  MERC_CHILD_PREVIEW = 3,
  MERC_CHILD_CHATTER = 4,
  MERC_CHILD_COST = 5,
  MERC_CHILD_INFO = 6,
  MERC_CHILD_PICKER = 7,
  MERC_CHILD_CONFIRM = 8,
  MERC_CONFIRM_CHILD_TEXT = 0,
  MERC_CONFIRM_CHILD_EDIT = 1,
  MERC_CONFIRM_CHILD_CLEAR = 2,
  MERC_CONFIRM_CHILD_KEEP = 3,
};

int GmMercenaryPickerProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmMercenaryPickerItemProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmMercenaryPreviewProc(const FrameMsgHdr* hdr, void* data, void* result);
// Create parameter: the mercenary's name (asserted).
int GmMercenaryConfirmProc(const FrameMsgHdr* hdr, void* data, void* result);
