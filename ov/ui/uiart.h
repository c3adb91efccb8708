#pragma once
// Declared here for callers; built with the UI art helpers.

#include "engine/frame/frame.h"

int UiArtTitleButtonProc(const FrameMsgHdr* hdr, void* data, void* result);
