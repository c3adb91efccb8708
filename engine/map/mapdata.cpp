// The map container: chunk ids, map types, the table of chunk kinds and the
// load, create, convert and destroy of whole maps.
#include "engine/map/mapdata.h"

#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/exe/file.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"
#include "base/services/riff.h"
#include "engine/map/collision/collision.h"
#include "engine/map/locations/locations.h"
#include "engine/map/mapkinds.h"
#include "engine/map/mapoverlay.h"
#include "engine/map/maplight.h"
#include "engine/map/path.h"
#include "engine/map/pathengine.h"
#include "engine/map/props.h"
#include "engine/map/sight.h"
#include "engine/map/terrain.h"
#include "engine/map/visdata.h"
#include "engine/map/zones.h"
#include "engine/model/model.h"

// Kind 2, type 0 and stage 2 pack into 2 | 0 << 24 | 2 << 28 = 0x20000002; the dependency chunk of
// the same kind differs just in bit 24. The ids are stored in map files, so changing a shift would
// make existing files unreadable.
static_assert(MapChunkId(MAP_CHUNK_TERRAIN, MAP_CHUNK_TYPE_DATA, MAP_STAGE_BLOAT) == 0x20000002);
static_assert(MapChunkId(MAP_CHUNK_TERRAIN, MAP_CHUNK_TYPE_DEPS, MAP_STAGE_BLOAT) == 0x21000002);
// A kind number that reached bit 24 would run into the chunk type, and two different chunks could
// share an id.
static_assert(MAP_CHUNK_KINDS < 1u << MAP_CHUNK_TYPE_SHIFT);

