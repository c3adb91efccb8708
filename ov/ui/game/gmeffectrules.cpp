// The effects and upkeep bars' rules that need no frame.
#include <cmath>

#include "base/rtl/err.h"
#include "ov/ui/game/gmeffect.h"

namespace {
float Clamp(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }
// Sizes that are no numbers or negative count as none.
float Size(float v) { return std::isfinite(v) && v > 0 ? v : 0; }
}  // namespace

// Lower groups sort first. The three fixed codes come before the upkeep codes, and only the
// remaining codes look at skillType. A type of 0, or of 30 and more, belongs to no group.
uint32_t GmEffectSortGroup(uint32_t code, uint32_t skillType) {
  ASSERTMSG(code && code < GM_EFFECT_CODE_TERM, "effect code");
  switch (code) {
    case GM_EFFECT_CODE_MISSION:
      return 0;
    case GM_EFFECT_CODE_MORALE:
      return 1;
    case GM_EFFECT_CODE_COUNTER:
      return 2;
    default:
      break;
  }
  if (code >= GM_EFFECT_CODE_UPKEEP)
    return 3;
  switch (skillType) {
    case 8:
      return 4;
    case 4:
      return 5;
    case 22:
      return 6;
    case 5:
      return 7;
    case 10:
      return 8;
    case 3:
      return 9;
    case 19:
      return 10;
    case 12:
      return 11;
    case 6:
      return 12;
    default:
      return skillType >= 1 && skillType < 30 ? 13u : uint32_t(GM_EFFECT_GROUP_NONE);
  }
}

// Needs groups in rising order. An equal group is passed over, so newcomers go behind their own
// kind: 3 into {0, 3, 3, 5} gives index 3.
uint32_t GmEffectInsertionIndex(const uint32_t* groups, uint32_t count, uint32_t group) {
  for (uint32_t i = 0; i < count; ++i)
    if (groups[i] > group)
      return i;
  return count;
}

// A centre exactly in the middle counts as right but not as low, and a square bar is not vertical,
// as in GmEffectGridFor.
uint32_t GmEffectDockFlags(float centreX, float centreY, float width, float height, float rootWidth, float rootHeight) {
  uint32_t flags = 0;
  if (centreX >= rootWidth * 0.5f)
    flags |= GM_EFFECT_DOCK_RIGHT;
  if (centreY < rootHeight * 0.5f)
    flags |= GM_EFFECT_DOCK_LOW;
  if (width < height)
    flags |= GM_EFFECT_DOCK_VERTICAL;
  return flags;
}

// Both results join one bit of 2 or 4 with one of 1 or 8. The second choice flips the 2/4 bit for
// a vertical bar and the 1/8 bit otherwise: right alone gives 3, then 10.
void GmEffectTipPlacement(uint32_t dockFlags, uint32_t* first, uint32_t* second) {
  const bool r = dockFlags & GM_EFFECT_DOCK_RIGHT, b = dockFlags & GM_EFFECT_DOCK_LOW;
  *first = (r ? 2u : 4u) | (b ? 8u : 1u);
  if (dockFlags & GM_EFFECT_DOCK_VERTICAL)
    *second = (r ? 4u : 2u) | (b ? 8u : 1u);
  else
    *second = (r ? 2u : 4u) | (b ? 1u : 8u);
}

GmEffectGrid GmEffectGridFor(float width, float height, float iconSize) {
  const float w = Size(width), h = Size(height);
  GmEffectGrid g;
  // Icons shrink to the bar's shorter side but not below 1, which keeps the divisions below
  // finite. A 200 by 40 bar with icons of 64 gets size 40, five a line, one line.
  g.size = std::fmax(1.0f, std::fmin(Size(iconSize), std::fmin(w, h)));
  g.vertical = w < h;
  const float along = g.vertical ? h : w, across = g.vertical ? w : h;
  // A bar below one unit in either direction still holds one icon a line
  // and one line (arrange and measure divide by them).
  const float perLine = std::floor(along / g.size), lines = std::floor(across / g.size);
  // The cap is applied while the value is still a float, since converting one too large for
  // uint32_t is undefined.
  g.perLine = perLine >= 1 ? perLine < 65536 ? uint32_t(perLine) : 65536u : 1u;
  g.lines = lines >= 1 ? lines < 65536 ? uint32_t(lines) : 65536u : 1u;
  return g;
}

void GmEffectGridPlace(const GmEffectGrid& g, float width, float height, uint32_t dockFlags, uint32_t index, float* x,
                       float* y) {
  const float w = Size(width), h = Size(height);
  const float x0 = (dockFlags & GM_EFFECT_DOCK_RIGHT) ? w - g.size : 0;
  const float dx = (dockFlags & GM_EFFECT_DOCK_RIGHT) ? -g.size : g.size;
  const float y0 = (dockFlags & GM_EFFECT_DOCK_LOW) ? 0 : h - g.size;
  const float dy = (dockFlags & GM_EFFECT_DOCK_LOW) ? g.size : -g.size;
  uint32_t along = index, line = 0;
  // A single line does not wrap: indices from perLine on run past the bar's end. With two lines of
  // five, index 6 is the second icon of the second line.
  if (g.lines > 1) {
    along = index % g.perLine;
    line = index / g.perLine;
  }
  if (g.vertical) {
    *x = x0 + dx * float(line);
    *y = y0 + dy * float(along);
  } else {
    *x = x0 + dx * float(along);
    *y = y0 + dy * float(line);
  }
}

