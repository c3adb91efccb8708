// The controller interface's default input and the controllers that follow
// the player's own character: follow (with the first-person view at the
// closest zoom), follow-walk, follow-steer, follow-move and the pair view.
#include <cmath>

#include "base/rtl/err.h"
#include "engine/agent/agent.h"
#include "ov/agentview/avapi.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charrequest.h"
#include "ov/pref/pref.h"
#include "ov/ui/game/gmcamint.h"

namespace {

// Radians of turn per unit of drag at sensitivity 1, equal to 0.08 degrees: 100 units turn the
// camera by 8 degrees.
constexpr float    kTurnPerUnit   = 0.0013962634f;
constexpr uint32_t kSkillAhead    = 2504;
constexpr uint32_t kSkillRaised   = 3401;
constexpr uint32_t kPrefHoldYaw   = 91;
constexpr uint32_t kPairToken     = 0x6E6F6E63;
// About -11.5 degrees, by which the pair view's facing is swung off the line between the two
// characters.
constexpr float    kPairTurn      = -0.2007129f;

GrPoint3 Position(uint32_t agent) {
  float p[3] = {0, 0, 0};
  AvGetPosition(p, agent);
  return {p[0], p[1], p[2]};
}

GrPoint2 ControlledFacing() {
  AgentVec2 v = {0, 0};
  CharCliGetControlledFacing(&v);
  return {v.x, v.y};
}

void SetControlledFacing(float yaw) { CharCliSetControlledFacing(AgentVec2{std::cos(yaw), std::sin(yaw)}); }

void SetControlledFacing(const GrPoint2& f) { CharCliSetControlledFacing(AgentVec2{f.x, f.y}); }

// The timers count up from the last event, so the smaller one is the later event. The comparisons
// are strict: on a tie walking does not count as the latest.
bool WalkingRecent(const CamState& s) { return s.sinceWalk < s.sinceInput && s.sinceWalk < s.sinceClickMove; }

bool FacingAligned(const CamState& s) {
  GrPoint2 f = ControlledFacing();
  // Within one degree. The difference is wrapped because the two angles may lie on either side of
  // a full turn and still point the same way.
  return std::fabs(GmCamWrapAngle(s.yawTarget - std::atan2(f.y, f.x))) <= 0.017453292f;
}

// Turns the yaw target from agent towards target and sets the tension to 3. With either id 0 it
// returns false and leaves both as they were, and the caller then applies its own yaw rule. From
// (100, 200) to (100, 500) the yaw is atan2(300, 0), a quarter turn.
bool FaceTarget(CamState* s, uint32_t agent, uint32_t target, float* tension) {
  ASSERTMSG(tension != nullptr, "tension != NULL");
  if (!agent || !target)
    return false;
  GrPoint3 a = Position(agent), b = Position(target);
  GmCamSetYawTarget(s, std::atan2(b.y - a.y, b.x - a.x));
  *tension = 3;
  return true;
}

// Persistent yaw and distance become the targets of a new follow camera.
void StartPersistent(CamState* s) {
  // While this flag is set, HoldViewYaw also saves the yaw to m_persistentAngle, from which the
  // next controller starts here.
  s->flags |= CAM_FLAG_PERSISTENT;
  s->yawTarget      = s->m_persistentAngle;
  s->distanceTarget = s->persistentDistance;
  GmCamUnwrapYaw(s);
}

// Leaves the first-person view once the counter passes 2. Each notch out adds 1 and each second
// takes off 0.5, so three notches half a second apart reach 2.5 and leave, while three a second
// apart reach only 2 and stay.
void FirstPersonTick(CamState* s, float dt, CamController* self) {
  GmCamFirstPerson* fp = GmCamFirstPersonGet();
  if (!fp->latch)
    return;
  if (fp->counter > 2) {
    // The latch has to be off before OnZoom is called, or FirstPersonZoom would swallow this notch
    // and only count it again.
    fp->latch   = false;
    fp->counter = 0;
    self->OnZoom(s, -1);
  } else if (fp->counter > 0) {
    fp->counter = fmaxf(fp->counter - 0.5f * dt, 0);
  }
}

// Zoom-out notches count towards leaving the first-person view.
bool FirstPersonZoom(float notches) {
  GmCamFirstPerson* fp = GmCamFirstPersonGet();
  if (!fp->latch)
    return false;
  if (notches < 0)
    fp->counter += -notches;
  return true;
}

// The skill flags that the follow controllers share.
class CamFollowBase : public CamController {
 public:
  void OnEffectAdded(uint32_t skill) override { SetSkill(skill, true); }
  void OnEffectRemoved(uint32_t skill) override { SetSkill(skill, false); }

