#pragma once
// Event queue: a thread-safe, append-only store of variable-size records in
// large blocks. Any thread appends; the owner takes all records in one splice
// and reads them without the lock, in arrival order.

#include <cstdint>

#include "base/os/critsect.h"
#include "base/rtl/list.h"

constexpr uint16_t SOURCE_FLAG = 0x8000;  // record id bit: a live (source) event

enum : uint32_t {
  EVT_QUEUE_CLOSED = 1,
  EVT_QUEUE_SOURCE = 2,  // default source flag for appends that give none
};

// Spare blocks beyond this total capacity are freed when the owner takes
// records, so a burst's memory goes back while steady traffic reuses blocks.
constexpr uint32_t EVT_QUEUE_SPARE_LIMIT = 256 * 1024;

// A block of records: the header, then `capacity` bytes of data.
struct EvtQueueBlock {
  CListLink link;
  uint8_t* curr;  // read position
  uint8_t* end;   // write end
  uint32_t capacity;
  uint32_t reserved;

  uint8_t* Data() { return reinterpret_cast<uint8_t*>(this + 1); }
  uint32_t Used() { return (uint32_t)(end - Data()); }
  uint32_t Free() { return capacity - Used(); }
};

using EvtQueueBlockList = LIST_DECLARE(EvtQueueBlock, link);

struct EvtQueue;

struct EvtQueueReader {
  CListLink link;  // in the queue's reader list
  EvtQueue* queue = nullptr;
  EvtQueueBlockList blocks;
};

struct EvtQueue {
  uint32_t flags = 0;
  LIST_DECLARE(EvtQueueReader, link) readers;
  EvtQueueBlockList blocks;  // oldest first
  EvtQueueBlockList spares;
  CCritSect lock;
};

void EvtQueueInit(EvtQueue* queue);
void EvtQueueDestroy(EvtQueue* queue);
void EvtQueueSetSource(EvtQueue* queue, bool on);

int EvtQueueAppend(EvtQueue* queue, uint32_t id, uint32_t bytes, const void* data, uint32_t bytes2,
                   const void* data2, bool source);
int EvtQueueAppend(EvtQueue* queue, uint32_t id, uint32_t bytes, const void* data);
int EvtQueueAppend(EvtQueue* queue, uint32_t id, uint32_t bytes, const void* data, uint32_t bytes2,
                   const void* data2);
int EvtQueueAppend(EvtQueue* queue, uint32_t id, uint32_t bytes, const void* data, bool source);
// Appends one EVENT_APP record {code, key, total bytes, the parts in order}.
// Refuses (0, logged) a record whose bytes exceed EVENT_APP_MAX_BYTES.
int EvtQueuePostApp(EvtQueue* queue, uint32_t code, uint32_t key, uint32_t parts, const uint32_t* sizes,
                    const void* const* datas);

bool     EvtQueueIsEmpty(EvtQueue* queue);
uint32_t EvtQueuePendingBytes(EvtQueue* queue);

void        EvtQueueTake(EvtQueue* queue, EvtQueueReader* reader);
const void* EvtQueueNext(EvtQueueReader* reader, uint32_t* id, uint32_t* bytes, bool* source);
void        EvtQueuePushBack(EvtQueueReader* reader, uint32_t id, uint32_t bytes, bool source);
void        EvtQueueReaderEnd(EvtQueueReader* reader);

// Capacity a new block gets for a record of `need` bytes (header included).
uint32_t EvtQueueBlockCapacity(uint32_t need);
// Capacities of the queue's blocks, oldest first (tests); returns the count.
uint32_t EvtQueueBlockCapacities(EvtQueue* queue, uint32_t* out, uint32_t max);
