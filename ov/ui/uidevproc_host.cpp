// The host build has no display: no device is made, and nothing is shown.
#include "base/rtl/log.h"
#include "ov/ui/uidevice.h"

namespace {

// Every entry is matched to its UiDeviceProcs member by position, so the order here must follow
// that struct. Device calls answer null, zero or false, or do nothing; only the text entry has an
// effect, a log line at level 2, and the last two entries are shared settings functions.
const UiDeviceProcs kProcs = {
    [] { return HGrDevice(nullptr); },
    [] { return false; },
    [](HGrDevice) {},
    [](HGrDevice, uint32_t) {},
    [](HGrDevice) { return (void*)nullptr; },
    [](HGrDevice) { return 0u; },
    [](HGrDevice, unsigned, unsigned) { return 0u; },
    [](unsigned, uint32_t*, uint32_t*, uint32_t*, uint32_t*) { return false; },
    [](HGrDevice, unsigned, unsigned, uint32_t) {},
    [](HGrDevice, unsigned) { return 0u; },
    [](HGrDevice, unsigned) {},
    [](HGrDevice) { return false; },
    [](HGrDevice, const wchar_t*) {},
    [](HGrDevice) {},
    [](HGrDevice) {},
    [](HGrDevice) {},
    [](const char* text, unsigned) { LogMsg(2, "Ui: %s", text); },
    [](const char*, const char*, unsigned) { return 0; },
    UiReadDeviceSettings,
    UiWriteDeviceSettings,
};

}  // namespace

// The table has static storage, so callers may keep the pointer and must not free it.
const UiDeviceProcs* UiProgramDeviceProcs() { return &kProcs; }
