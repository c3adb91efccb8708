// The scroll bar: a range, a page size and a position, drawn as two arrows,
// a track and a thumb. It never moves itself: clicks, held buttons, thumb
// drags, keys and smooth scrolls become notifications, and the owner sets
// the position it decides on.
#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "engine/controls/controls.h"

namespace {

// Turns mouse, key and time input into line, page and position notifications, using one geometry
// for drawing, hit tests and drags. Measure derives that geometry from the range, the page size,
// the position and the client size stored by the last Build, so pointer input relies on a build
// having run. A press fixes the active element until the release; a timer repeats arrows and
// track, while moves drag the thumb. The position changes only through the set messages, which
// clamp it and notify nobody. The owner may destroy the frame inside a notification, so handlers
// check it before going on.
enum : uint32_t {
  ELEMENT_NONE = 0,
  ELEMENT_END_ARROW = 1,
  ELEMENT_START_ARROW = 2,
  ELEMENT_TRACK_AFTER = 3,
  ELEMENT_TRACK_BEFORE = 4,
  ELEMENT_THUMB = 5,
};

enum { KEY_PAGE_DOWN = 26, KEY_PAGE_UP = 27, KEY_DOWN = 28, KEY_LEFT = 29, KEY_RIGHT = 30, KEY_UP = 31 };
enum : uint32_t { LAYER_TRACK = 4, LAYER_THUMB = 5 };
// Tied to the factor 4 in Ease, which reaches 1 at exactly 0.25 s; change both together.
constexpr float kSmoothSeconds = 0.25f;

// Lives only while a smooth scroll runs. The distance is the whole way in positions, signed;
// elapsed is in seconds.
struct SmoothScroll {
  int32_t distance;
  float   elapsed;
};

struct CtlScroll {
  uint32_t      element = ELEMENT_NONE;
  float         width = 0, height = 0;
  float         pointer = 0;  // along the axis, in the direction of growing positions
  uint32_t      pageSize = 1;
  int32_t       position = 0;
  CtlScrollRange range = {0, 0};
  bool          horizontal = false;
  bool          reversed = false;
  bool          arrowsOnly = false;
  SmoothScroll* smooth = nullptr;
  // How far into the thumb the press landed, so that the thumb does not jump to the pointer when a
  // drag begins.
  float         grabOffset = 0;

