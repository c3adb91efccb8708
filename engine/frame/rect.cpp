// Frame rectangles, coordinates, UI scale and the layout pass.

#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/frame/frameint.h"

using namespace IFrame;

void IFrameBroadcast(uint32_t msgId, void* data, void* result);

namespace IFrame {
// In UI units, not pixels; the root frame and the top-level clipping use it.
FramePoint s_screenDims = {1024, 768};
// The snapping functions divide by this and round to its multiples, so it must never be zero.
float      s_pixelSize  = 1.0f;
}  // namespace IFrame

namespace {

uint32_t s_windowPixels[2];
// False while the window has no area; the layout pass then leaves the queue untouched.
bool     s_hasArea;
bool     s_clearPending;
int32_t  s_curScale;
// Frames waiting for layout. The link lives in the frame itself, so a frame is queued at most once
// and must be unlinked before it dies.
LIST_DECLARE(Frame, layoutLink) s_layoutQueue;

// Differences below a tenth of a unit count as no change. RectApply then keeps the stored
// rectangle and compares with it again next time, so slow drift is still noticed once it adds up.
const float NEAR_EPS = 0.1f;

bool Near(float a, float b) { return fabsf(a - b) < NEAR_EPS; }

// Turns one axis of a placement into coordinates inside a parent of extent p. With both flags v0
// and v1 are margins, with one they are distances from that edge, with none distances from the
// centre. For p = 200: both flags with 10 and 20 give 10 to 180, the high flag with 50 and 20
// gives 150 to 180, and no flag with 30 and 40 gives 70 to 140.
void PlacementPair(uint32_t flags, uint32_t lowFlag, uint32_t highFlag, float v0, float v1, float p, float* out0,
                   float* out1) {
  bool lo = flags & lowFlag, hi = flags & highFlag;
  // Margins wider than the parent collapse to an empty extent instead of crossing; RectCompute
  // then treats the size as unspecified.
  if (lo && hi) {
    *out0 = v0;
    *out1 = fmaxf(v0, p - v1);
  } else if (lo) {
    *out0 = v0;
    *out1 = v1;
  } else if (hi) {
    *out0 = p - v0;
    *out1 = p - v1;
  } else {
    *out0 = p / 2 - v0;
    *out1 = p / 2 + v1;
  }
}

// The inverse of PlacementPair, so the branches of the two must change together. With p = 200,
// position 150 and size 30, the high flag alone stores 50 and 20, which map back to 150 and 180.
void RectPair(uint32_t flags, uint32_t lowFlag, uint32_t highFlag, float pos, float size, float p, float* v0,
              float* v1) {
  bool lo = flags & lowFlag, hi = flags & highFlag;
  if (lo && hi) {
    *v0 = pos;
    *v1 = p - pos - size;
  } else if (lo) {
    *v0 = pos;
    *v1 = pos + size;
  } else if (hi) {
    *v0 = p - pos;
    *v1 = p - pos - size;
  } else {
    *v0 = p / 2 - pos;
    *v1 = pos + size - p / 2;
  }
}

// Resizes one axis of a placement without knowing the parent: the anchored edge stays, or the
// centre if there is no anchor. With both edges anchored the parent decides the size, and the
// request is ignored.
void SetExtent(uint32_t flags, uint32_t lowFlag, uint32_t highFlag, float size, float* v0, float* v1) {
  if (size < 0)
    size = 1.0f;
  bool lo = flags & lowFlag, hi = flags & highFlag;
  if (lo && hi)
    return;
  if (lo) {
    *v1 = *v0 + size;
  } else if (hi) {
    *v0 = *v1 + size;
  } else {
    // The offset of the frame's centre from the parent's centre. Values 30 and 40 give 5, so a new
    // size of 20 stores 5 and 15 and the centre stays 5 units off.
    float o = (*v1 - *v0) / 2;
    *v0     = size / 2 - o;
    *v1     = size / 2 + o;
  }
}

void GetInsets(Frame* frame, MathRect* insets) {
  *insets = MathRect{0, 0, 0, 0};
  // The insets start at zero, so a handler that writes nothing means no insets. The handler may
  // destroy the frame, so callers that go on using it look it up again.
  Send(frame, FRAME_MSG_GET_INSETS, nullptr, insets);
}

void ParentClientSize(Frame* frame, float* w, float* h) {
  if (Frame* parent = Parent(frame)) {
    ClientSize(parent, w, h);
  } else {
    *w = s_screenDims.x;
    *h = s_screenDims.y;
  }
}

// For values set by code, where one out of range is a programming error; ClampedInt16 serves the
// setters fed from data and turns 40000 into 32767 with a log line.
int16_t CheckedInt16(int32_t value) {
  ASSERTMSG(value >= INT16_MIN && value <= INT16_MAX, "value fits in 16 bits");
  return (int16_t)value;
}

int16_t ClampedInt16(int32_t value, const char* what) {
  if (value < INT16_MIN || value > INT16_MAX) {
    int32_t clamped = value < INT16_MIN ? INT16_MIN : INT16_MAX;
    LogMsg(1, "Frame %s %d out of range, clamped to %d", what, (int)value, (int)clamped);
    return (int16_t)clamped;
  }
  return (int16_t)value;
}

// The store points at the frame's own minimum or maximum pair. Setting the same limits again
// queues no layout.
void SetLimit(FrameId frameId, int16_t* store, int16_t w, int16_t h) {
  Frame* frame = Get(frameId);
  (void)frame;
  if (store[0] == w && store[1] == h)
    return;
  store[0] = w;
  store[1] = h;
  RectQueue(frame, false);
}

void SetScroll(Frame* frame, int16_t x, int16_t y) {
  // The first call goes through even with a zero offset, because the scrolled state itself changes
  // how RectApply clips.
  if ((frame->state & FRAME_STATE_SCROLLED) && frame->m_scrollOffset[0] == x && frame->m_scrollOffset[1] == y)
    return;
  frame->m_scrollOffset[0] = x;
  frame->m_scrollOffset[1] = y;
  if (!(frame->state & FRAME_STATE_SCROLLED)) {
    ChangeState(frame, FRAME_STATE_SCROLLED, 0, 0);
    RectQueue(frame, false);
  }
  // The offset is part of the children's rectangles, not of the frame's own, so the children need
  // a new layout.
  for (CRelation* r = frame->relation.m_childList.Head(); r; r = frame->relation.m_childList.Next(r))
    if (r->owner)
      RectQueue(r->owner, false);
}

// Halves go to the even neighbour in the default rounding mode, so 2.5 gives 2. The value must fit
// 32 bits, which is why the callers bound it first.
int32_t RoundToInt(float v) { return (int32_t)lrintf(v); }

}  // namespace

