#pragma once
// Agent sounds: start-up and shut-down.
#include <cstdint>

void AvSoundInit();
void AvSoundShutdown();
