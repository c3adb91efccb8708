// Texturing's settings as the import hands them over. The texturing work
// itself comes later; the texture task's light phases and a stand-in final
// phase live with the update manager.
#include <cmath>

#include "base/rtl/str.h"
#include "engine/map/terrain/trnterrain.h"

// Gives a TrnTexture its defaults, releases what it owns, and provides the setters that fill it
// for a client terrain. Each setter goes through Tex, which asserts a terrain of client type, and
// then just stores values: nothing here triggers a redraw. Texture names are owned copies, made
// with StrDup and released with FREE when they are replaced or when TrnTexDestroy runs.
void TrnTexInit(TrnTexture* tex) {
  tex->m_displayMode = 0;
  tex->altMaterials  = 0;
  tex->texQuality    = 0;
  tex->ambient       = 0.55f;
  tex->diffuse       = 0.7f;
  tex->lightColor    = 0;
  // 0.6981317 radians is 40 degrees, and lightDir holds its cosine and sine; the two must change
  // together, as in TerrainSetLightAngle.
  tex->elevation     = 0.6981317f;
  tex->lightDir[0] = 0.7660444f, tex->lightDir[1] = 0, tex->lightDir[2] = 0.6427876f;
  tex->normalScale   = 1.0f;
  tex->shinyHeight   = 0;
  tex->shinyTexture  = nullptr;
  tex->shinyScale    = 0;
  tex->shinyStrength = 0;
}

static void FreeTileTextures(TrnTexture* tex) {
  for (wchar_t* name : tex->tileTextures)
    FREE(name);
  tex->tileTextures.Clear();
}

void TrnTexDestroy(TrnTexture* tex) {
  FREE(tex->m_shadow);
  FREE(tex->m_lightBuf);
  tex->m_shadow = tex->m_lightBuf = nullptr;
  tex->m_lightMap.Clear();
  tex->m_lightMap.Trim();
  tex->m_standIn.Clear();
  tex->m_standIn.Trim();
  tex->m_hasLightMap = false;
  FREE(tex->shinyTexture);
  tex->shinyTexture = nullptr;
  FreeTileTextures(tex);
  tex->tileTextures.Trim();
}

static TrnTexture* Tex(TrnTerrain* terrain) {
  ASSERTMSG(terrain, "terrain");
  ASSERTMSG(terrain->type == TERRAIN_TYPE_CLIENT, "terrain->type == TERRAIN_TYPE_CLIENT");
  return &terrain->tex;
}

void TerrainSetTileTextures(TrnTerrain* terrain, uint32_t count, const wchar_t* const* names) {
  TrnTexture* tex = Tex(terrain);
  // The old names go before the new ones are copied, so names must not point into the present
  // list.
  FreeTileTextures(tex);
  for (uint32_t i = 0; i < count; ++i)
    tex->tileTextures.Add(StrDup(names[i]));
}
void TerrainSetAmbient(TrnTerrain* terrain, float ambient) { Tex(terrain)->ambient = ambient; }
void TerrainSetDiffuse(TrnTerrain* terrain, float diffuse) { Tex(terrain)->diffuse = diffuse; }
void TerrainSetLightAngle(TrnTerrain* terrain, float elevation) {
  TrnTexture* tex = Tex(terrain);
  tex->elevation   = elevation;
  tex->lightDir[0] = std::cos(elevation);
  tex->lightDir[1] = 0;
  tex->lightDir[2] = std::sin(elevation);
}
void TerrainSetLightColor(TrnTerrain* terrain, uint32_t rgb565) {
  rgb565 &= 0xFFFF;
  // The colour fills both halves of the word: 0x1234 becomes 0x12341234.
  Tex(terrain)->lightColor = rgb565 | rgb565 << 16;
}
void TerrainSetLightColorRgb(TrnTerrain* terrain, uint8_t blue, uint8_t green, uint8_t red) {
  const float c[3] = {(float)red, (float)green, (float)blue};
  const float m = (c[0] > c[1] ? (c[0] > c[2] ? c[0] : c[2]) : (c[1] > c[2] ? c[1] : c[2])) / 255.0f;
  uint32_t v[3];
  for (uint32_t i = 0; i < 3; ++i) {
    // Scales a brighter colour until its largest channel is 0.15 of full, about 38 of 255, which
    // keeps the hue. Darker colours stay as they are, so black never divides by zero.
    v[i] = m > 0.15f ? MathFloatToFixed22(c[i] * (0.15f / m)) : (uint32_t)c[i];
  }
  // Adding 128 rounds to the nearest step: grey 30 gives 4, 7 and 4, packed as 0x20E4.
  const uint32_t rgb = ((v[0] * 31 + 128) / 255) << 11 | ((v[1] * 63 + 128) / 255) << 5 | ((v[2] * 31 + 128) / 255);
  Tex(terrain)->lightColor = rgb | rgb << 16;
}
void TerrainSetAltMaterials(TrnTerrain* terrain, bool on) { Tex(terrain)->altMaterials = on; }
void TerrainSetShiny(TrnTerrain* terrain, const wchar_t* texture, float strength, float scale, float normalScale,
                     float height) {
  TrnTexture* tex = Tex(terrain);
  FREE(tex->shinyTexture);
  tex->shinyTexture  = texture ? StrDup(texture) : nullptr;
  tex->shinyStrength = strength;
  tex->shinyScale    = scale;
  tex->normalScale   = normalScale;
  tex->shinyHeight   = height;
}
