// Angle wrapping, the cylinder ray test and the action points of models.
#include <cmath>

#include "base/rtl/err.h"
#include "ov/agentview/avint.h"

namespace {
// Wraps angles, intersects rays with upright cylinders and copies out a model's attach points, the
// last through one shared scratch array that must be empty between calls.
constexpr float  PI = 3.14159265358979f;
CArray<GrPoint3> s_actionPoints;
}  // namespace

// Corrects by one turn only: 4 gives about -2.283, but 10 still ends above PI.
float AvWrapAngle(float a) {
  if (a > PI)
    a -= 2 * PI;
  else if (a < -PI)
    a += 2 * PI;
  return a;
}

bool AvCylinderRayTest(const GrPoint3& o, const GrPoint3& d, float cx, float cy, float radius, float zTop,
                       float zBottom, float* best) {
  // Zero for a vertical ray, which is refused because the roots divide by it.
  float a = d.x * d.x + d.y * d.y;
  if (!(a > 0))
    return false;
  float ox = o.x - cx, oy = o.y - cy;
  float b    = 2 * (ox * d.x + oy * d.y);
  float c    = ox * ox + oy * oy - radius * radius;
  float disc = b * b - 4 * a * c;
  if (!(disc >= 0))
    return false;
  float root = std::sqrt(disc);
  float t0 = (-b - root) / (2 * a), t1 = (-b + root) / (2 * a);
  if (t0 > *best && t1 > *best)
    return false;
  float z0 = o.z + t0 * d.z, z1 = o.z + t1 * d.z;
  // Smaller z is higher here, so zTop is the lesser bound.
  if (z0 <= zTop && z1 <= zTop)
    return false;  // over the top
  if (z0 >= zBottom && z1 >= zBottom)
    return false;  // under the bottom
  *best = t0;
  return true;
}

bool AvGetActionPoints(HModel model, uint32_t key, uint32_t count, GrPoint3* out) {
  ASSERTMSG(!s_actionPoints.Count(), "!s_actionPoints.Count()");
  if (!model || !count)
    return false;
  ModelGetAttachPoints(model, key, &s_actionPoints, nullptr);
  bool ok = s_actionPoints.Count() >= count;
  if (ok) {
    for (uint32_t i = 0; i < count; ++i)
      out[i] = s_actionPoints[i];
  }
  // Emptied on failure too, or the next call would trip the assert.
  s_actionPoints.SetCount(0);
  return ok;
}

void AvUtilShutdown() { s_actionPoints.Clear(); }
