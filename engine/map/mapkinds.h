#pragma once
// The chunk operations of the world map core's own kinds that are not built
// yet (water, environment, shore, sound, cube maps, occluders): until each
// is, it makes no object and its chunks do not load.

#include <cstdint>

#include "base/rtl/math.h"

struct MapWater;
struct EnvState;
struct MapShore;
struct MapSound;
struct CubeMapSet;
struct Occluders;
struct TrnTerrain;

MapWater*   MapWaterCreate(const MathRect& mapRect);
MapWater*   MapWaterCreateFromData(uint32_t bytes, const void* data);
void        MapWaterDestroy(MapWater* water);
EnvState*   EnvCreate(const MathRect& mapRect, TrnTerrain* terrain);
EnvState*   EnvLoad(uint32_t bytes, const void* data, TrnTerrain* terrain, MapWater* water);
void        EnvDestroy(EnvState* environment);
MapShore*   ShoreCreate(const MathRect& mapRect);
MapShore*   ShoreCreateFromData(const MathRect& mapRect, uint32_t bytes, const void* data);
void        ShoreDestroy(MapShore* shore);
MapSound*   MapSoundCreate(const MathRect& mapRect, EnvState* environment);
MapSound*   MapSoundCreateFromData(uint32_t bytes, const void* data);
void        MapSoundDestroy(MapSound* sound);
CubeMapSet* CubeMapCreate();
CubeMapSet* CubeMapCreateFromData(uint32_t bytes, const void* data);
void        CubeMapDestroy(CubeMapSet* cubeMaps);
Occluders*  OccludersCreate();
Occluders*  OccludersCreateFromData(uint32_t bytes, const void* data);
void        OccludersDestroy(Occluders* occluders);
