// The store window's own rows: the logo strip, the top bar, and the border
// its framed pages get.
#include "base/rtl/exe/file.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/ui/store/store.h"

namespace {

// Three frame procedures add their pictures when a frame's content is built and pass on to the
// next procedure whatever they don't consume. The logo and the top bar each lay a single picture
// over their own client rectangle through a shared helper; the border works on a frame that has a
// procedure of its own and leaves the page's behaviour to it. Nothing is kept between messages:
// the border reads which of its two pictures to use from the frame's parameter on every build.
enum : uint32_t {
  ART_LOGO         = 134737,
  ART_TOP_BAR      = 200563,
  ART_BORDER       = 200552,
  ART_BORDER_OTHER = 200554,
  TEXT_LOGO        = 33141,
  TEXTURE_OP       = 7,
  TEXTURE_FLAGS    = 18,
};
constexpr float kBorderInset = 5;

void Art(FrameId frame, const MathRect& rect, uint32_t id, float w, float h, uint32_t layer) {
  wchar_t name[3];
  FileIdToName(id, name);
  FrameAddArt(frame, rect, name, FramePoint{w, h}, FramePoint{0, 0}, FramePoint{w, h}, TEXTURE_OP, TEXTURE_FLAGS,
              layer, nullptr);
}

MathRect Client(const FrameBuildRecord* build) { return MathRect{0, 0, build->clientWidth, build->clientHeight}; }

}  // namespace

// Consumes a press of button 0 only, telling the parent with notification 6; other buttons and all
// other messages go on down the chain.
int StoreLogoProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      // The store's name over the logo, across its whole rectangle.
      const uint32_t white = 0xFFFFFFFF;
      if (FrameId text = FrameCreate(hdr->frameId, FRAME_STYLE_FILL_PARENT | 0x4300, 0, CtlTextProc,
                                     (uintptr_t)TextEncode(TEXT_LOGO), nullptr))
        CtlTextSetColor(text, &white);
      // The FRAME_MSG_MOUSE_DOWN case below depends on this flag.
      FrameSetMouseFlags(hdr->frameId, FRAME_MOUSE_LEFT, 0);
      break;
    }
    case FRAME_MSG_BUILD_CONTENT: {
      const FrameBuildRecord* build = static_cast<const FrameBuildRecord*>(data);
      if (build->layers & 1)
        Art(hdr->frameId, Client(build), ART_LOGO, 512, 128, 0);
      break;
    }
    case FRAME_MSG_MOUSE_DOWN:
      if (data && static_cast<const FrameMouseMsg*>(data)->button == 0) {
        FrameNotify(hdr->frameId, 6, 0, nullptr);
        return 1;
      }
      break;
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}

int StoreTopBarProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_BUILD_CONTENT) {
    const FrameBuildRecord* build = static_cast<const FrameBuildRecord*>(data);
    if (build->layers & 1)
      Art(hdr->frameId, Client(build), ART_TOP_BAR, 256, 8, 0);
  }
  return FrameCallNextProc(hdr, data, result);
}

// A subclass: the 3 x 3 grid art around the page, reaching past it (13 on
// the left, 16 below, 11 on the right, 26 above), with insets of 5.
int StorePanelBorderProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_BUILD_CONTENT: {
      const FrameBuildRecord* build = static_cast<const FrameBuildRecord*>(data);
      if ((build->layers & 3) == 3) {
        // No parameter slot, or a zero in it, means ART_BORDER.
        const uint32_t art  = hdr->param && *hdr->param ? ART_BORDER_OTHER : ART_BORDER;
        // For a client area of 200 x 100 the art runs from -13, -16 to 211, 126, so it covers 224
        // x 142.
        const MathRect rect = {-13, -16, build->clientWidth + 11, build->clientHeight + 26};
        wchar_t        name[3];
        FileIdToName(art, name);
        FrameAddArtGrid(hdr->frameId, rect, name, FramePoint{128, 128}, TEXTURE_OP, 0, 1, nullptr);
      }
      break;
    }
    case FRAME_MSG_GET_INSETS: {
      // The next procedure runs first, so its insets are overwritten by ours and not the other way
      // round; its return bits are kept with the lowest one forced on.
      const int rc = FrameCallNextProc(hdr, data, result);
      if (result)
        *static_cast<MathRect*>(result) = MathRect{kBorderInset, kBorderInset, kBorderInset, kBorderInset};
      return rc | 1;
    }
    default: break;
  }
  return FrameCallNextProc(hdr, data, result);
}
