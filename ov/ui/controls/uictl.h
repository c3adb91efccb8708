#pragma once
// The game's own controls: their class procedures, class flags and messages.
#include <cstdint>

#include "engine/frame/frame.h"

// ---------------------------------------------------------------------------
// Game button and check box: the engine button with the game's look.

// Class flags of UiCtlBtnProc.
enum : uint32_t {
  UI_BTN_COMPACT       = 0x01,  // compact art set and insets
  UI_BTN_MIN_WIDTH_100 = 0x02,
  UI_BTN_MIN_WIDTH_120 = 0x04,  // only without UI_BTN_MIN_WIDTH_100
};
// Frame styles the game button reads.
enum : uint32_t {
  UI_BTN_STYLE_BACKGROUND = 0x20000,   // the game's background art (push button look)
  UI_BTN_STYLE_PROMINENT  = 0x404000,  // either bit selects the prominent art set
};

int UiCtlBtnProc(const FrameMsgHdr* hdr, void* data, void* result);

// ---------------------------------------------------------------------------
// Dialog frame: the look and the non-client behaviour of a game window.

// Class flags of UiCtlDlgProc. Its class parameter word is the highlight
// colour (ARGB; a non-zero alpha highlights).
enum : uint32_t {
  UI_DLG_CLOSE_BOX      = 0x01,
  UI_DLG_NO_CLOSE_KEY   = 0x02,
  UI_DLG_NO_MOVE_REPORT = 0x04,
  UI_DLG_RESIZE_WIDTH   = 0x08,  // implies UI_DLG_TITLE
  UI_DLG_RESIZE_HEIGHT  = 0x10,  // implies UI_DLG_TITLE
  UI_DLG_THIN           = 0x20,
  UI_DLG_TITLE          = 0x40,
  UI_DLG_TRANSLUCENT    = 0x80,  // without a title strip
};
enum : uint32_t {
  // Data: const uint32_t*, the ARGB highlight colour.
  UI_DLG_MSG_SET_HIGHLIGHT = 0x7FFFFFFF,
  // Broadcast after the player moved or resized a dialog; data: its frame id.
  UI_MSG_DLG_MOVED = 0x10000083,
  // Broadcast by the preferences when a flag changed; data: {id, value}.
  UI_MSG_PREF_FLAG = 0x1000013F,
};
// The flag preference that keeps the cancel key from closing dialogs.
enum : uint32_t { UI_PREF_FLAG_NO_CLOSE_KEY = 69 };
// The cancel key.
enum : uint32_t { UI_KEY_CANCEL = 9 };

int  UiCtlDlgProc(const FrameMsgHdr* hdr, void* data, void* result);
// Registers the cancel key for the frame when it has a close box, the key
// is allowed and preference 69 is off; otherwise removes that registration.
void UiCtlDlgUpdateCloseKey(FrameId frameId, bool hasCloseBox, bool closeKeyAllowed);
// Above the engine's message dialog: the game's buttons and view for it.
int  UiCtlMsgDlgProc(const FrameMsgHdr* hdr, void* data, void* result);
// The engine's scrolling view with the game's scroll bar.
int  UiCtlViewProc(const FrameMsgHdr* hdr, void* data, void* result);
// The game UI shell knows the game message dialog by this name.
inline constexpr FrameProc UiCtlMessageDialogProc = UiCtlMsgDlgProc;

// Declared here for callers; built with the scroll bar skin.
int UiCtlScrollProc(const FrameMsgHdr* hdr, void* data, void* result);

// ---------------------------------------------------------------------------
// Not built yet (uictlabsent.cpp): procedures that log once and otherwise
// pass every message on, and an operation that does nothing.

// The options dialog ("Options", form "UiOptions").
int  UiOptionsProc(const FrameMsgHdr* hdr, void* data, void* result);
// Caption text: white text, text style 8, insets 12, 8, 12, 8.
int  UiCtlCaptionProc(const FrameMsgHdr* hdr, void* data, void* result);
// The picker's animated selection frame.
int  UiCtlAnimSelectionProc(const FrameMsgHdr* hdr, void* data, void* result);
// The hide-interface toggle: notifies 7 when checked, 8 when cleared.
int  UiCtlHideUiProc(const FrameMsgHdr* hdr, void* data, void* result);
// The selection highlight drawn on the content message.
int  UiCtlSelectionHighlightProc(const FrameMsgHdr* hdr, void* data, void* result);
// The expand button (checked = expanded).
int  UiCtlBtnExpandProc(const FrameMsgHdr* hdr, void* data, void* result);
// The promotion banner "Purchase": message 70 takes the promotion flags;
// notifies 6 when clicked.
int  UiPromotionBannerProc(const FrameMsgHdr* hdr, void* data, void* result);
// The key binding page's storing of "FpsLimit" and the frame-rate cap.
void DlgKeyApplyPrefs();
