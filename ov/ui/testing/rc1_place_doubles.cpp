// The UI shell's placement flags for the controls' tests: a window keeps
// to the nearer edges of its parent.
#include "engine/frame/frame.h"
#include "ov/ui/ui.h"

uint32_t UiPlacementFlagsCompute(const FramePoint& position, const FramePoint& size, const FramePoint& parentSize,
                                 uint32_t) {
  uint32_t flags = position.x + size.x / 2 < parentSize.x / 2 ? FRAME_PLACE_LEFT : FRAME_PLACE_RIGHT;
  return flags | (position.y + size.y / 2 < parentSize.y / 2 ? FRAME_PLACE_BOTTOM : FRAME_PLACE_TOP);
}
