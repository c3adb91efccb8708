// The progress bar: a current value against a maximum as a filled bar,
// with an optional text, that can run toward an end at a given speed.
// Percentages are computed in 64 bits; a maximum of 0 reads "0%".
#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/str.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctlcaption.h"

namespace {

// Keeps a value, a maximum and a text for one frame and redraws only the layers a change touches.
// Setter messages store the new state and send a rebuild message, which turns a part mask into
// invalidated layers; the next content build formats the text and sends the bar out as a draw
// message, which in turn sends the text. Since drawing goes through messages, a subclassed proc
// can answer them first. A running speed advances the value on elapsed-time messages until it
// reaches 0 or the maximum. Handlers may destroy the frame, so validity is tested before the state
// is used again.
enum : uint32_t { LAYER_BAR = 4, LAYER_TEXT = 6 };

struct CtlProgress {
  FrameId         frame = 0;
  uint32_t        current = 0;
  // Nothing clamps current to this: after a lower maximum arrives current can lie above it, so
  // DrawBar caps the fill and Run ends at once.
  uint32_t        max = 100;
  float           speed = 0;
  // Seconds not yet turned into steps, kept so that frames shorter than one step still add up.
  float           accumulator = 0;
  CtlCaption      coded;  // the display text keeps the last decode while the next one runs
  CArray<wchar_t> displayText{128};
};

CtlProgress* Instance(const FrameMsgHdr* hdr) { return reinterpret_cast<CtlProgress*>(*hdr->param); }

bool AutoText(FrameId frameId) { return FrameTestStyles(frameId, CTL_PROGRESS_AUTO_TEXT_STYLE_MASK) != 0; }

// Mask bits 1 and 2 mean the bar and bit 4 the text. An automatic text is made from the numbers,
// so it is redrawn with them (7); a text set by the owner is left alone (3).
void Rebuild(FrameId frameId) {
  CtlSendValue(frameId, CTL_PROGRESS_MSG_REBUILD, AutoText(frameId) ? 7 : 3);
}

void SetCurrent(FrameId frameId, CtlProgress* p, uint32_t value) {
  if (value == p->current)
    return;
  p->current = value;
  Rebuild(frameId);
}

// Copies the terminator too, so Ptr() can be used as a C string and an empty text has a count of
// 1, not 0.
void SetText(CArray<wchar_t>* out, const wchar_t* text) {
  out->SetCount(0);
  out->Add(StrLen(text) + 1, text);
}

void Build(FrameId frameId, CtlProgress* p, FrameBuildRecord* build) {
  uint32_t styles = FrameTestStyles(frameId, 0xFFFFFFFF);
  if (styles & CTL_PROGRESS_AUTO_TEXT_STYLE_MASK) {
    wchar_t text[64];
    if (styles & CTL_PROGRESS_STYLE_PERCENT) {
      // 3 of 7 gives 300 / 7 = 42, rounded down. A current far above the maximum can exceed 32
      // bits, hence the cap before the cast for %u.
      uint64_t percent = p->max ? (uint64_t)p->current * 100 / p->max : 0;
      StrPrintf(text, 64, L"%u%%", (unsigned)(percent > 0xFFFFFFFFu ? 0xFFFFFFFFu : percent));
    } else {
      StrPrintf(text, 64, L"%u / %u", p->current, p->max);
    }
    SetText(&p->displayText, text);
  }
  // The count is tested before the first character is read. Both no text and an empty text become
  // null, which DrawBar takes as nothing to draw.
  const wchar_t*      text = p->displayText.Count() && p->displayText[0] ? p->displayText.Ptr() : nullptr;
  CtlProgressDrawData draw = {build, p->current, p->max, text};
  FrameSendMessage(frameId, CTL_PROGRESS_MSG_DRAW_BAR, &draw, nullptr);
}

void DrawBar(FrameId frameId, const CtlProgressDrawData* draw) {
  const FrameBuildRecord* build = draw->build;
  MathRect                rect = build->clientRect;
  bool                    vertical = CtlProgressRectIsVertical(rect);
  if (build->layers & (1u << LAYER_BAR)) {
    double   fraction = draw->max ? (double)draw->current / draw->max : 0;
    if (fraction > 1)
      fraction = 1;
    // A vertical bar fills from the bottom up.
    MathRect fill = vertical ? MathRect{rect.x0, rect.y0, rect.x1, rect.y0 + (float)((rect.y1 - rect.y0) * fraction)}
                             : MathRect{rect.x0, rect.y0, rect.x0 + (float)((rect.x1 - rect.x0) * fraction), rect.y1};
    FrameAddRect(frameId, CTL_PROGRESS_RECT_FILL, 0, fill, LAYER_BAR, nullptr);
  }
  // Text needs a horizontal bar at least 0.85 of the font height tall: a font height of 20 needs
  // 17.
  if ((build->layers & (1u << LAYER_TEXT)) && !vertical && draw->text &&
      0.85f * FrameGetFontHeight(frameId) <= rect.y1 - rect.y0)
    FrameSendTextMessage(frameId, CTL_PROGRESS_MSG_DRAW_TEXT, draw->text, StrLen(draw->text), rect, 21, 16, 0,
                         nullptr, nullptr);
}

void Run(FrameId frameId, CtlProgress* p, float seconds) {
  if (p->speed == 0)
    return;
  if (p->current <= p->max) {
    float speed = std::fabs(p->speed);
    p->accumulator += seconds;
    // At speed 4 a tick of 0.3 s gives floor(1.2) = 1 step, which uses up 0.25 s and leaves 0.05 s
    // for the next tick.
    double n = std::floor((double)p->accumulator * speed);
    if (n < 1)
      return;
    p->accumulator -= (float)(n / speed);
    // Capped before the cast, as converting a double beyond the uint32_t range is undefined. The
    // steps are then limited to the distance left, so the unsigned value cannot wrap.
    uint32_t steps = n > 4294967295.0 ? 0xFFFFFFFFu : (uint32_t)n;
    if (p->speed > 0)
      p->current += steps < p->max - p->current ? steps : p->max - p->current;
    else
      p->current -= steps < p->current ? steps : p->current;
    Rebuild(frameId);
    if (!FrameIsValid(frameId))
      return;
    if (p->current != 0 && p->current != p->max)
      return;
  }
  // Cleared before the notification, so a new speed set by the handler survives, and p is not
  // touched after a handler that destroys the frame.
  p->speed = 0;
  FrameNotify(frameId, CTL_PROGRESS_NOTIFY_DONE, 0, nullptr);
}

}  // namespace

