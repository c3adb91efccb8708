#pragma once
// Small dialogs of the game UI built on the game message dialog: the
// keep-or-revert countdown and the network-wait dialog.
#include <cstdint>

#include "engine/frame/frame.h"

// The countdown dialog: its create parameter is the coded text shown above
// the count. Buttons 4 (notifies 9, revert) and 6 (notifies 11, keep); when
// the count reaches 0 it notifies 9 itself. It answers once, and is gone
// after its answer.
int  DlgTimeoutProc(const FrameMsgHdr* hdr, void* data, void* result);
// Starts the count: the first tick shows the seconds at once.
void DlgTimeoutStart(FrameId dialog, uint32_t seconds);

// The network-wait dialog: hidden for its first 3 seconds, then shown and
// focused; its one button notifies 7 and leaves it in place for its
// creator to destroy.
int DlgNetCancelProc(const FrameMsgHdr* hdr, void* data, void* result);

