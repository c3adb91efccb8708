#pragma once
// Small helpers the party window's frames share.

#include <cstdint>

#include "engine/controls/controls.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/ui/uitip.h"

namespace ptform {

// A text tooltip of a coded text (the tooltip keeps a copy).
inline void SetTipText(FrameId frame, const wchar_t* coded) {
  if (!coded)
    return;
  FrameSetTip(frame, 0, UiTipTextProc, coded, (uint32_t)(TextCodedLength(coded) * sizeof(wchar_t)));
}

// The frame a scrolling view holds (0: none).
inline FrameId ViewPage(FrameId view) {
  FrameId page = 0;
  if (view)
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
  return page;
}

inline FramePoint MeasureOf(FrameId frame, float w, float h) {
  FramePoint s = {0, 0};
  if (frame)
    FrameMeasure(&s, frame, FramePoint{w, h});
  return s;
}

inline bool Shown(FrameId frame) { return frame && FrameIsShown(frame); }

inline void* Word(uint32_t v) { return reinterpret_cast<void*>(uintptr_t(v)); }

}  // namespace ptform
