// The special cameras: the cinematic camera that replays a script's path,
// the orbit camera circling an agent, the game masters' free-fly camera with
// its keys and debug line, and the observers' overview and automatic
// cameras. Servers remove markers and scripts send any field of view: a
// missing marker follows the look-at point, a zero or non-finite field of
// view keeps the previous one, and a goal at the orbit's centre snaps.
#include <cmath>
#include <cstdio>

#include "base/rtl/err.h"
#include "base/rtl/math.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "engine/map/map.h"
#include "engine/map/mapquery.h"
#include "engine/text/text.h"
#include "ov/agentview/avapi.h"
#include "ov/char/cli/charmap.h"
#include "ov/char/cli/charrequest.h"
#include "ov/cinematic/cinecli.h"
#include "ov/comm/commcli.h"
#include "ov/ui/game/gmcam.h"
#include "ov/ui/game/gmcamint.h"

namespace {

constexpr float    kFlyFov       = CAM_FOV_DEFAULT;
// This is 0.05 degrees in radians. A turn speed of 50 therefore gives 2.5 degrees a second, and
// the top speed of 5000 gives 250.
constexpr float    kFlyTurnUnit  = 0.0008726647f;
constexpr uint32_t kTextLiteral  = 8;
constexpr uint32_t kChatChannel  = 10;

// The two group masks decide which speed ramps up: any movement key drives the flying speed and
// any turning key the turn speed, each independent of the other.
enum : uint32_t {
  FLY_W = 0x001, FLY_S = 0x002, FLY_A = 0x004, FLY_D = 0x008, FLY_UP = 0x010, FLY_DOWN = 0x020, FLY_ALT = 0x040,
  FLY_Q = 0x080, FLY_E = 0x100, FLY_2 = 0x200, FLY_Z = 0x400,
  FLY_MOVE = FLY_W | FLY_S | FLY_A | FLY_D | FLY_UP | FLY_DOWN,
  FLY_TURN = FLY_Q | FLY_E | FLY_2 | FLY_Z,
};

// Pressing a key clears the bit of its opposite, so the last key pressed wins and the two never
// cancel out while both are held.
struct FlyKey {
  uint32_t code, bit, opposite;
};
const FlyKey kFlyKeys[] = {
    {87, FLY_W, FLY_S},   {83, FLY_S, FLY_W},     {65, FLY_A, FLY_D}, {68, FLY_D, FLY_A},
    {27, FLY_UP, FLY_DOWN}, {26, FLY_DOWN, FLY_UP}, {81, FLY_Q, FLY_E}, {69, FLY_E, FLY_Q},
    {50, FLY_2, FLY_Z},   {90, FLY_Z, FLY_2},
};
// These codes are kept out of the table because they have no opposite: one is a plain held bit and
// the other two change the speed scale on each press.
constexpr uint32_t kKeyAlt = 0, kKeyMinus = 7, kKeyEquals = 8;

// The movement key's entry (null for other keys).
const FlyKey* FindFlyKey(uint32_t key) {
  for (const FlyKey& k : kFlyKeys)
    if (k.code == key)
      return &k;
  return nullptr;
}

// The free camera's held keys and speed scale outlive its controllers.
uint32_t s_flyKeys       = 0;
float    s_flySpeedScale = 1.0f;

GrPoint3 Position(uint32_t agent) {
  float p[3] = {0, 0, 0};
  AvGetPosition(p, agent);
  return {p[0], p[1], p[2]};
}

// The centre of the map's rectangle, 100 above the ground.
GrPoint3 MapCentre() {
  MathRect world;
  MapGetRect(&world);
  GrPoint2 at = {(world.x0 + world.x1) / 2, (world.y0 + world.y1) / 2};
  return {at.x, at.y, MapQueryAltitudeSimple(PathPoint{at.x, at.y, 0, 0}, 0) - 100};
}

// Left squared so that callers compare with a squared limit and need no root: 250000 stands for
// 500 units, 28224 for 168.
float SqDist(const GrPoint3& a, const GrPoint3& b) {
  float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

// Plays whatever view CinematicCliUpdate delivers for the frame. The agent is ignored, and both
// input handlers are overridden with empty ones so that the player cannot disturb the path.
class CamCinematic : public CamController {
 public:
  bool Update(CamState* s, float dt, uint32_t) override {
    float    e[3] = {0, 0, 0}, t[3] = {0, 0, 0}, fov = 0;
    uint32_t flags = 0;
    CinematicCliUpdate(dt, e, t, &fov, &flags);
    // A script's field of view that is zero or not finite keeps the last.
    if (!(fov > 0) || !std::isfinite(fov))
      fov = s->fovTarget;
    GrPoint3 E = {e[0], e[1], e[2]}, T = {t[0], t[1], t[2]};
    // Mirrors the eye through the look point in the ground plane but keeps the eye's height. An
    // eye at (0, 0, -200) looking at (100, 50, -100) gives (200, 100, -200).
    GrPoint3 R = {2 * T.x - E.x, 2 * T.y - E.y, E.z};
    // Without bit 2 the frame is a cut. Position and goal are written together in all three
    // springs, and the field of view with its target, so nothing drifts on from the previous shot.
    if (!(flags & 2)) {
      s->eye.position = s->eye.goal = E;
      s->reverseEye.position = s->reverseEye.goal = R;
      s->lookAt.position = s->lookAt.goal = T;
      s->fov = s->fovTarget = fov;
    } else {
      GmCamOrbitSpringUpdate(&s->eye, dt, E, T);
      GmCamOrbitSpringUpdate(&s->reverseEye, dt, R, T);
      GmCamSpringUpdate(&s->lookAt, dt, HUGE_VALF, 10, T, true);
      GmCamFovUpdate(&s->fov, &s->fovTarget, dt, fov);
    }
    // Bit 1 ends the script. The mode is switched off last, when this frame's view is already in
    // the state.
    if (flags & 1)
      GmCamSetMode(GM_CAM_MODE_CINEMATIC, false);
    return true;
  }
  void OnRotate(CamState*, uint32_t, const GrPoint2&) override {}
  void OnZoom(CamState*, float) override {}
};

class CamOrbit : public CamController {
 public:
  CamOrbit(CamState* s, uint32_t agent) {
    float    c = GmCamViewYaw(*s);
    GrPoint2 f = AvGetFacing(agent);
    float    g = std::atan2(f.y, f.x);
    // Picks the sign that turns the camera's yaw towards the agent's facing by the shorter way.
    // With the camera at 3 and the facing at 0, the yaw is not below the facing but the gap is
    // under pi, so the sign is -1. With the facing at -3 the gap of 6 exceeds pi, both tests are
    // false, and +1 carries the yaw up across pi.
    m_direction = ((c < g) == (std::fabs(g - c) < CAM_PI)) ? 1.0f : -1.0f;
    s->minDistance   = 150;
    s->curveDistMin  = 150;
    s->curveDistMax  = 700;
    s->curvePitchMin = 0.2617994f;
    s->curvePitchMax = 0.7853982f;
    s->type          = 0;
    s->flags &= ~CAM_FLAG_PERSISTENT;
    s->heightTarget   = 0;
    s->yawTarget      = c;
    s->distanceTarget = 700;
    GmCamUnwrapYaw(s);
  }
  bool Update(CamState* s, float dt, uint32_t agent) override {
    // Checked before anything else, since the position, facing, health and height below are all
    // read from this agent.
    if (!agent || !AvValidate(agent))
      return false;
    GrPoint3 p = Position(agent);
    GrPoint2 f = AvGetFacing(agent);
    if (m_orbiting)
      GmCamRotateYaw(s, m_direction * dt * 0.04f, false);
    AvCharStat health = {};
    AvGetHealth(agent, &health);
    // Aims at 92 percent of the agent's height, negative because up is -z, or at the feet when
    // health bit 0x10 is set. A height of 100 gives -92.
    float goal  = (health.flags & 0x10) ? 0 : -0.92f * AvGetHeight(agent);
    float step  = 100 * dt;
    float diff  = goal - m_height;
    // Limits the change to 100 units a second in either direction. With a goal of -92 and frames
    // of half a second, the height goes from 0 to -50 and then to -92, as the remaining 42 is less
    // than the step.
    m_height   += diff > step ? step : diff < -step ? -step : diff;
    s->heightTarget = m_height;
    GmCamUpdate(s, dt, 0.2f, p, f, GmCamFovSetting());
    return true;
  }
  void OnDetach(CamState* s) override { s->minDistance = 25; }
  void OnRotate(CamState* s, uint32_t buttons, const GrPoint2& delta) override {
    StopOrbit(s);
    GmCamDefaultRotate(s, buttons, delta);
  }
  void OnZoom(CamState* s, float notches) override {
    StopOrbit(s);
    GmCamZoomNotches(s, notches);
  }
  float Direction() const { return m_direction; }

 private:
  float m_direction = 1;
  bool  m_orbiting  = true;
  float m_height    = 0;

  // The first turn or zoom ends the automatic circling for the life of this controller, as nothing
  // sets the flag again. The type changes only from 0 to 1, so another type set in the meantime is
  // kept.
  void StopOrbit(CamState* s) {
    m_orbiting = false;
    if (s->type == 0)
      s->type = 1;
  }
};

// Flies a point of its own and hands it to GmCamUpdate as the look point, so the movement keys
// shift what the camera looks at and the eye follows from yaw, pitch and distance. The agent's
// position is not used; the agent only has to exist for the camera to keep running.
class CamFreeFly : public CamController {
 public:
  explicit CamFreeFly(CamState* s) : m_position(s->eye.position) {
    // Switched on before the camera ever solved: there is no eye to start
    // from, so start over the map's centre instead of at infinity.
    if (!GmCamSpringIsSet(s->eye))
      m_position = MapCentre();
    s->flags |= CAM_FLAG_PERSISTENT;
    s->heightTarget   = 0;
    // Takes up the stored angle and distance, so the view returns to the player's usual framing
    // whatever the previous controller had aimed for.
    s->yawTarget      = s->m_persistentAngle;
    s->distanceTarget = s->persistentDistance;
    GmCamUnwrapYaw(s);
    // These flags and the terrain budget last as long as the controller is attached. OnDetach
    // clears both and sets the budget to 0.
    s->flags |= CAM_FLAG_NO_SIGHT | CAM_FLAG_NO_TERRAIN;
    MapSetTerrainBudget(1);
  }
  bool Update(CamState* s, float dt, uint32_t agent) override {
    if (!agent || !AvValidate(agent))
      return false;
    const float    scale = *GmCamFlySpeedScale();
    const uint32_t K     = *GmCamFlyKeys();
    // Both speeds are read before they are ramped further down, so a frame moves at the speed
    // reached in the frame before. The first frame of 0.01 seconds moves 0.5 units at the starting
    // speed of 50.
    const float    T = m_turnSpeed, V = m_speed;
    if (K & FLY_Q)
      GmCamRotateYaw(s, dt * T * kFlyTurnUnit, true);
    if (K & FLY_E)
      GmCamRotateYaw(s, -dt * T * kFlyTurnUnit, true);
    if (K & FLY_2)
      GmCamRotatePitch(s, T * kFlyTurnUnit * dt, true);
    if (K & FLY_Z)
      GmCamRotatePitch(s, -T * kFlyTurnUnit * dt, true);
    GrPoint3 d = {s->lookAt.position.x - s->eye.position.x, s->lookAt.position.y - s->eye.position.y,
                  s->lookAt.position.z - s->eye.position.z};
    float    l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Also covers springs that are still unset: infinity minus infinity is NaN, the length is then
    // NaN, the test fails and the direction becomes zero. W then moves nothing for that frame
    // instead of spoiling the position for good.
    d          = l > 0 ? GrPoint3{d.x / l, d.y / l, d.z / l} : GrPoint3{0, 0, 0};
    const float m = V * dt;
    if (K & FLY_W)
      m_position = {m_position.x + d.x * m, m_position.y + d.y * m, m_position.z + d.z * m};
    if (K & FLY_S)
      m_position = {m_position.x - d.x * m, m_position.y - d.y * m, m_position.z - d.z * m};
    // Strafing uses the view direction turned by 90 degrees in the ground plane, without bringing
    // it back to unit length. Looking 60 degrees up or down therefore halves the sideways speed.
    if (K & FLY_A)
      m_position.x -= d.y * m, m_position.y += d.x * m;
    if (K & FLY_D)
      m_position.x += d.y * m, m_position.y -= d.x * m;
    if (K & FLY_UP)
      m_position.z -= m * 0.2f;
    if (K & FLY_DOWN)
      m_position.z += m * 0.2f;
    // A held key adds 1750 a second up to 5000, and without one the speed falls by 3500 a second
    // to 50, all times the scale. At scale 1, one second of holding goes from 50 to 1800. The
    // falling speed does not move the camera, but a key pressed again soon starts from what is
    // left of it.
    m_speed     = (K & FLY_MOVE) ? fminf(V + 1750 * dt * scale, 5000 * scale) : fmaxf(V - 3500 * dt * scale, 50 * scale);
    m_turnSpeed = (K & FLY_TURN) ? fminf(T + 1750 * dt * scale, 5000 * scale) : fmaxf(T - 3500 * dt * scale, 50 * scale);
    s->minDistance = 25, s->maxDistance = 900;
    if (K & FLY_ALT) {
      // The latch gives one debug line for each press, however many frames the key is held. It
      // opens again in an Update that finds the key released.
      if (!m_shown) {
        GmCamDebugText(*s);
        m_shown = true;
      }
    } else {
      m_shown = false;
    }
    GmCamUpdate(s, dt, 6, m_position, GrPoint2{1, 0}, kFlyFov);
    return true;
  }
  void OnDetach(CamState* s) override {
    MapSetTerrainBudget(0);
    s->flags &= ~(CAM_FLAG_NO_SIGHT | CAM_FLAG_NO_TERRAIN);
  }
  void OnRotate(CamState* s, uint32_t buttons, const GrPoint2& delta) override {
    GmCamDefaultRotate(s, buttons, delta);
    // Runs after the default handler because it needs the yaw target that the handler has just
    // changed. In free look the view turns alone and the character keeps its facing.
    if (!(s->flags & CAM_FLAG_FREE_LOOK))
      CharCliSetControlledFacing(AgentVec2{std::cos(s->yawTarget), std::sin(s->yawTarget)});
  }
  void OnZoom(CamState* s, float notches) override {
    GmCamZoomNotches(s, notches);
    CharCliSetControlledFacing(AgentVec2{std::cos(s->yawTarget), std::sin(s->yawTarget)});
  }

 private:
  GrPoint3 m_position;
  float    m_speed     = 50;
  float    m_turnSpeed = 50;
  bool     m_shown     = false;
};

// The overview and the automatic observer camera: both follow an agent or
// a marker with a spring of their own.
class CamWatch : public CamController {
 public:
  CamWatch(CamState* s, uint32_t agent, uint32_t marker, bool observer) : m_agent(agent) {
    GmCamSpringSetUnset(&m_spring);
    // With unset springs these differences are NaN. That is why the yaw below comes from
    // GmCamAtan2Safe and not from std::atan2, which would pass the NaN on.
    float vy = s->lookAt.position.y - s->eye.position.y, vx = s->lookAt.position.x - s->eye.position.x;
    s->minDistance = observer ? 500 : 150;
    s->maxDistance = observer ? 2250 : 1400;
    s->flags |= CAM_FLAG_NO_SIGHT | CAM_FLAG_GROUND;
    // Coming from a persistent view, the camera is framed afresh with its own curve, yaw and
    // distance. Otherwise those values stay, so a change from one watching camera to another does
    // not jump. Clearing the flag is what makes the next one take the second path.
    if (s->flags & CAM_FLAG_PERSISTENT) {
      s->curvePitchMin = observer ? 0.3926991f : 0.2617994f;
      s->curvePitchMax = observer ? 0.7853982f : 0.6283185f;
      s->type          = 0;
      s->curveDistMin  = s->minDistance;
      s->curveDistMax  = s->maxDistance;
      s->flags &= ~CAM_FLAG_PERSISTENT;
      s->heightTarget   = 0;
      s->yawTarget      = GmCamAtan2Safe(vy, vx);
      s->distanceTarget = observer ? 500 : 700;
      GmCamUnwrapYaw(s);
    }
    // A camera state never solved has no yaw yet: the automatic steering
    // needs one.
    if (!std::isfinite(s->yawTarget))
      GmCamSetYawTarget(s, GmCamAtan2Safe(vy, vx));
    GrPoint3          point;
    CharCliMarkerInfo at;
    // An agent takes precedence over the marker. The marker is looked up here only, so the point
    // stays put if the marker is moved or removed later.
    if (agent) {
      point = Position(agent);
      point.z -= 100;
    } else if (CharCliGetMarker(marker, &at)) {
      const PathPoint p = {at.position.x, at.position.y, 0, 0};
      point             = {p.x, p.y, MapQueryAltitudeSimple(p, 0) - 100};
    } else if (GmCamSpringIsSet(s->lookAt)) {
      // The server removed the marker: stay where the camera looks.
      point = s->lookAt.position;
    } else {
      point = MapCentre();
    }
    m_spring.goal     = point;
    // Starting the spring at the current look point makes the view glide over to the new target.
    // If no look point exists yet, it starts on the target itself.
    m_spring.position = GmCamSpringIsSet(s->lookAt) ? s->lookAt.position : point;
  }
  void OnDetach(CamState* s) override {
    s->flags &= ~(CAM_FLAG_NO_SIGHT | CAM_FLAG_GROUND);
    s->maxDistance = 900, s->minDistance = 25;
  }

 protected:
  uint32_t  m_agent;
  CamSpring m_spring;

  // The two results differ in height: the stored goal is already raised by 100, while an agent's
  // position is not. Callers must not raise the first one again.
  GrPoint3 Followed(uint32_t agent) const {
    if (!agent)
      return m_spring.goal;
    return Position(agent);
  }
};

class CamOverview : public CamWatch {
 public:
  CamOverview(CamState* s, uint32_t agent, uint32_t marker) : CamWatch(s, agent, marker, false) {}
  bool Update(CamState* s, float dt, uint32_t agent) override {
    ASSERTMSG(agent == m_agent, "agent == m_agent");
    // Without an agent the goal from the constructor is passed back in on every frame, which keeps
    // the spring settling on the same point.
    GrPoint3 point = m_spring.goal;
    if (agent) {
      point = Position(agent);
      point.z -= 100;
    }
    GmCamSpringUpdate(&m_spring, dt, HUGE_VALF, 2.5f, point, false);
    GmCamUpdate(s, dt, 6, m_spring.position, GrPoint2{0, 1}, GmCamFovSetting());
    return true;
  }
};

// Steers itself: it centres on the group around the followed point, turns towards opponents in the
// distance and widens the view when the action moves far away. Ramps and the time since the last
// reset scale the steps, so the view starts and stops softly.
class CamObserver : public CamWatch {
 public:
  CamObserver(CamState* s, uint32_t agent, uint32_t marker) : CamWatch(s, agent, marker, true) {}
  bool Update(CamState* s, float dt, uint32_t agent) override {
    ASSERTMSG(agent == m_agent, "agent == m_agent");
    GrPoint3 p = Followed(agent);
    GrPoint3 c = Centroid(p, 0, 168, 0);
    // When nobody is near, Centroid returns its input unchanged, which for a marker is the goal
    // already raised by 100. An exact comparison detects this; without it the view would climb
    // another 100 in each frame.
    if (c.x != m_spring.goal.x || c.y != m_spring.goal.y || c.z != m_spring.goal.z)
      c.z -= 100;
    // Looks for others between 1000 and 2000 away, leaving out the followed agent's team. Without
    // an agent the token is 0 and no team is left out.
    GrPoint3 e = Centroid(c, 1000, 2000, agent ? AgentGetTeamToken(agent) : 0);
    float    lx = 0, ly = 0;
    float    ex = e.x - c.x, ey = e.y - c.y;
    // The limit is 1000 squared. If the ring is empty, the centroid is the centre and the offset
    // stays zero; groups on opposite sides can also average to a point too near to count.
    if (ex * ex + ey * ey > 1000000.0f) {
      const float q = 0.7853982f;
      // Rounds the direction to steps of 45 degrees so that small shifts within the group do not
      // swing the view. A bearing of 1.2 is 1.53 steps, rounds to 2 and gives pi/2, which puts the
      // look-ahead at (0, 600).
      float       a = std::round(std::atan2(ey, ex) / q) * q;
      lx = 600 * std::cos(a), ly = 600 * std::sin(a);
    }
    float yawGoal = std::atan2(c.y + ly - s->eye.position.y, c.x + lx - s->eye.position.x);
    float w       = SqDist(c, m_spring.position) < 2000.0f * 2000.0f ? 500.0f : 2250.0f;
    // Both angles lie within one turn, so one correction is enough to get the shorter way. A goal
    // of 3 and a target of -3 differ by 6, which becomes about -0.28.
    float yawErr  = yawGoal - s->yawTarget;
    if (yawErr > CAM_PI)
      yawErr -= CAM_TWO_PI;
    else if (yawErr < -CAM_PI)
      yawErr += CAM_TWO_PI;
    float pitchErr = GmCamCurvePitch(*s, w) - s->pitchTarget;
    float distErr  = w - s->distanceTarget;
    // The ramp grows by one a second up to 2 while the error exceeds pi/16, about 11 degrees, and
    // otherwise falls to 0. Small errors thus let the turning die away instead of being chased.
    m_turnRamp     = std::fabs(yawErr) > 0.19634955f ? fminf(m_turnRamp + dt, 2) : fmaxf(m_turnRamp - dt, 0);
    // Holds still for 2 seconds after a reset, then gains a fifth of full strength a second. At 7
    // seconds the formula reaches exactly 1, so there is no step when it gives way to the
    // constant.
    float sc       = s->sinceReset < 7 ? fmaxf(s->sinceReset - 2, 0) * 0.2f : 1;
    // Capped at 1 so that a long frame lands on the goal and cannot overshoot it.
    float kYaw = fminf(dt * m_turnRamp * sc, 1), k = fminf(dt * sc, 1);
    float y    = s->yawTarget + kYaw * yawErr;
    if (y > CAM_PI)
      y -= CAM_TWO_PI;
    else if (y < -CAM_PI)
      y += CAM_TWO_PI;
    GmCamSetYawTarget(s, y);
    s->type = 1;
    float pt = s->pitchTarget + k * pitchErr;
    // Keeps the pitch target within 54 degrees of level.
    s->pitchTarget = pt < -0.9424779f ? -0.9424779f : pt > 0.9424779f ? 0.9424779f : pt;
    if (s->flags & CAM_FLAG_PERSISTENT)
      s->persistentPitch = s->pitchTarget;
    GmCamZoomBy(s, k * distErr, false);
    // Uses the radius of the near group, 168: the spring gains strength while it is farther than
    // that from the centre and relaxes once it is inside.
    m_springRamp = SqDist(m_spring.position, c) > 28224.0f ? fminf(m_springRamp + dt, 2) : fmaxf(m_springRamp - dt, 0);
    // The speed limit grows with the square of the distance, so the picture moves at a bearable
    // pace at any zoom. At 500 it is 300 units a second; at 2250 the square is 20.25, capped at 6,
    // which gives 1800.
    float sp     = s->distanceTarget / 500;
    GmCamSpringUpdate(&m_spring, dt, fminf(sp * sp, 6) * 300, m_springRamp * 0.8f, c, false);
    GmCamUpdate(s, dt, 6, m_spring.position, GrPoint2{0, 1}, GmCamFovSetting());
    return true;
  }
  // Averages the positions of the agents whose ground distance from the centre lies between the
  // two radii; height plays no part in that test. With no match the centre comes back unchanged,
  // and Update relies on this. A token of 0 leaves no one out.
  GrPoint3 Centroid(const GrPoint3& centre, float inner, float outer, uint32_t token) {
    ASSERTMSG(!m_reusableAgentArray.Count(), "!m_reusableAgentArray.Count()");
    // The query takes a square whose corners reach about 1.41 times the outer radius, so the
    // distance is tested again for each agent.
    MathRect rect = {centre.x - outer, centre.y - outer, centre.x + outer, centre.y + outer};
    AvRegionQuery(rect, 0x88, &m_reusableAgentArray);
    double   sx = 0, sy = 0, sz = 0;
    uint32_t n  = 0;
    for (uint32_t id : m_reusableAgentArray) {
      if (token && AgentGetTeamToken(id) == token)
        continue;
      GrPoint3 p  = Position(id);
      float    dx = p.x - centre.x, dy = p.y - centre.y, d2 = dx * dx + dy * dy;
      if (d2 < inner * inner || d2 > outer * outer)
        continue;
      sx += p.x, sy += p.y, sz += p.z, ++n;
    }
    // Must be emptied before either return, since Update calls this twice in a frame and the
    // assertion at the top expects an empty array.
    m_reusableAgentArray.SetCount(0);
    if (!n)
      return centre;
    return {(float)(sx / n), (float)(sy / n), (float)(sz / n)};
  }

 private:
  float            m_turnRamp   = 1;
  float            m_springRamp = 1;
  CArray<uint32_t> m_reusableAgentArray{64};
};

}  // namespace

// Blends radius, yaw and elevation around the centre separately, then turns the result back into a
// point. A straight blend would cut across the circle and bring the eye too close to the look
// point.
void GmCamOrbitSpringUpdate(CamSpring* spring, float dt, const GrPoint3& goal, const GrPoint3& centre) {
  // A goal that jumps 500 or more is treated as a cut. The negated comparison also catches an
  // unset spring, where the distance is infinite or NaN, and places it directly.
  if (!(SqDist(goal, spring->goal) < 250000.0f)) {
    spring->position = spring->goal = goal;
    return;
  }
  spring->goal = goal;
  GrPoint3 a   = {spring->position.x - centre.x, spring->position.y - centre.y, spring->position.z - centre.z};
  GrPoint3 b   = {goal.x - centre.x, goal.y - centre.y, goal.z - centre.z};
  float    ra = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z), rb = std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z);
  // A point at the centre has no direction: snap to the goal.
  if (!(ra >= 0.001f) || !(rb >= 0.001f)) {
    spring->position = goal;
    return;
  }
  float ya = std::atan2(a.y, a.x), yb = std::atan2(b.y, b.x);
  // Rounding can push the ratio slightly past 1, where asin returns NaN, hence the clamp.
  float ea = std::asin(fmaxf(-1, fminf(1, a.z / ra))), eb = std::asin(fmaxf(-1, fminf(1, b.z / rb)));
  // Moves the goal's yaw by a full turn when needed, so that the blend takes the shorter way round
  // the centre.
  if (yb - ya > CAM_PI)
    yb -= CAM_TWO_PI;
  else if (ya - yb > CAM_PI)
    yb += CAM_TWO_PI;
  // A frame of 0.02 seconds covers a fifth of the way, and one of 0.1 seconds or more arrives at
  // the goal.
  float k = fminf(fmaxf(10 * dt, 0), 1);
  float r = ra + k * (rb - ra), y = ya + k * (yb - ya), e = ea + k * (eb - ea);
  spring->position = {centre.x + r * std::cos(y) * std::cos(e), centre.y + r * std::sin(y) * std::cos(e),
                      centre.z + r * std::sin(e)};
}

