// Walking: keyboard walking (movement and turn actions, auto-run, double
// taps, about-face), cursor walking (a ground click walks to the point,
// the held left button walks toward the cursor) and steering.
#include "ov/ui/game/gmwalk.h"

#include <cmath>
#include <limits>

#include "base/rtl/math.h"
#include "base/rtl/time.h"
#include "engine/agent/agent.h"
#include "engine/gr/gr.h"
#include "engine/map/mapdata.h"
#include "engine/map/mapquery.h"
#include "engine/map/path.h"
#include "ov/agentview/avapi.h"
#include "ov/char/charcli.h"
#include "ov/char/cli/charrequest.h"
#include "ov/ui/game/gmcam.h"

namespace {

// Action ids: WalkRegisterKeys registers them, WalkOnAction takes them on press and WalkOnActionUp
// on release. The release has no case for kAboutFace and kToggleAutoRun, which act on the press
// alone.
enum : uint32_t {
  kStrafeLeft   = 145,
  kStrafeRight  = 146,
  kTurnLeft     = 162,
  kTurnRight    = 163,
  kBackward     = 172,
  kForward      = 173,
  kAboutFace    = 177,
  kToggleAutoRun = 183,
};
// Bits of WalkState::flags. While kSuspended is set, WalkUpdate still follows the input and the
// camera modes, but KeyboardStep sends no request and sets no facing.
enum : uint32_t { kDoubleTap = 1, kSuspended = 2 };
// Bits of WalkState::buttons; WalkUpdate masks with 7 to tell the left button held alone from a
// chord.
enum : uint8_t { kLeft = 1, kMiddle = 2, kRight = 4 };
constexpr uint32_t kKeyStates     = 7;
constexpr uint32_t kTapWindowMs   = 200;
// A direction request aims at a point this far ahead. KeyboardStep renews it once less than 256 is
// left, so a straight walk asks again after about 512.
constexpr float    kDistance      = 768;
// Radians per second at turn rate 1: 120 degrees, so a full circle takes three seconds.
constexpr float    kTurnSpeed     = 2.0943952f;
constexpr float    kHalfPi        = 1.5707963705062866f;
// Below this squared length a vector has no direction: a request along it
// would carry infinities or NaNs.
constexpr float    kMinLengthSq   = 1e-12f;
constexpr float    kInf           = std::numeric_limits<float>::infinity();

// The one state behind every entry point. The input functions record keys, buttons, cursor and
// steer here; WalkUpdate turns them into requests and camera modes and keeps what it last sent, so
// that the next update sends just the changes.
struct WalkState {
  // 0 while walking is disabled; WalkUpdate then returns before it sends anything.
  uint32_t  player;
  uint32_t  flags;
  // Each is 0 or 1. A press clears its opposite, so the key pressed last wins.
  int       autoRun, forward, backward, strafeLeft, strafeRight, turnLeft, turnRight;
  // The double-tap windows: open, and the time of the tap that opened it.
  int       keyStates[kKeyStates];
  uint32_t  keyTime[kKeyStates];
  uint8_t   buttons;
  AgentVec2 cursor;
  // When the held left button began to count, or the last follow request. 0 means no timer runs,
  // which is why times stored here go through NowNonZero.
  uint32_t  followStart;
  int       following;
  AgentVec2 steer;
  int       steering;
  // 0 lets the next steer request go out at once instead of after the 16 ms spacing.
  uint32_t  steerTime;
  int       aboutFace;
  uint32_t  aboutFaceTime;
  // Whether the camera's steer mode has been switched on by walking.
  int       keyboardActive;
  // Seconds spent turning while walking, the input of TurnRamp; infinite after a turn on the spot.
  float     turnTime;
  // The rate last given to CharCliSetTurnRate.
  float     turn;
  uint32_t  sendTime;
  // The previous KeyboardStep's movement and turn; a difference from them marks a new request or
  // the stop.
  int       lastForward, lastStrafe;
  float     lastTurn;
  // The target of the last request sent: plane -1 marks a direction request, infinite coordinates
  // mean none stands.
  WalkPoint lastRequest;
};
WalkState s_walk;

// Moves a clock reading of 0 to 1, since 0 stands for "not running" in the stored times.
uint32_t NowNonZero(uint32_t now) { return now ? now : 1; }

// A double-tap window closes 0.2 s after the tap that opened it.
void ExpireKeyStates(uint32_t now) {
  if (!(s_walk.flags & kDoubleTap))
    return;
  // The unsigned difference stays right when the millisecond clock wraps. A tap at 1000 still
  // counts at 1199 and has expired at 1200.
  for (uint32_t i = 0; i < kKeyStates; ++i)
    if (s_walk.keyStates[i] && now - s_walk.keyTime[i] >= kTapWindowMs)
      s_walk.keyStates[i] = 0;
}

// Slot 1 belongs to forward and slot 2 to backward.
void OpenKeyState(uint32_t slot, uint32_t now) {
  s_walk.keyStates[slot] = 1;
  s_walk.keyTime[slot]   = now;
}

// Drops the input and switches off each camera mode that walking had switched on. The player, the
// flags, the last request and the last step's values stay, so a KeyboardStep after a re-enable can
// still see a walk that needs its stop.
void ClearState() {
  s_walk.autoRun = s_walk.forward = s_walk.backward = 0;
  s_walk.strafeLeft = s_walk.strafeRight = s_walk.turnLeft = s_walk.turnRight = 0;
  for (int& k : s_walk.keyStates)
    k = 0;
  s_walk.aboutFace     = 0;
  s_walk.aboutFaceTime = 0;
  if (s_walk.keyboardActive) {
    GmCamSetMode(GM_CAM_MODE_STEER, false);
    s_walk.keyboardActive = 0;
  }
  s_walk.cursor      = {0, 0};
  s_walk.buttons     = 0;
  s_walk.followStart = 0;
  if (s_walk.following) {
    GmCamSetMode(GM_CAM_MODE_MOVE, false);
    s_walk.following = 0;
  }
  s_walk.steer     = {0, 0};
  s_walk.steerTime = 0;
  if (s_walk.steering) {
    GmCamSetMode(GM_CAM_MODE_WALK, false);
    s_walk.steering = 0;
  }
}

// Works on the squared length, so anything shorter than 1e-6 counts as zero.
bool IsZero(AgentVec2 v) { return v.x * v.x + v.y * v.y < kMinLengthSq; }

// The camera's look vector on the ground; (0, 0) when it looks straight
// down or up.
AgentVec2 CameraLook() {
  GrPoint3 look{};
  GmCamGetLookVector(&look, false);
  // Normalizing after z is dropped keeps the camera's pitch out of the length: (0, 1, -0.5) gives
  // about (0, 1).
  return Vec2NormalizeFast(AgentVec2{look.x, look.y});
}

// The facing becomes the camera's look on the ground, if it has one.
void FaceCamera() {
  const AgentVec2 v = CameraLook();
  if (!IsZero(v))
    CharCliSetControlledFacing(v);
}

// Records the request for the next WalkUpdate to carry out. The backward tap is used up even when
// a held button refuses the turn, so a third tap starts a new pair.
void AboutFace() {
  if (s_walk.keyStates[2]) {
    s_walk.keyStates[2] = 0;
  }
  if (s_walk.buttons & (kLeft | kMiddle | kRight))
    return;
  s_walk.aboutFace     = 1;
  s_walk.aboutFaceTime = NowNonZero(TimeGetMs());
}

// Passes on changes of rate only, so callers may repeat the same value every update.
void SetTurn(float rate) {
  if (rate != s_walk.turn) {
    s_walk.turn = rate;
    CharCliSetTurnRate(rate);
  }
}

void SendStop() {
  // Infinity equals no finite target, so the same walk can be asked for again after a stop. It is
  // set before the call because the stop can lead back into WalkUpdate through WalkSuspend.
  s_walk.lastRequest = WalkPoint{kInf, kInf, 0, 0};
  CharCliStop();
}

// False when no call was made.
bool SendDirection(const PathPoint& pos, AgentVec2 dir, float distance, int forward, int strafe, uint32_t send) {
  // The direction may have any length; a zero, infinite or NaN one comes back as (0, 0) and is
  // refused.
  const AgentVec2 unit = Vec2NormalizeFast(dir);
  if (IsZero(unit))
    return false;
  const AgentVec2 target = Vec2Add(AgentVec2{pos.x, pos.y}, Vec2Scale(unit, distance));
  // Drops an exact repeat. The plane test keeps a walk to a point with the same coordinates from
  // passing for this request.
  if (target.x == s_walk.lastRequest.x && target.y == s_walk.lastRequest.y && s_walk.lastRequest.plane == -1)
    return false;
  // With send 0 the old target stays recorded, so KeyboardStep goes on measuring its drift from
  // the last request really sent.
  if (send)
    s_walk.lastRequest = WalkPoint{target.x, target.y, -1, 0};
  CharCliWalkDirection(unit, distance, (float)forward, (float)strafe, send);
  return true;
}

void SendPoint(const WalkPoint& p) {
  // Compares the plane too, since points on different planes can share x and y.
  if (p.x == s_walk.lastRequest.x && p.y == s_walk.lastRequest.y && p.plane == s_walk.lastRequest.plane)
    return;
  s_walk.lastRequest = p;
  CharCliWalkToPoint(PathPoint{p.x, p.y, (uint32_t)p.plane, 0});
}

// The ground under a screen point, false when the eye ray hits nothing.
bool PickGround(AgentVec2 screen, WalkPoint* out) {
  GrPoint3 nearPt{}, farPt{};
  // The same screen point at the near and the far end gives the eye ray through it.
  GrTransformUnprojectPoint(&nearPt, screen.x, screen.y, false);
  GrTransformUnprojectPoint(&farPt, screen.x, screen.y, true);
  GrPoint3 dir{farPt.x - nearPt.x, farPt.y - nearPt.y, farPt.z - nearPt.z};
  const float lenSq = dir.x * dir.x + dir.y * dir.y + dir.z * dir.z;
  // Written as a negated comparison so that a NaN length is refused as well as one too short.
  if (!(lenSq >= kMinLengthSq) || !std::isfinite(lenSq))
    return false;
  const float inv = 1.0f / std::sqrt(lenSq);
  dir = GrPoint3{dir.x * inv, dir.y * inv, dir.z * inv};
  GrPoint3 hit{};
  uint32_t plane = 0;
  if (!MapIntersectSegment(nearPt, dir, &hit, &plane))
    return false;
  *out = WalkPoint{hit.x, hit.y, (int32_t)plane, 0};
  return true;
}

// Cursor walking ends: the facing to the camera, the move mode off, a stop.
void EndFollowing() {
  // Cleared before the stop, which can call back into WalkUpdate.
  s_walk.following = 0;
  FaceCamera();
  GmCamSetMode(GM_CAM_MODE_MOVE, false);
  SendStop();
}

// The share of the full turn rate after t seconds of turning while walking: the first half second
// turns at 0.425 of 120, or 51 degrees a second. Infinity falls through to 1.
float TurnRamp(float t) {
  if (t < 0.5f)
    return 0.425f;
  if (t < 0.75f)
    return 0.565f;
  if (t < 1.0f)
    return 0.752f;
  return 1;
}

// Any OS key mapped to the action is down.
bool IsActionKeyDown(uint32_t action) {
  // The index is the enumeration's own cursor: it starts at 0 and is handed back unchanged on each
  // call.
  uint32_t index = 0, osKey = 0;
  while (FrameEnumKeyMappings(action, &index, &osKey))
    if (FrameIsKeyDown(osKey))
      return true;
  return false;
}

float DiffSq(AgentVec2 a, AgentVec2 b) {
  const AgentVec2 d = Vec2Sub(a, b);
  return d.x * d.x + d.y * d.y;
}

// Keyboard walking; returns moving, or -1 when idle (the camera step is
// skipped).
int KeyboardStep(float dt, uint32_t now, const PathPoint& pos, AgentVec2 facing, uint32_t agent) {
  WalkState& w          = s_walk;
  const bool suspended  = (w.flags & kSuspended) != 0;
  const bool hold       = GmCamGetHold();
  // With the right button held and no camera hold, the turn keys strafe instead of turning.
  const bool strafeTurn = (w.buttons & kRight) && !hold;
  // Left and right button together count as forward. Backward takes one off, so backward during
  // auto-run gives 0.
  int F = (w.autoRun || w.forward || (w.buttons & (kLeft | kRight)) == (kLeft | kRight)) ? 1 : 0;
  if (w.backward)
    F -= 1;
  int S = w.strafeRight - w.strafeLeft;
  if (strafeTurn)
    S += w.turnRight - w.turnLeft;
  float N = 0;
  if (!strafeTurn) {
    // Only a turn on the spot is blocked by a displaced or busy agent; a turn while walking skips
    // the test.
    bool busy = false;
    if (F == 0 && S == 0) {
      float off[3] = {0, 0, 0};
      AvGetAgentOffset(off, agent);
      busy = off[0] != 0 || off[1] != 0 || off[2] != 0 || CharCliControlledIsBusy();
    }
    if (!busy)
      N = (float)(w.turnLeft - w.turnRight);
  }
  // The last step's values belong in this test: the first step after a release must still run to
  // send the stop.
  if (F == 0 && S == 0 && N == 0 && w.lastForward == 0 && w.lastStrafe == 0 && w.lastTurn == 0)
    return -1;
  if (N != 0 && w.lastTurn == 0)
    GmCamResetTurnFollow();
  const int moving = (F != 0 || S != 0 || N != 0) ? 1 : 0;
  // keyboardActive is still 0 on the first step of a walk, so the facing snaps to the camera once.
  // A walk that grows out of a turn on the spot keeps its facing.
  if (!suspended && (F != 0 || S != 0) && !w.keyboardActive && !hold) {
    const AgentVec2 v = CameraLook();
    if (!IsZero(v)) {
      facing = v;
      CharCliSetControlledFacing(v);
    }
  }
  if (N == 0) {
    w.turnTime = 0;
  } else if (F == 0 && S == 0) {
    // Makes TurnRamp return 1, so setting off in the middle of a turn keeps the full rate.
    w.turnTime = kInf;
  } else {
    // The ramp is read before dt is added, so the first step turns at 0.425.
    N *= TurnRamp(w.turnTime);
    w.turnTime += dt;
  }
  if (!suspended && N != 0 && !IsZero(facing)) {
    // Positive N turns counterclockwise, to the left. At rate 1 a step of 0.016 s adds about
    // 0.0335 radians, or 1.9 degrees.
    const float angle = atan2f(facing.y, facing.x) + N * dt * kTurnSpeed;
    facing            = AgentVec2{cosf(angle), sinf(angle)};
    CharCliSetControlledFacing(facing);
  }
  const AgentVec2 fwd  = Vec2Scale(facing, (float)F);
  // The facing turned a quarter to the right: (0, 1) gives (1, 0).
  const AgentVec2 side = Vec2Scale(AgentVec2{facing.y, -facing.x}, (float)S);
  // Forward counts double in a forward diagonal: facing (0, 1) with F = 1 and S = 1 gives (1, 2)
  // normalized, about 27 degrees off the facing. A backward diagonal runs at 45 degrees.
  AgentVec2 move;
  if (F == 0)
    move = side;
  else if (S == 0)
    move = fwd;
  else if (F > 0)
    move = Vec2NormalizeFast(Vec2Add(Vec2Scale(fwd, 2), side));
  else
    move = Vec2NormalizeFast(Vec2Add(fwd, side));
  const bool turnChanged = !suspended && N != w.turn;
  bool sent = false;
  if (!suspended) {
    // The end of a turn counts as new too, so the final heading goes out at once.
    const bool isNew = F != w.lastForward || S != w.lastStrafe || (w.lastTurn != 0 && N == 0);
    if (isNew) {
      if (turnChanged)
        SetTurn(N);
      if (F == 0 && S == 0) {
        // The stop can re-enter WalkUpdate through WalkSuspend. That inner update is suspended,
        // records zero movement and sends no second stop.
        SendStop();
        sent = true;
      } else {
        sent = SendDirection(pos, move, kDistance, F, S, 1);
      }
    } else if (F == 0 && S == 0) {
      if (turnChanged)
        SetTurn(N);
    } else if (moving) {
      // A turn while walking travels in the direction request. SetTurn is not called here, so
      // w.turn stays as it was and the request follows the facing step by step while the rates
      // differ.
      if (turnChanged) {
        sent = SendDirection(pos, move, kDistance, F, S, 1);
      } else {
        const AgentVec2 d = Vec2Sub(AgentVec2{w.lastRequest.x, w.lastRequest.y}, AgentVec2{pos.x, pos.y});
        const float dSq = d.x * d.x + d.y * d.y;
        // 65536 is 256 squared: the walk is renewed before the agent reaches its target.
        if (dSq < 65536.0f) {
          sent = SendDirection(pos, move, kDistance, F, S, 1);
        } else {
          const uint32_t since = now - w.sendTime;
          const float    diff  = DiffSq(move, Vec2NormalizeFast(d));
          // The further the wanted heading is from the line to the last target, the sooner it is
          // corrected: 30 degrees after 250 ms, 1 degree after 500 ms.
          if ((since >= 250 && since < 500 && diff >= 0.268f) || (since >= 500 && diff >= 0.0003f))
            sent = SendDirection(pos, move, kDistance, F, S, 1);
        }
      }
    }
  }
  // Between sent requests, a heading off by a degree or more is passed on with send 0. sendTime
  // does not move for it, so the 250 and 500 ms waits above keep running.
  if (!suspended && (F != 0 || S != 0) && !sent && now - w.sendTime >= 50) {
    const AgentVec2 d = Vec2Sub(AgentVec2{w.lastRequest.x, w.lastRequest.y}, AgentVec2{pos.x, pos.y});
    if (DiffSq(move, Vec2NormalizeFast(d)) >= 0.0003f)
      SendDirection(pos, move, kDistance, F, S, 0);
  }
  if (turnChanged || sent)
    w.sendTime = now;
  w.lastForward = F;
  w.lastStrafe  = S;
  w.lastTurn    = N;
  return moving;
}

}  // namespace

