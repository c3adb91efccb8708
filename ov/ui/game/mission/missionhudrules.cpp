// The cut scene's, the title labels' and the status lines' rules (see
// missionhud.h).
#include <algorithm>
#include <cmath>

#include "ov/ui/game/mission/missionhud.h"

namespace {
// Takes a double so that the float sizes and the double clock times share it; widening a float
// changes no value.
bool Finite(double v) { return std::isfinite(v); }
}  // namespace

// ---- cut scene ----
float GmCineBarHeight(float rootWidth, float rootHeight) {
  // A height of 0 or less, or a size that is no finite number, gives no bars.
  if (!Finite(rootWidth) || !Finite(rootHeight) || rootHeight <= 0)
    return 0;
  // extra is the height left over by a 1.85:1 picture across the full width. At 1024 x 768 it is
  // 768 - 553.5 = 214.5, about 107 for each bar.
  float extra = rootHeight - rootWidth / 1.85f;
  extra       = std::min(extra, rootHeight / 2);
  // With the limit above, each bar stays between a sixteenth and a quarter of the height, even
  // where the screen is wider than the picture and extra is negative.
  extra       = std::max(extra, rootHeight / 8);
  return extra / 2;
}

uint32_t GmCineFadeOp(uint32_t mode) { return mode < 16 ? mode : 7; }

float GmCineFadeSeconds(float seconds) { return Finite(seconds) && seconds > 0 ? seconds : 0; }

GmCineLayout GmCineArrange(float w, float h, float rootW, float rootH, float skipW, float countW, float countH,
                           float subtitleW, float subtitleH) {
  GmCineLayout l;
  // The bar's height comes from the root's size, while everything else is placed within the
  // layer's own w and h.
  l.bar              = GmCineBarHeight(rootW, rootH);
  l.bottomBar        = MathRect{0, 0, w, l.bar};
  // The rectangles hold x, y, width and height, with y growing upwards from the bottom.
  l.topBar           = MathRect{0, h - l.bar, w, l.bar};
  l.skipX            = w - skipW;
  l.skipY            = 0;
  l.countX           = (w - countW) / 2;
  l.countY           = h - l.bar / 2 - countH / 2;
  l.subtitleX        = (w - subtitleW) / 2;
  l.subtitleY        = l.bar / 2 - subtitleH / 2;
  l.subtitleMaxWidth = 0.8f * w;
  return l;
}

// ---- title labels ----
namespace {
// Halves round to the even number in the default mode: 2.5 gives 2 and 3.5 gives 4.
uint32_t WholeSeconds(float seconds) {
  if (!(seconds > 0))  // NaN and negative times count 0
    return 0;
  // Checked before the cast, because converting a float too large for uint32_t is undefined. The
  // limit must fit in 16 bits, or a fade would run into the show time when packed.
  if (seconds >= (float)GM_LABEL_TIME_MAX)
    return GM_LABEL_TIME_MAX;
  return (uint32_t)std::nearbyint(seconds);
}
}  // namespace

uint32_t GmLabelPackTimes(float showSeconds, float fadeSeconds) {
  return WholeSeconds(showSeconds) << 16 | WholeSeconds(fadeSeconds);
}
uint32_t GmLabelPackedShow(uint32_t packed) { return packed >> 16; }
uint32_t GmLabelPackedFade(uint32_t packed) { return packed & 0xFFFF; }

float GmLabelShowTime(float seconds) { return seconds > 0 ? seconds : 4; }

uint32_t GmLabelSubStyle(bool hasSubText, bool subTextFlag) {
  return hasSubText && subTextFlag ? GM_LABEL_SUB_STYLE_LARGE : GM_LABEL_SUB_STYLE_SMALL;
}

void GmLabelArrange(float height, float textH, float subH, float* textY, float* subY) {
  // The two texts and the gap of 12 between them are centred as one block; if it is taller than
  // the frame, subY goes negative and the block stays centred.
  const float total = textH + 12 + subH;
  *subY             = (height - total) / 2;
  *textY            = *subY + subH + 12;
}

bool GmLabelMapNameShown(uint32_t mission, bool gameMap, uint32_t mapKind) {
  if (mission == GM_LABEL_MISSION_NONE)
    return false;
  // Outside game maps each mission's name is shown; on a game map only these three kinds show it.
  return !gameMap || mapKind == 2 || mapKind == 14 || mapKind == 18;
}

