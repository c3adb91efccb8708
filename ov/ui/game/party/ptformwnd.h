#pragma once
// The party window's frames: the formation panel with its invite panel,
// party buttons, mode selector and join panel, and the observer party
// panel with its switch. The window itself (PtFrameProc) and the redirect
// dialog (PtRedirectProc) are the game view's (gmwindows.h).

#include <cstdint>

#include "engine/frame/frame.h"

enum : uint32_t {
  // Party buttons and the invite button.
  PT_BUTTON_MSG_SELECTION      = 81,  // data: const PartySelection*
  PT_BUTTON_MSG_ACTIVATE       = 82,
  PT_BUTTON_NOTIFY_ACTIVATE    = 9,   // before each activation
  PT_BUTTON_NOTIFY_VISIBILITY  = 10,  // value: shown

  // The mode selector.
  PT_MODE_MSG_REFRESH = 70,
  PT_MODE_CHILD_MODE1 = 0,
  PT_MODE_CHILD_MODE0 = 1,
  PT_MODE_CHILD_TEXT  = 2,

  // The join panel.
  PT_JOIN_CHILD_VIEW    = 0,
  PT_JOIN_CHILD_ACCEPT  = 1,
  PT_JOIN_CHILD_DECLINE = 2,
  PT_JOIN_NOTIFY_COUNT  = 6,  // value: 1 the first invitation came, 0 the last went

  // The formation panel.
  PT_FORM_MSG_PLACEMENT   = 70,  // result: uint32_t
  PT_FORM_MSG_ROSTER_PART = 71,  // result: float, the invite panel's height
  PT_FORM_MSG_ENTER       = 72,  // data: const uint32_t* {mission, parameter}
  PT_FORM_MSG_WAITING     = 73,  // data: const uint32_t* {flag}
  PT_FORM_NOTIFY_LIST     = 6,   // data: the mission lists
  PT_FORM_NOTIFY_JOIN     = 7,   // data: const float*, the join panel's and hint's height
  PT_FORM_NOTIFY_RESIZE   = 8,

  // The invite panel.
  PT_INVITE_CHILD_VIEW   = 0,
  PT_INVITE_CHILD_BUTTON = 1,
  PT_INVITE_CHILD_EDIT   = 2,
  PT_INVITE_NOTIFY_SELECTION = 6,  // data: const PartySelection*
  PT_INVITE_NOTIFY_CONTENT   = 7,

  // The observer panel and its switch.
  PT_OBSERVE_MSG_ROSTER_PART = 70,  // result: float
  PT_OBSERVE_MSG_CHOOSE      = 71,  // data: const uint32_t* {party id}
  PT_OBSERVE_CHILD_SWITCH    = 0,
  PT_OBSERVE_CHILD_VIEW      = 1,
  PT_OBSERVE_NOTIFY_PARTY    = 6,   // value: party id
  PT_OBSERVE_NOTIFY_ALL      = 7,   // data: const PtObserveAll*
  PT_OBSERVE_NOTIFY_CHANGED  = 8,
  PT_SWITCH_MSG_CHOSEN       = 70,  // result: uint32_t party id
  PT_SWITCH_MSG_CHOOSE       = 71,  // data: const uint32_t* {party id}
  PT_OBSERVE_BUTTON_MSG_PARTY = 81, // data: const uint32_t* {party id}
};

// The last switch button's rectangle (root coordinates) and the chosen party.
struct PtObserveAll {
  float    x0, y0, x1, y1;
  uint32_t party;
};

// Create parameter: the party button type.
int PtButtonProc(const FrameMsgHdr* hdr, void* data, void* result);
int PtModeSelectorProc(const FrameMsgHdr* hdr, void* data, void* result);
// Create parameter: the mode, 0 or 1.
int PtModeButtonProc(const FrameMsgHdr* hdr, void* data, void* result);
int PtInviteButtonProc(const FrameMsgHdr* hdr, void* data, void* result);
int PtJoinProc(const FrameMsgHdr* hdr, void* data, void* result);
int PtInviteProc(const FrameMsgHdr* hdr, void* data, void* result);
int PtFormationProc(const FrameMsgHdr* hdr, void* data, void* result);
int PtObserveProc(const FrameMsgHdr* hdr, void* data, void* result);
int PtObserveSwitchProc(const FrameMsgHdr* hdr, void* data, void* result);
// Create parameter: the party id (0: the last button).
int PtObserveButtonProc(const FrameMsgHdr* hdr, void* data, void* result);

// The party window's minimum size from its content and its size for its
// current width (the minion window sizes itself the same way).
void PtFrameUpdateSize(FrameId frame);
