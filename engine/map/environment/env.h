#pragma once
// The map's environment: a global settings record and zones (circles or
// polygons on the ground plane) whose settings replace the global ones
// inside them with a soft edge. Each frame the zones around the camera's
// focus point are blended by weight and handed on: haze to the device, the
// screen's base values to post-processing, wind to model animation, the
// water look to the water, the lights block to the sun and ambient lights,
// and the blended record to the cloud layers and the sky. The per-frame and
// create operations the map calls are declared in engine/map/mapkinds.h.

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/hash.h"
#include "base/rtl/math.h"
#include "engine/gr/gr.h"
#include "engine/map/mapkinds.h"
#include "engine/services/partition.h"

// An interned name (envnames.cpp), or null.
typedef const wchar_t* EnvName;

// Override bits of EnvSettings::flags: a zone replaces the global values of
// a block only when it has the block's bit.
enum : uint32_t {
  ENV_OVERRIDE_CLOUD  = 0x1,
  ENV_OVERRIDE_SCREEN = 0x2,
  ENV_OVERRIDE_HAZE   = 0x4,
  ENV_OVERRIDE_LIGHTS = 0x8,
  ENV_OVERRIDE_EXTRA  = 0x20,
  ENV_OVERRIDE_SKY    = 0x40,
  ENV_OVERRIDE_WATER  = 0x80,
  ENV_OVERRIDE_WIND   = 0x100,
};

// Colours are bytes in blue, green, red order.
struct EnvSettings {
  float    x, y;      // zone centre (polygon zones: the vertex mean)
  float    innerSq;   // circle: squared inner radius; polygon: squared edge fade width
  float    outerSq;   // squared outer radius (polygon: to the farthest vertex)
  uint32_t flags;
  // Cloud layer.
  float    cloudOpacity, cloudTerrainFade, cloudAltitude, cloudTexScale, cloudWindScroll;
  EnvName  cloudTexture;
  // Screen.
  float    bloom, saturation, tintAmount;
  uint8_t  tintColor[3];
  // Haze.
  uint8_t  hazeColor[3];
  float    hazeNear, hazeFar, rangeStart, rangeEnd;
  // Lights.
  uint8_t  ambientColor[3];
  float    ambientIntensity;
  uint8_t  sunColor[3];
  float    sunIntensity;
  float    sunAngle;
  EnvName  extraName;
  // Sky.
  float    skyA, skyB, skyC;
  EnvName  skyRamp, skyCloud1, skyCloud2;
  float    skyScroll1, skyScroll2, sunSize;
  EnvName  sunTexture;
  // Water.
  uint32_t waterKind, waterFlags;
  float    waterHeight;
  float    waterValues[9];
  uint8_t  waterColor1[4], waterColor2[4];
  EnvName  waterPattern, waterPerturbation;
  // Wind.
  float    windHeading, windPitch, windGust, windSpeed;
};
static_assert(sizeof(void*) != 4 || sizeof(EnvSettings) == 224, "EnvSettings");

struct EnvTag;
struct EnvPoint {
  float x, y;
};

struct EnvRecord {
  EnvSettings     settings{};
  int32_t         index = -1;  // position in envArray; -1 for the global record
  IPartitionEntry slot;        // filed by the zone partition
  uint32_t        stamp = ~0u;  // the last query that found the zone
  EnvTag*         tag   = nullptr;
  EnvPoint*       polygon      = nullptr;  // owned; none for a circle zone
  uint32_t        polygonCount = 0;
};
static_assert(sizeof(void*) != 4 || sizeof(EnvRecord) == 272, "EnvRecord");

enum : uint32_t { ENV_TAG_INACTIVE = 1, ENV_INDEX_GLOBAL = 0xFFFFFFFF };
struct EnvTag {
  uint32_t  id;
  uint32_t  envIndex;  // ENV_INDEX_GLOBAL: the global record
  uint32_t  flags;
  CHashLink link;
};
static_assert(sizeof(void*) != 4 || sizeof(EnvTag) == 32, "EnvTag");

// A selection entry of the cloud layers and the sky: an environment index
// (-1: the global record) and its weight.
struct EnvSelect {
  int32_t index;
  float   weight;
};

enum : uint32_t { ENV_CLOUD_ALPHA_TEXTURES = 5, ENV_KEY_INVALID = 0xFFFFFFFE };

struct EnvCloudLayers {
  HGrTexture        alpha[ENV_CLOUD_ALPHA_TEXTURES] = {};
  float             alphaAltitude[ENV_CLOUD_ALPHA_TEXTURES] = {};
  uint32_t          key = ENV_KEY_INVALID;
  double            scrollU = 0, scrollV = 0;  // double: they only grow
  Environment*      env = nullptr;
  HGrGeoset         disc = nullptr;
  HGrModel          models[2] = {};
  CArray<EnvSelect> select;
  uint32_t          usesAlpha[2] = {};
};

struct EnvLights {
  HGrLight     fill = nullptr;
  HGrLightZone zone1 = nullptr;
  HGrLight     sun = nullptr;
  GrPoint3     sunDirection{};
  HGrLight     sun2 = nullptr;
  HGrLightZone zone2 = nullptr;
};

