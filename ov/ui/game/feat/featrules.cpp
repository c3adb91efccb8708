// The feats board's rules that need no frame.
#include "ov/ui/game/feat/featrules.h"

#include <cstddef>

namespace {
// Pure lookups and arithmetic that the frames call while creating and arranging; nothing here
// keeps state. The tables are indexed by feat type, and the functions check the range first.
const uint32_t kCaption[FEAT_TYPES] = {31715, 31843, 58890};
const uint32_t kHeading[FEAT_TYPES] = {32232, 32233, 58891};
}  // namespace

uint32_t FeatTypeCaption(uint32_t type) { return type < FEAT_TYPES ? kCaption[type] : FEAT_TEXT_NONE; }
uint32_t FeatTypeHeading(uint32_t type) { return type < FEAT_TYPES ? kHeading[type] : FEAT_TEXT_NONE; }
uint32_t FeatTypeName(uint32_t type) { return FeatTypeCaption(type); }

uint32_t FeatEntryTextStyle(uint32_t level) { return level == 0 ? 8 : level <= 2 ? 7 : 0; }
uint32_t FeatDetailMedal(uint32_t level) { return level < FEAT_DETAIL_MEDALS - 1 ? level : FEAT_DETAIL_MEDALS - 1; }

FeatEntryColumns FeatEntryLayout(uint32_t level) {
  FeatEntryColumns c = {};
  float            left = 0;
  if (level < FEAT_MEDAL_LEVELS) {
    c.medal = level == 0 ? 32.0f : 24.0f;
    // Centres the medal in a 40-wide column: level 0 gives medalX 4, numberX 48 and nameX 142;
    // level 1 gives 8, 52 and 146. A rank row has 0, 44 and 138.
    left += (40 - c.medal) / 2;
    c.medalX = left;
    left += c.medal + 4 > kFeatRankColumn ? c.medal + 4 : kFeatRankColumn;
  } else {
    c.rankX = left;
    left += kFeatRankColumn;
  }
  c.numberX = left;
  left += kFeatNumberColumn;
  c.nameX = left;
  return c;
}

float FeatEntryMeasureWidth(uint32_t level, float nameWidth) { return FeatEntryLayout(level).nameX + nameWidth; }

std::vector<FeatNamePlace> FeatFlowNames(const std::vector<float>& widths, float width, float lineHeight) {
  std::vector<FeatNamePlace> out;
  float x = 0, y = 0;
  for (size_t k = 0; k < widths.size() && k < FEAT_NAMES; ++k) {
    FeatNamePlace p = {0, 0, false, 0};
    if (k == 0) {
      p.x = 0;
    } else if (x + widths[k] + 7 + 2 <= width) {
      p.bulletShown = true;
      p.bulletX     = x;
      p.x           = x + 9;
    } else {
      y += lineHeight;
      p.x = 0;
    }
    p.y = y;
    x   = p.x + widths[k];
    out.push_back(p);
  }
  return out;
}
