/*
 * Keeps focus, registered keys, timers and a text log in file-wide state in place of the real
 * input services. Focus changes and due timers go out as frame messages through Send, while mouse
 * flags and cursors are only logged. Time stands still until Advance moves it. Reset empties all
 * of this state, without telling any frame that it lost the focus.
 */
#include "engine/controls/testing/ctldouble.h"

#include <map>

#include "base/rtl/err.h"

#include "engine/frame/frameint.h"

namespace {

FrameId                  s_focus;
std::vector<std::string> s_log;
std::set<std::tuple<FrameId, uint32_t, uint32_t>> s_keys;
// {frame, timer} -> due time.
std::map<std::pair<FrameId, uint32_t>, double> s_timers;
double s_now;
std::vector<std::string> s_grLog;

}  // namespace

FrameId FrameGetFocus() { return s_focus; }

void FrameSetFocus(FrameId frameId) {
  // Focusing the holder again sends no message.
  if (frameId == s_focus)
    return;
  FrameId old = s_focus;
  // Set before either message goes out, so a handler asking FrameGetFocus already sees the new
  // holder. The old frame hears 0 first, then the new one 1; frames that no longer exist are
  // skipped because Send asserts on them.
  s_focus = frameId;
  if (old && IFrame::Find(old))
    CtlDouble::Send(old, FRAME_MSG_FOCUS, (void*)(uintptr_t)0);
  if (frameId && IFrame::Find(frameId))
    CtlDouble::Send(frameId, FRAME_MSG_FOCUS, (void*)(uintptr_t)1);
}

void FrameSetMouseFlags(FrameId frameId, uint32_t set, uint32_t clear) {
  s_log.push_back("mouse " + std::to_string(frameId) + " " + std::to_string(set) + " " + std::to_string(clear));
}

void FrameRegisterKey(FrameId frameId, uint32_t key, uint32_t flags) { s_keys.insert({frameId, key, flags}); }

// The flags are part of the entry: a key registered with other flags stays registered.
void FrameUnregisterKey(FrameId frameId, uint32_t key, uint32_t flags) { s_keys.erase({frameId, key, flags}); }

void FrameSetTimer(FrameId frameId, uint32_t timerId, float seconds) {
  // Setting a running timer again replaces its due time.
  s_timers[{frameId, timerId}] = s_now + seconds;
}

void FrameKillTimer(FrameId frameId, uint32_t timerId) { s_timers.erase({frameId, timerId}); }

void FrameSetCursor(FrameId frameId, uint32_t cursor) {
  s_log.push_back("cursor " + std::to_string(frameId) + " " + std::to_string(cursor));
}

namespace CtlDouble {

std::vector<std::string>& Log() { return s_log; }

std::set<std::tuple<FrameId, uint32_t, uint32_t>>& Keys() { return s_keys; }

void Reset() {
  s_focus = 0;
  s_log.clear();
  s_keys.clear();
  s_timers.clear();
  s_now = 0;
  s_grLog.clear();
}

std::vector<std::string>& GrLog() { return s_grLog; }

int Send(FrameId frameId, uint32_t msgId, void* data, void* result) {
  Frame* frame = IFrame::Find(frameId);
  ASSERT(frame);
  return IFrame::Send(frame, msgId, data, result);
}

void Advance(float seconds) {
  double end = s_now + seconds;
  for (;;) {
    auto next = s_timers.end();
    // The search starts afresh after each delivery, since a handler may have changed the map. The
    // 1e-6 slack absorbs float rounding: three advances of 0.1f end about 7e-9 short of a timer
    // set for 0.3f, which still fires.
    for (auto it = s_timers.begin(); it != s_timers.end(); ++it)
      if (it->second <= end + 1e-6 && (next == s_timers.end() || it->second < next->second))
        next = it;
    if (next == s_timers.end())
      break;
    // The clock stands at the due time during delivery, so a 0.5 s timer set again by its handler
    // fires twice in Advance(1).
    s_now = next->second;
    auto key = next->first;
    // A timer fires once until it is set again.
    s_timers.erase(next);
    if (!IFrame::Find(key.first))
      continue;
    FrameTimerRecord record = {key.second};
    Send(key.first, FRAME_MSG_TIMER, &record);
  }
  s_now = end;
}

bool TimerRunning(FrameId frameId, uint32_t timerId) { return s_timers.count({frameId, timerId}) != 0; }

float Now() { return (float)s_now; }

}  // namespace CtlDouble
