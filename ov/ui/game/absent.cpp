// The game view is not built yet: there is no game-UI context, there are no
// preference mapping tables and every skill description is the stand-in
// text.
#include "base/rtl/log.h"
#include "engine/text/text.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/gmapi.h"
#include "ov/ui/game/gmskill.h"

namespace {
void NotBuilt() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Game view: not built");
  }
}
}  // namespace

void GmContextCreate() { NotBuilt(); }
void GmContextDestroy() { NotBuilt(); }
void GmContextReset() { NotBuilt(); }
void GmPrefGetMappingTable(uint32_t, const UiPrefMappingPair** table, uint32_t* count) {
  NotBuilt();
  *table = nullptr;
  *count = 0;
}

void GmApiIconCacheAddRef() { NotBuilt(); }
void GmApiIconCacheFlush() { NotBuilt(); }
void GmApiIconCachePreload(uint32_t, const uint32_t*) { NotBuilt(); }
void GmApiIconCacheRelease() { NotBuilt(); }
int GmViewProc(const FrameMsgHdr* hdr, void* data, void* result) {
  NotBuilt();
  return FrameCallNextProc(hdr, data, result);
}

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

const wchar_t* GmSkillGetDescription(uint32_t, bool) {
  NotBuilt();
  return TextEncode(100298);
}