AgentVec2 Vec2Scale(AgentVec2 v, float s) { return AgentVec2{v.x * s, v.y * s}; }
AgentVec2 Vec2Add(AgentVec2 a, AgentVec2 b) { return AgentVec2{a.x + b.x, a.y + b.y}; }
AgentVec2 Vec2Sub(AgentVec2 a, AgentVec2 b) { return AgentVec2{a.x - b.x, a.y - b.y}; }
AgentVec2 Vec2NormalizeFast(AgentVec2 v) {
  float lenSq = v.x * v.x + v.y * v.y;
  // Catches zero, NaN and a square that overflows to infinity; each gives (0, 0).
  if (!(lenSq >= kMinLengthSq) || !std::isfinite(lenSq))
    return AgentVec2{0, 0};
  // Replaces the squared length by its reciprocal root in place: for (3, 4), 25 becomes about 0.2
  // and the result is about (0.6, 0.8).
  MathFastRecipSqrt(&lenSq);
  return Vec2Scale(v, lenSq);
}

// The flags are kept, so a double-tap setting made beforehand still holds.
void WalkEnable(uint32_t player) {
  ClearState();
  s_walk.player = player;
}

// Clears the flags as well, so double tap has to be switched on again afterwards.
void WalkDisable() {
  ClearState();
  s_walk.flags  = 0;
  s_walk.player = 0;
}