namespace IFrame {

float TextStyle0LineHeight() { return FrameGetTextStyleFontHeight(0); }

void ClientSize(const Frame* frame, float* w, float* h) {
  *w = frame->m_clientRect.x1 - frame->m_clientRect.x0;
  *h = frame->m_clientRect.y1 - frame->m_clientRect.y0;
}

void ScreenRect(MathRect* out) { *out = MathRect{0, 0, s_screenDims.x, s_screenDims.y}; }

bool NearlyEqual(const MathRect& a, const MathRect& b) {
  return Near(a.x0, b.x0) && Near(a.y0, b.y0) && Near(a.x1, b.x1) && Near(a.y1, b.y1);
}

// Grows the rectangle to whole pixels. The 0.01 absorbs rounding noise: with a pixel size of 1, x0
// = 9.995 becomes 10 rather than 9, and x1 = 20.005 becomes 20 rather than 21.
void RectSnapOutward(MathRect* r) {
  float s = s_pixelSize;
  r->x0   = floorf(r->x0 / s + 0.01f) * s;
  r->y0   = floorf(r->y0 / s + 0.01f) * s;
  r->x1   = ceilf(r->x1 / s - 0.01f) * s;
  r->y1   = ceilf(r->y1 / s - 0.01f) * s;
}

// Shifts the whole rectangle so that its origin falls on a pixel; the size is kept, so 10.4 to
// 20.4 becomes 10 to 20.
void RectSnapOrigin(MathRect* r) {
  float s  = s_pixelSize;
  float dx = roundf(r->x0 / s) * s - r->x0;
  float dy = roundf(r->y0 / s) * s - r->y0;
  r->x0 += dx;
  r->x1 += dx;
  r->y0 += dy;
  r->y1 += dy;
}

void RectInit(Frame* frame) { s_layoutQueue.LinkTail(frame); }

// The parent is told first, while it can still be reached. Unlinking comes last, so that a frame
// queued again by those notifications does not stay in the queue.
void RectRelease(Frame* frame) {
  ParentPropagation(frame);
  s_layoutQueue.Unlink(frame);
}

// With dirty set, RectApply sends the arrange message even if the client size turns out unchanged.
void RectQueue(Frame* frame, bool dirty) {
  if (dirty)
    ChangeState(frame, FRAME_STATE_MEASURE_DIRTY, 0, 0);
  s_layoutQueue.LinkTail(frame);
}

void RectResetTree(Frame* frame) {
  ChangeState(frame, 0, FRAME_STATE_LAID_OUT, 0);
  frame->m_rect = frame->m_clientRect = frame->m_clipRect = MathRect{0, 0, 0, 0};
  ++s_hitSerial;  // the hit test keeps a copy of the rectangle
  // Queued before its children, because the layout pass drops a frame whose parent is not laid out
  // yet.
  RectQueue(frame, false);
  for (CRelation* r = frame->relation.m_childList.Head(); r; r = frame->relation.m_childList.Next(r))
    if (r->owner)
      RectResetTree(r->owner);
}

// The rectangle the placement alone asks for, in the parent's client coordinates: no scrolling,
// measuring or minimum size is applied. An axis of size zero means that the size has to come from
// elsewhere.
void RectPlacementRect(Frame* frame, MathRect* out) {
  if (!Parent(frame)) {
    ScreenRect(out);
    return;
  }
  float pw, ph;
  ParentClientSize(frame, &pw, &ph);
  const FramePlacement& p = frame->m_placement;
  PlacementPair(p.flags, FRAME_PLACE_LEFT, FRAME_PLACE_RIGHT, p.x0, p.x1, pw, &out->x0, &out->x1);
  PlacementPair(p.flags, FRAME_PLACE_BOTTOM, FRAME_PLACE_TOP, p.y0, p.y1, ph, &out->y0, &out->y1);
  out->x0 = fminf(out->x0, out->x1);
  out->y0 = fminf(out->y0, out->y1);
}

// FrameInvalidateLayout calls back into this for the parent, so the news climbs the ancestors for
// as long as each one has the relayout style.
void ParentPropagation(Frame* frame) {
  Frame* parent = Parent(frame);
  if (!parent)
    return;
  // The parent's notification may close the parent, and this frame with it.
  uint32_t styles   = frame->styles;
  FrameId  parentId = parent->msg.frameId;
  if (styles & FRAME_STYLE_RELAYOUT_PARENT) {
    FrameInvalidateLayout(parentId);
    if (Find(parentId) != parent)
      return;
  }
  if (styles & FRAME_STYLE_REMEASURE_PARENT)
    RectQueue(parent, true);
}

// Works out the frame's rectangle in screen coordinates. A size missing from the placement comes
// from the form control entry, then from measuring, and the result is raised to the minimum size;
// the maximum plays no part here. If measuring destroys the frame, out is left unwritten, so the
// caller must look the frame up before reading it.
void RectCompute(Frame* frame, MathRect* out) {
  Frame* parent = Parent(frame);
  if (!parent) {
    ScreenRect(out);
    return;
  }
  const MathRect& P = parent->m_clientRect;
  // A filling frame takes the parent's client rectangle as it is, without minimum size or scroll
  // offset.
  if (frame->styles & FRAME_STYLE_FILL_PARENT) {
    *out = P;
    return;
  }
  MathRect R;
  RectPlacementRect(frame, &R);
  float w = R.x1 - R.x0, h = R.y1 - R.y0;
  float pw, ph;
  ClientSize(parent, &pw, &ph);
  if (w == 0 || h == 0) {
    int32_t formSize[2];
    FormControlSize(frame, (int32_t)lroundf(pw), (int32_t)lroundf(ph), formSize);
    if (w == 0)
      w = (float)formSize[0];
    if (h == 0)
      h = (float)formSize[1];
  }
  if (w == 0 || h == 0) {
    FramePoint measured;
    FrameId    id = frame->msg.frameId;
    // A known axis is passed on as the limit for the other; an unknown one is limited by the
    // screen size.
    FrameMeasure(&measured, id, FramePoint{w ? w : s_screenDims.x, h ? h : s_screenDims.y});
    if (Find(id) != frame)
      return;
    if (w == 0)
      w = measured.x;
    if (h == 0)
      h = measured.y;
  }
  uint32_t minSize[2];
  FrameGetMinSize(minSize, frame->msg.frameId);
  w = fmaxf(w, (float)minSize[0]);
  h = fmaxf(h, (float)minSize[1]);
  float x = 0, y = 0;
  if (!(frame->m_placement.flags & FRAME_PLACE_FORM)) {
    x = R.x0;
    y = R.y0;
    // Hung from the top without a height, the frame has to grow downward: a top at 180 and a
    // measured height of 30 give y = 150.
    if ((frame->m_placement.flags & FRAME_PLACE_TOP) && R.y1 == R.y0)
      y = R.y0 - h;
  } else {
    int32_t pos[2];
    // Form positions count down from the top, so y is flipped on the way in and out: in a client
    // area 200 high, position 20 with height 30 gives y = 150. Without a position the frame sits
    // in the client's lower left corner.
    if (FormControlPos(frame, (int32_t)lroundf(P.x0), (int32_t)lroundf(s_screenDims.y - P.y1), (int32_t)lroundf(pw),
                       (int32_t)lroundf(ph), (int32_t)lroundf(w), (int32_t)lroundf(h), pos)) {
      x = (float)pos[0];
      y = (P.y1 - P.y0) - (float)pos[1] - h;
    }
  }
  // Only both styles together centre the frame on the screen, whatever its placement; 300 units on
  // a screen of 1024 start at 362.
  if ((frame->styles & (FRAME_STYLE_MODAL | FRAME_STYLE_POPUP)) == (FRAME_STYLE_MODAL | FRAME_STYLE_POPUP)) {
    out->x0 = s_screenDims.x / 2 - w / 2;
    out->y0 = s_screenDims.y / 2 - h / 2;
  } else {
    out->x0 = parent->m_scrollOffset[0] + P.x0 + x;
    out->y0 = parent->m_scrollOffset[1] + P.y0 + y;
  }
  out->x1 = out->x0 + w;
  out->y1 = out->y0 + h;
  out->x0 = fminf(out->x0, out->x1);
  out->y0 = fminf(out->y0, out->y1);
}

// Stores the computed rectangle, then derives visibility, client area and clip rectangle from it,
// and finally informs the content, the children and the frame's handler. Several of these steps
// can destroy the frame, so its id is saved up front and looked up again before the frame is used
// further.
void RectApply(Frame* frame, const MathRect& rectIn) {
  ASSERTMSG(MathRectIsValid(rectIn), "MathRectIsValid(rect)");
  FrameId  id     = frame->msg.frameId;
  Frame*   parent = Parent(frame);
  MathRect rect   = rectIn;
  float    SW = s_screenDims.x, SH = s_screenDims.y;
  if (frame->styles & FRAME_STYLE_POPUP) {
    // Pushes a popup back onto the screen: at width 1024, 900 to 1100 moves by -76 to 824 to 1024.
    // One larger than the screen is cut to fit, so -50 to 1100 ends as 0 to 1024.
    float dx = rect.x0 < 0 ? -rect.x0 : rect.x1 > SW ? SW - rect.x1 : 0;
    float dy = rect.y0 < 0 ? -rect.y0 : rect.y1 > SH ? SH - rect.y1 : 0;
    rect.x0  = fmaxf(0, rect.x0 + dx);
    rect.x1  = fminf(SW, rect.x1 + dx);
    rect.y0  = fmaxf(0, rect.y0 + dy);
    rect.y1  = fminf(SH, rect.y1 + dy);
  }
  bool rectChanged  = !NearlyEqual(rect, frame->m_rect);
  bool rectKeptSize = false;
  if (rectChanged) {
    const MathRect& old = frame->m_rect;
    // Must be worked out before the new rectangle is stored, since old refers to the same field.
    rectKeptSize = Near(rect.x1 - rect.x0, old.x1 - old.x0) && Near(rect.y1 - rect.y0, old.y1 - old.y0);
    frame->m_rect = rect;
    ++s_hitSerial;  // the hit test keeps a copy of the rectangle
  }

  bool     topLevel = !parent || (frame->styles & FRAME_STYLE_TOP_LEVEL_MASK);
  MathRect G;
  if (topLevel) {
    ScreenRect(&G);
  } else {
    G = parent->m_clipRect;
    RectSnapOutward(&G);
  }
  const MathRect& fr      = frame->m_rect;
  // Strict comparisons, so a frame that merely touches the area, or has no size, counts as not
  // visible.
  bool            overlap = fminf(fr.x1, G.x1) > fmaxf(fr.x0, G.x0) && fminf(fr.y1, G.y1) > fmaxf(fr.y0, G.y0);
  // True when the flag disagrees with the overlap, either visible but marked clipped or the
  // reverse, so toggling it corrects it.
  if (overlap == !!(frame->state & FRAME_STATE_CLIPPED)) {
    // Losing visibility takes the focus, whose handler may destroy the frame.
    ChangeState(frame, 0, 0, FRAME_STATE_CLIPPED);
    if (Find(id) != frame)
      return;
  }

  MathRect insets;
  GetInsets(frame, &insets);
  if (Find(id) != frame)
    return;
  MathRect client = {fr.x0 + insets.x0, fr.y0 + insets.y0, fr.x1 - insets.x1, fr.y1 - insets.y1};
  // Insets larger than the frame leave an empty client area, not an inverted one: 0 to 10 with
  // insets of 8 on both sides gives 2 to 2.
  client.x0       = fminf(client.x0, client.x1);
  client.y0       = fminf(client.y0, client.y1);
  bool clientChanged     = !NearlyEqual(client, frame->m_clientRect);
  bool clientSizeChanged = false;
  if (clientChanged) {
    const MathRect& old = frame->m_clientRect;
    clientSizeChanged   = !Near(client.x1 - client.x0, old.x1 - old.x0) || !Near(client.y1 - client.y0, old.y1 - old.y0);
    frame->m_clientRect = client;
  }

  MathRect clip;
  // A viewport or scrolled frame cuts its contents to its own client area. An ordinary frame
  // passes its parent's clip on unchanged, so its children may reach outside it.
  if (parent && ((frame->styles & FRAME_STYLE_VIEWPORT) || (frame->state & FRAME_STATE_SCROLLED))) {
    const MathRect& pc = parent->m_clipRect;
    clip = {fmaxf(client.x0, pc.x0), fmaxf(client.y0, pc.y0), fminf(client.x1, pc.x1), fminf(client.y1, pc.y1)};
  } else if (parent && !(frame->styles & FRAME_STYLE_TOP_LEVEL_MASK)) {
    clip = parent->m_clipRect;
  } else {
    ScreenRect(&clip);
  }
  clip.x0          = fminf(clip.x0, clip.x1);
  clip.y0          = fminf(clip.y0, clip.y1);
  bool clipChanged = !NearlyEqual(clip, frame->m_clipRect);
  if (clipChanged) {
    frame->m_clipRect = clip;
    ++s_hitSerial;  // the hit test keeps bounds made from clip rectangles
  }

  // Code 2 goes out when the frame's size changed, 3 when it only moved or stayed. The client area
  // follows with 0 for a new size, or 1 for a move or a new clip.
  ContentGeometry(frame, !rectChanged || rectKeptSize ? 3 : 2, 0);
  if (clientSizeChanged)
    ContentGeometry(frame, 0, 0);
  else if (clientChanged || clipChanged)
    ContentGeometry(frame, 1, 0);

  // Children are positioned from the client rectangle and clipped by the clip rectangle. They join
  // the end of the queue, so the running layout pass still reaches them.
  if (clientChanged || clipChanged)
    for (CRelation* r = frame->relation.m_childList.Head(); r; r = frame->relation.m_childList.Next(r))
      if (r->owner)
        RectQueue(r->owner, false);

  if (clientSizeChanged || (frame->state & FRAME_STATE_MEASURE_DIRTY)) {
    // Cleared before the message is sent, so a handler that asks for another measure is not
    // overruled.
    ChangeState(frame, 0, FRAME_STATE_MEASURE_DIRTY, 0);
    // The frame rectangle is given relative to the client area, so a left inset of 2 shows as x0 =
    // -2.
    FrameArrangeRecord arrange = {client.x1 - client.x0, client.y1 - client.y0,
                                  {fr.x0 - client.x0, fr.y0 - client.y0, fr.x1 - client.x0, fr.y1 - client.y0}};
    Send(frame, FRAME_MSG_ARRANGE, &arrange, nullptr);
    if (Find(id) != frame)
      return;
  }
  // The laid-out state is set only after this function returns, so a frame's first layout reports
  // its position even if the rectangle did not change.
  if (!rectChanged && (frame->state & FRAME_STATE_LAID_OUT))
    return;
  if (parent) {
    float pw, ph;
    ClientSize(parent, &pw, &ph);
    FrameMovedRecord moved = {fr.x0 - parent->m_clientRect.x0, fr.y0 - parent->m_clientRect.y0, fr.x1 - fr.x0,
                              fr.y1 - fr.y0, pw, ph};
    Send(frame, FRAME_MSG_MOVED, &moved, nullptr);
  }
}

void LayoutReset() {
  s_layoutQueue.UnlinkAll();
  s_hasArea      = false;
  s_clearPending = false;
}

}  // namespace IFrame