namespace {

const char* const s_stageText[MAP_STAGES] = {"Raw", "Stripped", "Bloated"};
const char* const s_typeText[2]           = {"Data", "Dependencies"};

constexpr uint32_t kOutputGrowth = 128 * 1024;

// Kind operations.
typedef void (*CreateProc)(float width, float height, uint32_t type, uint32_t stage, CMsProgress* progress,
                           MapData* map);
// Destroy procs have to accept a kind that was never built or got only part way, because the undo
// in MapDataLoad calls them for the failing kind too. They test the pointer and clear it
// afterwards.
typedef void (*DestroyProc)(uint32_t stage, MapData* map);
// deps is null or a run of zero-ended names closed by an empty name. data can be null for a kind
// that has just a dependency chunk. Returning false makes MapDataLoad report the chunk as corrupt
// and drop the whole map.
typedef bool (*LoadProc)(uint32_t stage, const wchar_t* name, uint32_t type, uint32_t bytes, const uint8_t* data,
                         const wchar_t* deps, CMsProgress* progress, MapData* map);
// Appends the chunk for the target stage to out. Returning true with out left empty makes
// MapDataConvert copy the source bytes, which is how converters pass over stages they do not
// change. state carries built objects from one kind to later ones.
typedef bool (*ConvertProc)(uint32_t stage, uint32_t type, uint32_t bytes, const uint8_t* data, const wchar_t* deps,
                            MapConvertState* state, CMsProgress* progress, CArray<uint8_t>* out);

// One row per chunk kind. A null create means that an absent chunk cannot be replaced by a
// default, and a null convert that the chunk is copied as it is into the converted map.
struct ChunkInfo {
  CreateProc  create;
  DestroyProc destroy;
  LoadProc    load;
  ConvertProc convert;
  float       cost;
  const char* name;
  bool        required;  // absent data is missing even though the kind can be created
};

// Valid once the parameters are loaded or created, which is why they stand second in each type's
// list, right after the header.
MathRect RectOf(const MapData* map) { return map->params.rect; }

// The runtime objects are built from the expanded form, so another stage is a caller's error and
// ends in FATAL instead of being read with the wrong layout.
void CheckStage(uint32_t stage) {
  if (stage != MAP_STAGE_BLOAT)
    FATAL("No valid case for switch variable 'stage'");
}

// Header.
bool HeaderLoad(uint32_t, const wchar_t*, uint32_t, uint32_t bytes, const uint8_t* data, const wchar_t*, CMsProgress*,
                MapData*) {
  // The null and size tests come first because the two reads need 8 bytes: the signature at 0 and
  // the version at 4. Bytes after them are ignored.
  if (!data || bytes < MAP_HEADER_BYTES || MapGet32(data) != MAP_HEADER_SIGNATURE)
    return false;
  uint32_t version = MapGet32(data + 4);
  if (version != MAP_HEADER_VERSION) {
    LogMsg(2, "Map incorrect header version (found %u, expected %u)", version, MAP_HEADER_VERSION);
    return false;
  }
  return true;
}

// Terrain.
void TerrainKindCreate(float, float, uint32_t type, uint32_t, CMsProgress*, MapData* map) {
  ASSERTMSG(type == MAP_TYPE_CLIENT, "Client cannot create server maps");
  map->terrain = TerrainCreate(RectOf(map), map->params.flags);
  // Zones stand before the terrain in the lists and are made without one, so the terrain is handed
  // to them as soon as it exists.
  if (map->zones)
    ZonesSetTerrain(map->zones, map->terrain);
}
void TerrainKindDestroy(uint32_t stage, MapData* map) {
  CheckStage(stage);
  if (map->terrain)
    TerrainDestroy(map->terrain);
  map->terrain = nullptr;
}
bool TerrainKindLoad(uint32_t stage, const wchar_t*, uint32_t type, uint32_t bytes, const uint8_t* data,
                     const wchar_t* deps, CMsProgress* progress, MapData* map) {
  CheckStage(stage);
  ASSERTMSG(type != MAP_TYPE_SERVER, "Clients cannot create server maps");
  if (type != MAP_TYPE_CLIENT && type != MAP_TYPE_EDIT_BLOATED)
    return false;
  map->terrain = TerrainCreateFromData(RectOf(map), map->params.flags, bytes, data, deps, progress);
  if (!map->terrain)
    return false;
  if (map->zones)
    ZonesSetTerrain(map->zones, map->terrain);
  return true;
}
bool TerrainKindConvert(uint32_t stage, uint32_t type, uint32_t bytes, const uint8_t* data, const wchar_t* deps,
                        MapConvertState* state, CMsProgress* progress, CArray<uint8_t>* out) {
  if (stage != MAP_STAGE_BLOAT)
    return true;
  ASSERTMSG(type == MAP_TYPE_CLIENT || type == MAP_TYPE_EDIT_BLOATED, "Clients cannot bloat server maps");
  // Expanding and rebuilding each take half of this kind's range. With 19 client entries under a
  // fresh progress record, each half is 1/38 of the whole.
  MsProgressPushTask(progress, 0.5f);
  bool ok = TrnBloat(state->params.rect, bytes, data, progress, out);
  // Popped before ok is tested, so that the early return leaves the stack balanced for
  // MapDataConvert's own pop.
  MsProgressPopTask(progress);
  if (!ok)
    return false;
  MsProgressPushTask(progress, 0.5f);
  // Built from the expanded bytes just written, not from data, because TerrainCreateFromData reads
  // the bloated form. The path conversion needs this object later, and MapDataConvert destroys it
  // at the end.
  state->terrain = TerrainCreateFromData(state->params.rect, state->params.flags, out->Count(), out->Ptr(), deps,
                                         progress);
  MsProgressPopTask(progress);
  if (!state->terrain)
    return false;
  // The zones' ground cover is placed over this terrain before the path and
  // sight conversions read the placements.
  if (state->zones)
    ZonesSetTerrain(state->zones, state->terrain);
  return true;
}

// Zones.
void ZonesKindCreate(float, float, uint32_t, uint32_t, CMsProgress*, MapData* map) {
  map->zones = ZonesCreate(RectOf(map), map->params.flags);
}
void ZonesKindDestroy(uint32_t stage, MapData* map) {
  CheckStage(stage);
  if (map->zones)
    ZonesDestroy(map->zones);
  map->zones = nullptr;
}
bool ZonesKindLoad(uint32_t stage, const wchar_t*, uint32_t, uint32_t bytes, const uint8_t* data, const wchar_t* deps,
                   CMsProgress*, MapData* map) {
  CheckStage(stage);
  // Neither terrain nor environment is passed: both come later in the list and attach themselves
  // to the zones once they are made.
  map->zones = ZonesCreateFromData(RectOf(map), map->params.flags, bytes, data, deps);
  return map->zones != nullptr;
}
bool ZonesKindConvert(uint32_t stage, uint32_t, uint32_t bytes, const uint8_t* data, const wchar_t* deps,
                      MapConvertState* state, CMsProgress*, CArray<uint8_t>* out) {
  if (stage != MAP_STAGE_BLOAT)
    return true;
  if (!ZonesBloat(state, bytes, data, out))
    return false;
  state->zones = ZonesCreateFromData(state->params.rect, state->params.flags, out->Count(), out->Ptr(), deps);
  // Zones that cannot read their own expanded chunk fail the conversion.
  return state->zones != nullptr;
}

// Props.
void PropsKindCreate(float, float, uint32_t, uint32_t, CMsProgress*, MapData* map) {
  map->props = PropsCreate(RectOf(map));
}
void PropsKindDestroy(uint32_t stage, MapData* map) {
  CheckStage(stage);
  if (map->props)
    PropsDestroy(map->props);
  map->props = nullptr;
}
// A props chunk of no bytes (its name list alone, or empty) is refused here:
// the import and the conversion take data as given.
bool PropsDataMissing(uint32_t bytes, const uint8_t* data) {
  // A kind with a dependency chunk but no data chunk gets this far, because the loader or
  // converter is called as soon as either is present.
  if (data && bytes)
    return false;
  LogMsg(2, "Props: the props chunk has no data");
  return true;
}
bool PropsKindLoad(uint32_t stage, const wchar_t*, uint32_t type, uint32_t bytes, const uint8_t* data,
                   const wchar_t* deps, CMsProgress*, MapData* map) {
  CheckStage(stage);
  ASSERTMSG(type == MAP_TYPE_CLIENT, "Only clients can bloat client maps");
  if (PropsDataMissing(bytes, data))
    return false;
  map->props = PropsCreateFromData(RectOf(map), bytes, data, deps, false);
  return map->props != nullptr;
}
bool PropsKindConvert(uint32_t stage, uint32_t type, uint32_t bytes, const uint8_t* data, const wchar_t* deps,
                      MapConvertState* state, CMsProgress* progress, CArray<uint8_t>* out) {
  if (stage != MAP_STAGE_BLOAT)
    return true;
  ASSERTMSG(type != MAP_TYPE_SERVER, "Only servers can bloat server maps");
  if (PropsDataMissing(bytes, data))
    return false;
  MsProgressPushTask(progress, 0.9f);
  bool ok = PropsBloat(bytes, data, deps, progress, out);
  MsProgressPopTask(progress);
  if (!ok)
    return false;
  MsProgressPushTask(progress, 0.1f);
  // Kept in state because the path and sight conversions refuse to run without props.
  state->props = PropsCreateFromData(state->params.rect, out->Count(), out->Ptr(), deps, true);
  MsProgressPopTask(progress);
  return state->props != nullptr;
}

// Water.
void WaterKindCreate(float, float, uint32_t, uint32_t, CMsProgress*, MapData* map) {
  map->water = MapWaterCreate();
}
void WaterKindDestroy(uint32_t, MapData* map) {
  if (map->water)
    MapWaterDestroy(map->water);
  map->water = nullptr;
}
bool WaterKindLoad(uint32_t stage, const wchar_t*, uint32_t, uint32_t bytes, const uint8_t* data, const wchar_t* deps,
                   CMsProgress*, MapData* map) {
  CheckStage(stage);
  map->water = MapWaterCreateFromData(bytes, data, deps);
  return map->water != nullptr;
}

// Mission.
void MissionKindCreate(float, float, uint32_t, uint32_t, CMsProgress*, MapData* map) {
  // The mission lives inside MapData, not behind a pointer of its own, so its row has no destroy
  // proc; MapMissionClear is called for it when the map goes.
  MapMissionInit(&map->mission);
}
bool MissionKindLoad(uint32_t, const wchar_t*, uint32_t, uint32_t bytes, const uint8_t* data, const wchar_t*,
                     CMsProgress*, MapData* map) {
  return MapMissionLoad(&map->mission, bytes, data);
}

// Path.
void PathKindCreate(float, float, uint32_t, uint32_t, CMsProgress*, MapData* map) {
  const PathStartPoint start = {0, 0};
  map->path                  = PathCreate(map->params.guid, 1, &start);
}
void PathKindDestroy(uint32_t stage, MapData* map) {
  CheckStage(stage);
  if (map->path)
    PathDestroy(map->path);
  map->path = nullptr;
}
bool PathKindLoad(uint32_t stage, const wchar_t*, uint32_t, uint32_t bytes, const uint8_t* data, const wchar_t*,
                  CMsProgress* progress, MapData* map) {
  CheckStage(stage);
  map->path = PathCreateFromBloat(map->params.guid, bytes, data, progress);
  return map->path != nullptr;
}
bool PathKindConvert(uint32_t stage, uint32_t type, uint32_t bytes, const uint8_t* data, const wchar_t*,
                     MapConvertState* state, CMsProgress* progress, CArray<uint8_t>* out) {
  if (stage != MAP_STAGE_BLOAT)
    return true;
  ASSERTMSG(type != MAP_TYPE_SERVER, "Only servers can bloat server maps");
  // The path is worked out against objects that earlier conversions left in state. A map whose
  // props or terrain chunk was absent therefore fails here as corrupt, while zones and collision
  // are passed on even when null.
  if (!state->terrain || !state->props)
    return false;
  // The map kind (the flags' top byte) sets the terrain's slope limits; the
  // map type says only whose map this is.
  return PathCreateFromStrip(state->params.flags >> 24, state->params.rect, state->params.flags, bytes, data,
                             state->terrain, state->props, state->zones, state->collision, progress, out);
}

// Environment.
void EnvKindCreate(float, float, uint32_t, uint32_t, CMsProgress*, MapData* map) {
  map->environment = EnvCreate(RectOf(map));
  if (map->zones && map->environment)
    ZonesSetEnvironment(map->zones, map->environment);
}
void EnvKindDestroy(uint32_t, MapData* map) {
  if (map->environment)
    EnvDestroy(map->environment);
  map->environment = nullptr;
}
bool EnvKindLoad(uint32_t stage, const wchar_t*, uint32_t, uint32_t bytes, const uint8_t* data, const wchar_t* deps,
                 CMsProgress*, MapData* map) {
  CheckStage(stage);
  // Terrain and water are passed as built so far, so both have to stand before the environment in
  // the type lists.
  map->environment = EnvLoad(RectOf(map), bytes, data, deps, map->terrain, map->water);
  if (!map->environment)
    return false;
  if (map->zones)
    ZonesSetEnvironment(map->zones, map->environment);
  return true;
}

// Locations.
void LocationsKindCreate(float, float, uint32_t, uint32_t, CMsProgress*, MapData* map) {
  map->locations = LocationsCreate();
}
void LocationsKindDestroy(uint32_t, MapData* map) {
  if (map->locations)
    LocationsDestroy(map->locations);
  map->locations = nullptr;
}
bool LocationsKindLoad(uint32_t stage, const wchar_t*, uint32_t, uint32_t bytes, const uint8_t* data, const wchar_t*,
                       CMsProgress*, MapData* map) {
  CheckStage(stage);
  map->locations = LocationsCreateFromData(bytes, data);
  return map->locations != nullptr;
}
bool LocationsKindConvert(uint32_t stage, uint32_t type, uint32_t bytes, const uint8_t* data, const wchar_t*,
                          MapConvertState*, CMsProgress*, CArray<uint8_t>* out) {
  if (stage != MAP_STAGE_BLOAT)
    return true;
  ASSERTMSG(type != MAP_TYPE_SERVER, "Only servers can bloat server maps");
  return LocationsBloat(bytes, data, out);
}

// Map parameters.
void ParamsKindCreate(float width, float height, uint32_t, uint32_t, CMsProgress*, MapData* map) {
  // The one create proc that uses width and height; the others that need a size take the rect from
  // params, so this one has to run before them.
  MapParamsInit(&map->params, width, height);
}
bool ParamsKindLoad(uint32_t, const wchar_t* name, uint32_t, uint32_t bytes, const uint8_t* data, const wchar_t*,
                    CMsProgress*, MapData* map) {
  return MapParamsLoad(&map->params, name, bytes, data);
}
// Runs for each target stage, without the stage test of the expanding kinds, so that state->params
// is set before later kinds look at the rect and flags.
bool ParamsKindConvert(uint32_t, uint32_t, uint32_t bytes, const uint8_t* data, const wchar_t*, MapConvertState* state,
                       CMsProgress*, CArray<uint8_t>* out) {
  // The chunk goes on unchanged; the conversion's kinds work over its rect.
  if (!MapParamsLoad(&state->params, L"FILT", bytes, data))
    return false;
  out->Add(bytes, data);
  return true;
}

// Collision.
void CollisionKindCreate(float, float, uint32_t, uint32_t, CMsProgress*, MapData* map) {
  map->collision = CollisionCreate();
}
void CollisionKindDestroy(uint32_t, MapData* map) {
  if (map->collision)
    CollisionDestroy(map->collision);
  map->collision = nullptr;
}
bool CollisionKindLoad(uint32_t stage, const wchar_t*, uint32_t, uint32_t bytes, const uint8_t* data, const wchar_t*,
                       CMsProgress*, MapData* map) {
  CheckStage(stage);
  map->collision = CollisionCreateFromData(bytes, data, false);
  return map->collision != nullptr;
}
bool CollisionKindConvert(uint32_t stage, uint32_t type, uint32_t bytes, const uint8_t* data, const wchar_t*,
                          MapConvertState* state, CMsProgress*, CArray<uint8_t>* out) {
  if (stage != MAP_STAGE_BLOAT)
    return true;
  ASSERTMSG(type == MAP_TYPE_CLIENT || type == MAP_TYPE_EDIT_BLOATED, "Cannot bloat server collision data");
  // The chunk has the same bytes before and after expansion; the object below is built just for
  // the path conversion.
  out->Add(bytes, data);
  // A damaged set leaves the path without collision shapes.
  state->collision = CollisionCreateFromData(bytes, data, true);
  return true;
}

// Light.
void LightKindCreate(float, float, uint32_t, uint32_t, CMsProgress*, MapData* map) { map->light = MapLightCreate(); }
void LightKindDestroy(uint32_t, MapData* map) {
  if (map->light)
    MapLightDestroy(map->light);
  map->light = nullptr;
}
bool LightKindLoad(uint32_t stage, const wchar_t*, uint32_t, uint32_t bytes, const uint8_t* data, const wchar_t*,
                   CMsProgress*, MapData* map) {
  CheckStage(stage);
  // The object is made empty and then filled. If filling fails, map->light stays set and the undo
  // in MapDataLoad destroys it.
  map->light = MapLightCreate();
  return map->light && MapLightLoad(map->light, bytes, data);
}

// Shore.
void ShoreKindCreate(float, float, uint32_t, uint32_t, CMsProgress*, MapData* map) {
  map->shore = ShoreCreate(RectOf(map));
}
void ShoreKindDestroy(uint32_t, MapData* map) {
  if (map->shore)
    ShoreDestroy(map->shore);
  map->shore = nullptr;
}
bool ShoreKindLoad(uint32_t stage, const wchar_t*, uint32_t, uint32_t bytes, const uint8_t* data, const wchar_t* deps,
                   CMsProgress*, MapData* map) {
  CheckStage(stage);
  map->shore = ShoreCreateFromData(RectOf(map), bytes, data, deps);
  return map->shore != nullptr;
}

// Sight.
void SightKindCreate(float, float, uint32_t, uint32_t, CMsProgress*, MapData* map) {
  map->sight = SightCreate(RectOf(map), RectOf(map));
}
void SightKindDestroy(uint32_t stage, MapData* map) {
  CheckStage(stage);
  if (map->sight)
    SightDestroy(map->sight);
  map->sight = nullptr;
}
bool SightKindLoad(uint32_t stage, const wchar_t*, uint32_t, uint32_t bytes, const uint8_t* data, const wchar_t*,
                   CMsProgress*, MapData* map) {
  CheckStage(stage);
  map->sight = SightCreateFromData(RectOf(map), RectOf(map), bytes, data);
  return map->sight != nullptr;
}
bool SightKindConvert(uint32_t stage, uint32_t type, uint32_t bytes, const uint8_t* data, const wchar_t*,
                      MapConvertState* state, CMsProgress*, CArray<uint8_t>* out) {
  if (stage != MAP_STAGE_BLOAT)
    return true;
  ASSERTMSG(type != MAP_TYPE_SERVER, "Only servers can bloat server maps");
  // MapDataConvert passes over an absent props chunk, which leaves state->props null; the sight
  // chunk then cannot be expanded.
  if (!state->props)
    return false;
  return SightBloat(state, bytes, data, out);
}

// Sound.
void SoundKindCreate(float, float, uint32_t, uint32_t, CMsProgress*, MapData* map) {
  // Sound is built on the environment, which stands earlier in the lists. If there is none, the
  // map goes without sound, and SoundKindDestroy accepts the null.
  map->sound = map->environment ? MapSoundCreate(RectOf(map), map->environment) : nullptr;
}
void SoundKindDestroy(uint32_t, MapData* map) {
  if (map->sound)
    MapSoundDestroy(map->sound);
  map->sound = nullptr;
}
bool SoundKindLoad(uint32_t stage, const wchar_t*, uint32_t, uint32_t bytes, const uint8_t* data, const wchar_t* deps,
                   CMsProgress*, MapData* map) {
  CheckStage(stage);
  map->sound = MapSoundCreateFromData(bytes, data, deps);
  return map->sound != nullptr;
}

// Cube maps.
void CubeKindCreate(float, float, uint32_t, uint32_t, CMsProgress*, MapData* map) { map->cubeMaps = CubeMapCreate(); }
void CubeKindDestroy(uint32_t, MapData* map) {
  if (map->cubeMaps)
    CubeMapDestroy(map->cubeMaps);
  map->cubeMaps = nullptr;
}
bool CubeKindLoad(uint32_t stage, const wchar_t*, uint32_t, uint32_t bytes, const uint8_t* data, const wchar_t*,
                  CMsProgress*, MapData* map) {
  CheckStage(stage);
  map->cubeMaps = CubeMapCreateFromData(bytes, data);
  return map->cubeMaps != nullptr;
}

// Vis data: a chunk it cannot read leaves none.
void VisKindCreate(float, float, uint32_t, uint32_t, CMsProgress*, MapData*) {}
void VisKindDestroy(uint32_t, MapData* map) {
  if (map->visData)
    MapVisDataDestroy(map->visData);
  map->visData = nullptr;
}
bool VisKindLoad(uint32_t, const wchar_t*, uint32_t, uint32_t bytes, const uint8_t* data, const wchar_t*, CMsProgress*,
                 MapData* map) {
  map->visData = MapVisDataCreate(map->params, bytes, data);
  // True even when visData is null, so that an unreadable chunk does not cost the whole map; code
  // using visData has to allow for null.
  return true;
}

// Occluders.
void OccKindCreate(float, float, uint32_t, uint32_t, CMsProgress*, MapData* map) { map->occluders = OccludersCreate(); }
void OccKindDestroy(uint32_t, MapData* map) {
  if (map->occluders)
    OccludersDestroy(map->occluders);
  map->occluders = nullptr;
}
bool OccKindLoad(uint32_t stage, const wchar_t*, uint32_t, uint32_t bytes, const uint8_t* data, const wchar_t*,
                 CMsProgress*, MapData* map) {
  CheckStage(stage);
  map->occluders = OccludersCreateFromData(bytes, data);
  return map->occluders != nullptr;
}

// Path engine.
void PeKindCreate(float, float, uint32_t, uint32_t, CMsProgress*, MapData* map) { map->pathEngine = PeCreate(); }
void PeKindDestroy(uint32_t, MapData* map) {
  if (map->pathEngine)
    PeDestroy(map->pathEngine);
  map->pathEngine = nullptr;
}
bool PeKindLoad(uint32_t stage, const wchar_t*, uint32_t, uint32_t bytes, const uint8_t* data, const wchar_t*,
                CMsProgress*, MapData* map) {
  CheckStage(stage);
  map->pathEngine = PeCreateFromData(bytes, data);
  return map->pathEngine != nullptr;
}
bool PeKindConvert(uint32_t, uint32_t, uint32_t bytes, const uint8_t* data, const wchar_t*, MapConvertState*,
                   CMsProgress*, CArray<uint8_t>* out) {
  // Passed through at any stage and without parsing, so a damaged chunk is not noticed here but
  // when PeCreateFromData reads it.
  out->Add(bytes, data);
  return true;
}

// Indexed by chunk kind, so the rows have to keep the order of the MAP_CHUNK_ enum. A kind without
// procs still needs its row, or the ones after it would be looked up under the wrong number.
const ChunkInfo s_chunkInfo[MAP_CHUNK_KINDS] = {
    {nullptr, nullptr, HeaderLoad, nullptr, 0, "Header", true},
    {nullptr, nullptr, nullptr, nullptr, 0, "Editor (old)", false},
    {TerrainKindCreate, TerrainKindDestroy, TerrainKindLoad, TerrainKindConvert, 0.5f, "Terrain", false},
    {ZonesKindCreate, ZonesKindDestroy, ZonesKindLoad, ZonesKindConvert, 0.05f, "Zones", false},
    {PropsKindCreate, PropsKindDestroy, PropsKindLoad, PropsKindConvert, 0.15f, "Props", false},
    {nullptr, nullptr, nullptr, nullptr, 0, "Obsolete (1)", false},
    {WaterKindCreate, WaterKindDestroy, WaterKindLoad, nullptr, 0, "Water", false},
    {MissionKindCreate, nullptr, MissionKindLoad, nullptr, 0, "Mission", false},
    {PathKindCreate, PathKindDestroy, PathKindLoad, PathKindConvert, 0.15f, "Path", false},
    {EnvKindCreate, EnvKindDestroy, EnvKindLoad, nullptr, 0, "Environment", false},
    {LocationsKindCreate, LocationsKindDestroy, LocationsKindLoad, LocationsKindConvert, 0, "Locations", false},
    {nullptr, nullptr, nullptr, nullptr, 0, "Obsolete (2)", false},
    // A map without parameters would be made 0 x 0: it is missing instead.
    {ParamsKindCreate, nullptr, ParamsKindLoad, ParamsKindConvert, 0, "Map Parameters", true},
    {nullptr, nullptr, nullptr, nullptr, 0, "Editor", false},
    {CollisionKindCreate, CollisionKindDestroy, CollisionKindLoad, CollisionKindConvert, 0, "Collision", false},
    {LightKindCreate, LightKindDestroy, LightKindLoad, nullptr, 0, "Light", false},
    {ShoreKindCreate, ShoreKindDestroy, ShoreKindLoad, nullptr, 0, "Shore", false},
    {SightKindCreate, SightKindDestroy, SightKindLoad, SightKindConvert, 0.1f, "Sight", false},
    {SoundKindCreate, SoundKindDestroy, SoundKindLoad, nullptr, 0, "Sound", false},
    {CubeKindCreate, CubeKindDestroy, CubeKindLoad, nullptr, 0, "CubeMap", false},
    {VisKindCreate, VisKindDestroy, VisKindLoad, nullptr, 0.03f, "VisData", false},
    {OccKindCreate, OccKindDestroy, OccKindLoad, nullptr, 0.02f, "Occluders", false},
    {PeKindCreate, PeKindDestroy, PeKindLoad, PeKindConvert, 0, "PathEngine", false},
};

// Kinds are created, loaded and converted in this order and destroyed in the reverse. It encodes
// what they need from each other: parameters before users of the rect; zones before the terrain
// and environment that attach to them; props, zones, collision and terrain before the path;
// terrain and water before the environment; the environment before sound. Moving an entry can hand
// a later kind a null pointer.
const MapTypeEntry s_clientList[] = {
    {MAP_CHUNK_HEADER, 0},   {MAP_CHUNK_PARAMS, 0},      {MAP_CHUNK_PROPS, 0},     {MAP_CHUNK_ZONES, 0},
    {MAP_CHUNK_COLLISION, 0}, {MAP_CHUNK_CUBEMAP, 0},    {MAP_CHUNK_TERRAIN, 0},   {MAP_CHUNK_MISSION, 0},
    {MAP_CHUNK_WATER, 0},    {MAP_CHUNK_PATH, 0},        {MAP_CHUNK_ENVIRONMENT, 0}, {MAP_CHUNK_LOCATIONS, 0},
    {MAP_CHUNK_LIGHT, 0},    {MAP_CHUNK_SHORE, 0},       {MAP_CHUNK_SIGHT, 0},     {MAP_CHUNK_SOUND, 0},
    {MAP_CHUNK_VISDATA, 0},  {MAP_CHUNK_OCCLUDERS, 0},   {MAP_CHUNK_PATHENGINE, 0},
};
// The client kinds in the same order plus the two editor kinds; both edit types share the list and
// differ in stage. The editor kinds have no create proc, so converting an edit map that lacks
// their chunks fails as missing.
const MapTypeEntry s_editList[] = {
    {MAP_CHUNK_HEADER, 0},    {MAP_CHUNK_PARAMS, 0},   {MAP_CHUNK_EDITOR_OLD, 0}, {MAP_CHUNK_PROPS, 0},
    {MAP_CHUNK_ZONES, 0},     {MAP_CHUNK_COLLISION, 0}, {MAP_CHUNK_CUBEMAP, 0},  {MAP_CHUNK_TERRAIN, 0},
    {MAP_CHUNK_MISSION, 0},   {MAP_CHUNK_WATER, 0},    {MAP_CHUNK_PATH, 0},       {MAP_CHUNK_ENVIRONMENT, 0},
    {MAP_CHUNK_LOCATIONS, 0}, {MAP_CHUNK_LIGHT, 0},    {MAP_CHUNK_SHORE, 0},      {MAP_CHUNK_SIGHT, 0},
    {MAP_CHUNK_SOUND, 0},     {MAP_CHUNK_VISDATA, 0},  {MAP_CHUNK_OCCLUDERS, 0},  {MAP_CHUNK_PATHENGINE, 0},
    {MAP_CHUNK_EDITOR, 0},
};
// Flag 1 on props and terrain makes MapDataConvert ignore their dependency chunks, so a converted
// server map carries no file names for them.
const MapTypeEntry s_serverList[] = {
    {MAP_CHUNK_HEADER, 0},  {MAP_CHUNK_PARAMS, 0},    {MAP_CHUNK_PROPS, 1},
    {MAP_CHUNK_TERRAIN, 1}, {MAP_CHUNK_MISSION, 0},   {MAP_CHUNK_PATH, 0},
    {MAP_CHUNK_LOCATIONS, 0}, {MAP_CHUNK_SIGHT, 0},   {MAP_CHUNK_PATHENGINE, 0},
};

// Indexed by map type. The stage decides which chunk ids MapDataLoad looks up. The last number is
// the container type given to RiffCreate, and must be 1 or 3, the two that the load and the
// conversion accept.
const MapTypeInfo s_typeInfo[MAP_TYPES] = {
    {19, s_clientList, MAP_STAGE_BLOAT, 3},
    {21, s_editList, MAP_STAGE_RAW, 1},
    {9, s_serverList, MAP_STAGE_BLOAT, 1},
    {21, s_editList, MAP_STAGE_BLOAT, 1},
};
// The counts in s_typeInfo are typed by hand; these checks stop the build when a list changes
// without its count.
static_assert(sizeof(s_clientList) / sizeof(s_clientList[0]) == 19);
static_assert(sizeof(s_editList) / sizeof(s_editList[0]) == 21);
static_assert(sizeof(s_serverList) / sizeof(s_serverList[0]) == 9);

void EmptyDeps(CArray<wchar_t>* deps) { deps->SetCount(0); }

// Reads the dependency chunk of the kind at the stage into deps (ended by an
// empty name); false when it is damaged.
bool ReadDeps(HRiff riff, uint32_t kind, uint32_t stage, CArray<wchar_t>* deps) {
  const uint32_t id = MapChunkId(kind, MAP_CHUNK_TYPE_DEPS, stage);
  size_t         bytes;
  const uint8_t* data = RiffChunkLock(riff, id, &bytes);
  // An absent dependency chunk is normal: success, with deps left empty.
  if (!data)
    return true;
  // The parser takes a 32-bit size, so a larger chunk counts as damaged instead of being cut to
  // its low 32 bits.
  bool ok = bytes <= UINT32_MAX && MapPathParseDeps((uint32_t)bytes, data, deps);
  RiffChunkUnlock(riff, id);
  // The extra zero is the empty name that closes the list: the single name "ab" becomes a, b, 0,
  // 0. If the chunk holds no names, this lone zero still makes deps non-empty, so the kind counts
  // as present.
  if (ok)
    deps->Add(0);
  return ok;
}

}  // namespace

