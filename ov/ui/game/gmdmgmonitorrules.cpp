// The damage monitor's rules on rows (gmdmgmonitor.h). Skill ids from the
// character view beyond the skill table are ignored, logged; amounts of
// repeated hits saturate.
#include <cstdint>
#include <limits>

#include "base/rtl/log.h"
#include "ov/const/const.h"
#include "ov/ui/game/gmdmgmonitor.h"

float GmDmgRowHeight(float lineHeight) { return lineHeight * 0.5f + 32; }

GmDmgChoice GmDmgChooseRow(const GmDmgRow* rows, uint32_t count, int32_t skill, float paneHeight, float rowHeight) {
  if (skill == 0)
    return {GM_DMG_IGNORE, 0};
  if (skill < 0 || skill >= (int32_t)SKILLS) {
    LogMsg(1, "Damage monitor: skill %d beyond the skill table; hit ignored", skill);
    return {GM_DMG_IGNORE, 0};
  }
  uint32_t empty = count;
  for (uint32_t i = 0; i < count; ++i) {
    if (rows[i].skill == skill)
      return {GM_DMG_REPEAT, i};
    if (rows[i].skill == 0 && empty == count)
      empty = i;
  }
  if (empty < count)
    return {GM_DMG_REUSE, empty};
  if ((float)(count + 1) * rowHeight <= paneHeight)
    return {GM_DMG_CREATE, count};
  if (!count)
    return {GM_DMG_IGNORE, 0};
  uint32_t oldest = 0;
  for (uint32_t i = 1; i < count; ++i)
    if (rows[i].age > rows[oldest].age)
      oldest = i;
  return {GM_DMG_TAKEOVER, oldest};
}

uint32_t GmDmgRowsKept(uint32_t count, float paneHeight, float rowHeight) {
  if (!(rowHeight > 0) || !(paneHeight > 0))
    return count;
  const double rows = (double)paneHeight / rowHeight;
  if (rows >= (double)count)
    return count;
  const uint32_t keep = (uint32_t)rows + 1;
  return keep < count ? keep : count;
}

int32_t GmDmgAddAmount(int32_t a, int32_t b) {
  const int64_t sum = (int64_t)a + b;
  if (sum > std::numeric_limits<int32_t>::max())
    return std::numeric_limits<int32_t>::max();
  if (sum < std::numeric_limits<int32_t>::min())
    return std::numeric_limits<int32_t>::min();
  return (int32_t)sum;
}

bool GmDmgPlayerDead(bool observer, bool hasControlled, uint32_t healthFlags) {
  return !observer && hasControlled && (healthFlags & 0x10);
}

GmDmgAgeing GmDmgAge(float age, float seconds, bool playerDead, bool hovered, float opacity) {
  GmDmgAgeing a = {age + seconds, false, false};
  if (playerDead || hovered)
    return a;
  a.fade  = a.age > 4.75f;
  a.empty = opacity < 0.05f;
  return a;
}

bool GmDmgOnRight(float rowWidth, float originX, float rootWidth) { return rowWidth + originX > 0.75f * rootWidth; }
