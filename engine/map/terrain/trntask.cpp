// The terrain's task queues and the choice of the queue served next.
#include "engine/map/terrain/trntask.h"

#include "base/rtl/err.h"
#include "base/rtl/mem.h"

using ITerrain::Task;

namespace {

// Keeps pending terrain work in one first-in, first-out queue per task type and decides which type
// is served next. Tasks are named by record numbers counted from 1 in their type's pool, with 0
// for none, and one link field chains a record either into its queue or into the pool's free list.
// m_currentKey and m_activeTask hold the choice: the lowest key at a queue head, then the types
// with that key in rising order. After TrnTaskMgrInit, tasks are created, read with TrnTaskHead
// and ended with TrnTaskFinish, which moves the choice on.
constexpr uint32_t kBlockShift = 8;
constexpr uint32_t kBlockRecords = 1u << kBlockShift;

TrnTaskPool* PoolOf(TrnTaskMgr* mgr, int32_t type) {
  switch (type) {
    case TASK_BUILD:
      return &mgr->buildPool;
    case TASK_PREDECIMATE:
      return &mgr->predecimatePool;
    case TASK_DECIMATE:
      return &mgr->decimatePool;
    case TASK_LIGHT:
      return &mgr->lightPool;
    case TASK_TEXTURE:
      return &mgr->texturePool;
    default:
      FATAL("No valid case for switch variable 'taskType'");
      return nullptr;
  }
}

// Drops the block pointers without freeing them, so the pool must be new or already released.
void PoolInit(TrnTaskPool* pool, uint32_t size, const char* tag) {
  pool->blocks.Clear();
  pool->size     = size;
  pool->count    = 0;
  pool->freeHead = 0;
  pool->tag      = tag;
}

void PoolRelease(TrnTaskPool* pool) {
  for (uint8_t* block : pool->blocks)
    FREE(block);
  pool->blocks.Clear();
  pool->blocks.Trim();
  pool->count = pool->freeHead = 0;
}

Task* PoolGet(TrnTaskPool* pool, uint32_t number) {
  ASSERT(number && number <= pool->count);
  const uint32_t i = number - 1;
  // Number 257 gives i = 256, the first record of block 1. Growing the pool adds blocks and moves
  // none, so a task pointer stays good until its record is freed.
  return (Task*)(pool->blocks[i >> kBlockShift] + (size_t)(i & (kBlockRecords - 1)) * pool->size);
}

uint32_t PoolAlloc(TrnTaskPool* pool) {
  uint32_t number = pool->freeHead;
  if (number) {
    pool->freeHead = PoolGet(pool, number)->link.next;
  } else {
    // count tells how many records were ever opened, not how many are live; at a multiple of 256
    // the last block is used up.
    if (!(pool->count & (kBlockRecords - 1)))
      pool->blocks.Add((uint8_t*)MemAlloc((size_t)pool->size * kBlockRecords, 0, pool->tag, 0));
    number = ++pool->count;
  }
  Task* task = PoolGet(pool, number);
  MemZero(task, pool->size);
  return number;
}

void PoolFree(TrnTaskPool* pool, uint32_t number) {
  Task* task        = PoolGet(pool, number);
  task->link.prev   = 0;
  task->link.next   = pool->freeHead;
  pool->freeHead    = number;
}

void QueuePush(TrnTaskMgr* mgr, int32_t type, uint32_t number) {
  TrnTaskQueue* q = &mgr->m_queue[type];
  ASSERTMSG(number, "node != existingNode");
  ASSERTMSG(q->m_linkOffset != LINK_OFFSET_UNINIT, "m_linkOffset != LINK_OFFSET_UNINIT");
  TrnTaskPool* pool = PoolOf(mgr, type);
  Task*        task = PoolGet(pool, number);
  task->link.prev   = q->tail;
  task->link.next   = 0;
  if (q->tail)
    PoolGet(pool, q->tail)->link.next = number;
  else
    q->head = number;
  q->tail = number;
  // Only a push into an empty queue sets headKey, so the task's key has to be written before the
  // push.
  if (!q->count++)
    q->headKey = task->key;
}

void QueueRemove(TrnTaskMgr* mgr, int32_t type, uint32_t number) {
  ASSERTMSG(number, "node");
  TrnTaskQueue* q    = &mgr->m_queue[type];
  TrnTaskPool*  pool = PoolOf(mgr, type);
  Task*         task = PoolGet(pool, number);
  if (task->link.prev)
    PoolGet(pool, task->link.prev)->link.next = task->link.next;
  else
    q->head = task->link.next;
  if (task->link.next)
    PoolGet(pool, task->link.next)->link.prev = task->link.prev;
  else
    q->tail = task->link.prev;
  task->link = {0, 0};
  --q->count;
  // A stale copy would mislead QueueDone and TrnTaskPickNext. The 0 of an empty queue is no
  // marker, so both of them look at count first.
  q->headKey = q->head ? PoolGet(pool, q->head)->key : 0;
}

void FreeTask(TrnTaskMgr* mgr, int32_t type, uint32_t number) {
  ASSERT(type >= 0 && type < TASKS);
  PoolFree(PoolOf(mgr, type), number);
}

uint32_t NewTask(TrnTaskMgr* mgr, int32_t type, uint32_t key) {
  const uint32_t number = PoolAlloc(PoolOf(mgr, type));
  PoolGet(PoolOf(mgr, type), number)->key = key;
  return number;
}

// The active queue has run out of the current key's tasks.
bool QueueDone(const TrnTaskMgr* mgr, int32_t type) {
  // Looks at the head alone: a task with the current key that waits behind another key is not
  // seen.
  const TrnTaskQueue& q = mgr->m_queue[type];
  return !q.count || q.headKey != mgr->m_currentKey;
}

}  // namespace

