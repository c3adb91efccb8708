#pragma once
// Declared here for callers; built with the network-wait dialog.
#include "engine/frame/frame.h"

int DlgNetCancelProc(const FrameMsgHdr* hdr, void* data, void* result);
