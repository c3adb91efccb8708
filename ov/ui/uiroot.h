#pragma once
// The root frame "Root" (frame id 0): the window's title-bar buttons, the
// game root frame, the web-link and leave-game confirmations, the network
// graphs and the rating notice; the global key commands, the per-frame
// housekeeping while no game view runs, and the chat log feed.

#include <cstdint>

#include "engine/frame/frame.h"

// Root children by child code (0 to 2 in ov/ui/uigame.h).
enum : int32_t {
  UI_ROOT_CHILD_BTN_EXIT    = 3,
  UI_ROOT_CHILD_BTN_RESTORE = 4,
  UI_ROOT_CHILD_BTN_MIN     = 5,
  UI_ROOT_CHILD_RATING      = 6,
  UI_ROOT_CHILD_WEB_LINK    = 8,
  UI_ROOT_CHILD_LEAVE_GAME  = 9,
  UI_ROOT_CHILD_FORM_ERROR  = 11,  // the screen's form could not be had
};

// Key commands of the root.
enum : uint32_t {
  UI_KEY_GRAPHS      = 41,   // with Shift
  UI_KEY_HIDE_UI     = 72,   // with Ctrl and Shift
  UI_KEY_SCREENSHOT  = 174,  // without the UI when Shift is held
  UI_KEY_ALT_LANGUAGE = 187, // while held
};

// Chat UI messages the root feeds into the chat log, with their payloads.
enum : uint32_t {
  UI_MSG_CHAT_LINE    = 0x1000007E,
  UI_MSG_CHAT_MESSAGE = 0x1000007F,
  UI_MSG_CHAT_TAGGED  = 0x10000080,
  UI_MSG_CHAT_PLAYER  = 0x10000081,
  UI_MSG_RATING_START = 0x10000142,
};
struct UiMsgChatLine {
  uint32_t       kind;
  const wchar_t* line;  // coded
};
struct UiMsgChatMessage {
  uint32_t       kind;
  const wchar_t* message;  // coded
  const wchar_t* sender;   // coded for UI_MSG_CHAT_MESSAGE, literal for UI_MSG_CHAT_TAGGED
  const wchar_t* tag;      // UI_MSG_CHAT_TAGGED only
};
struct UiMsgChatPlayer {
  uint32_t       kind;
  const wchar_t* message;  // coded
  uint32_t       playerId;
};

int  UiRootProc(const FrameMsgHdr* hdr, void* data, void* result);
void UiRootCreateTitleBar(FrameId rootFrame);
// Opens an http or https address in the browser; anything else is refused
// with a log line.
void UiRootOpenUrl(const char* url);
// Whether an address may be handed to the browser: http:// or https://
// followed by something.
bool UiRootIsUrlAllowed(const char* url);

int  UiRootOnChildNotify(FrameId rootFrame, const FrameNotifyRecord* note);
void UiRootGraphTick(const struct EventHdr* hdr, const void* data);
int  UiRootRatingProc(const FrameMsgHdr* hdr, void* data, void* result);

// Tests only: whether the graphs and the UI-hidden flag are on.
bool UiRootGraphsOn();
bool UiRootUiHidden();
