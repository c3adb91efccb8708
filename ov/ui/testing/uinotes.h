#pragma once
// A parent frame for the tests of controls that report upward: it keeps the
// notification ids from 6 on (the controls' own) in arrival order.
#include <vector>

#include "engine/frame/frame.h"

namespace UiNotes {

inline std::vector<uint32_t>& Received() {
  static std::vector<uint32_t> notes;
  return notes;
}

inline int ParentProc(const FrameMsgHdr* hdr, void* data, void*) {
  if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY && static_cast<const FrameNotifyRecord*>(data)->notifyId >= 6)
    Received().push_back(static_cast<const FrameNotifyRecord*>(data)->notifyId);
  return 0;
}

}  // namespace UiNotes
