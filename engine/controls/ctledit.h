#pragma once
// The edit control's state as the auto-complete edit, the tests and the fuzz
// target read it.
#include "engine/frame/frame.h"

// Answered by the edit alone with its record (result: void*).
enum : uint32_t { CTL_EDIT_MSG_GET_RECORD = 0x7FFFFE00 };

struct CtlEditState {
  const wchar_t* text;  // with its terminator, valid until the next change
  uint32_t       count; // with the terminator
  uint32_t       cursor, anchor;
  uint32_t       maxCharCount;
  bool           composing;
  float          scrollX;  // single-line
};

// False when the frame is not an edit.
bool CtlEditGetState(FrameId frameId, CtlEditState* state);
// Asserts the text model's invariants.
void CtlEditCheck(FrameId frameId);