const MapTypeInfo* MapGetTypeInfo(uint32_t type) {
  ASSERTMSG(type < MAP_TYPES, "type < MAP_TYPES");
  return &s_typeInfo[type];
}

const char* MapChunkKindName(uint32_t kind) {
  ASSERTMSG(kind < MAP_CHUNK_KINDS, "ptr->id < arrsize(s_chunkInfo)");
  return s_chunkInfo[kind].name;
}

// Picks the text for log lines: the archive file id in hex when the name holds one, otherwise the
// name itself, or "(null)" without a name. An id of 0 means that the name holds none.
void MapDisplayName(const wchar_t* name, wchar_t* out, unsigned chars) {
  uint32_t id = name ? ExtractArchiveFileId(name) : 0;
  if (id)
    StrPrintf(out, chars, L"%#08x", id);
  else
    StrCopy(out, name ? name : L"(null)", chars);
}

void MapDataReportChunk(int severity, const wchar_t* name, const char* what, uint32_t kind, uint32_t stage,
                        uint32_t chunkType) {
  wchar_t display[300];
  MapDisplayName(name, display, 300);
  ASSERT(stage < MAP_STAGES && chunkType < 2);
  // %s takes the wide map name and %S the narrow texts. A missing terrain chunk ends in: missing
  // chunk 'Terrain Bloated Data'.
  LogMsgW(severity, L"Map '%s' %S chunk '%S %S %S'", display, what, MapChunkKindName(kind), s_stageText[stage],
          s_typeText[chunkType]);
}

