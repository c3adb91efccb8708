#pragma once
// Frame input services and message records the controls use that the frame
// system does not provide yet (keyboard focus, mouse flags, key and mouse
// records). They move to engine/frame/frame.h with their code.

#include "engine/frame/frame.h"

FrameId FrameGetFocus();
void    FrameSetFocus(FrameId frameId);
void    FrameSetMouseFlags(FrameId frameId, uint32_t set, uint32_t clear);

// Key registrations: the frame receives FRAME_MSG_KEY_DOWN and its key up
// for the key. Unregistering names the same flags.
enum : uint32_t {
  KEY_FLAG_PRIORITY = 1,
  KEY_FLAG_ALT      = 2,
};
void FrameRegisterKey(FrameId frameId, uint32_t key, uint32_t flags);
void FrameUnregisterKey(FrameId frameId, uint32_t key, uint32_t flags);

// Frame timers: FRAME_MSG_TIMER with a FrameTimerRecord when due; setting
// a running timer again re-arms it.
void FrameSetTimer(FrameId frameId, uint32_t timerId, float seconds);
void FrameKillTimer(FrameId frameId, uint32_t timerId);
struct FrameTimerRecord {
  uint32_t timerId;
};

// Cursor shown while the pointer is over the frame: 0 the arrow, 1 the hand.
void FrameSetCursor(FrameId frameId, uint32_t cursor);

// Data of FRAME_MSG_KEY_DOWN and FRAME_MSG_KEY_UP.
struct FrameKeyRecord {
  uint32_t key;
  uint32_t phase;
  uint32_t modifiers;  // 1 Alt, 2 Ctrl, 4 Shift
};
// Data of FRAME_MSG_MOUSE_DOWN and FRAME_MSG_MOUSE_UP; points are in the
// frame's own coordinates.
struct FrameMouseRecord {
  uint32_t   button;  // 0 left, 1 middle, 2 right
  uint32_t   flags;   // bit 0 double click
  FramePoint point;
  uint32_t   value;   // mouse up: released over the same frame
  uint32_t   held;    // held buttons: 1 left, 2 middle, 4 right
  uint32_t   modifiers;
};
// Data of FRAME_MSG_MOUSE_MOVE.
struct FrameMouseMoveRecord {
  uint32_t   reserved;
  FramePoint point;
  uint32_t   over;  // the pointer is over this frame
  uint32_t   held;
};
// Data of FRAME_MSG_MOUSE_WHEEL.
struct FrameWheelRecord {
  float amount;
};
