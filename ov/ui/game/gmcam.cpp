// The camera service: the one game camera with its followed agent or
// marker, the mode switches that pick the controller, the effects of the
// controlled character, shake, look-behind and the near-camera fade of the
// followed character. An effect id that the server repeats replaces its
// entry, and effects that arrive while there is no controller are kept
// and replayed at the next rebuild.
#include "ov/ui/game/gmcam.h"

#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/rand.h"
#include "engine/map/mapquery.h"
#include "ov/agentview/avapi.h"
#include "ov/char/cli/charrequest.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/game/gmcamint.h"

namespace {

// Entries are found by effect, while controllers are told only the skill.
struct EffectEntry {
  uint32_t effect, skill, word, effect2;
};

// State of the one camera. It owns m_controller, which may be null, and each user has to check for
// that. The setters keep at most one of agent and marker non-zero, and kind holds the last result
// of KindOfModes.
struct Camera {
  uint32_t       agent = 0;
  CamState       state;
  CamController* m_controller = nullptr;
  GrPoint2       turnRates    = {0, 0};
  // What NearFade applied last, so that it can skip unchanged frames and restore the agent it
  // faded.
  uint32_t       fadedAgent   = 0;
  uint8_t        fadeAlpha    = 255;
  uint32_t       targetAgent  = 0;
  // The last eye and target that differed in x or y. The starting values differ too, so the
  // fallback in ReadView has a usable direction from the first frame.
  GrPoint3       lastEye      = {1, 1, 1};
  GrPoint3       lastTarget   = {0, 0, 0};
  float          lastFov      = CAM_FOV_DEFAULT;
  uint32_t       marker       = 0;
  bool           lookBehind   = false;
  // Remaining shake time; 0 means no shake. While it runs, a smoothPeriod of 0 selects plain
  // random jitter and any other value the curve through smooth.
  float          shakeTime    = 0;
  float          shakeAmp     = 0;
  float          smoothPeriod = 0;
  uint32_t       kind         = 0;
  float          smoothAmp = 0, smoothPhase = 0;
  GrPoint3       smooth[3] = {};
  CArray<EffectEntry> effects{8};

