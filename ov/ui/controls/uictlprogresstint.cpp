// The tinted copy of a team-health art. Kept alone: tests stand in for it,
// having no texture modification.
#include "ov/ui/controls/uictlprogress.h"
#include "ov/ui/controls/uictlprogressteam.h"

HGrTexture UiCtlProgressTintedCopy(HGrTexture art, uint32_t colorId) {
  HGrTexture copy = GrTextureGetHandle(art);
  float      shift[5];
  UiCtlProgressTeamFillParams(colorId, shift);
  GrTextureAdjustColor(copy, shift[0], shift[1], shift[2], shift[3], shift[4]);
  return copy;
}