bool FrameWindowHasArea() { return s_hasArea; }

// Reading clears the mark, so several size events before one call count as a single one.
bool IFrameTakeClearPending() {
  bool pending  = s_clearPending;
  s_clearPending = false;
  return pending;
}

// Turns the window size in pixels into UI units and the size of the snapping step. This only
// updates the screen values; callers that want frames laid out again reset the tree themselves.
void FrameSetScreenSize(uint32_t w, uint32_t h) {
  float sw = (float)w, sh = (float)h;
  float c  = FrameGetFontScale();
  if (w < 792 || h < 536) {
    // Enlarges by the tighter axis so that both minimums are met: 396 by 536 gives a factor of 0.5
    // and a result of 792 by 1072 before the font scale. A zero side gives 0 and is left alone.
    float e = fminf(sh / 536.0f, sw / 792.0f);
    if (e > 0) {
      sw /= e;
      sh /= e;
    }
  } else {
    // Widened to 64 bits because the square of a large side would overflow 32.
    uint64_t d = (uint64_t)w * w + (uint64_t)h * h;
    if (d < 913936) {
      float f = sqrtf(913936.0f / (float)d);
      sw *= f;
      sh *= f;
    }
    // A diagonal under 1280 pixels gets a smaller scale and so more units. With a font scale of 1,
    // 800 by 600 becomes about 889 by 667, while 1024 by 768 is exactly 1280 and keeps its size.
    if (d < 1638400)
      c *= 0.9f;
  }
  s_pixelSize    = 1.0f / c;
  s_screenDims.x = sw * s_pixelSize;
  s_screenDims.y = sh * s_pixelSize;
  ++s_hitSerial;  // the hit test keeps bounds made from the screen
  if (w != s_windowPixels[0] || h != s_windowPixels[1]) {
    // Stored before the broadcast, so a handler that applies the same size again does not start a
    // second one.
    s_windowPixels[0] = w;
    s_windowPixels[1] = h;
    IFrameBroadcast(FRAME_MSG_ROOT_RELAYOUT, nullptr, nullptr);
  }
}

