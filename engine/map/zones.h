#pragma once
// The ground-cover zones' map chunk operations, as the map container calls
// them (built in engine/map/zones).

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/math.h"
#include "engine/gr/gr.h"

struct ZoneSet;
struct TrnTerrain;
struct Environment;
struct MapConvertState;

ZoneSet* ZonesCreate(const MathRect& mapRect, uint32_t flags);
ZoneSet* ZonesCreateFromData(const MathRect& mapRect, uint32_t flags, uint32_t dataLength, const void* data,
                             const wchar_t* deps);
// Appends the expanded chunk of a stripped one; the record gives the map's
// rectangle and flags.
bool     ZonesBloat(const MapConvertState* state, uint32_t stripDataLength, const void* stripData,
                    CArray<uint8_t>* buffer);
void     ZonesDestroy(ZoneSet* zones);
// The terrain that population queries; the container calls it after
// creating the terrain.
void     ZonesSetTerrain(ZoneSet* zones, TrnTerrain* terrain);
void     ZonesSetEnvironment(ZoneSet* zones, Environment* environment);
// The global detail factor: 1 or 2 (0 becomes 1, larger values 2, where the
// level windows still fit the visibility maps). Read when a zone map or a
// definition is made; initially 1.
void     ZonesSetDetail(uint32_t factor);

// An exported ground-cover prop: radius is its scale times the model's
// collision radius.
struct ZonePlacement {
  const wchar_t* model;
  GrPoint3       position, forward, up;
  float          radius, scale;
};
// Appends the exportable props of the whole map at levels minMipLevel..4,
// each once (model flag 0x2 and, when asked, zero radii left out); the
// level windows are as they were afterwards.
void ZonesGetPlacements(ZoneSet* zones, uint32_t minMipLevel, bool skipZeroRadius,
                        CArray<ZonePlacement>* placementArray);

// Per frame: the level windows follow the camera and the visible lists are
// rebuilt when the camera or the target moved.
void ZonesUpdate(ZoneSet* zones, const GrPoint3& eye, const GrPoint3& target);
// Appends the models of a pass (0 main, 1 water reflection): animated by
// dt, faded in the main pass; advances the sway phase by dt x swayRate.
void ZonesRender(ZoneSet* zones, uint32_t pass, float dt, float swayRate, uint32_t frame, CArray<HGrModel>* models);
// Occlusion fading off during cinematics.
void ZonesEnableOcclusion(ZoneSet* zones, bool enable);
// Accepted and ignored (logged once): ground cover fills its windows itself.
void ZonesSetStreaming(ZoneSet* zones, bool on);
