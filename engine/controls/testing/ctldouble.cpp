#include "engine/controls/testing/ctldouble.h"

#include "base/rtl/err.h"

#include "engine/frame/frameint.h"

namespace {

FrameId                  s_focus;
std::vector<std::string> s_log;

}  // namespace

FrameId FrameGetFocus() { return s_focus; }

void FrameSetFocus(FrameId frameId) {
  if (frameId == s_focus)
    return;
  FrameId old = s_focus;
  s_focus = frameId;
  if (old && IFrame::Find(old))
    CtlDouble::Send(old, FRAME_MSG_FOCUS, (void*)(uintptr_t)0);
  if (frameId && IFrame::Find(frameId))
    CtlDouble::Send(frameId, FRAME_MSG_FOCUS, (void*)(uintptr_t)1);
}

void FrameSetMouseFlags(FrameId frameId, uint32_t set, uint32_t clear) {
  s_log.push_back("mouse " + std::to_string(frameId) + " " + std::to_string(set) + " " + std::to_string(clear));
}

namespace CtlDouble {

std::vector<std::string>& Log() { return s_log; }

void Reset() {
  s_focus = 0;
  s_log.clear();
}

int Send(FrameId frameId, uint32_t msgId, void* data, void* result) {
  Frame* frame = IFrame::Find(frameId);
  ASSERT(frame);
  return IFrame::Send(frame, msgId, data, result);
}

}  // namespace CtlDouble
