#pragma once
// The character-selection screen's controls.
#include <cstdint>

#include "engine/frame/frame.h"
#include "ov/ui/char/uicharpanel.h"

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

