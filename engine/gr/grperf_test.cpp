/*
 * Checks the performance counters and graphs from both ends, the DdiRec callbacks on one side and
 * the GrPerf functions on the other. Counts added to the open frame reach the other periods when
 * GrDeviceEndFrame runs, and GrClock::ms is advanced by hand to make the window exact. Graph
 * samples appear in DdiRec::Records after GrDeviceFlush, while descriptions are read back through
 * the callbacks.
 */
#include "engine/gr/grtest.h"

TEST_F(GrFixture, CountersOverTheirPeriods) {
  Create();
  EXPECT_EQ(0u, GrPerfGetCounter(GR_COUNTER_FRAMES, GR_PERIOD_WINDOW));
  EXPECT_EQ(0u, GrPerfGetCounter(GR_COUNTER_DRAW_CALLS, GR_PERIOD_LAST_FRAME));
  DdiRec::Callbacks(Id())->perfAddCounter(GR_COUNTER_DRAW_CALLS, 5);
  EXPECT_EQ(5u, GrPerfGetCounter(GR_COUNTER_DRAW_CALLS, GR_PERIOD_CURRENT));
  GrClock::ms += 10;
  // The 5 calls so far become the finished frame; the 2 added next count only as current.
  GrDeviceEndFrame(device);
  DdiRec::Callbacks(Id())->perfAddCounter(GR_COUNTER_DRAW_CALLS, 2);
  struct Case {
    unsigned counter, period, expected;
  } cases[] = {
      {GR_COUNTER_DRAW_CALLS, GR_PERIOD_LAST_FRAME, 5}, {GR_COUNTER_DRAW_CALLS, GR_PERIOD_TOTAL, 5},
      {GR_COUNTER_DRAW_CALLS, GR_PERIOD_CURRENT, 2},    {GR_COUNTER_DRAW_CALLS, GR_PERIOD_AVERAGE, 5},
      {GR_COUNTER_FRAMES, GR_PERIOD_WINDOW, 1},         {GR_COUNTER_FRAMES, GR_PERIOD_TOTAL, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, GrPerfGetCounter(c.counter, c.period)) << c.counter << " " << c.period;
  // Ten frames of 100 ms: the window keeps the newest snapshot at least a
  // second old, so it spans ten frames.
  for (int i = 0; i < 10; ++i) {
    GrClock::ms += 100;
    DdiRec::Callbacks(Id())->perfAddCounter(GR_COUNTER_DRAW_CALLS, 3);
    GrDeviceEndFrame(device);
  }
  EXPECT_EQ(10u, GrPerfGetCounter(GR_COUNTER_FRAMES, GR_PERIOD_WINDOW));
  // The first of the ten frames also holds the 2 calls left open above: 2 + 10 * 3 = 32, and 32 /
  // 10 is 3 in whole numbers.
  EXPECT_EQ(3u, GrPerfGetCounter(GR_COUNTER_DRAW_CALLS, GR_PERIOD_AVERAGE));
  // One frame of 3 s leaves a window of two snapshots.
  GrClock::ms += 3000;
  // The snapshot taken before this frame is now 3 s old, so the window starts there.
  GrDeviceEndFrame(device);
  EXPECT_EQ(1u, GrPerfGetCounter(GR_COUNTER_FRAMES, GR_PERIOD_WINDOW));
  EXPECT_DEATH(DdiRec::Callbacks(Id())->perfAddCounter(GR_COUNTER_RENDER_CALLS, 1), "GR_COUNTER_DRAW_CALLS");
  EXPECT_DEATH(GrPerfGetCounter(GR_COUNTERS, 0), "counter < GR_COUNTERS");
}

TEST_F(GrFixture, AverageBeforeAnyFrameIsFatal) {
  // With no frame ended the average has nothing to divide by.
  EXPECT_DEATH(GrPerfGetCounter(GR_COUNTER_FRAMES, GR_PERIOD_AVERAGE), "frames");
}

TEST_F(GrFixture, GraphsDescribeThemselvesAndSamplesTravelByValue) {
  Create();
  const wchar_t* names[2]   = {L"In", L"Out"};
  uint32_t       colors[2]  = {0xFF00FF00, 0xFFFF0000};
  float          range[2]   = {0, 50};
  const wchar_t* toggles[1] = {L"Show"};
  HGrPerfGraph   g          = GrPerfGraphCreate(L"Net", 2, names, colors, range, 1, toggles);
  ASSERT_TRUE(g);
  const DdiCallbacks* cb = DdiRec::Callbacks(Id());
  uint32_t            graphId = DDI_INVALID_ID;
  uint32_t            values[2] = {7, 9};
  GrPerfGraphAddSample(g, values);
  // The queued sample must still carry 7 after this write.
  values[0] = 100;
  HandleClose(g);  // gone before the flush
  GrDeviceFlush(device);
  for (const DdiRec::Record& r : DdiRec::Records())
    if (r.code == DDI_CMD_GRAPH_SAMPLE) {
      graphId = r.words[2];
      // Six 32-bit words make the 24 bytes: size, code, graph id, value count, then the values.
      EXPECT_EQ((std::vector<uint32_t>{24, DDI_CMD_GRAPH_SAMPLE, graphId, 2, 7, 9}), r.words);
    }
  ASSERT_NE(DDI_INVALID_ID, graphId);
  const wchar_t*        title = nullptr;
  // The counts start at 5 so that the zeros below must come from the callback.
  uint32_t              series = 5, toggleCount = 5, mask = 0;
  const wchar_t* const* seriesNames;
  const wchar_t* const* toggleNames;
  const uint32_t*       seriesColors;
  float                 lo, hi;
  cb->perfGraphGetDesc(graphId, &title, &series, &seriesNames, &seriesColors, &lo, &hi, &toggleCount, &toggleNames,
                       &mask);
  EXPECT_EQ(0u, series);
  EXPECT_EQ(0u, toggleCount);
  EXPECT_EQ(nullptr, title);

  g = GrPerfGraphCreate(L"Net", 2, names, colors, range, 1, toggles);
  uint32_t liveId = 0;
  GrPerfGraphAddSample(g, values);
  GrDeviceFlush(device);
  // Relies on the sample being the last record flushed.
  liveId = DdiRec::Records().back().words[2];
  cb->perfGraphSetToggles(liveId, 0x1);
  cb->perfGraphGetDesc(liveId, &title, &series, &seriesNames, &seriesColors, &lo, &hi, &toggleCount, &toggleNames,
                       &mask);
  EXPECT_STREQ(L"Net", title);
  EXPECT_EQ(2u, series);
  EXPECT_STREQ(L"Out", seriesNames[1]);
  EXPECT_EQ(0xFFFF0000u, seriesColors[1]);
  EXPECT_EQ(50, hi);
  EXPECT_EQ(1u, toggleCount);
  EXPECT_STREQ(L"Show", toggleNames[0]);
  EXPECT_EQ(1u, mask);
  HandleClose(g);

  const wchar_t* many[33];
  for (const wchar_t*& n : many)
    n = L"t";
  // The toggle mask has 32 bits, so a 33rd toggle makes creation return null.
  EXPECT_EQ(nullptr, GrPerfGraphCreate(L"Too many", 2, names, colors, range, 33, many));
}
