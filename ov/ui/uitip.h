#pragma once
// The UI's two tooltip procedures for FrameSetTip: a plain tooltip showing
// one coded text (its create parameter, copied by the frame system), and a
// live tooltip whose text comes from a content source that it asks again
// whenever a message changes the text. Both look like the game's tooltip
// window (UiCtlTipProc). Game thread only.

#include <cstdint>

#include "base/rtl/array.h"
#include "engine/frame/frame.h"

enum : uint32_t {
  UI_TIP_STYLE_NARROW = 0x1000,  // wraps at 200 units
  UI_TIP_STYLE_WIDE   = 0x2000,  // wraps at 600 units; otherwise 400
};

// The content of a live tooltip; the windows whose tips it describes
// implement it. The tooltip owns its source and deletes it with the frame.
class CUiTipSource {
 public:
  virtual ~CUiTipSource() = default;
  // The current coded text; the tooltip copies it at once.
  virtual const wchar_t* GetText() = 0;
  // True when this frame or UI message changes the text.
  virtual bool IsAffectedBy(const FrameMsgHdr* hdr, const void* data, const void* result) = 0;
  // Appends the UI message ids whose broadcasts may change the text.
  virtual void GetMessages(CArray<uint32_t>* messageIds) = 0;
};

// The live tooltip's create parameter begins with its factory, a full
// pointer, which receives the (copied) parameter itself and makes the
// source; the factory's own data follows.
typedef CUiTipSource* (*UiTipSourceFactory)(const void* createParam);
struct UiTipSourceParam {
  UiTipSourceFactory factory;
};

int UiTipTextProc(const FrameMsgHdr* hdr, void* data, void* result);
int UiTipSourceProc(const FrameMsgHdr* hdr, void* data, void* result);
