// The path maps' gathering and builder are not built yet: they fail, logged
// once, and so does the path chunk's conversion (maps carry no path chunk
// until then).
#include "base/rtl/log.h"
#include "engine/map/path/pathbuild.h"

namespace {
void NotBuilt(const char* what) {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "%s: the path map builder is not built", what);
  }
}
}  // namespace

bool PathCollectSegments(uint32_t, const MathRect&, uint32_t, uint32_t, const PathStartPoint*, TrnTerrain*, Props*,
                         const CollisionSet*, CMsProgress*, CArray<PathSegment>*, CArray<PathPortalDef>*,
                         CArray<PathBuildSeed>*, CArray<uint16_t>*) {
  NotBuilt("PathCollectSegments");
  return false;
}

bool PathBuildMaps(uint32_t, uint32_t, uint32_t, const PathSegment*, uint32_t, const PathPortalDef*, uint32_t,
                   const PathBuildSeed*, CMsProgress*, CArray<uint8_t>*) {
  NotBuilt("PathBuildMaps");
  return false;
}
