#pragma once
// The chunk operations of the world map core's own kinds: the map sounds,
// not built yet (until they are, they make no object and their chunks do not
// load), the cube maps and occluders (engine/map/cubemap, engine/map/occluders),
// and the water, environment and shore.

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/math.h"
#include "engine/gr/gr.h"

struct MapWater;
struct Environment;
struct Shore;
struct MapSound;
struct CubeMapSet;
struct Occluders;
struct TrnTerrain;

// The water (engine/map/water.h): the defaults, or the map's chunk with its
// noise layer names.
MapWater*   MapWaterCreate();
MapWater*   MapWaterCreateFromData(uint32_t bytes, const void* data, const wchar_t* names);
void        MapWaterDestroy(MapWater* water);
// The environment (engine/map/environment): built-in defaults, or the
// map's chunk with its name list (null when the chunk is refused).
Environment* EnvCreate(const MathRect& mapRect);
Environment* EnvLoad(const MathRect& mapRect, uint32_t bytes, const void* data, const wchar_t* names,
                     TrnTerrain* terrain, MapWater* water);
void         EnvDestroy(Environment* environment);
// The shore (engine/map/shore): no chains, or the map's chunk with its name
// list (null when the chunk is refused).
Shore*      ShoreCreate(const MathRect& mapRect);
Shore*      ShoreCreateFromData(const MathRect& mapRect, uint32_t bytes, const void* data, const wchar_t* names);
void        ShoreDestroy(Shore* shore);
MapSound*   MapSoundCreate(const MathRect& mapRect, Environment* environment);
MapSound*   MapSoundCreateFromData(uint32_t bytes, const void* data, const wchar_t* deps);
void        MapSoundDestroy(MapSound* sound);
CubeMapSet* CubeMapCreate();
CubeMapSet* CubeMapCreateFromData(uint32_t bytes, const void* data);
void        CubeMapDestroy(CubeMapSet* cubeMaps);
Occluders*  OccludersCreate();
Occluders*  OccludersCreateFromData(uint32_t bytes, const void* data);
void        OccludersDestroy(Occluders* occluders);

// What the map facade calls of these modules every frame. Until each is
// built its map member stays null and the facade skips its steps.
struct MapOverlayList;
struct EnvLighting {
  uint8_t ambientColor[3];
  float   ambientIntensity;
  uint8_t sunColor[3];
  float   sunIntensity;
  float   sunAngle;
};
void     EnvUpdate(Environment* environment, MapWater* water, float time, const GrPoint3& target,
                   const GrPoint3& direction);
float    EnvGetWaterLevel(Environment* environment);
void     EnvGetLighting(Environment* environment, EnvLighting* out);
void     EnvGetLightDirection(Environment* environment, GrPoint3* out);
float    EnvGetDrawDistance(Environment* environment);
float    EnvGetPropFade(Environment* environment);
void     EnvRender(Environment* environment, const GrPoint3& eye, CArray<HGrModel>* models);
void     EnvSelectLightZone(Environment* environment, uint32_t zone);
uint32_t EnvGetHazeColor(Environment* environment);
bool     EnvGetReflectionFlag(Environment* environment);
uint32_t EnvGetWaterFlags(Environment* environment);
uint32_t EnvGetWaterKind(Environment* environment);
void     EnvSetHazeScale(float scale);
float    MapWaterGetLevel(MapWater* water);
// What the environment hands the water each frame.
struct MapWaterParams {
  float   height, radius;
  float   values[9];  // wave amplitude .. specular size
  float   windX, windY;
  uint8_t color1[4], color2[4];  // blue, green, red, alpha
};
void     MapWaterSetPatternTexture(MapWater* water, const wchar_t* name);
void     MapWaterSetPerturbationTexture(MapWater* water, const wchar_t* name);
void     MapWaterFrame(MapWater* water, float elapsed, const GrPoint3& focus, const GrPoint3& sunDirection,
                       const uint8_t lightColor[3], const MapWaterParams& params, int32_t* reflectionFlag);
void     MapWaterAddToRenderList(MapWater* water, CArray<HGrModel>* models);
void     MapWaterRenderReflection(MapWater* water, uint32_t count, const HGrModel* models);
void     ShoreUpdate(Shore* shore, float time, float waterLevel, const GrPoint3& eye);
void     ShoreSetLighting(Shore* shore, const GrPoint3& direction, const uint8_t sunColor[3], float sunIntensity,
                          const uint8_t ambientColor[3], float ambientIntensity);
void     ShoreRender(Shore* shore, CArray<HGrModel>* models);
void     MapSoundUpdate(MapSound* sound, const GrPoint3& target);
void     MapSoundSetEnabled(MapSound* sound, uint32_t layer, bool on);  // layer 0 music, 1 ambient
void     MapOverlayMarkAllDirty(MapOverlayList* overlays);
void     MapOverlayRenderAll(MapOverlayList* overlays, float time, CArray<HGrModel>* models);
void     OccludersAddDebugModels(Occluders* occluders, CArray<HGrModel>* models);
// The occluder quads around the eye (4 points each) into *vertices; the
// count of quads.
uint32_t OccludersGather(Occluders* occluders, const GrPoint3& eye, CArray<GrPoint3>* vertices);
