#pragma once
// What the pop-up panels' frames share.
#include <cstdint>

#include "engine/frame/frame.h"
#include "ov/ui/game/popup/gmpopup.h"

enum : uint32_t {
  GM_UI_MSG_NOTICE_ADDED    = 0x10000147,  // CharCliMessageMsg {text, flags}
  GM_UI_MSG_NOTICES_CLEARED = 0x10000148,
  GM_UI_MSG_NOTIFY_TEXT     = 0x100000A0,  // the coded text
  GM_UI_MSG_HINT            = 0x100000DF,  // GmHintMsg
};

// A notice line's create parameter.
struct GmBlurbLine {
  const wchar_t* text;
  uint32_t       flags;
};
int GmBlurbLineProc(const FrameMsgHdr* hdr, void* data, void* result);
// Whether the performance panes' sound graph exists.
bool GmPerfGraphExists();
// A performance pane's decoded figures line ("" before the first).
const wchar_t* GmPerfGetText(FrameId pane);
