// The character action menu's rules (gmcharaction.h).
#include <cwchar>

#include "ov/ui/game/gmcharaction.h"

namespace {
// Stateless rules that the frame code calls to turn a mask into rows, find a text, copy the name
// and judge pointer positions.
constexpr uint32_t kTexts[GM_CHAR_ACTIONS] = {443, 439, 440, 441, 442, 445};
}  // namespace

uint32_t GmCharActionList(uint32_t mask, uint32_t out[GM_CHAR_ACTIONS]) {
  uint32_t count = 0;
  for (uint32_t a = 0; a < GM_CHAR_ACTIONS; ++a)
    if (mask & (1u << a))
      out[count++] = a;
  return count;
}

uint32_t GmCharActionText(uint32_t action) { return action < GM_CHAR_ACTIONS ? kTexts[action] : 0; }

bool GmCharActionName(const wchar_t* name, wchar_t out[GM_CHAR_ACTION_NAME]) {
  out[0] = 0;
  if (!name)
    return false;
  const size_t length = wcslen(name);
  wcsncpy(out, name, GM_CHAR_ACTION_NAME - 1);
  // wcsncpy adds no terminator when the name has 19 characters or more.
  out[GM_CHAR_ACTION_NAME - 1] = 0;
  // 19 characters fit beside the terminator; 20 count as cut.
  return length >= GM_CHAR_ACTION_NAME;
}

bool GmCharActionDragBegins(float pressX, float pressY, float x, float y) {
  const float dx = x - pressX, dy = y - pressY;
  // Compares squares, so exactly 4 units (16) already drags.
  return dx * dx + dy * dy >= 16;
}

uint32_t GmCharActionHit(const MathRect* items, const uint32_t* actions, uint32_t count, float x, float y) {
  for (uint32_t i = 0; i < count; ++i)
    if (items[i].x0 <= x && x < items[i].x1 && items[i].y0 <= y && y < items[i].y1)
      return actions[i];
  return GM_CHAR_ACTION_NONE;
}
