// The UI's graphics device: full screen at the stored size (or 800 x 600 in
// safe mode), else windowed, else a fixed list of fallback resolutions; and
// the question about video cards known to fall short.
#include "ov/ui/uidevice.h"

#include <initializer_list>

#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "engine/gr/gr.h"
#include "ov/param/param.h"
#include "ov/pref/pref.h"
#include "ov/ui/uistartconst.h"

namespace {

// Preferences by id (their table's order).
enum : uint32_t {
  kValueFullscreenGamma = 8,
  kValueLastDevice = 12,
  kValueRefresh = 13,
  kValueTexFilterMode = 23,
  kValueWindowPosX = 30,
  kValueWindowPosY = 31,
  kValueWindowSizeX = 32,
  kValueWindowSizeY = 33,
  kValueScreenBorderless = 38,
  kFlagWindowed = 46,
  kFlagVerticalSync = 65,
  kFlagWindowedFullscreen = 83,
};

// The colour depth serves twice: as the filter on the adapter's modes and as the depth asked of
// full screen.
constexpr uint32_t kSafeWidth = 800, kSafeHeight = 600, kColorBits = 24;

// Both ends belong to the range, so a single card has first equal to last.
struct Range {
  uint32_t vendor, first, last;
};
// Cards asked about on every start.
constexpr Range kAlwaysWarn[] = {
    {0x10DE, 0x0020, 0x0020}, {0x10DE, 0x0028, 0x002D}, {0x10DE, 0x002E, 0x002F},
    {0x10DE, 0x00A0, 0x00A0}, {0x5333, 0x8A26, 0x8A26}, {0x5333, 0x8D04, 0x8D04},
};
// Cards of the three known vendors asked about once.
constexpr Range kWarnOnce[] = {
    {0x1002, 0x4337, 0x4337}, {0x1002, 0x4C59, 0x4C5A}, {0x1002, 0x4C57, 0x4C57}, {0x1002, 0x5159, 0x515A},
    {0x1002, 0x5144, 0x5144}, {0x1002, 0x5157, 0x5157}, {0x8086, 0x7800, 0x7800}, {0x8086, 0x7120, 0x712A},
    {0x8086, 0x1132, 0x1132}, {0x8086, 0x2562, 0x2562}, {0x8086, 0x3582, 0x3582}, {0x8086, 0x2572, 0x2572},
    {0x10DE, 0x0100, 0x010F}, {0x10DE, 0x0110, 0x011F}, {0x10DE, 0x0150, 0x015F},
};

// The table's length comes from its type, so rows can be added without changing a count.
template <size_t N>
bool InTable(const Range (&table)[N], uint32_t vendor, uint32_t device) {
  for (const Range& r : table)
    if (r.vendor == vendor && device >= r.first && device <= r.last)
      return true;
  return false;
}

struct FallbackMode {
  uint32_t width, height, colorBits;
};
// Tried from top to bottom until one validates, so the larger sizes come first and 32 bits come
// before 16 at the same size.
constexpr FallbackMode kFallbacks[] = {
    {1024, 768, 32}, {1024, 768, 16}, {800, 600, 32}, {800, 600, 16}, {640, 480, 16},
};

// Only the pointer is kept, so the table must stay alive until another is set; null selects the
// program's own.
const UiDeviceProcs* s_procs;


// The verdict comes from validate alone, and a failed attempt leaves the device set to that mode.
bool TryMode(const UiDeviceProcs& p, HGrDevice device, unsigned mode) {
  p.setMode(device, mode);
  return p.validate(device);
}

}  // namespace

void UiSetDeviceProcs(const UiDeviceProcs* procs) { s_procs = procs; }
const UiDeviceProcs& UiGetDeviceProcs() { return s_procs ? *s_procs : *UiProgramDeviceProcs(); }

