// Weapon streaks: a dynaset of segment slots per streak, filled along the
// curve through the trail samples and faded by the class's alpha decay.
#include "ov/agentview/avstreak.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "ov/agentview/avint.h"

namespace {

// Draws fading ribbons behind a model's two trail points. AvStreakCreate samples the points,
// builds a model over a dynaset and puts one handle in the module's list; AvStreakUpdateAll then
// drives the listed streaks. An update fades the existing segments, adds those now due and copies
// the vertices to the dynaset. That order matters, because Grow relies on the free slots and the
// last-segment index that Fade has just refreshed. A streak leaves the list once its segments have
// all faded, or when its trail points can't be read while it still grows.
struct StreakClass {
  // Segments made over the whole duration, not the number showing at once.
  uint32_t limit;
  float    lifetime;
  uint32_t file;  // 0: the solid colour
  int8_t   hue, saturation, value;
  uint8_t  alpha;
};
// Entry 0 keeps class numbers equal to indices; AvStreakCreate refuses it, and its zero lifetime
// would make the decay 0 / 0.
constexpr StreakClass kClasses[STREAK_CLASSES] = {
    {0, 0.0f, 0, 0, 0, 0, 0},           {128, 0.1f, 0, 0, -100, 100, 32},
    {128, 0.1f, 0, 0, -100, 100, 64},   {128, 0.3f, 0, 19, 0, -10, 128},
    {128, 0.3f, 0, 6, 50, 10, 128},     {128, 0.2f, 9192, 35, 10, 30, 192},
    {128, 0.2f, 9192, 0, 0, 0, 192},    {128, 0.2f, 85014, 91, 4, -7, 192},
    {128, 0.2f, 85014, 39, 98, 0, 192}, {128, 1.5f, 9192, -120, -120, -120, 200},
    {128, 0.5f, 0, 46, 20, 125, 100},   {128, 1.0f, 9192, -2, 120, 120, 128},
};
constexpr uint32_t SOLID_COLOUR = 0xFFC04040;
constexpr uint32_t VERTEX_FORMAT = 265;  // position, colour, one texture set
constexpr uint32_t SLOT_VERTICES = 6;

struct Streak : CHandleObject {
  const StreakClass*          cls      = nullptr;
  float                       age      = 0;
  float                       rate     = 0;  // segments a second
  float                       decay    = 0;  // alpha a second
  HModel                      source   = nullptr;
  HGrDynaset                  geometry = nullptr;
  HGrModel                    model    = nullptr;
  GrPoint3                    older[2]{}, previous[2]{};
  // Slot of the newest segment, whose new edge the next one joins; -1 when there is none or it has
  // faded.
  int32_t                     last    = -1;
  // Segments ever made, so it doesn't fall when slots fade or are reused; the target and the u
  // coordinate both depend on that.
  uint32_t                    created = 0;
  std::vector<AvStreakVertex> vertices;
  std::vector<uint32_t>       freeSlots;  // this streak's faded slots, collected each update
  GrPoint3                    min{INFINITY, INFINITY, INFINITY}, max{-INFINITY, -INFINITY, -INFINITY};

