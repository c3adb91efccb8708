#pragma once
// Placement helpers of the dialogs' hand-made layouts (frame coordinates,
// y upward).
#include <algorithm>

#include "engine/frame/frame.h"

// The size a frame needs at the given width (0 for no frame).
inline FramePoint DlgMeasure(FrameId frame, float width) {
  FramePoint size = {0, 0};
  if (frame)
    FrameMeasure(&size, frame, FramePoint{width, 0});
  return size;
}

// Places a frame by its lower left corner; negative sizes become 0.
inline void DlgPlace(FrameId frame, float x, float y, float w, float h) {
  if (frame)
    FrameSetRectOrigin(frame, FramePoint{x, y}, FramePoint{std::max(0.0f, w), std::max(0.0f, h)});
}
