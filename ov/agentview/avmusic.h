#pragma once
// Battle music intensity: start-up, frame and shut-down.
#include <cstdint>

void AvMusicInit();
void AvMusicUpdate(float seconds);
void AvMusicShutdown();
