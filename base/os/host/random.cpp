// Host stand-ins for the system's random bytes and the I/O counters.
#include <sys/random.h>

#include <atomic>
#include <cstdint>

#include "base/os/exe.h"
#include "base/rtl/err.h"

namespace {
// Fills buffers with random bytes from getrandom and keeps atomic I/O counters, indexed by id,
// that threads can change without a lock.
std::atomic<int> s_ioPerf[NUM_IOPERF_COUNTERS];
}

bool ExeRandomBytes(void* dest, unsigned bytes) {
  uint8_t* p = static_cast<uint8_t*>(dest);
  while (bytes) {
    // May return fewer bytes than asked for, so the loop continues behind those received.
    ssize_t got = getrandom(p, bytes, 0);
    if (got <= 0)
      return false;
    p += got;
    bytes -= (unsigned)got;
  }
  return true;
}

unsigned ExeIoPerfGet(unsigned id) {
  ASSERT(id < NUM_IOPERF_COUNTERS);
  return (unsigned)s_ioPerf[id].load();
}

void ExeIoPerfAdd(unsigned id, int delta) {
  ASSERT(id < NUM_IOPERF_COUNTERS);
  s_ioPerf[id] += delta;
}
