#pragma once
// Event queue: a thread-safe, append-only store of variable-size records in
// large blocks. Any thread appends; the owner takes all records in one splice
// and reads them without the lock, in arrival order.

#include <cstdint>

#include "base/os/critsect.h"
#include "engine/event/evtlist.h"

constexpr uint16_t SOURCE_FLAG = 0x8000;  // record id bit: a live (source) event

enum : uint32_t {
  EVT_QUEUE_CLOSED = 1,
  EVT_QUEUE_SOURCE = 2,  // default source flag for appends that give none
};

// Spare blocks beyond this total capacity are freed when the owner takes
// records, so a burst's memory goes back while steady traffic reuses blocks.
constexpr uint32_t EVT_QUEUE_SPARE_LIMIT = 256 * 1024;

struct EvtQueueBlock;

struct EvtQueue {
  uint32_t flags;
  EvtLink readers;
  EvtLink blocks;  // oldest first
  EvtLink spares;
  CCritSect lock;
};

struct EvtQueueReader {
  EvtLink link;  // in the queue's reader list
  EvtQueue* queue;
  EvtLink blocks;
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
