// The game spinner: the game's scroll bar reduced to its two arrows. Its
// owner gives it a range with control message 79 at creation; the down arrow
// notifies 6, the up arrow 7, once per press.
#include "engine/controls/controls.h"
#include "ov/ui/controls/uictl.h"

int UiCtlSpinnerProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_QUERY_BASE) {
    FrameBaseQuery* query = static_cast<FrameBaseQuery*>(data);
    // Only the arrows: no track, no thumb.
    *query->styles |= CTL_SCROLL_STYLE_ARROWS_ONLY;
    *query->styles &= ~(uint32_t)CTL_SCROLL_STYLE_HORIZONTAL;
    *query->baseProc = UiCtlScrollProc;
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}
