#pragma once
// The game controls' fuzz targets: one property context and frame system on
// the graphics layer's recording back end for the whole run, torn down at
// exit.
#include <cstdlib>

#include "base/rtl/propctx.h"
#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"
#include "engine/text/text.h"

// The root frame, 800 x 600, made on the first call.
inline FrameId UiCtlFuzzRoot() {
  static FrameId s_root = [] {
    // The graphics device is closed at exit after the frame system.
    GrDouble::Device();
    static PropContext* s_prop = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(s_prop);
    std::atexit([] {
      FrameShutdown();
      IFrame::ReleaseFreedIds();
      TextFreeScratch();
      PropContextSet(nullptr);
      PropContextDestroy(s_prop);
    });
    GrDouble::Reset();
    FrameInit(GrDouble::Device());
    FrameOnSizeEvent(1920, 1080);
    FrameId root = FrameCreate(0, 0, 0, nullptr, 0, nullptr);
    FrameSetRectOrigin(root, FramePoint{0, 0}, FramePoint{800, 600});
    return root;
  }();
  return s_root;
}
