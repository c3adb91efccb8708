#pragma once
// The terrain's task scheduler: five first-in, first-out queues of pending
// work, one per task type. Every task carries a key (the update manager's
// generation when it was made); the oldest key is served first and, within
// a key, the task types in numeric order. The scheduler does no work: the
// update manager steps the head task of the active queue and finishes it.
//
// Records are linked by 32-bit record numbers (1-based, 0 ends a list)
// within their type's pool, so that their sizes are the same on every
// platform: 24, 20, 16, 20 and 28 bytes.

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/list.h"

enum : int32_t {
  TASK_BUILD       = 0,
  TASK_PREDECIMATE = 1,
  TASK_DECIMATE    = 2,
  TASK_LIGHT       = 3,
  TASK_TEXTURE     = 4,
  TASK_NONE        = 5,
  TASKS            = 5,
};

namespace ITerrain {
struct TaskLink {
  uint32_t prev, next;  // record numbers in the pool, 0 none
};
struct Task {
  uint32_t key;
  TaskLink link;
};
struct BuildTask : Task {
  uint32_t x, y, phase;
};
struct PredecimateTask : Task {
  uint32_t x, y;
};
struct DecimateTask : Task {
  uint32_t phase;
};
struct LightTask : Task {
  uint32_t x, y;
};
struct TextureTask : Task {
  uint32_t x, y, phase, step;
};
// Tasks that name a chunk keep its coordinate right after the link.
struct ChunkTask : Task {
  uint32_t x, y;
};
}  // namespace ITerrain

static_assert(sizeof(ITerrain::BuildTask) == 24, "build task");
static_assert(sizeof(ITerrain::PredecimateTask) == 20, "predecimate task");
static_assert(sizeof(ITerrain::DecimateTask) == 16, "decimate task");
static_assert(sizeof(ITerrain::LightTask) == 20, "light task");
static_assert(sizeof(ITerrain::TextureTask) == 28, "texture task");

// Fixed-size records in blocks of 256 that never move; freed records are
// reused first.
struct TrnTaskPool {
  CArray<uint8_t*> blocks;
  uint32_t         size     = 0;
  uint32_t         count    = 0;  // records handed out so far (live or free)
  uint32_t         freeHead = 0;
  const char*      tag      = nullptr;
};

struct TrnTaskQueue {
  int32_t  m_linkOffset = LINK_OFFSET_UNINIT;
  uint32_t tail = 0, head = 0;
  uint32_t count   = 0;
  uint32_t headKey = 0;
};

struct TrnTaskMgr {
  TrnTaskQueue m_queue[TASKS];
  TrnTaskPool  buildPool, decimatePool, lightPool, predecimatePool, texturePool;
  uint32_t     m_currentKey = 0;
  int32_t      m_activeTask = TASK_NONE;
  uint32_t     m_taskCount  = 0;
};

void TrnTaskMgrInit(TrnTaskMgr* mgr);
void TrnTaskMgrFree(TrnTaskMgr* mgr);
// A task of a type that names a chunk (not decimate), key and coordinate,
// phase and step 0, at the tail of its queue.
ITerrain::Task* TrnTaskCreate(TrnTaskMgr* mgr, int32_t type, uint32_t key, uint32_t x, uint32_t y);
ITerrain::Task* TrnTaskCreateDecimate(TrnTaskMgr* mgr, int32_t type, uint32_t key);
// Picks the next queue when tasks wait and none is active; the key served.
uint32_t        TrnTaskCurrentKey(TrnTaskMgr* mgr);
void            TrnTaskPickNext(TrnTaskMgr* mgr);
void            TrnTaskAdvance(TrnTaskMgr* mgr);
// The head task of a type's queue, or null.
ITerrain::Task* TrnTaskHead(TrnTaskMgr* mgr, int32_t type);
void            TrnTaskFinish(TrnTaskMgr* mgr, int32_t type);
// Removes every task of the type that names the chunk.
void            TrnTaskRemoveChunk(TrnTaskMgr* mgr, int32_t type, uint32_t x, uint32_t y);