 protected:
  bool m_ahead  = false;  // skill 2504
  bool m_raised = false;  // skill 3401

  void SetSkill(uint32_t skill, bool on) {
    if (skill == kSkillAhead)
      m_ahead = on;
    else if (skill == kSkillRaised)
      m_raised = on;
  }
  // Up is negative z, so heights are subtracted. Skill 2504 wins when both skills are on, and
  // either one sets k aside. With k 0.92 and a height of 100 the point is 92 above the feet.
  GrPoint3 LookPoint(uint32_t agent, float k) const {
    GrPoint3 p = Position(agent);
    GrPoint2 f = AvGetFacing(agent);
    if (m_ahead)
      return {p.x + 150 * f.x, p.y + 150 * f.y, p.z - 180};
    if (m_raised)
      return {p.x, p.y, p.z - 80};
    return {p.x, p.y, p.z - k * AvGetHeight(agent)};
  }
  // The latch outranks skill 2504, which outranks the usual 25 to 900. Detaching passes false, so
  // that the next controller does not start from the first-person range of 1 to 2.
  void Limits(CamState* s, bool latchApplies) const {
    if (latchApplies && GmCamFirstPersonGet()->latch)
      s->minDistance = 1, s->maxDistance = 2;
    else if (m_ahead)
      s->minDistance = 400, s->maxDistance = 550;
    else
      s->minDistance = 25, s->maxDistance = 900;
  }
  // The view direction becomes the yaw at once.
  static void HoldViewYaw(CamState* s) {
    s->yawTarget = GmCamViewYaw(*s);
    if (s->flags & CAM_FLAG_PERSISTENT)
      s->m_persistentAngle = s->yawTarget;
    s->yaw = s->yawTarget;
  }
};

// The follow controllers whose character turns with the mouse: the camera
// turns as by default and, unless free look holds it, the character faces
// the new yaw.
class CamFollowTurning : public CamFollowBase {
 public:
  void OnDetach(CamState* s) override { Limits(s, false); }
  void OnRotate(CamState* s, uint32_t buttons, const GrPoint2& delta) override {
    GmCamDefaultRotate(s, buttons, delta);
    if (!(s->flags & CAM_FLAG_FREE_LOOK))
      SetControlledFacing(s->yawTarget);
  }
};

class CamFollow : public CamFollowTurning {
 public:
  CamFollow(CamState* s, uint32_t target) : m_target(target) {
    StartPersistent(s);
    // The persistent yaw gives way to the character's facing, except within a quarter second of
    // input or a reset, when the camera's own direction is kept.
    if (s->sinceInput >= 0.25f && s->sinceReset >= 0.25f) {
      GrPoint2 f = ControlledFacing();
      GmCamSetYawTarget(s, std::atan2(f.y, f.x));
    }
  }
  bool Update(CamState* s, float dt, uint32_t agent) override {
    if (!AvValidate(agent))
      return false;
    // Runs before Limits, so that the frame that drops the latch already gets the normal range
    // back.
    FirstPersonTick(s, dt, this);
    GrPoint3 look    = LookPoint(agent, (AvGetCharViewFlags(agent) & 0x2000) ? 0.33f : 0.92f);
    GrPoint2 f       = AvGetFacing(agent);
    float    tension = 6;
    if (!FaceTarget(s, agent, m_target, &tension)) {
      bool walking = WalkingRecent(*s);
      // Alignment sticks while walking: once reached, it survives the facing and the yaw drifting
      // apart on the way. Without walking it is measured anew each frame.
      m_aligned    = walking ? (m_aligned || FacingAligned(*s)) : FacingAligned(*s);
      if (walking && m_aligned) {
        SetControlledFacing(f);
        if (CharCliRecentlyTurned())
          GmCamFaceVector(s, f);
      }
    }
    Limits(s, true);
    GmCamUpdate(s, dt, tension, look, f, GmCamFovSetting());
    return true;
  }
  void OnZoom(CamState* s, float notches) override {
    if (FirstPersonZoom(notches))
      return;
    GmCamZoomNotches(s, notches);
    SetControlledFacing(s->yawTarget);
    // The exact comparison can hit: 118.75 less one notch of 93.75 is 25. The latch takes effect
    // at the next Update, when Limits narrows the range to 1 to 2.
    if (s->distanceTarget == 25)
      GmCamFirstPersonGet()->latch = true;
  }

