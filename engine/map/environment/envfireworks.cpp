// Fireworks: launchers of flashes and shells feeding four particle rows,
// each row written every frame into its dynamic geoset as camera-facing
// quads; the night settings while the display runs.
#include "engine/map/environment/envfireworks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/rand.h"
#include "engine/map/environment/env.h"

namespace {

// Runs one fireworks display per environment, from timers to vertices. EnvStartFireworks builds
// the display and swaps in the night settings, and EnvStopFireworks undoes both. In between,
// EnvFireworksUpdate launches objects when their timers run out, ages the existing particles, lets
// the objects emit new ones, and then rewrites the geosets that EnvFireworksRender hands out
// through one model. That order means a new particle is first drawn at age 0, and a light freed by
// an expired particle can be claimed again in the same update. A display has a single light,
// guarded by lightTaken, while the count of live objects is shared by all displays.
enum : uint32_t { KIND_FLASH = 0, KIND_RING = 1, KIND_SPHERE = 2 };

constexpr float kPi           = 3.14159265358979f;
constexpr float kRise         = 1.0f;
constexpr float kTrailPerRise = 40.0f;
constexpr float kLaunchRadius = 14036.0f;
constexpr float kLightStrength = 2.0f;
// Seconds per kind, as the ends of a range: a uniform draw of 0 gives the first number, and a draw
// near 1 approaches the second.
constexpr float kIntervals[ENV_FIREWORKS_KINDS][2] = {{5.0f, 1.0f}, {3.0f, 0.25f}, {3.0f, 0.5f}};
constexpr uint32_t kColorsA[6] = {0xFF10F7FF, 0xFF0096E9, 0xFF00D3FF, 0xFFEE4500, 0xFFC82900, 0xFFF79E00};
constexpr uint32_t kColorsB[6] = {0xFF21875A, 0xFF07FFE6, 0xFF4CC83F, 0xFF298906, 0xFF2CB983, 0xFFA36990};
constexpr unsigned kRowBlend[ENV_FIREWORKS_ROWS] = {4, 4, 7, 4};

uint32_t s_live;

// Written straight into locked vertex memory, so the field order and the 24 bytes must agree with
// ENV_FIREWORKS_VERTEX_FORMAT.
struct EnvFwVertex {
  float    x, y, z;
  uint32_t color;
  float    u, v;
};
static_assert(sizeof(EnvFwVertex) == 24, "EnvFwVertex");

GrPoint3 Add(const GrPoint3& a, const GrPoint3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
GrPoint3 Scale(const GrPoint3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float    Dot(const GrPoint3& a, const GrPoint3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
GrPoint3 Normalise(const GrPoint3& a) {
  const float l = std::sqrt(Dot(a, a));
  return l > 0 ? Scale(a, 1 / l) : GrPoint3{0, 0, -1};
}
void     ColorBytes(uint32_t argb, uint8_t out[4]) {
  out[0] = (uint8_t)argb, out[1] = (uint8_t)(argb >> 8), out[2] = (uint8_t)(argb >> 16), out[3] = (uint8_t)(argb >> 24);
}

int CRand() { return rand(); }

}  // namespace

// Read at each draw and shared by all displays, so a replacement takes effect at the next number.
// The order of draws decides which number lands where; reordering them changes the particles a
// given sequence produces.
float (*g_envFireworksUniform)() = RandGetFloat;
int (*g_envFireworksCRand)()     = CRand;

namespace {

float Uniform() { return g_envFireworksUniform(); }

// A point above a half circle: a lies in -pi..0, so y is never positive, and up is negative z. The
// height runs from sin(pi/16) to sin(2pi/5) of the radius, about 2,740 to 13,350. The radius
// applies to x and y alone, so the distance from the origin is larger still.
GrPoint3 LaunchPosition() {
  const float a = -kPi + Uniform() * kPi;
  const float b = kPi / 16 + Uniform() * (2 * kPi / 5 - kPi / 16);
  return {std::cos(a) * kLaunchRadius, std::sin(a) * kLaunchRadius, -std::sin(b) * kLaunchRadius};
}

// The C library's generator: each component in -1..1; a short one points up.
GrPoint3 RandomDirection() {
  // Three statements fix the draw order as x, y, z. The result is not of unit length; callers
  // normalise it.
  const float x = g_envFireworksCRand() * 2.0f / 32767 - 1;
  const float y = g_envFireworksCRand() * 2.0f / 32767 - 1;
  const float z = g_envFireworksCRand() * 2.0f / 32767 - 1;
  GrPoint3    d{x, y, z};
  return Dot(d, d) < 0.01f ? GrPoint3{0, 0, -1} : d;
}

void AddParticle(EnvFireworks* fw, uint32_t row, const GrPoint3& p, const GrPoint3& v, float life, float s0, float s1,
                 uint32_t argb, float fadeIn, float hold, bool light) {
  EnvParticle e{};
  e.position[0] = p.x, e.position[1] = p.y, e.position[2] = p.z;
  e.velocity[0] = v.x, e.velocity[1] = v.y, e.velocity[2] = v.z;
  e.lifetime = life, e.startSize = s0, e.endSize = s1;
  ColorBytes(argb, e.color);
  e.fadeIn = fadeIn, e.hold = hold;
  // The first particle to ask while the light is free gets it. Later ones are still added, but
  // without the light, until FreeLight clears the flag.
  if (light && !fw->lightTaken) {
    e.light        = 1;
    fw->lightTaken = true;
  }
  fw->rows[row].push_back(e);
}

// Through a pointer: GCC made a conditional of the two arrays an
// uninitialised temporary, skipping the draw (colour 0 every time).
uint32_t BurstColor(const EnvFireworks* fw) {
  const uint32_t* table = fw->colorChoice ? kColorsB : kColorsA;
  return table[g_envFireworksCRand() % 6];
}

// One draw s sets both the speed and the size of the opening flash: s = 0.5 gives 1850 and an end
// size of 5750. The colour is drawn once, so the whole ring shares it.
void RingBurst(EnvFireworks* fw, const GrPoint3& at) {
  const float    s     = Uniform();
  const float    speed = 1200 + s * 1300;
  const GrPoint3 axis  = Normalise(RandomDirection());
  // The fade-in is drawn before the hold: as arguments of one call their
  // order would be the compiler's.
  const float fadeIn = 0.05f + Uniform() * (0.15f - 0.05f);
  const float hold   = Uniform() * 0.6f;
  AddParticle(fw, 0, at, {}, 0.6f, 250, 4000 + s * 3500, 0xFFFFFFFF, fadeIn, hold, false);
  const uint32_t c = BurstColor(fw);
  for (int i = 0; i < 60; ++i) {
    GrPoint3 d = Normalise(RandomDirection());
    // A direction within about 18 degrees of the axis leaves little after the projection below, so
    // it is drawn once more; the second draw is taken as it comes.
    if (Dot(axis, d) >= 0.95f)
      d = Normalise(RandomDirection());
    // Removing the part along the axis puts the spark in the ring's plane, and normalising gives
    // all sparks one speed. With axis (0,0,1), d = (0.6,0,0.8) becomes (0.6,0,0), then (1,0,0)
    // times speed.
    const GrPoint3 v    = Scale(Normalise(Add(d, Scale(axis, -Dot(axis, d)))), speed);
    // The last of the 60 stays at the centre with size 0: it shows nothing but asks for the light,
    // whose direction then holds still while the other 59 fly.
    const bool     last = i == 59;
    AddParticle(fw, 0, at, last ? GrPoint3{} : v, 2.0f, last ? 0 : 100, last ? 0 : 500, c, 0.1f, 0.3f, last);
  }
}

void SphereBurst(EnvFireworks* fw, const GrPoint3& at) {
  const uint32_t c = BurstColor(fw);
  for (int i = 0; i < 100; ++i) {
    const bool last = i == 99;
    // The last particle is the motionless light carrier, as in the ring. It draws no direction, so
    // a sphere takes 99 directions, not 100.
    AddParticle(fw, 1, at, last ? GrPoint3{} : Scale(Normalise(RandomDirection()), 2000), 2.0f, last ? 0 : 100,
                last ? 0 : 1000, c, 0.1f, 0.3f, last);
  }
}

// Counts the object in s_live, so each one must end in Destroy. A flash draws no position here;
// UpdateObject draws it when the flash goes off.
EnvFireworksObject* Launch(uint32_t kind) {
  auto* o = new EnvFireworksObject;
  ++s_live;
  o->kind = kind;
  if (kind != KIND_FLASH) {
    o->burst = LaunchPosition();
    o->start = {o->burst.x, o->burst.y, 0};
  }
  return o;
}

void Destroy(EnvFireworksObject* o) {
  --s_live;
  delete o;
}

// Whether the object lives on.
bool UpdateObject(EnvFireworks* fw, EnvFireworksObject* o, float t) {
  // A flash exists only to emit this one particle, and is destroyed in the update that first
  // reaches it.
  if (o->kind == KIND_FLASH) {
    AddParticle(fw, 0, LaunchPosition(), {}, 0.6f, 250, 5000, 0xFFFFFFFF, 0.1f, 0, true);
    return false;
  }
  o->age += t;
  // Capped at 1 so that a long step cannot carry the shell past its burst point.
  const float    k = std::min(o->age / kRise, 1.0f);
  const GrPoint3 p = Add(o->start, Scale(Add(o->burst, Scale(o->start, -1)), k));
  o->trailTimer += t;
  // One trail particle each 0.025 s at best. The timer restarts from 0 and drops the excess, so a
  // step of 0.1 s leaves one particle, not four.
  if (o->trailTimer > kRise / kTrailPerRise) {
    o->trailTimer = 0;
    AddParticle(fw, 2, p, {}, 2.0f, 100, 2000, 0x30FFFFFF, 0.1f, 0.4f, false);
  }
  if (o->age > kRise) {
    if (o->kind == KIND_RING)
      RingBurst(fw, o->burst);
    else
      SphereBurst(fw, o->burst);
  }
  return o->age < kRise;
}

void FreeLight(EnvFireworks* fw) {
  const uint8_t black[3] = {0, 0, 0};
  GrLightSetAmbient(fw->light, black, 0);
  fw->lightTaken = false;
}

void FillRow(EnvFireworks* fw, uint32_t row, const GrPoint3& r, const GrPoint3& u) {
  std::vector<EnvParticle>& particles = fw->rows[row];
  // Indices are 16 bits wide, so a row draws at most 16,384 quads; the last one uses vertices
  // 65,532 to 65,535.
  const uint32_t            n         = (uint32_t)std::min<size_t>(particles.size(), 65536 / 4);
  HGrDynaset                set       = fw->geosets[row];
  if (!set)
    return;
  // Without this, the quads of the previous frame would stay in the geoset once the row has
  // emptied.
  if (!n) {
    GrDynasetSetIndices(set, 0, nullptr);
    return;
  }
  auto* v = static_cast<EnvFwVertex*>(GrDynasetLockVertices(set, 4 * n));
  if (!v)
    return;
  for (uint32_t i = 0; i < n; ++i) {
    EnvParticle&   e = particles[i];
    const float    J = std::clamp(e.lifetime > 0 ? e.age / e.lifetime : 1.0f, 0.0f, 1.0f);
    const float    S = e.startSize + J * (e.endSize - e.startSize);
    float          F;
    // fadeIn and hold are fractions of the lifetime, not seconds. A fadeIn of 0 skips this branch
    // and its division.
    if (e.fadeIn != 0 && J < e.fadeIn) {
      F = J / e.fadeIn;
    } else {
      const float a = e.fadeIn + e.hold;
      // Full until a, then linear down to 0 at the end of life. With fadeIn 0.1 and hold 0.3, J =
      // 0.7 gives 1 - 0.3 / 0.6 = 0.5. The test a < 1 keeps the divisor from being 0.
      F             = J < a ? 1.0f : a < 1 ? 1 - (J - a) / (1 - a) : 0.0f;
    }
    // Integer arithmetic that rounds down: a trail's alpha of 48 at F = 0.5 gives 48 * 127 / 255 =
    // 23.
    const uint32_t alpha = (uint32_t)(e.color[3] * (uint32_t)std::floor(F * 255) / 255);
    const uint32_t color = alpha << 24 | (uint32_t)e.color[2] << 16 | (uint32_t)e.color[1] << 8 | e.color[0];
    const GrPoint3 p{e.position[0], e.position[1], e.position[2]};
    // The axes come in at half length, so S is the full side of the quad: size 100 reaches 50 each
    // way. The corners run round the edge, matching uv and the index pattern below.
    const GrPoint3 corners[4] = {Add(p, Scale(Add(u, Scale(r, -1)), S)), Add(p, Scale(Add(u, r), S)),
                                 Add(p, Scale(Add(r, Scale(u, -1)), S)), Add(p, Scale(Add(r, u), -S))};
    const float    uv[4][2]   = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; ++k)
      v[4 * i + k] = EnvFwVertex{corners[k].x, corners[k].y, corners[k].z, color, uv[k][0], uv[k][1]};
    if (e.light) {
      // Shines from the particle towards the origin and fades with F. The quad's size plays no
      // part, so a carrier of size 0 lights the scene too.
      GrLightSetDirection(fw->light, Normalise(Scale(p, -1)), false);
      GrLightSetAmbient(fw->light, e.color, kLightStrength * F);
    }
  }
  // Each row's own box, of the corners written.
  GrPoint3 lo{v[0].x, v[0].y, v[0].z}, hi = lo;
  // Needs the vertices still locked, and n of at least 1 for the starting corner, which the early
  // return above ensures.
  for (uint32_t k = 1; k < 4 * n; ++k) {
    lo = {std::min(lo.x, v[k].x), std::min(lo.y, v[k].y), std::min(lo.z, v[k].z)};
    hi = {std::max(hi.x, v[k].x), std::max(hi.y, v[k].y), std::max(hi.z, v[k].z)};
  }
  fw->boxMin[row] = lo;
  fw->boxMax[row] = hi;
  GrDynasetUnlockVertices(set, lo, hi);
  uint16_t* idx = GrDynasetLockIndices(set, 6 * n);
  if (idx) {
    for (uint32_t i = 0; i < n; ++i) {
      const uint16_t b = (uint16_t)(4 * i);
      const uint16_t q[6] = {b, (uint16_t)(b + 1), (uint16_t)(b + 3), (uint16_t)(b + 3), (uint16_t)(b + 1),
                             (uint16_t)(b + 2)};
      std::copy(q, q + 6, idx + 6 * i);
    }
  }
  GrDynasetUnlock(set);
}

void DestroyDisplay(EnvFireworks* fw) {
  // Through Destroy rather than a plain delete, to keep s_live right for the limit the other
  // displays share.
  for (EnvFireworksObject* o : fw->objects)
    Destroy(o);
  HandleRelease(fw->model);
  for (HGrDynaset& g : fw->geosets)
    HandleRelease(g);
  HandleRelease(fw->light);
  if (fw->sound)
    HandleClose(fw->sound);
  delete fw;
}

EnvFireworks* CreateDisplay(const wchar_t* const textures[ENV_FIREWORKS_ROWS], const wchar_t* sound,
                            uint32_t colorChoice) {
  auto* fw        = new EnvFireworks;
  fw->colorChoice = colorChoice;
  HGrMaterial materials[ENV_FIREWORKS_ROWS] = {};
  for (uint32_t i = 0; i < ENV_FIREWORKS_ROWS; ++i) {
    fw->geosets[i]         = GrDynasetCreate(ENV_FIREWORKS_VERTEX_FORMAT, 0);
    HGrTexture     texture = textures[i] && textures[i][0] ? GrTextureLoad(textures[i], 0) : nullptr;
    // A row without a texture (no name given, or one that cannot be loaded)
    // draws plain white sparks: a material needs its texture.
    if (!texture)
      texture = GrTextureCreateColor(0xFFFFFFFF);
    const unsigned blend   = kRowBlend[i];
    const uint32_t op      = 0x1E2;
    materials[i] = GrMaterialCreate(1, &texture, &blend, &op, nullptr, nullptr, 0x1C0, blend == 7 ? 9 : 10);
    HandleRelease(texture);
  }
  const uint8_t black[3] = {0, 0, 0};
  fw->light              = GrLightCreate(GR_LIGHT_DIRECTIONAL, black, 0);
  GrLightSetAmbient(fw->light, black, 0);
  GrLightSetDirection(fw->light, GrPoint3{0, 0, 1}, false);
  // All or nothing: one missing geoset or material leaves the display without a model. It still
  // updates and plays its sound, but EnvFireworksRender adds nothing.
  bool geometry = true;
  for (uint32_t i = 0; i < ENV_FIREWORKS_ROWS; ++i)
    geometry = geometry && fw->geosets[i] && materials[i];
  if (geometry) {
    fw->model = GrModelCreateSimple(ENV_FIREWORKS_ROWS, fw->geosets, materials, nullptr, nullptr);
    if (fw->model) {
      // Particle positions go into the vertices as they are, so the model takes an identity
      // transform; push and pop leave the caller's world transform untouched.
      GrTransformPush(GR_TRANSFORM_WORLD);
      GrTransformIdentity(GR_TRANSFORM_WORLD);
      GrModelSetTransform(fw->model, 0);
      GrTransformPop(GR_TRANSFORM_WORLD, 1);
    }
  }
  for (HGrMaterial m : materials)
    HandleRelease(m);
  if (sound)
    fw->sound = SndPlay(sound, 1);
  return fw;
}

}  // namespace

uint32_t EnvFireworksLiveObjects() { return s_live; }

void EnvStartFireworks(Environment* env, const wchar_t* texture0, const wchar_t* texture1, const wchar_t* texture2,
                       const wchar_t* texture3, const wchar_t* ramp, const wchar_t* sound, uint32_t colorChoice) {
  if (!env || env->fireworks)
    return;
  const wchar_t* const textures[ENV_FIREWORKS_ROWS] = {texture0, texture1, texture2, texture3};
  env->fireworks                                    = CreateDisplay(textures, sound, colorChoice);
  env->savedGlobal                                  = env->envGlobal.settings;
  // The saved copy needs its own hold on the names, because the night settings release the cloud
  // names below.
  EnvInternNames(&env->savedGlobal);
  EnvSettings& g = env->envGlobal.settings;
  g.ambientIntensity = 0.2f;
  g.sunIntensity     = 0.896094f;
  g.sunSize          = 0;
  const uint8_t ambient[3] = {118, 116, 105}, sun[3] = {255, 127, 118};
  std::copy(ambient, ambient + 3, g.ambientColor);
  std::copy(sun, sun + 3, g.sunColor);
  g.skyC = 1.0f;
  g.hazeColor[0] = g.hazeColor[1] = g.hazeColor[2] = 0;
  g.bloom = 0.6f;
  EnvReleaseName(g.skyCloud1);
  EnvReleaseName(g.skyCloud2);
  g.skyCloud1 = g.skyCloud2 = nullptr;
  EnvSkyInvalidate(&env->sky);
  if (ramp && env->sky.placeholder) {
    EnvName name = EnvInternName(ramp);
    EnvSkyPreloadRamp(&env->sky, name);
    EnvReleaseName(name);
  }
}

void EnvStopFireworks(Environment* env) {
  if (!env)
    return;
  if (env->fireworks) {
    DestroyDisplay(env->fireworks);
    env->fireworks = nullptr;
    // The names of the night settings go first, while they can still be reached; the next line
    // overwrites them. Changes made to the global settings during the display are lost with them.
    EnvReleaseNames(&env->envGlobal.settings);
    env->envGlobal.settings = env->savedGlobal;
    // Cleared without releasing: the names now belong to the live settings again, and a release
    // here would drop them twice.
    env->savedGlobal        = EnvSettings{};
  }
  EnvSkyInvalidate(&env->sky);
}

void EnvFireworksUpdate(EnvFireworks* fw, float t, const GrPoint3& view) {
  // Written as !(t >= 0) so that NaN is refused along with negative steps; a NaN would stick in
  // the timers and ages. A step of 0 passes.
  if (!fw || !(t >= 0) || !std::isfinite(t))
    return;
  // 1. Launchers.
  for (uint32_t k = 0; k < ENV_FIREWORKS_KINDS; ++k) {
    // Timers start at 0, so the first update launches one of each kind.
    fw->timers[k] -= t;
    if (fw->timers[k] > 0)
      continue;
    const float interval = kIntervals[k][0] + (kIntervals[k][1] - kIntervals[k][0]) * Uniform();
    // A second draw scales the interval: for a flash, two draws of 0.5 give 3 s and then 1.5 s.
    // The overshoot is dropped, so a long step launches at most one of each kind.
    fw->timers[k]        = Uniform() * interval;
    EnvFireworksObject* o = Launch(k);
    // Launch has already counted o, so at most 19 objects stay alive. A refused one has still used
    // its random numbers and reset its timer.
    if (s_live < ENV_FIREWORKS_MAX_LIVE)
      fw->objects.push_back(o);
    else
      Destroy(o);
  }
  // 2. Billboard axes.
  const GrPoint3 R = Normalise(GrPoint3{view.y, -view.x, 0});
  // The cross product of view and R, as long as view itself, so view should be a unit vector for
  // square quads. View (0,1,0) gives R (1,0,0) and U (0,0,-1), which is up.
  const GrPoint3 U{view.y * R.z - view.z * R.y, view.z * R.x - view.x * R.z, view.x * R.y - view.y * R.x};
  const GrPoint3 r = Scale(R, 0.5f), u = Scale(U, 0.5f);
  // 3. Physics, last particle first.
  for (uint32_t row = 0; row < ENV_FIREWORKS_ROWS; ++row) {
    std::vector<EnvParticle>& ps = fw->rows[row];
    // Running backwards makes the removal below work: the particle moved into the gap comes from
    // the end and has already been advanced in this update. The order within a row is not kept.
    for (size_t i = ps.size(); i-- > 0;) {
      EnvParticle& e = ps[i];
      e.age += t;
      if (e.age > e.lifetime) {
        // Must come before the overwrite below, which loses the light flag.
        if (e.light)
          FreeLight(fw);
        e = ps.back();
        ps.pop_back();
        continue;
      }
      for (int c = 0; c < 3; ++c) {
        const float h = t * e.acceleration[c];
        // Half of the velocity change is added before the velocity itself moves on, which is exact
        // for constant acceleration whatever the step.
        e.position[c] += t * (e.velocity[c] + 0.5f * h);
        e.velocity[c] += h;
      }
    }
  }
  // 4. Launched objects, in list order.
  for (size_t i = 0; i < fw->objects.size();) {
    if (UpdateObject(fw, fw->objects[i], t)) {
      ++i;
    } else {
      Destroy(fw->objects[i]);
      // Erasing shifts the next object into place i, hence no increment here. It also keeps launch
      // order, which decides who draws random numbers and asks for the light first.
      fw->objects.erase(fw->objects.begin() + (ptrdiff_t)i);
    }
  }
  // 5. Geometry.
  for (uint32_t row = 0; row < ENV_FIREWORKS_ROWS; ++row)
    FillRow(fw, row, r, u);
}

void EnvFireworksRender(EnvFireworks* fw, CArray<HGrModel>* models) {
  if (fw && fw->model)
    models->Add(fw->model);
}