  ~Streak() override {
    HandleRelease(model);
    HandleRelease(geometry);
    HandleRelease(source);
  }
  uint32_t Slots() const { return (uint32_t)(vertices.size() / SLOT_VERTICES); }
  void     Widen(const GrPoint3& p) {
    min = {std::fmin(min.x, p.x), std::fmin(min.y, p.y), std::fmin(min.z, p.z)};
    max = {std::fmax(max.x, p.x), std::fmax(max.y, p.y), std::fmax(max.z, p.z)};
  }
};

// The module's list: one reference (handle) on each streak.
std::vector<HStreak> s_streaks;

Streak* Get(HStreak h) { return HandleGet<Streak>(h, 0); }

uint8_t Alpha(uint32_t argb) { return (uint8_t)(argb >> 24); }
uint32_t WithAlpha(uint32_t alpha) { return alpha << 24 | 0xFFFFFF; }

bool ReadTrail(HModel model, GrPoint3 out[2]) {
  // One sum covers the other four coordinates: an infinity or NaN in any term leaves it not
  // finite, opposite infinities giving NaN.
  return AvGetActionPoints(model, STREAK_TRAIL_KEY, 2, out) && std::isfinite(out[0].x) && std::isfinite(out[1].x) &&
         std::isfinite(out[0].y + out[0].z + out[1].y + out[1].z);
}

HGrMaterial Material(const StreakClass& c) {
  HGrTexture texture = nullptr;
  if (c.file) {
    wchar_t name[3];
    FileIdToName(c.file, name);
    texture = GrTextureLoad(name, 64);
  } else {
    texture = GrTextureCreateSolidColor(SOLID_COLOUR, 64);
  }
  if (!texture)
    return nullptr;
  // A negative hue is raised by 100, then scaled by about 2 pi / 100: 19 gives 1.19, while -2
  // becomes 98 and gives 6.16. Saturation and value are percentages around 1, so 10 gives 1.1.
  float hue = (float)(c.hue < 0 ? c.hue + 100 : c.hue) * 0.06283186f;
  GrTextureAdjustColor(texture, 0.0f, 1.0f, hue, 1.0f + c.saturation * 0.01f, 1.0f + c.value * 0.01f);
  const unsigned op       = 7;
  const uint32_t flags    = 66;
  HGrMaterial    material = GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, 194, 0);
  HandleRelease(texture);
  return material;
}

// Fades every slot; the faded ones are this update's free slots. False
// when nothing is left to show.
bool Fade(Streak* s, float seconds) {
  // A streak without segments has not begun to show, so it must not count as faded out.
  bool     alive = s->created == 0;
  // The drop is a whole number of alpha steps: class 5 loses 960 a second, so 10 ms takes
  // lround(9.6) = 10. The cap of 255 already clears any slot and keeps the conversion in range.
  uint32_t d     = (uint32_t)std::lround(std::fmin(seconds * s->decay, 255.0f));
  s->freeSlots.clear();
  for (uint32_t slot = 0; slot < s->Slots(); ++slot) {
    AvStreakVertex* v = &s->vertices[slot * SLOT_VERTICES];
    for (uint32_t i = 0; i < SLOT_VERTICES; ++i) {
      uint32_t a = Alpha(v[i].argb);
      v[i].argb  = WithAlpha(a > d ? a - d : 0);
    }
    // The new edge: the new tip (2) and the new base (5).
    if (!Alpha(v[2].argb) && !Alpha(v[5].argb)) {
      // Testing the new edge is enough: the old edge never starts brighter and loses the same
      // amount. A slot not taken this time stays at zero alpha and is listed again next update.
      s->freeSlots.push_back(slot);
      if (s->last == (int32_t)slot)
        s->last = -1;
    } else {
      alive = true;
    }
  }
  return alive;
}

// The weights sum to 1; t = 0 gives b and t = 1 gives c, while a only bends the path. At t = 0.5,
// w is 0.15625 and the weights are -0.09375, 0.6875 and 0.40625.
GrPoint3 Curve(const GrPoint3& a, const GrPoint3& b, const GrPoint3& c, float t) {
  float w = 0.75f * t * t - 0.25f * t * t * t;
  float ka = w - t / 2, kb = 1 - 2 * w, kc = w + t / 2;
  return {ka * a.x + kb * b.x + kc * c.x, ka * a.y + kb * b.y + kc * c.y, ka * a.z + kb * b.z + kc * c.z};
}

