#pragma once
// Frame input services and message records the controls use that the frame
// system does not provide yet (keyboard focus, mouse flags, key and mouse
// records). They move to engine/frame/frame.h with their code.

#include "engine/frame/frame.h"

FrameId FrameGetFocus();
void    FrameSetFocus(FrameId frameId);
void    FrameSetMouseFlags(FrameId frameId, uint32_t set, uint32_t clear);

// Data of FRAME_MSG_KEY_DOWN and FRAME_MSG_KEY_UP.
struct FrameKeyRecord {
  uint32_t key;
  uint32_t phase;
  uint32_t modifiers;  // 1 Alt, 2 Ctrl, 4 Shift
};
// Data of FRAME_MSG_MOUSE_DOWN.
struct FrameMouseRecord {
  uint32_t   button;  // 0 left, 1 middle, 2 right
  uint32_t   flags;
  FramePoint point;
};
