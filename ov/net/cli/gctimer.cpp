// Timers of the game-server client.
#include "ov/net/cli/gctimer.h"

namespace {
// Null selects the event context's timers. Each pointer is tested on its own, so replacing only
// one would split setting and killing between two timer sources.
GcTimerSetProc  s_set;
GcTimerKillProc s_kill;
}  // namespace

void GcTimerSet(float seconds, EventHandler handler, uint32_t tag) {
  if (s_set)
    s_set(seconds, handler, tag);
  else
    EventSetTimer(seconds, handler, tag);
}

void GcTimerKill(EventHandler handler, uint32_t tag) {
  if (s_kill)
    s_kill(handler, tag);
  else
    EventKillTimer(handler, tag);
}

void GcTimerSetProcs(GcTimerSetProc setProc, GcTimerKillProc killProc) {
  s_set = setProc;
  s_kill = killProc;
}
