#pragma once
// The engine's controls: default procedures that give every control the same
// focus rules, and the text control.

#include "engine/controls/ctlframe.h"
#include "engine/text/text.h"

enum : uint32_t {
  // Frame styles shared by the controls.
  CTL_STYLE_KEEP_ENABLED = 0x20,    // a dialog passes no enabled state to this subtree
  CTL_STYLE_TAB_STOP     = 0x1000,  // focus on click, stop of Tab navigation
  // Text control styles (text layout flags 1, 2, 4, 8, 16).
  CTLTEXT_STYLE_LAYOUT_1 = 0x4000,
  CTLTEXT_STYLE_LAYOUT_2 = 0x8000,
  CTLTEXT_STYLE_LAYOUT_8 = 0x10000,
  CTLTEXT_STYLE_LAYOUT_4 = 0x20000,
  CTLTEXT_STYLE_ONE_LINE = 0x80000,  // layout flag 16; empty text measures one line high
  CTLTEXT_STYLE_MODEL    = 0x100000,
};

enum {
  CTL_KEY_TAB = 22,
  CTL_MOD_SHIFT = 4,
  CTLTEXT_LAYER = 6,  // the frame system's text layer
  CTLTEXT_LAYER_MASK = 1 << CTLTEXT_LAYER,
  CTL_NOTIFY_DECODED = FRAME_NOTIFY_EX,
};

// Text control messages.
enum {
  CTLTEXT_MSG_GET_CODED = FRAME_MSG_EX,  // result: CArray<wchar_t>
  CTLTEXT_MSG_GET_COLOR,                 // result: uint32_t
  CTLTEXT_MSG_GET_DECODED,               // result: CArray<wchar_t>
  CTLTEXT_MSG_SET_MODEL_COLOR,           // data: const uint32_t*
  CTLTEXT_MSG_SET_COLOR,                 // data: const uint32_t*
  CTLTEXT_MSG_SET_EFFECTS,               // data: the value
  CTLTEXT_MSG_SET_CODED,                 // data: coded string
  CTLTEXT_MSG_SET_TEXT,                  // data: wide string
};

int CtlDefDlgProc(const FrameMsgHdr* hdr, void* data, void* result);
int CtlTextProc(const FrameMsgHdr* hdr, void* data, void* result);

// Tab search from start: flag 1 backward, flag 2 not start's own subtree
// first. The predicate is offered each candidate; true ends the search.
enum : uint32_t { CTL_TAB_BACKWARD = 1, CTL_TAB_SKIP_START = 2 };
typedef bool (*CtlTabPredicate)(FrameId frameId, void* user);
FrameId CtlDefTabSearch(FrameId start, uint32_t flags, CtlTabPredicate predicate, void* user);
bool    CtlDefTakeFocus(FrameId frameId, void* user);

// Sends a message whose data is one value.
int  CtlSendValue(FrameId frameId, uint32_t msgId, uintptr_t value);

void CtlTextGetCodedText(FrameId frameId, CArray<wchar_t>* codedText);
void CtlTextGetDecodedText(FrameId frameId, CArray<wchar_t>* decodedText);
void CtlTextSetColor(FrameId frameId, const uint32_t* color);
void CtlTextSetCodedText(FrameId frameId, const wchar_t* codedText);
void CtlTextSetText(FrameId frameId, const wchar_t* text);
