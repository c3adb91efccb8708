// The clock: local or server time by the clock preference, every second.
#include "base/os/ostime.h"
#include "base/rtl/time.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctllayout.h"
#include "engine/frame/frame.h"
#include "ov/const/const.h"
#include "ov/mission/missioncli.h"
#include "ov/pref/pref.h"
#include "ov/ui/uidownload.h"

namespace {

enum : uint32_t {
  TIMER_REFRESH     = 0,
  CLOCK_TEXT_STYLE  = 11,
  CLOCK_TEXT_EFFECT = 24,
  CLOCK_TEXT_STYLES = CTLTEXT_STYLE_LAYOUT_1 | CTLTEXT_STYLE_LAYOUT_4 | CTLTEXT_STYLE_ONE_LINE,
  CLOCK_MARGINS     = MARGINS_CENTER | FILL_H | FILL_V,
};

// Adds no state of its own; the base holds the frame id and the layout used below.
struct CStClock : CCtlInstance {
  using CCtlInstance::CCtlInstance;
};

// Each run arms the timer for the next one, before any early return, so the clock keeps ticking
// even while it is hidden.
void ClockRefresh(CStClock* clock) {
  FrameId frameId = clock->m_frameId;
  FrameSetTimer(frameId, TIMER_REFRESH, 1);
  uint32_t mode = PrefGetValue(PREF_VALUE_CLOCK_MODE);
  uint64_t time = 0;
  uint32_t flags = 0;
  bool     shown = false;
  // Only the source that the mode names is read, the other time being passed as 0. With any other
  // mode shown stays false and the text is hidden.
  if (mode == UI_CLOCK_LOCAL || mode == UI_CLOCK_SERVER)
    shown = UiStClockChoose(mode, OsTimeGetLocaleFormat(), mode == UI_CLOCK_LOCAL ? TimeGetFileTime() : 0,
                            mode == UI_CLOCK_SERVER ? MissionCliGetServerTime() : 0, &time, &flags);
  FrameId text = FrameGetChild(frameId, 0);
  if (!text)
    return;
  // Showing a frame can lead to its removal, so both ids are checked again before the text is set.
  FrameShow(text, shown);
  if (!FrameIsValid(frameId) || !shown || !FrameIsValid(text))
    return;
  CtlTextSetCodedText(text, ConstTimeFormatClock(time, flags));
}

}  // namespace

int UiStClockProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      // Stored before the child is created, so that the instance is in place if that leads back
      // into this procedure.
      CStClock* clock = new CStClock(frameId);
      *hdr->param = reinterpret_cast<uintptr_t>(clock);
      FrameId text = FrameCreate(frameId, CLOCK_TEXT_STYLES, 0, CtlTextProc, 0, nullptr);
      // If the frame has gone, the destroy case has already deleted the clock, so it must not be
      // touched again.
      if (!FrameIsValid(frameId))
        return 0;
      if (text) {
        FrameSetTextStyle(text, CLOCK_TEXT_STYLE);
        CtlSendValue(text, CTLTEXT_MSG_SET_EFFECTS, CLOCK_TEXT_EFFECT);
        if (!FrameIsValid(frameId))
          return 0;
      }
      FrameSetMouseFlags(frameId, 0, 0xFFFFFFFF);
      FrameRegisterMessage(frameId, PREF_MSG_VALUE);
      FrameRegisterMessage(frameId, FRAME_MSG_TIME_ELAPSED);
      FrameSetTimer(frameId, TIMER_REFRESH, 1);
      clock->BuildLayout(&clock->m_layout);
      break;
    }
    case FRAME_MSG_DESTROY:
      delete static_cast<CStClock*>(CtlInstanceGet(hdr));
      *hdr->param = 0;
      break;
    case FRAME_MSG_ARRANGE:
      UiStatusArrangeChild(frameId, data, CLOCK_MARGINS);
      break;
    case FRAME_MSG_MEASURE:
      return UiStatusMeasure(hdr, data, result, nullptr);
    case FRAME_MSG_TIMER:
      if (static_cast<const FrameTimerMsg*>(data)->timerId == TIMER_REFRESH) {
        ClockRefresh(static_cast<CStClock*>(CtlInstanceGet(hdr)));
        // A frame lost during the refresh must not be handed to the next procedure.
        if (!FrameIsValid(frameId))
          return 0;
      }
      break;
    case PREF_MSG_VALUE:
      if (static_cast<const PrefValueMsg*>(data)->id == PREF_VALUE_CLOCK_MODE) {
        // Replaces the pending tick with an immediate one, so a new clock mode shows without
        // waiting out the second; ClockRefresh then returns to the interval of 1.
        FrameKillTimer(frameId, TIMER_REFRESH);
        FrameSetTimer(frameId, TIMER_REFRESH, 0);
      }
      return 0;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
