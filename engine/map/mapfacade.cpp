// The map facade: opens the map file that the UI names as the game context's
// current map, brings it up to date from the camera once a frame and
// collects the models of the main and the water-reflection passes. The
// modules not built yet leave their map members null; their steps are
// skipped.
#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/math.h"
#include "base/rtl/propctx.h"
#include "engine/event/event.h"
#include "engine/map/map.h"
#include "engine/map/mapdata.h"
#include "engine/map/mapkinds.h"
#include "engine/map/maptables.h"
#include "engine/map/mapvis.h"
#include "engine/map/path.h"
#include "engine/map/props.h"
#include "engine/map/terrain.h"
#include "engine/map/zones.h"
#include "engine/model/model.h"
#include "engine/sound/snd.h"
#include "engine/services/postproc/postproc.h"

namespace {

// Side length of the square map that MapOpen builds when the named file can't be loaded.
constexpr float MAP_DEFAULT_DIMS    = 6144.0f;
constexpr float MAP_LISTENER_RADIUS = 360.0f;

// Preferences for the whole program rather than for one map: they sit outside MapData, so they
// outlast MapClose and apply to the next map opened.
struct MapPrefs {
  uint32_t visDebug    = 0;
  uint32_t reflections = 0;
  uint32_t texQuality  = 0;
  // The last state handed to ApplyHighDetail. MapSetPref compares against it so that the push
  // calls there stay paired.
  bool     highDetail  = false;
};
MapPrefs s_prefs;

// The open map lives only in this property slot. MapOpen fills it, MapClose empties it, and the
// other functions fetch it anew on each call, so null means that no map is open.
MapData* Current() { return static_cast<MapData*>(PropGet(PROP_SLOT_MAP)); }

// MapOpen registers this for the map slot, so a map still held there when the hook runs is freed
// through MapDataDestroy, just as MapClose does it. An emptied slot gives null and is skipped.
void DestroyHook(void* value) {
  if (value)
    MapDataDestroy(static_cast<MapData*>(value));
}


bool Finite(const GrPoint3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
// Exact comparison without a tolerance: the smallest camera movement counts as a change in
// MapUpdate, and a NaN coordinate never equals itself.
bool Equal(const GrPoint3& a, const GrPoint3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
GrPoint3 Sub(const GrPoint3& a, const GrPoint3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// MathFastSqrt replaces the squared length in place. Callers must check for zero, and where it
// matters for infinity, before they divide by the result.
float Length(const GrPoint3& v) {
  float l = v.x * v.x + v.y * v.y + v.z * v.z;
  MathFastSqrt(&l);
  return l;
}

// Switches the detail settings of the environment, terrain, props and models together. The two
// ModelPush calls take +1 or -1, so each "on" needs exactly one later "off"; MapSetPref ensures
// this by calling only when the state changes. The map may be null, since the preference can be
// set before one is open.
void ApplyHighDetail(MapData* map, bool on) {
  if (map && map->environment)
    EnvSetHazeScale(on ? 1.55f : 1.0f);
  TerrainSetViewScale(on ? 2 : 1);
  PropsSetDistanceScale(on ? 2 : 1);  // for maps opened later
  TerrainSetDetailScale(map ? map->terrain : nullptr, on ? 10.0f : 1.0f);
  ModelPushMaxDetail(on ? 1 : -1);
  ModelPushRenderMode(on ? 1 : -1);
}

// The occluders around the eye go to the graphics layer's culling.
void SetOccluders(MapData* map) {
  if (!map->occluders)
    return;
  CArray<GrPoint3> vertices;
  uint32_t         count = OccludersGather(map->occluders, map->eye, &vertices);
  // Each occluder is a quad of four consecutive vertices, so the count may not exceed the vertices
  // really gathered. With a count of 3 but 10 vertices, 12 > 10 cuts it to 10 / 4 = 2, and the
  // cast below then stays within the array.
  if (count * 4 > vertices.Count())
    count = vertices.Count() / 4;
  GrTransformSetOccluders(count, reinterpret_cast<const GrPoint3(*)[4]>(vertices.Ptr()));
}

}  // namespace

// Loads the file, or builds an empty default map if that fails, so a map is open afterwards either
// way. The result is therefore true even for a file that couldn't be read, and callers can't use
// it to detect that.
bool MapOpen(const wchar_t* fileName, MsProgressProc callback, void* user) {
  ASSERTMSG(fileName, "filename");
  // A function-local static runs its initialiser once, so the hook is registered on the first open
  // and not again for later maps.
  static const bool s_hooked = (PropRegisterDestroyHook(PROP_SLOT_MAP, DestroyHook), true);
  (void)s_hooked;
  MapVisReset();
  CMsProgress progress;
  MsProgressInit(&progress, callback, user);
  MapData* map = MapLoadFile(fileName, MAP_TYPE_CLIENT, nullptr, &progress);
  if (!map) {
    if (!EventIsPlayback())
      LogMsg(2, "Creating default map");
    // The failed load may have advanced the progress. It goes back to its base, and the callback
    // is told, before the default map reports its own progress from there.
    progress.current = progress.base;
    if (progress.callback)
      progress.callback(0, progress.user, progress.current);
    map = MapDataCreate(MAP_TYPE_CLIENT, MAP_DEFAULT_DIMS, MAP_DEFAULT_DIMS, &progress);
    ASSERTMSG(map, "map");
  }
  // The old map is replaced in the slot before it is destroyed, so Current() never returns a map
  // that is being torn down. Both maps exist at once during the load.
  MapData* previous = Current();
  PropSet(PROP_SLOT_MAP, map);
  if (previous)
    MapDataDestroy(previous);
  return true;
}

void MapClose() {
  MapVisShutdown();
  SndStopAll(500);
  MapData* map = Current();
  // The slot is emptied first, so code that runs during the destruction and asks for the current
  // map gets null and not a half-destroyed one.
  PropSet(PROP_SLOT_MAP, nullptr);
  if (map)
    MapDataDestroy(map);
}

bool MapIsCreated() { return Current() != nullptr; }

void MapSetMissionId(uint32_t id) {
  if (MapData* map = MapDataRequired("MapSetMissionId"))
    map->missionId = id;
}

uint32_t MapGetMissionId() {
  MapData* map = MapDataRequired("MapGetMissionId");
  return map ? map->missionId : 0;
}

// Gives 0 without a map or without water, which a caller can't tell apart from water lying at
// level 0.
float MapGetWaterLevel() {
  MapData* map = MapDataRequired("MapGetWaterLevel");
  return map && map->water ? MapWaterGetLevel(map->water) : 0.0f;
}

uint32_t MapEnvGetValue() {
  MapData* map = MapDataRequired("MapEnvGetValue");
  return map && map->environment ? EnvGetWaterKind(map->environment) : 0;
}

// Advances the map by one frame and stores the camera. MapRender and MapRenderReflection read the
// eye, target, up vector and reflection bit left here, so this must run before them. The
// normalised view direction is returned through direction, or zero if there is no map or the
// direction can't be computed.
void MapUpdate(float elapsed, const GrPoint3& eye, const GrPoint3& target, const GrPoint3& up, GrPoint3* direction) {
  MapData* map = MapDataRequired("MapUpdate");
  if (!map) {
    *direction = {0, 0, 0};
    return;
  }
  ++map->frameCount;
  if (map->sound)
    MapSoundUpdate(map->sound, target);
  GrPoint3 d      = Sub(target, eye);
  float    length = Length(d);
  // When eye and target coincide the length is 0, and dividing would give NaN. Such a camera, or
  // one with a non-finite length, yields a zero direction instead.
  if (length > 0 && std::isfinite(length))
    d = {d.x / length, d.y / length, d.z / length};
  else
    d = {0, 0, 0};
  *direction = d;
  if (map->environment)
    EnvUpdate(map->environment, map->water, elapsed, target, d);
  if (map->shore)
    ShoreUpdate(map->shore, elapsed, map->water ? MapWaterGetLevel(map->water) : 0.0f, eye);
  bool changed = false, reflection = false;
  MapVisUpdate(eye.x, eye.y, eye.z, map->environment ? -EnvGetWaterLevel(map->environment) : 0.0f, &changed,
               &reflection);
  if (reflection)
    map->renderFlags |= MAP_RENDER_REFLECTION;
  else
    map->renderFlags &= ~MAP_RENDER_REFLECTION;
  // Until a camera has been stored there is no earlier view to build on, so everything counts as
  // visible. MapRenderToTarget clears the bit to get the same treatment for its own camera.
  if (!(map->updateFlags & MAP_UPDATE_CAMERA_STORED))
    MapVisSetAllVisible();
  // The flag makes this happen on the map's first update and not on every frame.
  if (!(map->updateFlags & MAP_UPDATE_DEVICE_RESET)) {
    GrDeviceReset(nullptr);
    map->updateFlags |= MAP_UPDATE_DEVICE_RESET;
  }
  // Lighting: the sun and ambient light of the environment (a plain white
  // sun from above without one).
  EnvLighting light = {{255, 255, 255}, 0.5f, {255, 255, 255}, 0.5f, 0.0f};
  GrPoint3    sun   = {0, 0, 1};
  if (map->environment) {
    EnvGetLighting(map->environment, &light);
    EnvGetLightDirection(map->environment, &sun);
  }
  if (map->terrain)
    TerrainSetLighting(map->terrain, light.sunColor, light.sunIntensity, light.ambientColor, light.ambientIntensity,
                       sun);
  if (map->shore)
    ShoreSetLighting(map->shore, sun, light.sunColor, light.sunIntensity, light.ambientColor,
                     light.ambientIntensity);
  if (map->terrain) {
    // The bit is read before this update sets it further down, so it tells whether an earlier
    // camera exists. The last argument becomes 0 only if one does and the visibility changed; a
    // first update passes 1.
    bool stored = map->updateFlags & MAP_UPDATE_CAMERA_STORED;
    TerrainUpdate(map->terrain, eye, target, stored && changed ? 0 : 1);
  }
  if (map->props)
    PropsUpdate(map->props, eye, target, map->environment ? EnvGetDrawDistance(map->environment) : 0.0f);
  if (map->zones)
    ZonesUpdate(map->zones, eye, target);
  // The listener: the eye in cinematic mode, otherwise on the line from the
  // target toward the eye at most 360 units from the target.
  GrPoint3 listener = eye;
  float    exact    = std::sqrt((eye.x - target.x) * (eye.x - target.x) + (eye.y - target.y) * (eye.y - target.y) +
                                (eye.z - target.z) * (eye.z - target.z));
  // An eye 720 units from the target gives s = 360 / 720 = 0.5, so the listener sits halfway, 360
  // units from the target. At 360 units or less, or at a non-finite distance, it stays at the eye.
  if (!map->cinematic && exact > MAP_LISTENER_RADIUS && std::isfinite(exact)) {
    float s  = MAP_LISTENER_RADIUS / exact;
    listener = {target.x + (eye.x - target.x) * s, target.y + (eye.y - target.y) * s,
                target.z + (eye.z - target.z) * s};
  }
  const float position[3] = {listener.x, listener.y, listener.z};
  const float forward[3]  = {d.x, d.y, d.z};
  SndSetListener(position, forward);
  SndUpdate();
  // Overlays are marked dirty only when the camera differs from the stored one, so a still camera
  // causes no such work.
  if (!Equal(eye, map->eye) || !Equal(target, map->target) || !Equal(up, map->up)) {
    if (map->overlays)
      MapOverlayMarkAllDirty(map->overlays);
    map->eye    = eye;
    map->target = target;
    map->up     = up;
  }
  // Set last, because the steps above use the bit to recognise an update without a preceding
  // camera.
  map->updateFlags |= MAP_UPDATE_CAMERA_STORED;
  if (s_prefs.visDebug == 1)
    MapVisRenderDebug();
}

// Appends the main pass's models to the caller's array in two groups: the scene under the current
// view, then the sky and water under a view of their own. Existing entries in models are kept. If
// clear is given, clearColor is required too, but it is written only when clear becomes 1, so
// callers should initialise it.
void MapRender(float elapsed, CArray<HGrModel>* models, CArray<HGrModel>* extra, uint32_t* clear,
               uint32_t* clearColor) {
  ASSERTMSG(models, "models");
  ASSERTMSG(!clear || clearColor, "!clear || clearColor");
  MapData* map = MapDataRequired("MapRender");
  if (!map) {
    if (clear)
      *clear = 0;
    return;
  }
  float fade = map->environment ? EnvGetPropFade(map->environment) : 1.0f;
  if (map->props)
    PropsRender(map->props, 0, elapsed, map->frameCount, models, extra);
  if (map->zones)
    ZonesRender(map->zones, 0, elapsed, fade, map->frameCount, models);
  if ((map->renderFlags & MAP_RENDER_OVERLAYS) && map->overlays)
    MapOverlayRenderAll(map->overlays, elapsed, models);
  if (map->terrain)
    TerrainRender(map->terrain, 0, models);
  if ((map->renderFlags & MAP_RENDER_REFLECTION) && map->shore)
    ShoreRender(map->shore, models);
  if (s_prefs.visDebug == 1)
    MapVisAddDebugBoxes(models);
  if (map->path)
    PathDebugCollectModel(map->path, models);
  if (map->occluders)
    OccludersAddDebugModels(map->occluders, models);
  SetOccluders(map);
  // The scene's transforms must be captured before the view is replaced for the sky below, or its
  // models would take the sky's view.
  GrModelArrayCaptureTransforms(models->Count(), models->Ptr());
  if (extra)
    GrModelArrayCaptureTransforms(extra->Count(), extra->Ptr());
  // The sky follows the camera without moving horizontally.
  GrTransformPush(GR_TRANSFORM_VIEW);
  GrTransformIdentity(GR_TRANSFORM_VIEW);
  // Subtracting the eye's x and y from both points keeps the viewing direction: an eye at (100,
  // 50, 20) looking at (110, 50, 20) becomes (0, 0, 20) looking at (10, 0, 20).
  GrTransformLookAt(GR_TRANSFORM_VIEW, GrPoint3{0, 0, map->eye.z},
                    GrPoint3{map->target.x - map->eye.x, map->target.y - map->eye.y, map->target.z}, map->up);
  // Marks where the sky group begins, so the capture and the light zone below touch only models
  // added from here on. With 40 models before and 3 added, they cover indices 40 to 42.
  uint32_t first = models->Count();
  if (map->environment)
    EnvRender(map->environment, map->eye, models);
  if ((map->renderFlags & MAP_RENDER_REFLECTION) && map->water)
    MapWaterAddToRenderList(map->water, models);
  GrModelArrayCaptureTransforms(models->Count() - first, models->Ptr() + first);
  if (map->environment) {
    EnvSelectLightZone(map->environment, 2);
    GrModelArraySetCurrentLightZone(models->Count() - first, models->Ptr() + first);
    // Zone 2 was selected just for the sky group; zone 0 is put back for whatever is drawn next.
    EnvSelectLightZone(map->environment, 0);
  }
  GrTransformPop(GR_TRANSFORM_VIEW, 1);
  if (s_prefs.visDebug == 1)
    MapVisAddDebugQuad(models);
  if (clear) {
    // A clear is requested only when the reflection is visible. The colour is the environment's
    // haze with the top byte forced to 0xFF.
    if ((map->renderFlags & MAP_RENDER_REFLECTION) && map->environment) {
      *clear      = 1;
      *clearColor = (EnvGetHazeColor(map->environment) & 0x00FFFFFF) | 0xFF000000;
    } else {
      *clear = 0;
    }
  }
}

// Draws the scene mirrored at the water level into the water's reflection. It needs the camera and
// reflection bit from MapUpdate, and uses map->renderModels as a scratch list that must be empty
// on entry and is emptied again at the end. ModelSetView is left at the mirrored camera, so a
// caller that goes on to the main pass has to set its own view, as MapRenderToTarget does.
void MapRenderReflection(float elapsed, uint32_t extraCount, const HGrModel* extra) {
  MapData* map = MapDataRequired("MapRenderReflection");
  if (!map || !(map->renderFlags & MAP_RENDER_REFLECTION) || !map->environment ||
      !EnvGetReflectionFlag(map->environment))
    return;
  uint32_t flags = EnvGetWaterFlags(map->environment);
  float    level = map->water ? MapWaterGetLevel(map->water) : 0.0f;
  // Mirrors the height at the water plane: with the level at 10, an eye at z = 50 lands at 10 -
  // (50 - 10) = -30. The target is mirrored the same way and the up vector points down to match.
  GrPoint3 eye    = {map->eye.x, map->eye.y, level - (map->eye.z - level)};
  GrPoint3 target = {map->target.x, map->target.y, level - (map->target.z - level)};
  GrPoint3 up     = {0, 0, -1};
  GrTransformPush(GR_TRANSFORM_VIEW);
  GrTransformIdentity(GR_TRANSFORM_VIEW);
  GrTransformLookAt(GR_TRANSFORM_VIEW, eye, target, up);
  GrPoint3 look   = Sub(target, eye);
  float    length = Length(look);
  if (length > 0)
    look = {look.x / length, look.y / length, look.z / length};
  ModelSetView(eye, look);
  CArray<HGrModel>& models = map->renderModels;
  ASSERTMSG(!models.Count(), "!map->renderModels.Count()");
  // The preference decides how much is reflected. 0 gives the sky only; 1 adds the terrain if the
  // water's flag 4 is set; 2 also adds the extra models for flag 1, and props and zones for flag
  // 2; 3 adds all of them whatever the flags say.
  uint32_t q = s_prefs.reflections;
  if (q > 1) {
    if (extraCount && ((flags & 1) || q == 3))
      models.Add(extraCount, extra);
    if ((flags & 2) || q == 3) {
      if (map->props)
        PropsRender(map->props, 1, elapsed, map->frameCount, &models, nullptr);
      if (map->zones)
        ZonesRender(map->zones, 1, elapsed, EnvGetPropFade(map->environment), map->frameCount, &models);
    }
  }
  if (((q > 0 && (flags & 4)) || q == 3) && map->terrain)
    TerrainRender(map->terrain, 1, &models);
  SetOccluders(map);
  GrModelArrayCaptureTransforms(models.Count(), models.Ptr());
  GrTransformIdentity(GR_TRANSFORM_VIEW);
  GrTransformLookAt(GR_TRANSFORM_VIEW, GrPoint3{0, 0, eye.z},
                    GrPoint3{map->target.x - map->eye.x, map->target.y - map->eye.y, target.z}, up);
  uint32_t first = models.Count();
  EnvRender(map->environment, map->eye, &models);
  GrModelArrayCaptureTransforms(models.Count() - first, models.Ptr() + first);
  if (map->water)
    MapWaterRenderReflection(map->water, models.Count(), models.Ptr());
  // Both the assertion above and the one in MapRenderToTarget rely on the list being empty between
  // passes.
  models.SetCount(0);
  GrTransformPop(GR_TRANSFORM_VIEW, 1);
}

// Renders one picture from another camera, into renderTarget or, if that is null, through the
// post-processing. It runs a full update, reflection and main pass with no elapsed time, then a
// second update brings back the previous camera and with it the sound listener. The map's frame
// count advances with each of these updates.
void MapRenderToTarget(const GrPoint3& eye, const GrPoint3& target, const GrPoint3& up, HGrTexture renderTarget) {
  MapData* map = MapDataRequired("MapRenderToTarget");
  if (!map)
    return;
  // Only a camera that was stored is restored: a zero camera would make
  // the next update normalise a zero vector.
  bool     stored      = map->updateFlags & MAP_UPDATE_CAMERA_STORED;
  GrPoint3 savedEye    = map->eye;
  GrPoint3 savedTarget = map->target;
  GrPoint3 savedUp     = map->up;
  // Without the bit, MapUpdate treats the new camera as a first one and doesn't rely on the
  // visibility of the old view.
  map->updateFlags &= ~MAP_UPDATE_CAMERA_STORED;
  ASSERTMSG(!map->renderModels.Count(), "!map->renderModels.Count()");
  GrPoint3 direction;
  MapUpdate(0, eye, target, up, &direction);
  ModelPushRenderMode(1);
  ModelPushSyncTextures(true);
  MapRenderReflection(0, 0, nullptr);
  // The reflection pass may have left the model view at the mirrored camera, so the real one is
  // set before the main pass.
  ModelSetView(eye, direction);
  // Overlays are left out of the picture. The saved bit is 0 if they were already off, so adding
  // it back restores the earlier state and doesn't switch them on.
  uint32_t overlays = map->renderFlags & MAP_RENDER_OVERLAYS;
  map->renderFlags &= ~MAP_RENDER_OVERLAYS;
  uint32_t clear = 0, color = 0;
  MapRender(0, &map->renderModels, nullptr, &clear, &color);
  map->renderFlags |= overlays;
  ModelPushRenderMode(-1);
  ModelPushSyncTextures(false);
  if (renderTarget) {
    GrDeviceSetRenderTarget(nullptr, renderTarget, true);
    GrDeviceClear(nullptr, 3, color);
    GrDeviceRenderModels(nullptr, map->renderModels.Count(), map->renderModels.Ptr(), 0);
    GrDeviceFlush(nullptr);
    GrDeviceSetRenderTarget(nullptr, nullptr, true);
  } else {
    PostProcRender(map->renderModels.Ptr(), map->renderModels.Count(), nullptr, 0, clear, color);
  }
  // Cleared again so that the restoring update also starts afresh. If no camera was stored before,
  // the bit stays clear and the next ordinary update counts as the first.
  map->updateFlags &= ~MAP_UPDATE_CAMERA_STORED;
  map->renderModels.SetCount(0);
  if (stored) {
    MapUpdate(0, savedEye, savedTarget, savedUp, &direction);
  } else {
    LogMsg(0, "MapRenderToTarget: no camera stored yet, none restored");
  }
}

// Enters the mode in which MapUpdate keeps the listener at the eye however far the target is.
// Streaming of props and zones stops until MapEndCinematic turns it on again.
void MapBeginCinematic() {
  MapData* map = MapDataRequired("MapBeginCinematic");
  if (!map)
    return;
  if (map->terrain)
    TerrainSetBudget(map->terrain, 1);
  map->cinematic = true;
  if (map->props) {
    PropsSetStreaming(map->props, false);
    PropsEnableOcclusionFade(map->props, false);  // the scene's props stay solid
  }
  if (map->zones)
    ZonesSetStreaming(map->zones, false);
  if (map->sound) {
    MapSoundSetEnabled(map->sound, 0, false);
    MapSoundSetEnabled(map->sound, 1, true);
  }
}

// Undoes MapBeginCinematic with fixed values, not saved ones: terrain updates and both sound kinds
// end up on, even if they were off before the scene. It uses Current(), so calling it after the
// map is closed does nothing and logs nothing.
void MapEndCinematic() {
  MapData* map = Current();
  if (!map)
    return;
  map->cinematic = false;
  if (map->terrain) {
    TerrainSetBudget(map->terrain, 0);
    TerrainEnableUpdate(map->terrain, true);
  }
  if (map->props) {
    PropsSetStreaming(map->props, true);
    PropsEnableOcclusionFade(map->props, true);
  }
  if (map->zones)
    ZonesSetStreaming(map->zones, true);
  if (map->sound) {
    MapSoundSetEnabled(map->sound, 0, true);
    MapSoundSetEnabled(map->sound, 1, true);
  }
}

// Terrain quality is read back from the terrain module, not from s_prefs. MAP_PREF_NO_LOD can be
// set but has no case here, so asking for it reaches the assertion.
uint32_t MapGetPref(uint32_t pref) {
  switch (pref) {
    case MAP_PREF_VIS_DEBUG:
      return s_prefs.visDebug;
    case MAP_PREF_REFLECTIONS:
      return s_prefs.reflections;
    case MAP_PREF_TERRAIN_QUALITY:
      return TerrainGetPref(MAP_PREF_TERRAIN_QUALITY);
    default:
      ASSERT_NO_DEFAULT(pref);
      return 0;
  }
}

void MapSetPref(uint32_t pref, uint32_t value) {
  switch (pref) {
    case MAP_PREF_VIS_DEBUG:
      s_prefs.visDebug = value;
      break;
    case MAP_PREF_REFLECTIONS:
    case MAP_PREF_TERRAIN_QUALITY: {
      // The values come from stored preferences: one out of range is
      // refused, not asserted on.
      uint32_t term = pref == MAP_PREF_REFLECTIONS ? MAP_PREF_REFLECTIONS_TERM : MAP_PREF_TEX_QUALITY_TERM;
      // The term is the first invalid value: with a term of 4, values 0 to 3 would pass. A refused
      // value leaves the earlier setting in place.
      if (value >= term) {
        LogMsg(2, "MapSetPref: preference %u value %u out of range", pref, value);
        return;
      }
      (pref == MAP_PREF_REFLECTIONS ? s_prefs.reflections : s_prefs.texQuality) = value;
      TerrainSetPref(pref, value);
      break;
    }
    case MAP_PREF_NO_LOD: {
      bool on = value != 0;
      // Only a real change is applied. Setting 1, 1, 0 pushes +1 once and -1 once; without this
      // check the second 1 would leave the model settings pushed.
      if (on != s_prefs.highDetail) {
        s_prefs.highDetail = on;
        ApplyHighDetail(Current(), on);
      }
      break;
    }
    default:
      break;
  }
}

void MapApplyTerrainPrefs() {
  MapData* map = Current();
  if (map && map->terrain)
    TerrainApplyPrefs(map->terrain);
}

void MapSetTerrainBudget(uint32_t budget) {
  ASSERTMSG(budget < MAP_TERRAIN_BUDGETS, "budget < MAP_TERRAIN_BUDGETS");
  MapData* map = MapDataRequired("MapSetTerrainBudget");
  if (map && map->terrain)
    TerrainSetBudget(map->terrain, budget);
}

void MapSetTerrainUpdate(bool on) {
  MapData* map = MapDataRequired("MapSetTerrainUpdate");
  if (map && map->terrain)
    TerrainEnableUpdate(map->terrain, on);
}

void MapFlushTerrain() {
  MapData* map = MapDataRequired("MapFlushTerrain");
  if (map && map->terrain)
    TerrainFlush(map->terrain);
}

HGrTexture MapGetTerrainLight(uint32_t chunkX, uint32_t chunkY) {
  MapData* map = MapDataRequired("MapGetTerrainLight");
  // The terrain is asked by sample: the chunk's first one. Coordinates whose
  // samples pass 32 bits lie outside every terrain.
  if (!map || !map->terrain || chunkX >= (1u << 27) || chunkY >= (1u << 27))
    return nullptr;
  return TerrainGetChunkLight(map->terrain, 32 * chunkX, 32 * chunkY, nullptr);
}

// With no map or no path data there is nothing that could be out of step, so the answer is true.
bool MapPathIsInSync() {
  MapData* map = MapDataRequired("MapPathIsInSync");
  return !map || !map->path || PathIsInSync(map->path);
}

// Fetches the current map for functions that expect one to be open. It may still return null, so
// callers must check.
MapData* MapDataRequired(const char* what) {
  MapData* map = Current();
  if (!map) {
    // One flag serves all callers and is never reset, so only the first call without a map is
    // logged, under that caller's name. This keeps per-frame calls from flooding the log.
    static bool s_logged;
    if (!s_logged) {
      s_logged = true;
      LogMsg(2, "Map: %s without an open map", what);
    }
  }
  return map;
}
