/*
 * Checks the growth policy as a pure function, then the array built on it. Fixed cases pin the
 * exact allocations and the doubling of the step, while a seeded random run performs the same
 * operations on a CArray and a std::vector and compares sizes after each step and contents at the
 * end. A death test covers the index assertion.
 */
#include "base/rtl/array.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

TEST(Array, GrowthPolicy) {
  // Two rows traced: 3 on allocation 2 is below the step, so the allocation doubles to 4; 301 on
  // allocation 300 reaches 16 * 16, so the step becomes 32 and the result 332.
  struct Case { uint32_t alloc, step, request, want, stepAfter; } cases[] = {
    {0, 16, 1, 1, 16},     {1, 16, 2, 2, 16},     {2, 16, 3, 4, 16},     {20, 16, 40, 40, 16},
    {100, 16, 101, 116, 16}, {100, 16, 150, 160, 16}, {300, 16, 301, 332, 32}, {8, 16, 9, 16, 16},
    {16, 16, 17, 32, 16},  {0, 16, 1000, 1000, 16}, {64, 4, 65, 72, 8},
  };
  for (const Case& c : cases) {
    uint32_t step = c.step;
    EXPECT_EQ(ArrayGrowCount(c.request, c.alloc, &step), c.want) << c.alloc << " " << c.request;
    EXPECT_EQ(step, c.stepAfter) << c.alloc << " " << c.request;
  }
}

TEST(Array, ReserveAndExact) {
  CArray<uint32_t> a;
  // With no allocation yet the policy returns the request itself, hence 3 and not 16.
  a.Reserve(3, 0);
  EXPECT_EQ(a.Alloc(), 3u);
  EXPECT_EQ(a.Count(), 0u);
  a.SetCount(2);
  a[0] = 10;
  a[1] = 11;
  a.ReserveExact(50, 1);  // exact, keeps the first element
  EXPECT_EQ(a.Alloc(), 50u);
  EXPECT_EQ(a.Count(), 1u);
  EXPECT_EQ(a[0], 10u);
  a.ReserveExact(1, 1);   // downward
  EXPECT_EQ(a.Alloc(), 1u);
  EXPECT_EQ(a[0], 10u);
  a.Clear();
  EXPECT_EQ(a.Ptr(), nullptr);
  EXPECT_EQ(a.Alloc(), 0u);
}

TEST(Array, RandomOperationsMatchModel) {
  std::mt19937 rng(11);
  // A small first step makes the storage grow often and lets the step double during the run.
  CArray<uint16_t> a(4);
  std::vector<uint16_t> model;
  for (int step = 0; step < 20000; ++step) {
    unsigned op = rng() % 8;
    uint16_t v = (uint16_t)rng();
    if (op <= 2) {
      a.Add(v);
      model.push_back(v);
    } else if (op == 3) {
      uint32_t at = (uint32_t)(rng() % (model.size() + 1));
      a.Insert(at, v);
      model.insert(model.begin() + at, v);
    } else if (op == 4 && !model.empty()) {
      uint32_t at = (uint32_t)(rng() % model.size());
      uint32_t n = (uint32_t)(rng() % (model.size() - at + 1));
      a.Remove(at, n);
      model.erase(model.begin() + at, model.begin() + at + n);
    } else if (op == 5 && !model.empty()) {
      // Appending a run taken from the array itself.
      uint32_t at = (uint32_t)(rng() % model.size());
      uint32_t n = (uint32_t)(model.size() - at);
      // The source run lies in the storage that Add may move, so this exercises its saved offset.
      a.Add(n, a.Ptr() + at);
      std::vector<uint16_t> run(model.begin() + at, model.end());
      model.insert(model.end(), run.begin(), run.end());
    } else if (op == 6 && !model.empty()) {
      a.Add(a[0]);
      model.push_back(model[0]);
    } else if (op == 7 && rng() % 50 == 0) {
      a.Clear();
      model.clear();
    }
    if (model.size() > 3000) {
      // Cutting the count keeps the allocation, so later appends also take the path that needs no
      // growth.
      a.SetCount(100);
      model.resize(100);
    }
    ASSERT_EQ(a.Count(), model.size());
    ASSERT_GE(a.Alloc(), a.Count());
  }
  EXPECT_TRUE(std::equal(model.begin(), model.end(), a.begin()));
}

TEST(ArrayDeathTest, IndexOutOfRange) {
  CArray<int> a;
  a.Add(1);
  // Index 1 equals the count, the lowest index that must be refused.
  EXPECT_EXIT(a[1], testing::ExitedWithCode(1), "index < m_count");
}
