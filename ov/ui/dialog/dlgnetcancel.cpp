// The network-wait dialog: created hidden, so that quick answers never show
// it; shown after 3 seconds. Its button stays a notification to its creator.
#include "base/rtl/err.h"
#include "engine/controls/controls.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/text/text.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/dialog/uidlg.h"

namespace {

enum : uint32_t {
  ADDED_STYLES   = DLG_MSG_STYLE_KEEP_OPEN | DLG_MSG_STYLE_BTN_CANCEL | FRAME_STYLE_HIDDEN,
  STRING_CANCEL  = 24,
  STRING_WAITING = 342,
  TIMER_SHOW     = 0,
};

constexpr float kHiddenSeconds = 3.0f;

}  // namespace

int DlgNetCancelProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId frameId = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE: {
      FrameBaseQuery* query = static_cast<FrameBaseQuery*>(data);
      *query->styles |= ADDED_STYLES;
      *query->baseProc = UiCtlMsgDlgProc;
      return 1;
    }
    case FRAME_MSG_CREATE:
      FrameSendMessage(frameId, DLG_MSG_MSG_SET_CANCEL_TEXT, const_cast<wchar_t*>(TextEncode(STRING_CANCEL)), nullptr);
      FrameSetTimer(frameId, TIMER_SHOW, kHiddenSeconds);
      FrameSubclass(frameId, UiCtlDlgProc, 0);
      // The class parameter is not used again: the subclass may have moved it.
      return 0;
    case FRAME_MSG_CREATED: {
      // The message dialog passes its text to its view only once it has
      // finished its own creation.
      int rc = FrameCallNextProc(hdr, data, result);
      if (FrameIsValid(frameId))
        FrameSendMessage(frameId, DLG_MSG_MSG_SET_TEXT, const_cast<wchar_t*>(TextEncode(STRING_WAITING)), nullptr);
      return rc;
    }
    case FRAME_MSG_TIMER:
      ASSERTMSG(static_cast<const FrameTimerMsg*>(data)->timerId == TIMER_SHOW,
                "((FrameMsgTimer const *)msg)->code == 0");
      FrameShow(frameId, true);
      FrameSetFocus(frameId);
      if (!FrameIsValid(frameId))
        return 1;
      break;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
