// The parts of the game view not built yet: the skill icon cache, the
// item highlight, the doll, item image and colour picker controls and the
// merchants' name compare; and the game windows' services the view calls
// (gmwindows.h), which their own modules replace.
#include "base/rtl/log.h"
#include "engine/text/text.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/gmwindows.h"

namespace {
void NotBuilt() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Game view: not built");
  }
}
}  // namespace


void GmApiIconCacheAddRef() { NotBuilt(); }
void GmApiIconCacheFlush() { NotBuilt(); }
void GmApiIconCachePreload(uint32_t, const uint32_t*) { NotBuilt(); }
void GmApiIconCacheRelease() { NotBuilt(); }

// No item highlight; every name compares equal, so lists keep their order.
int GmCtlSelectionProc(const FrameMsgHdr* hdr, void* data, void* result) {
  NotBuilt();
  return FrameCallNextProc(hdr, data, result);
}
// The doll, the item image and the colour picker are plain frames: nothing
// is drawn and no swatch is ever picked.
int GmDollProc(const FrameMsgHdr* hdr, void* data, void* result) {
  NotBuilt();
  return FrameCallNextProc(hdr, data, result);
}
int GmCtlItemImageProc(const FrameMsgHdr* hdr, void* data, void* result) {
  NotBuilt();
  return FrameCallNextProc(hdr, data, result);
}
int GmCtlColorPickProc(const FrameMsgHdr* hdr, void* data, void* result) {
  NotBuilt();
  return FrameCallNextProc(hdr, data, result);
}
int VnAcctNameCompare(FrameId, FrameId) {
  NotBuilt();
  return 0;
}

// ---- the game windows' services (gmwindows.h) ----
namespace {
// One log line per absent service, naming it.
void Absent(bool* logged, const char* name) {
  if (!*logged) {
    *logged = true;
    LogMsg(1, "Game windows: %s not built", name);
  }
}
}  // namespace
#define GM_ABSENT(name)      \
  static bool s_logged;      \
  Absent(&s_logged, name)

void AtContextCreate() { GM_ABSENT("AtContextCreate"); }
void AtContextDestroy() { GM_ABSENT("AtContextDestroy"); }
void AtContextReset() { GM_ABSENT("AtContextReset"); }
void AtGuildContextCreate() { GM_ABSENT("AtGuildContextCreate"); }
void AtGuildContextDestroy() { GM_ABSENT("AtGuildContextDestroy"); }
void AtGuildContextReset() { GM_ABSENT("AtGuildContextReset"); }
void HelpGuideContextCreate() { GM_ABSENT("HelpGuideContextCreate"); }
void HelpGuideContextDestroy() { GM_ABSENT("HelpGuideContextDestroy"); }
void HelpGuideContextReset() { GM_ABSENT("HelpGuideContextReset"); }
void ObContextCreate() { GM_ABSENT("ObContextCreate"); }
void ObContextDestroy() { GM_ABSENT("ObContextDestroy"); }
void ObContextReset() { GM_ABSENT("ObContextReset"); }
void GmPersonContextCreate() { GM_ABSENT("GmPersonContextCreate"); }
void GmPersonContextDestroy() { GM_ABSENT("GmPersonContextDestroy"); }
void GmPersonContextReset() { GM_ABSENT("GmPersonContextReset"); }
void SkillListContextClear() { GM_ABSENT("SkillListContextClear"); }
// Every skill text is the stand-in text.
const wchar_t* GmSkDescribe(uint32_t, uint32_t) {
  GM_ABSENT("GmSkDescribe");
  return TextEncode(100298);
}