void UiReadDeviceSettings(UiDeviceSettings* s) {
  s->screenX = PrefGetValue(PREF_VALUE_SCREEN_SIZE_X);
  s->screenY = PrefGetValue(PREF_VALUE_SCREEN_SIZE_Y);
  s->refresh = PrefGetValue(kValueRefresh);
  s->windowX = PrefGetValue(kValueWindowPosX);
  s->windowY = PrefGetValue(kValueWindowPosY);
  s->windowW = PrefGetValue(kValueWindowSizeX);
  s->windowH = PrefGetValue(kValueWindowSizeY);
  s->gamma = PrefGetValue(kValueFullscreenGamma);
  s->vsync = PrefGetFlag(kFlagVerticalSync);
  s->multisample = (uint32_t)PrefGetEnum(PREF_ENUM_MULTI_SAMPLE);
  s->shaderQuality = (uint32_t)PrefGetEnum(PREF_ENUM_SHADER_QUALITY);
  s->texFilter = PrefGetValue(kValueTexFilterMode);
  s->windowedPref = PrefGetFlag(kFlagWindowed) != 0;
  s->windowedOption = ParamGetFlag(PARAM_FLAG_WINDOWED) != 0;
  s->mce = ParamGetFlag(PARAM_FLAG_MCE) != 0;
  s->windowedFullscreen = PrefGetFlag(kFlagWindowedFullscreen) != 0;
  s->borderless = PrefGetValue(kValueScreenBorderless);
  s->lastDevice = PrefGetValue(kValueLastDevice);
}

// Expects a copy of the settings taken before creation changed them. With windowedFullscreen going
// from true to false, borderless is stored and the flag cleared, so the next start does not
// convert again.
void UiWriteDeviceSettings(const UiDeviceSettings& before, const UiDeviceSettings& after) {
  if (before.windowedFullscreen && !after.windowedFullscreen) {
    PrefSetValue(kValueScreenBorderless, after.borderless);
    PrefSetFlag(kFlagWindowedFullscreen, 0);
  }
  if (before.lastDevice != after.lastDevice)
    PrefSetValue(kValueLastDevice, after.lastDevice);
}

void UiChooseFullscreen(const UiDisplayMode* modes, uint32_t count, const UiDeviceSettings& s, bool safeMode,
                        uint32_t* width, uint32_t* height, uint32_t* refresh) {
  *width = kSafeWidth;
  *height = kSafeHeight;
  *refresh = 0;
  // The outputs already hold 800 x 600 at 0, which therefore also stands when the size is not
  // found or the list is empty.
  if (safeMode)
    return;
  bool found = false, rateFound = false;
  for (uint32_t i = 0; i < count; ++i) {
    const UiDisplayMode& m = modes[i];
    if (m.width != s.screenX || m.height != s.screenY || m.colorBits != kColorBits)
      continue;
    found = true;
    // Gathered over all entries of the wanted size: if 75 is wanted and the size is offered at 60
    // and 85, the size is taken with refresh 0.
    rateFound |= m.refresh == s.refresh;
  }
  if (!found)
    return;
  *width = s.screenX;
  *height = s.screenY;
  *refresh = rateFound ? s.refresh : 0;
}

