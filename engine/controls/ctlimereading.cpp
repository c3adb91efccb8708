// The input-method reading window: up to twenty reading strings in a row
// or a column, the selected one marked.
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctlint.h"
#include "engine/text/text.h"

namespace {

// Lays out and draws up to twenty reading strings, in a row or a column. Show copies a record into
// the state and invalidates both drawing and layout; Measure and Build then walk the same strings.
// Those two must agree on the gaps, 3 between strings in a row and 2 between rows, or the text
// would not fit the measured size. Build sends each string as a draw message to its own frame, and
// the proc answers it by adding the text.
constexpr uint32_t kMost = 20;

struct CtlImeReading {
  explicit CtlImeReading(FrameId id) : frame(id) {}
  FrameId         frame;
  bool            horizontal = false;
  // Number of entries in strings that are valid, at most kMost.
  uint32_t        count = 0;
  // Index of the marked row. A value that matches no index below count marks nothing.
  int32_t         selected = -1;
  CArray<wchar_t> strings[kMost];
};

CtlImeReading* Instance(const FrameMsgHdr* hdr) {
  return hdr->param ? reinterpret_cast<CtlImeReading*>(*hdr->param) : nullptr;
}

FramePoint StringSize(const CtlImeReading* reading, uint32_t i) {
  // The huge rectangle keeps the limits from affecting the text's natural size.
  MathRect rect = {0, 0, 1e6f, 1e6f};
  return FrameMeasureText(reading->frame, reading->strings[i].Ptr(), FRAME_TEXT_LENGTH_ZERO_TERMINATED, rect,
                          FRAME_TEXT_SINGLE_LINE, FRAME_TEXT_STYLE_DEFAULT, 0, nullptr);
}

void Measure(const CtlImeReading* reading, FrameMeasureRecord* measure) {
  float fontHeight = FrameGetFontHeight(reading->frame);
  float width = 0, height = 0;
  if (reading->horizontal) {
    height = fontHeight;
    for (uint32_t i = 0; i < reading->count; ++i) {
      FramePoint size = StringSize(reading, i);
      // The gap goes before every string but the first: widths 1, 2 and 1 give 4 plus two gaps of
      // 3.
      width += size.x + (i ? 3 : 0);
      height = size.y > height ? size.y : height;
    }
  } else {
    // A short column is as tall as four rows.
    width = fontHeight;
    for (uint32_t i = 0; i < reading->count; ++i) {
      FramePoint size = StringSize(reading, i);
      width = size.x > width ? size.x : width;
      height += size.y;
    }
    uint32_t rows = reading->count > 4 ? reading->count : 4;
    // Adds a font height for each missing row and 2 for each gap, counting the empty rows too. Two
    // strings of height h give 2h + 2h + 6; five give 5h + 8. With no strings the result is still
    // 4h + 6.
    height += (float)(rows - reading->count) * fontHeight + 2 * (float)(rows - 1);
  }
  measure->size[0] = width;
  measure->size[1] = height;
}

void Build(CtlImeReading* reading, const FrameBuildRecord* build) {
  FrameId frameId = reading->frame;
  // y grows upwards: top is the upper edge of the next string, and a column moves it down from the
  // client height.
  float   x = 0, top = build->clientHeight;
  for (uint32_t i = 0; i < reading->count; ++i) {
    FramePoint size = StringSize(reading, i);
    MathRect   rect = reading->horizontal ? MathRect{x, top - size.y, x + size.x, top}
                                          : MathRect{0, top - size.y, build->clientWidth, top};
    // Only a column marks its selection, and the mark spans the full client width.
    if (!reading->horizontal && (int32_t)i == reading->selected && (build->layers & (1u << 4)))
      FrameAddRect(frameId, 1, 0, rect, 4, nullptr);
    if (build->layers & CTLTEXT_LAYER_MASK) {
      // Going through a message lets another proc on the frame draw the text its own way. The
      // stored count includes the terminator, so one is taken off for the length.
      FrameSendTextMessage(frameId, CTL_IMEREADING_MSG_DRAW_TEXT, reading->strings[i].Ptr(),
                           reading->strings[i].Count() - 1, rect, FRAME_TEXT_SINGLE_LINE, 0, 0, nullptr, nullptr);
      // A handler may have closed the frame, and the state with it, so the loop must not read
      // another string.
      if (!FrameIsValid(frameId))
        return;
    }
    if (reading->horizontal)
      x += size.x + 3;
    else
      top -= size.y + 2;
  }
}

void Show(CtlImeReading* reading, const FrameImeReadingRecord* rec) {
  reading->horizontal = rec->header[0] != 0;
  uint32_t count = rec->header[1];
  if (count > kMost)
    LogMsg(2, "Edit: %u reading strings, the first %u shown", count, kMost);
  // The request is cut to the array's size. The returned count is what gets stored, as the data
  // may hold fewer strings than the header says.
  reading->count = CtlImeStrings(rec->data, rec->header[3], count < kMost ? count : kMost, reading->strings);
  reading->selected = (int32_t)rec->header[2];
  FrameInvalidate(reading->frame);
  FrameInvalidateLayout(reading->frame);
}

}  // namespace

int CtlImeReadingProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId        frameId = hdr->frameId;
  CtlImeReading* reading = Instance(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = CtlDefProc;
      return 1;
    case FRAME_MSG_CREATE:
      ASSERTMSG(!reading, "!obj");
      *hdr->param = reinterpret_cast<uintptr_t>(new CtlImeReading(frameId));
      break;
    case FRAME_MSG_DESTROY:
      delete reading;
      *hdr->param = 0;
      break;
    case FRAME_MSG_ADD_RECT: {
      const FrameAddRectRecord* record = static_cast<const FrameAddRectRecord*>(data);
      // Values 0 and 1 get a fill here; the message goes on to the next proc in every case.
      if (record->force <= 1)
        CtlAddSolid(frameId, record->rect, record->force ? 0xC8C83232 : 0x80000000, record->layer,
                    record->outModel);
      break;
    }
    case FRAME_MSG_GET_INSETS:
      ASSERTMSG(result, "clientBorder");
      *static_cast<MathRect*>(result) = {3, 2, 3, 2};
      return 1;
    case FRAME_MSG_TEXT_STYLE:
      // A new text style can change the font height and string widths, so the size must be found
      // again as well as the drawing.
      FrameInvalidate(frameId);
      FrameInvalidateLayout(frameId);
      break;
    case CTL_IMEREADING_MSG_DRAW_TEXT: {
      const FrameTextMessage* text = static_cast<const FrameTextMessage*>(data);
      FrameAddText(frameId, text->text, text->length, text->rect, text->words[0], FRAME_TEXT_STYLE_DEFAULT, 0,
                   0xFFFFFFFF, nullptr, nullptr, CTLTEXT_LAYER);
      return 1;
    }
    default:
      if (!reading)
        break;
      switch (hdr->msgId) {
        case FRAME_MSG_BUILD_CONTENT:
          Build(reading, static_cast<const FrameBuildRecord*>(data));
          // Build may return because the frame is gone; the message then stops here.
          if (!FrameIsValid(frameId))
            return 1;
          break;
        case FRAME_MSG_MEASURE:
          Measure(reading, static_cast<FrameMeasureRecord*>(data));
          return 1;
        case CTL_IMEREADING_MSG_SHOW:
          Show(reading, static_cast<const FrameImeReadingRecord*>(data));
          return 1;
        default:
          break;
      }
  }
  return FrameCallNextProc(hdr, data, result);
}
