// The damage flash (GmOverlayProc): a full-view quad of the flash's colour.
// The game view makes one per flash and fades it out; the quad follows the
// content rectangle, so it covers the view whatever its size.
#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "engine/frame/frame.h"
#include "engine/gr/gr.h"
#include "ov/ui/game/gmwindows.h"

namespace {

constexpr uint32_t kContentLayer = 8;

struct ScreenFlash {
  uint32_t colour;
  uint32_t word;
};

}  // namespace

int GmOverlayProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
      FrameSetMouseFlags(hdr->frameId, 0, ~0u);
      const auto* c = static_cast<const FrameCreateRecord*>(data);
      ASSERTMSG(c && c->createParam, "msg.createParam");
      const auto*    flash   = reinterpret_cast<const ScreenFlash*>(c->createParam);
      HGrTexture     texture = GrTextureCreateSolidColor(flash->colour, 0);
      const unsigned op      = 7;
      const uint32_t flags   = 18;
      HGrMaterial    material =
          texture ? GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, 0x3E0, 0) : nullptr;
      HandleRelease(texture);
      *hdr->param = reinterpret_cast<uintptr_t>(material);
      break;
    }
    case FRAME_MSG_BUILD_CONTENT: {
      const auto* b        = static_cast<const FrameBuildRecord*>(data);
      auto*       material = reinterpret_cast<HGrMaterial>(*hdr->param);
      if (material && (b->layers & (1u << kContentLayer)))
        FrameAddMaterial(hdr->frameId, b->clientRect, material, FramePoint{1, 1}, FramePoint{0, 0}, kContentLayer,
                         nullptr);
      break;
    }
    case FRAME_MSG_DESTROY:
      HandleRelease(reinterpret_cast<HGrMaterial>(*hdr->param));
      *hdr->param = 0;
      break;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
