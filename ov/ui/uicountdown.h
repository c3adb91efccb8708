#pragma once
// Declared here for callers; built with the UI shell's countdown.
// A countdown in float seconds, counting up towards 0.
#include <cstdint>

// The countdown becomes the whole seconds.
void           UiCountdownSet(float* countdown, int32_t seconds);
// Adds the seconds; changed = whether the whole-second value changed.
void           UiCountdownAdd(float* countdown, float seconds, bool* changed);
// The floor of the countdown.
int32_t        UiCountdownGetSeconds(const float* countdown);
// Coded text 1130 with the minutes and seconds of the magnitude ("%02i");
// a scratch string of the coded-text layer.
const wchar_t* UiCountdownFormat(const float* countdown);
