#pragma once
// The kit's platform side: the drivers it lists, the outputs that need the
// system's audio paths, and a thread for real-time mixing.

#include "engine/sound/fmoddev/kit/kit.h"

// A running output; deleting it stops it (no mixing after the delete).
struct KitOutput {
  virtual ~KitOutput() {}
};

// The platform's drivers, at most `max`; their count.
int        KitPlatformDrivers(KitDriverInfo* drivers, int max);
// An output of the platform (DirectSound, WinMM) that mixes from `system`
// in blocks of `frames` stereo frames, `blocks` of them ahead; null when the
// type does not exist here or cannot start.
KitOutput* KitPlatformOpenOutput(KitSystem* system, int type, uint32_t frames, int blocks);

// Mixes in real time and outputs nothing.
KitOutput* KitNoSoundOutput(KitSystem* system, uint32_t frames);

// A thread of the kit's own, and a pause of the calling thread.
void* KitThreadStart(void (*proc)(void*), void* data);
void  KitThreadJoin(void* thread);
void  KitSleepMs(unsigned ms);
uint64_t KitClockUs();
