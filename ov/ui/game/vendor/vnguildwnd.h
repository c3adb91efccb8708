#pragma once
// The guild and account services' panes beside their vnwnd.h entry points:
// the account name pane's name entry and confirmation.

#include "engine/frame/frame.h"

// A name of the account name list. Create parameter: {is-current, name}.
// Control message 72 copies the name (result: wchar_t[21] or more).
int VnAcctNameEntryProc(const FrameMsgHdr* hdr, void* data, void* result);
// The confirmation dialog; create parameter: the name to type (20 characters
// kept). Notifies 6 when confirmed, 7 when cancelled.
int VnAcctNameConfirmProc(const FrameMsgHdr* hdr, void* data, void* result);
