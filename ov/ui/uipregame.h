#pragma once
// Declared here for callers; built with the pregame screen.

#include "engine/frame/frame.h"

int UiPregameProc(const FrameMsgHdr* hdr, void* data, void* result);