void IFrameClearHeldBack();

// Applies the last known window size again; before there is one, it does nothing.
void IFrameResetScreenSize() {
  if (s_windowPixels[0] && s_windowPixels[1])
    FrameSetScreenSize(s_windowPixels[0], s_windowPixels[1]);
}


void FrameOnSizeEvent(uint32_t width, uint32_t height) {
  bool hasArea = width && height && (float)width / (float)height > 0;
  // Runs on the change from having an area to having none, not on repeated empty sizes.
  if (!hasArea && s_hasArea)
    IFrameClearHeldBack();
  s_hasArea = hasArea;
  if (!hasArea)
    return;
  // The screen size has to be set before the tree is laid out again, since the root takes its
  // rectangle from it.
  FrameSetScreenSize(width, height);
  FrameRelayoutRoot();
  CursorRebuild();
  s_clearPending = true;
}

float FrameGetUiScale() { return s_pixelSize; }

int32_t FrameGetUiScaleSetting() { return s_curScale; }

void FrameSetUiScale(int32_t setting) {
  ASSERTMSG(setting > -10, "s_curScale > -10");
  s_curScale = setting;
  FontsFlush();
  // Falls back to 1024 by 768 until a window size is known; the fallback is then stored as that
  // size.
  FrameSetScreenSize(s_windowPixels[0] ? s_windowPixels[0] : 1024, s_windowPixels[1] ? s_windowPixels[1] : 768);
  FrameRelayoutRoot();
}

