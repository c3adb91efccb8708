// The environment's life: built-in defaults or the map's chunk, the
// initialisation both share, destruction, and the zone weight.
#include <cmath>
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/map/environment/env.h"
#include "engine/map/environment/envfireworks.h"
#include "engine/map/map.h"
#include "engine/services/postproc/postproc.h"

namespace {

// Module-wide: the haze distance scale the map sets from its detail
// preference.
float s_hazeScale = 1.0f;

// Fields not listed here keep what value-initialisation gives them.
EnvSettings MakeDefaults() {
  EnvSettings s{};
  // All bits set marks the record as supplying every group of settings; ReadGlobal stores the same
  // value for a global record read from a chunk.
  s.flags            = 0xFFFFFFFF;
  s.cloudOpacity     = 1.0f;
  s.cloudAltitude    = 1600.0f;
  s.cloudTexScale    = 4.0f;
  s.cloudWindScroll  = 0.5f;
  s.saturation       = 1.0f;
  s.hazeNear         = 5000.0f;
  s.hazeFar          = 15000.0f;
  s.rangeStart       = -1000.0f;
  s.rangeEnd         = -1000.0f;
  s.ambientIntensity = 0.7f;
  s.sunIntensity     = 0.8f;
  // A quarter of pi in radians, the angle a chunk would store as byte 32 (32 * 2pi / 256).
  s.sunAngle         = 0.78539816f;
  s.skyA             = 1.0f;
  return s;
}

// Packs the bytes with c[0] lowest under an opaque top byte: {0x10, 0x20, 0x30} gives 0xFF302010.
uint32_t HazeWord(const uint8_t c[3]) {
  return 0xFF000000u | (uint32_t)c[2] << 16 | (uint32_t)c[1] << 8 | c[0];
}

}  // namespace

// Built on the first call and alive until the program ends, so callers may keep the reference.
const EnvSettings& EnvDefaults() {
  static const EnvSettings s = MakeDefaults();
  return s;
}

// The comparison is written so that a NaN also ends as 0.1. Initialise copies the stored value
// into the environment it sets up, so a later store does not by itself change that environment's
// copy.
void EnvStoreHazeScale(float scale) { s_hazeScale = scale > 0.1f ? scale : 0.1f; }
float EnvGetHazeScale() { return s_hazeScale; }

// The scale moves the far distance only: the defaults with scale 0.5 give haze from 5000 to 7500.
void EnvSetDeviceHaze(const EnvSettings& s, float scale) {
  // Without a device (a map opened by a tool or a test) there is no haze.
  if (GrDeviceIsCreated())
    GrDeviceSetHaze(nullptr, HazeWord(s.hazeColor), s.hazeNear, s.hazeFar * scale);
}

// The settings hold the range with the opposite sign to the device's, so the default -1000 is
// passed as 1000.
void EnvSetDeviceRange(const EnvSettings& s) {
  if (GrDeviceIsCreated())
    GrDeviceSetFadeRange(nullptr, -s.rangeStart, -s.rangeEnd);
}

// Components at or below -0.5 become 0, while the upper bound is asserted rather than clamped. The
// messages follow the component order blue, green, red, alpha.
void EnvColorToBytes(const float* color, uint32_t count, uint8_t* out) {
  static const char* const kMessages[] = {"color.b < 255.5", "color.g < 255.5", "color.r < 255.5", "color.a < 255.5"};
  ASSERT(count <= 4);
  for (uint32_t i = 0; i < count; ++i) {
    ASSERTMSG(color[i] < 255.5f, kMessages[i]);
    out[i] = (uint8_t)MathFloatToFixed22(color[i] > -0.5f ? color[i] : 0.0f);
  }
}

// Returns false outside the zone and then leaves the weight unwritten. Distances stay squared: a
// circular zone with radii 1000 and 2000 gives a point 1500 from its centre (4 - 2.25) / (4 - 1),
// about 0.58. In a polygon, innerSq is instead the squared width of a band along the edges: with
// width 100, a point 50 inside gets 0.25.
bool EnvZoneWeight(const EnvRecord& zone, float px, float py, float* weight) {
  const EnvSettings& s = zone.settings;
  if (zone.polygonCount) {
    // Winding number about the closed polygon, and the nearest edge.
    int   winding = 0;
    float best    = INFINITY;
    for (uint32_t i = 0; i < zone.polygonCount; ++i) {
      const EnvPoint& a = zone.polygon[i];
      const EnvPoint& b = zone.polygon[i + 1 < zone.polygonCount ? i + 1 : 0];
      const float     cross = (b.x - a.x) * (py - a.y) - (px - a.x) * (b.y - a.y);
      // Each edge owns its lower end but not its upper one, so a vertex level with the point is
      // not counted twice and a horizontal edge counts for neither direction.
      if (a.y <= py) {
        if (b.y > py && cross > 0)
          ++winding;
      } else if (b.y <= py && cross < 0) {
        --winding;
      }
      const float ex = b.x - a.x, ey = b.y - a.y;
      const float len = ex * ex + ey * ey;
      // The nearest point of the edge, as a fraction clamped to its ends. Two equal neighbouring
      // vertices give length 0; t then stays 0 and the distance is taken to that vertex.
      float       t   = len > 0 ? ((px - a.x) * ex + (py - a.y) * ey) / len : 0.0f;
      t               = t < 0 ? 0 : (t > 1 ? 1 : t);
      const float dx = a.x + t * ex - px, dy = a.y + t * ey - py;
      const float d2 = dx * dx + dy * dy;
      if (d2 < best)
        best = d2;
    }
    // Testing for nonzero accepts polygons wound either way.
    if (!winding)
      return false;
    float w = s.innerSq != 0 ? best / s.innerSq : 1.0f;
    *weight = w < 1 ? w : 1.0f;
  } else {
    const float dx = px - s.x, dy = py - s.y;
    const float d2 = dx * dx + dy * dy;
    if (s.outerSq < d2)
      return false;
    // d2 = inner = outer: the zone is a hard edge, full weight.
    if (d2 < s.innerSq || s.outerSq == s.innerSq)
      *weight = 1.0f;
    else
      *weight = (s.outerSq - d2) / (s.outerSq - s.innerSq);
  }
  // A NaN position fails every comparison in the circular branch and arrives here as a NaN weight.
  if (std::isnan(*weight))
    *weight = 1.0f;
  return true;
}

