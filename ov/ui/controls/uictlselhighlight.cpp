// The selection highlight: the highlight frame drawn around its frame on the
// content message, as selected, and hovered while the pointer is over it.
#include "ov/ui/controls/uictl.h"
#include "ov/ui/uiart.h"

int UiCtlSelectionHighlightProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->frameId && hdr->msgId == FRAME_MSG_BUILD_CONTENT) {
    const FrameBuildRecord* build = static_cast<const FrameBuildRecord*>(data);
    UiArtDrawHighlight(hdr->frameId, build->clientRect, 0, true, FrameIsMouseOver(hdr->frameId), nullptr);
  }
  return FrameCallNextProc(hdr, data, result);
}