// Appends the names of a dependency chunk to list, each with its terminator; the closing empty
// name is left to ReadDeps. The chunk holds a 4-byte signature, a version byte and then zero-ended
// names of 16-bit little-endian characters. An invalid name takes the list back to its earlier
// count, so the caller keeps none of the names read before it. bytes must not be 0.
bool MapPathParseDeps(uint32_t bytes, const void* data, CArray<wchar_t>* list) {
  ASSERT(bytes && data && list);
  const uint8_t* p = static_cast<const uint8_t*>(data);
  // Four bytes of signature and one of version; exactly 5 bytes is a valid list without names.
  if (bytes < 5) {
    LogMsg(2, "MapPath: Invalid size");
    return false;
  }
  uint32_t signature = MapGet32(p);
  if (signature != MAP_DEPS_SIGNATURE && signature != MAP_DEPS_SIGNATURE_OLD) {
    LogMsg(2, "MapPath: Invalid signature (expected %x, found %x)", MAP_DEPS_SIGNATURE, signature);
    return false;
  }
  if (p[4] != MAP_DEPS_VERSION) {
    LogMsg(2, "MapPath: Invalid version (found %u, expected %u)", p[4], MAP_DEPS_VERSION);
    return false;
  }
  const uint32_t before = list->Count();
  const uint8_t* cursor = p + 5;
  const uint8_t* end    = p + bytes;
  for (;;) {
    // The next name, if a terminator follows before the end.
    const uint8_t* q = cursor;
    // The size test comes before the read, so an odd last byte or a name without terminator stops
    // the scan instead of reading past end.
    while ((size_t)(end - q) >= 2 && MapGet16(q))
      q += 2;
    if ((size_t)(end - q) < 2)
      break;  // a trailing fragment without terminator
    // For "ab" q stands 4 bytes after cursor, which gives 2 characters. A zero directly after a
    // terminator gives 0 and is refused, so a stored list must not contain a closing empty name.
    const uint32_t chars = (uint32_t)(q - cursor) / 2;
    if (chars < 1 || chars > MAP_DEPS_NAME_MAX) {
      wchar_t name[MAP_DEPS_NAME_MAX + 2];
      uint32_t n = chars < MAP_DEPS_NAME_MAX ? chars : MAP_DEPS_NAME_MAX;
      for (uint32_t i = 0; i < n; ++i)
        name[i] = (wchar_t)MapGet16(cursor + 2 * i);
      name[n] = 0;
      wchar_t display[300];
      MapDisplayName(name, display, 300);
      LogMsgW(2, L"MapPath: Invalid filename '%s'", display);
      list->SetCount(before);
      return false;
    }
    for (uint32_t i = 0; i < chars; ++i)
      list->Add((wchar_t)MapGet16(cursor + 2 * i));
    list->Add(0);
    cursor = q + 2;
  }
  return true;
}

