// The timer pie: a translucent dark overlay over the part of a clock face
// not yet elapsed, drawn as triangles of one dynaset with a material shared
// by every clock.
#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "engine/gr/gr.h"
#include "ov/ui/game/gmclock/gmclockint.h"
#include "ov/ui/game/gmwindows.h"

namespace {
constexpr uint32_t kVertexFormat = GR_FVF_POSITION | GR_FVF_DIFFUSE | GR_FVF_TEXCOORDS(1);
constexpr unsigned kSortKey = 6;
uint32_t           s_count;
HGrMaterial        s_material;

}  // namespace

namespace {
void Rebuild(GmClock* clock) {
  GmClockPoint   tri[GM_CLOCK_MAX_TRIANGLES][3];
  const uint32_t n = GmClockSectors(clock->rect, clock->elapsed, clock->total, tri);
  if (!clock->set)
    return;
  // With nothing left to cover the set empties, rather than keep the last
  // rebuilt triangles.
  GmClockVertex* v = static_cast<GmClockVertex*>(GrDynasetLockVertices(clock->set, 3 * n));
  for (uint32_t t = 0; v && t < n; ++t) {
    for (uint32_t k = 0; k < 3; ++k)
      v[3 * t + k] = {tri[t][k].x, tri[t][k].y, 0.0f, 0xFFFFFFFF, 0.5f, 0.5f};
  }
  const MathRect& r = clock->rect;
  GrDynasetUnlockVertices(clock->set, {r.x0, r.y0, 0}, {r.x1, r.y1, 0});
}
}  // namespace

uint32_t GmClockLiveCount() { return s_count; }

GmClock* GmClockCreate(uint32_t) {
  GmClock* clock = new GmClock;
  clock->set = GrDynasetCreate(kVertexFormat, 0);
  if (!s_count++) {
    const uint32_t argb = 0xA0000000;
    s_material = GrBuildSpriteColored(&argb, 0x3E0, 0);
  }
  return clock;
}

void GmClockDestroy(GmClock* clock) {
  if (!clock)
    return;
  ASSERTMSG(s_count, "s_count");
  if (clock->set)
    HandleRelease(clock->set);
  delete clock;
  if (!--s_count && s_material) {
    HandleRelease(s_material);
    s_material = nullptr;
  }
}

void GmClockSetTime(GmClock* clock, float elapsedSeconds, float seconds) {
  // Clamped rather than asserted: a late timer must not end the program.
  clock->total = seconds > 0.0f ? seconds : 0.0f;
  clock->elapsed = elapsedSeconds > clock->total ? clock->total : elapsedSeconds > 0.0f ? elapsedSeconds : 0.0f;
  Rebuild(clock);
}

bool GmClockAdvance(GmClock* clock, float seconds) {
  clock->elapsed = clock->elapsed + seconds < clock->total ? clock->elapsed + seconds : clock->total;
  Rebuild(clock);
  return clock->elapsed < clock->total;
}

HGrModel GmClockBuildModel(GmClock* clock, const MathRect& rect) {
  clock->rect = rect;
  Rebuild(clock);
  if (!clock->set || !s_material)
    return nullptr;
  const HGrGeoset geoset = reinterpret_cast<HGrGeoset>(clock->set);
  HGrModel        model = GrModelCreateSimple(1, &geoset, &s_material, nullptr, nullptr);
  if (!model)
    return nullptr;
  GrModelSetSortKey(model, kSortKey);
  GrTransformPush(GR_TRANSFORM_WORLD);
  GrTransformIdentity(GR_TRANSFORM_WORLD);
  GrModelSetTransform(model, 0);
  GrTransformPop(GR_TRANSFORM_WORLD, 1);
  return model;
}
