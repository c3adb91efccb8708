#pragma once
// Recording stand-ins of the frame input services in
// engine/controls/ctlframe.h.
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/controls/controls.h"

namespace CtlDouble {

// "mouse F set clear", "cursor F c".
std::vector<std::string>& Log();
void Reset();
// Delivers a frame message below FRAME_MSG_EX as the frame system does.
int  Send(FrameId frameId, uint32_t msgId, void* data, void* result = nullptr);

// Registered keys: {frame, key, flags}.
std::set<std::tuple<FrameId, uint32_t, uint32_t>>& Keys();
// Timers: advancing the clock delivers every timer falling due, in order of
// their due times; a frame message handler may set or kill timers.
void  Advance(float seconds);
bool  TimerRunning(FrameId frameId, uint32_t timerId);
float Now();

// The graphics calls of the controls that the frame system's double does
// not record, in order.
std::vector<std::string>& GrLog();

}  // namespace CtlDouble
