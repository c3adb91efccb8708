#pragma once
// The map's ambient sound sources (chunk kind 18): points with an inner, a
// middle and an outer radius, each naming an ambient and a music file, and a
// default pair that plays where no source reaches. Each frame the sources
// around the listener are weighed: up to four ambient files play at once,
// mixed by weight; one music source is chosen.

#include <cstdint>
#include <vector>

#include "base/rtl/math.h"
#include "engine/gr/gr.h"
#include "engine/sound/snd.h"

enum : uint32_t {
  MAP_SOUND_SIGNATURE  = 0x6D736E64,  // "dnsm"
  MAP_SOUND_VERSION    = 2,
  MAP_SOUND_SOURCE     = 24,  // bytes of a source record
  MAP_SOUND_NO_FILE    = 0xFFFF,
  MAP_SOUND_MAX_VOICES = 4,
  MAP_SOUND_LAYER_MUSIC   = 0,
  MAP_SOUND_LAYER_AMBIENT = 1,
};

struct MapSoundSource {
  const wchar_t* ambient = nullptr;  // shared names, or null
  const wchar_t* music   = nullptr;
  float          x = 0, y = 0;
  float          inner2 = 0, middle2 = 0, outer2 = 0;  // radii squared
};
struct MapSoundVoice {
  bool           failed = false;
  uint32_t       stamp  = 0;
  int32_t        key    = -1;  // source index, -1 the default file
  const wchar_t* file   = nullptr;
  HSound         sound  = nullptr;
  float          weight = 0;
};
struct MapSoundLayer {
  bool                       enabled = true;
  uint32_t                   stamp   = 0;
  std::vector<MapSoundVoice> voices;
};
struct MapSound {
  MapSoundSource              defaults;
  std::vector<MapSoundSource> sources;
  MapSoundLayer               layers[2];  // music, ambient
};

struct Environment;
// An empty set, both layers on.
MapSound* MapSoundCreate(const MathRect& mapRect, Environment* environment);
// The chunk's sources, file indexes into the dependency list (zero-terminated
// names ended by an empty one); null, logged, when the chunk is refused.
MapSound* MapSoundCreateFromData(uint32_t bytes, const void* data, const wchar_t* deps);
void      MapSoundDestroy(MapSound* sound);
// Once per frame with the listener (the camera target).
void      MapSoundUpdate(MapSound* sound, const GrPoint3& listener);
// Layer 0 music, 1 ambient. Switched off, a layer stops its voices with a
// 500 ms fade, forgets them and ignores updates.
void      MapSoundSetEnabled(MapSound* sound, uint32_t layer, bool on);

// Shared, reference-counted file names (case ignored); null stays null.
const wchar_t* MapSoundInternName(const wchar_t* name);
void           MapSoundReleaseName(const wchar_t* name);
uint32_t       MapSoundNameCount();
