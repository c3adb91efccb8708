// The game edit box: the game UI edit box that gives up the keyboard focus
// once its owner has had the Enter, Escape or Tab notification, so that the
// game's keys work again at once.
#include "engine/controls/controls.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/controls/gmctlint.h"

namespace {
// The edit box whose notification asks for the focus to go once the message
// that caused it is done (the owner hears of it first).
FrameId s_dropAfter;
}  // namespace

uint32_t GmCtlEditFocusKeepBit(uint32_t notifyId) {
  switch (notifyId) {
    case CTL_EDIT_NOTIFY_ENTER:
      return 1;
    case CTL_EDIT_NOTIFY_ESCAPE:
      return 2;
    case CTL_EDIT_NOTIFY_TAB:
      return 4;
    default:
      return 0;
  }
}

void GmCtlEditKeepFocus(FrameId edit) {
  if (s_dropAfter == edit)
    s_dropAfter = 0;
}

int GmCtlEditProc(const FrameMsgHdr* hdr, void* data, void* result) {
  const FrameId frame = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = UiCtlEditProc;
      return 1;
    case FRAME_MSG_NOTIFY_SELF: {
      const FrameNotifyRecord* note = static_cast<const FrameNotifyRecord*>(data);
      if (frame && note && GmCtlEditDropsFocus(note->notifyId, 0))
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
