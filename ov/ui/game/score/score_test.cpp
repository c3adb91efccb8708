// The score chart's rules against testdata/gen_scorechart.py (numpy).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "ov/ui/game/score/score.h"

#include "scorechart_cases.inc"

namespace {

// Runs the chart's frame-free rules on plain values, so no window or graphics device is needed.
// Expected results come from the tables of the included .inc file; integers and short texts are
// compared exactly, vertex positions within a small tolerance. Checks written out by hand cover
// the limits: odd scroll positions, ids outside 1 to 7, the largest number of seconds and the
// widest line. The tests share no mutable state, so their order does not matter.
TEST(ScoreChart, TypeTable) {
  EXPECT_EQ(kScoreTypes[0].type, 2u);
  EXPECT_EQ(kScoreTypes[0].textId, 53736u);
  EXPECT_EQ(kScoreTypes[1].type, 0u);
  EXPECT_EQ(kScoreTypes[1].textId, 53227u);
  EXPECT_EQ(kScoreTypes[2].type, 1u);
  EXPECT_EQ(kScoreTypes[2].textId, 53228u);
}

TEST(ScoreChart, ExcessFollowAndScrolling) {
  for (const ExcessCase& c : kExcessCases)
    EXPECT_EQ(ScoreExcess(c.samples, c.width), c.excess) << c.samples << " " << c.width;
  for (const FollowCase& c : kFollowCases) {
    SCOPED_TRACE(testing::Message() << c.oldMax << " " << c.pos << " " << c.excess);
    const ScoreFollow f = ScoreChartExcess(c.oldMax, c.pos, c.excess);
    EXPECT_EQ(f.rangeChanged, c.changed);
    EXPECT_EQ(f.newMax, c.newMax);
    EXPECT_EQ(f.follow, c.follow);
    // The two positions are compared only for a view that follows the end; without follow the test
    // leaves them open.
    if (c.follow) {
      EXPECT_EQ(f.graphPos, c.graphPos);
      EXPECT_EQ(f.barPos, c.barPos);
    }
  }
  for (const BarCase& c : kBarCases)
    EXPECT_EQ(ScoreBarMove(c.pos, c.note, c.v, c.max), c.out) << c.pos << " " << c.note << " " << c.v;
  // Odd positions draw as the even position below.
  EXPECT_EQ(ScoreScrollEven(33), 32u);
  EXPECT_EQ(ScoreScrollEven(32), 32u);
  EXPECT_EQ(ScoreScrollEven(1), 0u);
  // The mask clears just the lowest bit, so even the largest position stays next to where it was
  // and does not wrap.
  EXPECT_EQ(ScoreScrollEven(0xFFFFFFFFu), 0xFFFFFFFEu);
}

TEST(ScoreChart, TimeLabels) {
  for (const LabelCase& c : kLabelCases) {
    SCOPED_TRACE(testing::Message() << c.scroll << " " << c.width);
    // Three stale entries go in first: a function that appended to the vector instead of replacing
    // it would fail the count below.
    std::vector<uint32_t> xs{1, 2, 3};
    ScoreLabelOffsets(c.scroll, c.width, &xs);
    // This has to stop the test on a mismatch, because front() and back() are undefined on an
    // empty vector.
    ASSERT_EQ(xs.size(), c.count);
    EXPECT_EQ(xs.front(), c.first);
    EXPECT_EQ(xs.back(), c.last);
    for (size_t i = 1; i < xs.size(); ++i)
      EXPECT_EQ(xs[i] - xs[i - 1], 32u);
    char text[16];
    ScoreLabelText(ScoreLabelSeconds(c.first), text);
    EXPECT_STREQ(text, c.firstText);
    ScoreLabelText(ScoreLabelSeconds(c.last), text);
    EXPECT_STREQ(text, c.lastText);
  }
  // The switch to hours at 3,600 seconds, and the longest text fits.
  const struct {
    uint32_t    seconds;
    const char* text;
  } texts[] = {{0, "00:00"}, {59, "00:59"}, {3599, "59:59"}, {3600, "1:00:00"}, {3661, "1:01:01"},
               {0xFFFFFFFFu, "1193046:28:15"}};
  // The last row is the largest 32-bit value: 4294967295 s is 1193046 h (4294965600 s) and 1695 s,
  // which is 28 min 15 s. Its 13 characters and the terminator take 14 of the 16 places.
  for (const auto& t : texts) {
    char text[16];
    ScoreLabelText(t.seconds, text);
    EXPECT_STREQ(text, t.text);
  }
}

TEST(ScoreChart, SeriesColours) {
  for (uint32_t id = 1; id <= 7; ++id)
    EXPECT_EQ(ScoreSeriesColorId(id), id);
  // An id of 0 (or beyond the colours) from the server draws in colour 7.
  EXPECT_EQ(ScoreSeriesColorId(0), 7u);
  EXPECT_EQ(ScoreSeriesColorId(8), 7u);
  EXPECT_EQ(ScoreSeriesColorId(0xFFFFFFFFu), 7u);
}

TEST(ScoreChart, LineBudgetsAndRibbons) {
  for (const BudgetCase& c : kBudgetCases) {
    const uint32_t b = ScoreLineBudget(c.samples, c.scroll, c.width);
    EXPECT_EQ(b, c.budget) << c.samples << " " << c.scroll << " " << c.width;
    EXPECT_EQ(ScoreLineIndexCount(b), c.indices) << b;
    // Beyond the capped width the vertices stay addressable by 16-bit indices.
    EXPECT_LE(b, 65536u);
  }
  for (const LineCase& c : kLineCases) {
    SCOPED_TRACE(testing::Message() << c.samples << " samples from " << c.scroll << " in " << c.width);
    ScoreLine line;
    // Stale floats again, so the build has to replace the old vertices and not add to them.
    line.xy.assign(4, 1.0f);
    // The cases share flat arrays: valuesAt, vertsAt and indsAt are each case's offsets into the
    // values, vertices and indices.
    ScoreBuildLine(kLineValues + c.valuesAt, c.samples, c.scroll, c.width, c.height, &line);
    // A vertex is two floats, hence the factor 2. Both sizes are asserted because the loops below
    // index the vectors by the expected counts.
    ASSERT_EQ(line.xy.size(), 2u * c.vertCount);
    ASSERT_EQ(line.indices.size(), c.indCount);
    for (unsigned i = 0; i < c.vertCount; ++i) {
      EXPECT_NEAR(line.xy[2 * i], kLineVerts[c.vertsAt + i][0], 2e-3) << "vertex " << i;
      EXPECT_NEAR(line.xy[2 * i + 1], kLineVerts[c.vertsAt + i][1], 2e-3) << "vertex " << i;
    }
    for (unsigned i = 0; i < c.indCount; ++i)
      EXPECT_EQ(line.indices[i], kLineIndices[c.indsAt + i]) << "index " << i;
  }
}

TEST(ScoreChart, GridAndItsTextures) {
  for (const GridCase& c : kGridCases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    ScoreGrid g;
    ScoreBuildGrid(c.width, c.height, &g);
    for (unsigned v = 0; v < 12; ++v)
      for (unsigned i = 0; i < 4; ++i)
        EXPECT_NEAR(g.dash[v][i], c.dash[v][i], 1e-3) << "dash vertex " << v << " word " << i;
    for (unsigned v = 0; v < 4; ++v)
      for (unsigned i = 0; i < 4; ++i)
        EXPECT_NEAR(g.axis[v][i], c.axis[v][i], 1e-3) << "axis vertex " << v << " word " << i;
    EXPECT_TRUE(std::equal(g.dashIndices, g.dashIndices + 18, c.dashIndices));
    EXPECT_TRUE(std::equal(g.axisIndices, g.axisIndices + 6, c.axisIndices));
  }
  uint32_t dash[SCORE_DASH_W * SCORE_DASH_H], tick[SCORE_TICK_W * SCORE_TICK_H];
  ScoreDashTexels(dash);
  ScoreTickTexels(tick);
  EXPECT_TRUE(std::equal(dash, dash + 32, kDashTexels));
  // The literal lengths are the texture sizes, 8 x 4 = 32 and 32 x 8 = 256 texels; they have to
  // follow the SCORE_ constants if those change.
  EXPECT_TRUE(std::equal(tick, tick + 256, kTickTexels));
  // The grid moves in steps of 32 with the view, in step with the labels.
  for (uint32_t s : {0u, 31u, 32u, 70u, 3840u})
    EXPECT_EQ(ScoreGridShift(s), s / 32 * 32) << s;
}

TEST(ScoreChart, WidestLineStaysIndexable) {
  // At 2 units a sample, 40000 samples span 80000 units, so neither the history nor the plot of
  // 30000 is what limits the line, but the cap of 21845.
  std::vector<uint32_t> values(40000);
  for (size_t i = 0; i < values.size(); ++i)
    values[i] = (uint32_t)(i * 37 % 256);
  ScoreLine line;
  ScoreBuildLine(values.data(), (uint32_t)values.size(), 0, 30000.0f, 256.0f, &line);
  // 3 x 21845 - 2 is 65533 vertices, and 3 x 65533 - 6 is 196593 indices, or 65531 triangles: two
  // fewer than the vertices.
  EXPECT_EQ(line.xy.size() / 2, 3u * SCORE_LINE_MAX_WIDTH - 2);
  EXPECT_EQ(line.indices.size(), 3u * (3u * SCORE_LINE_MAX_WIDTH - 2) - 6);
  uint32_t top = 0;
  for (uint16_t i : line.indices)
    top = i > top ? i : top;
  // The highest index has to name the last vertex, 65532. An index that wrapped at 16 bits or a
  // vertex left unused at the end would show here.
  EXPECT_EQ(top, line.xy.size() / 2 - 1);
}

}  // namespace

namespace {

TEST(ScoreChart, LabelsBuiltOncePerValue) {
  // Scrolling right, back and right again over a view 100 units wide builds
  // each label once: the values seen are those of the offsets visited.
  ScoreLabelCache cache;
  // Holds each distinct value of seconds once, so its size is the number of labels the cache
  // should have built however often they were asked for.
  std::set<uint32_t> seen;
  std::vector<uint32_t> xs;
  // Position 0 visits offsets 0, 32, 64 and 96, and position 64 visits 64 to 160, so two repeat.
  // 30 rounds down to 0 and repeats the whole first view. Going from 4000 back to 3800 asks for
  // new, smaller offsets after larger ones.
  for (uint32_t scroll : {0u, 64u, 128u, 30u, 0u, 4000u, 3800u, 128u}) {
    ScoreLabelOffsets(scroll, 100.0f, &xs);
    for (uint32_t x : xs) {
      const uint32_t s = ScoreLabelSeconds(x);
      seen.insert(s);
      char text[16];
      ScoreLabelText(s, text);
      EXPECT_STREQ(cache.Get(s), text);
    }
  }
  EXPECT_EQ(cache.Built(), seen.size());
}

}  // namespace
