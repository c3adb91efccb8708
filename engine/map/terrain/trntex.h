#pragma once
// Terrain texturing settings that the import hands over. The texturing work
// itself comes with the texturing code; the setters keep the values.

#include <cstdint>

#include "base/rtl/array.h"

struct TrnTerrain;

struct TrnTexture {
  uint32_t          m_displayMode  = 0;
  uint32_t          altMaterials   = 0;
  uint32_t          texQuality     = 0;
  float             ambient        = 0.55f;
  float             diffuse        = 0.7f;
  uint32_t          lightColor     = 0;
  float             elevation      = 0.6981317f;
  float             lightDir[3]    = {0.7660444f, 0.0f, 0.6427876f};
  float             normalScale    = 1.0f;
  float             shinyHeight    = 0.0f;
  wchar_t*          shinyTexture   = nullptr;  // name, or none
  float             shinyScale     = 0.0f;
  float             shinyStrength  = 0.0f;
  CArray<wchar_t*>  tileTextures;
  // Work of the texture task on one chunk: its shadow bitmap, its light
  // rows and the encoded light map (from the light phase until the final
  // phase makes the light texture).
  uint8_t*          m_shadow   = nullptr;  // 272 rows of 34 bytes
  uint8_t*          m_lightBuf = nullptr;  // 256 x 256
  CArray<uint8_t>   m_lightMap;
  bool              m_hasLightMap = false;
  CArray<uint16_t>  m_standIn;  // the light rows in grey (RGB565) for the stand-in material
};

void TrnTexInit(TrnTexture* tex);
void TrnTexDestroy(TrnTexture* tex);

void TerrainSetTileTextures(TrnTerrain* terrain, uint32_t count, const wchar_t* const* names);
void TerrainSetAmbient(TrnTerrain* terrain, float ambient);
void TerrainSetDiffuse(TrnTerrain* terrain, float diffuse);
void TerrainSetLightAngle(TrnTerrain* terrain, float elevation);
void TerrainSetLightColor(TrnTerrain* terrain, uint32_t rgb565);
void TerrainSetLightColorRgb(TrnTerrain* terrain, uint8_t blue, uint8_t green, uint8_t red);
void TerrainSetAltMaterials(TrnTerrain* terrain, bool on);
void TerrainSetShiny(TrnTerrain* terrain, const wchar_t* texture, float strength, float scale, float normalScale,
                     float height);

// The tile colour list: one RGB565 colour per tile texture (the tile's
// average colour, 0xFFFF for a solid substitute), and its count; the map
// core's developer view paints the ground with it. Not built yet
// (absent.cpp): no list, count 0.
const uint16_t* TerrainGetTileColors(TrnTerrain* terrain, uint32_t* count);
