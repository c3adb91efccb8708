// The props are not built yet: no object is made and chunks of the kind do not load.
#include "base/rtl/log.h"
#include "engine/map/mapquery.h"
#include "engine/map/props.h"

namespace {
void NotBuilt() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Props: not built");
  }
}
}  // namespace


Props* PropsCreate(const MathRect&) {
  NotBuilt();
  return nullptr;
}
Props* PropsCreateFromData(const MathRect&, uint32_t, const void*, const wchar_t*, bool) {
  NotBuilt();
  return nullptr;
}
bool PropsBloat(uint32_t, const void*, const wchar_t*, CMsProgress*, CArray<uint8_t>*) {
  NotBuilt();
  return false;
}
void PropsDestroy(Props*) { NotBuilt(); }

// The props' operations of the server's messages: nothing is animated,
// coloured or hidden.
void MapPropSetAnim(uint32_t, uint32_t, uint32_t) { NotBuilt(); }
void MapPropSetState(uint32_t, uint32_t) { NotBuilt(); }
void MapPropSetColor(uint32_t, const float*) { NotBuilt(); }
void MapPropSetVisible(uint32_t, uint32_t, MapPropTextureFiller) { NotBuilt(); }
