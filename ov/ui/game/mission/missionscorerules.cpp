// The score boxes', the progress bars' and the completion display's rules
// (see missionhud.h).
#include <algorithm>
#include <cmath>

#include "ov/ui/game/mission/missionhud.h"

// ---- score boxes and score summary ----
bool GmScoreIconValid(uint32_t icon) { return icon <= 10 || icon == 14 || icon == 16 || icon == 17; }

// The comparisons are strict: a centre exactly on the middle counts as left and upper, and a
// square container as wide.
uint32_t GmScoreContainerFlags(float centreX, float centreY, float rootW, float rootH, float w, float h) {
  uint32_t flags = 0;
  if (centreX > rootW / 2)
    flags |= GM_SCORE_RIGHT_HALF;
  if (centreY < rootH / 2)
    flags |= GM_SCORE_LOWER_HALF;
  if (w < h)
    flags |= GM_SCORE_NARROW;
  return flags;
}

namespace {
constexpr float kCellW = 150, kCellH = 100;
// The main-axis position of a box id in a row of length m, step d.
float MainPos(uint32_t boxId, float m, float d) {
  // With m = 466 and d = 150, boxes 1, 0 and 2 start at 0, 158 and 316, while the pair 4 and 5
  // starts at 79 and 237, over the same stretch. Any other id lands in the centre like box 3, so
  // ids above 5 must be dropped beforehand.
  switch (boxId) {
    case 1: return m / 2 - (1.5f * d + 8);
    case 0: return m / 2 - (1.5f * d + 8) + (d + 8);
    case 2: return m / 2 - (1.5f * d + 8) + 2 * (d + 8);
    case 4: return m / 2 - d - 4;
    case 5: return m / 2 + 4;
    default: return m / 2 - d / 2;  // box 3
  }
}
}  // namespace

// A box hangs from the top of its 100 high cell: in a low row at 0, a box 60 high gets y = 40. Box
// 3 sits one cell and a gap of 8 towards the container's inside.
void GmScoreBoxOrigin(uint32_t flags, float w, float h, uint32_t boxId, float boxH, float* x, float* y) {
  float cellX, cellY;
  if (!(flags & GM_SCORE_NARROW)) {
    const float row = flags & GM_SCORE_LOWER_HALF ? 0 : h - kCellH;
    cellX           = MainPos(boxId, w, kCellW);
    cellY           = row;
    if (boxId == 3)
      cellY = flags & GM_SCORE_LOWER_HALF ? row + 108 : row - 108;
  } else {
    const float column = flags & GM_SCORE_RIGHT_HALF ? w - kCellW : 0;
    // Here the main axis runs upward, so with h = 316 box 1 is lowest at 0, box 0 at 108 and box 2
    // highest at 216.
    cellY              = MainPos(boxId, h, kCellH);
    cellX              = column;
    if (boxId == 3)
      cellX = flags & GM_SCORE_RIGHT_HALF ? column - 158 : column + 158;
  }
  *x = cellX;
  *y = cellY + kCellH - boxH;
}

// The sizes are whole cells with gaps of 8: 3 x 150 + 16 = 466 by 2 x 100 + 8 = 208, or 2 x 150 +
// 8 = 308 by 3 x 100 + 16 = 316. A change to the cell size has to be repeated here.
void GmScoreContainerMeasure(float availW, float availH, float out[2]) {
  out[0] = availW < availH ? 308.0f : 466.0f;
  out[1] = availW < availH ? 316.0f : 208.0f;
}

// Centres the value in the space right of left: w = 150, left = 30 and valueW = 40 give 70, or 44
// with a tip.
float GmScoreValueLeft(float w, float left, float valueW, bool tip) {
  return left + (w - left - valueW) / 2 - (tip ? 26.0f : 0.0f);
}

// Value and icon share one row, so the taller one counts. The 4 under a title is added even when
// no row follows.
float GmScoreBoxHeight(bool title, float titleH, bool value, float valueH, bool icon) {
  float h = title ? titleH + 4 : 0;
  if (value && icon)
    h += std::max(valueH, (float)GM_SCORE_ICON_SIZE);
  else if (value)
    h += valueH;
  else if (icon)
    h += (float)GM_SCORE_ICON_SIZE;
  return h;
}

void GmScoreFlashPlace(uint32_t side, const MathRect& text, float* x, float* y, float* size) {
  *x    = side == 0 ? text.x0 + 12 : text.x1 - 12;
  *y    = (text.y0 + text.y1) / 2;
  *size = 2 * std::max(text.y1 - text.y0, 24.0f);
}

// These entries hold x, y, width and height, not two corners as in GmScoreFlashPlace. Both halves
// take the taller side's height.
void GmScoreSummaryArrange(float w, float h4, float sideAH, float sideBH, MathRect out[3]) {
  const float sides = std::max(sideAH, sideBH);
  out[0]            = MathRect{0, h4, w / 2, sides};      // side A
  out[1]            = MathRect{w / 2, h4, w / 2, sides};  // side B
  out[2]            = MathRect{0, 0, w, h4};              // the single line
}

// ---- progress ----
uint32_t GmProgressFixed(float value) {
  if (!(value > 0))  // NaN and negative values show empty
    return 0;
  if (value >= 1)
    return GM_PROGRESS_SCALE;
  // The checks above leave only values between 0 and 1, so the cast cannot overflow; 0.25 gives
  // 512.
  return (uint32_t)std::nearbyint(value * (float)GM_PROGRESS_SCALE);
}

