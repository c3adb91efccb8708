// Small tables: glows, markers, effects, auras, feats, music cues, manifests,
// agreements and credits.
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "ov/const/constdata.h"

const ConstGlow* ConstGlowGet(uint32_t index) {
  ASSERTMSG(index < arrsize(kGlows), "index < arrsize(s_glow)");
  return &kGlows[index];
}

// Each Get here returns a pointer into a shared table, so the caller must not free it.
const ConstNpcBang* ConstNpcBangGet(uint32_t index) {
  ASSERTMSG(index < arrsize(kNpcBangs), "index < arrsize(s_npcBang)");
  return &kNpcBangs[index];
}

const ConstEffect* ConstEffectGet(uint32_t index) {
  ASSERTMSG(index < arrsize(kEffects), "index < arrsize(s_effect)");
  return &kEffects[index];
}

const ConstAura* ConstAuraGet(uint32_t index) {
  ASSERTMSG(index < arrsize(kAuras), "index < arrsize(s_aura)");
  return &kAuras[index];
}

const ConstFeat* ConstFeatGet(uint32_t index) {
  ASSERTMSG(index < arrsize(kFeats), "index < arrsize(s_featData)");
  return &kFeats[index];
}

// An unknown cue returns false and leaves both outputs as they were.
bool ConstMusicGetCue(uint32_t index, uint32_t* mode, uint32_t* cue) {
  if (index >= arrsize(kMusicCues))
    return false;
  *mode = kMusicCues[index].mode;
  *cue = kMusicCues[index].cue;
  return true;
}

// The count is in entries, not bytes. A manifest above 2 has no list and ends in the assert.
const uint32_t* ConstManifestGet(uint32_t manifest, uint32_t* count) {
  switch (manifest) {
    case 0: *count = arrsize(kManifest0); return kManifest0;
    case 1: *count = arrsize(kManifest1); return kManifest1;
    case 2: *count = arrsize(kManifest2); return kManifest2;
    default: ASSERT_NO_DEFAULT(manifest);
  }
}

const ConstEula* ConstEulaGet(uint32_t index) {
  ASSERTMSG(index < arrsize(kEulas), "index < arrsize(s_eula)");
  // A row's own territory must equal its place in the table, because ConstEulaFind uses the
  // territory directly as the row number.
  ASSERTMSG(kEulas[index].territory == index, "s_eula[index].territory == index");
  return &kEulas[index];
}

const ConstEula* ConstEulaFind(uint32_t territory) {
  if (territory < arrsize(kEulas))
    return &kEulas[territory];
  // One flag serves all territories, so only the first one missing is named in the log.
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(2, "No agreement for territory %u", territory);
  }
  return nullptr;
}

// Start with *position at 0 and keep passing it back with the same category. The rows must be
// sorted by category. If a category fills rows 4 to 6, the first call returns row 4 and stores 5;
// at 7 it returns null and leaves the position alone, so later calls return null too.
const ConstCredit* ConstCreditsGetNext(uint32_t category, uint32_t* position) {
  uint32_t pos = *position;
  if (!pos) {
    // The first row whose category is not less than the one asked for.
    uint32_t lo = 0, hi = arrsize(kCredits);
    while (lo < hi) {
      uint32_t mid = (lo + hi) / 2;
      if (kCredits[mid].category < category)
        lo = mid + 1;
      else
        hi = mid;
    }
    pos = lo;
  }
  // Past the last row there is nothing more.
  if (pos >= arrsize(kCredits) || kCredits[pos].category != category)
    return nullptr;
  *position = pos + 1;
  return &kCredits[pos];
}