void WalkSetDoubleTap(bool on) {
  if (on) {
    s_walk.flags |= kDoubleTap;
  } else {
    // The open windows go too, since ExpireKeyStates does nothing while double tap is off.
    s_walk.flags &= ~kDoubleTap;
    for (int& k : s_walk.keyStates)
      k = 0;
  }
}

void WalkRegisterKeys(FrameId frame) {
  static const uint32_t kKeys[] = {kStrafeLeft, kStrafeRight, kTurnLeft, kTurnRight,
                                   kBackward,   kAboutFace,   kForward,  kToggleAutoRun};
  for (uint32_t key : kKeys)
    FrameRegisterKey(frame, key, 4);
}

bool WalkOnAction(uint32_t action) {
  WalkState&     w   = s_walk;
  const uint32_t now = TimeGetMs();
  // Must come before the windows are read, or a late second press would pass for a double tap.
  ExpireKeyStates(now);
  const bool tap = (w.flags & kDoubleTap) != 0;
  switch (action) {
    case kStrafeLeft: w.strafeLeft = 1, w.strafeRight = 0; break;
    case kStrafeRight: w.strafeRight = 1, w.strafeLeft = 0; break;
    case kTurnLeft: w.turnLeft = 1, w.turnRight = 0; break;
    case kTurnRight: w.turnRight = 1, w.turnLeft = 0; break;
    case kForward:
      if (!tap) {
        w.forward = 1, w.autoRun = 0;
      } else if (!w.keyStates[1]) {
        OpenKeyState(1, now);
        w.forward = 1, w.autoRun = 0;
      } else {
        w.keyStates[1] = 0;
        // Auto-run takes the place of forward, so letting go of the key does not end it.
        w.autoRun = 1, w.forward = 0;
      }
      w.backward = 0;
      break;
    case kBackward:
      if (!tap) {
        w.backward = 1, w.autoRun = 0, w.forward = 0;
      } else if (!w.keyStates[2]) {
        OpenKeyState(2, now);
        w.backward = 1, w.autoRun = 0, w.forward = 0;
      } else {
        AboutFace();
      }
      break;
    case kAboutFace: AboutFace(); break;
    case kToggleAutoRun:
      w.backward = w.forward = 0;
      w.autoRun  = !w.autoRun;
      break;
    default: return false;
  }
  // Reached only by an action walking took; an unknown one returns above and leaves the suspension
  // in place.
  w.flags &= ~kSuspended;
  return true;
}

