#pragma once
// The game camera: the one camera of the game view. It follows an agent or
// a map marker, picks its controller from the mode switches, and gives the
// game view an eye, a look-at point and a field of view once a frame. It
// never draws and never talks to the servers. Game thread only.

#include <cstdint>

#include "engine/gr/gr.h"

// Mode switches; the first one on, in the order free, observer-auto,
// observer, cinematic, orbit, pair, move, walk, steer, picks the controller.
enum GmCamMode : uint32_t {
  GM_CAM_MODE_CINEMATIC     = 0,
  GM_CAM_MODE_ORBIT         = 1,
  GM_CAM_MODE_FREE          = 2,
  GM_CAM_MODE_WALK          = 3,
  GM_CAM_MODE_STEER         = 4,
  GM_CAM_MODE_MOUSE_LOOK    = 5,  // read by other modules only
  GM_CAM_MODE_MOVE          = 6,
  GM_CAM_MODE_OBSERVER      = 7,
  GM_CAM_MODE_OBSERVER_AUTO = 8,
  GM_CAM_MODE_OUTPOST       = 9,  // read by other modules only
  GM_CAM_MODE_PAIR          = 10,
  GM_CAM_MODES              = 11,
};

// Per frame: runs the controller and the solve; without a controller, or
// when it has no view this frame, the outputs keep their values.
void GmCamFrame(float dt, GrPoint3* eye, GrPoint3* target, float* fov);
void GmCamGetView(GrPoint3* position, GrPoint3* target, float* fov);
void GmCamGetLookVector(GrPoint3* vector, bool reverseAllowed);
// A fixed view of a map point: 80 above the terrain, 400 back along yaw.
void GmCamViewForPoint(const GrPoint2& point, float yaw, GrPoint3* eye, GrPoint3* target);

// What the camera follows (each rebuilds the controller).
void GmCamSetAgent(uint32_t agent);
void GmCamFollowMarker(uint32_t marker);
void GmCamSetTargetAgent(uint32_t agent);
void GmCamOnAgentRemoved(uint32_t agent);

void GmCamSetMode(uint32_t mode, bool on);
bool GmCamGetMode(uint32_t mode);
// The observer browser's entry point; the same as GmCamGetMode.
bool GmCamObserverGetMode(uint32_t mode);
// All switches off, then the camera's reset (no controller until the next
// rebuild).
void GmCamReset();

// Input: buttons are bit (1 << number) per held button (0 left, 1 middle,
// 2 right); zoom in wheel notches (positive zooms in).
void GmCamRotateInput(uint32_t buttons, const GrPoint2& delta);
void GmCamZoomInput(float notches);
void GmCamSetTurnRates(const GrPoint2& rates);
void GmCamNoteWalk();
void GmCamNoteClickMove();
void GmCamNoteSelect();
void GmCamSetFreeLook(bool on);
bool GmCamGetFreeLook();
// Walking's view of the camera: the hold is the free look (the game view's
// action 176 held), under which the turn keys turn instead of strafing;
// a turn by keys beginning counts as the latest walking (the since-walk
// timer to 0), so that the follow camera swings after the character.
bool GmCamGetHold();
void GmCamResetTurnFollow();
void GmCamSetInvertY(bool on);
void GmCamSetLookBehind(bool on);
// The field-of-view setting; a value that is not finite or not positive
// keeps the previous setting, others are clamped to 1..179 degrees.
void GmCamSetFovDegrees(float degrees);
void GmCamSetSensitivity(float value);

void GmCamShake(float amplitude, float duration);
void GmCamShakeSmooth(float amplitude, float period, float duration);

// Effects of the controlled character that change the camera.
struct GmCamEffect {
  uint32_t skill;
  uint32_t word;
  uint32_t effect;
};
void GmCamEffectAdded(const GmCamEffect& effect);
void GmCamEffectRemoved(uint32_t effect);
bool GmCamIsPairEffect(uint32_t skill);

// The free camera's keys (event system key codes); handled reports whether
// the key was used.
void GmCamFlyRegisterKeys(uint32_t frame);
void GmCamFlyKeyDown(uint32_t key, bool* handled);
void GmCamFlyKeyUp(uint32_t key, bool* handled);
