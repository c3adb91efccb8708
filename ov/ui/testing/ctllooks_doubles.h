#pragma once
// Doubles of the game controls and UI shell services that the control looks
// use: the game button, view and scroll bar pass everything to the engine's
// controls, and the highlight frame is recorded.
#include <cstdint>
#include <vector>

#include "engine/frame/frame.h"

namespace CtlLooksDoubles {

struct Highlight {
  FrameId  frameId;
  MathRect rect;
  uint32_t layer;
  bool     selected, hovered;
};
std::vector<Highlight>& Highlights();

}  // namespace CtlLooksDoubles
