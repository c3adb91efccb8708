#pragma once
// Behaviour several controls share, inside the controls library.
#include "engine/frame/frame.h"

// The picture controls' reports to their parent of hovering, presses and
// ended drags. True when the message was one of them and the parent
// destroyed the control meanwhile.
bool CtlImgReport(const FrameMsgHdr* hdr, void* data, bool* reported);
