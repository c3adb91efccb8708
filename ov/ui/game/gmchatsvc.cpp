// The chat's services that need no window: the announce key, the outpost
// hint and the wiki word's address.
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "base/services/url.h"
#include "engine/frame/frame.h"
#include "ov/mission/missioncli.h"
#include "ov/pref/pref.h"
#include "ov/ui/game/gmchatint.h"
#include "ov/ui/game/gmwindows.h"

namespace {
enum : uint32_t {
  KEY_ANNOUNCE           = 148,
  PREF_FLAG_OUTPOST_HINT = 47,
  URL_WIKI_BASE          = 20,
  WIKI_BUILD_CHARS       = 2048,  // a whole message's search address fits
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

bool GmChatWikiAddress(const wchar_t* argument, wchar_t out[CHAT_URL_CHARS]) {
  out[0] = 0;
  if (!argument || !argument[0]) {
    UrlBuildBase(URL_WIKI_BASE, CHAT_URL_CHARS, out);
    return true;
  }
  // Built whole first: a cut search address would search for something
  // the player did not write.
  wchar_t whole[WIKI_BUILD_CHARS];
  UrlBuildSearch(argument, WIKI_BUILD_CHARS, whole);
  const uint32_t n = StrLen(whole);
  if (n >= CHAT_URL_CHARS) {
    LogMsg(1, "Chat: the wiki search address of %u characters is too long; nothing opened", n);
    return false;
  }
  MemCopy(out, whole, (n + 1) * sizeof(wchar_t));
  return true;
}
