// The agent view's preference switch and the decal list.
#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "engine/agent/agent.h"
#include "ov/agentview/avint.h"
#include "ov/agentview/avshadow.h"

namespace {

// Ages a list of map overlays and drives their visibility, alpha and scale from a small class
// table until their lifetime runs out. AvDecalAdd stores an overlay with a set of pending step
// bits; AvDecalUpdate adds the elapsed seconds and clears each bit when its step is finished. The
// list takes over the overlay, which is destroyed at the end of its life or by AvDecalShutdown.
// The shadow preference functions at the end only forward to the shadow quality and share no state
// with the decals.
struct DecalClass {
  float          show, lifetime, scaleStart, scaleEnd, fadeInStart, fadeInEnd, fadeOutStart, fadeOutEnd;
  float          startScale, endScale;
  uint8_t        maxAlpha;
  const wchar_t* texture;
  HGrTexture     handle;
};
// All times are ages in seconds: a decal of the first class fades in from 0 to 1, fades out from
// 160 to 180 and is destroyed after 180.
DecalClass s_decalClass[2] = {
    {0, 180, 0, 0, 0, 1, 160, 180, 1, 1, 255, nullptr, nullptr},
    {0, 30, 0, 0, 0, 0, 20, 30, 1, 1, 128, nullptr, nullptr},
};

enum : uint32_t { STEP_SHOW = 1, STEP_FADE_IN = 2, STEP_FADE_OUT = 4, STEP_SCALE = 8 };

struct Decal {
  uint32_t    decalClass;
  HMapOverlay overlay;
  float       age;
  uint32_t    steps;
};
CArray<Decal> s_decals;

uint8_t RoundAlpha(float v) { return (uint8_t)std::nearbyint(std::max(0.0f, std::min(255.0f, v))); }

}  // namespace

void AvDecalInit() {
  for (DecalClass& c : s_decalClass)
    if (c.texture)
      c.handle = GrTextureLoad(c.texture, 0);
}

void AvDecalShutdown() {
  for (Decal& d : s_decals)
    MapOverlayDestroy(d.overlay);
  s_decals.Clear();
  for (DecalClass& c : s_decalClass) {
    HandleRelease(c.handle);
    c.handle = nullptr;
  }
}

void AvDecalAdd(uint32_t decalClass, HMapOverlay overlay) {
  ASSERTMSG(decalClass < 2, "ptr->decalClass < arrsize(s_decalClass)");
  uint32_t steps = STEP_SHOW | STEP_FADE_OUT | STEP_SCALE;
  // A class with an empty fade-in span, such as the second, gets no fade-in step, so its alpha is
  // first set here when the fade-out begins.
  if (s_decalClass[decalClass].fadeInEnd > s_decalClass[decalClass].fadeInStart)
    steps |= STEP_FADE_IN;
  s_decals.Add({decalClass, overlay, 0, steps});
}

uint32_t AvDecalCount() { return s_decals.Count(); }

void AvDecalUpdate(float seconds) {
  bool removed = false;
  for (uint32_t i = 0; i < s_decals.Count();) {
    Decal& d = s_decals[i];
    ASSERTMSG(d.decalClass < 2, "ptr->decalClass < arrsize(s_decalClass)");
    const DecalClass& c = s_decalClass[d.decalClass];
    d.age += seconds;
    if (d.steps & STEP_SCALE) {
      // Testing the end first also covers an empty span: with start and end both 0 the division
      // below is not reached.
      if (d.age > c.scaleEnd) {
        MapOverlaySetScale(d.overlay, c.endScale);
        d.steps &= ~STEP_SCALE;
      } else if (d.age > c.scaleStart) {
        MapOverlaySetScale(d.overlay, c.startScale + (d.age - c.scaleStart) / (c.scaleEnd - c.scaleStart) *
                                                         (c.endScale - c.startScale));
      }
    }
    if (d.steps & STEP_FADE_IN) {
      if (d.age > c.fadeInEnd) {
        MapOverlaySetAlpha(d.overlay, c.maxAlpha);
        d.steps &= ~STEP_FADE_IN;
      } else if (d.age > c.fadeInStart) {
        MapOverlaySetAlpha(d.overlay,
                           RoundAlpha(c.maxAlpha * (d.age - c.fadeInStart) / (c.fadeInEnd - c.fadeInStart)));
      }
    }
    if (d.steps & STEP_FADE_OUT) {
      if (d.age > c.fadeOutEnd) {
        MapOverlayHide(d.overlay);
        d.steps &= ~STEP_FADE_OUT;
      } else if (d.age > c.fadeOutStart) {
        // For the second class at age 25 this gives 128 * (1 - 5 / 10) = 64.
        MapOverlaySetAlpha(d.overlay, RoundAlpha(c.maxAlpha * (1 - (d.age - c.fadeOutStart) /
                                                                        (c.fadeOutEnd - c.fadeOutStart))));
      }
    }
    // Showing comes after scale and alpha, so the overlay appears with this frame's values already
    // set.
    if ((d.steps & STEP_SHOW) && d.age > c.show) {
      MapOverlayShow(d.overlay);
      d.steps &= ~STEP_SHOW;
    }
    if (d.age > c.lifetime) {
      MapOverlayDestroy(d.overlay);
      // The reference d points into the array, so it must not be used after this removal.
      s_decals.RemoveUnordered(i);
      removed = true;
      continue;  // the moved decal is examined next
    }
    ++i;
  }
  if (removed)
    s_decals.Trim();
}


void AvSetShadowPref(uint32_t pref, uint32_t value) {
  ASSERTMSG(pref == 0, "No valid case for switch variable 'pref'");
  AvShadowSetQuality(value);
}

uint32_t AvGetShadowPref(uint32_t pref) {
  ASSERTMSG(pref == 0, "No valid case for switch variable 'pref'");
  return AvShadowGetQuality();
}
