#pragma once
// The effect floater: one image model whose opacity, position and scale
// follow three key-framed tracks, telling its parent 6 when they end; and
// the upkeep tool tip (the maintained skill, its target, a hint line).
#include <cstdint>

#include "engine/frame/frame.h"
#include "engine/gr/gr.h"

// Interpolation into a key: 1 linear, 2 cubic ease-in, 3 ease-out (cube
// root); anything else steps at the key's time.
enum : uint32_t {
  GM_TRACK_STEP     = 0,
  GM_TRACK_LINEAR   = 1,
  GM_TRACK_EASE_IN  = 2,
  GM_TRACK_EASE_OUT = 3,
  GM_FLOATER_NOTIFY_DONE = 6,
  GM_FLOATER_STYLE_RELATIVE = 0x1000,
};
// Key times are seconds after the previous key (the first's is taken as 0).
struct GmTrackKey {
  float    time;
  uint32_t type;
  float    value;
};
struct GmTrackPointKey {
  float    time;
  uint32_t type;
  float    x, y;
};
struct GmEffectFloaterCreate {
  HGrModel               model;  // the floater adds a reference
  float                  x0, y0, x1, y1;
  float                  width, height;
  const GmTrackKey*      alphaKeys;
  uint32_t               alphaCount;
  const GmTrackPointKey* positionKeys;
  uint32_t               positionCount;
  const GmTrackKey*      scaleKeys;
  uint32_t               scaleCount;
};
int GmEffectFloaterProc(const FrameMsgHdr* hdr, void* data, void* result);

// A track with absolute key times; at most GM_TRACK_KEYS_MAX keys are kept.
enum : uint32_t { GM_TRACK_KEYS_MAX = 16 };
struct GmTrack {
  uint32_t count = 0;
  float    times[GM_TRACK_KEYS_MAX];
  uint32_t types[GM_TRACK_KEYS_MAX];
  float    values[GM_TRACK_KEYS_MAX][2];
};
// Loads keys, turning their times into running sums (times that are no
// numbers or negative count as 0).
void  GmTrackLoad(GmTrack* track, const GmTrackKey* keys, uint32_t count);
void  GmTrackLoadPoints(GmTrack* track, const GmTrackPointKey* keys, uint32_t count);
float GmTrackDuration(const GmTrack& track);
// The value (component 0 or 1) at a time.
float GmTrackEvaluate(const GmTrack& track, float t, uint32_t component);

// The fly-in of the effects bars' icons (relative: the icon's centre).
// scaleRelative picks the scale track of an icon with style 0x1000.
void GmEffectFlyInTracks(bool scaleRelative, const GmTrackKey** alpha, uint32_t* alphaCount,
                         const GmTrackPointKey** position, uint32_t* positionCount, const GmTrackKey** scale,
                         uint32_t* scaleCount);

// The upkeep tool tip; create record GmUpkeepInfoCreate.
struct GmUpkeepInfoCreate {
  uint32_t buffId, skill, targetAgent;
};
enum : uint32_t { GM_UPKEEP_TEXT_NOT_CHARACTER = 704, GM_UPKEEP_TEXT_HINT = 1114 };
int GmUpkeepInfoProc(const FrameMsgHdr* hdr, void* data, void* result);
