// The sound data cache is not built yet: sounds are asked for and never load
// (logged once).
#include "base/rtl/log.h"
#include "engine/sound/sndint.h"

namespace {
void NotBuilt() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Sound: the sound data cache is not built");
  }
}
}  // namespace

void     SndCacheCreateSound(const wchar_t*, CSoundHandle*, uint32_t, const SndPlayInfo&) { NotBuilt(); }
void     SndCacheSetBudget() {}
void     SndCacheUpdatePending() {}
void     SndCacheEvict() {}
void     SndCacheDropDeviceData() {}
void     SndCacheFreeAll() {}
