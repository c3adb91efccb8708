#pragma once
// The tint parameters of the team colours' health fills, from the constant
// tables, apart from the graphics headers (the tables' header names the
// image formats too).

#include <cstdint>

// brightness, contrast, hue, saturation, lightness of team colour 1..7.
void UiCtlProgressTeamFillParams(uint32_t colorId, float out[5]);
