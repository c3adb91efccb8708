#pragma once
// The UI's choice of the frame cap, handed to EventSetMaxFps: the requested
// cap (0: none requested, which means 400) lowered by the "fps" option or the
// "FpsLimit" preference; a result of 0 removes the cap.

#include <cstdint>

void UiSetFrameRateCap(uint32_t requestedFps);
