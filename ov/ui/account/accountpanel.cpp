// The panel background of the account pages: a colour-adjusted texture in
// the band below the page's upper edge. Kept alone: tests stand in for it,
// having no texture modification.
#include "base/rtl/exe/file.h"
#include "engine/gr/gr.h"
#include "ov/ui/account/accountcreate.h"

namespace {

enum : uint32_t {
  PANEL_TEXTURE_FLAGS = 0x70,
  PANEL_BAND = 380,
};

// ---------------------------------------------------------------------------
// Panel background

template <uint32_t P>
int PanelBackground(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_BUILD_CONTENT) {
    const FrameBuildRecord* build = static_cast<const FrameBuildRecord*>(data);
    if (build->layers & 2) {
      const AccountPanelLook look = AccountPanelRow(P);
      wchar_t name[3];
      FileIdToName(look.fileId, name);
      if (HGrTexture texture = GrTextureLoad(name, PANEL_TEXTURE_FLAGS)) {
        GrTextureAdjustColor(texture, 0, 1, look.a, look.b, 1);
        const unsigned op = 0;
        if (HGrMaterial material = GrMaterialCreate(1, &texture, &op, nullptr, nullptr, nullptr, 0, 0)) {
          const MathRect& r = build->clientRect;
          FrameAddMaterial(hdr->frameId, MathRect{r.x0, r.y1 - (float)PANEL_BAND, r.x1 - 8, r.y1}, material,
                           FramePoint{1, 1}, FramePoint{0, 0}, 1, nullptr);
          HandleClose(material);
        }
        HandleClose(texture);
      }
    }
  }
  return FrameCallNextProc(hdr, data, result);
}

}  // namespace

FrameProc AccountPanelBackgroundProc(uint32_t p) {
  switch (p) {
    case 5: return PanelBackground<5>;
    case 8: return PanelBackground<8>;
    case 9: return PanelBackground<9>;
    default: return PanelBackground<4>;
  }
}

