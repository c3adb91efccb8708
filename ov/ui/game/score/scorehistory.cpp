// The score history graph's rules: excess, labels, series colours and the
// ribbon of a series' line.
#include <cmath>
#include <cstdio>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/math.h"
#include "ov/ui/game/score/score.h"

namespace {

// Turns a plot width into whole units. The negated test also sends NaN to 0, and 4294967040 is the
// largest float below 2^32, so the cast gets no value that uint32_t cannot hold.
uint32_t WholeWidth(float plotWidth) {
  if (!(plotWidth > 0.0f))
    return 0;
  return plotWidth >= 4294967040.0f ? 0xFFFFFF00u : (uint32_t)plotWidth;
}

}  // namespace

// A sample takes two units of the plot and the excess is what does not fit: 400 samples in a width
// of 512 give 800 - 512 = 288. The cap keeps the result within int32_t.
uint32_t ScoreExcess(uint32_t samples, float plotWidth) {
  const uint64_t twice = 2ull * samples;
  const uint32_t w = WholeWidth(plotWidth);
  if (twice <= w)
    return 0;
  const uint64_t excess = twice - w;
  return excess > 0x7FFFFFFFu ? 0x7FFFFFFFu : (uint32_t)excess;
}

// Offsets run from the scroll position rounded down to 32 to one step past the width. A scroll of
// 100 and a width of 64 give 96, 128 and 160.
void ScoreLabelOffsets(uint32_t scroll, float plotWidth, std::vector<uint32_t>* offsets) {
  offsets->clear();
  const uint64_t x0 = scroll & ~31u;
  const uint64_t end = (uint64_t)WholeWidth(plotWidth) + x0 + 32;
  for (uint64_t x = x0; x < end && x <= 0xFFFFFFFFu; x += 32)
    offsets->push_back((uint32_t)x);
}

// 32 units stand for 30 seconds, so offset 64 is 60 seconds. The product needs 64 bits for offsets
// above 143165576.
uint32_t ScoreLabelSeconds(uint32_t offset) { return (uint32_t)((uint64_t)offset * 30 / 32); }

