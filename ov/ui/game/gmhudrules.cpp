// The heads-up panes' rules that need no frame: the weapon bar's layout,
// key glyphs, highlight and cycling, the level bar's fill and hint
// placement, the match-up's circle, order and delays.
#include <cmath>

#include "base/rtl/log.h"
#include "ov/ui/game/gmhudpanes.h"

namespace {
constexpr float kPi = 3.14159265358979f;

float Min(float a, float b) { return a < b ? a : b; }
float Max(float a, float b) { return a > b ? a : b; }
}  // namespace

// ---- weapon bar ----

GmWeaponLayout GmWeaponBarLayout(float width, float height) {
  // A zero height would divide by zero below. The early result still has a nonzero column count,
  // so GmWeaponBarSlotOrigin can divide by it.
  if (height == 0)
    return {GM_WEAPON_SETS, 1, 0};
  const float    aspect  = width / height;
  // With c columns and 4 / c rows the slots form a block whose aspect is about c * c / 4, so the
  // candidates stand for 0.25, 1 and 4.
  const uint32_t tries[] = {1, 2, 4};
  uint32_t       columns = 1;
  float          best    = std::fabs(aspect - 0.25f);
  for (uint32_t c : tries) {
    const float diff = std::fabs(aspect - (float)(c * c) * 0.25f);
    // The strict comparison leaves a tie with fewer columns: aspect 0.625 lies midway between 0.25
    // and 1 and stays at one column, 2.5 stays at two.
    if (diff < best) {
      best    = diff;
      columns = c;
    }
  }
  const uint32_t rows = GM_WEAPON_SETS / columns;
  // Neighbours overlap by a quarter, so n slots span n - 0.25 * (n - 1) sizes. A 325 x 100 frame
  // gets four columns and a size of min(100 / 1, 325 / 3.25) = 100.
  const float    size = Min(height / ((float)rows - 0.25f * (float)(rows - 1)),
                            width / ((float)columns - 0.25f * (float)(columns - 1)));
  return {columns, rows, size};
}

void GmWeaponBarSlotOrigin(const GmWeaponLayout& layout, float height, uint32_t n, float* x, float* y) {
  // The step is a slot less its overlap. Row 0 ends flush with the frame's height and further rows
  // go down in y: height 400 and size 100 give 300, then 225.
  const float step = 0.75f * layout.size;
  *x               = step * (float)(n % layout.columns);
  *y               = height - step * (float)(n / layout.columns) - layout.size;
}

void GmWeaponBarMeasure(const GmWeaponLayout& layout, float* width, float* height) {
  *width  = layout.size * (float)layout.columns - 0.25f * layout.size * (float)(layout.columns - 1);
  *height = layout.size * (float)layout.rows - 0.25f * layout.size * (float)(layout.rows - 1);
}

uint32_t GmWeaponKeyGlyph(uint32_t keyIndex) {
  // Keys 49 to 57 and 96 to 104 share cells 0 to 8, 48 and 95 share cell 9, and this run takes
  // cells 10 to 21.
  if (keyIndex >= 32 && keyIndex <= 43)
    return keyIndex - 22;
  if (keyIndex == 48 || keyIndex == 95)
    return 9;
  if (keyIndex >= 49 && keyIndex <= 57)
    return keyIndex - 49;
  if (keyIndex >= 96 && keyIndex <= 104)
    return keyIndex - 96;
  return GM_WEAPON_GLYPH_NONE;
}

// The sheet's cells start 5 texels (of 128) in.
void GmWeaponGlyphOffset(uint32_t glyph, float* u, float* v) {
  *u = GM_WEAPON_GLYPH_CELL * (float)(glyph % GM_WEAPON_GLYPHS_PER_ROW) + 0.0390625f;
  *v = GM_WEAPON_GLYPH_CELL * (float)(glyph / GM_WEAPON_GLYPHS_PER_ROW) + 0.0390625f;
}

float GmWeaponHighlightStep(float highlight, bool active, float seconds) {
  if (active)
    return Min(1.0f, highlight + 2 * seconds);
  return Max(GM_WEAPON_DIM, highlight - 2 * seconds);
}

GmWeaponSlotDraw GmWeaponHighlightDraw(float highlight, float width, float height) {
  // The clamp keeps alpha from going negative before its unsigned cast. At 0.8 with a dim level of
  // 0.75, a 60 x 40 slot is inset by 6 and 4 and has alpha 51.
  const float t     = Min(1.0f, Max(GM_WEAPON_DIM, highlight));
  const float alpha = (t - GM_WEAPON_DIM) * 4 * 255;
  return {(1 - t) * width / 2, (1 - t) * height / 2, Min(width, height) * t / GM_WEAPON_ICON_UNITS,
          (uint32_t)std::lround(alpha)};
}

bool GmWeaponSlotHit(float x, float y, float highlight, float scale) {
  const float outer = GM_WEAPON_ICON_UNITS * scale;
  const float inner = outer * highlight;
  // The target is the shrunken square centred in the full one. For an outer side of 100 and
  // highlight 0.75 it runs from 12.5 to 87.5, edges excluded.
  const float lo = (outer - inner) / 2, hi = lo + inner;
  return x > lo && x < hi && y > lo && y < hi;
}