 private:
  uint32_t m_target;
  // Starts true, so a camera built in the middle of a walk counts as aligned from its first frame.
  bool     m_aligned = true;
};

class CamFollowWalk : public CamFollowBase {
 public:
  CamFollowWalk(CamState* s, uint32_t target) : m_target(target) {
    StartPersistent(s);
    // Taken at the start so that a hold already in force does not count as a new one in the first
    // Update, which would replace the persistent yaw.
    m_held = HoldYaw(*s);
  }
  static bool HoldYaw(const CamState& s) {
    return PrefGetFlag(kPrefHoldYaw) || s.sinceInput < 1 || s.sinceReset < 1;
  }
  bool Update(CamState* s, float dt, uint32_t agent) override {
    if (!AvValidate(agent))
      return false;
    GrPoint3 look    = LookPoint(agent, 0.92f);
    GrPoint2 f       = AvGetFacing(agent);
    float    tension = 0.7f;
    if (!FaceTarget(s, agent, m_target, &tension)) {
      bool hold = HoldYaw(*s);
      if (hold) {
        // Only the first frame of a hold takes the view's yaw. Repeating it each frame would
        // overwrite the turns that OnRotate makes during the hold.
        if (!m_held)
          HoldViewYaw(s);
        tension = 8;
      } else {
        GmCamFaceVector(s, f);
      }
      m_held = hold;
    }
    Limits(s, true);
    GmCamUpdate(s, dt, tension, look, f, GmCamFovSetting());
    return true;
  }
  void OnDetach(CamState* s) override {
    HoldViewYaw(s);
    Limits(s, false);
  }
  void OnRotate(CamState* s, uint32_t, const GrPoint2& delta) override {
    // Update points the yaw at the target agent each frame, so a turn by the user would not last.
    if (m_target)
      return;
    if (delta.x != 0)
      GmCamRotateYaw(s, -delta.x * kTurnPerUnit * GmCamSensitivity(), false);
    if (delta.y != 0)
      GmCamRotatePitch(s, -delta.y * kTurnPerUnit * GmCamSensitivity(), false);
  }
  void OnZoom(CamState*, float) override {}

