#pragma once
// The pregame scene's camera maths (on the critically damped springs of
// uispring.h): the camera pose around the characters' anchor, the look height that frames a
// character, and the screen extent of a standing character. z grows
// downward; the camera's up is (0, 0, -1).
#include <cstdint>

#include "engine/gr/gr.h"
#include "ov/ui/uispring.h"

// Mouse controls a camera mode allows.
enum : uint32_t {
  UI_PREGAME_CTL_PITCH = 1,
  UI_PREGAME_CTL_HEADING = 2,
  UI_PREGAME_CTL_ZOOM = 4,
};
uint32_t UiPregameCameraControls(uint32_t mode);

// The look target and eye for pitch, yaw, distance and look offset (x, y).
void  UiPregamePose(const GrPoint3& anchor, float pitch, float yaw, float distance, float offsetX, float offsetY,
                    GrPoint3* eye, GrPoint3* target);
// Height visible at the anchor's horizontal distance from the eye, for a
// camera at eye looking at (anchor x, anchor y, target z) with the vertical
// field of view.
float UiPregameVisibleHeight(const GrPoint3& anchor, const GrPoint3& eye, const GrPoint3& target, float fov);
// Height of the look point above the anchor that frames a character of the
// height in the visible height: a small one whole and centred, a tall one
// from its head down.
float UiPregameLookHeight(float height, float visible);
// Vertical screen extent {min, max} (projected y / w) of the points at
// heights a and b above the anchor, for a camera at eye looking at target.
void  UiPregameScreenExtent(const GrPoint3& anchor, const GrPoint3& eye, const GrPoint3& target, float fov, float a,
                            float b, float extent[2]);

// Yaw brought back into [-pi, pi] by one step of 2 pi.
float UiPregameWrapYaw(float yaw);
float UiPregameClampPitch(float pitch);
float UiPregameClampDistance(float distance);