  // At process exit the controller goes with the camera.
  ~Camera() { delete m_controller; }
};

Camera   s_camera;
// Kept outside Camera, so ObjectReset does not touch the switches.
uint32_t s_mode[GM_CAM_MODES];
bool     s_constructed   = false;

constexpr uint32_t kSkillAhead  = 2504;
constexpr uint32_t kSkillNone   = 3433;

// The amplitude is the full width of the range: for random values from 0 to 1, an amplitude of 10
// gives offsets from -5 to 5 on each axis.
GrPoint3 RandomOffset(float amplitude) {
  float x = RandGetFloat() - 0.5f, y = RandGetFloat() - 0.5f, z = RandGetFloat() - 0.5f;
  return {x * amplitude, y * amplitude, z * amplitude};
}

void SmoothShift(Camera* c) {
  c->smooth[0] = c->smooth[1];
  c->smooth[1] = c->smooth[2];
  c->smooth[2] = RandomOffset(c->smoothAmp);
}

// The order of the table is the priority. With free and walk both on the result is free, and
// switching free off falls back to walk. Modes missing from the table never affect the controller.
uint32_t KindOfModes() {
  static const struct {
    uint32_t mode, kind;
  } kOrder[] = {{GM_CAM_MODE_FREE, CAM_KIND_FREE},         {GM_CAM_MODE_OBSERVER_AUTO, CAM_KIND_OBSERVER},
                {GM_CAM_MODE_OBSERVER, CAM_KIND_OVERVIEW}, {GM_CAM_MODE_CINEMATIC, CAM_KIND_CINEMATIC},
                {GM_CAM_MODE_ORBIT, CAM_KIND_ORBIT},       {GM_CAM_MODE_PAIR, CAM_KIND_PAIR},
                {GM_CAM_MODE_MOVE, CAM_KIND_MOVE},         {GM_CAM_MODE_WALK, CAM_KIND_WALK},
                {GM_CAM_MODE_STEER, CAM_KIND_STEER}};
  for (const auto& o : kOrder)
    if (s_mode[o.mode])
      return o.kind;
  return CAM_KIND_FOLLOW;
}

void DeleteController(Camera* c) {
  if (c->m_controller) {
    // The controller is detached while it still exists, so it can work on the shared state one
    // last time.
    c->m_controller->OnDetach(&c->state);
    delete c->m_controller;
    c->m_controller = nullptr;
  }
}

// A new controller knows nothing of running effects, so it is told each one in the order of the
// list.
void ReapplyEffects(Camera* c) {
  ASSERTMSG(c->m_controller, "m_controller");
  for (const EffectEntry& e : c->effects)
    c->m_controller->OnEffectAdded(e.skill);
}

// The old controller always goes first. Only the follow, walk, steer and move controllers get the
// effects replayed; the other kinds return before that.
void Rebuild(Camera* c) {
  DeleteController(c);
  CamState* s = &c->state;
  if (c->kind == CAM_KIND_FREE) {
    c->m_controller = GmCamNewFreeFly(s);
    return;
  }
  if (c->kind == CAM_KIND_OVERVIEW || c->kind == CAM_KIND_OBSERVER) {
    // With neither agent nor marker there is no controller, and GmCamFrame leaves its outputs
    // alone until one of them is set.
    if (c->agent || c->marker)
      c->m_controller = c->kind == CAM_KIND_OVERVIEW ? GmCamNewOverview(s, c->agent, c->marker)
                                                     : GmCamNewObserver(s, c->agent, c->marker);
    return;
  }
  // Without a valid agent even cinematic, orbit and pair fall back to the plain follow controller.
  // The kind itself is kept, so the next rebuild with a valid agent makes the wanted one.
  if (!c->agent || !AvValidate(c->agent)) {
    c->m_controller = GmCamNewFollow(s, c->targetAgent);
    ReapplyEffects(c);
    return;
  }
  switch (c->kind) {
    case CAM_KIND_CINEMATIC: c->m_controller = GmCamNewCinematic(); return;
    case CAM_KIND_ORBIT: c->m_controller = GmCamNewOrbit(s, c->agent); return;
    case CAM_KIND_PAIR: c->m_controller = GmCamNewPair(s); return;
    case CAM_KIND_WALK: c->m_controller = GmCamNewFollowWalk(s, c->targetAgent); break;
    case CAM_KIND_STEER: c->m_controller = GmCamNewFollowSteer(s); break;
    case CAM_KIND_MOVE: c->m_controller = GmCamNewFollowMove(s); break;
    default: c->m_controller = GmCamNewFollow(s, c->targetAgent); break;
  }
  ReapplyEffects(c);
}

void ObjectReset(Camera* c) {
  DeleteController(c);
  c->agent = 0;
  c->effects.Clear();
  GmCamStateReset(&c->state, GmCamFovSetting());
  c->turnRates  = {0, 0};
  c->lastEye    = {1, 1, 1};
  c->lastTarget = {0, 0, 0};
  c->shakeTime = c->shakeAmp = c->smoothPeriod = 0;
  c->fadedAgent  = 0;
  c->fadeAlpha   = 255;
  c->targetAgent = 0;
  c->marker      = 0;
  c->lookBehind  = false;
  // Matches the switches only when they are all off, which is why GmCamReset clears them before
  // calling this.
  c->kind        = CAM_KIND_FOLLOW;
}

// Sets the camera up on first use, so the field-of-view setting is read then and not during static
// initialisation.
Camera* Cam() {
  if (!s_constructed) {
    s_constructed = true;
    ObjectReset(&s_camera);
  }
  return &s_camera;
}

void ReadView(Camera* c, bool reverseAllowed, GrPoint3* eye, GrPoint3* target, float* fov) {
  const CamState& s = c->state;
  *eye              = reverseAllowed && c->lookBehind ? s.reverseEye.position : s.eye.position;
  *target           = s.lookAt.position;
  // A field of view that is zero or not finite keeps the last good one.
  if (s.fov > 0 && std::isfinite(s.fov))
    c->lastFov = s.fov;
  *fov = c->lastFov;
  // Eye and target get the same offset, so a shake moves the view without turning it.
  if (c->shakeTime != 0) {
    GrPoint3 o;
    if (c->smoothPeriod == 0) {
      o = RandomOffset(c->shakeAmp);
    } else {
      // Blends the three points with weights that add up to 1. At phase 0 the result is exactly
      // p[1] and at phase 1 exactly p[2], so when SmoothShift moves p[2] to p[1] and the phase
      // drops by 1, the curve goes on without a jump.
      float x = c->smoothPhase, h = -0.25f * x * x * x + 0.75f * x * x;
      float w0 = h - 0.5f * x, w1 = 1 - 2 * h, w2 = h + 0.5f * x;
      const GrPoint3* p = c->smooth;
      o = {w0 * p[0].x + w1 * p[1].x + w2 * p[2].x, w0 * p[0].y + w1 * p[1].y + w2 * p[2].y,
           w0 * p[0].z + w1 * p[1].z + w2 * p[2].z};
    }
    *eye    = {eye->x + o.x, eye->y + o.y, eye->z + o.z};
    *target = {target->x + o.x, target->y + o.y, target->z + o.z};
  }
  // An eye straight above or below the target has no heading, so the last pair that had one is
  // used instead.
  if (eye->x != target->x || eye->y != target->y) {
    c->lastEye    = *eye;
    c->lastTarget = *target;
  } else {
    *eye    = c->lastEye;
    *target = c->lastTarget;
  }
}

// Fades the focus agent by its distance from the camera, using squared distances: 4225 is 65
// squared and 3025 is 55 squared. From 65 on it is opaque, up to 55 invisible, and between them
// linear: at 60 the alpha is 0.5 * 255, rounded to 128.
void NearFade(Camera* c, const GrPoint3& eye, const GrPoint3& target) {
  // While such an effect is in the list, the fade stays as it was last applied.
  for (const EffectEntry& e : c->effects)
    if (e.skill == kSkillAhead)
      return;
  float    dx = target.x - eye.x, dy = target.y - eye.y, dz = target.z - eye.z;
  float    d2 = dx * dx + dy * dy + dz * dz;
  uint32_t agent = d2 < 4225 ? AvGetFocusAgent() : 0;
  uint8_t  alpha;
  if (d2 >= 4225) {
    alpha = 255;
  } else if (d2 <= 3025) {
    alpha = 0;
  } else {
    float a = std::round((std::sqrt(d2) - 55) / 10 * 255);
    alpha   = a >= 255 ? 255 : a <= 0 ? 0 : (uint8_t)a;
  }
  if (agent == c->fadedAgent && alpha == c->fadeAlpha)
    return;
  // Gives the previous agent its full alpha back. This also covers moving out of range, where
  // agent is 0 and the block below does nothing.
  if (c->fadedAgent && c->fadedAgent != agent && AvValidate(c->fadedAgent)) {
    AvSetMaxAlpha(c->fadedAgent, 255);
    CharCliSetCameraInside(false);
  }
  if (agent && AvValidate(agent)) {
    AvSetMaxAlpha(agent, alpha);
    CharCliSetCameraInside(alpha == 0);
  }
  c->fadedAgent = agent;
  c->fadeAlpha  = alpha;
}

}  // namespace