uint32_t GmWeaponBarCycle(int32_t activeSet, bool forward, uint32_t shownMask) {
  // The item client's set comes from the server: one outside the four is
  // taken as set 0 rather than indexing past them.
  uint32_t start = (uint32_t)activeSet;
  if (activeSet < 0 || start >= GM_WEAPON_SETS) {
    LogMsg(2, "WeaponBar: active set %d out of range, cycling from set 0", activeSet);
    start = 0;
  }
  for (uint32_t i = 1; i < GM_WEAPON_SETS; ++i) {
    // Going backward adds GM_WEAPON_SETS - i instead of subtracting, so the unsigned sum cannot
    // wrap: from set 0 the first try is set 3. If no other set is shown, the start is returned
    // even when its own bit is clear.
    const uint32_t set = (start + (forward ? i : GM_WEAPON_SETS - i)) % GM_WEAPON_SETS;
    if (shownMask & (1u << set))
      return set;
  }
  return start;
}

// ---- level progress bar ----

void GmLevelProgressFill(uint32_t experience, uint32_t start, uint32_t end, uint32_t* maximum, uint32_t* value) {
  // An end of all ones marks a step without an upper bound, drawn as a full bar of 1 out of 1.
  if (end == 0xFFFFFFFFu) {
    *maximum = *value = 1;
    return;
  }
  // This must precede the clamp, or the subtraction below could wrap. A step of [100, 50] becomes
  // [100, 100] and yields 0 out of 0.
  if (end < start)
    end = start;
  if (experience < start || experience > end) {
    LogMsg(2, "LevelProgress: experience %u outside its step [%u, %u], clamped", experience, start, end);
    experience = experience < start ? start : end;
  }
  *maximum = end - start;
  *value   = experience - start;
}

uint32_t GmLevelProgressBits(float x, float y, float width, float height, float parentWidth, float parentHeight) {
  uint32_t bits = 0;
  // A square bar counts as horizontal, as in GmLevelProgressMeasure, and a centre exactly on the
  // parent's midline sets neither half bit.
  if (height > width)
    bits |= GM_LEVEL_VERTICAL;
  if (y + height / 2 < parentHeight / 2)
    bits |= GM_LEVEL_LOWER_HALF;
  if (x + width / 2 > parentWidth / 2)
    bits |= GM_LEVEL_RIGHT_HALF;
  return bits;
}

void GmLevelProgressMeasure(float width, float height, float* outWidth, float* outHeight) {
  // Thickness is 8% of the length, limited by the given size but never under 4: 200 x 30 gives 16,
  // while 40 x 30 gives 3.2, raised to 4.
  if (height <= width) {
    *outWidth  = width;
    *outHeight = Max(4.0f, Min(height, 0.08f * width));
  } else {
    *outWidth  = Max(4.0f, Min(width, 0.08f * height));
    *outHeight = height;
  }
}

void GmLevelHintPlace(uint32_t bits, float width, float height, float buttonWidth, float buttonHeight, float* x,
                      float* y, float* outWidth) {
  const bool vertical = bits & GM_LEVEL_VERTICAL;
  // Only a horizontal bar narrows the button. A vertical one keeps the full width and centres it,
  // so x may be negative.
  if (!vertical && buttonWidth > width)
    buttonWidth = width;
  *outWidth = buttonWidth;
  if (vertical)
    *x = width / 2 - buttonWidth / 2;
  else if (bits & GM_LEVEL_RIGHT_HALF)
    *x = width - buttonWidth;
  else
    *x = 0;
  *y = (bits & GM_LEVEL_LOWER_HALF) ? height + 1 : -1 - buttonHeight;
}

// ---- match-up display ----

float GmMatchRadius(uint32_t teams) { return teams <= 2 ? 100.0f : teams <= 4 ? 200.0f : 240.0f; }

void GmMatchPanelCentre(uint32_t n, uint32_t teams, float width, float height, float* x, float* y) {
  // Panel 0 sits at the greatest y and the rest follow toward greater x: with four teams, panel 1
  // is 200 to the right of the centre. Zero teams would divide by zero.
  const float angle = teams ? (float)n * (2 * kPi / (float)teams) : 0;
  const float r     = GmMatchRadius(teams);
  *x                = width / 2 + r * std::sin(angle);
  *y                = height / 2 + r * std::cos(angle);
}

// Below three teams every panel shares the delay 2.0; otherwise each adds 0.2, so panel 3 waits
// 2.6.
float GmMatchDelay(uint32_t n, uint32_t teams) { return 2.0f + (teams < 3 ? 0.0f : 0.2f) * (float)n; }

void GmMatchOrder(const uint32_t* ranks, uint32_t count, uint32_t* order) {
  // Insertion sort: stable, and the teams are few.
  auto key = [ranks](uint32_t i) { return ranks[i] ? ranks[i] : 0xFFFFFFFFu; };
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t j = i;
    // Rank 0 sorts as the largest key, and the strict comparison keeps equal ranks in index order:
    // ranks {2, 0, 1, 2} give order {2, 0, 3, 1}.
    while (j && key(order[j - 1]) > key(i)) {
      order[j] = order[j - 1];
      --j;
    }
    order[j] = i;
  }
}
