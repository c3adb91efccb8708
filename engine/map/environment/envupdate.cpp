// The environment each frame: the zones around the focus point blended by
// weight with the global settings, and the result handed to the device,
// post-processing, model animation, the cloud layers, the lights, the sky
// and the water. Also the tag switches and what the map reads back.
#include <cmath>
#include <cstddef>
#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/hashbytes.h"
#include "base/rtl/log.h"
#include "engine/map/environment/env.h"
#include "engine/map/environment/envfireworks.h"
#include "engine/map/map.h"
#include "engine/model/model.h"
#include "engine/services/postproc/postproc.h"

void EnvSetDeviceHaze(const EnvSettings& s, float scale);
void EnvSetDeviceRange(const EnvSettings& s);
void EnvStoreHazeScale(float scale);

namespace {

// Seconds of wind so far (advances only while wind is computed).
float s_windClock = 0;
// The zones of one query, reused.
CArray<EnvRecord*> s_found;

// The blended blocks and their float values.
enum { BLOCK_SCREEN, BLOCK_HAZE, BLOCK_LIGHTS, BLOCK_SKY, BLOCK_WATER, BLOCK_WIND, BLOCKS };
constexpr uint32_t kBlockBit[BLOCKS]  = {ENV_OVERRIDE_SCREEN, ENV_OVERRIDE_HAZE,  ENV_OVERRIDE_LIGHTS,
                                         ENV_OVERRIDE_SKY,    ENV_OVERRIDE_WATER, ENV_OVERRIDE_WIND};
constexpr uint32_t kBlockSize[BLOCKS] = {6, 7, 8, 6, 17, 4};
constexpr uint32_t kBlockMax          = 17;

// Flattens one block of the settings into floats so that zones can be summed by weight. Colour
// bytes go in unscaled, so a byte of 200 becomes 200.0. The index of each value here must match
// the one Scatter reads, and the number of values must match kBlockSize: the water block is 9
// values plus two colours of 4 bytes, 17 in all, which is also kBlockMax.
void Gather(const EnvSettings& s, int block, float* v) {
  switch (block) {
    case BLOCK_SCREEN:
      v[0] = s.bloom, v[1] = s.saturation, v[2] = s.tintAmount;
      for (int i = 0; i < 3; ++i)
        v[3 + i] = s.tintColor[i];
      break;
    case BLOCK_HAZE:
      for (int i = 0; i < 3; ++i)
        v[i] = s.hazeColor[i];
      v[3] = s.hazeNear, v[4] = s.hazeFar, v[5] = s.rangeStart, v[6] = s.rangeEnd;
      break;
    case BLOCK_LIGHTS:
      // The colours share the loop, leaving index 3 for the ambient intensity and 7 for the sun's.
      for (int i = 0; i < 3; ++i)
        v[i] = s.ambientColor[i], v[4 + i] = s.sunColor[i];
      v[3] = s.ambientIntensity, v[7] = s.sunIntensity;
      break;
    case BLOCK_SKY:
      v[0] = s.skyA, v[1] = s.skyB, v[2] = s.skyC, v[3] = s.skyScroll1, v[4] = s.skyScroll2, v[5] = s.sunSize;
      break;
    case BLOCK_WATER:
      for (int i = 0; i < 9; ++i)
        v[i] = s.waterValues[i];
      for (int i = 0; i < 4; ++i)
        v[9 + i] = s.waterColor1[i], v[13 + i] = s.waterColor2[i];
      break;
    case BLOCK_WIND:
      v[0] = s.windHeading, v[1] = s.windPitch, v[2] = s.windGust, v[3] = s.windSpeed;
      break;
  }
}

// The reverse of Gather: writes a block's averaged floats back and turns its colours into bytes
// again. Members outside the block keep what the caller put there, so EnvUpdate can start from a
// copy of the global settings.
void Scatter(const float* v, int block, EnvSettings* s) {
  switch (block) {
    case BLOCK_SCREEN:
      s->bloom = v[0], s->saturation = v[1], s->tintAmount = v[2];
      EnvColorToBytes(v + 3, 3, s->tintColor);
      break;
    case BLOCK_HAZE:
      EnvColorToBytes(v, 3, s->hazeColor);
      s->hazeNear = v[3], s->hazeFar = v[4], s->rangeStart = v[5], s->rangeEnd = v[6];
      break;
    case BLOCK_LIGHTS:
      EnvColorToBytes(v, 3, s->ambientColor);
      EnvColorToBytes(v + 4, 3, s->sunColor);
      s->ambientIntensity = v[3], s->sunIntensity = v[7];
      break;
    case BLOCK_SKY:
      s->skyA = v[0], s->skyB = v[1], s->skyC = v[2], s->skyScroll1 = v[3], s->skyScroll2 = v[4], s->sunSize = v[5];
      break;
    case BLOCK_WATER:
      for (int i = 0; i < 9; ++i)
        s->waterValues[i] = v[i];
      EnvColorToBytes(v + 9, 4, s->waterColor1);
      EnvColorToBytes(v + 13, 4, s->waterColor2);
      break;
    case BLOCK_WIND:
      s->windHeading = v[0], s->windPitch = v[1], s->windGust = v[2], s->windSpeed = v[3];
      break;
  }
}

// The partition knows only the slot embedded in each record, so stepping back by the slot's offset
// gives the record. This holds only for entries that are the slot member of an EnvRecord.
EnvRecord* RecordOfSlot(IPartitionEntry* slot) {
  return reinterpret_cast<EnvRecord*>(reinterpret_cast<char*>(slot) - offsetof(EnvRecord, slot));
}

// Refills s_found with the zones the partition lists for a 16-unit square at the point. These are
// candidates only; EnvUpdate still asks EnvZoneWeight about each one.
void FindZones(Environment* env, float px, float py) {
  s_found.SetCount(0);
  const IPartitionRange range = PartitionGetRange(&env->partition, MathRect{px, py, px + 16, py + 16});
  PartitionQueryRect(&env->partition, range);
  const uint32_t query = PartitionNextQuery(&env->partition);
  for (unsigned c = 0; c < PartitionResultCount(&env->partition); ++c) {
    IPartitionEntry* const* entries;
    const unsigned          n = PartitionResultEntries(&env->partition, c, &entries);
    for (unsigned i = 0; i < n; ++i) {
      EnvRecord* zone = RecordOfSlot(entries[i]);
      // The results come in several groups and a zone can be listed in more than one. The stamp
      // holds the number of the query that last took the zone, so a repeat is skipped and its
      // weight is not counted twice.
      if (zone->stamp == query)
        continue;
      zone->stamp = query;
      s_found.Add(zone);
    }
  }
}

// Compares the names themselves, not their characters, so it relies on equal texts having been
// interned to one name.
bool SameName(EnvName a, EnvName b) { return a == b; }

// The gust is a horizontal unit vector that wanders as two sines of different speed drift apart.
// windGust moves the steady direction towards it: 0 keeps the heading, 1 follows the gust alone.
// With the heading along x, the gust along y and windGust 0.5, the sum is (0.5, 0.5, 0); brought
// to unit length and multiplied by a speed of 10 it gives about (7.07, 7.07, 0).
void Wind(Environment* env, float elapsed, const EnvSettings& b) {
  s_windClock += elapsed;
  const float t  = s_windClock;
  GrPoint3    g{std::sin(2.223f * t), std::sin(3.223f * t + 0.1243123f), 0};
  const float gl = std::sqrt(g.x * g.x + g.y * g.y);
  if (gl > 0)
    g = {g.x / gl, g.y / gl, 0};
  const float cp     = std::cos(b.windPitch);
  // Kept without the gust: the cloud layers and the water take this steady direction, while the
  // models get the gusting vector.
  env->windDirection = {std::cos(b.windHeading) * cp, std::sin(b.windHeading) * cp, std::sin(b.windPitch)};
  const GrPoint3& d  = env->windDirection;
  GrPoint3        v{d.x + (g.x - d.x) * b.windGust, d.y + (g.y - d.y) * b.windGust, d.z + (g.z - d.z) * b.windGust};
  float           l = v.x * v.x + v.y * v.y + v.z * v.z;
  // A gust that cancels the heading leaves no direction: no wind.
  if (l > 0 && std::isfinite(l)) {
    // Turns the squared length into its reciprocal square root in place, so that one factor then
    // both normalises the vector and applies the speed.
    MathFastRecipSqrt(&l);
    l *= b.windSpeed;
    v = {v.x * l, v.y * l, v.z * l};
  } else {
    v = {0, 0, 0};
  }
  ModelSetWind(v);
}

void Water(Environment* env, MapWater* water, float elapsed, const GrPoint3& focus, const EnvSettings& b) {
  // Still the previous frame's settings, since EnvUpdate stores the new ones last; a texture is
  // therefore handed over only when its name changes.
  const EnvSettings& c = env->current;
  if (!SameName(b.waterPattern, c.waterPattern))
    MapWaterSetPatternTexture(water, b.waterPattern ? b.waterPattern : L"");
  if (!SameName(b.waterPerturbation, c.waterPerturbation))
    MapWaterSetPerturbationTexture(water, b.waterPerturbation ? b.waterPerturbation : L"");
  float light[3];
  for (int i = 0; i < 3; ++i)
    light[i] = b.sunColor[i] * b.sunIntensity;
  uint8_t lightBytes[3];
  EnvColorToBytes(light, 3, lightBytes);
  MapWaterParams p{};
  p.height = b.waterHeight;
  p.radius = ENV_FAR_DISTANCE;
  for (int i = 0; i < 9; ++i)
    p.values[i] = b.waterValues[i];
  const float wl = std::sqrt(env->windDirection.x * env->windDirection.x +
                             env->windDirection.y * env->windDirection.y);
  // Only the horizontal part of the wind counts, at unit length. With no horizontal part, both
  // components stay at the zero set above.
  if (wl > 0)
    p.windX = env->windDirection.x / wl, p.windY = env->windDirection.y / wl;
  memcpy(p.color1, b.waterColor1, 4);
  memcpy(p.color2, b.waterColor2, 4);
  MapWaterFrame(water, elapsed, focus, env->lights.sunDirection, lightBytes, p, &env->reflectionFlag);
}

// Different ids can share a hash, so the id itself is compared along the chain. Returns null if no
// tag has it.
EnvTag* FindTag(Environment* env, uint32_t id) {
  for (EnvTag* t = env->tags.FindFirst(HashBytes(&id, 4)); t; t = env->tags.FindNext(t))
    if (t->id == id)
      return t;
  return nullptr;
}

}  // namespace