CamState*         GmCamStateGet() { return &Cam()->state; }
uint32_t          GmCamControllerKind() { return Cam()->kind; }
CamController*    GmCamController() { return Cam()->m_controller; }

// Order matters: the shake advances first, then held turning goes to the controller, then the
// controller updates the state that ReadView reads. The shake timer runs down even without a
// controller.
void GmCamFrame(float dt, GrPoint3* eye, GrPoint3* target, float* fov) {
  Camera* c = Cam();
  if (c->shakeTime != 0) {
    c->shakeTime = fmaxf(c->shakeTime - dt, 0);
    if (c->smoothPeriod != 0) {
      // The phase counts periods. A frame of 0.05 s with a period of 0.02 s adds 2.5, so from
      // phase 0 two points are shifted and 0.5 is left.
      c->smoothPhase += dt / c->smoothPeriod;
      // At most a few points a frame: a long frame skips to the last ones.
      for (uint32_t n = 0; c->smoothPhase >= 1 && n < 4; ++n) {
        SmoothShift(c);
        c->smoothPhase -= 1;
      }
      // After four shifts all three points are new already, so the remaining whole periods can be
      // dropped.
      if (c->smoothPhase >= 1)
        c->smoothPhase = std::fmod(c->smoothPhase, 1.0f);
    }
  } else if (c->smoothPeriod != 0) {
    // Runs on the first frame after the time is used up, and returns the camera to plain jitter
    // for the next GmCamShake.
    c->smoothPeriod = c->smoothAmp = c->smoothPhase = 0;
    c->smooth[0] = c->smooth[1] = c->smooth[2] = {0, 0, 0};
  }
  if (!c->m_controller)
    return;
  if (c->turnRates.x != 0 || c->turnRates.y != 0) {
    // Sent as a drag with the right button (bit 4): a rate of 1 over 0.02 s is a drag of 32. It
    // goes straight to the controller because GmCamSetTurnRates has already applied the inversion,
    // and GmCamRotateInput would apply it twice.
    c->m_controller->OnRotate(&c->state, 4, GrPoint2{c->turnRates.x * dt * 1600, c->turnRates.y * dt * 1600});
    c->state.sinceInput = 0;
  }
  if (!c->m_controller->Update(&c->state, dt, c->agent))
    return;
  ReadView(c, true, eye, target, fov);
  NearFade(c, *eye, *target);
}

