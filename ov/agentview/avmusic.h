#pragma once
// Battle music intensity: start-up, frame and shut-down.
#include <cstdint>

void AvMusicInit();
void AvMusicUpdate(float seconds);
void AvMusicShutdown();
// A fight between the party and others: the running total starts again.
void AvMusicResetTotal();
