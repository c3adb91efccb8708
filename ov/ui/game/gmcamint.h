/*
 * Divides the game camera into one shared CamState, controllers that steer it and helpers that
 * solve it. In a frame a controller's Update writes targets such as yawTarget and distanceTarget
 * into the state, and may then call GmCamUpdate with a look point and a field of view; the
 * cinematic controller sets the springs itself instead. The state outlives its controllers, so a
 * new one starts from what the last one left, and OnDetach is the place to take back limits and
 * flags. The enums and accessors at the end let the key handlers, the parts and the tests reach
 * the same module values.
 */
#pragma once
// The game camera's parts: the state and its per-frame solve (gmcamstate),
// terrain clearance (gmcamterrain), the controllers (gmcamfollow,
// gmcamspecial) and the service that owns them (gmcam). Up is -z.

#include <cmath>
#include <cstdint>

#include "base/rtl/array.h"
#include "engine/gr/gr.h"

constexpr float CAM_PI      = 3.14159265f;
constexpr float CAM_TWO_PI  = 6.2831855f;
// Infinity marks a value that has not been set. It fails std::isfinite, and as a start value for a
// timer it is later than any finite limit.
constexpr float CAM_UNSET   = HUGE_VALF;
constexpr float CAM_FOV_DEFAULT = 1.3089970f;  // 75 degrees

enum : uint32_t {
  CAM_FLAG_FREE_LOOK  = 0x01,
  CAM_FLAG_INVERT_Y   = 0x02,
  CAM_FLAG_NO_SIGHT   = 0x04,
  CAM_FLAG_GROUND     = 0x08,
  CAM_FLAG_NO_TERRAIN = 0x10,
  CAM_FLAG_PERSISTENT = 0x20,
};

// The position is what the camera uses now and the goal is where it is heading. Setting both to
// the same point is a cut with no movement left over.
struct CamSpring {
  GrPoint3 position;
  GrPoint3 goal;
};

struct CamState {
  int      type           = 1;
  float    curvePitchMax  = 0.5235988f;
  float    curvePitchMin  = -0.3926991f;
  float    curveDistMax   = 900;
  float    curveDistMin   = 25;
  float    yaw            = CAM_UNSET;
  float    pitch          = 0;
  float    distance       = 400;
  float    height         = 0;
  uint32_t flags          = 0;
  // Infinite until an angle is stored. The free camera copies it to yawTarget when it starts, so a
  // state with this left unset gives that camera a yaw target that is not finite.
  float    m_persistentAngle  = CAM_UNSET;
  float    persistentPitch    = 0.224f;
  float    persistentDistance = 400;
  float    tension        = 6;
  float    sinceWalk      = CAM_UNSET;
  float    sinceInput     = CAM_UNSET;
  float    sinceClickMove = CAM_UNSET;
  float    sinceSelect    = CAM_UNSET;
  // Starts at zero while the other timers start infinite, because the observer camera measures its
  // opening pause and ease-in from here: no steering up to 2 seconds, full strength from 7.
  float    sinceReset     = 0;
  float    sinceZoom      = CAM_UNSET;
  float    yawTarget      = CAM_UNSET;
  float    pitchTarget    = 0.224f;
  float    distanceTarget = 400;
  float    maxDistance    = 900;
  float    minDistance    = 25;
  float    heightTarget   = 0;
  // The infinite springs show that no solve has placed the camera yet. Controllers that start from
  // the eye or the look point must test for this first, or infinity minus infinity puts NaN into
  // their directions.
  CamSpring eye        = {{CAM_UNSET, CAM_UNSET, CAM_UNSET}, {CAM_UNSET, CAM_UNSET, CAM_UNSET}};
  CamSpring reverseEye = eye;
  CamSpring lookAt     = eye;
  float    fov       = CAM_FOV_DEFAULT;
  float    fovTarget = CAM_FOV_DEFAULT;
  CArray<GrPoint3> m_lineList{21};
};

// ---- shared math and the state's operations (gmcamstate) ----
float GmCamWrapAngle(float a);
float GmCamAngleApproach(float current, float target, float rate, float dt);
float GmCamApproach(float current, float target, float rate, float dt);
void  GmCamSpringSetUnset(CamSpring* spring);
bool  GmCamSpringIsSet(const CamSpring& spring);
void  GmCamSpringUpdate(CamSpring* spring, float dt, float maxSpeed, float rate, const GrPoint3& goal, bool snap);
void  GmCamFovUpdate(float* fov, float* fovTarget, float dt, float target);
// atan2 of a vector whose NaN components count as negative infinity.
float GmCamAtan2Safe(float y, float x);
// The ground-plane direction from the eye spring to the look-at spring.
float GmCamViewYaw(const CamState& s);

