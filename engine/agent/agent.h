#pragma once
// The engine's agents (world entities with movement tracks): what the
// game-server client and start-up use of them.

#include <cstdint>

#include "engine/map/path.h"

struct MsgConn;

// Removes every agent of both worlds; with the flag, time advances by 0 ms
// before and after, so that the removals are delivered and the agents freed.
void AgentsClear(bool advanceTimeFirst);
// Hands the game-server message connection to the agent module (messages 10
// and 11 go on it); none once it has closed.
void AgentSetConnection(MsgConn* connection);
// Registers the agent messages (30 to 47 in, 10 and 11 out) on the game
// channel.
void AgentMsgRegister();

// Declared here for callers; built with the agents and composites. The
// agent view's API (start-up, frame, views, focus, targets and the
// character, gadget and item rows): ov/agentview/avapi.h.
#include <cstdint>

#include "base/rtl/math.h"
#include "ov/agentview/avapi.h"

// The map's rectangle: the agents' world is it widened by 1024 units.
void AgentSetWorldBounds(float x0, float y0, float x1, float y1);

// The composite models (player composites, summaries, item pictures, guild
// capes and the rebuild pass CompositeUpdate).
#include "ov/composite/composite.h"
void CompositeUpdate(float seconds);

// Declared here for callers; built with the agents and composites.
enum : uint32_t { UI_MSG_AGENT_PROFESSIONS = 0x1000004E };  // data: const AgentProfessions*
struct AgentProfessions {
  uint32_t agent;
  uint32_t primary;
  uint32_t secondary;
};

// Declared here for callers; built with the agents and agent view (the
// character client's records of character agents).
// Agent positions are path points; {+inf, +inf, 0, 0} where none is known.
struct AgentVec2 {
  float x, y;
};
enum : uint32_t {
  OV_AGENTDEF_CHAR   = 1,
  OV_AGENTDEF_GADGET = 2,
};
// Codes of agent notifications.
enum : uint32_t {
  NOTIFY_CREATE       = 0,
  NOTIFY_DESTROY      = 1,  // the owner data frees itself; both copies go after it
  NOTIFY_CONTROL      = 2,  // the server's value (message 34): bit 0 controlled, bit 1 control state reset
  NOTIFY_RELATION     = 3,  // value: the new team token
  NOTIFY_MOVE_ENDED   = 4,  // stopped before the target; value: the move cookie
  NOTIFY_LEG_REACHED  = 5,  // arrived; value: the move cookie; targetAgent: the agent touched, if any
  NOTIFY_TURN_ENDED   = 6,  // rotation stopped; value: the rotate cookie
  NOTIFY_TURN_DONE    = 7,  // rotation reached its angle; value: the rotate cookie
};
struct AgentNotification {
  uint32_t code;
  uint32_t targetAgent;  // the other agent, 0 for none
  void*    owner;
  uint32_t value;
  uint32_t agent;
};
typedef void (*AgentNotifyProc)(const AgentNotification& notification);
struct AgentOwner {
  void*           owner;
  AgentNotifyProc notify;
};
// Called for every new agent of a definition kind with (agent, class id).
typedef AgentOwner (*AgentCreateHook)(uint32_t agent, uint32_t classId);
void      AgentSetDefinition(uint32_t kind, AgentCreateHook hook);
bool      AgentGetInfo(uint32_t agent, uint32_t* kind, void** owner);
bool      AgentIsValid(uint32_t agent);
// Queries of the shown copy; an index without a live agent answers the
// invalid point, facing (1, 0), no velocity and token 0 (logged).
void      AgentGetPosition(PathPoint* out, uint32_t agent);
void      AgentGetPosition2d(float* x, float* y, uint32_t agent);
void      AgentGetDirection(AgentVec2* out, uint32_t agent);
void      AgentGetVelocity(float* x, float* y, uint32_t agent);
uint32_t  AgentGetTeamToken(uint32_t agent);
uint32_t  AgentGetTime();  // ms on the server's agent clock
// Commands steer the shown copy. Moving and facing mark the agent
// client-controlled until the server disagrees.
void      AgentSetFacing(uint32_t agent, const AgentVec2& direction, uint32_t facingCode);
void      AgentMoveTo(uint32_t agent, const PathPoint& target, float speedFraction, uint32_t facingCode,
                      uint32_t moveCookie);
// angle: radians in [-pi, pi] or +-infinity (turn without end); rate > 0,
// held to [pi/100, 20 pi].
void      AgentRotateTo(uint32_t agent, float angle, float rate, uint32_t rotateCookie);
void      AgentStop(uint32_t agent, uint32_t moveCookie);
void      AgentStopRotation(uint32_t agent, uint32_t rotateCookie);
void      AgentReleaseControl(uint32_t agent);
void      AgentsRefreshAll();
// Silences the log of server position checks (the map's path data does not
// match the server's).
void      AgentSuppressSyncLog();
// Advances the shown world by elapsed client milliseconds; returns -1.
int32_t   AgentAdvanceTime(uint32_t elapsedMs);
// A timer of the agent module's queue; its owner embeds it first and gives
// the two behaviours.
struct AgentTimer;
struct AgentTimerOps {
  void (*destroy)(AgentTimer* timer, bool freeMemory);
  void (*fired)(AgentTimer* timer);
};
struct AgentTimer {
  const AgentTimerOps* ops;
  uint32_t             due;
  int32_t              queueIndex;  // -1 while not queued
};
void AgentTimerSet(AgentTimer* timer, uint32_t due);
// Takes a queued timer out of the queue.
void AgentTimerRemove(AgentTimer* timer);

// Item agents (definition 4; the class id is the item id).
enum : uint32_t { OV_AGENTDEF_ITEM = 4 };
// Copies the item's new data into the composites that show it.
void CompositeItemChanged(uint32_t itemId);

// The cinematic agent is definition 5, gadgets 2 and the passive gadget
// kind 3.
enum : uint32_t {
  OV_AGENTDEF_GADGET_PASSIVE = 3,
  OV_AGENTDEF_CINEMATIC      = 5,
};
