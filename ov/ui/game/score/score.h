#pragma once
// The score chart's rules that need no frame: the scroll bar's range and
// the follow rule, even scroll positions, the time labels and the ribbon of
// a series' line. Sample histories and series ids are the server's data.

#include <cstdint>
#include <vector>

constexpr uint32_t CHAR_SCORES_TEAM = 3;

// The score type table in drop-list order.
struct ScoreTypeRow {
  uint32_t type;
  uint32_t textId;
};
extern const ScoreTypeRow kScoreTypes[CHAR_SCORES_TEAM];

// Scrollable excess of n samples over a plot W wide (2 units per sample).
uint32_t ScoreExcess(uint32_t samples, float plotWidth);

// The chart's answer to the graph's excess v, with the bar's maximum and
// position before: whether the range changes, and whether the view follows
// the end (the graph is sent v + 64, the bar clamps it to v + 33).
struct ScoreFollow {
  bool     rangeChanged;
  uint32_t newMax;
  bool     follow;
  uint32_t graphPos;
  uint32_t barPos;
};
ScoreFollow ScoreChartExcess(uint32_t oldMax, uint32_t position, uint32_t excess);

// The scroll bar's notifications 6..10 (v for 10) from a position; the bar
// clamps to its minimum 0 and its maximum plus one.
uint32_t ScoreBarMove(uint32_t position, uint32_t notification, uint32_t v, uint32_t max);

// Scroll positions are even.
inline uint32_t ScoreScrollEven(uint32_t position) { return position & ~1u; }

// The time labels of a view: offsets from the scroll position rounded down
// to 32 up to (not including) W rounded down + that + 32, one every 32 units.
void ScoreLabelOffsets(uint32_t scroll, float plotWidth, std::vector<uint32_t>* offsets);
// The seconds of an offset and their text ("%02u:%02u" below an hour, else
// "%u:%02u:%02u"); out holds at least 16 characters.
uint32_t ScoreLabelSeconds(uint32_t offset);
void     ScoreLabelText(uint32_t seconds, char out[16]);

// The grid: three dashed lines and the time axis strip with a tick every 32
// units, from x = 0 to W + 32 in plot units before the grid's translation
// by the scroll position rounded down to 32. Vertices {x, y, u, v}: the
// dash lines are 12 vertices and 18 indices (u = x / 8, a dash every 8
// units), the axis strip 4 vertices and 6 indices (u = x / 32).
struct ScoreGrid {
  float    dash[12][4];
  uint16_t dashIndices[18];
  float    axis[4][4];
  uint16_t axisIndices[6];
};
void ScoreBuildGrid(float plotWidth, float plotHeight, ScoreGrid* grid);
// The grid's translation for a scroll position (a multiple of 32).
inline uint32_t ScoreGridShift(uint32_t scroll) { return scroll & ~31u; }
// Texels (ARGB, rows top down) of the dash texture (8 x 4: the left half of
// each row grey) and the tick texture (32 x 8: the first texel of every
// row and the whole middle row white, the rest transparent).
constexpr uint32_t SCORE_DASH_W = 8, SCORE_DASH_H = 4, SCORE_TICK_W = 32, SCORE_TICK_H = 8;
void ScoreDashTexels(uint32_t out[SCORE_DASH_W * SCORE_DASH_H]);
void ScoreTickTexels(uint32_t out[SCORE_TICK_W * SCORE_TICK_H]);

// The time labels' font: 7 x 7 cells, characters 40 to 62 (digits and the
// colon among them) from the program's label font file.
constexpr uint32_t SCORE_LABEL_FONT_FILE = 1990001, SCORE_LABEL_FONT_FIRST = 40, SCORE_LABEL_FONT_LAST = 62;
constexpr float    SCORE_LABEL_HEIGHT = 7;

// A series id is its colour id 1..7; other ids (0 among them) draw in 7, logged.
uint32_t ScoreSeriesColorId(uint32_t seriesId);

// The line of a series: a ribbon of half-width 1.5 around the polyline of
// the samples from scroll / 2, a point every 32/15 units from x = scroll.
// Vertices are 2-D plot positions; indices 16-bit. The width used is capped
// so that the vertices stay addressable by 16-bit indices.
constexpr float    SCORE_POINT_STEP = 32.0f / 15.0f;
constexpr uint32_t SCORE_LINE_MAX_WIDTH = 21845;
struct ScoreLine {
  std::vector<float>    xy;  // 2 floats a vertex
  std::vector<uint16_t> indices;
};
// Vertex budget and index count of a line.
uint32_t ScoreLineBudget(uint32_t samples, uint32_t scroll, float plotWidth);
uint32_t ScoreLineIndexCount(uint32_t budget);
void     ScoreBuildLine(const uint32_t* values, uint32_t samples, uint32_t scroll, float plotWidth,
                        float plotHeight, ScoreLine* line);

// The time labels of a graph, each value of seconds built once and kept
// until the graph goes.
class ScoreLabelCache {
 public:
  const char* Get(uint32_t seconds);
  uint32_t    Built() const { return m_built; }

 private:
  struct Label {
    uint32_t seconds;
    char     text[16];
  };
  std::vector<Label> m_labels;  // sorted by seconds
  uint32_t           m_built = 0;
};