void  GmCamStateReset(CamState* s, float fovSetting);
void  GmCamUpdate(CamState* s, float dt, float tension, const GrPoint3& look, const GrPoint2& facing, float fov);
void  GmCamRotateYaw(CamState* s, float delta, bool immediate);
void  GmCamRotatePitch(CamState* s, float delta, bool immediate);
void  GmCamFaceVector(CamState* s, const GrPoint2& v);
void  GmCamSetYawTarget(CamState* s, float yaw);  // persistent when flagged, unwrapped
void  GmCamZoomBy(CamState* s, float delta, bool immediate);
void  GmCamZoomNotches(CamState* s, float notches);
void  GmCamUnwrapYaw(CamState* s);
float GmCamCurvePitch(const CamState& s, float distance);

// ---- terrain clearance (gmcamterrain) ----
float GmCamTerrainPitch(CamState* s, const GrPoint2& dir, float pitch, float distance, const GrPoint3& look);
float GmCamTerrainSlope(CamState* s, const GrPoint2& dir, float slope, float distance, const GrPoint3& look);
GrPoint3 GmCamSphereLift(const GrPoint3& point, float radius);
bool  GmCamSweepSphereTriangle(const GrPoint3& centre, float radius, const GrPoint3& dir, float maxDistance,
                               const GrPoint3 tri[3], float* t);

// ---- controllers (gmcamfollow, gmcamspecial) ----
enum : uint32_t {
  CAM_KIND_FOLLOW = 0, CAM_KIND_CINEMATIC = 1, CAM_KIND_ORBIT = 2, CAM_KIND_FREE = 3, CAM_KIND_WALK = 4,
  CAM_KIND_STEER = 5, CAM_KIND_MOVE = 6, CAM_KIND_OVERVIEW = 7, CAM_KIND_OBSERVER = 8, CAM_KIND_PAIR = 9,
};

class CamController {
 public:
  virtual ~CamController() = default;
  // The orbit and free cameras return false, leaving the state as it was, when the agent is zero
  // or fails validation. The cinematic and watching cameras return true on every call.
  virtual bool Update(CamState* s, float dt, uint32_t agent) = 0;
  virtual void OnEffectAdded(uint32_t) {}
  // Receives the state because it has to undo settings there, such as the orbit's minimum distance
  // of 150 or the free camera's flags, before another controller relies on them.
  virtual void OnDetach(CamState*) {}
  virtual void OnRotate(CamState* s, uint32_t buttons, const GrPoint2& delta);
  virtual void OnZoom(CamState* s, float notches);
  virtual void OnEffectRemoved(uint32_t) {}
};

// The default input handling of every controller.
void GmCamDefaultRotate(CamState* s, uint32_t buttons, const GrPoint2& delta);

CamController* GmCamNewFollow(CamState* s, uint32_t targetAgent);
CamController* GmCamNewFollowWalk(CamState* s, uint32_t targetAgent);
CamController* GmCamNewFollowSteer(CamState* s);
CamController* GmCamNewFollowMove(CamState* s);
CamController* GmCamNewPair(CamState* s);
CamController* GmCamNewCinematic();
CamController* GmCamNewOrbit(CamState* s, uint32_t agent);
CamController* GmCamNewFreeFly(CamState* s);
CamController* GmCamNewOverview(CamState* s, uint32_t agent, uint32_t marker);
CamController* GmCamNewObserver(CamState* s, uint32_t agent, uint32_t marker);
GrPoint3 GmCamRingCentroid(CamController* observer, const GrPoint3& centre, float inner, float outer, uint32_t token);
// Moves the spring around the centre on an arc, where GmCamSpringUpdate knows nothing of a centre.
// This keeps the distance to the look point from shrinking halfway through a wide turn.
void GmCamOrbitSpringUpdate(CamSpring* spring, float dt, const GrPoint3& goal, const GrPoint3& centre);
void GmCamDebugText(const CamState& s);

// Module values shared by the parts.
float GmCamFovSetting();
float GmCamSensitivity();
struct GmCamFirstPerson {
  bool  latch;
  float counter;
};
GmCamFirstPerson* GmCamFirstPersonGet();
float* GmCamFlySpeedScale();
// Points at the live bit set: the key handlers change it and the free camera reads it once per
// Update.
uint32_t* GmCamFlyKeys();
// The state and switches of the one camera, for the parts and the tests.
CamState* GmCamStateGet();
uint32_t  GmCamControllerKind();
CamController* GmCamController();