void FrameGetScreenSize(FramePoint* out) { *out = s_screenDims; }

// Rounds up, so a length never loses part of a pixel, apart from the 0.01 tolerance: with a pixel
// size of 1, 10.2 gives 11 but 10.005 gives 10.
float FrameSnapToPixel(float value) {
  float s = s_pixelSize;
  return ceilf(value / s - 0.01f) * s;
}

void FrameSnapPointToPixel(FramePoint* out, const FramePoint& point) {
  float s = s_pixelSize;
  out->x  = roundf(point.x / s) * s;
  out->y  = roundf(point.y / s) * s;
}

// Both points are relative to client areas: 5 in a client starting at 100 is 65 in one starting at
// 40.
void FrameMapPoint(FramePoint* out, FrameId srcFrameId, const FramePoint& point, FrameId dstFrameId) {
  ASSERTMSG(srcFrameId != dstFrameId, "srcFrameId != dstFrameId");
  Frame* src = Resolve(srcFrameId);
  Frame* dst = Resolve(dstFrameId);
  out->x     = point.x + src->m_clientRect.x0 - dst->m_clientRect.x0;
  out->y     = point.y + src->m_clientRect.y0 - dst->m_clientRect.y0;
}

// Maps -1 to 1 onto the client area, so 0.5 across a width of 200 gives 150.
void FrameMapNormalizedPoint(FramePoint* out, FrameId frameId, const FramePoint& point) {
  float w, h;
  ClientSize(Get(frameId), &w, &h);
  out->x = (point.x + 1) / 2 * w;
  out->y = (point.y + 1) / 2 * h;
}