// Writes the form that MapPathParseDeps reads. list has to end with an empty name, as ReadDeps
// leaves it; that closing name is not written, because the parser would refuse it. "ab" alone
// takes 4 + 1 + 3 * 2 = 11 bytes.
void MapPathWriteDeps(const wchar_t* list, CArray<uint8_t>* buffer) {
  ASSERTMSG(list, "filenames");
  ASSERTMSG(buffer, "buffer");
  MapPut32(buffer, MAP_DEPS_SIGNATURE);
  MapPut8(buffer, MAP_DEPS_VERSION);
  for (const wchar_t* name = list; *name; name += StrLen(name) + 1) {
    const unsigned chars = StrLen(name);
    ASSERTMSG(chars >= 1 && chars <= MAP_DEPS_NAME_MAX, "pathValid");
    for (unsigned i = 0; i <= chars; ++i)
      MapPut16(buffer, (uint32_t)name[i]);
  }
}

// Builds a map without a file by running the create procs of the type's list in order; kinds
// without one are passed over. The caller owns the result and gives it back to MapDataDestroy.
MapData* MapDataCreate(uint32_t type, float width, float height, CMsProgress* progress) {
  ASSERTMSG(type < MAP_TYPES, "type < MAP_TYPES");
  const MapTypeInfo& info = s_typeInfo[type];
  MapData*           map  = new MapData;
  map->type               = type;
  CMsProgress        local;
  // Without a progress record from the caller a local one with no callback is used, so the kinds
  // can push and pop without null tests.
  if (!progress)
    MsProgressInit(progress = &local, nullptr, nullptr);
  for (uint32_t i = 0; i < info.count; ++i) {
    const uint32_t kind = info.entries[i].kind;
    ASSERTMSG(kind < MAP_CHUNK_KINDS, "ptr->id < arrsize(s_chunkInfo)");
    MsProgressPushTask(progress, 1.0f / (float)info.count);
    if (s_chunkInfo[kind].create)
      s_chunkInfo[kind].create(width, height, type, info.stage, progress, map);
    MsProgressPopTask(progress);
  }
  // Done after the loop because the parameters kind fills in the flags. Their top byte has to be
  // above 2: 0x03000000 gives true, 0x02FFFFFF false.
  ModelSetTexCacheFlag((map->params.flags >> 24) > 2);
  return map;
}