// Letting go of a key hands over to its opposite if that is still held down: left, then right,
// then right released goes back to left. Auto-run is not touched.
void WalkOnActionUp(uint32_t action) {
  WalkState& w = s_walk;
  switch (action) {
    case kForward: w.forward = 0, w.backward = IsActionKeyDown(kBackward); break;
    case kBackward: w.backward = 0, w.forward = IsActionKeyDown(kForward); break;
    case kTurnLeft: w.turnLeft = 0, w.turnRight = IsActionKeyDown(kTurnRight); break;
    case kTurnRight: w.turnRight = 0, w.turnLeft = IsActionKeyDown(kTurnLeft); break;
    case kStrafeLeft: w.strafeLeft = 0, w.strafeRight = IsActionKeyDown(kStrafeRight); break;
    case kStrafeRight: w.strafeRight = 0, w.strafeLeft = IsActionKeyDown(kStrafeLeft); break;
    default: break;
  }
}

// One source drives each update, in this order: the held left button, a pending about-face,
// steering, then the keyboard. The first three leave moving at 0 unless a recent about-face raises
// it, so the steer mode goes off when they take over.
void WalkUpdate(float dt) {
  WalkState&     w   = s_walk;
  const uint32_t now = TimeGetMs();
  ExpireKeyStates(now);
  if (!w.player)
    return;
  const uint32_t agent = CharCliGetPlayerAgent(w.player);
  if (!AvValidate(agent))
    return;
  PathPoint pos{};
  AgentGetPosition(&pos, agent);
  AgentVec2 facing{};
  CharCliGetControlledFacing(&facing);
  const bool suspended = (w.flags & kSuspended) != 0;
  int moving = 0;
  if ((w.buttons & 7) == kLeft && w.followStart) {
    // The button must be held for 750 ms before the walk follows the cursor; after that the ground
    // is picked again every 100 ms. The keyboard stays out of it during the wait too.
    if (now - w.followStart >= (w.following ? 100u : 750u)) {
      if (!suspended) {
        WalkPoint ground{};
        if (PickGround(w.cursor, &ground))
          SendDirection(pos, Vec2Sub(AgentVec2{ground.x, ground.y}, AgentVec2{pos.x, pos.y}), kDistance, 1, 0, 1);
      }
      if (!w.following)
        GmCamSetMode(GM_CAM_MODE_MOVE, true);
      w.following   = 1;
      w.followStart = NowNonZero(now);
    }
  } else if (w.aboutFace) {
    w.aboutFace       = 0;
    const AgentVec2 v = CameraLook();
    SetTurn(0);
    if (!IsZero(v)) {
      const AgentVec2 back = Vec2Scale(v, -1);
      // A distance of 2 instead of kDistance: just enough of a walk to carry the new direction.
      SendDirection(pos, back, 2, 1, 0, 1);
      CharCliSetControlledFacing(back);
    }
  } else if (w.steering || w.steer.x != 0 || w.steer.y != 0) {
    const bool steerZero = w.steer.x == 0 && w.steer.y == 0;
    if (!suspended && !steerZero && (w.steerTime == 0 || now - w.steerTime >= 16)) {
      GrPoint3 look{};
      GmCamGetLookVector(&look, false);
      if (look.x != 0 || look.y != 0) {
        // The steer vector's up is the camera's forward, hence the quarter turn: (0, 1) adds 0 and
        // (1, 0) adds -90 degrees, to the right.
        const float angle = atan2f(look.y, look.x) + atan2f(w.steer.y, w.steer.x) - kHalfPi;
        SendDirection(pos, AgentVec2{cosf(angle), sinf(angle)}, kDistance, 1, 0, 1);
      }
      w.steerTime = NowNonZero(now);
    }
    if (!w.steering) {
      GmCamSetMode(GM_CAM_MODE_WALK, true);
      w.steering = 1;
    } else if (steerZero) {
      FaceCamera();
      GmCamSetMode(GM_CAM_MODE_WALK, false);
      SendStop();
      w.steering  = 0;
      w.steerTime = 0;
    }
  } else {
    moving = KeyboardStep(dt, now, pos, facing, agent);
    if (moving < 0)
      return;
  }
  if (w.aboutFaceTime) {
    if (now - w.aboutFaceTime < 500)
      moving = 1;
    else
      w.aboutFaceTime = 0;
  }
  // The mode is switched on changes only, with keyboardActive as the memory.
  if (moving && !w.keyboardActive)
    GmCamSetMode(GM_CAM_MODE_STEER, true);
  else if (!moving && w.keyboardActive)
    GmCamSetMode(GM_CAM_MODE_STEER, false);
  w.keyboardActive = moving;
}

