// Walking and turning of the controlled character: paths are computed on the
// map at once and walked leg by leg before the server confirms anything;
// the facing is reported to the server while the character stands.
#include "ov/char/cli/charwalk.h"

#include <bit>
#include <cmath>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "engine/map/mapquery.h"
#include "ov/char/charpool.h"
#include "ov/char/charsend.h"
#include "ov/char/cli/charcliint.h"

namespace {
// Marks an empty path slot or an unknown position. Infinite coordinates cannot be mistaken for a
// real point, and CharCliCharOnLegReached tests for them to see that no leg is left.
constexpr PathPoint kNoPoint    = {INFINITY, INFINITY, 0, 0};
// One leg goes straight to the agent and the rest fill m_path, hence one more than the path holds.
constexpr uint32_t  kMaxLegs    = CHAR_PATH_ENTRIES + 1;
constexpr float     kPathLimit  = 10000.0f;
constexpr float     kPi         = 3.14159265f;

bool IsDead(const CharCliChar* c) { return (c->m_status & CHAR_STATUS_DEAD) != 0; }
bool IsFrozen(const CharCliChar* c) { return (c->m_flags & CHAR_FLAG_FROZEN) != 0; }
bool IsControlled(const CharCliChar* c) { return (c->m_flags & CHAR_FLAG_CONTROLLED) != 0; }
// m_flags bit 5, from the monster class flag 0x1000: no facing reports.
bool ReportsOff(const CharCliChar* c) { return (c->m_flags & CHAR_FLAG_CLASS_1000) != 0; }

bool IsMoving(uint32_t agent) {
  float x, y;
  AgentGetVelocity(&x, &y, agent);
  return x != 0 || y != 0;
}

// Gives {0, 0} for a zero vector; the negated test also catches a NaN length.
AgentVec2 Normalised(float x, float y) {
  const float length = std::sqrt(x * x + y * y);
  if (!(length > 0))
    return {0, 0};
  return {x / length, y / length};
}

// One timer serves both jobs, so it is always set from both due times together.
void Arm(CharCliChar* c) { CharCliTimerSetEarliest(&c->timer, c->timerBits, 2, c->timerDue); }

// Index 0 belongs to the report and 1 to the follow, matching the bit positions that
// CharCliCharOnTimer walks through.
void Schedule(CharCliChar* c, uint32_t bit, uint32_t delay) {
  c->timerBits |= bit;
  c->timerDue[bit == CHAR_TIMER_FACING_REPORT ? 0 : 1] = AgentGetTime() + delay;
  Arm(c);
}

// A report already pending keeps its due time, so constant facing changes cannot push it back
// forever: scheduled at 1000 it is due at 1250, and a call at 1100 leaves that alone.
void ScheduleReport(CharCliChar* c) {
  if (IsDead(c) || IsFrozen(c) || !IsControlled(c) || (c->timerBits & CHAR_TIMER_FACING_REPORT))
    return;
  Schedule(c, CHAR_TIMER_FACING_REPORT, CHAR_FACING_REPORT_DELAY);
}

// Unlike the report, the follow may be scheduled while frozen.
void ScheduleFollow(CharCliChar* c) {
  if (IsDead(c) || !IsControlled(c) || (c->timerBits & CHAR_TIMER_FACING_FOLLOW))
    return;
  Schedule(c, CHAR_TIMER_FACING_FOLLOW, CHAR_FACING_FOLLOW_DELAY);
}

// The floats travel as raw bits, which keeps the infinite angles of an open-ended turn intact. The
// pair is remembered so that CharCliCharTurn can skip repeats.
void SendFacing(CharCliChar* c, float angle, float factor) {
  CharMsgSend62(std::bit_cast<uint32_t>(angle), std::bit_cast<uint32_t>(factor));
  c->sentFacing[0] = angle;
  c->sentFacing[1] = factor;
}

// Every start of a movement makes the next position report go out.
uint32_t Finish() {
  if (CharCliContext* context = CharCliGetContext())
    context->lastReportedPosition = kNoPoint;
  return 1;
}

void ClearPath(CharCliChar* c) {
  for (PathPoint& p : c->m_path)
    p = kNoPoint;
  c->moveSequence = 0;
}

// The legs of a move from the start, without the leading ones that lie
// within length 1 of it on its plane; the index of the first kept leg, or
// count when none remains.
uint32_t FirstLeg(const PathPoint& start, const PathPoint* legs, uint32_t count) {
  // Only leading legs are dropped. With distances 0.5, 0.9 and 40 the result is 2; a leg on
  // another map stops the search however near it is.
  uint32_t i = 0;
  while (i < count && legs[i].map == start.map && MapGetPathLength(start, legs[i], 1.0f, true) <= 1.0f)
    ++i;
  return i;
}

// Writes every slot, so no leg of a former path survives behind a shorter new one.
void QueueLegs(CharCliChar* c, const PathPoint* legs, uint32_t count) {
  for (uint32_t i = 0; i < CHAR_PATH_ENTRIES; ++i)
    c->m_path[i] = i < count ? legs[i] : kNoPoint;
}

// The dot product of two unit vectors, held to 0.33..1 so that moving against the heading slows
// the agent without stopping it. Straight back gives -1 + 0.01, raised to 0.33.
float Alignment(AgentVec2 d, AgentVec2 heading, float bias) {
  return std::fmin(std::fmax(d.x * heading.x + d.y * heading.y + bias, 0.33f), 1.0f);
}

void FacingReport(CharCliChar* c) {
  // These cases drop the report for good; the ones below only put it off.
  if (ReportsOff(c) || (c->facing.x == 0 && c->facing.y == 0) || !(c->m_flags & CHAR_FLAG_CAMERA_FACING))
    return;
  // Turning or moving means another try after 250 ms. For a dead or frozen character
  // ScheduleReport itself declines, so the report ends here.
  if (IsDead(c) || IsFrozen(c) || c->turnInput != 0 || IsMoving(c->m_agent)) {
    ScheduleReport(c);
    return;
  }
  AgentVec2 current;
  AgentGetDirection(&current, c->m_agent);
  const float target = std::atan2(c->facing.y, c->facing.x);
  // Folds the difference into -pi..pi to turn the short way: from -170 to 170 degrees is 340,
  // which becomes -20.
  float       diff   = std::remainder(target - std::atan2(current.y, current.x), 2 * kPi);
  float       factor = std::fabs(diff) / CHAR_TURN_RATE;
  // Full rate from 60 degrees up, falling linearly below: 30 degrees is 0.25 of the turn rate and
  // gives 0.5. At 5 degrees the factor is about 0.083, too small to act on.
  factor             = factor < 0.5f ? 2 * factor : 1.0f;
  if (factor < 0.1f)
    return;
  AgentRotateTo(c->m_agent, target, factor * CHAR_TURN_RATE, 0);
  SendFacing(c, target, factor);
}

void FacingFollow(CharCliChar* c) {
  const uint32_t now = AgentGetTime();
  float          vx, vy;
  AgentGetVelocity(&vx, &vy, c->m_agent);
  // Only a walk to a point steers the facing by velocity; with key movement the stored facing
  // stays.
  if (!IsDead(c) && c->walkToPoint == 1 && (vx != 0 || vy != 0)) {
    c->facing = Normalised(vx, vy);
    ScheduleReport(c);
    c->lastFacingChange = now;
  }
  // Repeats every 100 ms until 2 seconds have passed since the last change; each change above
  // restarts that span. The signed difference holds across the clock's wrap.
  if ((int32_t)(now - c->lastFacingChange) < (int32_t)CHAR_FACING_FOLLOW_SPAN)
    ScheduleFollow(c);
}
}  // namespace

