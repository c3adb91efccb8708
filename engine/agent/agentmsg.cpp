// The agent messages: the server's ids 30 to 47 and the client's 10 and 11.
// Every message is server input: a message that names no agent, a refused
// index, a slot already taken, a definition nobody registered or a float
// that is not finite is dropped with a log line; points are held inside the
// world and values to their ranges. Every handler keeps the connection.
#include <cmath>
#include <cstring>

#include "base/rtl/log.h"
#include "engine/agent/agentint.h"
#include "engine/agent/agentmsgdesc.h"
#include "net/msg/msgconn.h"

using namespace agent;

namespace {

// Offsets are in bytes from the start of the unpacked record, where word 0 is the message id and
// word 4 is usually the agent index. Reading through memcpy avoids any alignment or aliasing
// demand on the buffer.
struct Fields {
  const uint8_t* b;
  uint32_t U(uint32_t offset) const {
    uint32_t v;
    memcpy(&v, b + offset, 4);
    return v;
  }
  float F(uint32_t offset) const {
    float v;
    memcpy(&v, b + offset, 4);
    return v;
  }
};

bool Finite(std::initializer_list<float> values) {
  for (float v : values)
    if (!std::isfinite(v))
      return false;
  return true;
}

// Only logs. The handler must return by itself, which the void handlers do in one step with
// "return Drop(...)".
void Drop(uint32_t id, uint32_t index, const char* why) {
  LogMsg(2, "Agent: message %u for agent %u dropped: %s", id, index, why);
}

// Both copies of the index named by a message, or false (logged).
bool Copies(uint32_t id, uint32_t index, CAgent** server, CAgent** shown) {
  if (!index || index >= AGENT_INDEX_LIMIT) {
    Drop(id, index, "index out of range");
    return false;
  }
  *server = Find(WORLD_SYNC, index);
  *shown  = Find(WORLD_ASYNC, index);
  // An agent counts as present only when both worlds hold it, so the handlers after this check can
  // use either pointer without testing it.
  if (!*server || !*shown) {
    Drop(id, index, "no such agent");
    return false;
  }
  return true;
}

// Callers refuse non-finite coordinates first, so what is left to correct here is a finite point
// outside the world.
PathPoint Point(float x, float y, uint32_t plane) {
  PathPoint p = {x, y, plane, 0};
  if (!InsideWorld(p))
    ClampToWorld(&p);
  return p;
}

void OnTick(const Fields& f) {
  const uint32_t elapsed = f.U(4);
  // A value with the top bit set would be a step of more than 0x7FFFFFFF, so it is refused before
  // any clock moves.
  if ((int32_t)elapsed < 0) {
    Drop(30, 0, "negative time");
    return;
  }
  Context* c = Ctx();
  c->world[WORLD_SYNC].queue.Advance(elapsed);
  c->sinceServerTick  = 0;
  // The unsigned subtraction read as signed gives the right gap even when one clock has wrapped: 5
  // minus 0xFFFFFFFB gives 10.
  int32_t difference  = (int32_t)(Now(WORLD_SYNC) - Now(WORLD_ASYNC));
  if (difference < -10000) {
    c->world[WORLD_ASYNC].queue.Advance(0x7FFFFFFF);
    difference = 0;
  } else if (difference > 1000) {
    // A large lag is made up at once and a small one is only recorded. With the clocks at 5000 and
    // 3500 the second advances by 1500 and 0 is stored; with 5000 and 4400 nothing advances and
    // 600 is stored.
    c->world[WORLD_ASYNC].queue.Advance((uint32_t)difference);
    difference = 0;
  }
  c->clockDifference = difference;
  NotifyDeliver();
}

void OnSetTime(const Fields& f) {
  Context* c = Ctx();
  // Whatever is pending is told before the clocks jump.
  NotifyDeliver();
  c->clockDifference = 0;
  c->sinceServerTick = 0;
  // Each world is set to the same value, which is what makes the zero difference stored above
  // true.
  for (uint32_t w = 0; w < WORLD_COUNT; ++w)
    c->world[w].queue.SetTime(f.U(4));
}

void OnCreate(const Fields& f) {
  Context*       c     = Ctx();
  const uint32_t index = f.U(4);
  const uint32_t def   = f.U(12);
  if (!index || index >= AGENT_INDEX_LIMIT)
    return Drop(32, index, "index out of range");
  if (Find(WORLD_SYNC, index) || Find(WORLD_ASYNC, index))
    return Drop(32, index, "the slot is taken");
  // The range test must come before the table lookup, because the definition number indexes c->def
  // directly. Zero is never a usable definition.
  if (!def || def >= AGENT_MAX_DEF_COUNT || !c->def[def].factory)
    return Drop(32, index, "definition not registered");
  CreateRecord r   = {};
  r.index          = index;
  r.classData      = f.U(8);
  r.def            = def;
  r.flags          = f.U(16);
  const float x = f.F(20), y = f.F(24);
  r.fx = f.F(32), r.fy = f.F(36);
  r.facingCode     = f.U(40) & AGENT_FACING_MASK;
  r.maxSpeed       = f.F(44);
  r.speedFraction  = f.F(48);
  r.boundingRadius = f.F(52);
  r.teamToken      = f.U(56);
  r.teamRadius     = f.F(60);
  r.detourCount    = f.U(76);
  r.vx = f.F(80), r.vy = f.F(84);
  const float tx = f.F(88), ty = f.F(92), sx = f.F(104), sy = f.F(108);
  if (!Finite({x, y, r.fx, r.fy, r.maxSpeed, r.speedFraction, r.boundingRadius, r.teamRadius, r.vx, r.vy}))
    return Drop(32, index, "a value is not finite");
  // A nonzero stop time is what marks the agent as moving. Without it the target and segment
  // floats are ignored, so junk in them does not cost the agent its creation.
  const bool moving = f.U(64) != 0;
  if (moving && !Finite({tx, ty, sx, sy}))
    return Drop(32, index, "a movement point is not finite");
  if (r.maxSpeed < 0)
    r.maxSpeed = 0;
  r.speedFraction = std::fmin(std::fmax(r.speedFraction, AGENT_MIN_MOVE_SPEED), AGENT_MAX_MOVE_SPEED);
  if (!(r.boundingRadius >= 0))
    r.boundingRadius = 0;
  if (r.boundingRadius > MAX_BOUNDING_RADIUS) {
    LogMsg(2, "Agent: agent %u: bounding radius %g held to %g", index, r.boundingRadius, MAX_BOUNDING_RADIUS);
    r.boundingRadius = MAX_BOUNDING_RADIUS;
  }
  if (!(r.teamRadius >= 0))
    r.teamRadius = 0;
  // This must follow the limits on the bounding radius, since it compares with the corrected
  // value. A bounding radius of -2 and a team radius of 5 both end as 0.
  if (r.teamRadius > r.boundingRadius) {
    LogMsg(2, "Agent: agent %u: team radius %g held to the bounding radius %g", index, r.teamRadius,
           r.boundingRadius);
    r.teamRadius = r.boundingRadius;
  }
  if (r.detourCount > MAX_DETOURS)
    r.detourCount = MAX_DETOURS;
  r.position     = Point(x, y, f.U(28));
  r.targetPoint  = moving ? Point(tx, ty, f.U(96)) : InvalidPoint();
  // Zero means no target agent, so an index out of range turns into a plain move to the point.
  r.targetAgent  = f.U(100) < AGENT_INDEX_LIMIT ? f.U(100) : 0;
  r.segmentPoint = moving ? Point(sx, sy, f.U(112)) : InvalidPoint();
  r.baseTime     = f.U(72);
  const uint32_t serverNow = Now(WORLD_SYNC);
  for (uint32_t w = 0; w < WORLD_COUNT; ++w) {
    CreateRecord   wr    = r;
    // Stop times arrive on the server clock and are moved to each world's own clock. With the sync
    // clock at 5000 and the other at 4800, the shift is -200 modulo 2^32 and a stop time of 6000
    // becomes 5800. For the sync world the shift is 0.
    const uint32_t shift = Now(w) - serverNow;
    // Zero is kept as "no stop time", so a real time passes through NonZero in case the shifted
    // sum lands on 0.
    wr.timeStopMovement  = f.U(64) ? NonZero(f.U(64) + shift) : 0;
    wr.timeStopRotation  = f.U(68) ? NonZero(f.U(68) + shift) : 0;
    AgentCreate(w, wr);
  }
  NotifyDeliver();
}

// Compares the XOR of the raw bits of position, map and velocity with the server's word. There is
// no tolerance: even 0.0 against -0.0 differs. A mismatch is only logged, and the agent is not
// corrected.
void OnPositionCheck(const Fields& f) {
  const uint32_t index = f.U(4);
  CAgent *       v, *a;
  if (!Copies(35, index, &v, &a))
    return;
  uint32_t words[5];
  memcpy(&words[0], &v->point.x, 4);
  memcpy(&words[1], &v->point.y, 4);
  words[2] = v->point.map;
  memcpy(&words[3], &v->vx, 4);
  memcpy(&words[4], &v->vy, 4);
  const uint32_t check = words[0] ^ words[1] ^ words[2] ^ words[3] ^ words[4];
  if (check != f.U(8) && !Ctx()->syncLogSuppressed)
    LogMsg(2, "Agent %u position out of sync with server", index);
}

// Works in two stages: the first switch takes messages that do not need both copies looked up
// here, the second runs after Copies has found them. Every path returns 1, dropped messages
// included.
uint32_t Dispatch(const void* msg, void*) {
  const Fields f = {static_cast<const uint8_t*>(msg)};
  const uint32_t id    = f.U(0);
  const uint32_t index = f.U(4);
  CAgent *       v = nullptr, *a = nullptr;
  switch (id) {
    case 30: OnTick(f); return 1;
    case 31: OnSetTime(f); return 1;
    case 32: OnCreate(f); return 1;
    // Index 0 clears the agents instead of naming one, so this case has to come before Copies,
    // which refuses 0.
    case 34:
      if (!index) {
        AgentsClear(false);
        return 1;
      }
      if (index < AGENT_INDEX_LIMIT && (v = Find(WORLD_SYNC, index)) != nullptr) {
        NotifyPost(NOTIFY_CONTROL, v, v, f.U(8));
        NotifyDeliver();
      }
      return 1;
    case 35: OnPositionCheck(f); return 1;
    default: break;
  }
  if (!Copies(id, index, &v, &a))
    return 1;
  // While an agent is controlled, facing and rotation messages (37, 45 and 46) change only the
  // sync copy and leave the shown one alone. The other cases do not consult this.
  const bool controlled = TrackIsControlled(index);
  switch (id) {
    case 33:
      AgentRemoveFromWorld(v);
      AgentRemoveFromWorld(a);
      break;
    case 36: v->classData = a->classData = f.U(8); break;
    case 37: {
      const float x = f.F(8), y = f.F(12);
      if (!Finite({x, y})) {
        Drop(id, index, "a value is not finite");
        return 1;
      }
      SetFacing(v, x, y, f.U(16));
      if (!controlled)
        SetFacing(a, x, y, f.U(16));
      break;
    }
    case 38:
      // Only the low eight bits are taken: 0x1FF is applied as 0xFF.
      SetFlags(v, f.U(8) & 0xFF);
      SetFlags(a, f.U(8) & 0xFF);
      break;
    case 39: {
      const float speed = f.F(8);
      if (!Finite({speed})) {
        Drop(id, index, "a value is not finite");
        return 1;
      }
      SetMaxSpeed(v, speed < 0 ? 0 : speed);
      SetMaxSpeed(a, speed < 0 ? 0 : speed);
      break;
    }
    case 40:
      StopMoving(v);
      StopMoving(a);
      break;
    case 41:
    case 42: {
      const float x = f.F(8), y = f.F(12);
      if (!Finite({x, y})) {
        Drop(id, index, "a value is not finite");
        return 1;
      }
      // Both ids share this body, but only 42 carries a target agent; 41 always moves to the point
      // alone.
      uint32_t target = id == 42 ? f.U(24) : 0;
      if (target >= AGENT_INDEX_LIMIT)
        target = 0;
      // The server's plane for the agent's current position is put in before MoveTo starts from
      // it. An invalid position keeps its own map value.
      v->point.map = IsValid(v->point) ? f.U(20) : v->point.map;
      // Only the sync copy is given the move here, as with the speed change in message 43.
      MoveTo(v, Point(x, y, f.U(16)), target, true, f.U(20));
      break;
    }
    case 43: {
      const float fraction = f.F(8);
      if (std::isnan(fraction)) {
        Drop(id, index, "a value is not finite");
        return 1;
      }
      SetSpeedFractionAndFacing(v, fraction, f.U(12) & AGENT_FACING_MASK);
      break;
    }
    case 44: {
      const float x = f.F(8), y = f.F(12);
      if (!Finite({x, y})) {
        Drop(id, index, "a value is not finite");
        return 1;
      }
      // Control is released before both copies are put on the same clamped point.
      TrackReleaseControl(index);
      const PathPoint p = Point(x, y, f.U(16));
      Teleport(v, p);
      Teleport(a, p);
      break;
    }
    case 45:
      StopRotation(v);
      if (!controlled)
        StopRotation(a);
      break;
    case 46: {
      float angle = f.F(8), rate = f.F(12);
      if (std::isnan(angle) || std::isnan(rate)) {
        Drop(id, index, "a value is not a number");
        return 1;
      }
      // An infinite angle is accepted and passed on as it is, since it cannot be wrapped; only NaN
      // is refused above.
      if (!std::isinf(angle))
        angle = WrapAngle(angle);
      // The limits also absorb infinities: a rate of 0 becomes 0.03141593 and an infinite one
      // 62.831856.
      rate = std::fmin(std::fmax(rate, 0.03141593f), 62.831856f);
      Rotate(v, angle, rate);
      if (!controlled)
        Rotate(a, angle, rate);
      break;
    }
    case 47:
      SetTeamToken(v, f.U(8));
      SetTeamToken(a, f.U(8));
      break;
    default: return 1;
  }
  // Cases that break out of the switch deliver their notifications here, once the copies are
  // updated. Dropped messages return earlier and skip it.
  NotifyDeliver();
  return 1;
}

}  // namespace

