// The preferences' flags as the game controls see them: kept in memory, and
// a change broadcast to the frames as the preferences announce it.
#include "engine/frame/frame.h"
#include "ov/pref/pref.h"
#include "ov/ui/testing/ctlcore_doubles.h"

namespace {

uint32_t s_flags[PREF_FLAGS];

}  // namespace

uint32_t PrefGetFlag(uint32_t pref) { return pref < PREF_FLAGS ? s_flags[pref] : 0; }

void PrefSetFlag(uint32_t pref, uint32_t value) {
  if (pref >= PREF_FLAGS || s_flags[pref] == (value != 0))
    return;
  s_flags[pref] = value != 0;
  PrefFlagMsg msg = {pref, s_flags[pref]};
  FrameBroadcastMessage(PREF_MSG_FLAG, &msg, nullptr);
}

namespace CtlCoreDoubles {

void Reset() {
  for (uint32_t& flag : s_flags)
    flag = 0;
}

}  // namespace CtlCoreDoubles
