#pragma once
// Tooltips of the UI.

struct FrameMsgHdr;

// Declared here for callers; built with the tooltips.
// The plain tooltip: its create parameter is a coded text.
int UiTipTextProc(const FrameMsgHdr* hdr, void* data, void* result);
