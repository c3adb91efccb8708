#pragma once
// Recording stand-ins of the frame input services in
// engine/controls/ctlframe.h.
#include <string>
#include <vector>

#include "engine/controls/controls.h"

namespace CtlDouble {

// "mouse F set clear".
std::vector<std::string>& Log();
void Reset();
// Delivers a frame message below FRAME_MSG_EX as the frame system does.
int  Send(FrameId frameId, uint32_t msgId, void* data, void* result = nullptr);

}  // namespace CtlDouble
