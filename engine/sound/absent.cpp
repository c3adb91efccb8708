// Sound is not built yet: the program runs silent.
#include "engine/sound/snd.h"

#include "base/rtl/log.h"

namespace {
void NotBuilt() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Sound: not built");
  }
}
}  // namespace

void SndSetSystem(uint32_t) { NotBuilt(); }
void SndScriptSetVar(uint32_t, uint32_t) { NotBuilt(); }
void SndLoadCategories() { NotBuilt(); }
void SndLoadReverb() { NotBuilt(); }
void SndInit(uint32_t) { NotBuilt(); }
void SndShutdown() { NotBuilt(); }
void SndSetAppActive(bool) { NotBuilt(); }
void SndSetWindow(void*) { NotBuilt(); }
uintptr_t SndPlay(const wchar_t*, uint32_t) {
  NotBuilt();
  return 0;
}
void SndSetMasterVolume(float) { NotBuilt(); }
void SndSetTypeVolume(uint32_t, float) { NotBuilt(); }
void SndSetQuality(uint32_t) { NotBuilt(); }
void SndSetOptimizeStereo(bool) { NotBuilt(); }
void SndSetHardware3d(bool) { NotBuilt(); }
void SndSetEax(bool) { NotBuilt(); }
void SndSetGlobalFocus(bool) { NotBuilt(); }
void SndSetListener(const float*, const float*) { NotBuilt(); }

void SndMusicSetMode(uint32_t, uint32_t) { NotBuilt(); }
void SndSetMapId(uint32_t) { NotBuilt(); }
void SndStopAll(uint32_t) { NotBuilt(); }
void SndUpdate() { NotBuilt(); }
