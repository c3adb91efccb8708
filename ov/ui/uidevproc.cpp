// The program's device services: the graphics layer, the device window and
// the alert windows.
#include "base/os/window.h"
#include "engine/gr/gr.h"
#include "ov/alert/alert.h"
#include "ov/ui/uidevice.h"

namespace {

HGrDevice Create() { return GrDeviceCreate(0, 0, nullptr); }
// Turns the graphics layer's integer result into the bool that ends the enumeration loop in
// UiDeviceCreate.
bool EnumMode(unsigned index, uint32_t* w, uint32_t* h, uint32_t* bits, uint32_t* refresh) {
  return GrDeviceEnumMode(0, 0, index, w, h, bits, refresh) != 0;
}
void Release(HGrDevice device) { HandleClose(device); }
// The window is looked up from the device at each call, so none is stored here.
void Minimize(HGrDevice device) { OsWindowMinimize(GrDeviceGetWindow(device)); }
void Restore(HGrDevice device) { OsWindowRestore(GrDeviceGetWindow(device)); }

// Filled by position, so the order must follow the fields of UiDeviceProcs; entries of the same
// signature, such as Release, Minimize and Restore, would swap without a compile error.
const UiDeviceProcs kProcs = {
    Create,          GrDeviceIsCreated, GrDeviceSetDefault, GrDeviceDisableCaps, GrDeviceGetWindow,
    GrDeviceGetMode, GrDeviceGetModeMetric, EnumMode,       GrDeviceSetMetric,   GrDeviceGetMetric,
    GrDeviceSetMode, GrDeviceValidate,  GrDeviceSetTitle,   Release,             Minimize,
    Restore,         AlertShow,         AlertAsk,           UiReadDeviceSettings, UiWriteDeviceSettings,
};

}  // namespace

const UiDeviceProcs* UiProgramDeviceProcs() { return &kProcs; }
