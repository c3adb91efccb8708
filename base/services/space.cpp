// Scratch space: a queue of given-back buffers (largest on top) and a table of
// every buffer record keyed by address, under one lock.
#include "base/services/space.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "base/os/critsect.h"
#include "base/rtl/err.h"
#include "base/rtl/mem.h"

namespace {

constexpr size_t kMaxRecycled = 65536;

struct SpaceRecord {
  void* buffer;
  size_t bytes;
  bool held;  // on the queue
};

struct Space {
  CCritSect lock;
  std::vector<SpaceRecord*> queue;  // max-heap by size
  std::unordered_map<void*, SpaceRecord*> table;

  Space() { CritSectInit(&lock); }
  ~Space() {
    // The table also lists buffers still handed out, so one that was not given back trips the
    // assertion here.
    for (auto& [address, record] : table) {
      ASSERTMSG(record->held, "spaceReleased");
      FREE(record->buffer);
      delete record;
    }
    CritSectDestroy(&lock);
  }
};

bool Smaller(const SpaceRecord* a, const SpaceRecord* b) { return a->bytes < b->bytes; }

Space& TheSpace() {
  static Space s_space;
  return s_space;
}

}  // namespace

void* SpaceGet(size_t bytes, bool zero) {
  ASSERT(bytes > 0);
  Space& s = TheSpace();
  CCritSectScope scope(&s.lock);
  SpaceRecord* record;
  // Held buffers never exceed kMaxRecycled, so a larger request cannot be served as is and gets a
  // new one.
  if (!s.queue.empty() && bytes <= kMaxRecycled) {
    std::pop_heap(s.queue.begin(), s.queue.end(), Smaller);
    record = s.queue.back();
    s.queue.pop_back();
    record->held = false;
    // The largest is too small, so no held buffer would do. With 4000 held and 8000 asked for,
    // this one is resized and its record then says 8000.
    if (record->bytes < bytes) {
      // The address may change, so the old key goes before the block does.
      s.table.erase(record->buffer);
      void* grown = MemRealloc(record->buffer, bytes, MEM_RESIZE_IN_PLACE, __FILE__, __LINE__);
      if (!grown) {
        // The block could not grow where it stands. Its contents are not needed, so it is freed
        // first and nothing is copied.
        FREE(record->buffer);
        grown = ALLOC(bytes);
      }
      record->buffer = grown;
      record->bytes = bytes;
      s.table[grown] = record;
    }
  } else {
    record = new SpaceRecord{ALLOC(bytes), bytes, false};
    s.table[record->buffer] = record;
  }
  // Clears only the bytes asked for; the rest of a larger recycled buffer keeps old data.
  if (zero)
    MemZero(record->buffer, bytes);
  return record->buffer;
}

void SpaceRelease(void* buffer) {
  Space& s = TheSpace();
  CCritSectScope scope(&s.lock);
  auto it = s.table.find(buffer);
  ASSERTMSG(it != s.table.end() && !it->second->held, "space");
  SpaceRecord* record = it->second;
  if (record->bytes <= kMaxRecycled) {
    record->held = true;
    s.queue.push_back(record);
    std::push_heap(s.queue.begin(), s.queue.end(), Smaller);
  } else {
    s.table.erase(it);
    FREE(record->buffer);
    delete record;
  }
}
