#pragma once
// Declared here for callers; built with the loading screen.

#include "engine/frame/frame.h"

int LdFrameProc(const FrameMsgHdr* hdr, void* data, void* result);
