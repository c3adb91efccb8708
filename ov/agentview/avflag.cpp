// Agent flags.
#include "ov/agentview/avflag.h"

#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "ov/agentview/avint.h"

namespace {

// Keeps at most one ghost model per flag, in an array indexed by the flag number. AvFlagSet clears
// the old ghost, creates the new one at ground height and hooks OnEnding, which empties the slot
// when a ghost ends by itself.
CArray<CGhost*> s_flagGhostArray;

void OnEnding(CGhost* ghost) {
  uint32_t index = 0, count = s_flagGhostArray.Count();
  while (index != count && s_flagGhostArray[index] != ghost)
    ++index;
  ASSERTMSG(index != count, "index != count");
  // The slot is emptied, not removed, because the positions are the flag numbers.
  s_flagGhostArray[index] = nullptr;
}

}  // namespace

uint32_t AvFlagModelFile(uint32_t flag) {
  static const uint32_t FILES[AV_FLAGS] = {254690, 254695, 254696, 254697, 254695, 254695, 254695, 254695};
  return flag < AV_FLAGS ? FILES[flag] : 0;
}

void AvFlagSet(uint32_t flag, float x, float y, uint32_t plane) {
  ASSERTMSG(flag < AV_FLAGS, "flag < AV_FLAGS");
  AvFlagClear(flag);
  if (!ManagerIsActive())
    return;
  if (!std::isfinite(x) || !std::isfinite(y)) {
    LogMsg(2, "Agent flags: flag %u at a point that is not finite; not shown", flag);
    return;
  }
  // Setting flag 5 on an empty array adds six null slots, so that index 5 exists.
  while (s_flagGhostArray.Count() <= flag)
    s_flagGhostArray.Add(nullptr);
  const GrPoint3 at{x, y, AvMapGroundPoint(x, y, plane)};
  CGhost*        ghost = AvGhostCreate(AvFlagModelFile(flag), 0, INFINITY, at, GHOST_FLAG_NO_PRELOAD);
  if (!ghost) {
    LogMsg(2, "Agent flags: the model of flag %u is not there yet; not shown", flag);
    return;
  }
  ghost->onEnding         = OnEnding;
  s_flagGhostArray[flag] = ghost;
}

void AvFlagClear(uint32_t flag) {
  if (flag >= s_flagGhostArray.Count() || !s_flagGhostArray[flag])
    return;
  CGhost* ghost          = s_flagGhostArray[flag];
  // The slot and the callback are cleared before the destroy; were OnEnding called after that, its
  // search would find no slot and assert.
  s_flagGhostArray[flag] = nullptr;
  ghost->onEnding        = nullptr;
  AvGhostDestroy(ghost);
}

CGhost* AvFlagGhost(uint32_t flag) { return flag < s_flagGhostArray.Count() ? s_flagGhostArray[flag] : nullptr; }

void AvFlagShutdown() { s_flagGhostArray.Clear(); }
