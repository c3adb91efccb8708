// The sun and ambient lights: a directional sun with the ambient term in
// the default light zone, the same light in light zone 2, and a fill light
// that follows the camera in light zone 1.
#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/handle.h"
#include "base/rtl/propctx.h"
#include "engine/map/environment/env.h"

namespace {

const uint8_t kWhite[3] = {255, 255, 255};
constexpr float kFillShare = 0.35f;
constexpr float kFillAngle = 1.0471976f;  // pi / 3

void ZoneResetCurrent() { GrLightZoneResetCurrent(); }

EnvLightCalls s_calls = {GrLightCreate,     GrLightCreateInZone,   GrLightSetColor,       GrLightSetAmbient,
                         GrLightSetDirection, GrLightZoneCreate,    GrLightZoneSetBounds, GrLightZoneSetCurrent,
                         ZoneResetCurrent};

GrPoint3 Normalise(const GrPoint3& v) {
  const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return {v.x / l, v.y / l, v.z / l};
}

// v rotated by the angle about the unit axis (Rodrigues).
GrPoint3 Rotate(const GrPoint3& v, const GrPoint3& k, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  const float d = k.x * v.x + k.y * v.y + k.z * v.z;
  const GrPoint3 kxv{k.y * v.z - k.z * v.y, k.z * v.x - k.x * v.z, k.x * v.y - k.y * v.x};
  return {v.x * c + kxv.x * s + k.x * d * (1 - c), v.y * c + kxv.y * s + k.y * d * (1 - c),
          v.z * c + kxv.z * s + k.z * d * (1 - c)};
}

bool SameColor(const uint8_t a[3], const uint8_t b[3]) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

}  // namespace

EnvLightCalls* EnvLightCallsGet() { return &s_calls; }

GrPoint3 EnvSunDirection(float angle) { return {std::cos(angle), 0.0f, std::sin(angle)}; }

void EnvLightsCreate(EnvLights* lights, const MathRect& mapRect, const EnvSettings& block) {
  lights->sunDirection = EnvSunDirection(block.sunAngle);
  // Lights belong to the interactive context; a map opened elsewhere (a
  // tool's) has none and only keeps the sun direction.
  if (!PropIsInteractive())
    return;
  lights->sun          = s_calls.create(GR_LIGHT_DIRECTIONAL, block.sunColor, block.sunIntensity);
  s_calls.setDirection(lights->sun, lights->sunDirection, false);
  s_calls.setAmbient(lights->sun, block.ambientColor, block.ambientIntensity);
  lights->zone1 = s_calls.zoneCreate(0);
  lights->fill  = s_calls.createInZone(lights->zone1, GR_LIGHT_DIRECTIONAL, kWhite, kFillShare * block.sunIntensity);
  lights->zone2 = s_calls.zoneCreate(1);
  lights->sun2  = s_calls.createInZone(lights->zone2, GR_LIGHT_DIRECTIONAL, block.sunColor, block.sunIntensity);
  s_calls.setDirection(lights->sun2, lights->sunDirection, false);
  s_calls.setAmbient(lights->sun2, block.ambientColor, block.ambientIntensity);
  s_calls.zoneSetBounds(nullptr, mapRect, 32);
}

void EnvLightsUpdate(EnvLights* lights, const GrPoint3& view, const EnvSettings& p, const EnvSettings& n) {
  lights->sunDirection = EnvSunDirection(n.sunAngle);
  if (!lights->sun)
    return;
  if (!SameColor(p.sunColor, n.sunColor) || p.sunIntensity != n.sunIntensity) {
    s_calls.setColor(lights->sun, n.sunColor, n.sunIntensity);
    s_calls.setColor(lights->sun2, n.sunColor, n.sunIntensity);
    s_calls.setColor(lights->fill, kWhite, kFillShare * n.sunIntensity);
  }
  if (!SameColor(p.ambientColor, n.ambientColor) || p.ambientIntensity != n.ambientIntensity) {
    s_calls.setAmbient(lights->sun, n.ambientColor, n.ambientIntensity);
    s_calls.setAmbient(lights->sun2, n.ambientColor, n.ambientIntensity);
  }
  if (p.sunAngle != n.sunAngle) {
    s_calls.setDirection(lights->sun, lights->sunDirection, false);
    s_calls.setDirection(lights->sun2, lights->sunDirection, false);
  }
  // The fill light: the reversed view turned up by 60 degrees about the
  // horizontal axis across the view. A camera looking straight down has
  // no such axis; x serves.
  GrPoint3    axis{view.y, -view.x, 0};
  const float len = axis.x * axis.x + axis.y * axis.y;
  axis            = len > 1e-12f ? Normalise(axis) : GrPoint3{1, 0, 0};
  s_calls.setDirection(lights->fill, Rotate({-view.x, -view.y, -view.z}, axis, kFillAngle), false);
}

void EnvLightsSelectZone(EnvLights* lights, uint32_t zone) {
  if (zone <= 2 && !lights->sun)
    return;
  switch (zone) {
    case 0:
      s_calls.zoneResetCurrent();
      break;
    case 1:
      s_calls.zoneSetCurrent(lights->zone1);
      break;
    case 2:
      s_calls.zoneSetCurrent(lights->zone2);
      break;
    default:
      ASSERT_NO_DEFAULT(zone);
  }
}

void EnvLightsDestroy(EnvLights* lights) {
  HandleRelease(lights->fill);
  HandleRelease(lights->zone1);
  HandleRelease(lights->sun);
  HandleRelease(lights->sun2);
  HandleRelease(lights->zone2);
  *lights = EnvLights{};
}
