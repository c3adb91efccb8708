/*
 * Holds one duplicated graphics device handle in a file-wide static, from the attach until the
 * close hook runs.
 */
#include "engine/event/evtgr/evtgr.h"

#include "base/rtl/err.h"
#include "engine/event/event.h"
#include "engine/gr/gr.h"

namespace {

HGrDevice s_grDevice;

void EvtGrReleaseDevice() {
  ASSERTMSG(s_grDevice, "s_grDevice");
  HandleClose(s_grDevice);
  // Null again, so a second close asserts and a new attach is accepted.
  s_grDevice = nullptr;
}

}  // namespace

void EvtGrAttachDevice(HGrDevice device) {
  ASSERTMSG(device, "device");
  ASSERTMSG(!s_grDevice, "!s_grDevice");
  s_grDevice = HandleDuplicate(device);
  EventSetCloseHook(EvtGrReleaseDevice);
  if (!GrDeviceValidate(device))
    ErrAssert("Failed to validate Gr device", __FILE__, __LINE__);
}
