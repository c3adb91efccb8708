/*
 * Stores posted events as packed records in linked blocks: a 4-byte header, the payload, then
 * padding to a multiple of 4. Appends write into the newest block under the queue lock.
 * EvtQueueTake moves the whole block list to a reader, EvtQueueNext walks its records and turns
 * finished blocks into spares for later appends, and EvtQueueReaderEnd puts unread records back at
 * the front. A queue needs EvtQueueInit first, and a take needs a matching EvtQueueReaderEnd,
 * because the reader stays linked in the queue until then or until the queue is destroyed.
 */
#include "engine/event/evtqueue.h"

#include <cstring>
#include <new>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "engine/event/event.h"

namespace {

// Stands before each payload. The top bit of id is SOURCE_FLAG, which leaves 15 bits for the event
// id; size counts the payload without header or padding.
struct Hdr {
  uint16_t id;
  uint16_t size;
};
static_assert(sizeof(Hdr) == 4);

constexpr uint32_t DEFAULT_CAPACITY = 8192;
constexpr uint32_t CAPACITY_STEP = 1024;

}  // namespace

// Data() begins right behind the block header, so this keeps the data area 8-byte aligned whenever
// the block is.
static_assert(sizeof(EvtQueueBlock) % 8 == 0);

static inline uint32_t Round4(uint32_t n) { return (n + 3) & ~3u; }

// Larger needs are rounded up to a whole step: 8193 + 1023 = 9216, divided by 1024 gives 9, so
// 9216 bytes. Every result is a multiple of 4, which PadEnd relies on to stay inside the block.
uint32_t EvtQueueBlockCapacity(uint32_t need) {
  if (need <= DEFAULT_CAPACITY)
    return DEFAULT_CAPACITY;
  return (need + CAPACITY_STEP - 1) / CAPACITY_STEP * CAPACITY_STEP;
}

// Under the queue lock: a spare block with room for `need` bytes, or a new one.
static EvtQueueBlock* BlockAlloc(EvtQueue* queue, uint32_t need) {
  // Takes the first spare that is large enough, not the best fit. Its positions are still those of
  // its last use, so both are reset.
  for (EvtQueueBlock* block = queue->spares.Head(); block; block = queue->spares.Next(block)) {
    if (block->capacity >= need) {
      queue->spares.Unlink(block);
      block->curr = block->end = block->Data();
      return block;
    }
  }
  const uint32_t capacity = EvtQueueBlockCapacity(need);
  // Header and data share one allocation, so a single FREE releases both.
  EvtQueueBlock* block = new (ALLOC(sizeof(EvtQueueBlock) + capacity)) EvtQueueBlock;
  block->capacity = capacity;
  block->reserved = 0;
  block->curr = block->end = block->Data();
  return block;
}

static void FreeList(EvtQueueBlockList* list) {
  while (EvtQueueBlock* block = list->Head()) {
    list->Unlink(block);
    FREE(block);
  }
}

// Under the queue lock: the newest block when it has `need` bytes free, else a
// new block appended to the block list.
static EvtQueueBlock* BlockForAppend(EvtQueue* queue, uint32_t need) {
  // Looks at the tail alone: filling a gap in an older block would break arrival order. `need` may
  // leave out the padding, because free space is a multiple of 4 between records: if 9 bytes fit,
  // so do 12.
  EvtQueueBlock* newest = queue->blocks.Tail();
  if (newest && newest->Free() >= need)
    return newest;
  EvtQueueBlock* block = BlockAlloc(queue, need);
  queue->blocks.LinkTail(block);
  return block;
}

// Must round as EvtQueueNext does when it steps, or the reader would look for the next header in
// the wrong place.
static inline void PadEnd(EvtQueueBlock* block) {
  block->end = block->Data() + Round4(block->Used());
}

void EvtQueueInit(EvtQueue* queue) {
  // Also for a queue in raw memory: every list starts empty.
  new (queue) EvtQueue;
  CritSectInit(&queue->lock);
}

void EvtQueueDestroy(EvtQueue* queue) {
  CritSectEnter(&queue->lock);
  // Readers still holding blocks free them themselves at their end.
  while (EvtQueueReader* reader = queue->readers.Head()) {
    queue->readers.Unlink(reader);
    // A null queue tells ReleaseBlock and EvtQueueReaderEnd to free blocks instead of returning
    // them.
    reader->queue = nullptr;
  }
  FreeList(&queue->blocks);
  FreeList(&queue->spares);
  CritSectLeave(&queue->lock);
  CritSectDestroy(&queue->lock);
}

void EvtQueueSetSource(EvtQueue* queue, bool on) {
  CCritSectScope scope(&queue->lock);
  if (on)
    queue->flags |= EVT_QUEUE_SOURCE;
  else
    queue->flags &= ~EVT_QUEUE_SOURCE;
}

