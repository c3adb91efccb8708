// The terrain preferences (texture quality, reflections) and their
// application to a terrain.
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/map/map.h"
#include "engine/map/terrain/trnterrain.h"

namespace {
// Keeps one set of preferences for the whole process and pushes the texture quality into a client
// terrain on request. TerrainSetPref only stores a checked value; a terrain takes it up when
// TerrainApplyPrefs is called for it. The reflections value is stored and read back here but plays
// no part in that step.
struct Prefs {
  uint32_t texQuality  = 2;
  uint32_t reflections = 1;
};
Prefs s_prefs;
}  // namespace

uint32_t TerrainGetPref(uint32_t pref) {
  switch (pref) {
    case MAP_PREF_REFLECTIONS:
      return s_prefs.reflections;
    case MAP_PREF_TERRAIN_QUALITY:
      return s_prefs.texQuality;
    default:
      FATAL("No valid case for switch variable '\"Invalid pref\"'");
      return 0;
  }
}

void TerrainSetPref(uint32_t pref, uint32_t value) {
  // Stored preferences reach here: a value out of range keeps the old one.
  switch (pref) {
    case MAP_PREF_REFLECTIONS:
      if (value >= MAP_PREF_REFLECTIONS_TERM) {
        LogMsg(2, "Terrain: reflections preference %u out of range", value);
        return;
      }
      s_prefs.reflections = value;
      break;
    case MAP_PREF_TERRAIN_QUALITY:
      if (value >= MAP_PREF_TEX_QUALITY_TERM) {
        LogMsg(2, "Terrain: texture quality preference %u out of range", value);
        return;
      }
      s_prefs.texQuality = value;
      break;
    // An unknown preference is ignored here, whereas TerrainGetPref treats it as fatal.
    default:
      break;
  }
}

void TerrainApplyPrefs(TrnTerrain* terrain) {
  ASSERTMSG(terrain, "terrainPtr");
  ASSERTMSG(terrain->type == TERRAIN_TYPE_CLIENT, "terrainPtr->type == TERRAIN_TYPE_CLIENT");
  // An unchanged quality skips the rebuild of the whole m_rect.
  if (s_prefs.texQuality == terrain->tex.texQuality)
    return;
  TrnTexSetQuality(terrain, s_prefs.texQuality);
  TrnUpdateRebuildRect(terrain, terrain->updateMgr.m_rect, 0);
  // The flag is set before the flush so that the flush can act on it.
  terrain->updateMgr.m_updateFlags |= UPDATE_FLAG_REEVALUATE;
  TrnUpdateFlush(terrain);
}
