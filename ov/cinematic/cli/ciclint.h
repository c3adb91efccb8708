#pragma once
// What the cinematic client's files share.

#include <cstdint>

#include "ov/cinematic/cli/cicliscript.h"

// UI messages of cinematics.
enum : uint32_t {
  UI_MSG_CINE_CAMERA_QUERY = 0x1000006E,  // CineCameraQuery*, filled by the receiver
  UI_MSG_CINE_SHAKE        = 0x10000070,  // {float strength, float seconds}
  UI_MSG_CINE_WAVE         = 0x10000071,  // {float a, float b, float seconds}
  UI_MSG_CINE_SKIP_VOTES   = 0x10000074,  // {count, total}
  UI_MSG_CINE_START        = 0x10000075,  // the value 0 (message 256) or 1 (258) for a payload
  UI_MSG_CINE_SUBTITLE     = 0x10000076,  // {coded text, ms}
  UI_MSG_CINE_CAPTION      = 0x10000077,  // {coded text, coded text, ms}
  UI_MSG_CINE_END          = 0x10000079,
  UI_MSG_CINE_NO_SKIP      = 0x1000007A,
  UI_MSG_CINE_FADE_IN      = 0x1000007B,  // {float seconds}
  UI_MSG_CINE_FADE         = 0x1000007C,  // {float seconds, ARGB, mode}
};

struct CineCameraQuery {
  float* position;  // 3 floats
  float* lookAt;    // 3 floats
  float* fov;
};

// Asks the game view for its camera; without an answer (or with one that
// is not finite) the default camera: look-at at the origin, 75 degrees. A
// look straight down or up keeps yaw 0.
void CineCaptureCamera(CineAngles* angles, float lookAt[3], float* fov);
// The camera position of angles around a look-at point, lowered by the
// height offset.
void CineCameraPosition(const CineAngles& angles, const float lookAt[3], float heightOffset, float position[3]);
// An angle brought into -pi..pi.
float CineWrapAngle(float radians);
void  CineBroadcast(uint32_t id, const void* payload);
