#pragma once
// Declared here for callers; built with the character select screen.

#include "engine/frame/frame.h"

// Child 1 of the pregame screen.
int UiCharSelectProc(const FrameMsgHdr* hdr, void* data, void* result);
