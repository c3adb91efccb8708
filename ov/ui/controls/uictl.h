#pragma once
// Declared here for callers; built with the game UI controls and dialogs.
#include "engine/frame/frame.h"

int  UiCtlDlgProc(const FrameMsgHdr* hdr, void* data, void* result);
int  UiCtlMsgDlgProc(const FrameMsgHdr* hdr, void* data, void* result);
inline constexpr FrameProc UiCtlMessageDialogProc = UiCtlMsgDlgProc;
int  UiOptionsProc(const FrameMsgHdr* hdr, void* data, void* result);
