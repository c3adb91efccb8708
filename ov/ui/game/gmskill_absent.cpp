// The game view's skill texts are not built yet: every description is the
// empty text.
#include "base/rtl/log.h"
#include "engine/text/text.h"
#include "ov/ui/game/gmskill.h"

const wchar_t* GmSkillGetDescription(uint32_t, bool) {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Game view: skill descriptions not built");
  }
  return TextEncode(100298);
}