int EvtQueueAppend(EvtQueue* queue, uint32_t id, uint32_t bytes, const void* data, uint32_t bytes2,
                   const void* data2, bool source) {
  ASSERT(!bytes || data);
  ASSERT(!bytes2 || data2);
  ASSERTMSG(id < SOURCE_FLAG, "hdr.id < SOURCE_FLAG");
  // The record's size is 16 bits; a larger payload would wrap it and
  // corrupt every record after it.
  ASSERTMSG(bytes <= 0xFFFF && bytes2 <= 0xFFFF - bytes, "bytes + bytes2 <= 0xFFFF");
  const uint32_t need = sizeof(Hdr) + bytes + bytes2;

  CCritSectScope scope(&queue->lock);
  if (queue->flags & EVT_QUEUE_CLOSED)
    return 0;
  // Set under the same lock that stores the quit record, so no later append can land behind it.
  if (id == EVENT_QUIT)
    queue->flags |= EVT_QUEUE_CLOSED;
  EvtQueueBlock* block = BlockForAppend(queue, need);
  Hdr hdr = {(uint16_t)(id | (source ? SOURCE_FLAG : 0)), (uint16_t)(bytes + bytes2)};
  std::memcpy(block->end, &hdr, sizeof(hdr));
  block->end += sizeof(hdr);
  if (bytes) {
    std::memcpy(block->end, data, bytes);
    block->end += bytes;
  }
  if (bytes2) {
    std::memcpy(block->end, data2, bytes2);
    block->end += bytes2;
  }
  PadEnd(block);
  return 1;
}

static bool DefaultSource(EvtQueue* queue) {
  // A plain read: the flag is set by the owner before others post.
  return (queue->flags & EVT_QUEUE_SOURCE) != 0;
}

int EvtQueueAppend(EvtQueue* queue, uint32_t id, uint32_t bytes, const void* data) {
  return EvtQueueAppend(queue, id, bytes, data, 0, nullptr, DefaultSource(queue));
}

int EvtQueueAppend(EvtQueue* queue, uint32_t id, uint32_t bytes, const void* data, uint32_t bytes2,
                   const void* data2) {
  return EvtQueueAppend(queue, id, bytes, data, bytes2, data2, DefaultSource(queue));
}

int EvtQueueAppend(EvtQueue* queue, uint32_t id, uint32_t bytes, const void* data, bool source) {
  return EvtQueueAppend(queue, id, bytes, data, 0, nullptr, source);
}

// Writes the header and head with zero sizes, copies the parts behind them, then patches both
// sizes. The lock is held throughout, so a half-written record is not taken.
int EvtQueuePostApp(EvtQueue* queue, uint32_t code, uint32_t key, uint32_t parts, const uint32_t* sizes,
                    const void* const* datas) {
  // 64 bits wide, because two parts of 0x80000000 bytes would add up to 0 in 32 bits and pass the
  // limit.
  uint64_t total = 0;
  for (uint32_t i = 0; i < parts; ++i) {
    ASSERT(!sizes[i] || datas[i]);
    total += sizes[i];
  }
  if (total > EVENT_APP_MAX_BYTES) {
    LogMsg(2, "EventPost: record of %llu bytes refused (at most %u)", (unsigned long long)total,
           (unsigned)EVENT_APP_MAX_BYTES);
    return 0;
  }

  CCritSectScope scope(&queue->lock);
  if (queue->flags & EVT_QUEUE_CLOSED)
    return 0;
  const uint32_t headBytes = sizeof(Hdr) + sizeof(EventAppHead);
  // Asks for room for the head alone; whether a part fits is decided as it is reached.
  EvtQueueBlock* block = BlockForAppend(queue, headBytes);
  uint8_t* record = block->end;
  Hdr hdr = {(uint16_t)(EVENT_APP | ((queue->flags & EVT_QUEUE_SOURCE) ? SOURCE_FLAG : 0)), 0};
  std::memcpy(record, &hdr, sizeof(hdr));
  EventAppHead head = {code, key, 0};
  std::memcpy(record + sizeof(hdr), &head, sizeof(head));
  block->end += headBytes;

  for (uint32_t i = 0; i < parts; ++i) {
    const uint32_t size = sizes[i];
    if (size > block->Free()) {
      // Move the record written so far into a block with room for this part.
      const uint32_t sofar = (uint32_t)(block->end - record);
      block->end = record;
      // The old block's end is already rewound, but the record's bytes are still there to copy.
      // With 116 bytes written and a 9000-byte part, 9116 are needed and the new block gets 9216.
      EvtQueueBlock* next = BlockAlloc(queue, sofar + size);
      std::memcpy(next->end, record, sofar);
      record = next->end;
      next->end += sofar;
      if (block->Used() == 0) {
        // Nothing else was in the old block.
        queue->spares.LinkTail(block);
      }
      queue->blocks.LinkTail(next);
      block = next;
    }
    if (size) {
      std::memcpy(block->end, datas[i], size);
      block->end += size;
    }
  }
  const uint32_t count = (uint32_t)total;
  const uint16_t recordSize = (uint16_t)(sizeof(EventAppHead) + count);
  std::memcpy(record + offsetof(Hdr, size), &recordSize, sizeof(recordSize));
  std::memcpy(record + sizeof(Hdr) + offsetof(EventAppHead, bytes), &count, sizeof(count));
  PadEnd(block);
  return 1;
}