// Reads the current view without advancing time. During a plain jitter shake each call draws a new
// random offset, so two calls in one frame can differ.
void GmCamGetView(GrPoint3* position, GrPoint3* target, float* fov) {
  ASSERTMSG(position, "position");
  ASSERTMSG(target, "target");
  ASSERTMSG(fov, "fov");
  *position = *target = {0, 0, 0};
  *fov                = 0;
  ReadView(Cam(), true, position, target, fov);
}

// The vector runs from eye to target and is not normalised.
void GmCamGetLookVector(GrPoint3* vector, bool reverseAllowed) {
  GrPoint3 eye, target;
  float    fov;
  ReadView(Cam(), reverseAllowed, &eye, &target, &fov);
  *vector = {target.x - eye.x, target.y - eye.y, target.z - eye.z};
}

void GmCamViewForPoint(const GrPoint2& point, float yaw, GrPoint3* eye, GrPoint3* target) {
  *target = {point.x, point.y, MapQueryTerrainAltitude(point, 0) - 80};
  // The view looks down at 0.224 radians, so the 400 splits into about 390 back and 89 up. Up is
  // negative z, hence the subtraction.
  const float c = std::cos(0.224f), s = std::sin(0.224f);
  *eye = {target->x - 400 * std::cos(yaw) * c, target->y - 400 * std::sin(yaw) * c, target->z - 400 * s};
}

void GmCamSetAgent(uint32_t agent) {
  Camera* c = Cam();
  c->agent  = agent;
  c->marker = 0;
  Rebuild(c);
}

void GmCamFollowMarker(uint32_t marker) {
  Camera* c = Cam();
  c->agent  = 0;
  c->marker = marker;
  Rebuild(c);
}

// Passing 0, the followed agent or the current target clears the target: 7 sets it, and 7 again
// removes it.
void GmCamSetTargetAgent(uint32_t agent) {
  Camera* c = Cam();
  if (agent && agent != c->agent && agent != c->targetAgent) {
    c->targetAgent = agent;
    Rebuild(c);
  } else if (c->targetAgent) {
    c->targetAgent = 0;
    Rebuild(c);
  }
}

void GmCamOnAgentRemoved(uint32_t agent) {
  Camera* c = Cam();
  if (agent != c->agent)
    return;
  c->agent = 0;
  // A cinematic keeps its controller, because a rebuild without an agent would replace it with the
  // follow camera.
  if (c->kind != CAM_KIND_CINEMATIC)
    Rebuild(c);
}

void GmCamSetMode(uint32_t mode, bool on) {
  ASSERTMSG(mode < GM_CAM_MODES, "mode < arrsize(s_mode)");
  Camera* c     = Cam();
  s_mode[mode]  = on;
  uint32_t kind = KindOfModes();
  // Rebuilds only when the winning kind changes, so switching a mode of lower priority does not
  // disturb the running controller.
  if (kind != c->kind) {
    c->kind = kind;
    Rebuild(c);
  }
}

bool GmCamGetMode(uint32_t mode) {
  ASSERTMSG(mode < GM_CAM_MODES, "mode < arrsize(s_mode)");
  return s_mode[mode] != 0;
}

bool GmCamObserverGetMode(uint32_t mode) { return GmCamGetMode(mode); }

void GmCamReset() {
  for (uint32_t& m : s_mode)
    m = 0;
  Cam();
  ObjectReset(&s_camera);
}

void GmCamRotateInput(uint32_t buttons, const GrPoint2& delta) {
  Camera*  c = Cam();
  GrPoint2 d = delta;
  if (c->state.flags & CAM_FLAG_INVERT_Y)
    d.y = -d.y;
  if (c->m_controller)
    c->m_controller->OnRotate(&c->state, buttons, d);
  // Input counts even when no controller is there to take it.
  c->state.sinceInput = 0;
}

void GmCamZoomInput(float notches) {
  Camera* c = Cam();
  if (c->m_controller)
    c->m_controller->OnZoom(&c->state, notches);
  c->state.sinceInput = 0;
}

