// The terrain's parts not built yet, as the program links them: texturing
// has no tile colours.
#include "base/rtl/log.h"
#include "engine/map/terrain/trntex.h"

const uint16_t* TerrainGetTileColors(TrnTerrain*, uint32_t* count) {
  static bool s_logged;
  if (!s_logged) {
    s_logged = true;
    LogMsg(1, "Terrain: tile colours are not built");
  }
  *count = 0;
  return nullptr;
}
