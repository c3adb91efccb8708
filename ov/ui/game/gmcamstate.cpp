// The game camera's state and its per-frame solve: targets are smoothed
// into yaw, pitch, distance and height, the eye and reverse eye are placed
// behind and before the look point, kept over the terrain and out of walls,
// and three springs carry the eye, the reverse eye and the look-at point.
#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/map/mapquery.h"
#include "ov/ui/game/gmcam.h"
#include "ov/ui/game/gmcamint.h"

namespace {

// The field-of-view setting and the rotation sensitivity outlive resets.
float s_fovSetting  = CAM_FOV_DEFAULT;
float s_sensitivity = 1.0f;

float Clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

float SqDist(const GrPoint3& a, const GrPoint3& b) {
  float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

void Persist(CamState* s) {
  if (s->flags & CAM_FLAG_PERSISTENT)
    s->m_persistentAngle = s->yawTarget;
}

}  // namespace

float GmCamWrapAngle(float a) {
  if (std::fabs(a) > 9.424778f)
    a = std::fmod(a, CAM_TWO_PI);
  if (a > CAM_PI)
    a -= CAM_TWO_PI;
  else if (a < -CAM_PI)
    a += CAM_TWO_PI;
  return a;
}

float GmCamAngleApproach(float current, float target, float rate, float dt) {
  float c = GmCamWrapAngle(current), t = GmCamWrapAngle(target), k = Clamp01(rate * dt);
  if (t - c > CAM_PI)
    c += CAM_TWO_PI;
  else if (c - t > CAM_PI)
    t += CAM_TWO_PI;
  return c + k * (t - c);
}

float GmCamApproach(float current, float target, float rate, float dt) {
  return current + Clamp01(rate * dt) * (target - current);
}

void GmCamSpringSetUnset(CamSpring* spring) {
  spring->position = spring->goal = {CAM_UNSET, CAM_UNSET, CAM_UNSET};
}

bool GmCamSpringIsSet(const CamSpring& spring) {
  return spring.position.x != CAM_UNSET || spring.position.y != CAM_UNSET || spring.position.z != CAM_UNSET;
}

void GmCamSpringUpdate(CamSpring* spring, float dt, float maxSpeed, float rate, const GrPoint3& goal, bool snap) {
  // A goal that jumped 500 units or more (an unset one: infinitely) snaps.
  float jump = SqDist(goal, spring->goal);
  if (snap && !(jump < 250000.0f)) {
    spring->position = spring->goal = goal;
    return;
  }
  spring->goal = goal;
  float    k   = Clamp01(dt * rate);
  GrPoint3 p   = spring->position;
  GrPoint3 c   = {p.x + k * (goal.x - p.x), p.y + k * (goal.y - p.y), p.z + k * (goal.z - p.z)};
  float    step = SqDist(c, p), limit = dt * maxSpeed;
  if (std::isfinite(limit) && step > limit * limit) {
    float l          = std::sqrt(step);
    spring->position = {p.x + (c.x - p.x) / l * limit, p.y + (c.y - p.y) / l * limit, p.z + (c.z - p.z) / l * limit};
  } else {
    spring->position = c;
  }
}

void GmCamFovUpdate(float* fov, float* fovTarget, float dt, float target) {
  *fovTarget = target;
  *fov += Clamp01(10 * dt) * (target - *fov);
}

float GmCamAtan2Safe(float y, float x) {
  return std::atan2(std::isnan(y) ? -HUGE_VALF : y, std::isnan(x) ? -HUGE_VALF : x);
}

float GmCamViewYaw(const CamState& s) {
  return GmCamAtan2Safe(s.lookAt.position.y - s.eye.position.y, s.lookAt.position.x - s.eye.position.x);
}

void GmCamStateReset(CamState* s, float fovSetting) {
  s->flags &= ~CAM_FLAG_FREE_LOOK;
  s->yaw = s->m_persistentAngle = CAM_UNSET;
  s->yawTarget    = CAM_UNSET;
  s->tension      = 6;
  s->sinceReset   = 0;
  s->heightTarget = 0;
  s->fov = s->fovTarget = fovSetting;
  GmCamSpringSetUnset(&s->eye);
  GmCamSpringSetUnset(&s->reverseEye);
  GmCamSpringSetUnset(&s->lookAt);
}

float GmCamCurvePitch(const CamState& s, float x) {
  // The overview cameras leave their curve behind: a distance below its
  // start (or one that is not a number) reads as the start rather than
  // giving a NaN pitch.
  const float e    = 0.35f;
  const float base = x + 1 - s.curveDistMin;
  float       a    = base > 0 ? std::pow(base, e) : 0;
  float       low  = 1.0f;
  float       high = std::pow(s.curveDistMax + 1 - s.curveDistMin, e);
  float       t    = low >= a ? 0 : a >= high ? 1 : (a - low) / (high - low);
  return s.curvePitchMin + (s.curvePitchMax - s.curvePitchMin) * t;
}

void GmCamUnwrapYaw(CamState* s) {
  if (s->yaw == CAM_UNSET)
    return;
  if (s->yaw - s->yawTarget > CAM_PI)
    s->yaw -= CAM_TWO_PI;
  else if (s->yawTarget - s->yaw > CAM_PI)
    s->yaw += CAM_TWO_PI;
}

void GmCamRotateYaw(CamState* s, float delta, bool immediate) {
  float y = s->yawTarget + delta;
  if (y > CAM_PI)
    y -= CAM_TWO_PI;
  else if (y < -CAM_PI)
    y += CAM_TWO_PI;
  s->yawTarget = y;
  Persist(s);
  if (immediate)
    s->yaw = y;
  else
    GmCamUnwrapYaw(s);
}

void GmCamRotatePitch(CamState* s, float delta, bool immediate) {
  s->type  = 1;
  float p  = s->pitchTarget + delta;
  p        = p < -0.9424779f ? -0.9424779f : p > 0.9424779f ? 0.9424779f : p;
  s->pitchTarget = p;
  if (s->flags & CAM_FLAG_PERSISTENT)
    s->persistentPitch = p;
  if (immediate)
    s->pitch = p;
}

void GmCamSetYawTarget(CamState* s, float yaw) {
  s->yawTarget = yaw;
  Persist(s);
  GmCamUnwrapYaw(s);
}

void GmCamFaceVector(CamState* s, const GrPoint2& v) { GmCamSetYawTarget(s, std::atan2(v.y, v.x)); }

namespace {
void SetDistanceTarget(CamState* s, float d) {
  d = d > s->maxDistance ? s->maxDistance : d < s->minDistance ? s->minDistance : d;
  s->distanceTarget = d;
  if (s->flags & CAM_FLAG_PERSISTENT)
    s->persistentDistance = d;
}
}  // namespace

void GmCamZoomBy(CamState* s, float delta, bool immediate) {
  SetDistanceTarget(s, s->distanceTarget + delta);
  if (immediate)
    s->distance = s->distanceTarget;
}

void GmCamZoomNotches(CamState* s, float notches) {
  if (notches == 0)
    return;
  SetDistanceTarget(s, s->distanceTarget - notches * 93.75f);
  s->distance  = s->distanceTarget;
  s->sinceZoom = 0;
}

void GmCamUpdate(CamState* s, float dt, float tension, const GrPoint3& look, const GrPoint2& facing, float fov) {
  // 1. Unset yaws from the facing.
  if (s->yawTarget == CAM_UNSET)
    s->yawTarget = std::atan2(facing.y, facing.x);
  if (s->yaw == CAM_UNSET)
    s->yaw = s->yawTarget;
  if (s->m_persistentAngle == CAM_UNSET)
    s->m_persistentAngle = s->yawTarget;
  ASSERTMSG(s->m_persistentAngle != (float)HUGE_VAL, "m_persistentAngle != (float)HUGE_VAL");

  // 2. The default tension returns gradually; others apply at once.
  if (tension == 6.0f)
    s->tension += Clamp01(dt) * (6 - s->tension);
  else
    s->tension = tension;

  // 3. Targets and smoothing.
  float dt2 = s->distanceTarget;
  s->distanceTarget = dt2 > s->maxDistance ? s->maxDistance : dt2 < s->minDistance ? s->minDistance : dt2;
  if (s->type == 0)
    s->pitchTarget = GmCamCurvePitch(*s, s->distanceTarget);
  const float k = s->tension;
  s->yaw        = GmCamAngleApproach(s->yaw, s->yawTarget, k, dt);
  s->pitch      = GmCamAngleApproach(s->pitch, s->pitchTarget, k, dt);
  s->distance   = GmCamApproach(s->distance, s->distanceTarget, k, dt);
  s->height     = GmCamApproach(s->height, s->heightTarget, k, dt);
  if (s->type == 1 && s->pitch < 0) {
    float sn    = fmaxf(std::cos(s->pitch + 1.5707964f), 0.001f);
    s->distance = fmaxf(fminf(s->distance, 60 / sn), s->minDistance);
  }

  // 4. The look point, at least 20 above zero.
  GrPoint3 L = {look.x, look.y, fminf(look.z + s->height, -20.0f)};

  // 5. Eye and reverse eye, each pitched over the terrain profile.
  const float y = s->yaw, p = s->pitch, D = s->distance;
  const float cy = std::cos(y), sy = std::sin(y);
  float       p1 = p, p2 = p;
  if (!(s->flags & (CAM_FLAG_GROUND | CAM_FLAG_NO_TERRAIN))) {
    p1 = GmCamTerrainPitch(s, GrPoint2{cy, sy}, p, D, L);
    p2 = GmCamTerrainPitch(s, GrPoint2{-cy, -sy}, p, D, L);
  }
  GrPoint3 E = {L.x - D * cy * std::cos(p1), L.y - D * sy * std::cos(p1), L.z - D * std::sin(p1)};
  GrPoint3 R = {L.x + D * cy * std::cos(p2), L.y + D * sy * std::cos(p2), L.z - D * std::sin(p2)};

  // 6. Ground floor: 100 above the ground.
  if ((s->flags & CAM_FLAG_GROUND) && !(s->flags & CAM_FLAG_NO_TERRAIN)) {
    E.z = fminf(E.z, MapQueryAltitudeSimple(PathPoint{E.x, E.y, 0, 0}, 0) - 100);
    R.z = fminf(R.z, MapQueryAltitudeSimple(PathPoint{R.x, R.y, 0, 0}, 0) - 100);
  }

  // 7. Zero-level floor: all three move up together.
  float shift = 0;
  if (E.z > -20)
    shift = -20 - E.z;
  if (R.z > -20 && -20 - R.z <= shift)
    shift = -20 - R.z;
  if (shift != 0) {
    E.z += shift;
    R.z += shift;
    L.z += shift;
  }

  // 8. Occlusion: pulled in to the blocking point, then out of the ground.
  if (!(s->flags & CAM_FLAG_NO_SIGHT) && s->distance > 55) {
    float f = 1;
    if (MapSightTest(L, E, 4, &f, 0) && f >= 0 && f <= 1)
      E = {L.x + (E.x - L.x) * f, L.y + (E.y - L.y) * f, L.z + (E.z - L.z) * f};
    E = GmCamSphereLift(E, 50);
  }

  // 9. Springs.
  GmCamSpringUpdate(&s->eye, dt, HUGE_VALF, 10, E, true);
  GmCamSpringUpdate(&s->reverseEye, dt, HUGE_VALF, 10, R, true);
  GmCamSpringUpdate(&s->lookAt, dt, HUGE_VALF, 10, L, true);

  // 10. Field of view.
  GmCamFovUpdate(&s->fov, &s->fovTarget, dt, fov);

  // 11. Timers.
  s->sinceWalk += dt;
  s->sinceInput += dt;
  s->sinceClickMove += dt;
  s->sinceSelect += dt;
  s->sinceReset += dt;
  s->sinceZoom += dt;
}

float GmCamFovSetting() { return s_fovSetting; }
float GmCamSensitivity() { return s_sensitivity; }

void GmCamSetFovDegrees(float degrees) {
  // Preference and server values: refuse what is not a usable angle.
  if (!std::isfinite(degrees) || !(degrees > 0)) {
    LogMsg(2, "GmCam: field of view %g refused", (double)degrees);
    return;
  }
  degrees      = degrees < 1 ? 1 : degrees > 179 ? 179 : degrees;
  s_fovSetting = degrees * 3.14159265f / 180;
}

void GmCamSetSensitivity(float value) {
  s_sensitivity = value >= 0.001f ? value : 0.001f;
}

