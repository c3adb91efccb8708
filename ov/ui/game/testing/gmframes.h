#pragma once
// The game frames' tests' ground: an interactive property context, the
// recording graphics and text doubles afresh, the frame system on a
// 1000x500 screen with a root frame covering it; and its end.
#include "base/rtl/propctx.h"
#include "engine/frame/frame.h"
#include "engine/frame/testing/doubles.h"
#include "engine/text/text.h"

namespace gmframes {

// Answers the root; *prop takes the context, for Stop.
inline FrameId Start(PropContext** prop) {
  *prop = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
  PropContextSet(*prop);
  GrDouble::Reset();
  TextDouble::Reset();
  FrameInit(GrDouble::Device());
  FrameOnSizeEvent(1000, 500);
  const FrameId root = FrameCreate(0, 0, 0, nullptr, 0, nullptr);
  FrameSetRectOrigin(root, FramePoint{0, 0}, FramePoint{1000, 500});
  return root;
}

inline void Stop(PropContext* prop) {
  FrameShutdown();
  TextFreeScratch();
  PropContextSet(nullptr);
  PropContextDestroy(prop);
}

}  // namespace gmframes
