#pragma once
// Declared here for callers; built with the in-game store.

#include "engine/frame/frame.h"

int StoreProc(const FrameMsgHdr* hdr, void* data, void* result);
