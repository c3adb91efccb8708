#pragma once
// Character views: the module's start-up and shut-down and its parts of
// the frame (the shared animation phase, the action order).
#include <cstdint>

void AvCharInit();
void AvCharShutdown();
// Advances the character views' shared animation phase (drawing pass).
void AvCharAdvanceAnimPhase(float seconds);
// True when the character views' action order fell behind; then the
// shared character view is flushed (AvCharFlushShared) and every
// character view.
bool IsActionOrderStale();
void AvCharFlushShared();
