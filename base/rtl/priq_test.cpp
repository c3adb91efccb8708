/*
 * Checks the intrusive heap in three ways: key order across the 32-bit wrap, long random runs
 * against a sorted model, and the assertion on double insertion. The random test applies each
 * change to both the queue and a multiset of key offsets and ids, then compares sizes and, now and
 * then, the heap's inner links. Timers are owned by the tests, since the queue only points to
 * them.
 */
#include "base/rtl/priq.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace {

// The id tells timers with equal keys apart in the model.
struct Timer : CPriqKeyNode {
  explicit Timer(uint32_t key, int id = 0) : id(id) { m_key = key; }
  int id;
};

// Every element sits at its recorded index and no child is earlier than its parent.
void ExpectHeap(const CPriq<Timer>& queue) {
  for (uint32_t i = 0; i < queue.Count(); ++i) {
    ASSERT_EQ(queue.At(i)->m_index, i);
    ASSERT_EQ(queue.At(i)->m_queue, &queue);
    if (i) {
      ASSERT_FALSE(PriqBefore(queue.At(i)->m_key, queue.At((i - 1) / 2)->m_key)) << i;
    }
  }
}

}  // namespace

TEST(Priq, WrappingKeysOrderBySignedDifference) {
  CPriq<Timer> queue;
  // 0x10 - 0xFFFFFFF0 wraps to 32, so the numerically larger key is the earlier one.
  Timer late(0x00000010), early(0xFFFFFFF0);
  queue.Add(&late);
  queue.Add(&early);
  EXPECT_EQ(queue.Top(), &early);
  EXPECT_EQ(queue.Pop(), &early);
  EXPECT_FALSE(early.IsLinked());
  EXPECT_EQ(queue.Pop(), &late);
  EXPECT_EQ(queue.Pop(), nullptr);
}

TEST(Priq, RandomOperationsMatchModel) {
  std::mt19937 rng(12345);
  // Keys within a 2^30 window across the wrap, as due times are.
  const uint32_t base = 0xFFFFFF00u;
  CPriq<Timer> queue;
  std::vector<std::unique_ptr<Timer>> timers;
  std::multiset<std::pair<uint32_t, int>> model;  // (offset from base, id)
  int nextId = 0;
  for (int step = 0; step < 20000; ++step) {
    int op = rng() % 10;
    if (op < 5 || model.empty()) {
      uint32_t offset = rng() % (1u << 30);
      timers.push_back(std::make_unique<Timer>(base + offset, nextId));
      queue.Add(timers.back().get());
      model.insert({offset, nextId++});
    } else if (op < 8) {
      Timer* top = queue.Pop();
      // Subtracting base undoes the wrap. Only the offset is compared, as the heap may return
      // equal keys in any id order.
      ASSERT_EQ(top->m_key - base, model.begin()->first);
      model.erase(model.find({top->m_key - base, top->id}));
    } else {
      // Remove an arbitrary queued element, or destroy it while queued.
      uint32_t index = rng() % queue.Count();
      Timer* victim = queue.At(index);
      // Must precede the removal, because destroying the victim ends access to its key and id.
      model.erase(model.find({victim->m_key - base, victim->id}));
      if (op == 8) {
        queue.RemoveAt(index);
        EXPECT_FALSE(victim->IsLinked());
      } else {
        // The reset runs the node's destructor, which takes it out of the queue. The empty pointer
        // stays in the vector, hence the null test in the last loop.
        for (auto& t : timers)
          if (t.get() == victim) t.reset();
      }
    }
    ASSERT_EQ(queue.Count(), model.size());
    if (step % 1000 == 0)
      ExpectHeap(queue);
  }
  ExpectHeap(queue);
  queue.Clear();
  for (auto& t : timers)
    if (t) {
      EXPECT_FALSE(t->IsLinked());
    }
}

TEST(PriqDeathTest, AddingAQueuedElementIsFatal) {
  CPriq<Timer> queue;
  Timer t(1);
  queue.Add(&t);
  // The second Add dies in a child process, so in this one the timer remains queued once.
  EXPECT_DEATH(queue.Add(&t), "!priority->IsLinked\\(\\)");
  queue.Clear();
}
