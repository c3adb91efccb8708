#pragma once
// The audio-kit sound device: the sound device interface on the project's
// audio kit (engine/sound/fmoddev/kit), every kit call under one lock.

#include "engine/sound/snddev.h"

struct KitSystem;

SndDevice* SndFmodDevice();

// Tests: the kit's default output becomes the file output writing to
// `path` (null: the platform's output again).
void       FmodDeviceSetFileOutputForTesting(const char* path);
// Tests: the kit system (null before Init and after Shutdown).
KitSystem* FmodDeviceKitSystem();
