#pragma once
// The attributes window's panels: a handler object per frame whose control
// and UI messages go to OnMessage before the handler's slots.

#include <cstdint>

#include "engine/frame/frame.h"
#include "ov/ui/controls/uictlinstance.h"

class CAttribPanel : public CUiCtlInstance {
 public:
  // True when the message was handled (the lower procedures then skip it).
  virtual bool OnMessage(uint32_t msg, void* data, void* result) {
    (void)msg;
    (void)data;
    (void)result;
    return false;
  }
};

template <class T>
int AttribPanelProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId >= FRAME_MSG_EX && hdr->param && *hdr->param &&
      static_cast<T*>(UiCtlInstanceGet(hdr))->OnMessage(hdr->msgId, data, result))
    return 1;
  return UiCtlInstanceProc(hdr, data, result, UiCtlInstanceNew<T>);
}

// Frames are placed from the top down; the frame system's y runs up from
// the parent's bottom edge.
inline void PlaceTop(FrameId frame, float x, float yTop, float w, float h, float parentHeight) {
  FrameSetRectOrigin(frame, FramePoint{x, parentHeight - yTop - h}, FramePoint{w, h});
}

inline uint32_t AttribWord(const void* data, uint32_t i = 0) {
  return data ? static_cast<const uint32_t*>(data)[i] : 0u;
}

// A scrolling view (child 0 of parent) holding a frame list; answers the list.
FrameId AttribCreateListView(FrameId parent, bool border);
// Sends the shown rows of a list their first/last flags (row message 70).
void    AttribSendRowFlags(FrameId list);
enum : uint32_t { ATTRIB_ROW_MSG_SET_FLAGS = 70 };
