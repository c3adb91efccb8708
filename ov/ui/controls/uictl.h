#pragma once
// Declared here for callers; built with the game UI controls and dialogs.

#include "engine/frame/frame.h"

int UiCtlMessageDialogProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiCtlDlgProc(const FrameMsgHdr* hdr, void* data, void* result);
int DlgNetCancelProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiOptionsProc(const FrameMsgHdr* hdr, void* data, void* result);
