#pragma once
// Rectangles from a position and a size.
#include "engine/frame/frame.h"

inline MathRect RectFromPosSize(const FramePoint& pos, const FramePoint& size) {
  return MathRect{pos.x, pos.y, pos.x + size.x, pos.y + size.y};
}