// Adds the segments up to the target; false when the trail points vanished.
bool Grow(Streak* s, uint32_t target) {
  GrPoint3 current[2];
  if (!ReadTrail(s->source, current))
    return false;
  // At least 1, since Update calls this only with created below the target; the division by n
  // needs that.
  uint32_t n = target - s->created;
  if (!s->created) {
    s->Widen(current[0]);
    s->Widen(current[1]);
  }
  for (uint32_t k = 1; k <= n; ++k) {
    float    t = (float)k / (float)n;
    GrPoint3 prev[2];
    uint32_t prevAlpha[2];
    if (s->last >= 0) {
      // The edge is copied out by value, as the resize below may move the vertices.
      const AvStreakVertex* l = &s->vertices[(uint32_t)s->last * SLOT_VERTICES];
      prev[0]      = {l[5].x, l[5].y, l[5].z};
      prev[1]      = {l[2].x, l[2].y, l[2].z};
      prevAlpha[0] = Alpha(l[5].argb);
      prevAlpha[1] = Alpha(l[2].argb);
    } else {
      prev[0] = s->previous[0];
      prev[1] = s->previous[1];
      prevAlpha[0] = prevAlpha[1] = s->cls->alpha;
    }
    GrPoint3 next[2];
    uint32_t nextAlpha[2];
    for (int e = 0; e < 2; ++e) {
      // The last segment takes the sample itself, so the ribbon ends exactly on the trail points.
      next[e] = t >= 1.0f ? current[e] : Curve(s->older[e], s->previous[e], current[e], t);
      // Alpha climbs from the joined edge's faded value to the class's, avoiding a jump between
      // updates: from 182 in class 5, two segments get 187 and 192.
      nextAlpha[e] =
          t >= 1.0f ? s->cls->alpha
                    : (uint32_t)std::lround((float)prevAlpha[e] + t * ((float)s->cls->alpha - (float)prevAlpha[e]));
      s->Widen(next[e]);
    }
    uint32_t slot;
    if (!s->freeSlots.empty()) {
      slot = s->freeSlots.back();
      s->freeSlots.pop_back();
    } else {
      slot = s->Slots();
      s->vertices.resize(s->vertices.size() + SLOT_VERTICES);
    }
    float           u0 = 0.1f * (float)s->created, u1 = u0 + 0.1f;
    AvStreakVertex* v  = &s->vertices[slot * SLOT_VERTICES];
    auto vertex = [](const GrPoint3& p, uint32_t alpha, float u, float vv) {
      return AvStreakVertex{p.x, p.y, p.z, WithAlpha(alpha), u, vv};
    };
    v[0] = vertex(prev[0], prevAlpha[0], u0, 0);
    v[1] = vertex(prev[1], prevAlpha[1], u0, 1);
    v[2] = vertex(next[1], nextAlpha[1], u1, 1);
    v[3] = v[0];
    v[4] = v[2];
    v[5] = vertex(next[0], nextAlpha[0], u1, 0);
    s->last = (int32_t)slot;
    ++s->created;
  }
  for (int e = 0; e < 2; ++e) {
    // Samples shift only when segments were added, so the curve runs through the poses of growing
    // updates, not of every frame.
    s->older[e]    = s->previous[e];
    s->previous[e] = current[e];
  }
  return true;
}

// One update; false when the streak has finished.
bool Update(Streak* s, float seconds) {
  bool alive = Fade(s, seconds);
  s->age += seconds;
  // Class 5 over 0.5 s makes 256 a second, so an age of 0.1 s gives floor(25.6) = 25.
  uint32_t target = (uint32_t)std::floor(std::fmin(s->age * s->rate, (float)s->cls->limit));
  if (s->created < target && !Grow(s, target))
    alive = false;
  if (s->geometry && s->Slots()) {
    // The whole array is sent each time, since fading rewrites every slot.
    void* v = GrDynasetLockVertices(s->geometry, (unsigned)s->vertices.size());
    if (v)
      std::memcpy(v, s->vertices.data(), s->vertices.size() * sizeof(AvStreakVertex));
    GrDynasetUnlockVertices(s->geometry, s->min, s->max);
  }
  return alive;
}

}  // namespace

