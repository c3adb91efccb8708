#pragma once
// The chat window's frames: the window (GmChatProc in gmwindows.h), its
// edits, warning, filters and state procedures (gmchatwnd.cpp), the log and
// its lines (gmchatlogwnd.cpp), the state button and the tab control
// (gmchatpage.cpp), and the messages between them.

#include <cstdint>

#include "engine/frame/frame.h"

enum : uint32_t {
  // Window messages the game view sends.
  GM_CHAT_MSG_COLLAPSE      = 70,
  GM_CHAT_MSG_FOCUS         = 71,
  GM_CHAT_MSG_IS_COLLAPSED  = 72,  // result: uint32_t
  GM_CHAT_MSG_OPEN_FULL     = 73,
  GM_CHAT_MSG_OPEN_TYPING   = 74,
  GM_CHAT_MSG_WHISPER       = 75,  // data: a name or null; result: uint32_t opened
  // The edits.
  GM_CHAT_EDIT_MSG_REDRAW   = 84,
  GM_CHAT_EDIT_MSG_WARNING  = 85,  // data: text id, 100298 for none
  // The log: data 1 in the full state, else 0.
  GM_CHAT_LOG_MSG_SET_FULL  = 70,
  // The log asks the window to whisper; data: the name.
  GM_CHAT_LOG_NOTIFY_WHISPER = 6,
  // The state button and the tab control; data: the state.
  GM_CHAT_BTN_MSG_SET_STATE  = 81,
  GM_CHAT_PAGE_MSG_SET_STATE = 79,
  // The lines.
  GM_CHAT_LINE_MSG_REDECODE    = 70,
  GM_CHAT_LINE_MSG_GET_EXPIRED = 71,  // result: uint32_t
  GM_CHAT_LINE_MSG_SET_EXPIRED = 72,  // data: boolean
  GM_CHAT_LINE_MSG_SET_DATA    = 73,  // data: const GmChatLineData*
  GM_CHAT_LINE_MSG_HAS_CONTENT = 74,  // result: uint32_t
};

struct GmChatLineData {
  const wchar_t* codedText;
  int32_t        commType;
  uint64_t       time;
};

int GmChatEditProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmChatTipProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmChatFiltersProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmChatCompactProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmChatFullProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmChatLogProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmChatLogPageProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmChatLineProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmChatBtnProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmChatPageProc(const FrameMsgHdr* hdr, void* data, void* result);
int GmChatTabButtonProc(const FrameMsgHdr* hdr, void* data, void* result);
