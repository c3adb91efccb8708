#pragma once
// The UI's choice of the frame cap, handed to EventSetMaxFps: the requested
// cap (0: none requested, which means 400) lowered by the "fps" option or the
// "FpsLimit" preference; a result of 0 removes the cap.

#include <cstdint>

void UiSetFrameRateCap(uint32_t requestedFps);

// The rule itself. refresh: the display's rate (0 when unknown: 60);
// vsync: the current mode's vertical sync; both read only with a device.
uint32_t UiFrameRateCap(uint32_t requestedFps, uint32_t fpsOption, int32_t fpsLimit, bool hasDevice,
                        uint32_t refresh, bool vsync);
