// The sky dome and sun and the fireworks are not built yet: they draw
// nothing (the sky's selection, key and scrolling are kept by
// envselect.cpp).
#include "base/rtl/log.h"
#include "engine/map/environment/env.h"

void EnvSkyRender(EnvSky*, const EnvSettings&, CArray<HGrModel>*) {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Map environment: the sky and fireworks are not drawn yet");
  }
}