// The cast is not checked: the controller must come from GmCamNewObserver.
GrPoint3 GmCamRingCentroid(CamController* observer, const GrPoint3& centre, float inner, float outer, uint32_t token) {
  return static_cast<CamObserver*>(observer)->Centroid(centre, inner, outer, token);
}

void GmCamDebugText(const CamState& s) {
  const GrPoint3 t = s.lookAt.position, c = s.eye.position;
  float          dx = t.x - c.x, dy = t.y - c.y, dz = t.z - c.z;
  // Holds the squared length until MathFastSqrt replaces it in place with an approximate root.
  float          dist = dx * dx + dy * dy + dz * dz;
  MathFastSqrt(&dist);
  // Shifted by half a turn and brought into 0 to 360, so a view along -x reads 0 and one along +x
  // reads 180.
  float yaw = (std::atan2(dy, dx) - CAM_PI) * 57.295776f;
  if (yaw < 0)
    yaw += 360;
  float pitch = std::asin(dz / dist) * 57.295776f;
  char  line[256];
  snprintf(line, sizeof(line),
           "TargetPos: (%.0f, %.0f, %.0f)    CameraPos: (%.0f, %0.f, %0.f)    Angle: (%.0f, %.0f)    "
           "ViewDistance: (%.0f)    Fov: (%.0f)",
           (double)t.x, (double)t.y, (double)t.z, (double)c.x, (double)c.y, (double)c.z, (double)yaw, (double)pitch,
           (double)dist, (double)(s.fov * 57.295776f));
  wchar_t wide[256];
  uint32_t i = 0;
  // Stops at 255 to leave room for the terminator. The cast through unsigned char keeps bytes
  // above 127 from becoming negative.
  for (; line[i] && i < 255; ++i)
    wide[i] = (wchar_t)(unsigned char)line[i];
  wide[i] = 0;
  CommCliPostCoded(kChatChannel, TextEncodeF(kTextLiteral, TEXT_PARAM_STR1, wide, 0));
}

