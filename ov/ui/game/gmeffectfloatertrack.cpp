// The effect floater's tracks.
#include <cmath>

#include "base/rtl/err.h"
#include "ov/ui/game/gmeffectfloater.h"

namespace {
// A step that is NaN, infinite or negative counts as 0, so the summed times in LoadKeys never
// fall. The search in GmTrackEvaluate needs them in rising order.
float KeyTime(float t) { return std::isfinite(t) && t > 0 ? t : 0; }

// Loads keys given as steps from the one before (at most the track's room);
// setValue fills a key's two components.
template <typename Key, typename SetValue>
void LoadKeys(GmTrack* track, const Key* keys, uint32_t count, SetValue setValue) {
  ASSERTMSG(keys && count, "track && keys");
  // Keys past the track's room are dropped, and the last one that fits then sets the duration.
  track->count = count < GM_TRACK_KEYS_MAX ? count : uint32_t(GM_TRACK_KEYS_MAX);
  float t = 0;
  for (uint32_t i = 0; i < track->count; ++i) {
    // The first key's own time is ignored, so a track starts at 0. Steps of 0, 0.2 and 0.3 give
    // the times 0, 0.2 and 0.5.
    if (i)
      t += KeyTime(keys[i].time);
    track->times[i] = t;
    track->types[i] = keys[i].type;
    setValue(track->values[i], keys[i]);
  }
}

const GmTrackKey      kAlpha[] = {{0, GM_TRACK_STEP, 0.0f}, {0.2f, GM_TRACK_EASE_OUT, 1.0f}};
const GmTrackPointKey kPosition[] = {{0, GM_TRACK_STEP, 0.5f, 0.5f}};
const GmTrackKey      kScaleRelative[] = {
    {0, GM_TRACK_STEP, 0.25f}, {0.2f, GM_TRACK_EASE_OUT, 1.6f}, {0.3f, GM_TRACK_EASE_IN, 1.0f}};
const GmTrackKey kScale[] = {{0, GM_TRACK_STEP, 0.25f}, {0.2f, GM_TRACK_EASE_OUT, 4.0f}, {0.3f, GM_TRACK_EASE_IN, 1.0f}};
}  // namespace

void GmTrackLoad(GmTrack* track, const GmTrackKey* keys, uint32_t count) {
  LoadKeys(track, keys, count, [](float* value, const GmTrackKey& key) { value[0] = value[1] = key.value; });
}

void GmTrackLoadPoints(GmTrack* track, const GmTrackPointKey* keys, uint32_t count) {
  LoadKeys(track, keys, count, [](float* value, const GmTrackPointKey& key) {
    value[0] = key.x;
    value[1] = key.y;
  });
}

float GmTrackDuration(const GmTrack& track) { return track.count ? track.times[track.count - 1] : 0; }

float GmTrackEvaluate(const GmTrack& track, float t, uint32_t component) {
  ASSERT(track.count && component < 2);
  // The first key later than t.
  uint32_t lo = 0, hi = track.count;
  // Binary search. Keys at exactly t count as passed, so of several keys at one time the last one
  // wins. A t past the end, or a NaN, leaves lo at count and gives the last value.
  while (lo < hi) {
    const uint32_t mid = (lo + hi) / 2;
    if (track.times[mid] > t)
      hi = mid;
    else
      lo = mid + 1;
  }
  if (lo == track.count)
    return track.values[track.count - 1][component];
  if (lo == 0)
    return track.values[0][component];
  const float a = track.values[lo - 1][component], b = track.values[lo][component];
  const float s = track.times[lo - 1], e = track.times[lo];
  const float u = e > s ? std::fmin(1.0f, std::fmax(0.0f, (t - s) / (e - s))) : 1.0f;
  // The later key's type shapes the way to it. In kScale at t = 0.1, lo is 1 and u is 0.5, so
  // EASE_OUT gives 0.25 + 3.75 * 0.794, about 3.23. A step holds the earlier value until its key's
  // time.
  switch (track.types[lo]) {
    case GM_TRACK_LINEAR:
      return a + (b - a) * u;
    case GM_TRACK_EASE_IN:
      return a + (b - a) * u * u * u;
    case GM_TRACK_EASE_OUT:
      return a + (b - a) * std::cbrt(u);
    default:
      return a;
  }
}

// Hands out pointers to the constant tables above, so the caller frees nothing. The counts are
// written by hand and must change with the tables.
void GmEffectFlyInTracks(bool scaleRelative, const GmTrackKey** alpha, uint32_t* alphaCount,
                         const GmTrackPointKey** position, uint32_t* positionCount, const GmTrackKey** scale,
                         uint32_t* scaleCount) {
  *alpha = kAlpha;
  *alphaCount = 2;
  *position = kPosition;
  *positionCount = 1;
  *scale = scaleRelative ? kScaleRelative : kScale;
  *scaleCount = 3;
}