// The flag goes up before the update, so that update settles the state without a keyboard request.
// Held keys stay recorded; a new press, steer or button press lifts the suspension.
void WalkSuspend() {
  s_walk.flags |= kSuspended;
  s_walk.autoRun = 0;
  WalkUpdate(0);
}

// Sends nothing itself: the next update finds no forward movement and stops the walk, unless other
// input keeps it going.
void WalkCancelAutoRun() { s_walk.autoRun = 0; }

// Takes effect in WalkUpdate; (0, 0) ends the steering there.
void WalkSetSteer(float x, float y) {
  s_walk.steer = AgentVec2{x, y};
  s_walk.flags &= ~kSuspended;
}

void WalkSetMoveTarget(float x, float y) {
  WalkState& w  = s_walk;
  const float dx = x - w.cursor.x, dy = y - w.cursor.y;
  // Moves under about 0.032 are ignored, as 0.03 squared is 0.0009. The stored cursor stays put,
  // so a slow drift adds up until it counts.
  if (dx * dx + dy * dy < 0.001f)
    return;
  w.cursor = AgentVec2{x, y};
  if (w.buttons & kLeft) {
    // After a chord the timer is 0, so the first real cursor move starts the 750 ms wait.
    if (!w.followStart)
      w.followStart = NowNonZero(TimeGetMs());
    w.flags &= ~kSuspended;
    w.autoRun = 0;
  }
}

