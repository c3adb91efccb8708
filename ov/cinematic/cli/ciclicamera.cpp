// The cinematic camera: capturing the game view's camera as angles around
// its look-at point, and the position of such angles.
#include <cmath>

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "ov/cinematic/cli/ciclint.h"

namespace {
// Converts between a camera position and angles around a look-at point. CineCaptureCamera
// broadcasts a query whose pointers lead to its own locals, then turns the answer into distance,
// yaw and pitch; CineCameraPosition does the reverse. This relies on the receiver filling the
// query before the broadcast returns.
constexpr float kPi = 3.14159265358979f;
// The default camera's distance from its look-at point.
constexpr float kDefaultDistance = 1000.0f;
}  // namespace

float CineWrapAngle(float a) {
  if (!std::isfinite(a))
    return 0;
  a = std::fmod(a, 2 * kPi);
  // An angle of 270 degrees, 4.712, is above pi and becomes -1.571.
  if (a > kPi)
    a -= 2 * kPi;
  else if (a < -kPi)
    a += 2 * kPi;
  return a;
}

void CineBroadcast(uint32_t id, const void* payload) { FrameBroadcastMessage(id, const_cast<void*>(payload), nullptr); }

void CineCaptureCamera(CineAngles* angles, float lookAt[3], float* fov) {
  // Infinity marks what no receiver filled in: an untouched position falls back silently, while an
  // unusable answer is logged.
  float           position[3] = {HUGE_VALF, HUGE_VALF, HUGE_VALF};
  float           look[3]     = {HUGE_VALF, HUGE_VALF, HUGE_VALF};
  float           view        = HUGE_VALF;
  CineCameraQuery query       = {position, look, &view};
  CineBroadcast(UI_MSG_CINE_CAMERA_QUERY, &query);
  bool finite = true;
  for (int i = 0; i < 3; ++i)
    finite = finite && std::isfinite(position[i]) && std::isfinite(look[i]);
  const float v[3]     = {position[0] - look[0], position[1] - look[1], position[2] - look[2]};
  const float distance = finite ? std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) : 0;
  if (!finite || !(distance > 0) || !std::isfinite(distance)) {
    if (position[0] != HUGE_VALF)
      LogMsg(2, "Cinematic: the game view's camera is not usable, default camera");
    *angles = CineAngles{kDefaultDistance, 0, 0, 0};
    lookAt[0] = lookAt[1] = lookAt[2] = 0;
    *fov      = CINE_DEFAULT_FOV;
    return;
  }
  // Clamped because rounding could push the ratio past 1, where asin gives NaN. Position (300, 0,
  // -400) around the origin gives distance 500 and pitch asin(0.8), about 0.927.
  float pitch = std::asin(std::fmax(-1.0f, std::fmin(1.0f, -v[2] / distance)));
  float yaw   = (v[0] || v[1]) ? std::atan2(v[1] / distance, v[0] / distance) : 0;
  *angles     = CineAngles{distance, CineWrapAngle(yaw), CineWrapAngle(pitch), 0};
  for (int i = 0; i < 3; ++i)
    lookAt[i] = look[i];
  *fov = std::isfinite(view) ? view : CINE_DEFAULT_FOV;
}

void CineCameraPosition(const CineAngles& a, const float look[3], float heightOffset, float position[3]) {
  position[0] = look[0] + std::cos(a.yaw) * std::cos(a.pitch) * a.distance;
  position[1] = look[1] + std::sin(a.yaw) * std::cos(a.pitch) * a.distance;
  position[2] = look[2] - std::sin(a.pitch) * a.distance - heightOffset;
}