uint32_t CharCliDirectionCode(float forward, float strafe) {
  // Negative strafe is left. With both axes at zero the code is forward.
  const uint32_t side = strafe < 0 ? 1 : strafe > 0 ? 2 : 0;
  if (forward > 0)
    return side == 0 ? CHAR_DIR_FORWARD : side == 1 ? CHAR_DIR_FORWARD_LEFT : CHAR_DIR_FORWARD_RIGHT;
  if (forward < 0)
    return side == 0 ? CHAR_DIR_BACK : side == 1 ? CHAR_DIR_BACK_LEFT : CHAR_DIR_BACK_RIGHT;
  return side == 0 ? CHAR_DIR_FORWARD : side == 1 ? CHAR_DIR_LEFT : CHAR_DIR_RIGHT;
}

uint32_t CharCliCharWalkToPoint(CharCliChar* c, const PathPoint& target) {
  PathPoint position;
  AgentGetPosition(&position, c->m_agent);
  // Standing exactly on the target gives no direction, so the old facing is kept.
  if (target.x != position.x || target.y != position.y) {
    c->facing = Normalised(target.x - position.x, target.y - position.y);
    ScheduleReport(c);
  }
  c->lastFacingChange = AgentGetTime();
  ScheduleFollow(c);
  // Checked after the facing was stored, so a character that may not move can still turn towards
  // its target.
  if ((c->m_status & CHAR_STATUS_NO_MOVE) || IsFrozen(c)) {
    AgentStop(c->m_agent, c->moveSequence);
    return Finish();
  }
  if (MapGetPathLength(target, position, 1.0f, true) <= 1.0f)
    return Finish();
  PathPoint legs[kMaxLegs];
  uint32_t  count = 0;
  MapPathMoveTo(position, target, kPathLimit, kMaxLegs, &count, legs);
  // Keeps the index below within the array whatever count the map call reports.
  if (count > kMaxLegs)
    count = kMaxLegs;
  const uint32_t first = FirstLeg(position, legs, count);
  if (first >= count)
    return 0;
  // A new number for each leg lets CharCliCharOnLegReached tell notifications of an earlier leg
  // from the current one.
  c->moveSequence += 1;
  // A zero heading switches off the alignment scaling on later legs, so the walk keeps full speed.
  c->heading       = {0, 0};
  c->speedFactor   = 1.0f;
  c->directionCode = CHAR_DIR_FORWARD;
  c->walkToPoint   = 1;
  AgentMoveTo(c->m_agent, legs[first], 1.0f, 1, c->moveSequence);
  QueueLegs(c, legs + first + 1, count - first - 1);
  return Finish();
}

