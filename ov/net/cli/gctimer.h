#pragma once
// Timers of the game-server client: one-shot event timers of the game
// context (identified by handler and tag, the tag in the EventTimer
// payload), which tests replace by their own clock.

#include <cstdint>

#include "engine/event/event.h"

void GcTimerSet(float seconds, EventHandler handler, uint32_t tag);
void GcTimerKill(EventHandler handler, uint32_t tag);

// Tests: replaces both (none: the event context's timers again).
typedef void (*GcTimerSetProc)(float seconds, EventHandler handler, uint32_t tag);
typedef void (*GcTimerKillProc)(EventHandler handler, uint32_t tag);
void GcTimerSetProcs(GcTimerSetProc setProc, GcTimerKillProc killProc);
