// The chat window's state button (its image shows collapsed or open) and its
// tab control (the tab buttons drawn with the chat's own art).
#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "engine/controls/controls.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmchatint.h"
#include "ov/ui/game/gmchatwnd.h"

namespace {

// Frame procedures add the chat's art on top of what the next procedure has built, and the page
// procedure installs GmChatTabButtonProc for its tabs. The button and page procedures each keep a
// small object in the slot behind hdr->param, made on create and deleted on destroy. The chat
// window sends both of them its display state as a number, and a changed number makes the frame
// redraw.
enum : uint32_t {
  ART_STATE_BUTTON = 143014,  // two 40 x 32 images on 64 x 64
  ART_TAB_BUTTON = 134756,    // 32 x 32, drawn as a 3 x 3 grid
  LAYER_BUTTON_IMAGE = 5,
  // Bit 5 of the build record's layer mask, matching LAYER_BUTTON_IMAGE: 1 << 5 is 0x20, so the
  // two constants must change together.
  LAYER_MASK_BUTTON_IMAGE = 0x20,
  LAYER_MASK_TAB = 1,
};

struct BtnObj {
  FrameId         frame = 0;
  uint32_t        state = CHAT_STATE_NONE;
  HFrameImageList images = nullptr;
};

struct PageObj {
  FrameId  frame = 0;
  uint32_t state = CHAT_STATE_NONE;
};

// The state travels in the pointer value itself, so data is cast and not followed. An equal state
// returns false without a redraw.
bool SetState(uint32_t* field, FrameId frame, const void* data) {
  const uint32_t state = (uint32_t)(uintptr_t)data;
  if (*field == state)
    return false;
  *field = state;
  FrameInvalidate(frame);
  return true;
}

}  // namespace

int GmChatBtnProc(const FrameMsgHdr* hdr, void* data, void* result) {
  BtnObj* b = hdr->param ? reinterpret_cast<BtnObj*>(*hdr->param) : nullptr;
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = UiCtlBtnProc;
      return 1;
    case FRAME_MSG_CREATE: {
      ASSERTMSG(!b, "!obj");
      b = new BtnObj;
      b->frame = hdr->frameId;
      wchar_t name[3];
      FileIdToName(ART_STATE_BUTTON, name);
      b->images = FrameImageListCreateFromArt(2, 7, 18, GrDims{40, 32}, GrDims{64, 64}, name, 2);
      *hdr->param = reinterpret_cast<uintptr_t>(b);
      return 0;
    }
    case FRAME_MSG_DESTROY:
      // The image list is released before the object that holds its handle, and the slot is then
      // cleared so that a later message finds null.
      if (b) {
        if (b->images)
          HandleRelease(b->images);
        delete b;
      }
      *hdr->param = 0;
      return 0;
    case FRAME_MSG_ADD_RECT:
    case FRAME_MSG_GET_INSETS:
      return 1;
    case FRAME_MSG_BUILD_CONTENT: {
      // The next procedure builds first and the image is added after it. Until a state message
      // arrives the state is CHAT_STATE_NONE and no image is added.
      const int                rc = FrameCallNextProc(hdr, data, result);
      const FrameBuildRecord* build = static_cast<const FrameBuildRecord*>(data);
      if (b && b->images && b->state != CHAT_STATE_NONE && FrameIsValid(hdr->frameId) &&
          (build->layers & LAYER_MASK_BUTTON_IMAGE))
        FrameAddImageListImage(hdr->frameId, build->clientRect, b->images,
                               b->state == CHAT_STATE_COLLAPSED ? 0 : 1, LAYER_BUTTON_IMAGE, nullptr);
      return rc;
    }
    case GM_CHAT_BTN_MSG_SET_STATE:
      if (b)
        SetState(&b->state, hdr->frameId, data);
      return 1;
    default:
      return FrameCallNextProc(hdr, data, result);
  }
}

int GmChatPageProc(const FrameMsgHdr* hdr, void* data, void* result) {
  PageObj* p = hdr->param ? reinterpret_cast<PageObj*>(*hdr->param) : nullptr;
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = UiCtlPageProc;
      return 1;
    case FRAME_MSG_CREATE:
      ASSERTMSG(!p, "!obj");
      p = new PageObj;
      p->frame = hdr->frameId;
      *hdr->param = reinterpret_cast<uintptr_t>(p);
      FrameSetMouseFlags(hdr->frameId, 0, ~0u);
      return 0;
    case FRAME_MSG_DESTROY:
      delete p;
      *hdr->param = 0;
      return 0;
    case CTL_PAGE_MSG_GET_METRICS: {
      // The next procedure fills the metrics first; set before this call, the tab procedure could
      // be overwritten by it.
      const int rc = FrameCallNextProc(hdr, data, result);
      if (result)
        static_cast<CtlPageMetrics*>(result)->tabProc = GmChatTabButtonProc;
      return rc;
    }
    case GM_CHAT_PAGE_MSG_SET_STATE:
      if (p)
        SetState(&p->state, hdr->frameId, data);
      return 1;
    default:
      return FrameCallNextProc(hdr, data, result);
  }
}

int GmChatTabButtonProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_BUILD_CONTENT: {
      const int                rc = FrameCallNextProc(hdr, data, result);
      const FrameBuildRecord* build = static_cast<const FrameBuildRecord*>(data);
      // The art covers the whole frame rectangle, where the state button's image uses the client
      // rectangle.
      if (FrameIsValid(hdr->frameId) && (build->layers & LAYER_MASK_TAB)) {
        wchar_t name[3];
        FileIdToName(ART_TAB_BUTTON, name);
        FrameAddArtGrid(hdr->frameId, build->frameRect, name, FramePoint{32, 32}, 7, 0, 0, nullptr);
      }
      return rc;
    }
    // Answered here with zero insets and not passed on.
    case FRAME_MSG_GET_INSETS:
      if (result)
        *static_cast<MathRect*>(result) = MathRect{0, 0, 0, 0};
      return 1;
    default:
      return FrameCallNextProc(hdr, data, result);
  }
}
