#pragma once
// Art helpers of the UI shell.

#include <cstdint>

#include "engine/frame/frame.h"

// ---------------------------------------------------------------------------
// Declared here for callers; built with the UI shell's art helpers.

// The highlight frame of a kind over the rectangle, in its selected and
// hovered state.
void UiArtDrawHighlight(FrameId frameId, const MathRect& rect, uint32_t kind, bool selected, bool hovered,
                        HGrModel* outModel);