void TrnTaskMgrInit(TrnTaskMgr* mgr) {
  for (TrnTaskQueue& q : mgr->m_queue)
    q = TrnTaskQueue{4};
  PoolInit(&mgr->buildPool, sizeof(ITerrain::BuildTask), "ITerrain::BuildTask");
  PoolInit(&mgr->decimatePool, sizeof(ITerrain::DecimateTask), "ITerrain::DecimateTask");
  PoolInit(&mgr->lightPool, sizeof(ITerrain::LightTask), "ITerrain::LightTask");
  PoolInit(&mgr->predecimatePool, sizeof(ITerrain::PredecimateTask), "ITerrain::PredecimateTask");
  PoolInit(&mgr->texturePool, sizeof(ITerrain::TextureTask), "ITerrain::TextureTask");
  mgr->m_currentKey = 0;
  mgr->m_taskCount  = 0;
  mgr->m_activeTask = TASK_NONE;
}

void TrnTaskMgrFree(TrnTaskMgr* mgr) {
  for (int32_t type = 0; type < TASKS; ++type) {
    while (uint32_t head = mgr->m_queue[type].head) {
      // Unlinking comes first, because PoolFree overwrites link.next for the free list.
      QueueRemove(mgr, type, head);
      FreeTask(mgr, type, head);
    }
  }
  PoolRelease(&mgr->texturePool);
  PoolRelease(&mgr->predecimatePool);
  PoolRelease(&mgr->lightPool);
  PoolRelease(&mgr->decimatePool);
  PoolRelease(&mgr->buildPool);
  for (TrnTaskQueue& q : mgr->m_queue) {
    ASSERTMSG(!q.head, "!m_queue.Head()");
    q = TrnTaskQueue{};
  }
  mgr->m_taskCount  = 0;
  mgr->m_currentKey = 0;
  mgr->m_activeTask = TASK_NONE;
}

Task* TrnTaskCreate(TrnTaskMgr* mgr, int32_t type, uint32_t key, uint32_t x, uint32_t y) {
  if (type != TASK_BUILD && type != TASK_PREDECIMATE && type != TASK_LIGHT && type != TASK_TEXTURE)
    FATAL("No valid case for switch variable 'taskType'");
  const uint32_t      number = NewTask(mgr, type, key);
  ITerrain::ChunkTask* task  = (ITerrain::ChunkTask*)PoolGet(PoolOf(mgr, type), number);
  task->x = x;
  task->y = y;
  // The current choice is left alone, so a lower key queued now waits until TrnTaskPickNext runs
  // again.
  QueuePush(mgr, type, number);
  ++mgr->m_taskCount;
  return task;
}