void WalkOnGroundClick(float x, float y) {
  WalkState& w = s_walk;
  if (!w.player)
    return;
  w.flags |= kSuspended;
  w.autoRun = 0;
  // Settles the earlier input under suspension, before the left button is recorded, so no keyboard
  // request competes with the click's own.
  WalkUpdate(0);
  w.flags &= ~kSuspended;
  w.buttons |= kLeft;
  w.cursor        = AgentVec2{x, y};
  // Set before the ground is picked, so a click that hits nothing can still become a cursor walk
  // when held.
  w.followStart   = NowNonZero(TimeGetMs());
  w.autoRun       = 0;
  w.aboutFace     = 0;
  w.aboutFaceTime = 0;
  WalkPoint ground{};
  if (!PickGround(AgentVec2{x, y}, &ground))
    return;
  AvSetTargetCursor(GrPoint3{ground.x, ground.y, (float)ground.plane});
  SendPoint(ground);
}

// The left button joins others already held: no ground is picked and no timer starts. Together
// with the right button KeyboardStep reads it as forward.
void WalkOnLeftButtonChord() {
  WalkState& w = s_walk;
  if (!w.player)
    return;
  w.buttons |= kLeft;
  w.flags &= ~kSuspended;
  w.cursor        = AgentVec2{0, 0};
  w.followStart   = 0;
  w.aboutFace     = 0;
  w.aboutFaceTime = 0;
  w.autoRun       = 0;
}

