// The profession button: a 32 x 32 check button filtering a list by one
// profession, its image that of the profession (pressed: the next one), the
// check overlay while checked, the hover overlay while the mouse is over it,
// its tooltip the name.
#include <cwchar>

#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/gr/img/img.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/ui/game/vendor/vntrade.h"
#include "ov/ui/game/vendor/vntradewnd.h"
#include "ov/ui/uitip.h"

namespace {

// Extends the standard check button with a profession kept in the low byte of the frame's user
// data and a hover flag in the bit above. Setting the profession or moving the mouse changes that
// value and invalidates the frame, and the next content build picks the image and overlays from
// it. The three image lists are shared by all buttons and live from class init to class shutdown.
enum : uint32_t {
  ART_BACKGROUNDS = 152638,
  ART_HOVER       = 152639,
  ART_CHECK       = 152641,
  LAYER_OVERLAY   = 5,      // above the button's image (4), below its text (6)
  HOVERED         = 0x100,  // beside the profession in the user data
  IMAGES          = 22,
  BUTTON_SIZE     = 32,
  PROFESSION_NONE = 11,
};

HFrameImageList s_images;
HFrameImageList s_check;
HFrameImageList s_hover;

// Cell and sheet are both one button in size, so the list holds a single image, drawn as index 0.
HFrameImageList Overlay(uint32_t art) {
  wchar_t name[3];
  FileIdToName(art, name);
  return FrameImageListCreateFromArt(GR_FORMAT_ARGB_8888, 7, 18, GrDims{BUTTON_SIZE, BUTTON_SIZE},
                                     GrDims{BUTTON_SIZE, BUTTON_SIZE}, name, 1);
}

// Masks off the hover flag: 0x103 gives profession 3.
uint32_t Profession(FrameId button) { return FrameGetUserData(button) & 0xFF; }

void SetTip(FrameId button, uint32_t profession) {
  // PROFESSION_NONE is not looked up. It gives name 0, which clears the tooltip.
  const uint32_t name = profession < PROFESSION_NONE ? ConstCharGetProfessionName(profession) : 0;
  if (!name) {
    FrameClearTip(button);
    return;
  }
  const wchar_t* coded = TextEncode(name);
  // The size is in bytes and includes the terminator: a coded text of 4 characters passes 5 *
  // sizeof(wchar_t).
  FrameSetTip(button, 0, UiTipTextProc, coded, (uint32_t)((wcslen(coded) + 1) * sizeof(wchar_t)));
}

}  // namespace

int VnProfessionButtonProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      *static_cast<FrameBaseQuery*>(data)->baseProc = CtlBtnProc;
      return 1;
    case FRAME_MSG_CLASS_INIT: {
      wchar_t name[3];
      FileIdToName(ART_BACKGROUNDS, name);
      // A 256 x 128 sheet has room for 8 x 4 = 32 cells of 32 x 32, of which 22 are asked for.
      s_images = FrameImageListCreateFromArt(GR_FORMAT_ARGB_8888, 7, 18, GrDims{BUTTON_SIZE, BUTTON_SIZE},
                                             GrDims{256, 128}, name, IMAGES);
      s_check = Overlay(ART_CHECK);
      s_hover = Overlay(ART_HOVER);
      return 0;
    }
    case FRAME_MSG_CLASS_SHUTDOWN:
      // Walks pointers to the handles so that the shared variables themselves become null after
      // release.
      for (HFrameImageList* list : {&s_images, &s_check, &s_hover}) {
        HandleRelease(*list);
        *list = nullptr;
      }
      return 0;
    case FRAME_MSG_GET_INSETS:
      // Nothing of the button is border: an empty rectangle.
      if (result)
        *static_cast<MathRect*>(result) = MathRect{0, 0, 0, 0};
      return 1;
    case FRAME_MSG_MOUSE_HOVER: {
      const uint32_t profession = Profession(hdr->frameId);
      // Profession has already dropped the old flag, so leaving turns 0x103 back into 3. The
      // message then goes on to the base button as well.
      FrameSetUserData(hdr->frameId, (uint32_t)(uintptr_t)data ? profession | HOVERED : profession);
      FrameInvalidate(hdr->frameId);
      break;
    }
    case FRAME_MSG_CREATE: {
      // The base button is created first, so that it exists when the image list is sent to it.
      const int rc = FrameCallNextProc(hdr, data, result);
      FrameSetUserData(hdr->frameId, PROFESSION_NONE);
      FrameSendMessage(hdr->frameId, CTL_BTN_MSG_SET_IMAGE_LIST, s_images, nullptr);
      return rc;
    }
    case FRAME_MSG_MEASURE: {
      const FrameMeasureRecord* m = static_cast<const FrameMeasureRecord*>(data);
      m->size[0] = BUTTON_SIZE;
      m->size[1] = BUTTON_SIZE;
      return 1;
    }
    case VN_PROFESSION_MSG_GET:
      if (result)
        *static_cast<uint32_t*>(result) = Profession(hdr->frameId);
      return 1;
    case VN_PROFESSION_MSG_SET: {
      uint32_t profession = (uint32_t)(uintptr_t)data;
      // PROFESSION_NONE itself is accepted. Larger values are replaced, as one above 0xFF would
      // spill into the hover flag.
      if (profession > PROFESSION_NONE) {
        LogMsg(2, "Vendor: a profession button of profession %u, none", profession);
        profession = PROFESSION_NONE;
      }
      // Keeps the hover state: 0x103 set to profession 5 becomes 0x105.
      FrameSetUserData(hdr->frameId, (FrameGetUserData(hdr->frameId) & HOVERED) | profession);
      SetTip(hdr->frameId, profession);
      FrameInvalidate(hdr->frameId);
      return 1;
    }
    case FRAME_MSG_BUILD_CONTENT: {
      uint32_t pushed = 0;
      FrameSendMessage(hdr->frameId, CTL_BTN_MSG_GET_PUSHED, nullptr, &pushed);
      // The index is set before the base builds its content, so the image follows the current
      // profession and pushed state.
      const uint32_t index = VnProfessionButtonImage(Profession(hdr->frameId), pushed != 0);
      FrameSendMessage(hdr->frameId, CTL_BTN_MSG_SET_IMAGE_INDEX, (void*)(uintptr_t)index, nullptr);
      const int                rc    = FrameCallNextProc(hdr, data, result);
      const FrameBuildRecord*  build = static_cast<const FrameBuildRecord*>(data);
      // Overlays are added just when their layer is being built, bit 5 or 0x20 in the mask.
      if (!build || !(build->layers & (1u << LAYER_OVERLAY)))
        return rc;
      uint32_t checked = 0;
      FrameSendMessage(hdr->frameId, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
      if (checked && s_check)
        FrameAddImageListImage(hdr->frameId, build->clientRect, s_check, 0, LAYER_OVERLAY, nullptr);
      // Shares the layer with the check overlay and is added after it; a button can have both.
      if ((FrameGetUserData(hdr->frameId) & HOVERED) && s_hover)
        FrameAddImageListImage(hdr->frameId, build->clientRect, s_hover, 0, LAYER_OVERLAY, nullptr);
      return rc;
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}