void ScoreLabelText(uint32_t seconds, char out[16]) {
  if (seconds < 3600)
    snprintf(out, 16, "%02u:%02u", seconds / 60, seconds % 60);
  else
    snprintf(out, 16, "%u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

uint32_t ScoreSeriesColorId(uint32_t seriesId) {
  if (seriesId >= 1 && seriesId <= 7)
    return seriesId;
  LogMsg(2, "Score chart: series id %u is no colour, drawn in colour 7", seriesId);
  return 7;
}

// Counts the vertices ScoreBuildLine puts for n points: two for the first, three for each inner
// one and two for the last, 3n - 2 in all. n is the smaller of the capped width and the samples
// from the scroll position on; with fewer than two samples left there is no line.
uint32_t ScoreLineBudget(uint32_t samples, uint32_t scroll, float plotWidth) {
  uint32_t w = WholeWidth(plotWidth);
  if (w > SCORE_LINE_MAX_WIDTH)
    w = SCORE_LINE_MAX_WIDTH;
  const uint32_t first = scroll / 2;
  if (w == 0 || (uint64_t)first + 1 >= samples)
    return 0;
  const uint64_t byWidth = 3ull * w - 2;
  const uint64_t bySamples = 3ull * (samples - first) - 2;
  return (uint32_t)(byWidth < bySamples ? byWidth : bySamples);
}

// Each stretch between two points takes 6 indices and each inner point 3 more for its join. Three
// points have budget 7 and 15 indices; a budget below 4 is less than two points.
uint32_t ScoreLineIndexCount(uint32_t budget) { return budget < 4 ? 0 : 3 * budget - 6; }

void ScoreBuildLine(const uint32_t* values, uint32_t samples, uint32_t scroll, float plotWidth,
                    float plotHeight, ScoreLine* line) {
  line->xy.clear();
  line->indices.clear();
  const uint32_t budget = ScoreLineBudget(samples, scroll, plotWidth);
  const uint32_t indexCount = ScoreLineIndexCount(budget);
  if (!indexCount)
    return;
  const uint32_t points = (budget + 2) / 3;
  const uint32_t first = scroll / 2;
  const float    d = SCORE_POINT_STEP;

  auto pointAt = [&](uint32_t k, float p[2]) {
    uint64_t i = (uint64_t)first + k;
    if (i >= samples)
      i = samples - 1;  // past the last sample the line keeps its value
    p[0] = (float)scroll + (float)k * d;
    // Value 0 lies at height 12 and 255 at the plot's top. In a plot 256 high a value of 51 gives
    // 244 * 0.2 + 12 = 60.8.
    p[1] = (plotHeight - 12.0f) * ((float)values[i] / 255.0f) + 12.0f;
  };
  // Offset of segment k (from point k to k + 1) and its slope.
  auto segment = [&](uint32_t k, float n[2], float dir[2], float* slope) {
    float a[2], b[2];
    pointAt(k, a);
    pointAt(k + 1, b);
    dir[0] = b[0] - a[0];
    dir[1] = b[1] - a[1];
    const float len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1]);
    const float f = 1.5f / len;
    n[0] = -dir[1] * f;
    n[1] = dir[0] * f;
    *slope = dir[1] / (k == 0 ? 2.0f : d);
  };

  line->xy.reserve(2 * budget);
  line->indices.resize(indexCount);
  uint16_t* pi = line->indices.data();
  const uint16_t* piTerm = pi + indexCount;
  uint32_t vertices = 0;
  auto put = [&](float x, float y) {
    line->xy.push_back(x);
    line->xy.push_back(y);
    return (uint16_t)vertices++;
  };

  float p0[2], nPrev[2], dirPrev[2], slopePrev;
  pointAt(0, p0);
  segment(0, nPrev, dirPrev, &slopePrev);
  uint16_t prevU = put(p0[0] + nPrev[0], p0[1] + nPrev[1]);
  uint16_t prevL = put(p0[0] - nPrev[0], p0[1] - nPrev[1]);
  for (uint32_t k = 1; k < points; ++k) {
    float p[2];
    pointAt(k, p);
    float u[2] = {p[0] + nPrev[0], p[1] + nPrev[1]};
    float l[2] = {p[0] - nPrev[0], p[1] - nPrev[1]};
    float n[2] = {0, 0}, dir[2] = {0, 0}, slope = 0;
    const bool inner = k + 1 < points;
    if (inner) {
      segment(k, n, dir, &slope);
      // Where the offset edges of the two segments cross, within the first.
      for (int side = 1; side >= -1; side -= 2) {
        float a[2], b[2], s = 1, t = 0;
        pointAt(k - 1, a);
        a[0] += side * nPrev[0];
        a[1] += side * nPrev[1];
        b[0] = p[0] + side * n[0];
        b[1] = p[1] + side * n[1];
        if (!MathLineIntersect(a, dirPrev, b, dir, &s, &t))
          s = 1;
        // On the inside of a bend the edges cross before the first one ends, and the ribbon is cut
        // there. On the outside s is held at 1, the plain end of the first edge.
        s = s < 0 ? 0 : s > 1 ? 1 : s;
        float* out = side > 0 ? u : l;
        out[0] = a[0] + s * dirPrev[0];
        out[1] = a[1] + s * dirPrev[1];
      }
    }
    const uint16_t cu = put(u[0], u[1]);
    const uint16_t cl = put(l[0], l[1]);
    *pi++ = prevU, *pi++ = prevL, *pi++ = cu;
    *pi++ = cu, *pi++ = prevL, *pi++ = cl;
    prevU = cu;
    prevL = cl;
    // True for inner points only: at the last point the budget is used up and no join follows.
    if (vertices + 1 <= budget) {
      const float change = slope - slopePrev;
      uint16_t    join;
      if (std::fabs(change) < d) {
        // The position of u is put a second time, so the triangle has no area, but the vertex and
        // index counts stay as budgeted.
        join = put(u[0], u[1]);  // joined directly
      } else if (change > 0) {
        join = put(p[0] - n[0], p[1] - n[1]);  // rising: the gap is below
        prevL = join;
      } else {
        join = put(p[0] + n[0], p[1] + n[1]);  // falling: the gap is above
        prevU = join;
      }
      *pi++ = cu, *pi++ = cl, *pi++ = join;
    }
    nPrev[0] = n[0], nPrev[1] = n[1];
    dirPrev[0] = dir[0], dirPrev[1] = dir[1];
    slopePrev = slope;
  }
  ASSERT(pi == piTerm);
  ASSERT(vertices == budget);
}