float*    GmCamFlySpeedScale() { return &s_flySpeedScale; }
uint32_t* GmCamFlyKeys() { return &s_flyKeys; }

// Each of these functions returns a new object that the caller has to delete.
CamController* GmCamNewCinematic() { return new CamCinematic(); }
CamController* GmCamNewOrbit(CamState* s, uint32_t agent) { return new CamOrbit(s, agent); }
CamController* GmCamNewFreeFly(CamState* s) { return new CamFreeFly(s); }
CamController* GmCamNewOverview(CamState* s, uint32_t agent, uint32_t marker) {
  return new CamOverview(s, agent, marker);
}
CamController* GmCamNewObserver(CamState* s, uint32_t agent, uint32_t marker) {
  return new CamObserver(s, agent, marker);
}

void GmCamFlyRegisterKeys(uint32_t frame) {
  // The list must cover each code that the two key handlers act on, including the three that are
  // not in the table.
  for (uint32_t key : {87u, 65u, 83u, 68u, 81u, 69u, 50u, 90u, 27u, 26u, kKeyAlt, kKeyMinus, kKeyEquals})
    FrameRegisterKey(frame, key, 4);
}

void GmCamFlyKeyDown(uint32_t key, bool* handled) {
  *handled = false;
  // The highest code in use is 90, so anything above it is left to others without a search.
  if (key > 90)
    return;
  uint32_t* keys = GmCamFlyKeys();
  // The bit for code 0 is stored while handled stays false, so that key remains available to
  // others. The two scale keys multiply and divide by the same 0.75, so one press of each cancels
  // out.
  if (const FlyKey* k = FindFlyKey(key))
    *keys = (*keys | k->bit) & ~k->opposite, *handled = true;
  else if (key == kKeyAlt)
    *keys |= FLY_ALT;
  else if (key == kKeyMinus)
    *GmCamFlySpeedScale() *= 0.75f, *handled = true;
  else if (key == kKeyEquals)
    *GmCamFlySpeedScale() /= 0.75f, *handled = true;
}

// Releasing a key does not bring back its opposite: after W, then S, then letting go of S, the
// camera stands still until W sends another key down. The scale keys act on the press alone, so
// their release is not reported as handled.
void GmCamFlyKeyUp(uint32_t key, bool* handled) {
  *handled = false;
  if (key > 90)
    return;
  uint32_t* keys = GmCamFlyKeys();
  if (const FlyKey* k = FindFlyKey(key))
    *keys &= ~k->bit, *handled = true;
  else if (key == kKeyAlt)
    *keys &= ~FLY_ALT;
}