// Spreads count over the lines, rounding up: 7 icons of size 40 on 2 lines measure 160 along and
// 80 across. With one icon a line, the long side stays one icon.
void GmEffectGridMeasure(const GmEffectGrid& g, uint32_t count, float* width, float* height) {
  const float shortAxis = float(count < g.lines ? count : g.lines) * g.size;
  const float longAxis = float(g.perLine > 1 ? (count + g.lines - 1) / g.lines : 1u) * g.size;
  *width = g.vertical ? shortAxis : longAxis;
  *height = g.vertical ? longAxis : shortAxis;
}

bool GmEffectTimerStart(GmEffectTimer* t, float seconds) {
  // Only a time longer than what is left restarts the timer. With 6 of 10 seconds left, 5 or 6 is
  // refused and 7 taken.
  if (!std::isfinite(seconds) || !(seconds > t->duration - t->elapsed))
    return false;
  t->total = std::fmax(t->total, seconds);
  t->elapsed = 0;
  t->duration = seconds;
  t->opacity = 1;
  // Blinking covers the last fifth, held between 2 and 4 seconds: 30 seconds blink from 26, 15
  // from 12, and 1 from the start.
  t->blinkNext = std::fmax(0.0f, seconds - Clamp(0.2f * seconds, 2, 4));
  t->running = true;
  return true;
}

// Returns true only when the opacity changed, so the caller can tell when to redraw.
bool GmEffectTimerStep(GmEffectTimer* t, float seconds) {
  if (!t->running || !std::isfinite(seconds) || seconds < 0)
    return false;
  t->elapsed += seconds;
  if (t->elapsed >= t->duration) {
    t->running = false;
    // An ended timer stays dim. If the last blink had already dimmed it, nothing changes.
    const bool changed = t->opacity != 0.25f;
    t->opacity = 0.25f;
    return changed;
  }
  if (t->elapsed > t->blinkNext) {
    t->opacity = t->opacity > 0.25f ? 0.25f : 1.0f;
    // The gap is an eighth of the time left, within the limits, so blinking quickens: 0.333 with 4
    // seconds left, 0.125 with 1. A step toggles once at most, however long it is.
    t->blinkNext += Clamp((t->duration - t->blinkNext) * 0.125f, 0.0625f, 0.333f);
    return true;
  }
  return false;
}

bool GmEffectInstanceAdd(GmEffectInstances* list, const GmEffectInstance& inst) {
  // The server may report one buff twice: the later record replaces it, so
  // one removal clears it.
  for (uint32_t i = 0; i < list->count; ++i)
    if (list->items[i].buffId == inst.buffId) {
      for (uint32_t j = i + 1; j < list->count; ++j)
        list->items[j - 1] = list->items[j];
      --list->count;
      break;
    }
  // Checked after the old record has gone, so replacing a buff works even in a full list.
  if (list->count == GM_EFFECT_INSTANCES_MAX)
    return false;
  uint32_t at = 0;
  // Finds the place by rising level. A newcomer goes before those of equal level.
  while (at < list->count && list->items[at].level < inst.level)
    ++at;
  for (uint32_t j = list->count; j > at; --j)
    list->items[j] = list->items[j - 1];
  list->items[at] = inst;
  ++list->count;
  return true;
}

bool GmEffectInstanceExtend(GmEffectInstances* list, uint32_t buffId, int32_t level) {
  for (uint32_t i = 0; i < list->count; ++i)
    if (list->items[i].buffId == buffId) {
      list->items[i].level = level;
      return true;
    }
  return false;
}

bool GmEffectInstanceRemove(GmEffectInstances* list, uint32_t buffId) {
  for (uint32_t i = list->count; i-- > 0;)
    if (list->items[i].buffId == buffId) {
      for (uint32_t j = i + 1; j < list->count; ++j)
        list->items[j - 1] = list->items[j];
      --list->count;
      return true;
    }
  return false;
}

int32_t GmEffectShownLevel(const GmEffectInstances& list) {
  if (!list.count)
    return 0;
  const int32_t level = list.items[list.count - 1].level;
  // Levels above 99 are shown less 100: 112 shows as 12, and 100 as 0.
  return level > 99 ? level - 100 : level;
}

GmEffectMorale GmEffectMoraleFor(uint32_t morale) {
  GmEffectMorale m{};
  // The character client answers 0 for an agent it has no morale of.
  m.shown = morale != 100 && morale != 0;
  m.image = morale < 100 ? 1u : 0u;
  // The server's word, kept within what the text shows.
  const int64_t percent = int64_t(morale) - 100;
  // Worked out in 64 bits, so a morale below 100 gives a negative percent instead of wrapping: 85
  // gives -15.
  m.percent = percent > 1000000 ? 1000000 : int32_t(percent);
  return m;
}
