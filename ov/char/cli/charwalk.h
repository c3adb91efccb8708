#pragma once
// Walking and turning of the controlled character: the legs of a path are
// handed to the agent one at a time, the facing is kept and reported to the
// server while the character stands.

#include <cstdint>

#include "engine/agent/agent.h"

struct CharCliChar;

// Direction codes of key movement and the speed factors they give.
enum : uint32_t {
  CHAR_DIR_FORWARD       = 1,
  CHAR_DIR_FORWARD_LEFT  = 2,
  CHAR_DIR_FORWARD_RIGHT = 3,
  CHAR_DIR_BACK          = 4,
  CHAR_DIR_BACK_LEFT     = 5,
  CHAR_DIR_BACK_RIGHT    = 6,
  CHAR_DIR_LEFT          = 7,
  CHAR_DIR_RIGHT         = 8,
};
constexpr uint32_t CHAR_STATUS_NO_MOVE        = 0x100;
constexpr uint32_t CHAR_UI_WALK_STOPPED       = 0x1000004F;  // no payload
// One third of a circle a second.
constexpr float    CHAR_TURN_RATE             = 2.0943952f;
// Timer bits and their delays (agent time, ms).
enum : uint32_t {
  CHAR_TIMER_FACING_REPORT = 1u << 0,
  CHAR_TIMER_FACING_FOLLOW = 1u << 1,
  CHAR_FACING_REPORT_DELAY = 250,
  CHAR_FACING_FOLLOW_DELAY = 100,
  CHAR_FACING_FOLLOW_SPAN  = 2000,
};

// The direction code of key movement from the signs of the forward and side
// axes.
uint32_t CharCliDirectionCode(float forward, float strafe);

// 1 when handled (moving, already there, or stopped by status or freeze);
// 0 when no leg remains (the caller then stops the character).
uint32_t CharCliCharWalkToPoint(CharCliChar* c, const PathPoint& target);
uint32_t CharCliCharMoveByKeys(CharCliChar* c, const PathPoint& start, AgentVec2 heading, AgentVec2 displacement,
                               uint32_t code);
// Ends the walk; for the controlled record broadcasts CHAR_UI_WALK_STOPPED.
void     CharCliCharStop(CharCliChar* c);
void     CharCliCharSetFacing(CharCliChar* c, AgentVec2 facing);
// Turns at rate x CHAR_TURN_RATE (rate in -1..1; 0 stops turning).
void     CharCliCharTurn(CharCliChar* c, float rate);
void     CharCliCharSetCameraFacing(CharCliChar* c, bool on);
// The agent ends its current move where it stands.
void     CharCliCharHalt(CharCliChar* c);
// The server's status flags (messages 239, 240); stored after their effects.
void     CharCliCharSetStatus(CharCliChar* c, uint32_t status);
// Turns the character towards a live agent at another position, unless its
// class keeps it from turning (monster class flag 0x1000).
void     CharCliCharFaceAgent(CharCliChar* c, uint32_t agent);
// Agent event 8.
void     CharCliCharSetFrozen(CharCliChar* c, bool on);

// The agent module's calls: the move ended or was halted (notification 4),
// a leg was reached (5), the record's timer fired.
void     CharCliCharOnMoveEnded(CharCliChar* c);
void     CharCliCharOnLegReached(CharCliChar* c, uint32_t sequence);
void     CharCliCharOnTimer(CharCliChar* c);