enum { ENV_SKY_MAX_LAYERS = 2 };
constexpr float ENV_FAR_DISTANCE = 33941.0f;

// A ramp texture by name; the table holds its own reference to the name.
struct EnvSkyRamp {
  EnvName    name;
  HGrTexture texture;
};

struct EnvSky {
  uint32_t           blendConst[2] = {};  // "skyBlendWeights0", "skyBlendWeights1"
  uint32_t           key = ENV_KEY_INVALID;
  uint32_t           scrollConst[2] = {};  // "skyCloudScroll1", "skyCloudScroll2"
  bool               cloud2 = true;        // a selected layer names a second cloud texture
  Environment*       env = nullptr;
  float              builtFar = 0;
  float              farDist = 0;
  uint32_t           hazeConst = 0;  // "skyHazeScale"
  bool               built = false;
  HGrModel           modelA = nullptr, modelB = nullptr;
  HGrMaterialProgram pixelA[ENV_SKY_MAX_LAYERS] = {}, pixelB[ENV_SKY_MAX_LAYERS] = {};
  HGrTexture         placeholder = nullptr;
  CArray<EnvSkyRamp> ramps;
  double             scroll1 = 0, scroll2 = 1.5707963267948966;  // wrap at 2 pi
  CArray<EnvSelect>  select{32};
  HGrModel           sun = nullptr;
  bool               useShaders = false;
  HGrMaterialProgram vertexB = nullptr, vertexA = nullptr;
};

struct EnvTagTable : HASH_DECLARE(EnvTag, link) {};
struct EnvFireworks;

struct Environment {
  EnvCloudLayers     clouds;
  EnvFireworks*      fireworks = nullptr;  // the running display, or none
  EnvLights          lights;
  EnvSky             sky;
  EnvSettings        current{};
  int32_t            reflectionFlag = 0;
  float              propFade = 0;
  float              hazeScale = 1;  // used by the last update
  GrPoint3           windDirection{1, 0, 0};
  bool               windGiven = false;  // the models have this map's wind
  EnvRecord          envGlobal;
  CArray<EnvRecord*> envArray;
  EnvSettings        savedGlobal{};
  IPartition         partition;
  EnvTagTable        tags;
  MathRect           rect{};
};

// The built-in defaults of the global record.
const EnvSettings& EnvDefaults();

// Reads the environment chunk (envdataimport.cpp): a new environment with
// its global record, zones, tags and polygons, not yet initialised; null
// (logged) when the chunk is refused.
Environment* EnvReadChunk(uint32_t bytes, const void* data, const wchar_t* names);

// Zone weight at (px, py): false when outside, else the weight in 0..1.
bool EnvZoneWeight(const EnvRecord& zone, float px, float py, float* weight);

// Copies the target tag's settings into the source tag's record (the
// global one when the source is unknown); the seconds are not used. 0 when
// the target is unknown or names the global record (logged).
int  EnvFade(Environment* environment, uint32_t sourceTag, uint32_t targetTag, float seconds);
void EnvGetGlobalLighting(Environment* environment, EnvLighting* out);
uint32_t EnvGetWaterKind(Environment* environment);
float EnvGetHazeScale();

// Floats (each < 255.5) rounded to bytes, in the same order.
void EnvColorToBytes(const float* color, uint32_t count, uint8_t* out);

// Interned names: one reference-counted copy per name (ignoring case).
EnvName  EnvInternName(const wchar_t* name);
void     EnvReleaseName(EnvName name);
void     EnvInternNames(EnvSettings* settings);
void     EnvReleaseNames(EnvSettings* settings);
uint32_t EnvNameRefCount(const wchar_t* name);  // 0 when not interned
uint32_t EnvNameCount();                        // entries in the table

// Lights (envlight.cpp).
void EnvLightsCreate(EnvLights* lights, const MathRect& mapRect, const EnvSettings& block);
void EnvLightsUpdate(EnvLights* lights, const GrPoint3& view, const EnvSettings& previous, const EnvSettings& next);
void EnvLightsSelectZone(EnvLights* lights, uint32_t zone);
void EnvLightsDestroy(EnvLights* lights);
GrPoint3 EnvSunDirection(float angle);
// The graphics layer's light calls the lights make, replaceable by tests.
struct EnvLightCalls {
  HGrLight (*create)(unsigned type, const uint8_t color[3], float intensity);
  HGrLight (*createInZone)(HGrLightZone zone, unsigned type, const uint8_t color[3], float intensity);
  void (*setColor)(HGrLight light, const uint8_t color[3], float intensity);
  void (*setAmbient)(HGrLight light, const uint8_t color[3], float intensity);
  void (*setDirection)(HGrLight light, const GrPoint3& direction, bool throughWorld);
  HGrLightZone (*zoneCreate)(uint32_t flags);
  void (*zoneSetBounds)(HGrLightZone zone, const MathRect& rect, uint32_t chunkTiles);
  void (*zoneSetCurrent)(HGrLightZone zone);
  void (*zoneResetCurrent)();
};
EnvLightCalls* EnvLightCallsGet();

