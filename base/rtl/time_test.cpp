/*
 * Checks span units, calendar conversions and both clock sources against values worked out apart
 * from the functions under test. Platform readings are scripted through g_now, while the fixture
 * makes a property context current and switches the source to it. Both settings would outlast a
 * test, so they are put back before it ends. A context's clock has to be started before it is read
 * or advanced, and the last test expects a breach of that to be fatal.
 */
#include "base/rtl/time.h"

#include <gtest/gtest.h>

#include "base/os/clock.h"
#include "base/rtl/propctx.h"

namespace {

uint32_t g_now;
uint32_t ScriptedClock() { return g_now; }

// Unix seconds to a file time, computed without the module's constants.
uint64_t UnixToFileTime(uint64_t unixSeconds) { return (unixSeconds + 11644473600ull) * 10000000ull; }

// A current property context whose clock drives the time.
class TimeContextTest : public testing::Test {
 protected:
  void SetUp() override {
    m_context = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(m_context);
    TimeSourceSetContext();
  }
  // The source goes back to the platform first, so that no reading goes through the context being
  // destroyed.
  void TearDown() override {
    TimeSourceSetPlatform();
    PropContextDestroy(m_context);
  }
  PropContext* m_context;
};

}  // namespace

TEST(Time, FormatSpan) {
  // Several pairs sit on either side of a unit's border. 31556925 is one second short of a year
  // and still 11 months, as 12 months of 2629744 seconds would need 31556928.
  struct Case { uint32_t seconds; TimeUnit unit; uint32_t value; } cases[] = {
      {0, TIME_UNIT_SECONDS, 0},          {59, TIME_UNIT_SECONDS, 59},
      {60, TIME_UNIT_MINUTES, 1},         {3599, TIME_UNIT_MINUTES, 59},
      {3600, TIME_UNIT_HOURS, 1},         {86400 * 6, TIME_UNIT_DAYS, 6},
      {604800 * 4, TIME_UNIT_WEEKS, 4},   {31556925, TIME_UNIT_MONTHS, 11},
      {31556926, TIME_UNIT_YEARS, 1},     {0xFFFFFFFF, TIME_UNIT_YEARS, 136},
  };
  for (const Case& c : cases) {
    TimeSpan span;
    TimeFormatSpan(c.seconds, &span);
    EXPECT_EQ(span.unit, c.unit) << c.seconds;
    EXPECT_EQ(span.value, c.value) << c.seconds;
  }
}

TEST(Time, DateConversions) {
  // (calendar date, Unix seconds) pairs from an independent calendar.
  struct Case { const char* date; uint64_t unixSeconds; } cases[] = {
      {"2001-01-01 00:00:00", 978307200},
      {"2004-02-29 12:00:00", 1078056000},
      {"2020-01-01 00:00:00", 1577836800},
      {"2038-01-19 03:14:08", 2147483648},
      {"2100-03-01 00:00:00", 4107542400},
  };
  for (const Case& c : cases) {
    uint32_t seconds = (uint32_t)(c.unixSeconds - 978307200);
    EXPECT_EQ(TimeSecondsToFileTime(seconds), UnixToFileTime(c.unixSeconds)) << c.date;
    EXPECT_EQ(TimeFileTimeToSeconds(UnixToFileTime(c.unixSeconds)), seconds) << c.date;
  }
}

TEST(Time, PlatformSourceFollowsPlatformClock) {
  g_now = 0x12345678;
  ExeTimeSetTestClock(ScriptedClock);
  EXPECT_EQ(TimeGetMs(), 0x12345678u);
  EXPECT_EQ(TimeGetMsPlatform(), 0x12345678u);
  ExeTimeSetTestClock(nullptr);
  // The real file time lies after 2024.
  EXPECT_GT(TimeGetSeconds(), 725846400u);
}

TEST_F(TimeContextTest, ContextClockDrivesEveryReading) {
  // Starts 16 ms short of the 32-bit wrap, so advancing by 61000 gives 60984 while the file time
  // moves a full 61 seconds.
  TimeContextStart(TIME_EPOCH_FILETIME, 0xFFFFFFF0u);
  EXPECT_EQ(TimeGetSeconds(), 0u);
  EXPECT_EQ(TimeGetMinutes(), 0u);
  EXPECT_EQ(TimeGetMs(), 0xFFFFFFF0u);
  EXPECT_EQ(TimeContextAdvance(61000), 61000u - 16);
  EXPECT_EQ(TimeGetMs(), 61000u - 16);
  EXPECT_EQ(TimeGetSeconds(), 61u);
  EXPECT_EQ(TimeGetMinutes(), 1u);
  EXPECT_EQ(TimeGetFileTime(), TIME_EPOCH_FILETIME + 610000000ull);
  // The platform reading stays available.
  g_now = 77;
  ExeTimeSetTestClock(ScriptedClock);
  EXPECT_EQ(TimeGetMsPlatform(), 77u);
  ExeTimeSetTestClock(nullptr);
  // Another thread without a context reads the platform clock (the default
  // context has no clock).
  PropContextSet(nullptr);
  EXPECT_NE(TimeGetFileTime(), TIME_EPOCH_FILETIME + 610000000ull);
  PropContextSet(m_context);
}

TEST_F(TimeContextTest, ClockMisuseIsFatal) {
  // Each death statement runs in a child process, so the clock here stays unstarted until the
  // plain TimeContextStart below.
  EXPECT_DEATH(TimeGetMs(), "context->realTime");
  EXPECT_DEATH(TimeContextAdvance(1), "context->realTime");
  EXPECT_DEATH(TimeContextStart(0, 0), "realTime");
  TimeContextStart(1, 0);
  EXPECT_DEATH(TimeContextStart(1, 0), "!context->realTime");
}
