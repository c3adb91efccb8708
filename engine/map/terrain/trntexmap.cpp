// Texturing's entry points for the world map core: lighting, the overlay
// display mode and the tile colours. A file of their own, so that the map
// core's tests can serve doubles of them beside the terrain library.
#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/map/terrain.h"
#include "engine/map/terrain/trnterrain.h"

static TrnTexture* Tex(TrnTerrain* terrain) {
  ASSERTMSG(terrain, "terrain");
  ASSERTMSG(terrain->type == TERRAIN_TYPE_CLIENT, "terrain->type == TERRAIN_TYPE_CLIENT");
  return &terrain->tex;
}

void TerrainSetDisplayMode(TrnTerrain* terrain, uint32_t mode) {
  TrnTexture* tex = Tex(terrain);
  if (mode > 1 || (mode == 1 && !tex->m_overlayTexture)) {
    LogMsg(2, "Terrain: display mode %u refused (%s).", mode, mode > 1 ? "no such mode" : "no overlay texture");
    return;
  }
  if (tex->m_displayMode == mode)
    return;
  TrnUpdateFlush(terrain);
  tex->m_displayMode = mode;
  TrnTexRetexture(terrain);
  TrnUpdateFlush(terrain);
}
void TerrainSetOverlayTexture(TrnTerrain* terrain, HGrTexture texture) {
  TrnTexture* tex = Tex(terrain);
  if (tex->m_overlayTexture)
    HandleRelease(tex->m_overlayTexture);
  tex->m_overlayTexture = texture ? (HGrTexture)HandleDuplicate(texture) : nullptr;
}
const uint16_t* TerrainGetTileColors(TrnTerrain* terrain, uint32_t* count) {
  TrnTexture* tex = Tex(terrain);
  *count          = tex->m_tileColors.Count();
  return tex->m_tileColors.IsEmpty() ? nullptr : tex->m_tileColors.Ptr();
}

void TerrainSetLighting(TrnTerrain* terrain, const uint8_t sun[3], float sunIntensity, const uint8_t amb[3],
                        float ambIntensity, const GrPoint3& dir) {
  Tex(terrain);
  static uint32_t s_ambient = 0xFFFFFFFF, s_diffuse;
  if (s_ambient == 0xFFFFFFFF) {
    s_ambient = GrMatConstGet("lightAmbient");
    s_diffuse = GrMatConstGet("lightDiffusePlusAmbient");
  }
  // Colours come as blue, green, red.
  float a[4] = {ambIntensity * amb[2] / 255.0f, ambIntensity * amb[1] / 255.0f, ambIntensity * amb[0] / 255.0f, 1};
  float d[4] = {0, 0, 0, 1};
  for (uint32_t k = 0; k < 3; ++k) {
    const float v = a[k] + dir.z * sunIntensity * sun[2 - k] / 255.0f;
    d[k]          = v < 1 ? v : 1;
  }
  if (!GrDeviceIsCreated())
    return;
  GrDeviceSetMaterialConstant(nullptr, s_ambient, a);
  GrDeviceSetMaterialConstant(nullptr, s_diffuse, d);
}

