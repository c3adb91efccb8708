// The keep-or-revert countdown: the dialog's text shows the seconds left,
// one tick a second; when none are left it answers as its revert button.
#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/text/text.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/dialog/uidlg.h"

namespace {

enum : uint32_t {
  ADDED_STYLES     = DLG_MSG_STYLE_BTN_YES | DLG_MSG_STYLE_BTN_NO,
  STRING_COUNTDOWN = 1416,
};

struct TimeoutProp {
  wchar_t* text;     // the create text, coded
  uint32_t timerId;  // the pending tick's id while `ticking`
  bool     ticking;
  bool     answered;
};

// Made on the first message that has a class parameter.
TimeoutProp* Prop(const FrameMsgHdr* hdr) {
  if (!hdr->param)
    return nullptr;
  if (!*hdr->param)
    *hdr->param = reinterpret_cast<uintptr_t>(ALLOCZERO(sizeof(TimeoutProp)));
  return reinterpret_cast<TimeoutProp*>(*hdr->param);
}

bool IsAnswer(uint32_t notifyId) {
  return notifyId == DLG_MSG_NOTIFY_CANCEL || notifyId == DLG_MSG_NOTIFY_NO || notifyId == DLG_MSG_NOTIFY_OK ||
         notifyId == DLG_MSG_NOTIFY_YES;
}

void Tick(FrameId frameId, TimeoutProp* prop, const FrameTimerMsg* timer) {
  prop->ticking = false;
  if (prop->answered)
    return;
  uint32_t shown = timer->timerId;
  float    passed = std::floor(timer->elapsed + 0.5f);
  uint32_t remaining = !(passed < (float)shown) ? 0 : shown - (passed > 0 ? (uint32_t)passed : 0);
  const wchar_t* text = TextEncodeF(STRING_COUNTDOWN, TEXT_PARAM_SEG1, prop->text ? prop->text : TextEncode(0),
                                    TEXT_PARAM_NUM1, remaining, 0);
  FrameSendMessage(frameId, DLG_MSG_MSG_SET_TEXT, const_cast<wchar_t*>(text), nullptr);
  if (!FrameIsValid(frameId) || prop->answered)
    return;
  if (remaining) {
    FrameSetTimer(frameId, remaining, 1.0f);
    prop->timerId = remaining;
    prop->ticking = true;
    return;
  }
  FrameNotify(frameId, DLG_MSG_NOTIFY_NO, 0, nullptr);
  if (FrameIsValid(frameId))
    FrameDestroy(frameId);
}

}  // namespace

int DlgTimeoutProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE: {
      FrameBaseQuery* query = static_cast<FrameBaseQuery*>(data);
      *query->styles |= ADDED_STYLES;
      *query->baseProc = UiCtlMsgDlgProc;
      return 1;
    }
    case FRAME_MSG_CREATE: {
      TimeoutProp* prop = Prop(hdr);
      ASSERTMSG(prop, "prop");
      const wchar_t* coded = reinterpret_cast<const wchar_t*>(static_cast<FrameCreateRecord*>(data)->createParam);
      prop->text = coded ? StrDup(coded) : nullptr;
      break;
    }
    case FRAME_MSG_TIMER: {
      // The property is the dialog's until its destruction: valid as long
      // as the frame is.
      TimeoutProp* prop = Prop(hdr);
      ASSERTMSG(prop, "prop");
      Tick(frameId, prop, static_cast<const FrameTimerMsg*>(data));
      return 1;
    }
    case FRAME_MSG_NOTIFY_SELF: {
      // Every answer passes here first: the first one ends the count, a
      // later one (a button pressed while the parent handles the first) is
      // kept from the parent.
      const FrameNotifyRecord* notify = static_cast<const FrameNotifyRecord*>(data);
      TimeoutProp*             prop = Prop(hdr);
      if (prop && IsAnswer(notify->notifyId)) {
        if (prop->answered) {
          if (result)
            *static_cast<uint32_t*>(result) = 1;
          return 1;
        }
        prop->answered = true;
        if (prop->ticking)
          FrameKillTimer(frameId, prop->timerId);
        prop->ticking = false;
      }
      break;
    }
    case FRAME_MSG_DESTROY: {
      int          rc = FrameCallNextProc(hdr, data, result);
      TimeoutProp* prop = hdr->param ? reinterpret_cast<TimeoutProp*>(*hdr->param) : nullptr;
      ASSERTMSG(prop, "prop");
      MemFree(prop->text);
      MemFree(prop);
      *hdr->param = 0;
      return rc;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

void DlgTimeoutStart(FrameId dialog, uint32_t seconds) { FrameSetTimer(dialog, seconds, 0.0f); }