void FrameGetInsets(MathRect* out, FrameId frameId) { GetInsets(Get(frameId), out); }

void FrameGetClipRect(MathRect* out, FrameId frameId) { *out = Get(frameId)->m_clipRect; }
void FrameGetRect(MathRect* out, FrameId frameId) { *out = Get(frameId)->m_rect; }
void FrameGetClientRect(MathRect* out, FrameId frameId) { *out = Get(frameId)->m_clientRect; }

void FrameGetMinSize(uint32_t out[2], FrameId frameId) {
  Frame* frame = Get(frameId);
  // A negative stored minimum means no minimum, not a huge one.
  out[0] = frame->m_minSize[0] > 0 ? (uint32_t)frame->m_minSize[0] : 0;
  out[1] = frame->m_minSize[1] > 0 ? (uint32_t)frame->m_minSize[1] : 0;
  // A zero minimum is the form control entry's.
  int32_t form[2];
  FormMinSize(frame, form);
  if (!frame->m_minSize[0])
    out[0] = (uint32_t)form[0];
  if (!frame->m_minSize[1])
    out[1] = (uint32_t)form[1];
}

void FrameGetMaxSize(int32_t out[2], FrameId frameId) {
  Frame* frame = Get(frameId);
  out[0]       = frame->m_maxSize[0];
  out[1]       = frame->m_maxSize[1];
}

void FrameGetScrollOffset(int32_t out[2], FrameId frameId) {
  Frame* frame = Get(frameId);
  out[0]       = frame->m_scrollOffset[0];
  out[1]       = frame->m_scrollOffset[1];
}

// Outputs passed as null are skipped. The position and sizes come from the last layout, while the
// flags already show a placement set since then.
void FrameGetMetrics(FrameId frameId, FramePoint* outPos, FramePoint* outSize, FramePoint* outParentSize,
                     uint32_t* outFlags) {
  Frame* frame  = Resolve(frameId);
  Frame* parent = Parent(frame);
  if (outPos)
    *outPos = parent ? FramePoint{frame->m_rect.x0 - parent->m_clientRect.x0, frame->m_rect.y0 - parent->m_clientRect.y0}
                     : FramePoint{0, 0};
  if (outSize)
    *outSize = FramePoint{frame->m_rect.x1 - frame->m_rect.x0, frame->m_rect.y1 - frame->m_rect.y0};
  if (outParentSize)
    ParentClientSize(frame, &outParentSize->x, &outParentSize->y);
  if (outFlags)
    *outFlags = frame->m_placement.flags;
}

void FrameGetPlacement(FrameId frameId, FramePlacement* position) {
  Frame* frame = Get(frameId);
  ASSERTMSG(position, "position");
  *position = frame->m_placement;
}

void FrameSetPlacement(FrameId frameId, const FramePlacement& placement) {
  Frame* frame       = Get(frameId);
  frame->m_placement = placement;
  RectQueue(frame, false);
}

void FrameSetRect(FrameId frameId, const FramePoint& pos, const FramePoint& size, uint32_t flags) {
  Frame* frame = Get(frameId);
  // The root takes the screen rectangle, so no placement is stored for it. Otherwise the
  // conversion uses the parent's current client size, which matters for flags other than left and
  // bottom alone.
  if (Parent(frame)) {
    float pw, ph;
    ParentClientSize(frame, &pw, &ph);
    FramePlacement& p = frame->m_placement;
    p.flags           = flags;
    RectPair(flags, FRAME_PLACE_LEFT, FRAME_PLACE_RIGHT, pos.x, size.x, pw, &p.x0, &p.x1);
    RectPair(flags, FRAME_PLACE_BOTTOM, FRAME_PLACE_TOP, pos.y, size.y, ph, &p.y0, &p.y1);
  }
  RectQueue(frame, false);
}

