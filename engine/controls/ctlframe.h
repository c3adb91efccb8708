#pragma once
// Frame-system services and message records the controls use that the frame
// system does not declare yet (focus, mouse flags, content layers, text
// drawing and decoding). They move to engine/frame/frame.h with their code.

#include "base/rtl/array.h"
#include "engine/frame/frame.h"

FrameId FrameGetFocus();
void    FrameSetFocus(FrameId frameId);
void    FrameSetMouseFlags(FrameId frameId, uint32_t set, uint32_t clear);
void    FrameInvalidate(FrameId frameId);
void    FrameInvalidateLayers(FrameId frameId, uint32_t layerMask);
float   FrameGetFontHeight(FrameId frameId);
void    FrameDecodeText(FrameId frameId, const wchar_t* codedText, uint32_t slot);
// Lays the text out into the content layer; with outModels the created text
// models are appended to it.
void    FrameAddText(FrameId frameId, const wchar_t* text, int32_t length, const MathRect& rect, uint32_t layoutFlags,
                     int32_t textStyle, uint32_t effects, uint32_t color, void* layout, CArray<HGrModel>* outModels,
                     uint32_t layer);
void    FrameMeasureText(FramePoint* out, FrameId frameId, const wchar_t* text, int32_t length, const MathRect& rect,
                         uint32_t layoutFlags, int32_t textStyle, uint32_t effects, void* request);
void    GrModelSetSubmodelColor(HGrModel model, uint32_t color);

enum { FRAME_TEXT_STYLE_DEFAULT = -1, FRAME_LAYER_TEXT = 6 };

// Data of FRAME_MSG_ADD_RECT: kind 0 is the frame's background.
struct FrameAddRectRecord {
  uint32_t  kind;
  uint32_t  value;
  MathRect  rect;
  uint32_t  layer;
  HGrModel* outModel;
};
// Data of FRAME_MSG_BUILD_CONTENT.
struct FrameBuildContentRecord {
  uint32_t layerMask;
  float    width, height;
  MathRect rect;
  MathRect inner;
};
// Data of FRAME_MSG_KEY_DOWN and FRAME_MSG_KEY_UP.
struct FrameKeyRecord {
  uint32_t key;
  uint32_t phase;
  uint32_t modifiers;  // 1 Alt, 2 Ctrl, 4 Shift
};
// Data of FRAME_MSG_MOUSE_DOWN.
struct FrameMouseRecord {
  uint32_t   button;  // 0 left, 1 middle, 2 right
  uint32_t   flags;
  FramePoint point;
};
// Data of FRAME_MSG_DECODED_TEXT.
struct FrameDecodedTextRecord {
  uint32_t       slot;
  const wchar_t* text;
};

// The frame system's default content procedure: the base of every control.
int FrameDefProc(const FrameMsgHdr* hdr, void* data, void* result);
