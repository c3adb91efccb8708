/*
 * Turns pitch, yaw, distance and a look offset into an eye and a target, then measures from such a
 * pair how much of a character the screen shows. The visible height and the screen extent share
 * one helper that builds the camera's forward and up axes. The remaining functions are small rules
 * on single values: which controls a mode allows, where to look, and how yaw, pitch and distance
 * stay in range. No state is kept between calls.
 */
#include "ov/ui/uipregamemath.h"

#include <cmath>

namespace {

constexpr float PI = 3.14159265358979f;

struct Vec {
  float x, y, z;
};
Vec   Sub(const GrPoint3& a, const GrPoint3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec   Cross(const Vec& a, const Vec& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec   Unit(const Vec& v) {
  float len = std::sqrt(Dot(v, v));
  // A zero vector stays zero instead of being divided by its length, so an eye on its target gives
  // zero axes and no NaN.
  return len > 0 ? Vec{v.x / len, v.y / len, v.z / len} : Vec{0, 0, 0};
}

// The camera's forward and up axes looking from eye at target with the
// world's up (0, 0, -1).
void Basis(const GrPoint3& eye, const GrPoint3& target, Vec* forward, Vec* up) {
  *forward = Unit(Sub(target, eye));
  // With forward exactly vertical the cross product is zero, and right and up are zero too.
  // Otherwise forward and right are perpendicular unit vectors, so up needs no scaling of its own.
  Vec right = Unit(Cross(Vec{0, 0, -1}, *forward));
  *up = Cross(*forward, right);
}

}  // namespace

uint32_t UiPregameCameraControls(uint32_t mode) {
  switch (mode) {
    case 1:
      return UI_PREGAME_CTL_HEADING;
    case 2:
    case 3:
      return UI_PREGAME_CTL_PITCH | UI_PREGAME_CTL_HEADING | UI_PREGAME_CTL_ZOOM;
    default:
      return 0;
  }
}

void UiPregamePose(const GrPoint3& anchor, float pitch, float yaw, float distance, float offsetX, float offsetY,
                   GrPoint3* eye, GrPoint3* target) {
  // At yaw 0, pitch 0 and distance 100 the eye stands 100 along +y from the target. A positive
  // pitch lowers eye z, which raises the eye; offsetX moves the target along the same horizontal
  // direction as the eye.
  float sy = std::sin(yaw), cy = std::cos(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
  *target = {anchor.x + offsetX * sy, anchor.y + offsetX * cy, anchor.z - offsetY};
  *eye    = {target->x + distance * cp * sy, target->y + distance * cp * cy, target->z - distance * sp};
}

float UiPregameVisibleHeight(const GrPoint3& anchor, const GrPoint3& eye, const GrPoint3& target, float fov) {
  Vec forward, up;
  // Aims at the anchor's own axis at the target's height, so the horizontal look offset does not
  // turn the view here.
  Basis(eye, GrPoint3{anchor.x, anchor.y, target.z}, &forward, &up);
  // The near plane lies at the eye: the rays through the bottom and top of
  // the screen, followed to the anchor's horizontal distance.
  float tanHalf = std::tan(fov / 2);
  Vec   bottom  = Unit(Vec{forward.x - up.x * tanHalf, forward.y - up.y * tanHalf, forward.z - up.z * tanHalf});
  Vec   top     = Unit(Vec{forward.x + up.x * tanHalf, forward.y + up.y * tanHalf, forward.z + up.z * tanHalf});
  float h       = std::hypot(eye.x - anchor.x, eye.y - anchor.y);
  // z grows downward, so the bottom ray has the larger z and the difference is positive for a
  // level camera.
  return (eye.z + h * bottom.z) - (eye.z + h * top.z);
}

float UiPregameLookHeight(float height, float visible) {
  // Height 100 with 60 visible looks at 70, so the view spans 40 to 100 and ends at the head.
  return visible < height ? height - visible / 2 : height / 2;
}

void UiPregameScreenExtent(const GrPoint3& anchor, const GrPoint3& eye, const GrPoint3& target, float fov, float a,
                           float b, float extent[2]) {
  Vec forward, up;
  Basis(eye, target, &forward, &up);
  float tanHalf = std::tan(fov / 2);
  float y[2];
  float heights[2] = {a, b};
  for (int i = 0; i < 2; ++i) {
    // Heights count upward while z grows downward, hence the subtraction.
    Vec   p     = Sub(GrPoint3{anchor.x, anchor.y, anchor.z - heights[i]}, eye);
    float depth = Dot(p, forward);
    // Dividing by depth times tanHalf puts the screen's edges at -1 and 1. A point level with the
    // eye has depth 0 and is given 0.
    y[i]        = depth != 0 ? Dot(p, up) / (depth * tanHalf) : 0;
  }
  // Sorted here, so the caller may pass a and b in either order.
  extent[0] = std::fmin(y[0], y[1]);
  extent[1] = std::fmax(y[0], y[1]);
}

float UiPregameWrapYaw(float yaw) {
  // One step is enough for yaw within three pi of zero; a value further out stays outside the
  // range.
  if (yaw > PI)
    return yaw - 2 * PI;
  if (yaw < -PI)
    return yaw + 2 * PI;
  return yaw;
}

// std::fmax passes over a NaN, so a NaN pitch comes out as the lower limit.
float UiPregameClampPitch(float pitch) { return std::fmin(std::fmax(pitch, -0.24504423f), 0.9424779f); }

float UiPregameClampDistance(float distance) { return std::fmin(std::fmax(distance, 85.0f), 250.0f); }
