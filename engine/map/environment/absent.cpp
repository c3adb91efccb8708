// The environment's models are not built yet: the cloud layers' discs and
// alpha textures, the sky dome and sun and the fireworks draw nothing (their
// selections, keys and scrolling are kept by envselect.cpp).
#include "base/rtl/log.h"
#include "engine/map/environment/env.h"

void EnvRender(Environment*, const GrPoint3&, CArray<HGrModel>*) {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Map environment: the cloud layers, the sky and fireworks are not drawn yet");
  }
}