bool EvtQueueIsEmpty(EvtQueue* queue) {
  CCritSectScope scope(&queue->lock);
  return queue->blocks.IsEmpty();
}

// Counts headers and padding too: a 5-byte payload adds 12. Records held by a reader are not
// included.
uint32_t EvtQueuePendingBytes(EvtQueue* queue) {
  CCritSectScope scope(&queue->lock);
  uint32_t bytes = 0;
  for (EvtQueueBlock* block = queue->blocks.Head(); block; block = queue->blocks.Next(block))
    bytes += (uint32_t)(block->end - block->curr);
  return bytes;
}

// Writes at most `max` entries but returns the full count, so a result above `max` means the list
// was cut short.
uint32_t EvtQueueBlockCapacities(EvtQueue* queue, uint32_t* out, uint32_t max) {
  CCritSectScope scope(&queue->lock);
  uint32_t n = 0;
  for (EvtQueueBlock* block = queue->blocks.Head(); block; block = queue->blocks.Next(block), ++n) {
    if (n < max)
      out[n] = block->capacity;
  }
  return n;
}

void EvtQueueTake(EvtQueue* queue, EvtQueueReader* reader) {
  reader->queue = queue;
  CCritSectScope scope(&queue->lock);
  if (!queue->blocks.IsEmpty() && !queue->spares.IsEmpty()) {
    // Keep spares up to the limit for the traffic to come; free the rest.
    uint32_t kept = 0;
    EvtQueueBlock* block = queue->spares.Head();
    while (block) {
      // Fetched first, since the block may be freed below.
      EvtQueueBlock* next = queue->spares.Next(block);
      if (kept + block->capacity <= EVT_QUEUE_SPARE_LIMIT) {
        kept += block->capacity;
      } else {
        queue->spares.Unlink(block);
        FREE(block);
      }
      block = next;
    }
  }
  queue->readers.LinkTail(reader);
  // Leaves the queue's list empty, so later appends start another block and the reader's blocks
  // can be read without the lock.
  reader->blocks.Splice(&queue->blocks, nullptr, nullptr, LIST_LINK_BEFORE);
}

// Gives an exhausted block back to the reader's queue as a spare, or frees it.
static void ReleaseBlock(EvtQueueReader* reader, EvtQueueBlock* block) {
  reader->blocks.Unlink(block);
  if (EvtQueue* queue = reader->queue) {
    CCritSectScope scope(&queue->lock);
    queue->spares.LinkTail(block);
  } else {
    FREE(block);
  }
}

const void* EvtQueueNext(EvtQueueReader* reader, uint32_t* id, uint32_t* bytes, bool* source) {
  ASSERT(id);
  ASSERT(bytes);
  while (EvtQueueBlock* node = reader->blocks.Head()) {
    ASSERTMSG(node->curr != nullptr, "node->curr != NULL");
    // A finished block is released on the following call, not with its last record. That keeps the
    // last payload readable and lets EvtQueuePushBack step back over it.
    if (node->curr >= node->end) {
      ReleaseBlock(reader, node);
      continue;
    }
    Hdr hdr;
    std::memcpy(&hdr, node->curr, sizeof(hdr));
    const uint8_t* data = node->curr + sizeof(Hdr);
    ASSERT(data);
    node->curr += Round4(sizeof(Hdr) + hdr.size);
    ASSERT(node->curr <= node->end);
    *id = hdr.id & ~SOURCE_FLAG;
    *bytes = hdr.size;
    if (source)
      *source = (hdr.id & SOURCE_FLAG) != 0;
    return data;
  }
  return nullptr;
}

// Undoes the latest EvtQueueNext by stepping back over its record, so id, bytes and source must be
// the values that call returned. The header is compared to catch a mismatch.
void EvtQueuePushBack(EvtQueueReader* reader, uint32_t id, uint32_t bytes, bool source) {
  EvtQueueBlock* node = reader->blocks.Head();
  ASSERT(node);
  const uint32_t step = Round4(sizeof(Hdr) + bytes);
  ASSERTMSG((int)step <= node->curr - node->Data(), "(int)(bytes + sizeof(Hdr)) <= node->curr - node->data");
  node->curr -= step;
  Hdr hdr;
  std::memcpy(&hdr, node->curr, sizeof(hdr));
  ASSERTMSG(hdr.id == (id | (source ? SOURCE_FLAG : 0)) && hdr.size == bytes,
            "((Hdr *)node->curr)->id == source ? id & SOURCE_FLAG : id");
}

void EvtQueueReaderEnd(EvtQueueReader* reader) {
  // A finished block handed back would make EvtQueueIsEmpty report false with nothing left to
  // read.
  EvtQueueBlock* first = reader->blocks.Head();
  if (first && first->curr >= first->end)
    ReleaseBlock(reader, first);
  EvtQueue* queue = reader->queue;
  if (!queue) {
    FreeList(&reader->blocks);
    return;
  }
  CCritSectScope scope(&queue->lock);
  // Unread records go before anything posted meanwhile.
  queue->blocks.Splice(&reader->blocks, nullptr, nullptr, LIST_LINK_AFTER);
  queue->readers.Unlink(reader);
  reader->queue = nullptr;
}
