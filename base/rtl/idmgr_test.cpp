/*
 * Tests the id manager's numbering: ids from 1 up, the last freed id reused first, and a restart
 * after Clear. A random run then checks each id handed out against a map of live objects and a
 * stack of freed ids.
 */
#include "base/rtl/idmgr.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace {

// Only the addresses matter; the values are never read.
int g_objects[64];

TEST(IdMgr, IdsStartAtOneAndTheLastFreedComesBackFirst) {
  TIdMgr<int> ids;
  EXPECT_FALSE(ids.Validate(0));
  EXPECT_FALSE(ids.Validate(1));
  EXPECT_EQ(1u, ids.New(&g_objects[0]));
  EXPECT_EQ(2u, ids.New(&g_objects[1]));
  EXPECT_EQ(3u, ids.New(&g_objects[2]));
  EXPECT_FALSE(ids.Validate(0));  // the reserved slot never holds one
  ids.Delete(1);
  ids.Delete(3);
  EXPECT_FALSE(ids.Validate(1));
  EXPECT_FALSE(ids.Validate(3));
  // Id 4 was never handed out: it lies just past the last slot.
  EXPECT_FALSE(ids.Validate(4));
  EXPECT_EQ(nullptr, ids.Get(3));
  EXPECT_EQ(&g_objects[1], ids.Get(2));
  EXPECT_EQ(1u, ids.Count());
  EXPECT_EQ(3u, ids.New(&g_objects[3]));  // a stack: 3 was freed last
  EXPECT_EQ(1u, ids.New(&g_objects[4]));
  EXPECT_EQ(4u, ids.New(&g_objects[5]));  // none freed: a new slot
  EXPECT_EQ(&g_objects[4], ids.Get(1));
  EXPECT_EQ(5u, ids.Slots());
  ids.Clear();
  EXPECT_FALSE(ids.Validate(1));
  // Clear forgets the freed ids as well, so numbering restarts at 1.
  EXPECT_EQ(1u, ids.New(&g_objects[6]));
}

// Random news and deletes against a map and a stack of freed ids.
TEST(IdMgr, MatchesAReferenceModel) {
  std::mt19937 rng(7);
  TIdMgr<int> ids;
  std::map<uint32_t, int*> live;
  std::vector<uint32_t> freed;
  uint32_t next = 1;
  for (int step = 0; step < 5000; ++step) {
    if (live.empty() || rng() % 3) {
      int*     object = &g_objects[rng() % 64];
      // Predicts the id before the call, by the same rule: top of the freed stack, else the next
      // unused number.
      uint32_t want   = freed.empty() ? next++ : freed.back();
      if (!freed.empty())
        freed.pop_back();
      ASSERT_EQ(want, ids.New(object));
      live[want] = object;
    } else {
      auto at = live.begin();
      std::advance(at, rng() % live.size());
      ids.Delete(at->first);
      // The id must be read before erase invalidates the iterator.
      freed.push_back(at->first);
      live.erase(at);
    }
    ASSERT_EQ(live.size(), ids.Count());
  }
  // Covers the reserved id 0 and, at the top, two ids never handed out.
  for (uint32_t id = 0; id < next + 2; ++id) {
    auto at = live.find(id);
    EXPECT_EQ(at != live.end(), ids.Validate(id)) << id;
    EXPECT_EQ(at != live.end() ? at->second : nullptr, ids.Get(id)) << id;
  }
}

TEST(IdMgrDeathTest, DeletingAnIdNotHeldIsFatal) {
  // The first Delete is valid; the second finds the slot already null.
  EXPECT_DEATH(
      {
        CIdMgr ids;
        ids.Delete(ids.New(&g_objects[0]));
        ids.Delete(1);
      },
      "Validate\\(id\\)");
  EXPECT_DEATH({ CIdMgr().Delete(0); }, "Validate\\(id\\)");
}

}  // namespace
