#pragma once
// Declared here for callers; built with the PvP or roleplaying page.

#include "engine/frame/frame.h"

// Child 2 of the pregame screen.
int UiPvpPvmPageProc(const FrameMsgHdr* hdr, void* data, void* result);