 private:
  uint32_t m_target;
  bool     m_held = false;
};

// The slow automatic zoom in of kinds 5 and 6 until the user first zooms.
void AutoZoom(CamState* s, float dt) {
  // Needs 60 s without selection or click-move and no zoom so far. It creeps in by 5 units a
  // second; fmaxf picks the smaller of two negative steps, so at 275.05 with dt 0.02 the step is
  // -0.05 and not -0.1, ending at 275.
  if (s->sinceSelect >= 60 && s->sinceClickMove >= 60 && s->sinceZoom == CAM_UNSET && s->distanceTarget > 275)
    GmCamZoomBy(s, fmaxf(-5 * dt, 275 - s->distanceTarget), false);
}

class CamFollowSteer : public CamFollowTurning {
 public:
  explicit CamFollowSteer(CamState* s) { StartPersistent(s); }
  bool Update(CamState* s, float dt, uint32_t agent) override {
    if (!AvValidate(agent))
      return false;
    FirstPersonTick(s, dt, this);
    GrPoint3 look = LookPoint(agent, 0.92f);
    GrPoint2 v    = ControlledFacing();
    if (s->sinceInput >= 0.25f && s->sinceReset >= 0.25f && !(s->flags & CAM_FLAG_FREE_LOOK))
      GmCamFaceVector(s, v);
    AutoZoom(s, dt);
    Limits(s, true);
    GmCamUpdate(s, dt, 8, look, v, GmCamFovSetting());
    return true;
  }
  // Notches can count towards leaving the first-person view here, but reaching 25 does not enter
  // it and the character is not turned.
  void OnZoom(CamState* s, float notches) override {
    if (!FirstPersonZoom(notches))
      GmCamZoomNotches(s, notches);
  }
};

class CamFollowMove : public CamFollowBase {
 public:
  explicit CamFollowMove(CamState* s) { StartPersistent(s); }
  bool Update(CamState* s, float dt, uint32_t agent) override {
    if (!AvValidate(agent))
      return false;
    GrPoint3 look = LookPoint(agent, 0.92f);
    GrPoint2 f    = AvGetFacing(agent);
    if (s->sinceInput >= 0.25f && s->sinceReset >= 0.25f)
      GmCamFaceVector(s, f);
    AutoZoom(s, dt);
    Limits(s, true);
    GmCamUpdate(s, dt, 0.8f, look, f, GmCamFovSetting());
    return true;
  }
  void OnDetach(CamState* s) override {
    HoldViewYaw(s);
    Limits(s, false);
  }
  void OnRotate(CamState*, uint32_t, const GrPoint2&) override {}
  void OnZoom(CamState*, float) override {}
};

class CamPair : public CamController {
 public:
  explicit CamPair(CamState* s) {
    StartPersistent(s);
    s->maxDistance = 900;
    s->minDistance = 25;
  }
  bool Update(CamState* s, float dt, uint32_t agent) override {
    if (!AvValidate(agent))
      return false;
    const float a = 0.92f * AvGetHeight(agent);
    GrPoint3    p = Position(agent);
    p.z -= a;
    uint32_t partner = FindPartner();
    bool     walking = WalkingRecent(*s);
    // Kept up to date with or without a partner, so that the value is current when the partner
    // goes and the branch below needs it.
    m_aligned        = walking ? (m_aligned || FacingAligned(*s)) : FacingAligned(*s);
    GrPoint3 look;
    GrPoint2 facing;
    if (partner) {
      GrPoint3 q = Position(partner);
      q.z -= a;
      s->minDistance = 600, s->maxDistance = 800;
      look           = {(p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2};
      // Turns the line to the partner by kPairTurn. For a partner 400 away along +x the facing
      // becomes about (392, -80). Its length is the distance between the two, not 1.
      float vx = q.x - p.x, vy = q.y - p.y;
      float c = std::cos(kPairTurn), sn = std::sin(kPairTurn);
      facing  = {vx * c - vy * sn, vx * sn + vy * c};
      if (walking && s->sinceInput >= 0.25f && s->sinceReset >= 0.25f)
        GmCamSetYawTarget(s, std::atan2(facing.y, facing.x));
    } else {
      GrPoint2 f = AvGetFacing(agent);
      if (walking && m_aligned)
        SetControlledFacing(f);
      s->minDistance = 25, s->maxDistance = 900;
      look           = p;
      facing         = f;
    }
    GmCamUpdate(s, dt, 6, look, facing, GmCamFovSetting());
    return true;
  }
  void OnRotate(CamState* s, uint32_t buttons, const GrPoint2& delta) override {
    if (s->type == 0)
      s->type = 1;
    GmCamDefaultRotate(s, buttons, delta);
  }
  void OnZoom(CamState* s, float notches) override {
    if (s->type == 0)
      s->type = 1;
    GmCamZoomNotches(s, notches);
  }

 private:
  bool m_aligned = true;
  CArray<uint32_t> m_list;

  // First choice is an agent from the 0x80 enumeration with the pair token, then the first one
  // from the 0x08 enumeration, else 0. The list is emptied before each pass so that agents without
  // the token are not taken for results of the second.
  uint32_t FindPartner() {
    m_list.SetCount(0);
    AvEnumAgents(0x80, &m_list);
    for (uint32_t id : m_list)
      if (AgentGetTeamToken(id) == kPairToken)
        return id;
    m_list.SetCount(0);
    AvEnumAgents(0x08, &m_list);
    return m_list.Count() ? m_list[0] : 0;
  }
};

}  // namespace

// The first-person latch and its exit counter outlive controllers and
// resets.
GmCamFirstPerson* GmCamFirstPersonGet() {
  static GmCamFirstPerson s_firstPerson = {false, 0};
  return &s_firstPerson;
}

void GmCamDefaultRotate(CamState* s, uint32_t buttons, const GrPoint2& delta) {
  if (buttons & 4) {
    if (delta.x != 0)
      GmCamRotateYaw(s, -delta.x * kTurnPerUnit * GmCamSensitivity(), true);
    if (delta.y != 0)
      GmCamRotatePitch(s, -delta.y * kTurnPerUnit * GmCamSensitivity(), true);
  } else if (buttons & 2) {
    if (delta.y != 0) {
      float factor = 1;
      // Only zooming in is slowed, by (distance - 25) / 375 held between 0.2 and 1: full speed
      // from 400 outwards, half at 212.5, a fifth from 100 inwards. At 100 a drag of 0.1 moves 0.1
      // x 750 x 0.2 = 15 units.
      if (delta.y > 0)
        factor = fmaxf(0.2f, fminf(1.0f, (s->distanceTarget - 25) / 375));
      GmCamZoomBy(s, -delta.y * 750 * factor, true);
      s->sinceZoom = 0;
    }
  }
}

void CamController::OnRotate(CamState* s, uint32_t buttons, const GrPoint2& delta) {
  GmCamDefaultRotate(s, buttons, delta);
}
void CamController::OnZoom(CamState* s, float notches) { GmCamZoomNotches(s, notches); }

// The caller owns the new controller. Building it already writes to the state, as the constructor
// loads the persistent yaw and distance.
CamController* GmCamNewFollow(CamState* s, uint32_t targetAgent) { return new CamFollow(s, targetAgent); }
CamController* GmCamNewFollowWalk(CamState* s, uint32_t targetAgent) { return new CamFollowWalk(s, targetAgent); }
CamController* GmCamNewFollowSteer(CamState* s) { return new CamFollowSteer(s); }
CamController* GmCamNewFollowMove(CamState* s) { return new CamFollowMove(s); }
CamController* GmCamNewPair(CamState* s) { return new CamPair(s); }
