// The ground-cover zones are not built yet: no placements to export.
#include "base/rtl/log.h"
#include "engine/map/zones.h"

void ZonesGetPlacements(ZoneSet*, uint32_t, bool, CArray<ZonePlacement>*) {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "ZonesGetPlacements: the zones are not built");
  }
}