void EnvUpdate(Environment* env, MapWater* water, float elapsed, const GrPoint3& focus, const GrPoint3& view) {
  if (env->fireworks)
    EnvFireworksUpdate(env->fireworks, elapsed, view);
  const EnvSettings& g = env->envGlobal.settings;
  // Reset.
  env->clouds.select.SetCount(0);
  env->sky.select.SetCount(0);
  // Names, textures and the water's kind, flags and height cannot be averaged, so they come from
  // the heaviest zone that overrides them. Starting from the global record with weight -1 lets a
  // zone of any weight from 0 up replace it; on a tie the zone found first stays.
  const EnvRecord* strongest[3] = {&env->envGlobal, &env->envGlobal, &env->envGlobal};  // cloud, sky, water
  float            strongestW[3] = {-1, -1, -1};
  constexpr uint32_t kStrongBits[3] = {ENV_OVERRIDE_CLOUD, ENV_OVERRIDE_SKY, ENV_OVERRIDE_WATER};
  float            acc[BLOCKS][kBlockMax] = {};
  float            values[kBlockMax];
  float            total = 0;

  FindZones(env, focus.x, focus.y);
  for (EnvRecord* zone : s_found) {
    float w;
    if (!EnvZoneWeight(*zone, focus.x, focus.y, &w))
      continue;
    if (zone->tag && (zone->tag->flags & ENV_TAG_INACTIVE))
      continue;
    const uint32_t flags = zone->settings.flags;
    for (int k = 0; k < 3; ++k) {
      if ((flags & kStrongBits[k]) && w > strongestW[k]) {
        strongest[k]  = zone;
        strongestW[k] = w;
      }
    }
    // Index -1 stands for the global settings, so a zone without its own clouds or sky gives its
    // share of the weight to the global ones.
    EnvCloudSelect(&env->clouds, (flags & ENV_OVERRIDE_CLOUD) ? zone->index : -1, w);
    EnvSkySelect(&env->sky, (flags & ENV_OVERRIDE_SKY) ? zone->index : -1, w);
    total += w;
    // A zone that does not override a block adds the global values at its own weight, which keeps
    // the weight total the same for all blocks. Say one zone of weight 0.3 sets hazeFar to 100,
    // another of 0.2 does not, and the global value is 500: the sum is 30 + 100, and the remaining
    // 0.5 adds 250, giving 380.
    for (int b = 0; b < BLOCKS; ++b) {
      Gather((flags & kBlockBit[b]) ? zone->settings : g, b, values);
      for (uint32_t i = 0; i < kBlockSize[b]; ++i)
        acc[b][i] += w * values[i];
    }
  }
  // Zones that together reach a weight of 1 leave no share for the global settings and are scaled
  // down instead: weights 1 and 0.5 count as 2/3 and 1/3. Below 1 the global settings fill the
  // rest, and the divisor stays 1.
  if (total >= 1) {
    EnvCloudNormalise(&env->clouds, total);
    EnvSkyNormalise(&env->sky, total);
  } else {
    const float rest = 1 - total;
    EnvCloudSelect(&env->clouds, -1, rest);
    EnvSkySelect(&env->sky, -1, rest);
    for (int b = 0; b < BLOCKS; ++b) {
      Gather(g, b, values);
      for (uint32_t i = 0; i < kBlockSize[b]; ++i)
        acc[b][i] += rest * values[i];
    }
  }
  const float divisor = total > 1 ? total : 1.0f;

  // The blended record.
  EnvSettings blended = g;
  const EnvSettings& cloud = strongest[0]->settings;
  // Copies the run of members from cloudOpacity through cloudTexture in one go, so the cloud
  // members must stay together and in that order in EnvSettings.
  memcpy(&blended.cloudOpacity, &cloud.cloudOpacity,
         offsetof(EnvSettings, cloudTexture) + sizeof(EnvName) - offsetof(EnvSettings, cloudOpacity));
  for (int b = 0; b < BLOCKS; ++b) {
    for (uint32_t i = 0; i < kBlockSize[b]; ++i)
      values[i] = acc[b][i] / divisor;
    Scatter(values, b, &blended);
  }
  blended.sunTexture          = strongest[1]->settings.sunTexture;
  const EnvSettings& wat      = strongest[2]->settings;
  blended.waterKind           = wat.waterKind;
  blended.waterFlags          = wat.waterFlags;
  blended.waterHeight         = wat.waterHeight;
  // A water zone that names no texture falls back to the global one.
  blended.waterPattern        = wat.waterPattern ? wat.waterPattern : g.waterPattern;
  blended.waterPerturbation   = wat.waterPerturbation ? wat.waterPerturbation : g.waterPerturbation;

  // Post-processing's base look.
  PostProcSetBloomBase(blended.bloom, 0);
  PostProcSetTintBase(blended.tintAmount, blended.tintColor, blended.saturation);
  PostProcUpdate(elapsed);

  // Haze, set only when it changes.
  const EnvSettings& c     = env->current;
  const float        scale = EnvGetHazeScale();
  // env->hazeScale is the scale last applied, so a new scale alone also sends the haze again.
  if (scale != env->hazeScale || memcmp(blended.hazeColor, c.hazeColor, 3) || blended.hazeNear != c.hazeNear ||
      blended.hazeFar != c.hazeFar)
    EnvSetDeviceHaze(blended, scale);
  if (blended.rangeStart != c.rangeStart || blended.rangeEnd != c.rangeEnd)
    EnvSetDeviceRange(blended);

  // Wind, while gusts blow or the wind changes, and once for a new map so
  // that a steady wind reaches the models.
  if (blended.windGust > 0 || memcmp(&blended.windHeading, &c.windHeading, 4 * sizeof(float)) || !env->windGiven) {
    Wind(env, elapsed, blended);
    env->windGiven = true;
  }

  EnvCloudUpdate(&env->clouds, elapsed, env->windDirection);
  // Needs both the previous settings and the new ones, so it runs before env->current is replaced.
  // Water comes later because it reads the sun direction held in env->lights.
  EnvLightsUpdate(&env->lights, view, c, blended);
  EnvSkyUpdate(&env->sky, elapsed, env, blended);
  if (water)
    Water(env, water, elapsed, focus, blended);
  // Must stay last: c refers to env->current, and the steps above compare with the previous frame
  // through it.
  env->current   = blended;
  env->hazeScale = scale;
}

