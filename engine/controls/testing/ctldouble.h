#pragma once
// Recording stand-ins of the frame services in engine/controls/ctlframe.h.
#include <string>
#include <vector>

#include "engine/controls/controls.h"

namespace CtlDouble {

struct AddTextCall {
  FrameId      frame;
  std::wstring text;
  uint32_t     flags;
  uint32_t     effects;
  uint32_t     color;
  uint32_t     layer;
};

std::vector<AddTextCall>& AddTextCalls();
// "invalidate F", "layers F mask", "mouse F set clear", "color value".
std::vector<std::string>& Log();
void Reset();
// Delivers a frame message below FRAME_MSG_EX as the frame system does.
int  Send(FrameId frameId, uint32_t msgId, void* data, void* result = nullptr);

}  // namespace CtlDouble
