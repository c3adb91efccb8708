#pragma once
// Declared here for callers; built with the character creation.

#include "engine/frame/frame.h"

int CharCreateProc(const FrameMsgHdr* hdr, void* data, void* result);