// Copies the target zone's settings over the source's record, or over the global record if the
// source tag is unknown or is the global one. An unknown or global target is logged and returns 0.
// Equal tags copy nothing but still invalidate the clouds and the sky.
int EnvFade(Environment* env, uint32_t sourceTag, uint32_t targetTag, float) {
  EnvTag* source = FindTag(env, sourceTag);
  EnvTag* target = FindTag(env, targetTag);
  if (!target) {
    LogMsg(2, "EnvFade() could not find tagged environment %u", targetTag);
    return 0;
  }
  if (source != target) {
    if (target->envIndex == ENV_INDEX_GLOBAL) {
      LogMsg(2, "EnvFade() tagged environment %u is the global one, not a zone", targetTag);
      return 0;
    }
    EnvRecord* dest =
        source && source->envIndex != ENV_INDEX_GLOBAL ? env->envArray[source->envIndex] : &env->envGlobal;
    EnvSettings from = env->envArray[target->envIndex]->settings;
    // The copy takes its names before the destination gives up its own, so a name that both use is
    // not let go in between.
    EnvInternNames(&from);
    EnvReleaseNames(&dest->settings);
    // Members declared before cloudOpacity are left alone, so the destination keeps its own values
    // for them.
    constexpr size_t start = offsetof(EnvSettings, cloudOpacity);
    memcpy(reinterpret_cast<char*>(&dest->settings) + start, reinterpret_cast<const char*>(&from) + start,
           sizeof(EnvSettings) - start);
  }
  EnvCloudInvalidate(&env->clouds);
  EnvSkyInvalidate(&env->sky);
  return 1;
}