// Kinds 3, 16, 17 and those above 19 give 0.
uint32_t GmLabelMapSubText(uint32_t mapKind) {
  switch (mapKind) {
    case 0: return 819;
    case 1: case 12: case 15: return 23682;
    case 2: case 14: return 23681;
    case 4: return GM_LABEL_TEXT_GUILD;
    case 5: case 6: return 31435;
    case 7: return 818;
    case 8: return 1213;
    case 9: return 820;
    case 10: return 32240;
    case 11: return 31434;
    case 13: return 32241;
    case 18: return 71287;
    case 19: return 77605;
    default: return 0;
  }
}

// ---- status lines ----
GmStatusLineRecord GmStatusRedirectLine(const wchar_t* text, bool button1, uint32_t clockSeconds) {
  // The clock exists only when there are seconds to count: 60 gives a countdown, 0 gives no timer.
  return {clockSeconds, 0, GM_STATUS_TIP_FRAME | (button1 ? GM_STATUS_BUTTON_1 : 0u), text,
          clockSeconds ? (uint32_t)GM_TIMER_COUNTDOWN : (uint32_t)GM_TIMER_NONE, 0};
}

GmStatusLineRecord GmStatusLeaderWaitLine(const wchar_t* text) { return {0, 0, 0x30, text, GM_TIMER_NONE, 0}; }

GmStatusLineRecord GmStatusPartyWaitLine(const wchar_t* text, uint32_t f, uint32_t lineId, uint32_t clockSeconds) {
  // The bits do not follow the button numbers: 1 is button 0 with the tint, 2 is button 1 and 4 is
  // button 2. f = 5 gives buttons 0 and 2.
  uint32_t flags = GM_STATUS_TIP_FRAME;
  if (f & 0x02)
    flags |= GM_STATUS_BUTTON_1;
  if (f & 0x04)
    flags |= GM_STATUS_BUTTON_2;
  if (f & 0x01)
    flags |= GM_STATUS_TINT | GM_STATUS_BUTTON_0;
  return {clockSeconds, 0, flags, text, clockSeconds ? (uint32_t)GM_TIMER_COUNTDOWN : (uint32_t)GM_TIMER_NONE,
          lineId};
}

GmStatusLineRecord GmStatusClockLine(const wchar_t* text, uint32_t a, uint32_t b, bool outpost, uint32_t missionKind,
                                     bool partyWaiting, bool leader) {
  uint32_t flags = a ? GM_STATUS_TIP_FRAME : 0u;
  if (outpost && missionKind != 4 && partyWaiting && leader)
    flags |= GM_STATUS_BUTTON_1;
  // b of 0 selects the mission clock. The record's seconds stay 0, as GmStatusClockStep reads that
  // time from missionMs.
  return {0, 0, flags, text, b == 0 ? (uint32_t)GM_TIMER_MISSION : (uint32_t)GM_TIMER_NONE, 0};
}

bool GmStatusSanitize(GmStatusLineRecord* r) {
  bool changed = false;
  // Must come before the check below: an unknown timer turned into GM_TIMER_NONE has its seconds
  // cleared there as well.
  if (r->timerType >= GM_TIMER_TYPES) {
    r->timerType = GM_TIMER_NONE;
    changed      = true;
  }
  if (r->timerType == GM_TIMER_NONE && r->clockSeconds != 0) {
    r->clockSeconds = 0;
    changed         = true;
  }
  return changed;
}

double GmStatusClockStep(uint32_t timerType, double t, double elapsed, uint32_t missionMs) {
  // A negative or non-finite elapsed time would turn the clock back or spoil it for good, so it
  // counts as no time.
  if (!Finite(elapsed) || elapsed < 0)
    elapsed = 0;
  switch (timerType) {
    // With 0.0 first, std::max also returns 0 when t is NaN; swapped, it would return the NaN.
    case GM_TIMER_COUNTDOWN: return std::max(0.0, t - elapsed);
    case GM_TIMER_COUNTUP: return t + elapsed;
    case GM_TIMER_MISSION: return missionMs / 1000.0;
    default: return t;
  }
}