void WalkOnLeftButtonUp() {
  WalkState& w = s_walk;
  w.buttons &= (uint8_t)~kLeft;
  w.cursor      = AgentVec2{0, 0};
  w.followStart = 0;
  // A click shorter than the 750 ms wait has not set following, so the walk to the clicked point
  // goes on after the release.
  if (!(w.flags & kSuspended) && w.following)
    EndFollowing();
}

void WalkSetButtons(uint32_t heldMask, bool pressed) {
  WalkState& w = s_walk;
  // The left bit of heldMask is ignored; that button is set by the ground click and the chord and
  // cleared on its release. A mask of 5 with left not recorded gives 4.
  w.buttons    = (uint8_t)((w.buttons & kLeft) | (heldMask & (kMiddle | kRight)));
  if (pressed)
    w.flags &= ~kSuspended;
  else if (w.flags & kSuspended)
    return;
  if ((w.buttons & (kMiddle | kRight)) && w.following)
    EndFollowing();
}

// Unlike a ground click this leaves walking suspended, so keys still held do not override the walk
// to the point.
void WalkMoveToPoint(const WalkPoint& point) {
  if (!s_walk.player)
    return;
  s_walk.flags |= kSuspended;
  s_walk.autoRun = 0;
  WalkUpdate(0);
  SendPoint(point);
}

// Goes straight to CharCliMoveToPoint, leaving the last request and the suspension alone.
void WalkMoveToScreenPoint(float x, float y) {
  if (!s_walk.player)
    return;
  WalkPoint ground{};
  if (PickGround(AgentVec2{x, y}, &ground))
    CharCliMoveToPoint(PathPoint{ground.x, ground.y, (uint32_t)ground.plane, 0});
}

void WalkMoveToMapPoint(uint32_t index) {
  if (!s_walk.player)
    return;
  // An index without a start point gives null, and nothing is asked.
  if (const MapMissionStart* start = MapGetStartPoint(1, index))
    CharCliMoveToPoint(PathPoint{start->x, start->y, 0, 0});
}

void WalkMoveToMapPoint(float x, float y) {
  if (s_walk.player)
    CharCliMoveToPoint(PathPoint{x, y, 0, 0});
}
