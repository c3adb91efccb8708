#include "base/os/clock.h"

#include <gtest/gtest.h>

#include <windows.h>

TEST(Clock, OffsetStartsNearA32BitBoundary) {
  // Bit 7 clear, low 16 bits 22,016: 22,017 above 0xFFFF0000, wrapping 43,519 ms later.
  uint32_t t = 0x12340000u + 22016;
  uint32_t offset = ExeTimeOffsetFor(t);
  EXPECT_EQ(t + offset, 0xFFFF0000u + 22017);
  EXPECT_EQ(t + 43519 + offset, 0u);
  // Bit 7 set: above 0x7FFF0000, changing sign within 65,536 ms.
  t = 0xABCD0080u;
  offset = ExeTimeOffsetFor(t);
  EXPECT_EQ(t + offset, 0x7FFF0081u);
  EXPECT_LT((int32_t)(t + 65535 - 0x80 + offset), 0);
  for (uint32_t value : {0u, 0xFFFF0000u, 0x00010000u, 0xFFFFFFFFu, 0x7F7F007Fu})
    EXPECT_NE(ExeTimeOffsetFor(value), 0u) << value;
}

TEST(Clock, PreciseClockFollowsCounterAndReanchors) {
  ExeClock clock;
  ExeClockStart(&clock, 1000, 0, 1000);  // counter in ms for readability
  EXPECT_EQ(ExeClockStep(&clock, 50, 1040), 1050u);   // within 100 ms: the counter wins
  EXPECT_EQ(ExeClockStep(&clock, 150, 1260), 1260u);  // counter 110 ms behind: re-anchor on ms
  EXPECT_EQ(ExeClockStep(&clock, 160, 1270), 1270u);
  // Counter 150 ms ahead of the millisecond clock: re-anchor on it.
  EXPECT_EQ(ExeClockStep(&clock, 410, 1370), 1370u);
  EXPECT_EQ(ExeClockStep(&clock, 480, 1440), 1440u);
  // A millisecond clock behind the last reading does not take the clock back.
  EXPECT_EQ(ExeClockStep(&clock, 680, 1300), 1440u);
  // Long runs in step move the base on a second at a time.
  uint32_t previous = 1440;
  for (uint64_t counter = 700; counter < 10000; counter += 100) {
    uint32_t ms = (uint32_t)(counter + 1440 - 680);
    uint32_t value = ExeClockStep(&clock, counter, ms);
    EXPECT_GE(value, previous);
    EXPECT_LE(value - ms + 100, 200u);
    previous = value;
  }
  EXPECT_GT(clock.baseMs, 1440u + 7000);
}

TEST(Clock, RealClocksAgree) {
  ExeClock clock;
  ExeClockInit(&clock);
  uint32_t last = ExeClockGetMs(&clock);
  for (int i = 0; i < 200; ++i) {
    Sleep(1);
    uint32_t now = ExeClockGetMs(&clock);
    uint32_t ms = ExeTimeGetMs();
    EXPECT_GE((int32_t)(now - last), 0);
    EXPECT_LE((int32_t)(ms - now), 100);
    EXPECT_LE((int32_t)(now - ms), 100);
    last = now;
  }
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  uint64_t system = ((uint64_t)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
  EXPECT_LT(ExeTimeGetFileTime() - system, 10000000u);
}

static uint32_t Scripted() { return 0x1234; }

TEST(Clock, TestClockReplacesBoth) {
  ExeClock clock;
  ExeClockInit(&clock);
  ExeTimeSetTestClock(Scripted);
  EXPECT_EQ(ExeTimeGetMs(), 0x1234u);
  EXPECT_EQ(ExeClockGetMs(&clock), 0x1234u);
  ExeTimeSetTestClock(nullptr);
  EXPECT_NE(ExeTimeGetMs(), 0x1234u);
}

TEST(Clock, MemoryStatus) {
  ExeMemoryStatus status;
  ExeMemoryGetStatus(&status);
  EXPECT_GT(status.totalPhys, 0u);
  EXPECT_LE(status.availPhys, status.totalPhys);
  EXPECT_GT(status.totalVirtual, 0u);
  EXPECT_LE(status.memoryLoad, 100u);
}
