// Margins placement: children placed one after another into a free area.

#include "base/rtl/err.h"
#include "engine/frame/frameint.h"

namespace {

// Works out the size first, then the position from that size, and finally what is left of the
// margins. With move false everything but the call to FrameSetRect still happens, including the
// shrinking of the margins, so measuring and placing agree.
void Place(FrameId frameId, uint32_t flags, MathRect* margins, FrameMarginsParams* params, bool move,
           FramePoint* placedSize) {
  ASSERTMSG(frameId, "frameId");
  ASSERTMSG(margins, "margins");
  ASSERTMSG(MathRectIsValid(*margins), "MathRectIsValid(*margins)");
  uint32_t mask = params ? params->inputMask : 0;
  ASSERTMSG(mask < FrameMarginsParams::INPUT_ILLEGAL_BIT_FIRST,
            "params->inputMask < FrameMarginsParams::INPUT_ILLEGAL_BIT_FIRST");
  MathRect& M  = *margins;
  float     mw = M.x1 - M.x0, mh = M.y1 - M.y0;
  // Only an exact input replaces the margin size offered to the measure handler. A maximum or
  // minimum is applied to the measured result afterwards.
  float     aw = (mask & FrameMarginsParams::INPUT_WIDTH) ? params->width : mw;
  float     ah = (mask & FrameMarginsParams::INPUT_HEIGHT) ? params->height : mh;
  bool      fixedW = (flags & FILL_H) || (mask & FrameMarginsParams::INPUT_WIDTH);
  bool      fixedH = (flags & FILL_V) || (mask & FrameMarginsParams::INPUT_HEIGHT);
  FramePoint measured = {0, 0};
  // When both dimensions are settled in advance, the frame is not asked to measure itself.
  if (!(fixedW && fixedH))
    FrameMeasure(&measured, frameId, FramePoint{aw, ah});
  // Filling wins over an exact width, then a maximum, then a minimum. A measured 120 with a
  // maximum of 80 gives 80, and so does a measured 60 with a minimum of 80.
  float w, h;
  if (flags & FILL_H)
    w = mw;
  else if (mask & FrameMarginsParams::INPUT_WIDTH)
    w = params->width;
  else if (mask & FrameMarginsParams::INPUT_MAX_WIDTH)
    w = measured.x < params->width ? measured.x : params->width;
  else if (mask & FrameMarginsParams::INPUT_MIN_WIDTH)
    w = measured.x > params->width ? measured.x : params->width;
  else
    w = measured.x;
  if (flags & FILL_V)
    h = mh;
  else if (mask & FrameMarginsParams::INPUT_HEIGHT)
    h = params->height;
  else if (mask & FrameMarginsParams::INPUT_MAX_HEIGHT)
    h = measured.y < params->height ? measured.y : params->height;
  else if (mask & FrameMarginsParams::INPUT_MIN_HEIGHT)
    h = measured.y > params->height ? measured.y : params->height;
  else
    h = measured.y;
  // If several flags are set the first match wins. In margins from 0 to 200, a width of 50 lands
  // at 150 for RIGHT and at 75 when centred.
  float x = 0, y = 0;
  if (flags & (LEFT | FILL_H))
    x = M.x0;
  else if (flags & RIGHT)
    x = M.x1 - w;
  else if (flags & MARGINS_CENTER)
    x = M.x0 + 0.5f * (M.x1 - M.x0 - w);
  else
    FATAL("No horizontal placement flags were specified.");
  // y grows upwards, so BOTTOM starts at y0.
  if (flags & (BOTTOM | FILL_V))
    y = M.y0;
  else if (flags & TOP)
    y = M.y1 - h;
  else if (flags & MARGINS_CENTER)
    y = M.y0 + 0.5f * (M.y1 - M.y0 - h);
  else
    FATAL("No vertical placement flags were specified.");
  // The frame's measure handler may have destroyed it.
  if (move && FrameIsValid(frameId))
    FrameSetRect(frameId, FramePoint{x, y}, FramePoint{w, h}, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
  // A filling child leaves an empty range at the midpoint, so 0 to 200 becomes 100 to 100. Any
  // other consuming child needs an edge flag, as FrameMarginsInset asserts on centring alone.
  if (flags & MARGINS_CONSUME_H) {
    if (flags & FILL_H)
      M.x0 = M.x1 = (M.x0 + M.x1) / 2;
    else
      FrameMarginsInset(w, flags & (LEFT | RIGHT), margins);
  }
  if (flags & MARGINS_CONSUME_V) {
    if (flags & FILL_V)
      M.y0 = M.y1 = (M.y0 + M.y1) / 2;
    else
      FrameMarginsInset(h, flags & (BOTTOM | TOP), margins);
  }
  if (params) {
    params->outX      = x;
    params->outY      = y;
    params->outWidth  = w;
    params->outHeight = h;
  }
  if (placedSize)
    *placedSize = FramePoint{w, h};
}

}  // namespace

void FrameMarginsPlace(FrameId frameId, uint32_t marginsFlags, MathRect* margins, FrameMarginsParams* params) {
  Place(frameId, marginsFlags, margins, params, true, nullptr);
}

// Adds to occupiedDims, so the caller must initialise it before the first child. Along a consumed
// axis children stand side by side and their sizes add up; along the other they overlap and the
// largest counts.
void FrameMarginsMeasure(FrameId frameId, uint32_t marginsFlags, MathRect* margins, FramePoint* occupiedDims,
                         FrameMarginsParams* params) {
  ASSERTMSG(occupiedDims, "occupiedDims");
  FramePoint placed;
  Place(frameId, marginsFlags, margins, params, false, &placed);
  if (marginsFlags & MARGINS_CONSUME_H)
    occupiedDims->x += placed.x;
  else if (placed.x > occupiedDims->x)
    occupiedDims->x = placed.x;
  if (marginsFlags & MARGINS_CONSUME_V)
    occupiedDims->y += placed.y;
  else if (placed.y > occupiedDims->y)
    occupiedDims->y = placed.y;
}

// Each edge stops at the opposite one, so a positive inset cannot turn the rectangle inside out.
// Edges are handled in turn: insetting 0 to 200 by 150 on LEFT and RIGHT moves x0 to 150, and x1
// then stops there too.
void FrameMarginsInset(float d, uint32_t flags, MathRect* m) {
  ASSERTMSG(m, "margins");
  ASSERTMSG(flags & EDGE_FLAGS, "marginsFlags & EDGE_FLAGS");
  if (flags & BOTTOM)
    m->y0 = m->y0 + d < m->y1 ? m->y0 + d : m->y1;
  if (flags & LEFT)
    m->x0 = m->x0 + d < m->x1 ? m->x0 + d : m->x1;
  if (flags & RIGHT)
    m->x1 = m->x1 - d > m->x0 ? m->x1 - d : m->x0;
  if (flags & TOP)
    m->y1 = m->y1 - d > m->y0 ? m->y1 - d : m->y0;
}

// Counts the space really removed, not d: an inset of 300 on a width of 200 adds 200.
void FrameMarginsMeasureInset(float d, uint32_t flags, MathRect* m, FramePoint* occupiedDims) {
  ASSERTMSG(m, "margins");
  ASSERTMSG(occupiedDims, "occupiedDims");
  MathRect before = *m;
  FrameMarginsInset(d, flags, m);
  occupiedDims->x += (m->x0 - before.x0) + (before.x1 - m->x1);
  occupiedDims->y += (m->y0 - before.y0) + (before.y1 - m->y1);
}
