#pragma once
// The game UI's controls and dialogs.

#include "engine/frame/frame.h"

// Declared here for callers; built with the game UI controls.
// The game's message dialog (built on the engine's message box): 72 sets the
// body, 73, 76, 77 and 78 the texts of the buttons that notify 7, 9, 10 and
// 11; a link of the body notifies 6 with its number.
int UiCtlMessageDialogProc(const FrameMsgHdr* hdr, void* data, void* result);
// The game dialog frame procedure that dialogs are subclassed with.
int UiCtlDlgProc(const FrameMsgHdr* hdr, void* data, void* result);
// The game's tooltip window class, base of the tooltip procedures.
int UiCtlTipProc(const FrameMsgHdr* hdr, void* data, void* result);
