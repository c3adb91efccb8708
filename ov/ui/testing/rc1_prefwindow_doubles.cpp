// The window preferences for the controls' tests: records in memory, a
// change broadcast as the preferences announce it.
#include <cstring>

#include "engine/frame/frame.h"
#include "ov/ui/testing/rc1_doubles.h"

namespace {

PrefWindow s_windows[PREF_WINDOWS];
uint32_t   s_stores;

}  // namespace

void PrefGetWindow(uint32_t pref, PrefWindow* out) { *out = pref < PREF_WINDOWS ? s_windows[pref] : PrefWindow{}; }

bool PrefGetWindowShown(uint32_t pref) { return pref < PREF_WINDOWS && (s_windows[pref].flags & PREF_WINDOW_SHOWN); }

void PrefSetWindow(uint32_t pref, const PrefWindow& window) {
  if (pref >= PREF_WINDOWS || std::memcmp(&s_windows[pref], &window, sizeof(window)) == 0)
    return;
  s_windows[pref] = window;
  ++s_stores;
  PrefWindowMsg msg = {pref, &s_windows[pref]};
  FrameBroadcastMessage(PREF_MSG_WINDOW, &msg, nullptr);
}

namespace Rc1Doubles {

void Reset() {
  for (PrefWindow& window : s_windows)
    window = PrefWindow{};
  s_stores = 0;
  CountdownSets() = 0;
  CountdownStart() = 0;
}

void SetWindow(uint32_t pref, const PrefWindow& window) { s_windows[pref] = window; }

uint32_t& WindowStores() { return s_stores; }

}  // namespace Rc1Doubles
