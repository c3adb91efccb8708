// The game's scroll bar as the engine's, for tests of the dialogs that ask
// for it.
#include "engine/controls/controls.h"
#include "ov/ui/controls/uictl.h"

int UiCtlScrollProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_QUERY_BASE) {
    *static_cast<FrameBaseQuery*>(data)->baseProc = CtlScrollProc;
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}
