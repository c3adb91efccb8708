// Map sounds each frame: the sources around the listener weighed into the
// ambient and music layers, and the layers switched on and off.
#include <algorithm>

#include "base/rtl/handle.h"
#include "engine/map/sound/mapsound.h"

namespace {

// Turns the listener's squared distance to each source into weights, and the weights into playing
// voices. An update advances both layers' stamps, adds the voices wanted this frame, then settles
// each layer: voices with an old stamp stop, new ones start and volumes are set. A voice is known
// by its source index, so it plays on while it keeps being added.
constexpr uint32_t kStopFadeMs = 1000, kOffFadeMs = 500;
constexpr uint32_t kAmbientFlags = 0, kMusicFlags = 3;

void Silence(MapSoundLayer* layer, uint32_t fadeMs) {
  for (MapSoundVoice& v : layer->voices)
    if (v.sound) {
      SndStop(v.sound, fadeMs);
      HandleClose(v.sound);
    }
  layer->voices.clear();
}

void Add(MapSoundLayer* layer, int32_t key, const wchar_t* file, float weight) {
  if (!layer->enabled)
    return;
  for (MapSoundVoice& v : layer->voices) {
    if (v.key != key)
      continue;
    if (v.stamp == layer->stamp) {
      v.weight += weight;
    } else {
      // The first add of a frame replaces the last frame's weight and leaves the sound playing.
      v.stamp  = layer->stamp;
      v.weight = weight;
    }
    return;
  }
  MapSoundVoice v;
  v.stamp  = layer->stamp;
  v.key    = key;
  v.file   = file;
  v.weight = weight;
  layer->voices.push_back(v);
}

void Resolve(MapSoundLayer* layer, uint32_t flags) {
  if (!layer->enabled)
    return;
  std::vector<MapSoundVoice>& voices = layer->voices;
  std::stable_sort(voices.begin(), voices.end(), [](const MapSoundVoice& a, const MapSoundVoice& b) {
    return a.stamp != b.stamp ? a.stamp < b.stamp : a.weight > b.weight;
  });
  float total = 0;
  for (size_t i = 0; i < voices.size();) {
    MapSoundVoice& v = voices[i];
    if (v.stamp != layer->stamp || i >= MAP_SOUND_MAX_VOICES) {
      if (v.sound) {
        SndStop(v.sound, kStopFadeMs);
        HandleClose(v.sound);
      }
      // The last voice fills the gap, so removing a stale voice at the front pulls the lightest
      // one forward into the first four places.
      v = voices.back();
      voices.pop_back();
      continue;  // the moved voice is examined next
    }
    total += v.weight;
    if (!v.sound && !v.failed) {
      v.sound = SndPlay(v.file, flags);
      // Remembered while the voice stays in the list; its weight still counts in the total.
      if (!v.sound)
        v.failed = true;
    }
    ++i;
  }
  // The floor of 1 keeps a lone weight of 0.25 as it is, while two weights of 1 become 0.5 each.
  total = std::max(total, 1.0f);
  for (MapSoundVoice& v : voices)
    if (v.sound)
      SndSetVolume(v.sound, v.weight / total);
}

}  // namespace

void MapSoundUpdate(MapSound* sound, const GrPoint3& listener) {
  if (!sound)
    return;
  MapSoundLayer& music   = sound->layers[MAP_SOUND_LAYER_MUSIC];
  MapSoundLayer& ambient = sound->layers[MAP_SOUND_LAYER_AMBIENT];
  ++music.stamp;
  ++ambient.stamp;
  float    sum       = 0;
  int32_t  candidate = -1;
  int      level     = 0;
  float    bestD     = 0;
  for (size_t i = 0; i < sound->sources.size(); ++i) {
    const MapSoundSource& s  = sound->sources[i];
    const float           dx = listener.x - s.x, dy = listener.y - s.y;
    const float           d  = dx * dx + dy * dy;
    // The negated test also rejects a NaN distance.
    if (!(d <= s.outer2))
      continue;
    // Inside the inner radius (equal radii included) the weight is 1.
    const float w = d <= s.inner2 ? 1.0f : (s.outer2 - d) / (s.outer2 - s.inner2);
    if (s.ambient) {
      Add(&ambient, (int32_t)i, s.ambient, w);
      sum += w;
    }
    if (s.music) {
      const int l = d <= s.inner2 ? 0 : d <= s.middle2 ? 1 : 2;
      // The ring counts before the distance: a source 50 away with inner radius 100 beats one 30
      // away with middle radius 20.
      if (candidate < 0 || l < level || (l == level && d <= bestD)) {
        candidate = (int32_t)i;
        level     = l;
        bestD     = d;
      }
    }
  }
  if (sum < 1 && sound->defaults.ambient)
    Add(&ambient, -1, sound->defaults.ambient, 1 - sum);
  if (candidate < 0) {
    if (sound->defaults.music)
      Add(&music, -1, sound->defaults.music, 1);
  } else {
    const MapSoundSource& s = sound->sources[(size_t)candidate];
    // The source's music has faded to 0 at the middle radius; from there only the default rises,
    // to 1 at the outer. Here middle2 < bestD <= outer2, so the divisor is above 0.
    if (bestD > s.middle2) {
      if (sound->defaults.music)
        Add(&music, -1, sound->defaults.music, (bestD - s.middle2) / (s.outer2 - s.middle2));
    } else {
      Add(&music, candidate, s.music, bestD <= s.inner2 ? 1.0f : (s.middle2 - bestD) / (s.middle2 - s.inner2));
    }
  }
  Resolve(&ambient, kAmbientFlags);
  Resolve(&music, kMusicFlags);
}

void MapSoundSetEnabled(MapSound* sound, uint32_t layer, bool on) {
  if (!sound || layer > MAP_SOUND_LAYER_AMBIENT)
    return;
  MapSoundLayer& l = sound->layers[layer];
  // The voices are forgotten, so after switching on again the next update starts them afresh.
  if (!on && l.enabled)
    Silence(&l, kOffFadeMs);
  l.enabled = on;
}
