// Fuzz target: a map sound chunk over a fixed dependency list; a loaded set
// is updated around points taken from the data, with its layers switched.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/map/sound/mapsound.h"

namespace {
const wchar_t kDeps[] = L"wind.wav\0surf.wav\0birds.wav\0crickets.wav\0village.mp3\0battle.mp3\0ambient.wav\0"
                        L"theme.mp3\0";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20))
    return 0;
  MapSound* set = MapSoundCreateFromData((uint32_t)size, data, kDeps);
  if (!set)
    return 0;
  float p[2] = {0, 0};
  memcpy(p, data, size < sizeof p ? size : sizeof p);
  const GrPoint3 points[] = {{p[0], p[1], 0}, {0, 0, 0}, {NAN, 0, 0}, {1e30f, -1e30f, 0}};
  for (const GrPoint3& at : points) {
    MapSoundUpdate(set, at);
    for (const MapSoundLayer& l : set->layers)
      if (l.voices.size() > MAP_SOUND_MAX_VOICES)
        abort();
  }
  MapSoundSetEnabled(set, MAP_SOUND_LAYER_MUSIC, false);
  MapSoundUpdate(set, points[0]);
  MapSoundDestroy(set);
  if (MapSoundNameCount())
    abort();
  return 0;
}
