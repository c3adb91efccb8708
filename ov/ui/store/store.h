#pragma once
// Declared here for callers; built with the in-game store.

#include "engine/frame/frame.h"

int StoreProc(const FrameMsgHdr* hdr, void* data, void* result);

// The wizard buttons of the store's pages, also used by account
// management: Next (text 28), Back (text 27) and Cancel (text 24); each
// notifies its parent 6 when pressed.
int UiWizardBtnNextProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiWizardBtnPrevProc(const FrameMsgHdr* hdr, void* data, void* result);
int StoreBtnCancelProc(const FrameMsgHdr* hdr, void* data, void* result);
