// The skill bar's rules that need no frame.
#include <cmath>

#include "base/rtl/err.h"
#include "ov/ui/game/gmskbar.h"

namespace {
// Pure calculations for the skill bar: each result follows from the arguments and constant tables
// alone, and nothing is kept between calls. The layout from GmSkillBarLayout feeds
// GmSkillBarSlotOrigin, and the edge number from GmSkillBarEdge has the form GmSkillBarArt and
// GmSkillBarArtRect take as table index. GmSkillBarPlace changes no bar: it only reports which
// slots to clear and which copy number to use.
const uint32_t kSkills = 3433;
// Sizes that are no numbers or negative count as none.
float Size(float v) { return std::isfinite(v) && v > 0 ? v : 0; }

const char kLockedHorz[]   = "/Art/Ui/Game/SkillBar/SkillBarLockedHorz.tga";
const char kLockedVert[]   = "/Art/Ui/Game/SkillBar/SkillBarLockedVert.tga";
const char kUnlockedHorz[] = "/Art/Ui/Game/SkillBar/SkillBarUnlockedHorz.tga";
const char kUnlockedVert[] = "/Art/Ui/Game/SkillBar/SkillBarUnlockedVert.tga";

// Indexed by type, then by the edge GmSkillBarEdge returns. Edges 0 and 3 share the horizontal
// picture, 1 and 2 the vertical one.
const GmSkBarArt s_skillBarArt[GM_SKBAR_TYPES][GM_SKBAR_EDGES] = {
    {
        {0x010231AC, kLockedHorz, 16, 11, 16, 7, 0, 18, 0},
        {0x010231AD, kLockedVert, 11, 16, 7, 16, 18, 0, 0},
        {0x010231AD, kLockedVert, 7, 16, 11, 16, -18, 0, 1},
        {0x010231AC, kLockedHorz, 16, 7, 16, 11, 0, -18, 2},
    },
    {
        {0x010231AE, kUnlockedHorz, 16, 11, 16, 7, 0, 18, 0},
        {0x010231AF, kUnlockedVert, 11, 16, 7, 16, 18, 0, 0},
        {0x010231AF, kUnlockedVert, 7, 16, 11, 16, -18, 0, 1},
        {0x010231AE, kUnlockedHorz, 16, 7, 16, 11, 0, -18, 2},
    },
};
}  // namespace

GmSkBarLayout GmSkillBarLayout(float width, float height, bool oneRow) {
  const float w = Size(width), h = Size(height);
  if (h == 0)
    return {8, 1, 0};
  if (oneRow)
    return {8, 1, std::fmin(h, w * 0.125f)};
  static const uint32_t kColumns[] = {1, 2, 4, 8};
  const float aspect = w / h;
  uint32_t best = 1;
  float bestDiff = std::fabs(aspect - 0.125f);
  // Square icons in c columns and 8 / c rows have the aspect c * c / 8. A 200 by 100 bar has
  // aspect 2, which 4 columns match exactly: 2 rows, icon size 50. On a tie the smaller column
  // count stays.
  for (uint32_t c : kColumns) {
    const float diff = std::fabs(aspect - float(c * c) * 0.125f);
    if (diff < bestDiff) {
      best = c;
      bestDiff = diff;
    }
  }
  const uint32_t rows = GM_SKBAR_SLOTS / best;
  return {best, rows, std::fmin(h / float(rows), w / float(best))};
}

// Slot 0 gets the highest y and later rows lower ones. With 4 columns, icon size 50 and height
// 100, slot 5 lands at x 50, y 0.
void GmSkillBarSlotOrigin(const GmSkBarLayout& layout, float height, uint32_t slot, float* x, float* y) {
  ASSERT(layout.columns);
  *x = float(slot % layout.columns) * layout.iconSize;
  *y = height - layout.iconSize - float(slot / layout.columns) * layout.iconSize;
}

uint32_t GmSkillBarEdge(float x, float y, float width, float height, float parentWidth, float parentHeight) {
  // A square bar counts as horizontal, and a centre exactly on the parent's middle gives edge 1 or
  // 0.
  if (height > width)
    return x + width * 0.5f > parentWidth * 0.5f ? 2u : 1u;
  return y + height * 0.5f > parentHeight * 0.5f ? 3u : 0u;
}

const GmSkBarArt& GmSkillBarArt(uint32_t type, uint32_t edge) {
  ASSERTMSG(edge < GM_SKBAR_EDGES, "m_modeEdge < MODE_EDGES");
  ASSERTMSG(type < GM_SKBAR_TYPES, "m_modeType < MODE_TYPES");
  return s_skillBarArt[type][edge];
}

