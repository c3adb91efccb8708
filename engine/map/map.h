#pragma once
// The world map core's expanders of received files: what the download layer
// asks of it before a map or terrain texture is stored.

#include <cstdint>

#include "base/rtl/array.h"

// Expands a received map and writes its expanded stream into the archive
// itself; false on failure (the map is corrupt). buffer (or a scratch one)
// receives the expanded file; callback (or none) the progress.
typedef void (*MsProgressProc)(uint32_t zero, void* user, float value);
bool MapRebloat(uint32_t fileId, uint32_t bytes, const void* data, CArray<uint8_t>* buffer = nullptr,
                MsProgressProc callback = nullptr, void* user = nullptr);
// Converts a terrain texture (data beginning with "ATTX") into *out; its
// result is not relied on (an empty *out stores the data as received).
bool MapConvertTexture(uint32_t bytes, const void* data, CArray<uint8_t>* out);

// The map facade: the current map of the game context (property slot 5),
// opened, updated and drawn once a frame.
#include "base/rtl/math.h"
#include "engine/gr/gr.h"

// Opens the map file (an archive name); a map that cannot be loaded is
// replaced by an empty 6,144 x 6,144 map. The previous map is destroyed
// after the new one exists.
bool     MapOpen(const wchar_t* fileName, MsProgressProc callback, void* user);
void     MapClose();
bool     MapIsCreated();
// The mission id that path diagnostics print.
void     MapSetMissionId(uint32_t id);
uint32_t MapGetMissionId();
// Without an open map: an empty rect, a zero start, water level 0 (logged
// once).
void     MapGetRect(MathRect* out);
void     MapGetMissionStart(GrPoint3* position, GrPoint3* facing);
float    MapGetWaterLevel();
// The environment's water kind (0 without an environment): the agent views
// pick their splash and ripple models by it.
uint32_t MapEnvGetValue();

// One frame: the update from the camera (the unit view direction in
// *direction), the main pass into models (extra: the props' second array;
// clear and clearColor: whether and with what the caller clears) and the
// water-reflection pass with the caller's extra models.
void MapUpdate(float elapsed, const GrPoint3& eye, const GrPoint3& target, const GrPoint3& up, GrPoint3* direction);
void MapRender(float elapsed, CArray<HGrModel>* models, CArray<HGrModel>* extra, uint32_t* clear,
               uint32_t* clearColor);
void MapRenderReflection(float elapsed, uint32_t extraCount, const HGrModel* extra);
// Renders the whole map from the camera into the texture (null: through
// post-processing to the back buffer).
void MapRenderToTarget(const GrPoint3& eye, const GrPoint3& target, const GrPoint3& up, HGrTexture renderTarget);

void MapBeginCinematic();
void MapEndCinematic();
// Declared here for callers; built with the environment: fades the
// environment from one setting to another over the seconds.
void MapEnvFade(uint32_t from, uint32_t to, float seconds);

// The world map core's preferences (process-wide).
enum : uint32_t {
  MAP_PREF_VIS_DEBUG       = 0,  // the visibility developer view
  MAP_PREF_REFLECTIONS     = 1,  // 0..3
  MAP_PREF_TERRAIN_QUALITY = 2,  // 0..4
  MAP_PREF_NO_LOD          = 3,  // high detail
  MAP_PREF_REFLECTIONS_TERM  = 4,
  MAP_PREF_TEX_QUALITY_TERM  = 5,
  MAP_TERRAIN_BUDGETS        = 3,
};
void     MapSetPref(uint32_t pref, uint32_t value);
uint32_t MapGetPref(uint32_t pref);
// Re-applies the terrain preferences to the open map's terrain.
void     MapApplyTerrainPrefs();
void     MapSetTerrainBudget(uint32_t budget);
void     MapSetTerrainUpdate(bool on);
void     MapFlushTerrain();
// A new handle to the light texture of a terrain chunk, or none.
HGrTexture MapGetTerrainLight(uint32_t chunkX, uint32_t chunkY);
bool     MapPathIsInSync();

// Map overlays: decals over the ground of the current map, drawn in its
// main pass (engine/map/mapoverlay.h). Misuse is refused and logged; an
// overlay made without a map, or outliving its map, is never drawn.
struct HMapOverlayRec;
typedef HMapOverlayRec* HMapOverlay;
HMapOverlay MapOverlayCreate(float size, uint32_t layerCount, const HGrTexture* textures, const uint32_t* layerFlags);
HMapOverlay MapOverlayCreateRect(const MathRect& rect, uint32_t layerCount, const HGrTexture* textures,
                                 const uint32_t* layerFlags);
void        MapOverlayHide(HMapOverlay overlay);
void        MapOverlayShow(HMapOverlay overlay);
struct PathPoint;
struct MapOverlayParam {
  uint32_t layer, parameter;  // parameter < 7
  float    value;
};
void        MapOverlayDestroy(HMapOverlay overlay);
void        MapOverlaySetPosition(HMapOverlay overlay, const PathPoint& point, const GrPoint2& direction);
void        MapOverlaySetParam(HMapOverlay overlay, uint32_t count, const MapOverlayParam* params);
void        MapOverlaySetColor(HMapOverlay overlay, const uint8_t color[4]);  // blue, green, red, alpha
void        MapOverlaySetAlpha(HMapOverlay overlay, uint8_t alpha);
void        MapOverlaySetScale(HMapOverlay overlay, float scale);
// Reshape into a rectangle or a circle of the size (above 0); the layer's
// texture (a new reference each way).
void        MapOverlaySetRect(HMapOverlay overlay, const MathRect& rect);
void        MapOverlaySetRadius(HMapOverlay overlay, float size);
void        MapOverlaySetLayerTexture(HMapOverlay overlay, uint32_t layer, HGrTexture texture);
HGrTexture  MapOverlayGetLayer(HMapOverlay overlay, uint32_t layer);
// The cube texture of the map's sample nearest to a position (not a new
// reference); a new reference to the map's general cube map, or null
// (also without an open map).
HGrTextureCube MapGetNearestCubeMap(const GrPoint3& position);
HGrTextureCube MapGetCubeMap(uint32_t kind);