// Loads a map from the bytes of its file. For each kind in the type's list it reads the dependency
// names, locks the data chunk and calls the loader, or the create proc when both chunks are
// absent. The first failure ends the loop, destroys what was built and returns null. data is
// borrowed by the container, so it must stay valid during the call.
MapData* MapDataLoad(uint32_t type, const wchar_t* name, uint32_t bytes, const void* data, CMsProgress* progress) {
  ASSERTMSG(type < MAP_TYPES, "type < MAP_TYPES");
  ASSERT(name);
  // An empty or unreadable file is no map (a write cut short leaves one).
  const unsigned riffType = data ? RiffGetType(bytes, data) : 0;
  if (riffType != 1 && riffType != 3) {
    wchar_t display[300];
    MapDisplayName(name, display, 300);
    LogMsgW(2, L"Map '%s' is not a valid riff type", display);
    return nullptr;
  }
  HRiff riff = RiffOpen(RIFF_CREATE_BORROW, bytes, data);
  if (!riff)
    return nullptr;
  CMsProgress local;
  if (!progress)
    MsProgressInit(progress = &local, nullptr, nullptr);
  const MapTypeInfo& info  = s_typeInfo[type];
  const uint32_t     stage = info.stage;
  MapData*           map   = new MapData;
  map->type                = type;
  CArray<wchar_t>    deps(4096);
  uint32_t           i = 0;
  // Doubles as the error flag: null until a chunk is missing or corrupt. i then still points at
  // the failing entry, for the report and the undo.
  const char*        what = nullptr;
  uint32_t           failedType = MAP_CHUNK_TYPE_DATA;
  for (; i < info.count; ++i) {
    const uint32_t   kind = info.entries[i].kind;
    ASSERTMSG(kind < MAP_CHUNK_KINDS, "ptr->id < arrsize(s_chunkInfo)");
    const ChunkInfo& k = s_chunkInfo[kind];
    ASSERTMSG(k.load, "info.load");
    MsProgressPushTask(progress, 1.0f / (float)info.count);
    // The list is reused for each kind; names left from the one before would be taken for this
    // one's.
    EmptyDeps(&deps);
    if (!ReadDeps(riff, kind, stage, &deps)) {
      what = "corrupt", failedType = MAP_CHUNK_TYPE_DEPS;
      break;
    }
    const uint32_t id = MapChunkId(kind, MAP_CHUNK_TYPE_DATA, stage);
    size_t         chunkBytes;
    const uint8_t* chunk = RiffChunkLock(riff, id, &chunkBytes);
    // With neither data nor names, a kind that can be created gets its default, as in
    // MapDataCreate, while the header and the parameters fail as missing. Names without data still
    // go to the loader.
    if (!chunk && deps.IsEmpty()) {
      if (!k.create || k.required) {
        what = "missing";
        break;
      }
      // The size comes from the parameter chunk loaded earlier in the list, so a created kind fits
      // the map that is being loaded.
      k.create(map->params.rect.x1 - map->params.rect.x0, map->params.rect.y1 - map->params.rect.y0, type, stage,
               progress, map);
    } else {
      bool ok = chunkBytes <= UINT32_MAX && k.load(stage, name, type, (uint32_t)chunkBytes, chunk,
                                                  deps.IsEmpty() ? nullptr : deps.Ptr(), progress, map);
      // Unlocked before ok is tested, so that a failed load does not close the container with a
      // chunk still locked.
      if (chunk)
        RiffChunkUnlock(riff, id);
      if (!ok) {
        what = "corrupt";
        break;
      }
    }
    MsProgressPopTask(progress);
  }
  if (what) {
    // Matches the push of the failing entry, whose break left out the pop at the end of the loop.
    MsProgressPopTask(progress);
    MapDataReportChunk(2, name, what, info.entries[i].kind, stage, failedType);
    // Undo the kinds already built, the failing one included when it got
    // part way.
    for (uint32_t j = i + 1; j-- > 0;) {
      const ChunkInfo& k = s_chunkInfo[info.entries[j].kind];
      if (k.destroy)
        k.destroy(stage, map);
    }
    MapMissionClear(&map->mission);
    delete map;
    HandleClose(riff);
    return nullptr;
  }
  HandleClose(riff);
  ModelSetTexCacheFlag((map->params.flags >> 24) > 2);
  return map;
}

