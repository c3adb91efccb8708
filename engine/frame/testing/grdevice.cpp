// The frame tests' graphics: one device of the real graphics layer over the
// recording back end, and the event layer's attach.
#include <cstdlib>
#include <thread>

#include "base/rtl/err.h"
#include "engine/event/evtgr/evtgr.h"
#include "engine/frame/testing/doubles.h"
#include "engine/gr/testing/ddirec.h"

namespace {

bool     s_attached;
uint32_t s_adapterFlags = GR_ADAPTER_HW_CURSOR;

// The adapter the recording back end reports: the capability flags a test
// chose.
void ReportAdapter() { DdiRec::SetAdapter(s_adapterFlags, 64u << 20, L"Test adapter"); }

}  // namespace

namespace GrDouble {

void ResetTextures();  // the inspector's
void ResetWatch();     // the watch's

// The default device lives as long as the test program, windowed. It is
// closed at exit (closing the last device frees what the layer keeps for
// reuse) when the exit runs on the thread that made it, as the layer's
// calls must.
std::thread::id s_deviceThread;

HGrDevice Device() {
  static HGrDevice s_device = [] {
    ReportAdapter();
    HGrDevice device = GrDeviceCreate(0, 0, nullptr);
    ASSERTMSG(device, "the tests' device");
    GrDeviceSetMode(device, GR_MODE_WINDOWED);
    s_deviceThread = std::this_thread::get_id();
    atexit([] {
      if (std::this_thread::get_id() != s_deviceThread)
        return;
      EndFrame();
      HandleClose(Device());
    });
    return device;
  }();
  return s_device;
}

void Reset() {
  Device();
  ResetWatch();
  ResetTextures();
  DdiRec::Clear();
  s_attached = false;
}

void SetAdapterFlags(uint32_t flags) {
  s_adapterFlags = flags;
  ReportAdapter();
}

}  // namespace GrDouble

void EvtGrAttachDevice(HGrDevice device) {
  ASSERTMSG(!s_attached, "!s_grDevice");
  s_attached = true;
  GrDouble::Log().push_back("attach");
  if (!GrDeviceValidate(device ? device : GrDouble::Device()))
    ErrAssert("Failed to validate Gr device", __FILE__, __LINE__);
}