namespace agent {
void (*g_tickHook)(uint32_t id);

// The hook runs first and does not depend on a connection. With no connection nothing is sent;
// otherwise the message is the four-byte id alone.
void MsgSendTick(uint32_t id) {
  if (g_tickHook)
    g_tickHook(id);
  MsgConn* connection = g_connection;
  if (connection)
    MsgSend(connection, 4, &id);
}
}  // namespace agent

void AgentMsgRegister() {
  MsgRecvRow recv[agentmsgdesc::kInCount];
  // Every incoming row gets the same handler, because Dispatch reads the id from the record
  // itself. A new row therefore also needs a case there, or it has no effect.
  for (uint32_t i = 0; i < agentmsgdesc::kInCount; ++i)
    recv[i] = MsgRecvRow{agentmsgdesc::kInRows[i].desc, agentmsgdesc::kInRows[i].count, Dispatch};
  MsgRegisterProtocol(MSG_CHANNEL_GAME, nullptr, agentmsgdesc::kOutRows, agentmsgdesc::kOutCount, recv,
                      agentmsgdesc::kInCount);
}

// The handler of the agent messages, for tests and the fuzz target that
// feed unpacked records.
uint32_t AgentMsgDispatch(const void* msg, void* param) { return Dispatch(msg, param); }
