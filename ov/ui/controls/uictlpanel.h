#pragma once
// Drawing helpers shared by the game's control looks: art named by archive
// file id, text hooks drawn in a given colour, and the class-wide image
// lists cut from art.

#include <cstdint>

#include "engine/frame/frame.h"

namespace UiCtlLooks {

// Insets {left, bottom, right, top}.
inline void SetInsets(void* result, float left, float bottom, float right, float top) {
  if (result)
    *static_cast<MathRect*>(result) = MathRect{left, bottom, right, top};
}

// A 3 x 3 art grid of an archive art file over the rectangle.
void ArtGrid(FrameId frameId, const MathRect& rect, uint32_t artId, float artWidth, float artHeight,
             unsigned textureOp, uint32_t textureFlags, uint32_t layer, HGrModel* outModel);
// A region of an archive art file stretched over the rectangle.
void Art(FrameId frameId, const MathRect& rect, uint32_t artId, const FramePoint& artDims, const FramePoint& artPos,
         const FramePoint& artSize, unsigned textureOp, uint32_t textureFlags, uint32_t layer, HGrModel* outModel);
// The hover glow over the rectangle.
void HoverGlow(FrameId frameId, const MathRect& rect, uint32_t layer);
// A text hook's text on the text layer: its layout and font flags with
// the extra bits, the frame's own style, and the colour.
void Text(FrameId frameId, const FrameTextMessage* text, uint32_t layoutBits, uint32_t fontBits, uint32_t argb);
// An image list of `count` images of the size cut from an archive art file.
HFrameImageList ImageList(uint32_t artId, uint32_t artWidth, uint32_t artHeight, uint32_t imageWidth,
                          uint32_t imageHeight, uint32_t count, unsigned format, unsigned textureOp,
                          uint32_t textureFlags);
// Answers the base query with the base procedure (none: no answer); true
// for the messages that a look passes to no one: the base query and the
// class messages.
inline bool ClassMessage(const FrameMsgHdr* hdr, void* data, FrameProc base) {
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE:
      if (base)
        *static_cast<FrameBaseQuery*>(data)->baseProc = base;
      return true;
    case FRAME_MSG_CLASS_INIT:
    case FRAME_MSG_CLASS_SHUTDOWN:
      return true;
    default:
      return false;
  }
}
// The tracked and clicked close box: 0 none, 1 tracked, 2 tracked and clicked.
uint32_t CloseBoxState(const FrameBuildRecord* build);

}  // namespace UiCtlLooks