// One step of a critically damped spring, with exp(-x) replaced by a cubic quotient. From 0 at
// rest towards 1 with dt = 0.05, c = -1, t = -0.2 and k = 0.819, so shown becomes about 0.0175 and
// velocity 0.655. Both results use c and t, taken before shown is overwritten.
void GmProgressSpring(float* shown, float* velocity, float target, float dt) {
  if (!std::isfinite(dt) || dt < 0)
    dt = 0;
  if (!std::isfinite(target))
    target = 0;
  const float w = 2 / 0.5f;
  const float x = w * dt;
  const float k = 1 / (1 + x + x * x / 2 + x * x * x / 6);
  const float c = *shown - target;
  const float t = dt * (*velocity + w * c);
  *shown        = target + k * (c + t);
  *velocity     = k * (*velocity - w * t);
  if (!std::isfinite(*shown) || !std::isfinite(*velocity)) {  // a step too long to follow
    *shown    = target;
    *velocity = 0;
  }
}

// before is the length already taken, gaps included. In a 400 by 200 upper pane, before = 19 and
// itemH = 16 give y = 165. A square pane stacks sideways, unlike the score container, which treats
// a square as wide.
void GmProgressItemOrigin(float w, float h, bool lowerHalf, bool leftHalf, float before, float itemW, float itemH,
                          float* x, float* y) {
  if (h < w) {
    *x = leftHalf ? 0 : w - itemW;
    *y = lowerHalf ? before : h - before - itemH;
  } else {
    *y = lowerHalf ? 0 : h - itemH;
    *x = leftHalf ? before : w - before - itemW;
  }
}

// The length never falls below 150, so the result can exceed the space offered. Any orientation
// but horizontal measures as standing.
void GmProgressBarMeasure(uint32_t orientation, float availW, float availH, float out[2]) {
  if (orientation == GM_PROGRESS_HORIZONTAL) {
    out[0] = std::max(availW, 150.0f);
    out[1] = 16;
  } else {
    out[0] = 16;
    out[1] = std::max(availH, 150.0f);
  }
}

// ---- completion display ----
namespace {
// These numbers are returned to callers as the model, so reordering them changes the result.
enum : uint32_t { kA = 0, kB, kC, kD, kE, kF };
// Only medal 1 differs between callers. The default serves medal 3, as other values are refused
// before the call.
uint32_t MedalAction(uint32_t medal, uint32_t first) {
  switch (medal) {
    case 1: return first;
    case 2: return 0x36375250;
    default: return 0x3000A470;
  }
}
}  // namespace

// A known message with nothing to show ends in none, whose last field is true; an unknown message
// returns the same model with false. Keep the two apart.
GmCompletionChoice GmCompletionChoose(uint32_t msg, uint32_t world, bool missionMode, uint32_t medal,
                                      uint32_t held, uint32_t gained) {
  const GmCompletionChoice none = {GM_COMPLETE_MODEL_NONE, 0, true};
  switch (msg) {
    case GM_COMPLETE_QUEST: return {kA, 0x35E6AE29, false};
    case GM_COMPLETE_QUEST_POSTED: return {kB, 0x35E6AE29, true};
    case GM_COMPLETE_PROGRESS: return {kC, 0xD08981E2, true};
    case GM_COMPLETE_MEDAL:
      if (medal < 1 || medal > 3)
        return none;
      if (missionMode) {
        if (world != 2 && world != 4 && world != 5)
          return none;
        return {kC, MedalAction(medal, 0xEED59343), true};
      }
      if (world == 2)
        return {kD, MedalAction(medal, 0x31E4DA33), true};
      if (world == 4 || world == 5)
        return {kE, MedalAction(medal, 0x31E4DA33), true};
      return none;
    case GM_COMPLETE_NON_MEDAL: {
      if (world > 1)
        return none;
      if (missionMode) {
        // Mission mode judges the total: primary held and secondary gained gives the action for
        // both.
        const uint32_t h = held | gained;
        if (h & GM_COMPLETE_PRIMARY)
          return {kC, h & GM_COMPLETE_SECONDARY ? 0x36375250u : 0xEED59343u, true};
        if (h & GM_COMPLETE_SECONDARY)
          return {kC, 0xEFFC3528, true};
        return none;
      }
      // Outside mission mode only a new gain counts, and held picks the variant. Primary is tested
      // first, so it wins when both are gained at once.
      if (gained & GM_COMPLETE_PRIMARY)
        return {kF, held & GM_COMPLETE_SECONDARY ? 0xCB8A2E7Fu : 0xEED59343u, true};
      if (gained & GM_COMPLETE_SECONDARY)
        return {kF, held & GM_COMPLETE_PRIMARY ? 0xB23844D1u : 0xEFFC3528u, true};
      return none;
    }
    default: return {GM_COMPLETE_MODEL_NONE, 0, false};
  }
}

// Parameters are packed without holes: with a2 zero, a3 moves to params[1], hence a text id of its
// own. Without a1 the others are ignored and count stays 0. Entries from count on are left
// unwritten.
uint32_t GmRewardSimpleText(uint32_t a1, uint32_t a2, uint32_t a3, uint32_t params[3], uint32_t* count) {
  *count = 0;
  if (!a1)
    return 3;
  params[(*count)++] = a1;
  if (a2)
    params[(*count)++] = a2;
  if (a3)
    params[(*count)++] = a3;
  if (a2 && a3)
    return 61803;
  if (a2)
    return 61802;
  if (a3)
    return 64899;
  return 1237;
}
