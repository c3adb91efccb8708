// The slider: an integer in a range picked by dragging a thumb, pressing on
// the track (the thumb steps toward the pointer) or arrow keys. An empty
// range (min = max) keeps the value at min.
#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "engine/controls/controls.h"

namespace {

enum { KEY_DOWN = 28, KEY_LEFT = 29, KEY_RIGHT = 30, KEY_UP = 31 };
enum : uint32_t { LAYER_TRACK = 4, LAYER_THUMB = 5 };

// One is allocated at FRAME_MSG_CREATE and its pointer kept in the frame's param until
// FRAME_MSG_DESTROY deletes it. A notification can lead the owner to destroy the frame, so a
// handler must not touch the slider afterwards unless the frame is still valid.
struct CtlSlider {
  uint32_t       flags = 0;  // bit 0 dragging
  // Pointer minus thumb centre along the axis, taken at the press, so the thumb does not jump to
  // the pointer when a drag starts.
  float          grabOffset = 0;
  FrameId        frame = 0;
  CtlSliderRange range = {0, 0};
  // The value's only store, as 0..1 of the range. A drag leaves it between whole values; ValueOf
  // rounds it for readers.
  float          fraction = 0;
  float          target = 0;
  float          thumbWidth = 0, thumbHeight = 0;
  // How far the thumb can travel: the client size less the thumb, not below 0. Both stay 0 until
  // the first content build.
  float          trackX = 0, trackY = 0;
  bool           built = false;
};

CtlSlider* Instance(const FrameMsgHdr* hdr) { return reinterpret_cast<CtlSlider*>(*hdr->param); }

// Taken in 64 bits, since INT32_MIN..INT32_MAX spans 4294967295. Zero means an empty range, which
// callers check before dividing.
int64_t Span(const CtlSlider* s) { return (int64_t)s->range.max - s->range.min; }

// Rounds to the nearest whole value, halves away from zero: 0.25 of 0..10 is 2.5 and gives 3.
int32_t ValueOf(const CtlSlider* s, float fraction) {
  return (int32_t)(std::llround((double)fraction * (double)Span(s)) + s->range.min);
}

bool Vertical(FrameId frameId) { return FrameTestStyles(frameId, CTL_SLIDER_STYLE_VERTICAL) != 0; }

// The order of these floats matters: CTL_SLIDER_MSG_GET_LOOK fills the struct as an array of
// three.
struct Look {
  float track, thumbHeight, thumbWidth;
};

// Asked by message to the slider's own frame, so a subclassing proc can answer ahead of the
// defaults in CtlSliderProc.
Look AskLook(FrameId frameId) {
  Look look = {0, 0, 0};
  FrameSendMessage(frameId, CTL_SLIDER_MSG_GET_LOOK, &look, nullptr);
  return look;
}

float Clamp01(float f) { return f < 0 ? 0 : f > 1 ? 1 : f; }

float TrackLength(FrameId frameId, const CtlSlider* s) { return Vertical(frameId) ? s->trackY : s->trackX; }

float ThumbLength(FrameId frameId, const CtlSlider* s) {
  return Vertical(frameId) ? s->thumbHeight : s->thumbWidth;
}

float FractionAt(FrameId frameId, const CtlSlider* s, float c) {
  float track = TrackLength(frameId, s);
  // Also the case before the first build, when the track is still 0 and must not be divided by.
  if (!(track > 0))
    return 0;
  // The pointer is matched to the thumb's centre, hence the half thumb: at 50, with a track of 100
  // and a thumb of 8, this is (50 - 4) / 100 = 0.46.
  return Clamp01((c - ThumbLength(frameId, s) / 2) / track);
}

// The thumb's start along the axis, at its whole value.
float ThumbOffset(FrameId frameId, const CtlSlider* s) {
  if (!Span(s))
    return 0;
  // Going through the rounded value makes the thumb snap during a drag: 0.46 of 0..10 is value 5,
  // drawn at 50 on a track of 100.
  return (float)((double)(ValueOf(s, s->fraction) - s->range.min) / (double)Span(s)) * TrackLength(frameId, s);
}

MathRect ThumbRect(FrameId frameId, const CtlSlider* s, float width, float height) {
  float off = ThumbOffset(frameId, s);
  if (Vertical(frameId))
    return {width / 2 - s->thumbWidth / 2, off, width / 2 + s->thumbWidth / 2, off + s->thumbHeight};
  return {off, height / 2 - s->thumbHeight / 2, off + s->thumbWidth, height / 2 + s->thumbHeight / 2};
}

// False when the list is gone after the notification.
bool SetFraction(FrameId frameId, CtlSlider* s, float fraction, bool notify) {
  fraction = Span(s) ? Clamp01(fraction) : 0;
  if (fraction == s->fraction)
    return true;
  int32_t before = ValueOf(s, s->fraction);
  // Stored before the notification, so an owner that asks for the value while handling it gets the
  // new one.
  s->fraction = fraction;
  FrameInvalidateLayers(frameId, 1u << LAYER_THUMB);
  int32_t after = ValueOf(s, fraction);
  // Fractions that round to the same value are not notified: 0.46 to 0.48 of 0..10 stays 5.
  if (notify && after != before) {
    FrameNotify(frameId, CTL_SLIDER_NOTIFY_CHANGED, (uint32_t)after, nullptr);
    return FrameIsValid(frameId);
  }
  return true;
}

// One value toward the target; false when it would not get closer.
bool Step(FrameId frameId, CtlSlider* s, bool* alive) {
  *alive = true;
  if (!Span(s))
    return false;
  float unit = (float)(1.0 / (double)Span(s));
  float next = s->fraction + (s->target > s->fraction ? unit : -unit);
  // The distance must strictly shrink, which ends the stepping at the value nearest the target.
  // With 0..10 and target 0.84, a step from 0.8 to 0.9 would widen the gap from 0.04 to 0.06, so
  // the thumb stays at 0.8.
  if (!(std::fabs(s->target - next) < std::fabs(s->target - s->fraction)))
    return false;
  *alive = SetFraction(frameId, s, next, true);
  return true;
}

float Axis(FrameId frameId, const FramePoint& p) { return Vertical(frameId) ? p.y : p.x; }

}  // namespace

int CtlSliderProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frameId = hdr->frameId;
  // These messages are answered before the slider's pointer is read below, as there is none until
  // FRAME_MSG_CREATE has stored it.
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = CtlDefProc;
      return 1;
    case FRAME_MSG_CLASS_INIT:
    case FRAME_MSG_CLASS_SHUTDOWN:
      return 0;
    case FRAME_MSG_CREATE: {
      CtlSlider* s = new CtlSlider;
      s->frame = frameId;
      // The range is copied, so the creator may pass a local. With no parameter it stays 0..0.
      if (const CtlSliderRange* range =
              reinterpret_cast<const CtlSliderRange*>(static_cast<FrameCreateRecord*>(data)->createParam))
        s->range = *range;
      *hdr->param = reinterpret_cast<uintptr_t>(s);
      return 0;
    }
    case FRAME_MSG_DESTROY:
      delete Instance(hdr);
      *hdr->param = 0;
      return 0;
    default:
      break;
  }
  CtlSlider* s = Instance(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_ADD_RECT: {
      const FrameAddRectRecord* record = static_cast<const FrameAddRectRecord*>(data);
      if (record->force != CTL_SLIDER_RECT_TRACK && record->force != CTL_SLIDER_RECT_THUMB)
        break;
      // A disabled thumb takes the track's colour.
      uint32_t argb = record->force == CTL_SLIDER_RECT_TRACK ? 0xFFC8C8C8
                      : FrameIsEnabled(frameId)             ? 0xFF808080
                                                            : 0xFFC8C8C8;
      HGrMaterial sprite = GrBuildSpriteColored(&argb, 0x3E0, 0);
      FrameAddMaterial(frameId, record->rect, sprite, FramePoint{1, 1}, FramePoint{0, 0}, record->layer,
                       record->outModel);
      HandleClose(sprite);
      return 1;
    }
    case FRAME_MSG_BUILD_CONTENT: {
      const FrameBuildRecord* build = static_cast<const FrameBuildRecord*>(data);
      Look  look = AskLook(frameId);
      float W = build->clientWidth, H = build->clientHeight;
      // Kept for input as well as drawing: the mouse handlers work from the sizes of the last
      // build, whichever layers it asked for.
      s->thumbWidth = look.thumbWidth;
      s->thumbHeight = look.thumbHeight;
      s->trackX = W - look.thumbWidth > 0 ? W - look.thumbWidth : 0;
      s->trackY = H - look.thumbHeight > 0 ? H - look.thumbHeight : 0;
      s->built = true;
      if (build->layers & (1u << LAYER_THUMB))
        FrameAddRect(frameId, CTL_SLIDER_RECT_THUMB, 0, ThumbRect(frameId, s, W, H), LAYER_THUMB, nullptr);
      if (build->layers & (1u << LAYER_TRACK)) {
        MathRect track = Vertical(frameId) ? MathRect{W / 2 - look.track / 2, 0, W / 2 + look.track / 2, H}
                                           : MathRect{0, H / 2 - look.track / 2, W, H / 2 + look.track / 2};
        FrameAddRect(frameId, CTL_SLIDER_RECT_TRACK, 0, track, LAYER_TRACK, nullptr);
      }
      break;
    }
    case FRAME_MSG_KEY_DOWN: {
      uint32_t key = static_cast<const FrameKeyRecord*>(data)->key;
      if (key != KEY_DOWN && key != KEY_RIGHT && key != KEY_UP && key != KEY_LEFT)
        break;
      // An empty range has no unit to step by, but the key is still taken.
      if (Span(s)) {
        float unit = (float)(1.0 / (double)Span(s));
        SetFraction(frameId, s, s->fraction + ((key == KEY_DOWN || key == KEY_RIGHT) ? unit : -unit), true);
      }
      return 1;
    }
    case FRAME_MSG_MOUSE_DOWN: {
      const FrameMouseMsg* mouse = static_cast<const FrameMouseMsg*>(data);
      if (mouse->button != 0)
        break;
      // Sent before the value changes. The owner may destroy the slider here, hence the check that
      // follows.
      FrameNotify(frameId, CTL_SLIDER_NOTIFY_PRESSED, 0, nullptr);
      if (!FrameIsValid(frameId))
        return 1;
      // Track plus thumb gives back the client size of the last build, provided the client was at
      // least as large as the thumb.
      MathRect thumb = ThumbRect(frameId, s, s->trackX + s->thumbWidth, s->trackY + s->thumbHeight);
      float    p = Axis(frameId, FramePoint{mouse->x, mouse->y});
      if (mouse->x >= thumb.x0 && mouse->x < thumb.x1 && mouse->y >= thumb.y0 &&
          mouse->y < thumb.y1) {
        float centre = Vertical(frameId) ? (thumb.y0 + thumb.y1) / 2 : (thumb.x0 + thumb.x1) / 2;
        s->grabOffset = p - centre;
        s->flags |= 1;
        // Less the grab offset, the pointer is the thumb's centre, so the press alone leaves the
        // value as it was.
        if (!SetFraction(frameId, s, FractionAt(frameId, s, p - s->grabOffset), true))
          return 1;
      } else {
        s->target = FractionAt(frameId, s, p);
        bool alive;
        bool moved = Step(frameId, s, &alive);
        if (!alive)
          return 1;
        // A timer left from an earlier press never outlives this one.
        FrameKillTimer(frameId, 0);
        // The first repeat waits 0.25 s; the timer handler sets the later ones.
        if (moved)
          FrameSetTimer(frameId, 0, 0.25f);
      }
      break;
    }
    case FRAME_MSG_TIMER: {
      if (static_cast<const FrameTimerMsg*>(data)->timerId != 0)
        break;
      bool alive;
      bool moved = Step(frameId, s, &alive);
      if (!alive)
        return 1;
      // Each tick that moved sets the next, so a step that gets no closer ends the repeat. The
      // interval is 1 / span seconds, 0.1 s for 0..10.
      if (moved && Span(s))
        FrameSetTimer(frameId, 0, (float)(1.0 / (double)Span(s)));
      break;
    }
    case FRAME_MSG_MOUSE_MOVE: {
      const FrameMouseMsg* move = static_cast<const FrameMouseMsg*>(data);
      float                       p = Axis(frameId, FramePoint{move->x, move->y});
      if (s->flags & 1) {
        if (!SetFraction(frameId, s, FractionAt(frameId, s, p - s->grabOffset), true))
          return 1;
      } else if (move->buttonState & 1) {
        // While the track is held the pointer just moves the target; the thumb follows on the
        // timer's ticks.
        s->target = FractionAt(frameId, s, p);
      }
      break;
    }
    case FRAME_MSG_MOUSE_UP: {
      const FrameMouseMsg* mouse = static_cast<const FrameMouseMsg*>(data);
      if (mouse->button != 0)
        break;
      if (s->flags & 1) {
        // Snaps the stored fraction to its whole value, 0.46 of 0..10 becoming 0.5, so later key
        // steps start from there. No change is notified; the release notification carries the
        // value.
        int32_t value = ValueOf(s, FractionAt(frameId, s, Axis(frameId, FramePoint{mouse->x, mouse->y}) - s->grabOffset));
        SetFraction(frameId, s, Span(s) ? (float)((double)(value - s->range.min) / (double)Span(s)) : 0, false);
        s->flags &= ~1u;
      } else {
        FrameKillTimer(frameId, 0);
      }
      FrameNotify(frameId, CTL_SLIDER_NOTIFY_RELEASED, (uint32_t)ValueOf(s, s->fraction), nullptr);
      if (!FrameIsValid(frameId))
        return 1;
      break;
    }
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* measure = static_cast<FrameMeasureRecord*>(data);
      Look                look = AskLook(frameId);
      bool                vertical = Vertical(frameId);
      float               across = vertical ? (look.track > look.thumbWidth ? look.track : look.thumbWidth)
                                            : (look.track > look.thumbHeight ? look.track : look.thumbHeight);
      // Half the thickness for each value in the span: 0..10 at thickness 16 asks for 80, an empty
      // range for 0.
      float               along = (float)Span(s) * across * 0.5f;
      measure->size[0] = vertical ? across : along;
      measure->size[1] = vertical ? along : across;
      return 1;
    }
    case FRAME_MSG_TEXT_STYLE:
      FrameInvalidateLayout(frameId);
      break;
    case CTL_SLIDER_MSG_SET_RANGE: {
      const CtlSliderRange* range = static_cast<const CtlSliderRange*>(data);
      ASSERTMSG(range && range->max >= range->min, "range.max >= range.min");
      s->range = *range;
      // Otherwise the fraction is kept and the value moves in proportion: 5 of 0..10 becomes 10 of
      // 0..20, without a notification.
      if (!Span(s))
        s->fraction = 0;
      FrameInvalidateLayers(frameId, 1u << LAYER_THUMB);
      FrameInvalidateLayout(frameId);
      return 1;
    }
    case CTL_SLIDER_MSG_SET_VALUE: {
      // The number itself travels in the data pointer. Setting it is not notified, so an owner can
      // do so while handling a notification without starting a loop.
      int32_t value = (int32_t)(intptr_t)data;
      ASSERTMSG(value >= s->range.min, "value >= m_range.min");
      ASSERTMSG(value <= s->range.max, "value <= m_range.max");
      SetFraction(frameId, s, Span(s) ? (float)((double)(value - s->range.min) / (double)Span(s)) : 0, false);
      return 1;
    }
    case CTL_SLIDER_MSG_GET_VALUE:
      ASSERTMSG(result, "value");
      *static_cast<int32_t*>(result) = ValueOf(s, s->fraction);
      return 1;
    // Defaults in the order of Look: track, thumb height, thumb width.
    case CTL_SLIDER_MSG_GET_LOOK: {
      float* look = static_cast<float*>(data);
      look[0] = 4;
      look[1] = 16;
      look[2] = 8;
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
