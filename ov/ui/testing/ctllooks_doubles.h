#pragma once
// A recording double of the UI shell's highlight frame, for the control
// looks' tests.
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
