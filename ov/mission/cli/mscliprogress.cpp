// Progress bars 0 to 31 with two texts, numbers and a fraction advancing at
// its rate. Server faults are dropped, logged: an id above 31, a bar that is
// not there; a second bar of an id replaces the first. Rates and fractions
// that are not finite read 0; fractions stay within 0 to 1.
#include <cmath>

#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"
#include "engine/frame/frame.h"
#include "ov/mission/cli/mscliconfig.h"
#include "ov/mission/missioncli.h"

namespace {

// Owns both texts; null stands for no text.
struct Bar {
  int32_t  value;
  uint32_t valueA;
  uint32_t valueB;
  wchar_t* text1;
  wchar_t* text2;
  float    rate;
  float    fraction;
};

// Indexed by bar id; a null slot means there is no such bar.
Bar* s_bars[MISSION_PROGRESS_BARS];

float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }
float Fraction(float v) {
  // NaN fails both comparisons and would pass the clamp, so it is replaced first. 1.5 gives 1,
  // -0.2 gives 0, and infinity gives 0, not 1.
  v = Finite(v);
  return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
}

// Empty texts are kept as none.
wchar_t* Dup(const wchar_t* text) {
  if (!text || !*text)
    return nullptr;
  uint32_t units = StrLen(text) + 1;
  wchar_t* copy = static_cast<wchar_t*>(ALLOC(units * sizeof(wchar_t)));
  StrCopy(copy, text, units);
  return copy;
}

// Leaves the slot in `s_bars` alone; the caller must refill or clear it.
void Free(Bar* bar) {
  MemFree(bar->text1);
  MemFree(bar->text2);
  MemFree(bar);
}

Bar* Get(uint32_t id, const char* what) {
  Bar* bar = id < MISSION_PROGRESS_BARS ? s_bars[id] : nullptr;
  if (!bar)
    LogMsg(2, "MissionCli: progress bar %u to %s is not there", id, what);
  return bar;
}

void Announce(uint32_t msg, uint32_t id) { FrameBroadcastMessage(msg, &id, nullptr); }

}  // namespace

void MissionCliProgressAdd(uint32_t id, const wchar_t* text1, const wchar_t* text2, int32_t value, float rate,
                           float fraction, uint32_t valueA, uint32_t valueB) {
  if (id >= MISSION_PROGRESS_BARS) {
    LogMsg(2, "MissionCli: progress bar %u beyond 31 dropped", id);
    return;
  }
  // A replaced bar is announced as added only, without a removal before it.
  if (s_bars[id]) {
    LogMsg(2, "MissionCli: progress bar %u added again: replaced", id);
    Free(s_bars[id]);
  }
  Bar* bar = static_cast<Bar*>(ALLOCZERO(sizeof(Bar)));
  bar->value = value;
  bar->valueA = valueA;
  bar->valueB = valueB;
  bar->text1 = Dup(text1);
  bar->text2 = Dup(text2);
  bar->rate = Finite(rate);
  bar->fraction = Fraction(fraction);
  // Stored before the announcement, so that listeners can already query the bar by its id.
  s_bars[id] = bar;
  Announce(UI_MSG_PROGRESS_ADDED, id);
}

void MissionCliProgressRemove(uint32_t id) {
  if (!Get(id, "remove"))
    return;
  // Announced while the bar still exists, so listeners can read it one last time.
  Announce(UI_MSG_PROGRESS_REMOVED, id);
  Free(s_bars[id]);
  s_bars[id] = nullptr;
}

void MissionCliProgressSetValues(uint32_t id, int32_t value, float rate, float fraction, uint32_t valueA,
                                 uint32_t valueB) {
  Bar* bar = Get(id, "update");
  if (!bar)
    return;
  bar->value = value;
  bar->rate = Finite(rate);
  bar->fraction = Fraction(fraction);
  bar->valueA = valueA;
  bar->valueB = valueB;
  Announce(UI_MSG_PROGRESS_CHANGED, id);
}

void MissionCliProgressSetTexts(uint32_t id, const wchar_t* text1, const wchar_t* text2) {
  Bar* bar = Get(id, "name");
  if (!bar)
    return;
  // The old texts go before the new ones are copied, so the arguments must not be the bar's own
  // texts from MissionCliGetProgress.
  MemFree(bar->text1);
  MemFree(bar->text2);
  bar->text1 = Dup(text1);
  bar->text2 = Dup(text2);
  Announce(UI_MSG_PROGRESS_CHANGED, id);
}

// Clears the slots without announcing any removal.
void MissionCliProgressReset() {
  for (Bar*& bar : s_bars)
    if (bar) {
      Free(bar);
      bar = nullptr;
    }
}

bool MissionCliGetProgress(uint32_t id, MissionCliProgress* out) {
  // Zeroed first, so a missing bar leaves an empty result. Unlike Get, this lookup does not log.
  // The texts handed out are the bar's own and last until it is renamed, replaced or removed.
  MemZero(out, sizeof(*out));
  const Bar* bar = id < MISSION_PROGRESS_BARS ? s_bars[id] : nullptr;
  if (!bar)
    return false;
  *out = {id, bar->text1, bar->text2, bar->value, bar->rate, bar->fraction, bar->valueA, bar->valueB};
  return true;
}

void MissionCliUpdateProgress(float seconds) {
  // Without this test a time that is not finite would set the fractions to 0.
  if (!std::isfinite(seconds))
    return;
  // Fraction 0.9 at rate 0.2 reaches 1.1 after one second and is held at 1; a negative rate runs
  // down to 0. Nothing is broadcast, so displays have to poll.
  for (Bar* bar : s_bars)
    if (bar)
      bar->fraction = Fraction(bar->fraction + seconds * bar->rate);
}
