// Anchor flags: the edges a rectangle lies nearest to in its parent.
#include <cmath>

#include "ov/ui/ui.h"

// Picks on each axis the parent edge nearer to the rectangle, or no flag when the two centres lie
// closer together than that nearer edge gap.
uint32_t UiCalcAnchorFlags(float x, float y, float w, float h, float parentW, float parentH, bool noCentre) {
  uint32_t flags = 0;
  const float left = std::fabs(x), right = std::fabs(x + w - parentW);
  uint32_t horizontal = left > right ? UI_ANCHOR_RIGHT : UI_ANCHOR_LEFT;
  // With x 40, w 20 and parentW 100 both gaps are 40 and the centres coincide, so horizontal
  // becomes 0.
  if (!noCentre && std::fabs(x + w / 2 - parentW / 2) < (left < right ? left : right))
    horizontal = 0;
  const float top = std::fabs(y), bottom = std::fabs(y + h - parentH);
  uint32_t vertical = top > bottom ? UI_ANCHOR_BOTTOM : UI_ANCHOR_TOP;
  if (!noCentre && std::fabs(y + h / 2 - parentH / 2) < (top < bottom ? top : bottom))
    vertical = 0;
  flags = horizontal | vertical;
  return flags;
}
