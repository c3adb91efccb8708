// The ground-cover zones are not built yet: no object is made and chunks of the kind do not load.
#include "base/rtl/log.h"
#include "engine/map/zones.h"

namespace {
void NotBuilt() {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Zones: not built");
  }
}
}  // namespace


ZoneSet* ZonesCreate(const MathRect&, uint32_t) {
  NotBuilt();
  return nullptr;
}
ZoneSet* ZonesCreateFromData(const MathRect&, uint32_t, uint32_t, const void*, const wchar_t*) {
  NotBuilt();
  return nullptr;
}
bool ZonesBloat(const MapConvertState*, uint32_t, const void*, CArray<uint8_t>*) {
  NotBuilt();
  return false;
}
void ZonesDestroy(ZoneSet*) { NotBuilt(); }
void ZonesSetTerrain(ZoneSet*, TrnTerrain*) { NotBuilt(); }
void ZonesSetEnvironment(ZoneSet*, Environment*) { NotBuilt(); }
