#pragma once
// The loading screen's rules: its progress texts, the size of a rendered
// map preview, the redraw throttle and the pictures of the regions.
#include <cstdint>

#include "engine/gr/gr.h"

enum : uint32_t {
  LD_REGION_PICTURE_FALLBACK = 0,  // the region whose picture stands in for unknown ones
  LD_PREVIEW_MAX_SIDE        = 1024,
  LD_PROGRESS_INTERVAL_MS    = 100,
  LD_FILES_UNKNOWN           = 0xFFFFFFFF,
};

// A coded text to build: the text id and its numeric parameters (1, 2, 3).
struct LdText {
  uint32_t textId;
  uint32_t paramCount;
  uint32_t params[3];
};

// The description of the tracker's progress by its kind (0 idle,
// 2 downloading, 3 preparing files, 4 done, 5 a finished batch); false for any
// other kind.
bool     LdProgressText(uint32_t kind, uint32_t bytes, uint32_t bytesPerSecond, LdText* out);
// The files still to prepare; LD_FILES_UNKNOWN while unknown.
LdText   LdFilesText(uint32_t filesLeft);
// The texture a device-sized read-back is scaled to: each side the smallest
// power of two not below it, at most LD_PREVIEW_MAX_SIDE.
GrDims   LdPreviewDims(uint32_t width, uint32_t height);
// Whether progress is redrawn now: at least LD_PROGRESS_INTERVAL_MS after
// the last redraw (the clock wraps) and only for a changed key.
bool     LdProgressDue(uint32_t now, uint32_t lastTime, uint32_t key, uint32_t lastKey);
// The archive file of a region's loading picture; regions past the table
// take the fallback region's.
uint32_t LdRegionPicture(uint32_t region);
