#pragma once
// The game's controls: class procedures that give the engine's controls the
// game's look, their flags and control messages.

#include <cstdint>

#include "engine/controls/controls.h"

// ---------------------------------------------------------------------------
// Panels, tip frames, hints and separators

// Class flags of UiCtlPanelProc; the first of 0x01, 0x08, 0x02, 0x04, 0x10
// that is set chooses the art.
enum : uint32_t {
  UI_PANEL_OVERLAY     = 0x01,  // drawn on layer 9, insets left to the classes below
  UI_PANEL_BRIGHT      = 0x02,
  UI_PANEL_DARK        = 0x04,
  UI_PANEL_FRAMED      = 0x08,
  UI_PANEL_PLAIN       = 0x10,
  UI_PANEL_TRANSLUCENT = 0x20,  // the art tinted 0x80FFFFFF
};
// Class flags of UiCtlTipProc and UiCtlHintProc.
enum : uint32_t {
  UI_TIP_CLOSE_BOX    = 0x01,
  UI_HINT_CLOSE_BOX   = 0x01,
  UI_HINT_WARNING     = 0x02,
  UI_HINT_ALTERNATE   = 0x04,
};
// Frame styles of UiCtlSeparatorProc.
enum : uint32_t {
  UI_SEPARATOR_STYLE_BRIGHT   = 0x1000,
  UI_SEPARATOR_STYLE_FRAMED   = 0x2000,
  UI_SEPARATOR_STYLE_VERTICAL = 0x4000,
};
// The highlight colour of a tip frame or dialog (data: const uint32_t* ARGB);
// the colour lives in the class parameter word.
enum : uint32_t { UI_CTL_MSG_SET_COLOR = 0x7FFFFFFF };

int UiCtlPanelProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlTipProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlTipTextProc(const FrameMsgHdr* hdr, void* data, void* result);
// Create parameter: the coded caption.
int UiCtlTipBtnProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlHintProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlSeparatorProc(const FrameMsgHdr* hdr, void* data, void* result);

// ---------------------------------------------------------------------------
// Drop list, list and tab-page looks

int UiCtlDropListProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlDropListPopupProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlListProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlListRowProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlAutoCompletePopupProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlAutoCompleteProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlPageProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlPageFrameProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlPageTabProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlPageCaptionProc(const FrameMsgHdr* hdr, void* data, void* result);

// ---------------------------------------------------------------------------
// Edit box, labelled edit and input-method windows

// Content request kind of the input-method indicator.
enum : uint32_t { UI_EDIT_RECT_IME_INDICATOR = 12 };
// The labelled edit's control messages beside those it hands to its edit
// box (70 to 81).
enum : uint32_t {
  UI_LABELLED_EDIT_MSG_LABEL_SIZE = 82,  // result: FramePoint, the label's unbounded size
  UI_LABELLED_EDIT_MSG_LABEL_COLOR = 83,  // data: const uint32_t*, the label's text colour
};
// Create parameter of UiCtlLabelledEditProc.
struct UiLabelledEditParam {
  uint32_t       editStyles;
  const wchar_t* codedLabel;
};
// The indicator image for an input method's language and conversion mode
// word, or -1 for none.
int32_t UiCtlImeIndicatorIndex(uint32_t language, uint32_t mode);

int UiCtlEditProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlEditBoxProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlLabelledEditProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlImeCandProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlImeReadingProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlImePageNextProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlImePagePrevProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlImeRowProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlImeRowNumberProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlArrowBtnProc(const FrameMsgHdr* hdr, void* data, void* result);

// ---------------------------------------------------------------------------
// Declared here for callers; built with the game button, the dialog frame
// and the scroll bar skin.

int UiCtlBtnProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlViewProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlScrollProc(const FrameMsgHdr* hdr, void* data, void* result);
// The game's message dialog (built on the engine's message box): 72 sets the
// body, 73, 76, 77 and 78 the texts of the buttons that notify 7, 9, 10 and
// 11; a link of the body notifies 6 with its number.
int UiCtlMessageDialogProc(const FrameMsgHdr* hdr, void* data, void* result);
// The game dialog frame procedure that dialogs are subclassed with.
int UiCtlDlgProc(const FrameMsgHdr* hdr, void* data, void* result);