void GmCamSetTurnRates(const GrPoint2& rates) {
  Camera* c    = Cam();
  // The inversion is applied when the rates are set; changing it later does not affect rates
  // already stored.
  c->turnRates = {rates.x, (c->state.flags & CAM_FLAG_INVERT_Y) ? -rates.y : rates.y};
}

void GmCamNoteWalk() { Cam()->state.sinceWalk = 0; }
void GmCamNoteClickMove() { Cam()->state.sinceClickMove = 0; }
void GmCamNoteSelect() { Cam()->state.sinceSelect = 0; }

void GmCamSetFreeLook(bool on) {
  CamState* s = &Cam()->state;
  s->flags    = on ? s->flags | CAM_FLAG_FREE_LOOK : s->flags & ~CAM_FLAG_FREE_LOOK;
}
bool GmCamGetFreeLook() { return (Cam()->state.flags & CAM_FLAG_FREE_LOOK) != 0; }
bool GmCamGetHold() { return GmCamGetFreeLook(); }
void GmCamResetTurnFollow() { GmCamNoteWalk(); }

void GmCamSetInvertY(bool on) {
  CamState* s = &Cam()->state;
  s->flags    = on ? s->flags | CAM_FLAG_INVERT_Y : s->flags & ~CAM_FLAG_INVERT_Y;
}

void GmCamSetLookBehind(bool on) {
  // Only switching on is refused in free mode, so look-behind can still be ended there.
  if (on && s_mode[GM_CAM_MODE_FREE])
    return;
  Cam()->lookBehind = on;
}

void GmCamShake(float amplitude, float duration) {
  Camera* c    = Cam();
  c->shakeAmp  = amplitude;
  c->shakeTime = duration;
}

void GmCamShakeSmooth(float amplitude, float period, float duration) {
  Camera* c     = Cam();
  c->smoothPhase = 0;
  c->smoothAmp   = amplitude;
  c->smoothPeriod = period;
  c->smooth[0] = c->smooth[1] = c->smooth[2] = {0, 0, 0};
  // Three shifts fill all three points with random offsets, so the curve is complete from the
  // first frame. SmoothShift reads smoothAmp, which must be set before.
  for (int i = 0; i < 3; ++i)
    SmoothShift(c);
  // With a period of 0 ReadView would use this amplitude, so such a call shows no shake.
  c->shakeAmp  = 0;
  c->shakeTime = duration;
}

// The answer depends on the current mission as well as on the skill: outside missions 686 to 688
// no skill counts.
bool GmCamIsPairEffect(uint32_t skill) {
  uint32_t mission = MissionCliGetMissionId();
  if (mission < 686 || mission > 688)
    return false;
  return (skill >= 2310 && skill <= 2327) || (skill >= 2401 && skill <= 2408) || skill == 2410;
}

void GmCamEffectAdded(const GmCamEffect& effect) {
  Camera* c = Cam();
  // Done before the controller is told of the effect, since switching the mode may replace the
  // controller.
  if (GmCamIsPairEffect(effect.skill))
    GmCamSetMode(GM_CAM_MODE_PAIR, true);
  // A repeated effect id replaces its entry, so one removal clears it.
  EffectEntry entry = {effect.effect, effect.skill, effect.word, effect.effect};
  bool        found = false;
  for (EffectEntry& e : c->effects)
    if (e.effect == effect.effect) {
      // If effect 5 comes first with skill 100 and then with 200, the controller sees 100 removed
      // and 200 added, and the list still has one entry.
      if (c->m_controller && e.skill != effect.skill)
        c->m_controller->OnEffectRemoved(e.skill);
      e     = entry;
      found = true;
    }
  if (!found)
    c->effects.Add(entry);
  if (c->m_controller)
    c->m_controller->OnEffectAdded(effect.skill);
}

void GmCamEffectRemoved(uint32_t effect) {
  Camera*  c     = Cam();
  // Lies outside the pair ranges, so removing an unknown effect changes nothing.
  uint32_t skill = kSkillNone;
  for (uint32_t i = 0; i < c->effects.Count(); ++i)
    if (c->effects[i].effect == effect) {
      skill = c->effects[i].skill;
      // The entry must go before the mode is switched off below: that switch can rebuild the
      // controller, and the replay would bring the ended effect back.
      c->effects.Remove(i);
      if (c->m_controller)
        c->m_controller->OnEffectRemoved(skill);
      break;
    }
  if (GmCamIsPairEffect(skill))
    GmCamSetMode(GM_CAM_MODE_PAIR, false);
}
