// The kit without the system's audio paths (the host build): one driver
// behind the primary one, and the default output mixes to nothing.
#include <chrono>
#include <cstring>
#include <thread>

#include "engine/sound/fmoddev/kit/kitint.h"

// Writes at most max entries and returns how many it wrote: a max of 1 gives only the primary
// driver, and 0 gives none.
int KitPlatformDrivers(KitDriverInfo* drivers, int max) {
  static const char* const names[] = {"Primary Sound Driver", "Software output"};
  int n = 0;
  for (const char* name : names) {
    if (n == max)
      break;
    KitDriverInfo& d = drivers[n++];
    memset(&d, 0, sizeof d);
    // The copy stops one byte short of the zeroed field, so even a longer name stays terminated.
    strncpy(d.name, name, sizeof d.name - 1);
    d.minFrequency = 100;
    d.maxFrequency = 200000;
    d.speakerMode = KIT_SPEAKER_STEREO;
  }
  return n;
}

// Types other than the automatic one get null, which the caller must take as a failed start.
KitOutput* KitPlatformOpenOutput(KitSystem* system, int type, uint32_t frames, int) {
  return type == KIT_OUTPUT_AUTO ? KitNoSoundOutput(system, frames) : nullptr;
}

void* KitThreadStart(void (*proc)(void*), void* data) { return new std::thread(proc, data); }
void  KitThreadJoin(void* thread) {
  // The join must come first, because destroying a std::thread that is still joinable terminates
  // the process.
  std::thread* t = static_cast<std::thread*>(thread);
  t->join();
  delete t;
}
void     KitSleepMs(unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
uint64_t KitClockUs() {
  return (uint64_t)std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
