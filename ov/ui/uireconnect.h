#pragma once
// Declared here for callers; built with the reconnect dialog.

#include <cstdint>

#include "engine/frame/frame.h"

// Create parameter: the timed form waits three seconds before "Yes".
struct UiReconnectParam {
  uint32_t       timed;
  const wchar_t* text;  // coded
};
int UiReconnectProc(const FrameMsgHdr* hdr, void* data, void* result);