void EnvSetHazeScale(float scale) { EnvStoreHazeScale(scale); }

void EnvSelectLightZone(Environment* env, uint32_t zone) { EnvLightsSelectZone(&env->lights, zone); }

// Above a scale of 1 another half of the haze distance is added: a hazeFar of 400 gives 200 at
// scale 0.5, 400 at 1 and 1000 at 2.
float EnvGetDrawDistance(Environment* env) {
  const float s = env->hazeScale, f = env->current.hazeFar;
  return s > 1 ? f * (s + 0.5f) : f * s;
}

// The first colour byte lands in the lowest bits: bytes 0x11, 0x22, 0x33 give 0x00332211.
uint32_t EnvGetHazeColor(Environment* env) {
  const uint8_t* c = env->current.hazeColor;
  return (uint32_t)c[2] << 16 | (uint32_t)c[1] << 8 | c[0];
}

namespace {
void Lighting(const EnvSettings& s, EnvLighting* out) {
  memcpy(out->ambientColor, s.ambientColor, 3);
  out->ambientIntensity = s.ambientIntensity;
  memcpy(out->sunColor, s.sunColor, 3);
  out->sunIntensity = s.sunIntensity;
  out->sunAngle     = s.sunAngle;
}
}  // namespace

// Reads the blend stored by the last EnvUpdate, whereas the global variant below ignores the
// zones.
void     EnvGetLighting(Environment* env, EnvLighting* out) { Lighting(env->current, out); }
void     EnvGetGlobalLighting(Environment* env, EnvLighting* out) { Lighting(env->envGlobal.settings, out); }
void     EnvGetLightDirection(Environment* env, GrPoint3* out) { *out = env->lights.sunDirection; }
float    EnvGetWaterLevel(Environment* env) { return env->current.waterHeight; }
uint32_t EnvGetWaterKind(Environment* env) { return env->current.waterKind; }
uint32_t EnvGetWaterFlags(Environment* env) { return env->current.waterFlags; }
bool     EnvGetReflectionFlag(Environment* env) { return env->reflectionFlag != 0; }
// Scales the stored value by 1/800, so 400 reads as 0.5.
float    EnvGetPropFade(Environment* env) { return env->propFade / 800.0f; }
