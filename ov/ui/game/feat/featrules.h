#pragma once
// The feats board's rules that need no frame: an entry's look by level,
// its columns and the detail tip's flow of names.

#include <cstdint>
#include <vector>

enum : uint32_t {
  FEAT_TYPES          = 3,
  FEAT_SETS           = 13,
  FEAT_NAMES          = 8,  // names laid out in a detail at most
  FEAT_MEDAL_LEVELS   = 3,  // levels 0 to 2 show a medal, others the rank text
  FEAT_DETAIL_MEDALS  = 4,
  FEAT_TEXT_RANK      = 27505,
  FEAT_TEXT_NONE      = 100298,
};

// The tab caption, page heading and detail type name of a feat type (100298
// for another type).
uint32_t FeatTypeCaption(uint32_t type);
uint32_t FeatTypeHeading(uint32_t type);
uint32_t FeatTypeName(uint32_t type);
// An entry's text style by level (8 for 0, 7 for 1 and 2, else 0).
uint32_t FeatEntryTextStyle(uint32_t level);
// The detail's medal image: min(level, 3).
uint32_t FeatDetailMedal(uint32_t level);
// The child code of the i-th entry of a page: unique within the page.
inline uint32_t FeatEntryCode(uint32_t index) { return index + 1; }

// An entry's columns from its left edge: with a medal (levels 0 to 2) its
// square at medalX of side medal; else the rank text at rankX, 40 wide;
// the number 90 wide at numberX; the name from nameX.
struct FeatEntryColumns {
  float medal, medalX;  // medal 0: none
  float rankX, numberX, nameX;
};
constexpr float kFeatRankColumn = 44, kFeatNumberColumn = 94, kFeatRankWidth = 40, kFeatNumberWidth = 90;
FeatEntryColumns FeatEntryLayout(uint32_t level);
// The measured width of an entry whose name is nameWidth wide.
float FeatEntryMeasureWidth(uint32_t level, float nameWidth);

// The detail's names flow left to right from x = 0 within width, a line
// each lineHeight: each next name 9 after the previous one (a 7-wide
// bullet and 2) when it fits, else on a new line with its bullet hidden.
struct FeatNamePlace {
  float x, y;
  bool  bulletShown;  // the bullet before this name (never for the first)
  float bulletX;
};
std::vector<FeatNamePlace> FeatFlowNames(const std::vector<float>& widths, float width, float lineHeight);
