// The small services UI windows share: UI sounds, territory names, the
// default territory and language of a district choice and skill icons.
#include "base/rtl/err.h"
#include "engine/sound/snd.h"
#include "net/gamelib/gamelib.h"
#include "ov/mission/missioncli.h"
#include "ov/net/cli/gcsession.h"
#include "ov/pref/pref.h"
#include "ov/ui/ui.h"
#include "ov/ui/uistartconst.h"

namespace {
// The last visited district's preferences (their table's order).
enum : uint32_t {
  // Stateless helpers that combine stored preferences, session data and constant tables into one
  // answer for a window. Stored or looked-up values are checked before use, and each helper has a
  // fallback for those it cannot use.
  kValueDistrictTerritory = 3,
  kValueDistrictLanguage = 4,
};
}  // namespace

// The two flag words differ only in bit 0x20.
uintptr_t UiPlaySound(const wchar_t* soundName, bool flag) { return (uintptr_t)SndPlay(soundName, flag ? 0x2062 : 0x2042); }

uint32_t UiGetTerritoryTextId(int32_t territory) {
  switch (territory) {
    case 0: return 2576;
    case 1: return 2580;
    case 2: return 2578;
    case 3: return 2581;
    case 4: return 2579;
    case 5:
    case 6: return 2577;
    case -2: return 2575;
    default: return UI_TEXT_NONE;
  }
}

void UiGetDefaultTerritoryLanguage(uint32_t mission, int32_t* territory, int32_t* language) {
  ASSERTMSG(mission != UI_MISSIONS, "MISSIONS != mission");
  ASSERTMSG(territory, "preferredTerritory");
  ASSERTMSG(language, "preferredLanguage");
  int32_t t = (int32_t)PrefGetValue(kValueDistrictTerritory);
  int32_t l = (int32_t)PrefGetValue(kValueDistrictLanguage);
  // A stored territory of 7 or more is unusable; the session's is tried next, then the home
  // territory.
  if (t >= 7) {
    t = (int32_t)GcApiGetTerritory();
    if (t >= 7)
      t = (int32_t)GcApiGetHomeTerritory();
  }
  // The stored language stays only if the territory maps it to itself.
  if (l >= 11 || (int32_t)GameLibLanguageForTerritory((uint32_t)t, (uint32_t)l) != l)
    l = (int32_t)GameLibLanguageForTerritory((uint32_t)t, MissionCliGetDistrictLanguage());
  uint32_t type = 0;
  // Comes last because it overrides the preferences; the language must then be fitted again to
  // territory -2.
  if (UiConstMissionType(mission, &type) && type == 19 && GameLibTerritoryCanPlay((int32_t)GcApiGetHomeTerritory(), -2)) {
    t = -2;
    l = (int32_t)GameLibLanguageForTerritory((uint32_t)t, (uint32_t)l);
  }
  *territory = t;
  *language = l;
}

uint32_t UiGetSkillIconFileId(uint32_t skill) {
  uint32_t icon = 0, iconAlt = 0;
  if (!UiConstSkillIcons(skill, &icon, &iconAlt))
    return 0;
  // A zero iconAlt means no alternative, so the normal icon is used even in such a territory.
  return MissionCliIsAltContentTerritory() && iconAlt ? iconAlt : icon;
}
