// Sample histories of any length and values with any scroll position and
// plot size through the line, the excess, the follow rule and the labels:
// no assertion, every index names a vertex.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ov/ui/game/score/score.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 12)
    return 0;
  uint32_t scroll, widthBits, heightBits;
  memcpy(&scroll, data, 4);
  memcpy(&widthBits, data + 4, 4);
  memcpy(&heightBits, data + 8, 4);
  data += 12;
  size -= 12;
  // Plot sizes as layouts give them, up to a little beyond the capped width.
  const float width = (float)(widthBits % 24000) + (float)(widthBits >> 24) / 256.0f;
  const float height = (float)(heightBits % 4096);
  std::vector<uint32_t> values(size / 2);
  for (size_t i = 0; i < values.size(); ++i)
    values[i] = data[2 * i] | (data[2 * i + 1] == 0xFF ? 0xFFFFFF00u : 0u);
  scroll = ScoreScrollEven(scroll % 200000);
  ScoreLine line;
  ScoreBuildLine(values.data(), (uint32_t)values.size(), scroll, width, height, &line);
  const size_t vertices = line.xy.size() / 2;
  for (uint16_t i : line.indices)
    if (i >= vertices)
      abort();
  const uint32_t excess = ScoreExcess((uint32_t)values.size(), width);
  const ScoreFollow f = ScoreChartExcess(widthBits, scroll, excess);
  if (f.follow && f.barPos != f.newMax + 1)
    abort();
  std::vector<uint32_t> xs;
  ScoreLabelOffsets(scroll, width, &xs);
  char text[16];
  for (uint32_t x : xs)
    ScoreLabelText(ScoreLabelSeconds(x), text);
  return 0;
}
