#pragma once
// The re-authentication panel: shown by a window that depends on the login at
// the authentication server while that login is not available, in place of
// its content. A line of text and a button that opens the re-authentication
// box; the owner replaces the panel once the login is back.
#include "engine/frame/frame.h"

enum : int32_t { UI_REAUTH_CHILD_BUTTON = 0, UI_REAUTH_CHILD_TEXT = 1, UI_REAUTH_CHILD_BOX = 2 };

// The owner creates it with styles 128.
int UiReauthPanelProc(const FrameMsgHdr* hdr, void* data, void* result);