HStreak AvStreakCreate(uint32_t streakClass, HModel model, float duration, uint32_t flags) {
  // The negated comparisons also refuse NaN, which fails both.
  if (streakClass == 0 || streakClass >= STREAK_CLASSES || !(duration > 0.0f) || !(duration < 60.0f)) {
    LogMsg(2, "Weapon streak: class %u for %g s refused", streakClass, (double)duration);
    return nullptr;
  }
  GrPoint3 trail[2];
  if (!model || !ReadTrail(model, trail))
    return nullptr;
  auto* s   = new Streak;
  HStreak h = HandleCreate(s, "HStreak", 0);
  s->cls    = &kClasses[streakClass];
  s->rate   = (float)s->cls->limit / duration;
  s->decay  = (float)s->cls->alpha / s->cls->lifetime;
  s->source = (HModel)HandleDuplicate(model);
  // With both samples equal, the first growth follows a straight line to the current points.
  for (int e = 0; e < 2; ++e)
    s->older[e] = s->previous[e] = trail[e];
  // If the geometry, material or model can't be made, the streak still ages and ends as usual but
  // is never listed for drawing.
  s->geometry          = GrDynasetCreate(VERTEX_FORMAT, 0);
  HGrMaterial material = s->geometry ? Material(*s->cls) : nullptr;
  if (material) {
    const HGrGeoset geoset = reinterpret_cast<HGrGeoset>(s->geometry);
    s->model               = GrModelCreateSimple(1, &geoset, &material, nullptr, nullptr);
    HandleRelease(material);
  }
  if (s->model) {
    // Trail points go into the vertices unchanged, so the model takes an identity transform; push
    // and pop preserve the caller's world transform.
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrModelSetTransform(s->model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    GrModelSetSortKey(s->model, 2);
  }
  // The list's reference; a caller that keeps the streak gets its own.
  s_streaks.push_back(h);
  return (flags & STREAK_FIRE_AND_FORGET) ? nullptr : HandleDuplicate(h);
}

void AvStreakAdd(uint32_t agent, uint32_t streakClass, float seconds) {
  AvAgentView* view = ManagerFindAgent(agent);
  if (view)
    AvStreakCreate(streakClass, view->Model(), seconds, STREAK_FIRE_AND_FORGET);
}

bool AvStreakUpdateAll(float seconds, CArray<HGrModel>* list) {
  if (!std::isfinite(seconds) || seconds < 0)
    seconds = 0;
  // The list may already hold other models; only those appended after this count get their
  // transforms captured below.
  uint32_t first = list ? list->Count() : 0;
  for (size_t i = 0; i < s_streaks.size();) {
    Streak* s = Get(s_streaks[i]);
    if (!Update(s, seconds)) {
      // Drops the list's handle only, so a kept streak survives but is no longer updated. The
      // erase moves the next streak to i, hence no increment.
      HandleClose(s_streaks[i]);
      s_streaks.erase(s_streaks.begin() + (ptrdiff_t)i);
      continue;
    }
    if (list && s->model)
      list->Add(s->model);
    ++i;
  }
  if (!list || list->Count() == first)
    return false;
  GrModelArrayCaptureTransforms(list->Count() - first, list->Ptr() + first);
  return true;
}

void AvStreakShutdown() {
  for (HStreak h : s_streaks)
    HandleClose(h);
  s_streaks.clear();
  s_streaks.shrink_to_fit();
}

uint32_t AvStreakCount() { return (uint32_t)s_streaks.size(); }

bool AvStreakGetInfo(uint32_t index, AvStreakInfo* out) {
  if (index >= s_streaks.size())
    return false;
  // The vertices are lent, not copied: an update that adds slots may move them, and they go with
  // the streak.
  const Streak* s = Get(s_streaks[index]);
  *out            = {s->vertices.data(), s->Slots(), s->created, (uint32_t)s->freeSlots.size()};
  return true;
}
