// Names: the distance fade.
#include "base/rtl/log.h"
#include "ov/ui/game/agenttext/agenttext.h"

// Opacity runs linearly with the squared distance: 1 up to 1000 units, 0.775 at a square of
// 5000000, and 0.55 from 3000 units on.
float AtNameFadeOpacity(float distSq) {
  float a = (distSq - 1000000.0f) / 8000000.0f;
  // The negated test also catches a NaN distance, which then gives full opacity.
  if (!(a > 0.0f))
    a = 0.0f;
  if (a > 1.0f)
    a = 1.0f;
  return (1.0f - a) * 0.45f + 0.55f;
}

uint32_t AtNamePayloadFlags(uint32_t flags, uint32_t background, uint32_t clickable, int32_t layer) {
  // Cleared first, so an update can turn them off.
  flags &= ~(AT_FLAG_BACKGROUND | AT_FLAG_BACKGROUND1 | AT_FLAG_CLICKABLE);
  if (background)
    flags |= AT_FLAG_BACKGROUND;
  if (layer >= -2)
    flags |= AT_FLAG_BACKGROUND1;
  if (clickable)
    flags |= AT_FLAG_CLICKABLE;
  return flags;
}

const wchar_t* AtNameText(const wchar_t* name, uint32_t agent) {
  if (name)
    return name;
  LogMsg(2, "Agent name: agent %u came without a name; an empty one is shown", agent);
  return L"";
}
