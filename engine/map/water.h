#pragma once
// The map's water surface: a flat disc at the water level under the camera
// with animated waves, scrolling textures and the reflection of the world,
// drawn by one of five techniques (0 the pattern alone; 1 reflection, colour,
// pattern and one of 32 noise layers; 2 with a perturbation map; 3 and 4
// with shading programs, 4 adding a specular highlight). The environment
// drives it each frame (MapWaterFrame, engine/map/mapkinds.h); the facade
// reads its level, draws it and runs its reflection pass. This header holds
// the record and the functions the tests drive directly.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/gr/gr.h"
#include "engine/map/mapkinds.h"

constexpr unsigned WATER_LAYERS     = 32;
constexpr unsigned WATER_TECHNIQUES = 5;
constexpr uint32_t WATER_NO_TECHNIQUE = 5;
constexpr uint32_t WATER_CHUNK_BYTES  = 5;
constexpr uint32_t WATER_VERTEX_FORMAT = GR_FVF_POSITION | GR_FVF_NORMAL;
constexpr unsigned WATER_DISC_VERTICES  = 385;
constexpr unsigned WATER_DISC_TRIANGLES = 714;

// MapWaterParams::values.
enum : unsigned {
  WATER_WAVE_AMPLITUDE = 0,
  WATER_NOISE_SCALE,
  WATER_PERTURB_STRENGTH,
  WATER_PERTURB_SPEED,
  WATER_PATTERN_SCALE,
  WATER_PATTERN_SPEED,
  WATER_FRESNEL,
  WATER_SPECULAR_INTENSITY,
  WATER_SPECULAR_SIZE,
};

// Device capability bits the techniques need.
enum : uint32_t {
  WATER_CAPS_REFLECTION = 0x80000,   // techniques 1 to 4
  WATER_CAPS_SHADER_A   = 0x8000,    // techniques 3 and 4
  WATER_CAPS_SHADER_B   = 0x800000,  // techniques 3 and 4
  WATER_CAPS_PROGRAMS   = 0x200,     // program materials (else the built-in image)
};

struct MapWater {
  uint32_t     constantIds[4] = {};  // waterAbsorption, waterFresnel, waterPattern, waterSpecularColor
  bool         constantsKnown = false;
  uint8_t      supported[WATER_TECHNIQUES] = {1, 1, 1, 1, 1};
  uint32_t     color  = 0xC0C0C0C0;
  float        radius = 28072.0f;
  HGrMaterial  m_material[WATER_LAYERS] = {};
  HGrModel     m_model = nullptr;
  std::wstring noiseNames[WATER_LAYERS];  // empty: the generated grey layer
  std::wstring patternName, perturbationName;
  HGrMaterialProgram programs[4] = {};  // pixel A, vertex A, pixel B, vertex B; kept for the water's life
  uint32_t     m_reflectQuality = 0;
  float        level            = 0;
  uint32_t     m_technique      = WATER_NO_TECHNIQUE;
  uint32_t     requested        = 1;  // the last frame's request
  HGrTexture   colorTexture = nullptr, m_textureFresnel = nullptr, m_textureNoise[WATER_LAYERS] = {},
             m_texturePattern = nullptr, m_texturePerturbation = nullptr, reflection = nullptr,
             m_textureSpecular = nullptr;
  uint32_t     reflectionWidth = 0, reflectionHeight = 0;
  bool         visible = true;
  bool         waitingForArea = false;  // technique 0 for want of a render area
};

// The animation shared by every water of the program (kept across maps):
// phases in radians kept below 2 pi, offsets in double so that long
// sessions do not step the textures.
struct MapWaterAnimation {
  double   wavePhase[3];
  double   patternOffset[2];
  double   perturbationOffset[2];
  double   noisePhase;
  uint32_t noiseLayer;
};
MapWaterAnimation* MapWaterGetAnimation();

MapWater* MapWaterCreate();
// The chunk and its dependency list (the 32 noise layer names; missing
// names take the generated grey layer).
MapWater* MapWaterCreateFromData(uint32_t bytes, const void* data, const wchar_t* names);
void      MapWaterSetReflectQuality(MapWater* water, uint32_t quality);

// Steps of the frame.
uint32_t MapWaterRequestedTechnique(const MapWaterParams& params);
void     MapWaterConfigure(MapWater* water, const MapWaterParams& params);
void     MapWaterAnimate(MapWater* water, float elapsed, const GrPoint3& focus, const GrPoint3& sunDirection,
                         const uint8_t lightColor[3], const MapWaterParams& params);
void     MapWaterBuildModel(MapWater* water);
// The disc: 385 positions (x, y, z) and 714 triangles.
void     MapWaterDiscGeometry(float radius, std::vector<float>* positions, std::vector<uint16_t>* indices);

// Textures, materials and the reflection (watertex.cpp).
// Generated images: every level of the chain, level 0 first, in one block.
std::vector<uint8_t> MapWaterFresnelImage();       // A8, 256 x 4
std::vector<uint8_t> MapWaterPerturbationImage();  // V8U8, 256 x 256 (du, dv signed bytes)
std::vector<uint8_t> MapWaterSpecularImage();      // L8, 256 x 256
void     MapWaterMakeTextures(MapWater* water);
void     MapWaterReleaseTextures(MapWater* water);
void     MapWaterUpdateColorTexture(MapWater* water);
uint32_t MapWaterUpdateReflectionTexture(MapWater* water);
// Whether the render area now gives a reflection target.
bool     MapWaterReflectionAreaReady(MapWater* water);
// The reflection texture's size for a render area and quality.
void     MapWaterReflectionSize(uint32_t width, uint32_t height, uint32_t quality, uint32_t* w, uint32_t* h);
// Builds the technique's material into m_material[0] (technique 1: the
// layer's entry); false when the technique cannot be made here.
bool     MapWaterBuildMaterial(MapWater* water, uint32_t technique, uint32_t layer);
