// The observer windows' shared frame helpers: children in order and frames
// stacked from the top.
#include <vector>

#include "ov/ui/game/observe/obint.h"

// A parent of 0 gives an empty list. Children already being destroyed are skipped, so callers
// neither measure nor place them.
std::vector<FrameId> ObChildren(FrameId parent) {
  std::vector<FrameId> out;
  for (FrameId f = parent ? FrameGetRelative(parent, FRAME_REL_CHILD_FIRST, 0) : 0; f;
       f = FrameGetRelative(parent, FRAME_REL_CHILD_NEXT, f))
    if (!FrameIsDestroying(f))
      out.push_back(f);
  return out;
}

float ObStackMeasure(const std::vector<FrameId>& frames, float width) {
  float h = 0;
  for (FrameId f : frames) {
    FramePoint size = {0, 0};
    // The height of 100000 leaves the frame practically unbounded downwards, so only the width
    // constrains the result.
    FrameMeasure(&size, f, FramePoint{width, 100000.0f});
    h += size.y;
  }
  return h;
}

void ObStackPlace(const std::vector<FrameId>& frames, float width, float height) {
  MathRect m = {0, 0, width, height};
  for (FrameId f : frames) {
    FramePoint size = {0, 0};
    FrameMeasure(&size, f, FramePoint{width, 100000.0f});
    FrameMarginsParams p = {};
    p.inputMask          = FrameMarginsParams::INPUT_HEIGHT;
    p.height             = size.y;
    // Placing a frame takes its height off the top of m, which puts the next one directly below
    // it.
    FrameMarginsPlace(f, TOP | FILL_H | MARGINS_CONSUME_V, &m, &p);
  }
}