uint32_t CharCliCharMoveByKeys(CharCliChar* c, const PathPoint& start, AgentVec2 heading, AgentVec2 displacement,
                               uint32_t code) {
  if ((c->m_status & (CHAR_STATUS_NO_MOVE | CHAR_STATUS_DEAD)) || IsFrozen(c)) {
    AgentStop(c->m_agent, c->moveSequence);
    return Finish();
  }
  PathPoint legs[kMaxLegs];
  uint32_t  count = 0;
  MapPathMoveDir(start, GrPoint2{displacement.x, displacement.y}, 0, kMaxLegs, &count, legs);
  if (count > kMaxLegs)
    count = kMaxLegs;
  const uint32_t first = FirstLeg(start, legs, count);
  if (first >= count)
    return 0;
  // Compared with the heading last given to the agent, so small drifts add up until they pass
  // about one degree. From (0, 1) to (0, 1.01) is 0.0001 and changes nothing.
  const float dx = heading.x - c->heading.x, dy = heading.y - c->heading.y;
  if (dx * dx + dy * dy >= 0.0003f || code != c->directionCode) {
    ASSERT(code < 16);
    c->heading       = heading;
    c->directionCode = code;
    AgentSetFacing(c->m_agent, heading, code);
  }
  if (code >= CHAR_DIR_FORWARD && code <= CHAR_DIR_FORWARD_RIGHT)
    c->speedFactor = 1.0f;
  else if (code >= CHAR_DIR_BACK && code <= CHAR_DIR_BACK_RIGHT)
    c->speedFactor = 0.66f;
  else if (code == CHAR_DIR_LEFT || code == CHAR_DIR_RIGHT)
    c->speedFactor = 0.75f;
  const AgentVec2 d = Normalised(legs[first].x - start.x, legs[first].y - start.y);
  // The bias lets a first leg slightly off the heading keep full speed. The stored speedFactor
  // leaves this alignment out, because each later leg is scaled by its own.
  const float     f = Alignment(d, heading, 0.01f);
  c->moveSequence += 1;
  c->walkToPoint = 0;
  AgentMoveTo(c->m_agent, legs[first], c->speedFactor * f, 0, c->moveSequence);
  QueueLegs(c, legs + first + 1, count - first - 1);
  return Finish();
}

void CharCliCharOnLegReached(CharCliChar* c, uint32_t sequence) {
  // Copied before the queue shifts, since the slot is overwritten below.
  const PathPoint next = c->m_path[0];
  // A number that does not match ends the whole walk just as an empty queue does.
  if (sequence != c->moveSequence || (std::isinf(next.x) && std::isinf(next.y))) {
    CharCliCharOnMoveEnded(c);
    return;
  }
  float speed = c->speedFactor;
  if (c->heading.x != 0 || c->heading.y != 0) {
    PathPoint position;
    AgentGetPosition(&position, c->m_agent);
    speed *= Alignment(Normalised(next.x - position.x, next.y - position.y), c->heading, 0);
  }
  c->moveSequence += 1;
  AgentMoveTo(c->m_agent, next, speed, c->walkToPoint, c->moveSequence);
  for (uint32_t i = 0; i + 1 < CHAR_PATH_ENTRIES; ++i)
    c->m_path[i] = c->m_path[i + 1];
  c->m_path[CHAR_PATH_ENTRIES - 1] = kNoPoint;
}

void CharCliCharOnMoveEnded(CharCliChar* c) {
  ClearPath(c);
  ScheduleReport(c);
}