// A square counts as horizontal, since the height must be strictly greater.
bool CtlProgressRectIsVertical(const MathRect& rect) {
  ASSERTMSG(MathRectIsValid(rect), "MathRectIsValid(rect)");
  return rect.y1 - rect.y0 > rect.x1 - rect.x0;
}

// A quarter turn that maps (x, y) to (y, -x): {0, 0, 10, 40} becomes {0, -10, 40, 0}, now 40 wide
// and 10 high, with the old bottom edge at the left.
void CtlProgressRotateRect(MathRect* rect) {
  ASSERTMSG(rect, "rect");
  ASSERTMSG(CtlProgressRectIsVertical(*rect), "CtlProgressRectIsVertical(*rect)");
  *rect = {rect->y0, -rect->x1, rect->y1, -rect->x0};
}

int CtlProgressProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frameId = hdr->frameId;
  // These messages are settled before the instance is read, because it exists only between create
  // and destroy.
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = CtlDefProc;
      return 1;
    case FRAME_MSG_CLASS_INIT:
    case FRAME_MSG_CLASS_SHUTDOWN:
      return 0;
    case FRAME_MSG_CREATE: {
      CtlProgress* p = new CtlProgress;
      p->frame = frameId;
      *hdr->param = reinterpret_cast<uintptr_t>(p);
      FrameSetMouseFlags(frameId, 0, 0xFFFFFFFF);
      FrameRegisterMessage(frameId, FRAME_MSG_SCALE_CHANGED);
      return 0;
    }
    case FRAME_MSG_DESTROY:
      delete Instance(hdr);
      *hdr->param = 0;
      return 0;
    default:
      break;
  }
  CtlProgress* p = Instance(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_BUILD_CONTENT:
      Build(frameId, p, static_cast<FrameBuildRecord*>(data));
      if (!FrameIsValid(frameId))
        return 1;
      break;
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* measure = static_cast<FrameMeasureRecord*>(data);
      measure->size[0] = measure->availWidth;
      measure->size[1] = 1.5f * FrameGetFontHeight(frameId);
      return 1;
    }
    case FRAME_MSG_TEXT_STYLE:
      FrameInvalidate(frameId);
      // The measured height depends on the font, so a new text style needs a new layout as well as
      // a redraw.
      FrameInvalidateLayout(frameId);
      break;
    case FRAME_MSG_DECODED_TEXT: {
      const FrameDecodedText* decoded = static_cast<const FrameDecodedText*>(data);
      if (!p->coded.OnDecoded(decoded))
        break;
      SetText(&p->displayText, p->coded.Shown());
      FrameInvalidateLayers(frameId, 1u << LAYER_TEXT);
      break;
    }
    case FRAME_MSG_TIME_ELAPSED:
      Run(frameId, p, static_cast<const FrameElapsedRecord*>(data)->elapsed);
      if (!FrameIsValid(frameId))
        return 1;
      break;
    case FRAME_MSG_SCALE_CHANGED:
      if (p->coded.Redecode(frameId, 0) && !FrameIsValid(frameId))
        return 1;
      break;
    case CTL_PROGRESS_MSG_GET_CURRENT:
      ASSERTMSG(result, "curr");
      *static_cast<uint32_t*>(result) = p->current;
      return 1;
    case CTL_PROGRESS_MSG_GET_MAX:
      ASSERTMSG(result, "max");
      *static_cast<uint32_t*>(result) = p->max;
      return 1;
    case CTL_PROGRESS_MSG_SET_CURRENT:
      SetCurrent(frameId, p, (uint32_t)reinterpret_cast<uintptr_t>(data));
      return 1;
    case CTL_PROGRESS_MSG_SET_SPEED: {
      const float* speed = static_cast<const float*>(data);
      ASSERTMSG(speed, "incrementsPerSecond");
      if (*speed != p->speed) {
        p->speed = *speed;
        // Time gathered at the old speed must not count as steps at the new one. Sending the same
        // speed again keeps the remainder.
        p->accumulator = 0;
        FrameRegisterMessage(frameId, FRAME_MSG_TIME_ELAPSED);
      }
      return 1;
    }
    case CTL_PROGRESS_MSG_SET_MAX: {
      uint32_t max = (uint32_t)reinterpret_cast<uintptr_t>(data);
      if (max != p->max) {
        p->max = max;
        Rebuild(frameId);
      }
      return 1;
    }
    case CTL_PROGRESS_MSG_SET_PERCENT: {
      uint64_t percent = (uint32_t)reinterpret_cast<uintptr_t>(data);
      // Two 32-bit factors cannot overflow 64 bits. The division rounds down: 33 percent of 10 is
      // 3, which then reads as 30%. Above 100 percent the value passes the maximum.
      uint64_t value = percent * p->max / 100;
      SetCurrent(frameId, p, value > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)value);
      return 1;
    }
    case CTL_PROGRESS_MSG_SET_CODED: {
      // With an automatic text, Build would overwrite whatever is set here.
      ASSERTMSG(!AutoText(frameId), "!FrameTestStyles(m_frameId, CTL_PROGRESS_AUTO_TEXT_STYLE_MASK)");
      const wchar_t* coded = static_cast<const wchar_t*>(data);
      if (!coded) {
        if (p->coded.Stored() || p->displayText.Count()) {
          p->coded.Clear();
          p->displayText.SetCount(0);
          FrameInvalidateLayers(frameId, 1u << LAYER_TEXT);
        }
        return 1;
      }
      if (!p->coded.Equals(coded, true))
        p->coded.SetCoded(frameId, coded);
      return 1;
    }
    case CTL_PROGRESS_MSG_DRAW_TEXT: {
      const FrameTextMessage* text = static_cast<const FrameTextMessage*>(data);
      FrameTextRecord record = {text->text, text->length, text->rect, text->words[0], 0, text->words[1], nullptr,
                                nullptr};
      FrameAddText(frameId, record.text, record.length, record.rect, FRAME_TEXT_CENTER_H | FRAME_TEXT_CENTER_V |
                   FRAME_TEXT_SINGLE_LINE, FRAME_TEXT_STYLE_DEFAULT, 0, 0, nullptr, nullptr, LAYER_TEXT);
      break;
    }
    case CTL_PROGRESS_MSG_DRAW_BAR:
      DrawBar(frameId, static_cast<const CtlProgressDrawData*>(data));
      break;
    case CTL_PROGRESS_MSG_REBUILD: {
      uint32_t mask = (uint32_t)reinterpret_cast<uintptr_t>(data);
      // 7 gives both layers and 3 the bar alone; a mask without these bits invalidates nothing.
      uint32_t layers = ((mask & 3) ? 1u << LAYER_BAR : 0) | ((mask & 4) ? 1u << LAYER_TEXT : 0);
      if (layers)
        FrameInvalidateLayers(frameId, layers);
      return 1;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
