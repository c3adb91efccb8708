// The re-authentication panel. Its button stays disabled while the box is
// open, and after a successful login until the owner replaces the panel.
#include "ov/ui/uireauth.h"

#include "base/rtl/err.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/uierror.h"

namespace {

enum : uint32_t {
  BUTTON_STYLES  = 0x324000,
  TEXT_STYLES    = 0x24000,
  TEXT_BUTTON    = 485,
  TEXT_EXPLAIN   = 484,
  BUTTON_PRESSED = 6,
};

// Allocated on create, reached through the frame's param and deleted on destroy.
struct Panel {
  FrameId frame;
};

// Places both children in proportion to the panel. At 1024 x 768 the text gets origin (128, 345.6)
// and size 768 x 384; a button 120 wide gets origin (452, 192), under the text because y grows
// upward.
void Arrange(FrameId panel, const FrameArrangeRecord* a) {
  const float W = a->clientWidth, H = a->clientHeight;
  FrameSetRectOrigin(FrameGetChild(panel, UI_REAUTH_CHILD_TEXT), FramePoint{0.125f * W, 0.45f * H},
                     FramePoint{0.75f * W, 0.5f * H});
  FrameId    button = FrameGetChild(panel, UI_REAUTH_CHILD_BUTTON);
  FramePoint size;
  // The button keeps its own measured size, which must be known before it can be centred.
  FrameMeasure(&size, button, FramePoint{W, H});
  FrameSetRectOrigin(button, FramePoint{(W - size.x) / 2, 0.25f * H}, size);
}

}  // namespace

int UiReauthPanelProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId panel = hdr->frameId;
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      // The param must still be empty, or the assignment below would lose an object already stored
      // there.
      ASSERTMSG(!*hdr->param, "!obj");
      *hdr->param = (uintptr_t) new Panel{panel};
      FrameCreate(panel, BUTTON_STYLES, UI_REAUTH_CHILD_BUTTON, UiCtlBtnProc, (uintptr_t)TextEncode(TEXT_BUTTON),
                  nullptr);
      FrameCreate(panel, TEXT_STYLES, UI_REAUTH_CHILD_TEXT, CtlTextProc, (uintptr_t)TextEncode(TEXT_EXPLAIN),
                  nullptr);
      return 0;
    case FRAME_MSG_DESTROY:
      ASSERTMSG(*hdr->param, "obj");
      delete reinterpret_cast<Panel*>(*hdr->param);
      *hdr->param = 0;
      return 0;
    case FRAME_MSG_CHILD_NOTIFY: {
      const FrameNotifyRecord* rec = static_cast<const FrameNotifyRecord*>(data);
      // Button press and cancelled box both arrive as 6 and are told apart by child code. A login
      // arrives as 7 and leaves here, which is what keeps the button disabled.
      if (rec->notifyId != BUTTON_PRESSED)
        break;
      // The box reports 6 when the dialog was cancelled, 7 after a login.
      if (rec->childCode == UI_REAUTH_CHILD_BUTTON) {
        // Disabled before the box opens, so a second press cannot create another box under the
        // same child code.
        FrameEnable(rec->childId, false);
        UiErrorCreateReauth(panel, UI_REAUTH_CHILD_BOX);
        return 1;
      }
      if (rec->childCode == UI_REAUTH_CHILD_BOX) {
        // The lookup gives 0 when there is no such child, and then there is nothing to enable.
        if (FrameId button = FrameGetChild(panel, UI_REAUTH_CHILD_BUTTON))
          FrameEnable(button, true);
        return 1;
      }
      break;
    }
    case FRAME_MSG_ARRANGE:
      Arrange(panel, static_cast<const FrameArrangeRecord*>(data));
      // The layout is complete here, so the message is not passed on.
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
