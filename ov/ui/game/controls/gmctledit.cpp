// The game edit box: the game UI edit box that gives up the keyboard focus
// once its owner has had the Enter, Escape or Tab notification, so that the
// game's keys work again at once.
#include "engine/controls/controls.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/controls/gmctl.h"

namespace {
// The edit box whose notification asks for the focus to go once the message
// that caused it is done (the owner hears of it first).
FrameId s_dropAfter;
}  // namespace

int GmCtlEditProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId frame = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = UiCtlEditProc;
      return 1;
    case FRAME_MSG_NOTIFY_SELF: {
      const FrameNotifyRecord* note = static_cast<const FrameNotifyRecord*>(data);
      if (frame && note && note->notifyId >= CTL_EDIT_NOTIFY_ENTER && note->notifyId <= CTL_EDIT_NOTIFY_TAB &&
          !FrameTestStyles(frame, GM_CTL_EDIT_STYLE_KEEP_FOCUS))
        s_dropAfter = frame;
      return FrameCallNextProc(hdr, data, result);
    }
    default:
      break;
  }
  int rc = FrameCallNextProc(hdr, data, result);
  if (frame && s_dropAfter == frame) {
    s_dropAfter = 0;
    // The owner may have closed the box or moved the focus meanwhile.
    if (FrameIsValid(frame) && FrameGetFocus() == frame)
      FrameSetFocus(0);
  }
  return rc;
}
