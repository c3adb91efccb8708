#pragma once
// The in-game store: the store window (the game root's child 4), its rows,
// and the wizard buttons that account management and character creation use.
#include <cstdint>

#include "engine/frame/frame.h"

// Caption and label texts of the rows.
enum : uint32_t {
  STORE_TEXT_CANCEL        = 24,
  STORE_TEXT_BACK          = 27,
  STORE_TEXT_NEXT          = 28,
  STORE_TEXT_CHECKOUT_NEXT = 37736,
  STORE_TEXT_WARNING       = 40542,
};

int StoreProc(const FrameMsgHdr* hdr, void* data, void* result);

// The wizard buttons of the store's pages, also used by account
// management and character creation: Next (text 28, the default button's
// keys), Back (text 27) and Cancel (text 24, both the cancel key), on the
// game button with its standard art; each notifies its parent 6 when
// pressed.
int UiWizardBtnNextProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiWizardBtnPrevProc(const FrameMsgHdr* hdr, void* data, void* result);
int StoreBtnCancelProc(const FrameMsgHdr* hdr, void* data, void* result);
// The checkout page's purchase button (text 37736) and the warning line
// (text 40542) of the checkout, phone and shop pages.
int StoreBtnCheckoutNextProc(const FrameMsgHdr* hdr, void* data, void* result);
int StoreWarningProc(const FrameMsgHdr* hdr, void* data, void* result);
