// The bundle button (GmBundleProc): while the player's character holds a
// bundle, a tip-framed button that asks the server to drop it (44). It
// fades in when a bundle is picked up and out when it is dropped.
#include "base/rtl/err.h"
#include "engine/controls/controls.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charequip.h"
#include "ov/char/cli/charrequest.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmbundle.h"
#include "ov/ui/game/gmwindows.h"

namespace {

constexpr int32_t  kChildButton = 0;
constexpr uint32_t kCaption     = 762;
constexpr float    kFadeSeconds = 0.15f;

// Allocated on create and freed on destroy; the frame's param word holds the only pointer to it in
// between. A bundle of 0 means that nothing is held.
struct CGmBundle {
  FrameId  frame;
  uint32_t bundle;
};

// Valid only between the create and destroy messages, while the param word is set.
CGmBundle* Obj(const FrameMsgHdr* hdr) {
  ASSERTMSG(*hdr->param, "ptr");
  return reinterpret_cast<CGmBundle*>(*hdr->param);
}

// The new item is stored before the button is looked up, so the held state stays right even when
// there is no button to fade.
void Apply(CGmBundle* b, uint32_t item) {
  const GmBundleStep step = GmBundleSet(b->bundle, item);
  b->bundle               = step.bundle;
  const FrameId button    = FrameGetChild(b->frame, kChildButton);
  if (!button || step.show == 0)
    return;
  // The button is enabled as the fade-in starts and disabled as the fade-out starts, not when the
  // fade ends.
  FrameEnable(button, step.show > 0);
  FrameFadeOpacity(button, step.show > 0 ? 0.0f : 1.0f, step.show > 0 ? 1.0f : 0.0f, kFadeSeconds, 0);
}

}  // namespace

// Only a change between nothing and something moves the button: 0 to 5 gives {5, 1}, 5 to 0 gives
// {0, -1}, and swapping 5 for 9 gives {9, 0}, a new bundle without a new fade.
GmBundleStep GmBundleSet(uint32_t held, uint32_t item) {
  if (!held && item)
    return {item, 1};
  if (held && !item)
    return {0, -1};
  return {item, 0};
}

int GmBundleProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      ASSERTMSG(!*hdr->param, "!*hdr.param");
      auto* b     = new CGmBundle{hdr->frameId, 0};
      *hdr->param = reinterpret_cast<uintptr_t>(b);
      FrameSetMouseFlags(hdr->frameId, 0, ~0u);
      if (FrameId button = FrameCreate(hdr->frameId, 0x20380, kChildButton, UiCtlTipBtnProc,
                                         reinterpret_cast<uintptr_t>(TextEncode(kCaption)), nullptr)) {
        // Starts disabled and invisible, the state from which Apply fades in.
        FrameEnable(button, false);
        FrameSetOpacity(button, 0);
      }
      // The character may already hold a bundle when the frame is made, and no message would
      // announce it then.
      const uint32_t controlled = CharCliAgentGetControlled();
      Apply(b, controlled ? CharCliGetHeldItem(controlled) : 0);
      FrameRegisterMessage(hdr->frameId, CHAR_UI_BUNDLE_HELD);
      FrameRegisterMessage(hdr->frameId, CHAR_UI_BUNDLE_DROPPED);
      break;
    }
    case FRAME_MSG_DESTROY:
      delete Obj(hdr);
      *hdr->param = 0;
      break;
    case CHAR_UI_BUNDLE_HELD: {
      const auto* m = static_cast<const CharCliBundleMsg*>(data);
      // Bundles of other agents are ignored. The test for a non-zero agent keeps an empty id from
      // matching when no agent is controlled.
      if (m && m->agent && m->agent == CharCliAgentGetControlled())
        Apply(Obj(hdr), m->item);
      break;
    }
    case CHAR_UI_BUNDLE_DROPPED: {
      const auto* w = static_cast<const uint32_t*>(data);
      CGmBundle*  b = Obj(hdr);
      if (w && w[0] && w[0] == CharCliAgentGetControlled() && b->bundle)
        Apply(b, 0);
      break;
    }
    case FRAME_MSG_MEASURE: {
      auto*      m    = static_cast<FrameMeasureRecord*>(data);
      FramePoint size = {0, 0};
      if (FrameId button = FrameGetChild(hdr->frameId, kChildButton))
        FrameMeasureUnbounded(&size, button);
      // Fills the available width but never gets narrower than the button: with 200 available and
      // a button of 80 the width is 200, with 50 available it is 80.
      m->size[0] = m->availWidth > size.x ? m->availWidth : size.x;
      m->size[1] = size.y;
      return 1;
    }
    case FRAME_MSG_CHILD_NOTIFY: {
      const auto* n = static_cast<const FrameNotifyRecord*>(data);
      if (n && n->childCode == kChildButton && n->notifyId == CTL_BTN_NOTIFY_CLICK) {
        // Only sends the request. The button stays until CHAR_UI_BUNDLE_DROPPED arrives.
        CharCliDropHeldBundle();
        return 1;
      }
      break;
    }
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