uint32_t GmStatusClockShown(double t) {
  if (!(t > 0))
    return 0;
  // The limit is tested before the cast, since larger doubles may not fit a uint32_t.
  if (t >= (double)0x3FFFFF)
    return 0x3FFFFF;
  return (uint32_t)std::nearbyint(t);
}

uint32_t GmStatusClockFlags(uint32_t flags, uint32_t timerType, double t) {
  if (!(flags & GM_STATUS_BUTTON_0) || timerType != GM_TIMER_COUNTDOWN)
    return flags;
  // The unrounded time decides: at 30.4 s the clock already shows 30 but does not flash until t is
  // down to 30.
  return t > (double)GM_STATUS_FLASH_SECONDS ? flags & ~(uint32_t)GM_STATUS_FLASHING : flags | GM_STATUS_FLASHING;
}

namespace {
// Lines in the stacking order 1, 3, 2 (indexes 0, 2, 1).
constexpr int kStackOrder[3] = {0, 2, 1};
bool BoxesShown(const bool present[3]) { return !present[0] && !present[1]; }
}  // namespace

GmStatusPaneLayout GmStatusArrange(float w, float h, const float size[3][2], const bool present[3], float boxW,
                                   float boxH) {
  // Zeroed first, so missing lines and hidden boxes have empty rectangles and band can be summed
  // from 0.
  GmStatusPaneLayout l = {};
  // The boxes' shape decides for the whole pane; GmStatusMeasure must use the same test, or the
  // measured size would belong to the other layout.
  l.wide               = boxH < boxW;
  l.boxesShown         = BoxesShown(present);
  int count            = 0;
  for (int i = 0; i < 3; ++i)
    count += present[i];
  if (l.wide) {
    float tallest = 0;
    for (int i = 0; i < 3; ++i)
      if (present[i]) {
        tallest   = std::max(tallest, size[i][1]);
        l.line[i] = MathRect{0, h - size[i][1], size[i][0], size[i][1]};
      }
    // A single line is centred whichever it is; the sides below matter only with two or three.
    if (count == 1) {
      for (int i = 0; i < 3; ++i)
        if (present[i])
          l.line[i].x0 = w / 2 - size[i][0] / 2;
    } else {
      // Line 1 ends left of the centre, line 3 starts right of it; line 2
      // takes the side that is free, and with all three it follows line 3.
      if (present[0])
        l.line[0].x0 = w / 2 - size[0][0] - 5;
      if (present[2])
        l.line[2].x0 = w / 2 + 5;
      if (present[1]) {
        if (present[0] && present[2])
          l.line[1].x0 = w / 2 + 5 + size[2][0] + 10;
        else if (present[0])
          l.line[1].x0 = w / 2 + 5;
        else
          l.line[1].x0 = w / 2 - size[1][0] - 5;
      }
    }
    l.band = tallest + 10;
  } else {
    float top = h;
    for (int i : kStackOrder)
      if (present[i]) {
        l.line[i] = MathRect{(w - size[i][0]) / 2, top - size[i][1], size[i][0], size[i][1]};
        top -= size[i][1] + 10;
        l.band += size[i][1] + 10;
      }
  }
  // The boxes hang directly below the band, whose last gap of 10 keeps them off the lines.
  if (l.boxesShown)
    l.boxes = MathRect{(w - boxW) / 2, h - l.band - boxH, boxW, boxH};
  return l;
}

void GmStatusMeasure(float availW, float availH, const float size[3][2], const bool present[3], float boxW,
                     float boxH, float out[2]) {
  const bool wide = boxH < boxW;
  float      mw = 0, mh = 0;
  int        count = 0;
  for (int i = 0; i < 3; ++i) {
    if (!present[i])
      continue;
    if (wide) {
      // The gap is added only from the second line present onwards, so it falls between lines and
      // not before the first.
      mw += size[i][0] + (count ? 10 : 0);
      mh = std::max(mh, size[i][1]);
    } else {
      mw = std::max(mw, size[i][0]);
      mh += size[i][1] + (count ? 10 : 0);
    }
    ++count;
  }
  if (BoxesShown(present))
    mh += boxH + 10;
  // The pane asks for at least the space offered and for more when its contents need it.
  out[0] = std::max(mw, availW);
  out[1] = std::max(mh, availH);
}
