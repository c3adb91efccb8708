// Traffic counters: eight 512 ms buckets of running byte totals per counter.
#include <atomic>

#include "base/os/clock.h"
#include "base/os/critsect.h"
#include "base/rtl/err.h"
#include "net/msg/msgtable.h"

namespace {

constexpr unsigned kSlots = 8;
// Clears the low nine bits, so a time of 1300 ms falls into bucket 1024.
constexpr uint32_t kBucketMask = ~uint32_t(511);
constexpr uint32_t kRateWindowMs = 4096;

// The total runs on from slot to slot and is not the bucket's own traffic; a rate is the
// difference of two totals. The used flag tells an empty slot from a real bucket 0.
struct PerfSlot {
  std::atomic<uint32_t> bucket{0};
  std::atomic<bool>     used{false};
  std::atomic<uint64_t> total{0};
};
struct PerfTable {
  std::atomic<unsigned> current{0};
  PerfSlot              slots[kSlots];
};

PerfTable       s_tables[2];
CStaticCritSect s_perfLock;

}  // namespace

// While the bucket lasts, adding takes no lock.
void MsgPerfAdd(unsigned counter, uint32_t bytes) {
  ASSERT(counter < arrsize(s_tables));
  PerfTable& t = s_tables[counter];
  uint32_t bucket = ExeTimeGetMs() & kBucketMask;
  unsigned cur = t.current.load();
  if (!t.slots[cur].used.load() || t.slots[cur].bucket.load() != bucket) {
    // Another thread may have moved on meanwhile: decide again under the lock.
    CCritSectScope lock(&s_perfLock);
    cur = t.current.load();
    PerfSlot& slot = t.slots[cur];
    if (!slot.used.load()) {
      slot.bucket = bucket;
      slot.used = true;
    } else if (slot.bucket.load() != bucket) {
      unsigned next = (cur + 1) % kSlots;
      PerfSlot& nextSlot = t.slots[next];
      if (!nextSlot.used.load() || nextSlot.bucket.load() != bucket) {
        nextSlot.total = slot.total.load();
        nextSlot.bucket = bucket;
        nextSlot.used = true;
      }
      // Stored last, so a thread that reads the new index without the lock finds the slot filled
      // in.
      t.current = next;
      cur = next;
    }
  }
  t.slots[cur].total += bytes;
}

uint64_t MsgPerfGetRate(unsigned counter) {
  ASSERT(counter < arrsize(s_tables));
  CCritSectScope lock(&s_perfLock);
  PerfTable& t = s_tables[counter];
  uint32_t nowBucket = ExeTimeGetMs() & kBucketMask;
  unsigned cur = t.current.load();
  uint64_t curTotal = t.slots[cur].total.load();
  // Starts just after the current slot, at the oldest, so the first one in range gives the longest
  // span.
  for (unsigned i = (cur + 1) % kSlots; i != cur; i = (i + 1) % kSlots) {
    const PerfSlot& slot = t.slots[i];
    if (!slot.used.load())
      continue;
    // Unsigned subtraction keeps the age right when the millisecond clock wraps.
    int32_t age = (int32_t)(nowBucket - slot.bucket.load());
    if (age < 0 || (uint32_t)age > kRateWindowMs)
      continue;
    if (!age)
      return 0;
    // With totals 4096 bytes apart and an age of 2048 ms the rate is 2000.
    return (curTotal - slot.total.load()) * 1000 / (uint32_t)age;
  }
  return 0;
}

void MsgPerfResetForTest() {
  CCritSectScope lock(&s_perfLock);
  for (PerfTable& t : s_tables) {
    t.current = 0;
    for (PerfSlot& s : t.slots) {
      s.bucket = 0;
      s.used = false;
      s.total = 0;
    }
  }
}
