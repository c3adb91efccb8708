/*
 * Copies a team colour's five tint parameters from the constant tables into a plain float array.
 */
#include "ov/ui/controls/uictlprogressteam.h"

#include "ov/const/const.h"

void UiCtlProgressTeamFillParams(uint32_t colorId, float out[5]) {
  ConstColorShift shift;
  ConstColorGetFillParams(colorId, &shift);
  out[0] = shift.brightness;
  out[1] = shift.contrast;
  out[2] = shift.hue;
  out[3] = shift.saturation;
  out[4] = shift.lightness;
}
