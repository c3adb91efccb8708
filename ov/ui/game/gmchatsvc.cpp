// The chat's two services that need no window: the announce key and the
// outpost hint.
#include "engine/frame/frame.h"
#include "ov/mission/missioncli.h"
#include "ov/pref/pref.h"
#include "ov/ui/game/gmwindows.h"

namespace {
enum : uint32_t {
  KEY_ANNOUNCE           = 148,
  PREF_FLAG_OUTPOST_HINT = 47,
};
}  // namespace

bool GmChatIsAnnounceKeyHeld() {
  if (MissionCliIsObserver())
    return false;
  uint32_t index = 0;
  uint32_t osKey = 0;
  while (FrameEnumKeyMappings(KEY_ANNOUNCE, &index, &osKey))
    if (FrameIsKeyDown(osKey))
      return true;
  return false;
}

bool GmChatShowsOutpostHint() {
  return MissionCliGetMap() == MISSION_MAP_OUTPOST && PrefGetFlag(PREF_FLAG_OUTPOST_HINT) != 0;
}
