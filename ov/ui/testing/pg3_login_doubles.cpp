// The login frame in the pregame screen's tests: a plain frame that passes
// every message on, and a forward that does nothing.
#include "ov/ui/account/account.h"

int AccountLoginFrame(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
void AccountLoginFrameForward(FrameId, const wchar_t*, const wchar_t*, const wchar_t*) {}