Task* TrnTaskCreateDecimate(TrnTaskMgr* mgr, int32_t type, uint32_t key) {
  ASSERTMSG(type == TASK_DECIMATE, "taskType == TASK_DECIMATE");
  const uint32_t number = NewTask(mgr, type, key);
  QueuePush(mgr, type, number);
  ++mgr->m_taskCount;
  return PoolGet(PoolOf(mgr, type), number);
}

void TrnTaskPickNext(TrnTaskMgr* mgr) {
  if (!mgr->m_taskCount) {
    mgr->m_currentKey = 0;
    return;
  }
  uint32_t bestKey  = 0xFFFFFFFF;
  int32_t  bestType = TASK_NONE;
  for (int32_t type = 0; type < TASKS; ++type) {
    const TrnTaskQueue& q = mgr->m_queue[type];
    // Strictly less, so the lowest type wins a tie: head keys 5, 3, 3 choose the second queue. A
    // key of 0xFFFFFFFF can never be chosen, and if no lower one waits the assertion below fails.
    if (q.count && q.headKey < bestKey) {
      bestKey  = q.headKey;
      bestType = type;
    }
  }
  ASSERTMSG(bestType != TASK_NONE, "bestTask != TASK_NONE");
  mgr->m_activeTask = bestType;
  mgr->m_currentKey = bestKey;
}

uint32_t TrnTaskCurrentKey(TrnTaskMgr* mgr) {
  // The choice is made on demand, for the first tasks after a start or after the queues ran empty.
  if (mgr->m_taskCount && mgr->m_activeTask == TASK_NONE)
    TrnTaskPickNext(mgr);
  return mgr->m_currentKey;
}

// Tries only later types for the current key. Stepping past the last one has to land on TASK_NONE;
// TrnTaskPickNext then starts over, and may pick the same key again if an earlier type has gained
// a task for it.
void TrnTaskAdvance(TrnTaskMgr* mgr) {
  ASSERTMSG(mgr->m_activeTask < TASKS, "m_activeTask < TASKS");
  do
    ++mgr->m_activeTask;
  while (mgr->m_activeTask < TASKS && QueueDone(mgr, mgr->m_activeTask));
  ASSERTMSG(mgr->m_activeTask <= TASK_NONE, "m_activeTask <= TASK_NONE");
  if (mgr->m_activeTask == TASK_NONE) {
    if (!mgr->m_taskCount)
      mgr->m_currentKey = 0;
    else
      TrnTaskPickNext(mgr);
  }
}

Task* TrnTaskHead(TrnTaskMgr* mgr, int32_t type) {
  const uint32_t head = mgr->m_queue[type].head;
  return head ? PoolGet(PoolOf(mgr, type), head) : nullptr;
}

// Ends the head task, whose pointer must not be used afterwards. type has to be the active one,
// since TrnTaskAdvance moves m_activeTask on without knowing which queue ran out, and m_taskCount
// drops first because TrnTaskAdvance reads it.
void TrnTaskFinish(TrnTaskMgr* mgr, int32_t type) {
  const uint32_t head = mgr->m_queue[type].head;
  if (!head)
    return;
  QueueRemove(mgr, type, head);
  FreeTask(mgr, type, head);
  --mgr->m_taskCount;
  if (QueueDone(mgr, type))
    TrnTaskAdvance(mgr);
}

void TrnTaskRemoveChunk(TrnTaskMgr* mgr, int32_t type, uint32_t x, uint32_t y) {
  // Decimate tasks are created without a chunk position, so there is no x and y to match.
  ASSERT(type != TASK_DECIMATE);
  TrnTaskPool* pool   = PoolOf(mgr, type);
  uint32_t     number = mgr->m_queue[type].head;
  while (number) {
    ITerrain::ChunkTask* task = (ITerrain::ChunkTask*)PoolGet(pool, number);
    const uint32_t       next = task->link.next;
    if (task->x == x && task->y == y) {
      QueueRemove(mgr, type, number);
      FreeTask(mgr, type, number);
      --mgr->m_taskCount;
      // Removing from a queue that is not being served must not move the choice. TrnTaskAdvance
      // can come back to this type with another key, so the test is repeated after each removal.
      if (type == mgr->m_activeTask && QueueDone(mgr, type))
        TrnTaskAdvance(mgr);
    }
    number = next;
  }
}
