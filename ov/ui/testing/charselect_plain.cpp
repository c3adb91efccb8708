// Character select as a plain frame, for tests of its parent that drive
// its notifications themselves.
#include "ov/ui/char/charselect.h"

int UiCharSelectProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return FrameCallNextProc(hdr, data, result);
}