// Metrics for both modes are set before either is tried, so a failed full screen can fall through
// to the window without further preparation. The settings may be changed on the way, and the
// caller owns the device returned.
HGrDevice UiDeviceCreate(UiDeviceSettings* s, bool safeMode) {
  const UiDeviceProcs& p = UiGetDeviceProcs();
  HGrDevice device = p.create();
  if (!device)
    return nullptr;

  // Every mode the adapter offers; the same mode at the same rate once.
  CArray<UiDisplayMode> modes;
  for (unsigned index = 0;; ++index) {
    UiDisplayMode m;
    if (!p.enumMode(index, &m.width, &m.height, &m.colorBits, &m.refresh))
      break;
    bool known = false;
    for (const UiDisplayMode& k : modes)
      known |= k.width == m.width && k.height == m.height && k.colorBits == m.colorBits && k.refresh == m.refresh;
    if (!known)
      modes.Add(m);
  }
  uint32_t width, height, refresh;
  UiChooseFullscreen(modes.Ptr(), modes.Count(), *s, safeMode, &width, &height, &refresh);

  p.setMetric(device, GR_MODE_WINDOWED, GR_METRIC_WINDOW_X, s->windowX);
  p.setMetric(device, GR_MODE_WINDOWED, GR_METRIC_WINDOW_Y, s->windowY);
  p.setMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, s->windowW);
  p.setMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, s->windowH);
  p.setMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_WIDTH, width);
  p.setMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_HEIGHT, height);
  p.setMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_REFRESH_RATE, refresh);
  p.setMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_COLOR_BITS, kColorBits);
  for (unsigned mode : {GR_MODE_FULLSCREEN, GR_MODE_WINDOWED}) {
    p.setMetric(device, mode, GR_METRIC_GAMMA, s->gamma);
    p.setMetric(device, mode, GR_METRIC_VSYNC, s->vsync);
    p.setMetric(device, mode, GR_METRIC_MULTISAMPLE, s->multisample);
    p.setMetric(device, mode, GR_METRIC_SHADER_QUALITY, s->shaderQuality);
    p.setMetric(device, mode, GR_METRIC_TEXTURE_FILTER, s->texFilter);
  }
  p.setTitle(device, L"Orvanta");

  // The mce option overrides both windowed settings: with mce and windowedPref set, full screen is
  // still tried first. Without mce, either windowed setting skips it.
  if (s->mce || !(s->windowedPref || s->windowedOption)) {
    if (TryMode(p, device, GR_MODE_FULLSCREEN))
      return device;
  }
  // Reached only when the window is about to be used; if full screen validated above, the old flag
  // stays for a later start. It must come before the borderless metric is set, so that the 2 takes
  // effect at once.
  if (s->windowedFullscreen) {
    s->borderless = 2;
    s->windowedFullscreen = false;
  }
  p.setMetric(device, GR_MODE_WINDOWED, GR_METRIC_BORDERLESS, s->borderless);
  if (TryMode(p, device, GR_MODE_WINDOWED))
    return device;

  LogMsg(1, "Ui: windowed mode failed, trying fallback resolutions");
  // Multisampling is dropped for the fallbacks, so that it cannot be what makes them fail.
  for (unsigned mode : {GR_MODE_FULLSCREEN, GR_MODE_WINDOWED})
    p.setMetric(device, mode, GR_METRIC_MULTISAMPLE, 0);
  // The mode is chosen once; the loop then only changes its metrics and validates again. This is
  // full screen even for a player who asked for a window.
  p.setMode(device, GR_MODE_FULLSCREEN);
  // The rate chosen earlier belonged to another size, so it is reset to 0.
  p.setMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_REFRESH_RATE, 0);
  for (const FallbackMode& f : kFallbacks) {
    p.setMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_WIDTH, f.width);
    p.setMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_HEIGHT, f.height);
    p.setMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_COLOR_BITS, f.colorBits);
    if (p.validate(device))
      return device;
  }
  // The caller gets null and could not release the device itself.
  p.release(device);
  return nullptr;
}

// The order of the tests matters. The first table is searched before the card is remembered, so
// its cards are asked about at every start. Any other card is stored on first sight: 0x8086 with
// 0x2562 and a last device of 0 returns true and stores 0x2562, and the next call returns false.
bool UiVideoCardWarns(uint32_t vendor, uint32_t device, uint32_t* lastDevice) {
  if (InTable(kAlwaysWarn, vendor, device))
    return true;
  if (device == *lastDevice)
    return false;
  *lastDevice = device;
  // For these three vendors only listed cards raise the question, so 0x10DE with 0x06CD is stored
  // but not asked about. A new card of any other vendor always raises it.
  if (vendor == 0x1002 || vendor == 0x10DE || vendor == 0x8086)
    return InTable(kWarnOnce, vendor, device);
  return true;
}

// True means that the start may go on, either because there was nothing to ask or because the
// player agreed and the device still validates.
bool UiVideoCardCheck(HGrDevice device, uint32_t* lastDevice) {
  const UiDeviceProcs& p = UiGetDeviceProcs();
  const uint32_t deviceId = p.getMetric(device, GR_METRIC_DEVICE_ID);
  const uint32_t vendorId = p.getMetric(device, GR_METRIC_VENDOR_ID);
  if (!UiVideoCardWarns(vendorId, deviceId, lastDevice))
    return true;
  LogMsg(1, "Ui: video card %04x:%04x is not supported", vendorId, deviceId);
  p.minimize(device);
  // After a no the window stays minimized, as only a yes leads to the restore below.
  if (!p.alertAsk(UiConstTxtEmb(57), UiConstTxtEmb(56), 2))
    return false;
  p.restore(device);
  // Checked again because the device has been minimized and restored since it was last validated.
  return p.validate(device);
}
