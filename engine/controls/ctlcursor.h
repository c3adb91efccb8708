#pragma once
// The frame system's mouse cursor service the controls use, declared here
// until the frame system's cursors land.

#include "engine/frame/frame.h"

enum : uint32_t {
  CTL_CURSOR_ARROW = 0,
  CTL_CURSOR_HAND  = 1,
};

// Cursor shown while the pointer is over the frame.
void FrameSetCursor(FrameId frameId, uint32_t cursor);