void MapDataDestroy(MapData* map) {
  ASSERT(map);
  ModelSetTexCacheFlag(0);
  const MapTypeInfo& info = s_typeInfo[map->type];
  // Backwards through the list, so that a kind goes before those it was built on: sound before the
  // environment, the path before the terrain.
  for (uint32_t j = info.count; j-- > 0;) {
    const ChunkInfo& k = s_chunkInfo[info.entries[j].kind];
    if (k.destroy)
      k.destroy(info.stage, map);
  }
  // Overlays hang on the map itself and belong to no chunk kind, so none of the destroy procs
  // above covers them.
  MapOverlayListDestroy(map->overlays);
  MapMissionClear(&map->mission);
  delete map;
}

// Rewrites a map file from one stage to the next: stage names the target, and chunks are read at
// the stage before it. A new container is filled in the order of the type's list, so chunks of
// kinds outside that list are dropped. On failure the container is not written to out.
bool MapDataConvert(const wchar_t* name, uint32_t bytes, const void* data, uint32_t type, uint32_t stage,
                    CMsProgress* progress, CArray<uint8_t>* out) {
  ASSERT(name);
  ASSERTMSG(type < MAP_TYPES, "mapType < MAP_TYPES");
  ASSERTMSG(stage < MAP_STAGES, "mapStage < MAP_STAGES");
  ASSERTMSG(type != MAP_TYPE_EDIT || stage == MAP_STAGE_RAW, "mapType != MAP_TYPE_EDIT || mapStage == MAP_STAGE_RAW");
  ASSERT(out);
  out->SetGrowStep(kOutputGrowth);
  const unsigned riffType = data ? RiffGetType(bytes, data) : 0;
  if (riffType != 1 && riffType != 3) {
    wchar_t display[300];
    MapDisplayName(name, display, 300);
    LogMsgW(2, L"Map '%s' is not a valid riff type", display);
    return false;
  }
  HRiff source = RiffOpen(RIFF_CREATE_BORROW, bytes, data);
  if (!source)
    return false;
  CMsProgress local;
  if (!progress)
    MsProgressInit(progress = &local, nullptr, nullptr);
  const MapTypeInfo& info        = s_typeInfo[type];
  // Bloated (2) is made from stripped (1), and stripped from raw (0). Raw has no stage before it,
  // so it is read and written as raw.
  const uint32_t     sourceStage = stage ? stage - 1 : 0;
  HRiff              target      = RiffCreate(info.riffType);
  MapConvertState    state;
  // Null pointers tell the converters that an earlier kind produced nothing, and tell the cleanup
  // at the end what there is to destroy.
  memset(&state, 0, sizeof(state));
  CArray<wchar_t> deps(128);
  CArray<uint8_t> depsOut(128);
  const char*     what       = nullptr;
  uint32_t        failedType = MAP_CHUNK_TYPE_DATA;
  uint32_t        i          = 0;
  for (; i < info.count; ++i) {
    const uint32_t kind = info.entries[i].kind;
    ASSERTMSG(kind < MAP_CHUNK_KINDS, "ptr->id < arrsize(s_chunkInfo)");
    const ChunkInfo& k = s_chunkInfo[kind];
    MsProgressPushTask(progress, 1.0f / (float)info.count);
    EmptyDeps(&deps);
    // With flag 1 the names are not even read, so the converter gets null and no dependency chunk
    // is written.
    if (!(info.entries[i].flags & 1) && !ReadDeps(source, kind, sourceStage, &deps)) {
      what = "corrupt", failedType = MAP_CHUNK_TYPE_DEPS;
      break;
    }
    const uint32_t sourceId = MapChunkId(kind, MAP_CHUNK_TYPE_DATA, sourceStage);
    size_t         chunkBytes;
    const uint8_t* chunk = RiffChunkLock(source, sourceId, &chunkBytes);
    if (!chunk && deps.IsEmpty()) {
      // An absent optional chunk is left out of the target as well, since MapDataLoad creates such
      // a kind by itself. Required kinds and those without a create proc fail as missing.
      if (!k.create || k.required) {
        what = "missing";
        break;
      }
      // The continue jumps over the pop at the end of the loop, so the entry's task is ended here.
      MsProgressPopTask(progress);
      continue;
    }
    const uint32_t   targetId = MapChunkId(kind, MAP_CHUNK_TYPE_DATA, stage);
    CArray<uint8_t>* chunkOut = RiffChunkCreate(target, targetId);
    chunkOut->SetGrowStep(kOutputGrowth);
    bool ok = chunkBytes <= UINT32_MAX;
    if (ok && k.convert)
      ok = k.convert(stage, type, (uint32_t)chunkBytes, chunk, deps.IsEmpty() ? nullptr : deps.Ptr(), &state,
                     progress, chunkOut);
    // Nothing written means no change: the source bytes go on under the target stage's id. Without
    // this, kinds that have no converter, and converters that pass over the stage, would leave
    // empty chunks.
    if (ok && chunkOut->IsEmpty() && chunk)
      chunkOut->Add((uint32_t)chunkBytes, chunk);
    if (chunk)
      RiffChunkUnlock(source, sourceId);
    // Committed after a failure too, so the chunk is not left open; the container is then closed
    // without being written.
    RiffChunkCommit(target, targetId);
    if (!ok) {
      what = "corrupt";
      break;
    }
    // The names go on unchanged under the target stage's id. MapPathWriteDeps gives them
    // MAP_DEPS_SIGNATURE even if the source chunk had the old one.
    if (!deps.IsEmpty()) {
      const uint32_t   depsId = MapChunkId(kind, MAP_CHUNK_TYPE_DEPS, stage);
      CArray<uint8_t>* d      = RiffChunkCreate(target, depsId);
      MapPathWriteDeps(deps.Ptr(), d);
      RiffChunkCommit(target, depsId);
    }
    MsProgressPopTask(progress);
  }
  if (what) {
    MsProgressPopTask(progress);
    MapDataReportChunk(2, name, what, info.entries[i].kind, sourceStage, failedType);
  }
  // These objects served the conversion alone and are freed on success and failure alike.
  if (state.terrain)
    TerrainDestroy(state.terrain);
  if (state.props)
    PropsDestroy(state.props);
  if (state.zones)
    ZonesDestroy(state.zones);
  if (state.collision)
    CollisionDestroy(state.collision);
  if (!what)
    RiffWrite(target, out);
  HandleClose(target);
  HandleClose(source);
  return !what;
}
