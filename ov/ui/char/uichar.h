#pragma once
// The character-selection screen's controls.
#include <cstdint>

#include "engine/frame/frame.h"

// The purchase panel: an offer of the in-game store chosen by what the
// account has. Message 70 (data: the flag word itself) chooses a themed
// variant; it notifies 6 when its button or the panel itself is clicked.
enum : uint32_t {
  UI_PURCHASE_MSG_SET_FLAGS   = 70,
  UI_PURCHASE_NOTIFY_CLICKED  = 6,
  UI_PURCHASE_OFFER_NONE      = 100,
};
int UiCtlPurchasePanelProc(const FrameMsgHdr* hdr, void* data, void* result);
// The screen knows the panel as the promotion banner "Purchase".
inline constexpr FrameProc UiPromotionBannerProc = UiCtlPurchasePanelProc;

// Declared here for callers; built with the character info panel and the
// character delete and rename dialogs.
//
// The info panel: create parameter the name (const wchar_t*); message 75
// shows another character (data: the name).
enum : uint32_t { UI_CHAR_INFO_MSG_SHOW = 75 };
int UiCharInfoProc(const FrameMsgHdr* hdr, void* data, void* result);
// The dialogs: create parameter a pointer to a pointer to the name; they
// notify 7 when cancelled and 6 when confirmed (delete: the name; renames:
// {old name, new name}, 20 units each), then destroy themselves.
enum : uint32_t {
  UI_CHAR_DLG_NOTIFY_CONFIRMED = 6,
  UI_CHAR_DLG_NOTIFY_CANCELLED = 7,
};
int UiCharDeleteProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCharRenameProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCharPaidRenameProc(const FrameMsgHdr* hdr, void* data, void* result);
