#pragma once
// The map container: a map file is a chunk container whose chunks belong to
// up to 23 kinds. A map is created empty, loaded from the bytes of a file,
// converted from one stage to the next and destroyed here; each kind's
// module builds its own object from its chunk.

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/math.h"
#include "engine/gr/gr.h"
#include "engine/map/mapchunk.h"

struct LocationSet;
struct PathState;
struct PeObject;
struct Props;
struct Sight;
struct TrnTerrain;
struct CollisionSet;
struct CubeMapSet;
struct Environment;
struct MapLight;
struct Occluders;
struct Shore;
struct MapSound;
struct MapVisData;
struct MapWater;
struct MapOverlayList;
struct ZoneSet;

constexpr float    MAP_CHUNK_DIMS          = 3072.0f;
constexpr uint32_t MAP_CHUNKS_MAX          = 63;  // chunks a side of a map
constexpr uint32_t MAP_PARAMS_SIGNATURE    = 0x5943EEEF;
constexpr uint32_t MAP_PARAMS_VERSION      = 2;
constexpr uint32_t MAP_PARAMS_BYTES        = 41;
constexpr uint32_t MAP_MISSION_SIGNATURE   = 0x40010020;
constexpr uint32_t MAP_MISSION_VERSION     = 10;
constexpr uint32_t MAP_MISSION_START_TYPES = 3;
constexpr uint32_t MAP_MISSION_RECORD      = 13;  // types 0 and 1
constexpr uint32_t MAP_MISSION_RECORD_XY   = 8;   // type 2
constexpr uint32_t MAP_FLAG_TEX_CACHE      = 0x20;

struct MapParams {
  MathRect rect;
  uint32_t flags;  // top byte: parameter version
  uint32_t guid[4];
};

struct MapMissionStart {
  float    x, y;
  float    angle;  // radians
  uint32_t value;
};

struct MapMission {
  CArray<MapMissionStart> starts[MAP_MISSION_START_TYPES];
  float                   position[3];
  float                   facing[3];
};

enum : uint32_t {
  MAP_UPDATE_CAMERA_STORED = 1,
  MAP_UPDATE_DEVICE_RESET  = 2,
  MAP_RENDER_OVERLAYS      = 1,
  MAP_RENDER_REFLECTION    = 2,
};

struct MapData {
  uint32_t      type = 0;
  MapParams     params{};
  LocationSet*  locations = nullptr;
  MapMission    mission;
  PathState*    path       = nullptr;
  PeObject*     pathEngine = nullptr;
  Props*        props      = nullptr;
  Sight*        sight      = nullptr;
  TrnTerrain*   terrain    = nullptr;
  CollisionSet* collision  = nullptr;
  uint32_t      missionId  = 0;
  CubeMapSet*   cubeMaps   = nullptr;
  Environment*     environment = nullptr;
  MapLight*     light      = nullptr;
  Occluders*    occluders  = nullptr;
  Shore*     shore      = nullptr;
  MapSound*     sound      = nullptr;
  MapVisData*   visData    = nullptr;
  MapWater*     water      = nullptr;
  ZoneSet*      zones      = nullptr;
  MapOverlayList* overlays = nullptr;
  // The facade's state of the open map.
  uint32_t         frameCount  = 0;
  GrPoint3         eye{}, target{}, up{};  // the stored camera
  bool             cinematic   = false;
  uint32_t         updateFlags = 0;  // MAP_UPDATE_*
  bool             walkableShown = false;
  uint32_t         renderFlags = MAP_RENDER_OVERLAYS;  // MAP_RENDER_*
  CArray<HGrModel> renderModels{64};  // empty outside the render passes
};

// Scratch record of one conversion.
struct MapConvertState {
  MapParams     params;
  Props*        props;
  ZoneSet*      zones;
  TrnTerrain*   terrain;
  CollisionSet* collision;
};

// The kinds of a map type in load order.
struct MapTypeEntry {
  uint32_t kind;
  uint32_t flags;  // bit 0: no dependency list
};
struct MapTypeInfo {
  uint32_t            count;
  const MapTypeEntry* entries;
  uint32_t            stage;
  uint32_t            riffType;
};
const MapTypeInfo* MapGetTypeInfo(uint32_t type);
const char*        MapChunkKindName(uint32_t kind);

// The open map (the game context's); with none, one log line for every
// caller that needs one, naming the first.
MapData* MapDataRequired(const char* what);
MapData* MapDataCreate(uint32_t type, float width, float height, CMsProgress* progress);
// Null, with the damaged or missing chunk reported, when the bytes are no
// map of the type.
MapData* MapDataLoad(uint32_t type, const wchar_t* name, uint32_t bytes, const void* data, CMsProgress* progress);
void     MapDataDestroy(MapData* map);
// Appends the file converted to the stage to *out; false (out unchanged)
// when a chunk fails.
bool     MapDataConvert(const wchar_t* name, uint32_t bytes, const void* data, uint32_t type, uint32_t stage,
                        CMsProgress* progress, CArray<uint8_t>* out);
void     MapDataReportChunk(int severity, const wchar_t* name, const char* what, uint32_t kind, uint32_t stage,
                            uint32_t chunkType);

// Dependency lists: in memory a run of zero-terminated names ended by an
// empty one.
bool MapPathParseDeps(uint32_t bytes, const void* data, CArray<wchar_t>* list);
void MapPathWriteDeps(const wchar_t* list, CArray<uint8_t>* buffer);

// Parameters and mission (the map record holds both).
void MapParamsInit(MapParams* params, float width, float height);
bool MapParamsLoad(MapParams* params, const wchar_t* name, uint32_t bytes, const void* data);
void MapMissionInit(MapMission* mission);
bool MapMissionLoad(MapMission* mission, uint32_t bytes, const void* data);
void MapMissionClear(MapMission* mission);

// The GUID mask of a file name.
uint32_t MapGuidMask(const wchar_t* name);
// "%#08x" of an archive file's id, else the name.
void     MapDisplayName(const wchar_t* name, wchar_t* out, unsigned chars);

// Start points of the current map.
const MapMissionStart* MapGetStartPoint(uint32_t type, uint32_t index);
uint32_t               MapGetStartPointCount(uint32_t type);

// Fetching and expanding map files of the archive.
MapData* MapLoadFile(const wchar_t* name, uint32_t type, CArray<uint8_t>* buffer, CMsProgress* progress);
bool     MapRebloatToArchive(uint32_t fileId, uint32_t type, uint32_t bytes, const void* data, CArray<uint8_t>* buffer,
                             CMsProgress* progress);