namespace {

// Expects the global record and the zones to be filled already, since the lights, partition, water
// and device values are all derived from them.
void Initialise(Environment* env, const MathRect& rect, TrnTerrain* terrain, MapWater* water) {
  const EnvSettings& g = env->envGlobal.settings;
  env->rect            = rect;
  env->windDirection   = {1, 0, 0};
  env->reflectionFlag  = 0;
  env->propFade        = 0;
  env->current         = g;
  env->hazeScale       = s_hazeScale;
  EnvLightsCreate(&env->lights, rect, g);
  // EnvCloudBuildAlphaTextures below reaches the records through this pointer, so it must be set
  // first.
  env->clouds.env   = env;
  env->sky.env      = env;
  env->sky.farDist  = ENV_FAR_DISTANCE;
  PartitionCreate(&env->partition, rect, 16);
  for (uint32_t i = 0; i < env->envArray.Count(); ++i) {
    EnvRecord* zone = env->envArray[i];
    zone->index     = (int32_t)i;
    // The settings hold the square but the partition takes a radius. Zero, negative and NaN values
    // skip the root and become 0.
    float radius    = zone->settings.outerSq;
    if (radius > 0)
      MathFastSqrt(&radius);
    else
      radius = 0;
    PartitionUpdateCircle(&env->partition, &zone->slot, zone->settings.x, zone->settings.y, radius);
  }
  // A null name leaves the water's own texture in place.
  if (water) {
    if (g.waterPattern)
      MapWaterSetPatternTexture(water, g.waterPattern);
    if (g.waterPerturbation)
      MapWaterSetPerturbationTexture(water, g.waterPerturbation);
  }
  EnvCloudBuildAlphaTextures(&env->clouds, terrain);
  EnvSetDeviceHaze(g, env->hazeScale);
  EnvSetDeviceRange(g);
}

}  // namespace

// Frees what the chunk reader or the create made, without touching the
// device (a refused chunk).
void EnvFree(Environment* env) {
  // The successor is fetched first because the tag is gone after the delete.
  for (EnvTag* t = env->tags.Head(); t;) {
    EnvTag* next = env->tags.Next(t);
    env->tags.Remove(t);
    delete t;
    t = next;
  }
  // The partition was given slots that live inside the zone records, so it is cleared before those
  // records are deleted.
  PartitionClear(&env->partition);
  EnvReleaseNames(&env->envGlobal.settings);
  for (EnvRecord* zone : env->envArray) {
    EnvReleaseNames(&zone->settings);
    MemFree(zone->polygon);
    delete zone;
  }
  env->envArray.Clear();
  MemFree(env->envGlobal.polygon);
  EnvLightsDestroy(&env->lights);
  EnvCloudDestroy(&env->clouds);
  EnvSkyDestroy(&env->sky);
  delete env;
}

// Without a terrain the cloud layers get no alpha textures.
Environment* EnvCreate(const MathRect& mapRect) {
  Environment* env        = new Environment;
  env->envGlobal.settings = EnvDefaults();
  env->envGlobal.tag      = nullptr;
  Initialise(env, mapRect, nullptr, nullptr);
  return env;
}

Environment* EnvLoad(const MathRect& mapRect, uint32_t bytes, const void* data, const wchar_t* names,
                     TrnTerrain* terrain, MapWater* water) {
  Environment* env = EnvReadChunk(bytes, data, names);
  if (!env)
    return nullptr;
  // Reached only with an accepted chunk, so a refused one leaves the device's haze and range as
  // they were.
  Initialise(env, mapRect, terrain, water);
  return env;
}

void EnvDestroy(Environment* env) {
  if (!env)
    return;
  // Takes the environment, so it has to run before EnvFree deletes it.
  EnvStopFireworks(env);
  EnvFree(env);
  if (GrDeviceIsCreated()) {
    GrDeviceSetHaze(nullptr, 0, 0, 0);
    GrDeviceSetFadeRange(nullptr, 0, 0);
  }
  PostProcReset();
}