// Cloud layer and sky selections (envselect.cpp): a pair whose index is
// present adds its weight; normalising scales every weight by 1 / total.
void EnvCloudSelect(EnvCloudLayers* layers, int32_t index, float weight);
void EnvCloudNormalise(EnvCloudLayers* layers, float total);
void EnvCloudUpdate(EnvCloudLayers* layers, float elapsed, const GrPoint3& wind);
void EnvCloudInvalidate(EnvCloudLayers* layers);
void EnvCloudRender(EnvCloudLayers* layers, const GrPoint3& eye, CArray<HGrModel>* models);
void EnvCloudDestroy(EnvCloudLayers* layers);
// The alpha textures of the records with a cloud texture and a terrain fade
// factor, one per altitude (at most five), from the terrain's heights; a
// null terrain leaves none. The heights form: w x d samples by rows, the
// altitude their negation.
void EnvCloudBuildAlphaTextures(EnvCloudLayers* layers, TrnTerrain* terrain);
// How the alpha textures read the terrain's heights (w x d samples by rows);
// tests whose terrain is a double replace it.
using EnvTerrainHeightsProc = void (*)(const TrnTerrain* terrain, uint32_t* w, uint32_t* d, CArray<float>* heights);
extern EnvTerrainHeightsProc g_envTerrainHeights;
void EnvTerrainHeights(const TrnTerrain* terrain, uint32_t* w, uint32_t* d, CArray<float>* heights);
void EnvCloudBuildAlphaFromHeights(EnvCloudLayers* layers, uint32_t w, uint32_t d, const float* heights);
// One alpha image (ARGB, white): opaque below the fade band under the
// altitude, clear above it.
// The DXT5 image (full chain, the image library's block) of one alpha texture.
void* EnvCloudAlphaImage(const float* heights, uint32_t w, uint32_t d, float altitude, float fade, GrDims* dims,
                         unsigned* levels);
void EnvCloudAlphaPixels(const float* heights, uint32_t w, uint32_t d, float altitude, float fade, uint32_t width,
                         uint32_t height, uint32_t* out);
void EnvSkySelect(EnvSky* sky, int32_t index, float weight);
void EnvSkyNormalise(EnvSky* sky, float total);
void EnvSkyUpdate(EnvSky* sky, float elapsed, Environment* environment, const EnvSettings& blended);
void EnvSkyInvalidate(EnvSky* sky);
void EnvSkyRender(EnvSky* sky, const EnvSettings& blended, CArray<HGrModel>* models);
void EnvSkyPreloadRamp(EnvSky* sky, EnvName name);
void EnvSkyDestroy(EnvSky* sky);
// Device capability bits (metric 19) the sky reads: vertex and pixel
// programs of model 1.1 (both: the shading programs), and program materials.
enum : uint32_t { ENV_CAPS_VS11 = 0x800000, ENV_CAPS_PS11 = 0x8000, ENV_CAPS_PROGRAM_MATERIALS = 0x200 };
// Geometry of the sky and the cloud layers (envgeo.cpp), vertex format 0x109:
// position, diffuse colour (ARGB), one texture coordinate pair.
struct EnvVertex {
  float    x, y, z;
  uint32_t color;
  float    u, v;
};
static_assert(sizeof(EnvVertex) == 24, "EnvVertex");
enum : uint32_t {
  ENV_VERTEX_FORMAT  = 0x109,
  ENV_RING_VERTICES  = 24,
  ENV_DOME_RINGS     = 11,
  ENV_DOME_VERTICES  = ENV_DOME_RINGS * ENV_RING_VERTICES,  // 264
  ENV_DOME_INDICES   = (ENV_DOME_RINGS - 1) * (ENV_RING_VERTICES - 1) * 6,  // 1,380
  ENV_DISC_RINGS     = 7,
  ENV_DISC_VERTICES  = 1 + ENV_DISC_RINGS * ENV_RING_VERTICES,  // 169
  ENV_DISC_INDICES   = ENV_RING_VERTICES * 3 + (ENV_DISC_RINGS - 1) * (ENV_RING_VERTICES - 1) * 6,  // 900
};
static_assert(ENV_DOME_VERTICES == 264 && ENV_DOME_INDICES == 1380, "dome");
static_assert(ENV_DISC_VERTICES == 169 && ENV_DISC_INDICES == 900, "cloud disc");
void EnvSkyBuildDome(float farDist, EnvVertex* vertices, uint16_t* indices);
void EnvCloudBuildDisc(EnvVertex* vertices, uint16_t* indices);
// The sun sprite's four vertices around -direction x far distance; false
// (no sprite) for a sun straight overhead or below, which has no axis.
bool EnvSkyBuildSun(const GrPoint3& direction, float farDist, float sunSize, EnvVertex* vertices);

// Sorts heaviest first (ties keep their order), keeps the two heaviest
// rescaled to sum 1, and returns the key of the indices.
uint32_t EnvSelectionKey(CArray<EnvSelect>* select);