void CharCliCharStop(CharCliChar* c) {
  // Has to come before ClearPath, which sets the sequence number to 0.
  AgentStop(c->m_agent, c->moveSequence);
  ClearPath(c);
  c->lastFacingChange = AgentGetTime();
  ScheduleFollow(c);
  const CharCliContext* context = CharCliGetContext();
  if (context && context->playerControlledChar == c)
    FrameBroadcastMessage(CHAR_UI_WALK_STOPPED, nullptr, nullptr);
}

// Leaves the queue and the sequence number alone; they are cleared when the agent module reports
// the end through CharCliCharOnMoveEnded.
void CharCliCharHalt(CharCliChar* c) { AgentStop(c->m_agent, c->moveSequence); }

// The vector needs no unit length, as only its angle is sent; {0, 0} makes the later report do
// nothing.
void CharCliCharSetFacing(CharCliChar* c, AgentVec2 facing) {
  c->facing = facing;
  ScheduleReport(c);
}

void CharCliCharTurn(CharCliChar* c, float rate) {
  // The input is cleared so that a stale turn does not hold back facing reports afterwards.
  if (IsDead(c) || IsFrozen(c) || !IsControlled(c)) {
    c->turnInput = 0;
    return;
  }
  if (ReportsOff(c))
    return;
  c->turnInput = rate;
  float angle, factor;
  if (rate == 0) {
    AgentVec2 current;
    AgentGetDirection(&current, c->m_agent);
    angle  = std::atan2(current.y, current.x);
    factor = 1.0f;
    AgentStopRotation(c->m_agent, 0);
  } else {
    // An infinite angle stands for turning without an end, its sign for the direction.
    angle  = rate > 0 ? INFINITY : -INFINITY;
    factor = std::fabs(rate);
    AgentRotateTo(c->m_agent, angle, factor * CHAR_TURN_RATE, 0);
  }
  // Held keys repeat the same pair and send nothing new; while moving nothing is sent at all.
  if (!IsMoving(c->m_agent) && (angle != c->sentFacing[0] || factor != c->sentFacing[1]))
    SendFacing(c, angle, factor);
}

void CharCliCharSetCameraFacing(CharCliChar* c, bool on) {
  if (!on) {
    c->m_flags &= ~CHAR_FLAG_CAMERA_FACING;
    return;
  }
  c->m_flags |= CHAR_FLAG_CAMERA_FACING;
  if (!AvIsCinematic())
    ScheduleReport(c);
}

void CharCliCharSetStatus(CharCliChar* c, uint32_t status) {
  // Only newly set bits act: going from 0x10 to 0x110 raises 0x100 alone.
  const uint32_t raised = status & ~c->m_status;
  if (raised & CHAR_STATUS_DEAD) {
    CharCliCharHalt(c);
    // Must run before the new status is stored, because CharCliCharTurn returns early for a dead
    // character and would neither stop the rotation nor report it.
    CharCliCharTurn(c, 0);
  }
  if (raised & CHAR_STATUS_NO_MOVE)
    CharCliCharHalt(c);
  // A death that ends schedules no facing report: the next change does.
  c->m_status = status;
}

void CharCliCharFaceAgent(CharCliChar* c, uint32_t agent) {
  if (!AgentIsValid(agent) || (c->m_flags & CHAR_FLAG_CLASS_1000))
    return;
  float ox, oy, tx, ty;
  AgentGetPosition2d(&ox, &oy, c->m_agent);
  AgentGetPosition2d(&tx, &ty, agent);
  if (ox == tx && oy == ty)
    return;
  AgentRotateTo(c->m_agent, atan2f(ty - oy, tx - ox), CHAR_TURN_RATE, 0);
}

void CharCliCharSetFrozen(CharCliChar* c, bool on) {
  if (on) {
    // The flag goes first, so the turn call only clears the input and sends nothing.
    c->m_flags |= CHAR_FLAG_FROZEN;
    CharCliCharTurn(c, 0);
  } else {
    // Cleared before scheduling, which a frozen character is refused.
    c->m_flags &= ~CHAR_FLAG_FROZEN;
    ScheduleReport(c);
  }
}

void CharCliCharOnTimer(CharCliChar* c) {
  const uint32_t now = AgentGetTime();
  uint32_t       due = 0;
  for (uint32_t i = 0; i < 2; ++i)
    if ((c->timerBits & (1u << i)) && (int32_t)(c->timerDue[i] - now) <= 0)
      due |= 1u << i;
  // Cleared before the handlers run, since both may schedule themselves again and a bit still set
  // would block that.
  c->timerBits &= ~due;
  if (due & CHAR_TIMER_FACING_REPORT)
    FacingReport(c);
  if (due & CHAR_TIMER_FACING_FOLLOW)
    FacingFollow(c);
  // Sets the timer for whatever is still pending, including a bit that was not yet due.
  Arm(c);
}