// m_labels stays sorted by seconds, and the search finds the entry or the place to insert it. The
// pointer leads into the entry, so use it before the next Get, whose insert may move entries.
const char* ScoreLabelCache::Get(uint32_t seconds) {
  size_t lo = 0, hi = m_labels.size();
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (m_labels[mid].seconds < seconds)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo == m_labels.size() || m_labels[lo].seconds != seconds) {
    Label label{seconds, {}};
    ScoreLabelText(seconds, label.text);
    m_labels.insert(m_labels.begin() + (ptrdiff_t)lo, label);
    ++m_built;
  }
  return m_labels[lo].text;
}

void ScoreBuildGrid(float plotWidth, float plotHeight, ScoreGrid* grid) {
  const float W = std::floor(std::fmin(plotWidth, (float)SCORE_LINE_MAX_WIDTH)), H = plotHeight;
  // One step more than the plot, so that the grid still reaches the right edge after BuildGrid
  // moves it left.
  const float right = W + 32;
  const float quarters[3] = {0.25f, 0.5f, 0.75f};
  for (uint32_t k = 0; k < 3; ++k) {
    // A line one unit high centred on its height.
    const float y = 12 + (H - 12) * quarters[k];
    const float corners[4][4] = {{0, y - 0.5f, 0, 0.125f},
                                 {right, y - 0.5f, right / 8, 0.125f},
                                 {0, y + 0.5f, 0, 0.875f},
                                 {right, y + 0.5f, right / 8, 0.875f}};
    for (uint32_t c = 0; c < 4; ++c)
      for (uint32_t i = 0; i < 4; ++i)
        grid->dash[4 * k + c][i] = corners[c][i];
    const uint16_t b = (uint16_t)(4 * k);
    const uint16_t q[6] = {b, (uint16_t)(b + 2), (uint16_t)(b + 1), (uint16_t)(b + 1), (uint16_t)(b + 2),
                           (uint16_t)(b + 3)};
    for (uint32_t i = 0; i < 6; ++i)
      grid->dashIndices[6 * k + i] = q[i];
  }
  // The strip is 8 units high, from 7 to 15, and its texture repeats every 32 units, one repeat
  // per tick.
  const float axis[4][4] = {{0, 7, 0, 0.0625f}, {right, 7, right / 32, 0.0625f}, {0, 15, 0, 0.9375f},
                            {right, 15, right / 32, 0.9375f}};
  for (uint32_t c = 0; c < 4; ++c)
    for (uint32_t i = 0; i < 4; ++i)
      grid->axis[c][i] = axis[c][i];
  const uint16_t q[6] = {0, 2, 1, 1, 2, 3};
  for (uint32_t i = 0; i < 6; ++i)
    grid->axisIndices[i] = q[i];
}

void ScoreDashTexels(uint32_t out[SCORE_DASH_W * SCORE_DASH_H]) {
  for (uint32_t y = 0; y < SCORE_DASH_H; ++y)
    for (uint32_t x = 0; x < SCORE_DASH_W; ++x)
      out[y * SCORE_DASH_W + x] = x < SCORE_DASH_W / 2 ? 0xFF808080u : 0;
}

// Column 0 makes the tick mark and the middle row the axis line.
void ScoreTickTexels(uint32_t out[SCORE_TICK_W * SCORE_TICK_H]) {
  for (uint32_t y = 0; y < SCORE_TICK_H; ++y)
    for (uint32_t x = 0; x < SCORE_TICK_W; ++x)
      out[y * SCORE_TICK_W + x] = (x == 0 || y == SCORE_TICK_H / 2) ? 0xFFFFFFFFu : 0;
}