  ~CtlScroll() { delete smooth; }
};

CtlScroll* Instance(const FrameMsgHdr* hdr) { return reinterpret_cast<CtlScroll*>(*hdr->param); }

// Both ends belong to the range, so 0 to 9 counts 10. The full int32_t range counts 2^32, which
// needs the 64 bits.
int64_t Count(const CtlScroll* bar) { return (int64_t)bar->range.max - bar->range.min + 1; }

// The last position that can be first shown.
int64_t LastStart(const CtlScroll* bar) { return (int64_t)bar->range.max - bar->pageSize + 1; }

// Takes 64 bits so callers can pass sums that leave the int32_t range. With a range of 0 to 99 and
// a page of 10, 95 becomes 90 and -3 becomes 0; a page that covers the whole range allows only the
// minimum.
int32_t Clamp(const CtlScroll* bar, int64_t position) {
  if ((int64_t)bar->pageSize >= Count(bar))
    return bar->range.min;
  if (position < bar->range.min)
    return bar->range.min;
  int64_t last = LastStart(bar);
  return (int32_t)(position > last ? last : position);
}

struct Lengths {
  float thickness, arrow;
};

// The sizes stay 0 unless a proc answers the message. Then the thickness is 12, and a missing
// arrow length takes the thickness.
Lengths AskLengths(FrameId frameId) {
  float sizes[2] = {0, 0};
  FrameSendMessage(frameId, CTL_SCROLL_MSG_GET_SIZES, sizes, nullptr);
  Lengths lengths = {sizes[0] == 0 ? 12.0f : sizes[0], sizes[1]};
  if (lengths.arrow == 0)
    lengths.arrow = lengths.thickness;
  return lengths;
}

// Geometry along the axis, measured from the start (left or top) edge.
struct Geometry {
  float length;      // the whole bar
  float arrow;       // each arrow
  float track;       // between the arrows
  float thumb;       // thumb length
  float step;        // per position
  float thumbStart;  // from the track's start
};

// For a length of 200, arrows of 12, a range of 0 to 99 and a page of 10: the track is 176, the
// proportional thumb of 17.6 is raised to 32, and a step is (176 - 32) / 90 = 1.6. Position 45
// puts the thumb at 72, and the last position, 90, at 144, flush with the track's end.
Geometry Measure(FrameId frameId, const CtlScroll* bar) {
  Geometry g;
  g.length = bar->horizontal ? bar->width : bar->height;
  float a = AskLengths(frameId).arrow;
  // On a short bar the arrows share the length: 20 long with arrows of 12 gives two of 10 and no
  // track.
  g.arrow = a < g.length / 2 ? a : g.length / 2;
  g.track = g.length - 2 * g.arrow;
  int64_t count = Count(bar);
  if ((int64_t)bar->pageSize < count) {
    g.thumb = (float)((double)g.track * bar->pageSize / (double)count);
    // The thumb stays large enough to grab, but takes at most half of a short track so that it
    // still has room to travel.
    if (g.thumb < 32)
      g.thumb = g.track / 2 < 32 ? g.track / 2 : 32;
    g.step = (float)((g.track - g.thumb) / (double)(count - bar->pageSize));
  } else {
    g.thumb = g.track;
    g.step = 0;
  }
  // A reversed bar has its last start position at the track's start, so the distance is counted
  // back from there.
  int64_t n = bar->reversed ? LastStart(bar) - bar->position : (int64_t)bar->position - bar->range.min;
  g.thumbStart = (float)(g.step * (double)n);
  // During a drag the thumb follows the pointer, not the position, so it glides between whole
  // positions whatever the owner sets.
  if (bar->element == ELEMENT_THUMB) {
    float start = bar->pointer - bar->grabOffset - g.arrow;
    float last = g.track - g.thumb;
    g.thumbStart = start < 0 ? 0 : start > last ? last : start;
  }
  return g;
}

// The pointer's coordinate along the axis from a frame point.
float AxisOf(const CtlScroll* bar, const FramePoint& point) {
  // Frame y grows upward while the vertical axis starts at the top: in a bar 200 high, y 190 is
  // coordinate 10.
  return bar->horizontal ? point.x : bar->height - point.y;
}

// In the example at Measure the thumb spans 84 to 116 at position 45, so 50 hits the track before
// it and 100 the thumb, with a grab offset of 16. Only the press passes grab; the checks made
// while repeating must leave the offset alone.
uint32_t HitTest(FrameId frameId, CtlScroll* bar, float p, bool grab) {
  Geometry g = Measure(frameId, bar);
  if (p < 0 || p > g.length)
    return ELEMENT_NONE;
  if (p < g.arrow)
    return ELEMENT_START_ARROW;
  if (p > g.length - g.arrow)
    return ELEMENT_END_ARROW;
  float start = g.arrow + g.thumbStart;
  if (p < start)
    return ELEMENT_TRACK_BEFORE;
  if (p > start + g.thumb)
    return ELEMENT_TRACK_AFTER;
  if (grab)
    bar->grabOffset = std::fabs(start - p);
  return ELEMENT_THUMB;
}

int32_t PositionFromThumb(FrameId frameId, const CtlScroll* bar, float p) {
  Geometry g = Measure(frameId, bar);
  // The inverse of Measure: a pointer at 116 with a grab offset of 16 and arrows of 12 gives 88 /
  // 1.6 = 55. A step of 0 means there is nowhere to scroll, and must not be divided by.
  int64_t  n = g.step == 0 ? 0 : (int64_t)std::llround((p - bar->grabOffset - g.arrow) / g.step);
  return Clamp(bar, bar->reversed ? LastStart(bar) - n : (int64_t)bar->range.min + n);
}

// Takes only the four line and page codes; the default case is page back.
uint32_t Direction(const CtlScroll* bar, uint32_t notification) {
  if (!bar->reversed)
    return notification;
  switch (notification) {
    case CTL_SCROLL_NOTIFY_LINE_FORWARD: return CTL_SCROLL_NOTIFY_LINE_BACK;
    case CTL_SCROLL_NOTIFY_LINE_BACK: return CTL_SCROLL_NOTIFY_LINE_FORWARD;
    case CTL_SCROLL_NOTIFY_PAGE_FORWARD: return CTL_SCROLL_NOTIFY_PAGE_BACK;
    default: return CTL_SCROLL_NOTIFY_PAGE_FORWARD;
  }
}

// The pressed element's action, while the pointer is still on it.
void Repeat(FrameId frameId, CtlScroll* bar) {
  // Paging by a held track press ends once the thumb has come under the pointer, since the hit is
  // then the thumb.
  if (HitTest(frameId, bar, bar->pointer, false) != bar->element)
    return;
  uint32_t notification;
  switch (bar->element) {
    case ELEMENT_END_ARROW: notification = CTL_SCROLL_NOTIFY_LINE_FORWARD; break;
    case ELEMENT_START_ARROW: notification = CTL_SCROLL_NOTIFY_LINE_BACK; break;
    case ELEMENT_TRACK_AFTER: notification = CTL_SCROLL_NOTIFY_PAGE_FORWARD; break;
    case ELEMENT_TRACK_BEFORE: notification = CTL_SCROLL_NOTIFY_PAGE_BACK; break;
    default: return;
  }
  FrameNotify(frameId, Direction(bar, notification), 0, nullptr);
}

void StopSmooth(CtlScroll* bar) {
  delete bar->smooth;
  bar->smooth = nullptr;
}

// Starts fast and slows down: 0 at the start, 0.75 at 0.125 s, 1 at 0.25 s. Beyond that it would
// fall again, so AdvanceSmooth caps the elapsed time.
float Ease(float t) {
  float u = 1 - 4 * t;
  return 1 - u * u;
}

void AdvanceSmooth(FrameId frameId, CtlScroll* bar, float seconds) {
  SmoothScroll* smooth = bar->smooth;
  float         before = Ease(smooth->elapsed);
  smooth->elapsed = smooth->elapsed + seconds < kSmoothSeconds ? smooth->elapsed + seconds : kSmoothSeconds;
  float   after = Ease(smooth->elapsed);
  // Adds only the share gained since the last tick to the position the owner has set: a distance
  // of 20 gives 15 in the first 0.125 s and 5 in the second.
  int64_t target = (int64_t)bar->position + (int64_t)std::lround((after - before) * (float)smooth->distance);
  // Ended before the notification, since its handler may start another smooth scroll or destroy
  // the control.
  if (smooth->elapsed >= kSmoothSeconds)
    StopSmooth(bar);
  FrameNotify(frameId, CTL_SCROLL_NOTIFY_POSITION, (uint32_t)Clamp(bar, target), nullptr);
}

void MakeVisible(FrameId frameId, CtlScroll* bar, const CtlScrollRange* shown) {
  int64_t a = shown->min, b = shown->max, s = bar->pageSize;
  bool    before = a < bar->position;
  // When both are false the span already fits the view, and when both are true it sticks out at
  // either side; no move helps in either case.
  bool    after = bar->position + s < b;
  if (before == after)
    return;
  int64_t target = a;
  // Moves as little as possible. With position 20 and page 10, a span of 35 to 40 goes to 30 and
  // one of 5 to 8 goes to 5. A span longer than the page stops at its nearer end: 35 to 60 goes to
  // 35, 0 to 15 goes to 5.
  if ((before && s < b - a) || (after && s >= b - a))
    target = b - s;
  FrameNotify(frameId, CTL_SCROLL_NOTIFY_POSITION, (uint32_t)Clamp(bar, target), nullptr);
}

// A rectangle between two coordinates along the axis, across the bar.
MathRect AxisRect(const CtlScroll* bar, float s0, float s1) {
  if (bar->horizontal)
    return {s0, 0, s1, bar->height};
  return {0, bar->height - s1, bar->width, bar->height - s0};
}

void AddPart(FrameId frameId, const CtlScroll* bar, uint32_t kind, float s0, float s1, uint32_t layer) {
  // Skips empty parts, such as the track when the arrows take up the whole bar.
  if (s1 <= s0 || bar->width <= 0 || bar->height <= 0)
    return;
  FrameAddRect(frameId, kind, 0, AxisRect(bar, s0, s1), layer, nullptr);
}

void Build(FrameId frameId, CtlScroll* bar, const FrameBuildRecord* build) {
  // Stored before Measure, which reads them, and kept for the pointer code between builds.
  bar->width = build->clientWidth;
  bar->height = build->clientHeight;
  Geometry g = Measure(frameId, bar);
  // The thumb has its own layer so that a new position, page size or range redraws it without the
  // arrows and the track.
  if ((build->layers & (1u << LAYER_THUMB)) && !bar->arrowsOnly) {
    float start = g.arrow + g.thumbStart;
    AddPart(frameId, bar, CTL_SCROLL_RECT_THUMB, start, start + g.thumb, LAYER_THUMB);
  }
  if (build->layers & (1u << LAYER_TRACK)) {
    if (!bar->arrowsOnly)
      AddPart(frameId, bar, CTL_SCROLL_RECT_TRACK, g.arrow, g.length - g.arrow, LAYER_TRACK);
    AddPart(frameId, bar, CTL_SCROLL_RECT_START_ARROW, 0, g.arrow, LAYER_TRACK);
    AddPart(frameId, bar, CTL_SCROLL_RECT_END_ARROW, g.length - g.arrow, g.length, LAYER_TRACK);
  }
}

// Indexed by the record's force, accepted only from 1 to 4, so entry 0 is never read.
const uint32_t kColors[5] = {0, 0xFF606060, 0xFF606060, 0xFFC8C8C8, 0xFF808080};

}  // namespace

int CtlScrollProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = CtlDefProc;
      return 1;
    case FRAME_MSG_CLASS_INIT:
    case FRAME_MSG_CLASS_SHUTDOWN:
      return 0;
    case FRAME_MSG_CREATE: {
      CtlScroll* bar = new CtlScroll;
      uint32_t   styles = FrameTestStyles(frameId, 0xFFFFFFFF);
      bar->horizontal = (styles & CTL_SCROLL_STYLE_HORIZONTAL) != 0;
      bar->reversed = (styles & CTL_SCROLL_STYLE_REVERSED) != 0;
      bar->arrowsOnly = (styles & CTL_SCROLL_STYLE_ARROWS_ONLY) != 0;
      *hdr->param = reinterpret_cast<uintptr_t>(bar);
      return 0;
    }
    case FRAME_MSG_DESTROY:
      delete Instance(hdr);
      *hdr->param = 0;
      return 0;
    default:
      break;
  }
  CtlScroll* bar = Instance(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_ADD_RECT: {
      const FrameAddRectRecord* record = static_cast<const FrameAddRectRecord*>(data);
      if (record->force >= 1 && record->force <= 4) {
        HGrMaterial sprite = GrBuildSpriteColored(&kColors[record->force], 0x3E0, 0);
        FrameAddMaterial(frameId, record->rect, sprite, FramePoint{1, 1}, FramePoint{0, 0}, record->layer,
                         record->outModel);
        // The sprite is built anew for each rectangle, so its handle must be closed on this path.
        HandleClose(sprite);
        return 1;
      }
      break;
    }
    case FRAME_MSG_BUILD_CONTENT:
      Build(frameId, bar, static_cast<const FrameBuildRecord*>(data));
      break;
    case FRAME_MSG_KEY_DOWN: {
      uint32_t notification = 0;
      switch (static_cast<const FrameKeyRecord*>(data)->key) {
        case KEY_PAGE_DOWN: notification = CTL_SCROLL_NOTIFY_PAGE_FORWARD; break;
        case KEY_PAGE_UP: notification = CTL_SCROLL_NOTIFY_PAGE_BACK; break;
        case KEY_DOWN:
        case KEY_RIGHT: notification = CTL_SCROLL_NOTIFY_LINE_FORWARD; break;
        case KEY_UP:
        case KEY_LEFT: notification = CTL_SCROLL_NOTIFY_LINE_BACK; break;
        default: break;
      }
      if (!notification)
        break;
      FrameNotify(frameId, Direction(bar, notification), 0, nullptr);
      return 1;
    }
    case FRAME_MSG_MOUSE_DOWN: {
      const FrameMouseMsg* mouse = static_cast<const FrameMouseMsg*>(data);
      if (mouse->button != 0 || mouse->buttonState != 1)
        break;
      // A release lost elsewhere may have left the repeat running.
      FrameKillTimer(frameId, 0);
      // A press takes over from a running smooth scroll, which would otherwise go on sending
      // positions.
      StopSmooth(bar);
      bar->pointer = AxisOf(bar, FramePoint{mouse->x, mouse->y});
      bar->element = HitTest(frameId, bar, bar->pointer, true);
      FrameInvalidate(frameId);
      // Relies on the two arrows and two track parts being consecutive values in the element enum.
      if (bar->element >= ELEMENT_END_ARROW && bar->element <= ELEMENT_TRACK_BEFORE) {
        Repeat(frameId, bar);
        if (!FrameIsValid(frameId))
          return 1;
        // Acts once on the press, waits 0.5 s, then the timer case repeats every 0.1 s while the
        // press lasts.
        FrameSetTimer(frameId, 0, 0.5f);
      }
      break;
    }
    case FRAME_MSG_MOUSE_MOVE: {
      const FrameMouseMsg* move = static_cast<const FrameMouseMsg*>(data);
      if (!(move->buttonState & 1))
        break;
      float p = AxisOf(bar, FramePoint{move->x, move->y});
      if (bar->element == ELEMENT_THUMB) {
        int32_t before = PositionFromThumb(frameId, bar, bar->pointer);
        int32_t after = PositionFromThumb(frameId, bar, p);
        bar->pointer = p;
        FrameInvalidateLayers(frameId, 1u << LAYER_THUMB);
        // Small moves redraw the thumb but stay silent: at 1.6 per position, going from 100 to
        // 100.5 still rounds to 45.
        if (after != before) {
          FrameNotify(frameId, CTL_SCROLL_NOTIFY_POSITION, (uint32_t)after, nullptr);
          if (!FrameIsValid(frameId))
            return 1;
        }
      }
      // Kept up to date for arrows and track as well, so Repeat pauses while the pointer is off
      // the pressed element.
      bar->pointer = p;
      break;
    }
    case FRAME_MSG_MOUSE_UP:
      if (static_cast<const FrameMouseMsg*>(data)->button == 0) {
        // Without a pressed thumb Measure goes back to the position, so the redraw lets the thumb
        // settle on the owner's value.
        bar->element = ELEMENT_NONE;
        FrameInvalidate(frameId);
        FrameKillTimer(frameId, 0);
      }
      break;
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* measure = static_cast<FrameMeasureRecord*>(data);
      float sizes[2] = {0, 0};
      FrameSendMessage(frameId, CTL_SCROLL_MSG_GET_SIZES, sizes, nullptr);
      float thickness = sizes[0] == 0 ? 12.0f : sizes[0];
      float along = sizes[1] == 0 ? 24.0f : 2 * sizes[1];
      float avail = bar->horizontal ? measure->availWidth : measure->availHeight;
      // The bar stretches to the space offered, while an arrows-only bar stays at the length of
      // its arrows.
      if (!bar->arrowsOnly && avail > along)
        along = avail;
      measure->size[0] = bar->horizontal ? along : thickness;
      measure->size[1] = bar->horizontal ? thickness : along;
      return 1;
    }
    case FRAME_MSG_TIMER:
      if (static_cast<const FrameTimerMsg*>(data)->timerId != 0)
        break;
      if (bar->element < ELEMENT_END_ARROW || bar->element > ELEMENT_TRACK_BEFORE) {
        // Nothing to repeat: a tick that outlived its press.
        FrameKillTimer(frameId, 0);
        break;
      }
      Repeat(frameId, bar);
      if (!FrameIsValid(frameId))
        return 1;
      FrameSetTimer(frameId, 0, 0.1f);
      break;
    case FRAME_MSG_TIME_ELAPSED:
      if (!bar->smooth) {
        // The first tick after a smooth scroll has ended drops the registration.
        FrameUnregisterMessage(frameId, FRAME_MSG_TIME_ELAPSED);
        break;
      }
      AdvanceSmooth(frameId, bar, static_cast<const FrameElapsedRecord*>(data)->elapsed);
      if (!FrameIsValid(frameId))
        return 1;
      break;
    case CTL_SCROLL_MSG_GET_SIZES:
      return 0;
    case CTL_SCROLL_MSG_GET_ELEMENT:
      ASSERTMSG(result, "element");
      *static_cast<uint32_t*>(result) = bar->element;
      return 1;
    case CTL_SCROLL_MSG_GET_PAGE_SIZE:
      ASSERTMSG(result, "size");
      *static_cast<uint32_t*>(result) = bar->pageSize;
      return 1;
    case CTL_SCROLL_MSG_GET_POSITION:
      ASSERTMSG(result, "pos");
      *static_cast<int32_t*>(result) = bar->position;
      return 1;
    case CTL_SCROLL_MSG_GET_RANGE:
      ASSERTMSG(result, "range");
      *static_cast<CtlScrollRange*>(result) = bar->range;
      return 1;
    case CTL_SCROLL_MSG_SMOOTH_SCROLL:
      // A new request replaces the running one from the start; whatever was left of the old
      // distance is dropped.
      if (!bar->smooth)
        bar->smooth = new SmoothScroll;
      *bar->smooth = SmoothScroll{(int32_t)(intptr_t)data, 0};
      FrameRegisterMessage(frameId, FRAME_MSG_TIME_ELAPSED);
      return 1;
    case CTL_SCROLL_MSG_MAKE_VISIBLE: {
      const CtlScrollRange* shown = static_cast<const CtlScrollRange*>(data);
      ASSERTMSG(shown && shown->max >= shown->min, "range.max >= range.min");
      MakeVisible(frameId, bar, shown);
      return 1;
    }
    case CTL_SCROLL_MSG_SET_PAGE_SIZE: {
      uint32_t size = (uint32_t)reinterpret_cast<uintptr_t>(data);
      // A size of 0 becomes 1, so a page holds at least one position.
      bar->pageSize = size > 1 ? size : 1;
      bar->position = Clamp(bar, bar->position);
      FrameInvalidateLayers(frameId, 1u << LAYER_THUMB);
      return 1;
    }
    case CTL_SCROLL_MSG_SET_POSITION:
      // Sends no notification, so an owner can set the position from inside its own handler
      // without a loop.
      bar->position = Clamp(bar, (int32_t)(intptr_t)data);
      FrameInvalidateLayers(frameId, 1u << LAYER_THUMB);
      return 1;
    case CTL_SCROLL_MSG_SET_RANGE: {
      const CtlScrollRange* range = static_cast<const CtlScrollRange*>(data);
      ASSERTMSG(range && range->max >= range->min, "range.max >= range.min");
      bar->range = *range;
      // A smaller range can strand the position: with a page of 10, position 90 drops to 40 when
      // the range becomes 0 to 49.
      bar->position = Clamp(bar, bar->position);
      FrameInvalidateLayers(frameId, 1u << LAYER_THUMB);
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// The starting values of one position and a page of 1 give false if nothing answers. A page of 10
// needs no bar for 0 to 9, but does for 0 to 10.
bool CtlScrollNeeded(FrameId frameId) {
  uint32_t       size = 1;
  CtlScrollRange range = {0, 0};
  FrameSendMessage(frameId, CTL_SCROLL_MSG_GET_PAGE_SIZE, nullptr, &size);
  FrameSendMessage(frameId, CTL_SCROLL_MSG_GET_RANGE, nullptr, &range);
  return (int64_t)size < (int64_t)range.max - range.min + 1;
}

void CtlScrollGetRange(FrameId frameId, CtlScrollRange* range) {
  FrameSendMessage(frameId, CTL_SCROLL_MSG_GET_RANGE, nullptr, range);
}
