#pragma once
// Mouse input the controls use that the frame system does not provide yet
// (mouse flags and the mouse record). They move to engine/frame/frame.h
// with their code.

#include "engine/frame/frame.h"

void FrameSetMouseFlags(FrameId frameId, uint32_t set, uint32_t clear);

// Data of FRAME_MSG_MOUSE_DOWN.
struct FrameMouseRecord {
  uint32_t   button;  // 0 left, 1 middle, 2 right
  uint32_t   flags;
  FramePoint point;
};
