// The geometry of the sky and the cloud layers: the sky dome (a wall of
// radius F rising to height F closed by a flat roof, darkening towards the
// zenith), the sun sprite against the sun direction, and the cloud disc
// (rings fading out towards the rim).
#include <cmath>

#include "engine/map/environment/env.h"

namespace {

constexpr float kPi = 3.14159265358979f;

struct Ring {
  float height, radius, v;
};
constexpr Ring kDomeRings[ENV_DOME_RINGS] = {
    {0, 1, 1},         {0.03125f, 1, 0.96875f}, {0.0625f, 1, 0.9375f}, {0.125f, 1, 0.875f},
    {0.25f, 1, 0.75f}, {1, 1, 0.25f},           {1, 0.5f, 0.125f},     {1, 0.25f, 0.0625f},
    {1, 0.125f, 0.03125f}, {1, 0.0625f, 0.015625f}, {1, 0, 0.001953f}};

// Quads between two rings of 24 vertices (the 24th repeats the first).
uint16_t* Bands(uint16_t* out, uint32_t first, uint32_t bands) {
  for (uint32_t j = 0; j < bands; ++j)
    for (uint32_t m = 0; m < ENV_RING_VERTICES - 1; ++m) {
      const uint16_t a = (uint16_t)(first + ENV_RING_VERTICES * j + m);
      const uint16_t b = (uint16_t)(a + ENV_RING_VERTICES);
      *out++ = a, *out++ = (uint16_t)(b + 1), *out++ = (uint16_t)(a + 1);
      *out++ = a, *out++ = b, *out++ = (uint16_t)(b + 1);
    }
  return out;
}

}  // namespace

void EnvSkyBuildDome(float farDist, EnvVertex* vertices, uint16_t* indices) {
  for (uint32_t r = 0; r < ENV_DOME_RINGS; ++r) {
    const Ring& ring = kDomeRings[r];
    float       c    = 255.0f * (1 - ring.v) * (1 - ring.v);
    const uint32_t grey = (uint32_t)(c > 1 ? c : 1);
    for (uint32_t k = 0; k < ENV_RING_VERTICES; ++k) {
      const float a = 2 * kPi * (float)k / 23;
      EnvVertex&  v = vertices[ENV_RING_VERTICES * r + k];
      v.x = std::cos(a) * ring.radius * farDist;
      v.y = std::sin(a) * ring.radius * farDist;
      v.z = -ring.height * farDist;
      v.color = 0xFF000000u | grey << 16 | grey << 8 | grey;
      v.u = 1 - (float)k / 23;
      v.v = ring.v;
    }
  }
  Bands(indices, 0, ENV_DOME_RINGS - 1);
}

void EnvCloudBuildDisc(EnvVertex* vertices, uint16_t* indices) {
  vertices[0] = EnvVertex{0, 0, 0, 0xFFFFFFFFu, 0, 0};
  for (uint32_t r = 0; r < ENV_DISC_RINGS; ++r) {
    const float    t     = (float)r / 6;
    const float    rad   = 28072.0f * t;
    const uint32_t alpha = (uint32_t)(255.0f * (1 - t * t));
    for (uint32_t k = 0; k < ENV_RING_VERTICES; ++k) {
      const float a = 2 * kPi * (float)k / 23;
      vertices[1 + ENV_RING_VERTICES * r + k] =
          EnvVertex{std::cos(a) * rad, std::sin(a) * rad, 0, alpha << 24 | 0xFFFFFFu, 0.5f * t * std::cos(a),
                    0.5f * t * std::sin(a)};
    }
  }
  uint16_t* out = indices;
  for (uint16_t f = 0; f < ENV_RING_VERTICES - 1; ++f)
    *out++ = 0, *out++ = (uint16_t)(f + 1), *out++ = (uint16_t)(f + 2);
  *out++ = 0, *out++ = ENV_RING_VERTICES, *out++ = 1;
  Bands(out, 1, ENV_DISC_RINGS - 1);
}

bool EnvSkyBuildSun(const GrPoint3& d, float farDist, float sunSize, EnvVertex* vertices) {
  const float s = sunSize * 25000.0f;
  GrPoint3    r{d.y, -d.x, 0};
  GrPoint3    u{d.x * d.z, d.y * d.z, -d.x * d.x - d.y * d.y};
  const float rl = std::sqrt(r.x * r.x + r.y * r.y), ul = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
  // A sun straight overhead has no horizontal axis: no sprite.
  if (!(rl > 0) || !(ul > 0))
    return false;
  r = {r.x / rl * s, r.y / rl * s, 0};
  u = {u.x / ul * s, u.y / ul * s, u.z / ul * s};
  const GrPoint3 c{-d.x * farDist, -d.y * farDist, -d.z * farDist};
  const float    sr[4] = {-1, 1, -1, 1}, su[4] = {1, 1, -1, -1};
  for (int i = 0; i < 4; ++i)
    vertices[i] = EnvVertex{c.x + sr[i] * r.x + su[i] * u.x, c.y + sr[i] * r.y + su[i] * u.y,
                            c.z + sr[i] * r.z + su[i] * u.z, 0xFFFFFFFFu, (float)(i & 1), (float)(i >> 1)};
  return true;
}