void FrameSetRectOrigin(FrameId frameId, const FramePoint& pos, const FramePoint& size) {
  FrameSetRect(frameId, pos, size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
}

void FrameSetPosition(FrameId frameId, const FramePoint& pos) {
  Frame*   frame = Get(frameId);
  MathRect R;
  RectPlacementRect(frame, &R);
  float           w = R.x1 - R.x0, h = R.y1 - R.y0;
  FramePlacement& p = frame->m_placement;
  // The placement is rewritten from the lower left corner, so earlier anchors are lost and the
  // frame no longer follows the parent's size. A size of zero stays zero and is still measured.
  p                 = FramePlacement{FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM, pos.x, pos.y, pos.x + w, pos.y + h};
  RectQueue(frame, false);
}

void FrameSetSize(FrameId frameId, const FramePoint& size) {
  Frame*          frame = Get(frameId);
  FramePlacement& p     = frame->m_placement;
  // The anchors are kept. A size of zero hands an axis that is not stretched back to measuring.
  SetExtent(p.flags, FRAME_PLACE_LEFT, FRAME_PLACE_RIGHT, size.x, &p.x0, &p.x1);
  SetExtent(p.flags, FRAME_PLACE_BOTTOM, FRAME_PLACE_TOP, size.y, &p.y0, &p.y1);
  RectQueue(frame, false);
}

void FrameSetWidth(FrameId frameId, float width) {
  Frame*          frame = Get(frameId);
  FramePlacement& p     = frame->m_placement;
  SetExtent(p.flags, FRAME_PLACE_LEFT, FRAME_PLACE_RIGHT, width, &p.x0, &p.x1);
  RectQueue(frame, false);
}

void FrameSetHeight(FrameId frameId, float height) {
  Frame*          frame = Get(frameId);
  FramePlacement& p     = frame->m_placement;
  SetExtent(p.flags, FRAME_PLACE_BOTTOM, FRAME_PLACE_TOP, height, &p.y0, &p.y1);
  RectQueue(frame, false);
}

void FrameSetMinSize(FrameId frameId, int32_t width, int32_t height) {
  SetLimit(frameId, Get(frameId)->m_minSize, CheckedInt16(width), CheckedInt16(height));
}

void FrameSetMaxSize(FrameId frameId, int32_t width, int32_t height) {
  SetLimit(frameId, Get(frameId)->m_maxSize, CheckedInt16(width), CheckedInt16(height));
}

void FrameSetMinSizeFromData(FrameId frameId, int32_t width, int32_t height) {
  SetLimit(frameId, Get(frameId)->m_minSize, ClampedInt16(width, "minimum width"),
           ClampedInt16(height, "minimum height"));
}

void FrameSetMaxSizeFromData(FrameId frameId, int32_t width, int32_t height) {
  SetLimit(frameId, Get(frameId)->m_maxSize, ClampedInt16(width, "maximum width"),
           ClampedInt16(height, "maximum height"));
}

void FrameSetScrollOffset(FrameId frameId, const FramePoint& offset) {
  Frame* frame = Get(frameId);
  // Checked before rounding, as converting a float too large for 32 bits has no defined result.
  ASSERTMSG(fabsf(offset.x) < 1e9f && fabsf(offset.y) < 1e9f, "scroll offset in range");
  SetScroll(frame, CheckedInt16(RoundToInt(offset.x)), CheckedInt16(RoundToInt(offset.y)));
}

// Takes oversized offsets without an assertion: 2e9 is first cut to 1e9, which converts safely to
// an integer, and then clamped to 32767 with a log line.
void FrameSetScrollOffsetFromData(FrameId frameId, const FramePoint& offset) {
  Frame* frame = Get(frameId);
  float  x = fmaxf(-1e9f, fminf(1e9f, offset.x)), y = fmaxf(-1e9f, fminf(1e9f, offset.y));
  if (x != x)
    x = 0;
  if (y != y)
    y = 0;
  SetScroll(frame, ClampedInt16(RoundToInt(x), "scroll x"), ClampedInt16(RoundToInt(y), "scroll y"));
}

void FrameSetPerspective(FrameId frameId, float fov, float zFar, EGrPerspectiveType type) {
  Frame* frame = Get(frameId);
  ASSERTMSG(fov > 0.0f, "fov > 0.0f");
  ASSERTMSG(zFar > 0.0f, "zFar > 0.0f");
  GrTransformIdentity(GR_TRANSFORM_PROJECTION);
  const MathRect& clip = frame->m_clipRect;
  float           w = clip.x1 - clip.x0, h = clip.y1 - clip.y0;
  // An empty clip rectangle leaves the identity projection and avoids dividing by a zero height.
  if (w <= 0 || h <= 0)
    return;
  if (type != GR_PERSPECTIVE_DIAGONAL)
    fov = GrTransformConvertFov(fov, 1.3333334f, GR_PERSPECTIVE_DIAGONAL, type);
  GrTransformPerspective(GR_TRANSFORM_PROJECTION, fov, zFar, w / h, type);
}

// ---------------------------------------------------------------------------
// Layout pass

void FrameInvalidateSize(FrameId frameId) { RectQueue(Get(frameId), true); }

// Reports that the frame's contents changed. The parent hears first, then the frame's own
// listeners, and either may destroy the frame.
void FrameInvalidateLayout(FrameId frameId) {
  Frame* frame = Get(frameId);
  ParentPropagation(frame);
  if (Find(frameId) != frame)
    return;
  Notify(frame, FRAME_NOTIFY_RECT, 0, nullptr);
  if (Find(frameId) != frame)
    return;
  MathRect R;
  RectPlacementRect(frame, &R);
  int32_t form[2];
  FormControlSize(frame, 0, 0, form);
  // Only an axis sized by neither the placement nor the form control entry can change with the
  // contents, so a frame of fixed size is not queued.
  if ((R.x1 - R.x0 == 0 && !form[0]) || (R.y1 - R.y0 == 0 && !form[1]))
    RectQueue(frame, false);
}

// Finds the size the frame wants, insets included. An axis left at zero by the measure message
// falls to the form design size and then to the anchored children. The result is zero if a handler
// destroys the frame.
void FrameMeasure(FramePoint* out, FrameId frameId, const FramePoint& available) {
  Frame* frame = Get(frameId);
  float  aw = available.x, ah = available.y;
  float  mw = frame->m_minSize[0], mh = frame->m_minSize[1];
  // Zero or less means no limit, expressed as 100000 units.
  aw = aw <= 0 ? 100000.0f : fmaxf(aw, mw);
  ah = ah <= 0 ? 100000.0f : fmaxf(ah, mh);
  MathRect insets;
  GetInsets(frame, &insets);
  if (Find(frameId) != frame) {
    *out = FramePoint{0, 0};
    return;
  }
  // Handlers see only the space inside the insets: 100 available with insets of 5 on each side
  // becomes 90, and an answer of 60 is returned as 70.
  aw                         = fmaxf(0, aw - insets.x0 - insets.x1);
  ah                         = fmaxf(0, ah - insets.y0 - insets.y1);
  float              size[2] = {0, 0};
  FrameMeasureRecord record  = {aw, ah, size};
  Send(frame, FRAME_MSG_MEASURE, &record, nullptr);
  if (Find(frameId) != frame) {
    *out = FramePoint{0, 0};
    return;
  }
  if (size[0] == 0 || size[1] == 0) {
    int32_t design[2];
    FormDesignSize(frame, design);
    if (size[0] == 0)
      size[0] = fminf(aw, (float)design[0]);
    // The design size is held to the available space, while an answer from the measure message is
    // taken as given.
    if (size[1] == 0)
      size[1] = fminf(ah, (float)design[1]);
  }
  if (size[0] == 0 || size[1] == 0) {
    FramePoint anchored;
    AnchorsMeasure(frame, aw, ah, &anchored);
    if (size[0] == 0)
      size[0] = anchored.x;
    if (size[1] == 0)
      size[1] = anchored.y;
  }
  out->x = size[0] + insets.x0 + insets.x1;
  out->y = size[1] + insets.y0 + insets.y1;
}

void FrameMeasureUnbounded(FramePoint* out, FrameId frameId) { FrameMeasure(out, frameId, FramePoint{0, 0}); }

void FrameRelayoutRoot() {
  if (Frame* root = Root())
    RectResetTree(root);
}

void FrameLayoutPass() {
  if (!s_hasArea)
    return;
  // Laying out a frame may queue its children, so the loop runs until the queue is empty, not over
  // a fixed set.
  while (Frame* frame = s_layoutQueue.Head()) {
    // Taken off before the work starts, so that a frame queued again by a handler gets another
    // turn.
    s_layoutQueue.Unlink(frame);
    Frame* parent = Parent(frame);
    // Dropped rather than put back; the parent's own layout queues its children when its client or
    // clip rectangle changes.
    if (parent && !(parent->state & FRAME_STATE_LAID_OUT))
      continue;
    FrameId  id = frame->msg.frameId;
    MathRect rect;
    RectCompute(frame, &rect);
    if (Find(id) != frame)
      continue;
    RectApply(frame, rect);
    if (Find(id) != frame)
      continue;
    ASSERTMSG(MathRectIsValid(frame->m_clientRect), "MathRectIsValid(rect)");
    float w, h;
    ClientSize(frame, &w, &h);
    AnchorsArrange(frame, w, h);
    if (Find(id) != frame)
      continue;
    // Set last, because RectApply uses the old state to recognise a first layout and children are
    // held back until it is set.
    ChangeState(frame, FRAME_STATE_LAID_OUT, 0, 0);
  }
}

// ---------------------------------------------------------------------------
// Drawing transforms

void FrameSetOrthoProjection(const MathRect& rect) {
  GrTransformIdentity(GR_TRANSFORM_PROJECTION);
  GrTransformIdentity(GR_TRANSFORM_VIEW);
  float w = rect.x1 - rect.x0, h = rect.y1 - rect.y0;
  // An empty rectangle leaves both transforms at identity rather than dividing by zero.
  if (w <= 0 || h <= 0)
    return;
  // The graphics layer's current scale factor enters the 2/size scale.
  GrPoint3 factor;
  GrTransformUnprojectPoint(&factor, 1.0f, 1.0f, true);
  GrPoint3 scale = {2 / w * factor.x, 2 / h * factor.y, 1};
  // Brings the rectangle's centre to 0: with a factor of 1, a span of 0 to 200 has scale 0.01 and
  // move -1, so its ends land on -1 and 1.
  GrPoint3 move  = {-(rect.x0 + rect.x1) / 2 * scale.x, -(rect.y0 + rect.y1) / 2 * scale.y, 0};
  GrTransformScaleTranslate(GR_TRANSFORM_PROJECTION, scale, move);
}

// The projection decides which part of the screen is drawn, the view puts the origin at the client
// corner. The projection grows to whole pixels, while the client is shifted without changing its
// size.
static void SetTransforms(Frame* frame, MathRect projection) {
  RectSnapOutward(&projection);
  FrameSetOrthoProjection(projection);
  MathRect client = frame->m_clientRect;
  RectSnapOrigin(&client);
  GrTransformIdentity(GR_TRANSFORM_VIEW);
  GrTransformTranslate(GR_TRANSFORM_VIEW, GrPoint3{client.x0, client.y0, 1.0f});
}

void FrameSetClientTransforms(FrameId frameId) {
  Frame* frame = Get(frameId);
  SetTransforms(frame, frame->m_clipRect);
}

void FrameSetParentTransforms(FrameId frameId) {
  Frame*   frame  = Get(frameId);
  Frame*   parent = Parent(frame);
  MathRect projection;
  // The same test as for visibility in RectApply. Using the parent's clip lets the frame draw
  // outside its own client area while the origin stays at its client corner.
  if (!parent || (frame->styles & FRAME_STYLE_TOP_LEVEL_MASK))
    ScreenRect(&projection);
  else
    projection = parent->m_clipRect;
  SetTransforms(frame, projection);
}
