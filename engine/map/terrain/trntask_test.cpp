// The task scheduler: generations oldest first, task types in order within
// one, and the key's reset when the last task finishes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/map/terrain/trntask.h"

namespace {

struct Sched {
  TrnTaskMgr m;
  Sched() { TrnTaskMgrInit(&m); }
  ~Sched() { TrnTaskMgrFree(&m); }
  // Serves every task, recording "type:key".
  std::vector<std::string> Drain() {
    std::vector<std::string> out;
    while (m.m_taskCount) {
      // This call comes before m_activeTask is read because it picks a queue when none is active;
      // the type and key recorded are then those of the task finished next.
      const uint32_t key = TrnTaskCurrentKey(&m);
      out.push_back(std::to_string(m.m_activeTask) + ":" + std::to_string(key));
      TrnTaskFinish(&m, m.m_activeTask);
    }
    return out;
  }
};

TEST(TrnTask, OldestKeyFirstThenTypeOrder) {
  Sched s;
  TrnTaskCreate(&s.m, TASK_TEXTURE, 4, 0, 0);
  TrnTaskCreate(&s.m, TASK_BUILD, 3, 1, 0);
  TrnTaskCreate(&s.m, TASK_PREDECIMATE, 3, 1, 0);
  // Creation order does not matter here: the texture task was made first, but its key 4 waits
  // until both tasks of key 3 are served.
  EXPECT_EQ(s.Drain(), (std::vector<std::string>{"0:3", "1:3", "4:4"}));
  // The last finish leaves the scheduler idle with key 0.
  EXPECT_EQ(s.m.m_currentKey, 0u);
  EXPECT_EQ(s.m.m_activeTask, TASK_NONE);
}

TEST(TrnTask, EqualKeysServeTheLowerType) {
  Sched s;
  TrnTaskCreate(&s.m, TASK_LIGHT, 2, 0, 0);
  TrnTaskCreateDecimate(&s.m, TASK_DECIMATE, 2);
  TrnTaskCreate(&s.m, TASK_BUILD, 2, 0, 0);
  TrnTaskCreate(&s.m, TASK_BUILD, 5, 0, 0);
  // After 0:2 the build queue still holds key 5, yet types 2 and 3 go first, because an older key
  // outranks a lower type.
  EXPECT_EQ(s.Drain(), (std::vector<std::string>{"0:2", "2:2", "3:2", "0:5"}));
}

TEST(TrnTask, RemovingAnotherQueueKeepsTheActiveOne) {
  Sched s;
  TrnTaskCreate(&s.m, TASK_BUILD, 1, 0, 0);
  TrnTaskCreate(&s.m, TASK_TEXTURE, 1, 7, 7);
  TrnTaskCreate(&s.m, TASK_TEXTURE, 1, 2, 2);
  TrnTaskCreate(&s.m, TASK_TEXTURE, 1, 7, 7);
  EXPECT_EQ(TrnTaskCurrentKey(&s.m), 1u);
  EXPECT_EQ(s.m.m_activeTask, TASK_BUILD);
  TrnTaskRemoveChunk(&s.m, TASK_TEXTURE, 7, 7);
  EXPECT_EQ(s.m.m_activeTask, TASK_BUILD);
  EXPECT_EQ(s.m.m_taskCount, 2u);
  EXPECT_EQ(s.m.m_queue[TASK_TEXTURE].count, 1u);
  // Removing the active queue's last task moves on.
  TrnTaskRemoveChunk(&s.m, TASK_BUILD, 0, 0);
  EXPECT_EQ(s.m.m_activeTask, TASK_TEXTURE);
  auto* t = (ITerrain::TextureTask*)TrnTaskHead(&s.m, TASK_TEXTURE);
  // Coordinate 7, 7 was named by the first and the last of three records, so finding 2, 2 at the
  // head checks unlinking at both ends of the list.
  EXPECT_EQ(t->x, 2u);
  EXPECT_EQ(t->phase, 0u);
}

TEST(TrnTask, RecordsAreReused) {
  Sched s;
  for (uint32_t round = 0; round < 3; ++round) {
    for (uint32_t i = 0; i < 300; ++i)
      TrnTaskCreate(&s.m, TASK_PREDECIMATE, 1, i, 0);
    s.Drain();
  }
  // One round has 300 tasks alive, which takes two blocks of 256; without reuse the three rounds
  // would hand out 900 records.
  EXPECT_EQ(s.m.predecimatePool.count, 300u);
  EXPECT_EQ(s.m.predecimatePool.blocks.Count(), 2u);
}

}  // namespace
