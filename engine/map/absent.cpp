// The part of the world map core not built yet that other modules call:
// post-processing. Nothing is drawn, logged once.
#include "engine/map/map.h"

#include "base/rtl/log.h"

namespace {
void NotBuilt() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Post-processing: not built");
  }
}
}  // namespace

// Post-processing: no effects and no render targets; the scene is not
// drawn through it.
void       PostProcResetEffects() { NotBuilt(); }
void       PostProcSetBloom(float, bool) { NotBuilt(); }
void       PostProcUpdate(float) { NotBuilt(); }
void       PostProcReset() { NotBuilt(); }
void       PostProcSetBloomBase(float, uint32_t) { NotBuilt(); }
void       PostProcSetTintBase(float, const uint8_t*, float) { NotBuilt(); }
HGrTexture PostProcGetRenderTarget(uint32_t) {
  NotBuilt();
  return nullptr;
}
void PostProcRender(const HGrModel*, uint32_t, const HGrModel*, uint32_t, uint32_t, uint32_t) { NotBuilt(); }
void PostProcEffectFadeIn(float) { NotBuilt(); }
void PostProcEffectFadeOut(float) { NotBuilt(); }
void PostProcSetEffectBloom(float) { NotBuilt(); }
void PostProcSetEffectMotionBlur(float, float) { NotBuilt(); }
void PostProcSetEffectTint(float, const uint8_t*, float) { NotBuilt(); }

// The environment: nothing fades.
void MapEnvFade(uint32_t, uint32_t, float) { NotBuilt(); }
