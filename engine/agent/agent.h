#pragma once
// The engine's agents (world entities with movement tracks): what the
// game-server client and start-up use of them.

#include <cstdint>

struct MsgConn;

// Destroys all agents of both worlds.
void AgentsClear(bool advanceTimeFirst);
// Hands the game-server message connection to the agent module; none once
// it has closed.
void AgentSetConnection(MsgConn* connection);

// The composite-model layer: start-up reads its data file; shut-down
// flushes its cache and frees its handles (also when never started).
void CompositeStartup();
void CompositeShutdown();

// Declared here for callers; built with the agent view.
// Nested: set and clear the active view flag on every agent view.
void     AvActivate();
void     AvDeactivate();
// The shadow preference (index 0).
void     AvSetShadowPref(uint32_t index, uint32_t value);
uint32_t AvGetShadowPref(uint32_t index);
