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

// Declared here for callers; built with the agent views.
// Nested: sets view flag 512 on every agent view.
void AvActivate();
// Agent preference 0: shadow quality.
void AvSetShadowPref(uint32_t pref, uint32_t value);
