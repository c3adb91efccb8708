// The four progress skins under random streams of their control messages
// (skins, team colours of any value, caps, arrow counts to INT_MIN,
// colours, flashes, pulses), values and maximums, speeds, opacities,
// rectangles from empty to very wide or tall, and elapsed times from
// negative to long, with content rebuilt between; and fill strips over
// random rectangles and values. Nothing may assert or leak.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlprogress.h"

void IFrameBroadcast(uint32_t msgId, void* data, void* result);

namespace {

FrameId Parent() {
  static FrameId s_parent = [] {
    GrDouble::Reset();
    FrameInit(GrDouble::Device());
    FrameOnSizeEvent(1920, 1080);
    FrameId parent = FrameCreate(0, 0, 0, nullptr, 0, nullptr);
    FrameSetRectOrigin(parent, FramePoint{0, 0}, FramePoint{800, 600});
    // The frame system's art cache lives until its shutdown.
    atexit([] { FrameShutdown(); });
    return parent;
  }();
  return s_parent;
}

const FrameProc kSkins[4] = {UiCtlProgressActionProc, UiCtlProgressStatProc, UiCtlProgressBorderProc,
                             UiCtlProgressFlashProc};
const uint32_t  kStyles[4] = {0, (uint32_t)CTL_PROGRESS_STYLE_FRACTION | UI_CTL_PROGRESS_STAT_STYLE_TEXT_ALWAYS,
                              UI_CTL_PROGRESS_STAT_STYLE_WIDE_FRAME | (uint32_t)CTL_PROGRESS_STYLE_PERCENT,
                              UI_CTL_PROGRESS_STAT_STYLE_DIMMED};

struct Reader {
  const uint8_t* data;
  size_t         size, at = 0;
  uint32_t Byte() { return at < size ? data[at++] : 0; }
  uint32_t Word() {
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i)
      w = w << 8 | Byte();
    return w;
  }
  // Finite floats over a wide range, with the interesting ones often.
  float Float(float scale) {
    static const float kSpecial[] = {0, 1, -1, 0.5f, 1e-30f, 3e4f};
    uint32_t b = Byte();
    if (b < 48)
      return kSpecial[b % 6] * (b & 8 ? -1 : 1);
    return ((float)(int32_t)Word() / 2147483648.0f) * scale;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader  in = {data, size};
  FrameId parent = Parent();
  FrameId bars[4];
  for (int i = 0; i < 4; ++i) {
    bars[i] = FrameCreate(parent, kStyles[in.Byte() & 3], i + 1, kSkins[i], 0, nullptr);
    FrameSetRectOrigin(bars[i], FramePoint{5, 5}, FramePoint{std::fabs(in.Float(400)), std::fabs(in.Float(40))});
  }
  for (int steps = 0; steps < 64 && in.at < size; ++steps) {
    uint32_t op  = in.Byte();
    FrameId  bar = bars[op & 3];
    switch ((op >> 2) % 10) {
      case 0: {  // a skin message with any value the skin accepts
        uint32_t msg   = 80 + in.Byte() % 6;
        uint32_t value = in.Word();
        if ((op & 3) == 0 && msg == UI_CTL_PROGRESS_ACTION_MSG_SET_SKIN)
          value %= UI_CTL_PROGRESS_ACTION_SKINS + 1;
        if ((op & 3) == 1 && msg == UI_CTL_PROGRESS_STAT_MSG_SET_SKIN)
          value %= UI_CTL_PROGRESS_STAT_SKINS + 1;
        if ((op & 3) == 2 && msg <= UI_CTL_PROGRESS_BORDER_MSG_SET_FILL_COLOR && !value)
          value = 0xFF00FF00;
        FrameSendMessage(bar, msg, (void*)(uintptr_t)value, nullptr);
        break;
      }
      case 1:
        CtlSendValue(bar, CTL_PROGRESS_MSG_SET_CURRENT, in.Word());
        break;
      case 2:
        CtlSendValue(bar, CTL_PROGRESS_MSG_SET_MAX, in.Byte() & 1 ? in.Byte() : in.Word());
        break;
      case 3: {
        float speed = in.Float(1e6f);
        FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_SPEED, &speed, nullptr);
        break;
      }
      case 4: {
        FrameElapsedRecord record;
        record.elapsed = record.rawElapsed = in.Byte() & 1 ? in.Float(1) : in.Float(20);
        IFrameBroadcast(FRAME_MSG_TIME_ELAPSED, &record, nullptr);
        break;
      }
      case 5:
        FrameSetRectOrigin(bar, FramePoint{in.Float(100), in.Float(100)},
                           FramePoint{std::fabs(in.Float(2000)), std::fabs(in.Float(2000))});
        break;
      case 6:
        FrameSetOpacity(bar, (float)in.Byte() / 255);
        break;
      case 7: {  // destroyed and made again, another style
        FrameDestroy(bar);
        bars[op & 3] = FrameCreate(parent, kStyles[in.Byte() & 3], (op & 3) + 1, kSkins[op & 3], 0, nullptr);
        FrameSetRectOrigin(bars[op & 3], FramePoint{5, 5}, FramePoint{std::fabs(in.Float(300)), std::fabs(in.Float(300))});
        break;
      }
      case 8: {  // fill strips directly
        MathRect r = {in.Float(1e4f), in.Float(1e4f), in.Float(1e4f), in.Float(1e4f)};
        uint32_t current = in.Word(), maximum = in.Byte() & 1 ? in.Byte() : in.Word();
        const UiCtlFillSource* source = UiCtlProgressStatFill(in.Byte() % 19);
        HGrModel model = UiCtlProgressFillOrPlaceholder(r, source, current, maximum);
        HandleRelease(model);
        const UiCtlFillSource* action = UiCtlProgressActionFill(in.Byte() % 5);
        if (action && action->material)
          HandleRelease(UiCtlProgressBuildFill(r, *action, current, maximum));
        break;
      }
      default:
        FrameLayoutPass();
        IFrame::ContentStep(0.02f);
        break;
    }
  }
  FrameLayoutPass();
  IFrame::ContentStep(0.02f);
  for (FrameId bar : bars)
    FrameDestroy(bar);
  IFrame::ContentStep(0.02f);
  return 0;
}
