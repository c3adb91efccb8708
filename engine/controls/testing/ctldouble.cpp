#include "engine/controls/testing/ctldouble.h"

#include "base/rtl/err.h"

#include "engine/frame/frameint.h"

namespace {

std::vector<std::string> s_log;

}  // namespace

void FrameSetMouseFlags(FrameId frameId, uint32_t set, uint32_t clear) {
  s_log.push_back("mouse " + std::to_string(frameId) + " " + std::to_string(set) + " " + std::to_string(clear));
}

namespace CtlDouble {

std::vector<std::string>& Log() { return s_log; }

void Reset() {
  s_log.clear();
}

int Send(FrameId frameId, uint32_t msgId, void* data, void* result) {
  Frame* frame = IFrame::Find(frameId);
  ASSERT(frame);
  return IFrame::Send(frame, msgId, data, result);
}

}  // namespace CtlDouble
