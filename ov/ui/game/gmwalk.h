// Walking: turns the player's movement input (movement and turning
// actions, auto-run, double taps, the ground click and the held left
// button, steering) into the character client's movement requests and the
// game camera's walk, steer and move modes. One module-wide state, no
// frame of its own; the game view feeds it.
#pragma once
#include <cstdint>

#include "engine/agent/agent.h"
#include "engine/frame/frame.h"

// A map point: x, y, plane and a spare word.
struct WalkPoint {
  float    x, y;
  int32_t  plane;
  uint32_t spare;
};

// Two-vector helpers. Vec2NormalizeFast multiplies by the fast reciprocal
// square root of the squared length.
AgentVec2 Vec2Scale(AgentVec2 v, float s);
AgentVec2 Vec2Add(AgentVec2 a, AgentVec2 b);
AgentVec2 Vec2Sub(AgentVec2 a, AgentVec2 b);
AgentVec2 Vec2NormalizeFast(AgentVec2 v);

void WalkEnable(uint32_t player);
void WalkDisable();
void WalkSetDoubleTap(bool on);
void WalkRegisterKeys(FrameId frame);
// Action pressed: true when walking took it; a release of another action
// does nothing.
bool WalkOnAction(uint32_t action);
void WalkOnActionUp(uint32_t action);
void WalkUpdate(float seconds);
void WalkSuspend();
void WalkCancelAutoRun();
void WalkSetSteer(float x, float y);
void WalkSetMoveTarget(float x, float y);
// The cursor point is a screen position, -1 to 1 across the view.
void WalkOnGroundClick(float x, float y);
void WalkOnLeftButtonChord();
void WalkOnLeftButtonUp();
void WalkSetButtons(uint32_t heldMask, bool pressed);
void WalkMoveToPoint(const WalkPoint& point);
void WalkMoveToScreenPoint(float x, float y);
void WalkMoveToMapPoint(uint32_t index);
// The game master's step through the start points hands the point itself.
void WalkMoveToMapPoint(float x, float y);

