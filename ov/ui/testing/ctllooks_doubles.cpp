// Pass-through doubles of the game button, view and scroll bar, and a
// recording double of the highlight frame, for the control looks' tests.
#include "ov/ui/testing/ctllooks_doubles.h"

#include "engine/controls/controls.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/uiart.h"

namespace {

int PassTo(FrameProc base, const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_QUERY_BASE) {
    *static_cast<FrameBaseQuery*>(data)->baseProc = base;
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

}  // namespace

namespace CtlLooksDoubles {

std::vector<Highlight>& Highlights() {
  static std::vector<Highlight> s_highlights;
  return s_highlights;
}

}  // namespace CtlLooksDoubles

int UiCtlBtnProc(const FrameMsgHdr* hdr, void* data, void* result) { return PassTo(CtlBtnProc, hdr, data, result); }
int UiCtlViewProc(const FrameMsgHdr* hdr, void* data, void* result) { return PassTo(CtlViewProc, hdr, data, result); }
int UiCtlScrollProc(const FrameMsgHdr* hdr, void* data, void* result) {
  return PassTo(CtlScrollProc, hdr, data, result);
}

bool UiArtDrawHighlight(FrameId frameId, const MathRect& rect, uint32_t layer, bool selected, bool hovered,
                        HGrModel* outModel) {
  CtlLooksDoubles::Highlights().push_back({frameId, rect, layer, selected, hovered});
  if (outModel)
    *outModel = nullptr;
  return selected || hovered;
}
