// Sound is not built yet: the program runs silent.
#include "engine/sound/snd.h"

#include "base/rtl/log.h"

namespace {
// Gives the sound calls bodies that do no work, so callers link and run unchanged. Every body goes
// through NotBuilt, which logs on the first call and is quiet afterwards. Calls with a result
// answer 0, false or null, and arguments are dropped unread.
void NotBuilt() {
  // One flag serves all the functions, so SndInit followed by repeated SndUpdate calls leaves a
  // single line in the log.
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

// The sound options read a silent system: volumes 0, every switch off.
float SndGetTypeVolume(uint32_t) {
  NotBuilt();
  return 0;
}
uint32_t SndGetQuality() {
  NotBuilt();
  return 0;
}
bool SndGetOptimizeStereo() {
  NotBuilt();
  return false;
}
bool SndGetHardware3d() {
  NotBuilt();
  return false;
}
bool SndGetEax() {
  NotBuilt();
  return false;
}
bool SndGetGlobalFocus() {
  NotBuilt();
  return false;
}
void     SndResetSettings() { NotBuilt(); }
uint32_t SndGetDeviceKind() {
  NotBuilt();
  return 0;
}
bool SndDeviceSupportsEax() {
  NotBuilt();
  return false;
}
bool SndDeviceHas3dChannels() {
  NotBuilt();
  return false;
}
// 0 is the same number as ARTISTRY_STATE_ABSENT, so the music service reads as absent.
uint32_t SndMusicServiceGetState() {
  NotBuilt();
  return 0;
}
void SndSet3dRolloff(float, float, float, float) { NotBuilt(); }
// SndCategorySetLevel stores nothing, so this reads 0 whatever level was set before.
int32_t SndCategoryGetLevel(uint32_t) {
  NotBuilt();
  return 0;
}
void SndCategorySetLevel(uint32_t, int32_t) { NotBuilt(); }
HSound SndPlay3d(const wchar_t*, uint32_t, const float*, float) {
  NotBuilt();
  return nullptr;
}
void SndSetScriptVar(HSound, uint32_t, uint32_t) { NotBuilt(); }
// The handle is not looked at, so the null that SndPlay3d returns can be passed here; the answer
// is false for any handle.
bool SndSetPosition(HSound, const float*) {
  NotBuilt();
  return false;
}
