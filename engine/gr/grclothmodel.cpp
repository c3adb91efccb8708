// The graphics models are not built yet: no model gives a cloth its bones,
// so GrClothUpdate refuses until they are (GrClothStep takes a pose).
#include "base/rtl/log.h"
#include "engine/gr/grcloth.h"

bool IGrModelGetClothPose(HGrModel, uint32_t, GrClothPose*) {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Graphics models: not built");
  }
  return false;
}
