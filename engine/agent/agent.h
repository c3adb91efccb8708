#pragma once
// The engine's agents (world entities with movement tracks): what the
// game-server client and start-up use of them.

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