void GmSkillBarArtRect(uint32_t type, uint32_t edge, const float client[4], float out[4]) {
  const GmSkBarArt& art = GmSkillBarArt(type, edge);
  out[0] = client[0] - art.left;
  out[1] = client[1] - art.bottom;
  out[2] = client[2] + art.right;
  out[3] = client[3] + art.top;
  // Mirroring swaps finished coordinates, so out[0] may exceed out[2]. It must follow the margins,
  // or they would shrink the rectangle.
  if (art.mirror & 1) {
    const float t = out[0];
    out[0] = out[2];
    out[2] = t;
  }
  if (art.mirror & 2) {
    const float t = out[1];
    out[1] = out[3];
    out[3] = t;
  }
}

GmSkBarRecharge GmSkillBarRecharge(bool hasSkill, uint32_t milliseconds, uint32_t rowRechargeSeconds) {
  if (!hasSkill || milliseconds == 0)
    return {0, 0};
  if (milliseconds == 0x7FFFFFFF)
    return {INFINITY, 0};
  const float remaining = float(milliseconds) / 1000.0f;
  if (rowRechargeSeconds == 0x7FFFFFFF)
    return {remaining, remaining};
  // The second value is never below the first: 12500 ms with a row value of 10 gives 12.5 and
  // 12.5, with 20 it gives 12.5 and 20.
  return {remaining, std::fmax(remaining, float(rowRechargeSeconds))};
}

uint32_t GmSkillBarKeyLabel(const uint32_t* remap, uint32_t hotKey) {
  for (uint32_t key = 0; key < GM_SKBAR_KEYS; ++key)
    if (remap[key] == GM_SKBAR_KEY_COMMAND_FIRST + hotKey)
      return key;
  return GM_SKBAR_KEYS;
}

uint32_t GmSkillBarAllowedCopies(const GmSkAllowedInput& in) {
  if (in.controlled) {
    if (in.allSkillsMission || (in.sealedDeck && in.listedInDeck))
      return 1;
    return in.learned;
  }
  if (in.hero)
    return in.unlocked ? 1 : 0;
  return 0;
}

uint32_t GmSkillBarLinkedSkill(uint32_t skill, uint32_t flags, uint32_t relatedSkill) {
  if ((flags & GM_SKBAR_LINKED_FLAG) && relatedSkill != kSkills)
    skill = relatedSkill;
  // Tested after the link is followed, so a linked 3068 is replaced too.
  if (skill == 3068)
    skill = 411;
  return skill;
}

GmSkPlacement GmSkillBarPlace(uint32_t skill, uint32_t hotKey, uint32_t allowed, const uint32_t skills[GM_SKBAR_SLOTS],
                              const uint32_t copies[GM_SKBAR_SLOTS], uint32_t conflicts) {
  GmSkPlacement p{};
  if (!skill || !allowed || hotKey >= GM_SKBAR_SLOTS)
    return p;
  uint32_t marked = 0;
  uint32_t copyZero = GM_SKBAR_SLOTS;
  // Counting down leaves copyZero at the lowest slot should copy 0 appear twice. Copy numbers of 8
  // and up are skipped, which keeps the shift below in range.
  for (uint32_t i = GM_SKBAR_SLOTS; i-- > 0;) {
    if (skills[i] != skill || copies[i] >= GM_SKBAR_SLOTS)
      continue;
    marked |= 1u << copies[i];
    if (copies[i] == 0)
      copyZero = i;
  }
  // The lowest unused copy number: with copies 0 and 2 on the bar marked is 5 and free becomes 1.
  uint32_t free = 0;
  while (free < GM_SKBAR_SLOTS && (marked & (1u << free)))
    ++free;
  p.placed = true;
  if (free >= allowed) {
    // Every allowed copy is on the bar (so copy 0 is): the skill moves. A
    // bar holding more copies than allowed (the server's) moves it too.
    ASSERTMSG(copyZero != GM_SKBAR_SLOTS, "CHAR_SKILL_HOTKEYS != hotKeyOfCopyZero");
    // This can be hotKey itself, so clearing has to come before placing.
    p.clear[p.clearCount++] = copyZero;
    p.copy = 0;
    p.moved = true;
    return p;
  }
  for (uint32_t i = 0; i < GM_SKBAR_SLOTS; ++i)
    if (conflicts & (1u << i))
      p.clear[p.clearCount++] = i;
  p.copy = free;
  return p;
}
