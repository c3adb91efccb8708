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

// Declared here for callers; built with the world map core.
#include "base/rtl/math.h"
#include "engine/gr/gr.h"

uint32_t MapOpen(uint32_t mapFileId);
void     MapClose();
bool     MapIsCreated();
void     MapSetDebugFlag(uint32_t mapId);
void     MapGetRect(MathRect* out);
// One update from a camera; the vector the update gives back in *out.
void     MapUpdate(const GrPoint3& eye, const GrPoint3& target, const GrPoint3& vector, GrPoint3* out);
void     MapRenderReflection();
void     MapRender();
// The world map core's preferences.
enum : uint32_t { MAP_PREF_REFLECTIONS = 1, MAP_PREF_TERRAIN_QUALITY = 2, MAP_PREF_NO_LOD = 3 };
void     MapSetPref(uint32_t pref, uint32_t value);
uint32_t MapGetPref(uint32_t pref);
// Re-applies the terrain preferences.
void     MapApplyTerrainPrefs();
// The current map's start position and the point it faces.
void     MapGetMissionStart(GrPoint3* position, GrPoint3* facing);
// Renders the whole map from the camera into the texture (null: the back
// buffer).
void     MapRenderToTarget(const GrPoint3& eye, const GrPoint3& target, const GrPoint3& up, HGrTexture renderTarget);

// Declared here for callers; built with post-processing (the pregame scene).
void       PostProcResetEffects();
void       PostProcSetBloom(float level, bool smoothAdd);
void       PostProcUpdate(float seconds);
HGrTexture PostProcGetRenderTarget(uint32_t index);
void       PostProcRender(const HGrModel* scene, uint32_t sceneCount, const HGrModel* backdrop, uint32_t backdropCount,
                          uint32_t flag, uint32_t clearArgb);
