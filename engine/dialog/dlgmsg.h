#pragma once
// The message dialog: an optional picture, a marked-up message in a scrolling
// view, one to three answer buttons and an optional check box. It reports the
// answer to its parent and then closes itself.
#include "engine/frame/frame.h"

enum : uint32_t {
  DLG_MSG_STYLE_BTN_CANCEL = 0x1000,
  DLG_MSG_STYLE_BTN_CHECK  = 0x2000,
  DLG_MSG_STYLE_BTN_NO     = 0x4000,
  DLG_MSG_STYLE_BTN_OK     = 0x8000,
  DLG_MSG_STYLE_BTN_YES    = 0x10000,
  DLG_MSG_STYLE_IMAGE_2    = 0x20000,
  DLG_MSG_STYLE_IMAGE_1    = 0x40000,
  DLG_MSG_STYLE_IMAGE_0    = 0x80000,
  DLG_MSG_STYLE_KEEP_OPEN  = 0x100000,
  DLG_MSG_STYLE_WIDE       = 0x400000,
};
// Child codes.
enum : int32_t {
  DLG_MSG_CHILD_IMAGE = 0,
  DLG_MSG_CHILD_VIEW = 1,
  DLG_MSG_CHILD_CANCEL = 2,  // Cancel, No of the three-button set, or the single button
  DLG_MSG_CHILD_CHECK = 3,
  DLG_MSG_CHILD_NO = 4,
  DLG_MSG_CHILD_OK = 5,
  DLG_MSG_CHILD_YES = 6,
};
enum {
  DLG_MSG_MSG_HOOK = FRAME_MSG_EX,  // 70, data: DlgMsgHook, zeroed by the sender
  DLG_MSG_MSG_GET_CHECKED,          // 71, result: uint32_t
  DLG_MSG_MSG_SET_TEXT,             // 72, data: coded string
  DLG_MSG_MSG_SET_CANCEL_TEXT,      // 73, data: coded string
  DLG_MSG_MSG_SET_CHECKED,          // 74, data: boolean
  DLG_MSG_MSG_SET_CHECK_TEXT,       // 75
  DLG_MSG_MSG_SET_NO_TEXT,          // 76
  DLG_MSG_MSG_SET_OK_TEXT,          // 77
  DLG_MSG_MSG_SET_YES_TEXT,         // 78
  DLG_MSG_MSG_SET_IMAGE,            // 79, data: const CtlImgDescription*
};
enum {
  DLG_MSG_NOTIFY_LINK = FRAME_NOTIFY_EX,  // 6: a link of the message was clicked
  DLG_MSG_NOTIFY_CANCEL,                  // 7: button 2
  DLG_MSG_NOTIFY_CHECK,                   // 8: value 1 checked, 0 unchecked
  DLG_MSG_NOTIFY_NO,                      // 9: button 4
  DLG_MSG_NOTIFY_OK,                      // 10: button 5
  DLG_MSG_NOTIFY_YES,                     // 11: button 6
};
struct DlgMsgHook {
  FrameProc buttonProc;  // subclasses buttons 2 to 6, or none
  FrameProc viewProc;    // subclasses the message view, or none
};

int  DlgMsgProc(const FrameMsgHdr* hdr, void* data, void* result);
// The pictures of all message dialogs; a duplicate is kept until quit.
void DlgMsgSetImageList(HFrameImageList imageList);
