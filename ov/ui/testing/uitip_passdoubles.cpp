// The tooltip text procedure as a plain frame, for the controls' fuzz targets
// that link neither the UI shell nor its graphics.
#include "ov/ui/uitip.h"

int UiTipTextProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
