// The frame cap the UI asks of the event system.
#include "engine/event/event.h"
#include "engine/gr/gr.h"
#include "ov/param/param.h"
#include "ov/pref/pref.h"
#include "ov/ui/uidevice.h"
#include "ov/ui/uiframerate.h"

namespace {
constexpr uint32_t kDefaultFps = 400, kMinFps = 15, kDefaultRefresh = 60;
}  // namespace

uint32_t UiFrameRateCap(uint32_t requested, uint32_t fpsOption, int32_t fpsLimit, bool hasDevice, uint32_t refresh,
                        bool vsync) {
  if (requested == 0)
    requested = kDefaultFps;
  if (!hasDevice || refresh == 0)
    refresh = kDefaultRefresh;
  uint32_t cap = requested;
  bool limit = true;
  // A nonzero option wins over the preference. A requested 20 with preference 1 matches no branch,
  // as 20 is below 30, and stays 20.
  if (fpsOption) {
    cap = requested < fpsOption ? requested : fpsOption;
  } else if (fpsLimit == 1 && requested >= 30) {
    cap = 30;
    limit = false;
  } else if (fpsLimit == 2 && requested >= 60) {
    cap = 60;
    limit = false;
  } else if (fpsLimit == 3) {
    cap = requested < refresh ? requested : refresh;
  }
  // The fixed caps 30 and 60 already lie within 15 to 400 and skip this step. Other values are
  // brought into that range: 5 becomes 15 and 1000 becomes 400.
  if (limit) {
    if (cap == 0 || cap > kDefaultFps)
      cap = kDefaultFps;
    else if (cap < kMinFps)
      cap = kMinFps;
  }
  // Vertical sync already holds the rate at the refresh, so a cap at or above it is dropped. With
  // refresh 60, a cap of 60 becomes 0, while 30 stays.
  if (hasDevice && cap >= refresh && vsync)
    cap = 0;
  return cap;
}

void UiSetFrameRateCap(uint32_t requested) {
  const UiDeviceProcs& procs = UiGetDeviceProcs();
  const bool hasDevice = procs.isCreated();
  uint32_t refresh = 0;
  bool vsync = false;
  if (hasDevice) {
    refresh = procs.getMetric(nullptr, GR_METRIC_DISPLAY_REFRESH);
    vsync = procs.getModeMetric(nullptr, procs.getMode(nullptr), GR_METRIC_VSYNC) != 0;
  }
  EventSetMaxFps(UiFrameRateCap(requested, ParamGetValue(PARAM_VALUE_FPS), PrefGetEnum(PREF_ENUM_FPS_LIMIT),
                                hasDevice, refresh, vsync));
}
