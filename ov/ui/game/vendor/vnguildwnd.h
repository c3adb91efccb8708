#pragma once
// The guild and account services' panes beside their vnwnd.h entry points:
// the account name pane's name entry and confirmation.

#include "engine/frame/frame.h"
#include "ov/ui/game/vendor/vnwnd.h"

// A name of the account name list. Create parameter: {is-current, name}.
// Control message 72 copies the name (result: wchar_t[21] or more).
int VnAcctNameEntryProc(const FrameMsgHdr* hdr, void* data, void* result);
// The confirmation dialog; create parameter: the name to type (20 characters
// kept). Notifies 6 when confirmed, 7 when cancelled.
int VnAcctNameConfirmProc(const FrameMsgHdr* hdr, void* data, void* result);

// The registration pane's name and tag entry (the page of its view):
// messages 70 and 71 copy the guild name and tag (data: the character count
// with the terminator, result: the buffer), 72 answers whether both are
// valid (result: uint32_t); notifies 6 on every change of either.
enum : uint32_t {
  VN_REGISTER_MSG_GET_NAME = 70,
  VN_REGISTER_MSG_GET_TAG = 71,
  VN_REGISTER_MSG_IS_VALID = 72,
  VN_REGISTER_NOTIFY_CHANGED = 6,
};
int VnGuildNameTagProc(const FrameMsgHdr* hdr, void* data, void* result);

// The record of a guild service (kind 5: the offered and owned services'
// masks; kind 6: the faction), the character client's reply of words.
struct VnGuildServiceDesc {
  VendorServiceDesc desc;
  uint32_t          words[3];
};

// A guild service's entry of the services pane, and its detail (style
// 0x1000). Create parameter: null or a VnGuildServiceParam.
struct VnGuildServiceParam {
  uint32_t service;
  uint32_t owned;
};
enum : uint32_t {
  VN_SERVICE_MSG_OWNED = 72,        // data: the owned flag
  VN_SERVICE_MSG_SERVICE = 73,      // data: the service (15: none)
  VN_SERVICE_NOTIFY_ACTIVATE = 8,   // a double press
};
int VnGuildServiceEntryProc(const FrameMsgHdr* hdr, void* data, void* result);

// The faction pane's confirmation panel. Create parameter: the faction.
// Message 70 answers whether the typed name matches (result: uint32_t), 71
// sets the player's name (data: the name). Notifies 6 when the match
// changes (value: the match), 7 on Enter with a match, 8 to ask for the
// player's name (data: wchar_t[21], left empty while not known).
enum : uint32_t {
  VN_FACTION_MSG_MATCHES = 70,
  VN_FACTION_MSG_SET_NAME = 71,
  VN_FACTION_NOTIFY_MATCH = 6,
  VN_FACTION_NOTIFY_ENTER = 7,
  VN_FACTION_NOTIFY_GET_NAME = 8,
};
int VnFactionConfirmProc(const FrameMsgHdr* hdr, void* data, void* result);

// ---- the tabard designer's pickers ----
// Every picker takes the guild's current tabard (checked, or null) as its
// create parameter and answers: 70 roll its part of a design, 71 write its
// words into the record (data: ConstTabard*), 72 take them from the record
// (data: const ConstTabard*); it notifies 6 on a change the player made.
enum : uint32_t {
  VN_TABARD_MSG_ROLL = 70,
  VN_TABARD_MSG_WRITE = 71,
  VN_TABARD_MSG_TAKE = 72,
  VN_TABARD_NOTIFY_CHANGED = 6,
};
// Child codes of the colour picker, the emblem picker and the pattern picker.
enum : int32_t {
  VN_COLOR_CHILD_BACKGROUND = 0, VN_COLOR_CHILD_EMBLEM = 1, VN_COLOR_CHILD_PATTERN = 2,
  VN_COLOR_CHILD_BRIGHTNESS = 3, VN_COLOR_CHILD_SWATCHES = 4,
  VN_EMBLEM_CHILD_VIEW = 0,
  VN_PATTERN_CHILD_TEXT = 1, VN_PATTERN_CHILD_LEFT_LARGE = 2, VN_PATTERN_CHILD_LEFT = 3,
  VN_PATTERN_CHILD_RIGHT = 4, VN_PATTERN_CHILD_RIGHT_LARGE = 5,
};
int VnTabardColorPickerProc(const FrameMsgHdr* hdr, void* data, void* result);
int VnTabardEmblemPickerProc(const FrameMsgHdr* hdr, void* data, void* result);
int VnTabardPatternPickerProc(const FrameMsgHdr* hdr, void* data, void* result);
// An emblem of the emblem picker, 64 x 64. Create parameter: the emblem.
// Message 70 {selected} marks it; it notifies 6 on a left click.
enum : uint32_t { VN_EMBLEM_ITEM_MSG_SELECT = 70, VN_EMBLEM_ITEM_NOTIFY_CLICK = 6, VN_EMBLEM_ITEM_SIZE = 64 };
int VnTabardEmblemItemProc(const FrameMsgHdr* hdr, void* data, void* result);
// The emblem item's slot in the class's image list (for tests; -1: none).
int32_t VnTabardEmblemItemSlot(FrameId item);
// Stacked on a button: its arrow image of a group (1, 0, 2, 4 or 8), the
// second of the pair while the button is pushed.
void VnArrowButtonStack(FrameId button, uint32_t group);
int  VnArrowButtonImageProc(const FrameMsgHdr* hdr, void* data, void* result);
// The image of a group and pushed state (groups other than 0, 1, 2, 4, 8: 0).
uint32_t VnArrowButtonImage(uint32_t group, bool pushed);
