#pragma once
// The realm's agents (realmagent.cpp): the server side of the agent
// messages. Each game connection with a world has a server copy of its
// agents and a clock that, once set (message 31), ticks every 100 ms
// (message 30); walking agents are moved by messages 41 and 43 as they
// arrive. The client's messages 10 and 11 are recorded in the world's seen
// list.

#include <cstdint>

struct RealmConn;

// Sets the connection's clock (31) and starts its ticks.
void RealmAgentStart(RealmConn* conn);
// A standing agent (32) of a definition with its class data, position,
// maximum speed and flags.
void RealmAgentCreate(RealmConn* conn, uint32_t agent, uint32_t classData, uint32_t def, float x, float y,
                      float speed, uint32_t flags);
// Moves the agent toward a point: the move (41), then its speed and facing
// code (43).
void RealmAgentMove(RealmConn* conn, uint32_t agent, float x, float y);
// Walks the agent to a point around walls: along the legs of the way the
// game world's path map gives (realmpath.h, logged), each leg
// a move (41, 43) once the last is walked; in a straight line without one.
void RealmAgentWalkTo(RealmConn* conn, uint32_t agent, float x, float y);
// Turns the agent to an angle (46) at a full turn a second.
void RealmAgentRotate(RealmConn* conn, uint32_t agent, float angle);
void RealmAgentTeleport(RealmConn* conn, uint32_t agent, float x, float y);
void RealmAgentRemove(RealmConn* conn, uint32_t agent);
// Message 34 {agent, value}.
void RealmAgentControl(RealmConn* conn, uint32_t agent, uint32_t value);
// Makes the agent walk back and forth between its place and (x, y).
void RealmAgentPatrol(RealmConn* conn, uint32_t agent, float x, float y);
// The loops call this for every connection now and then: due ticks and
// walks.
void RealmAgentPoll(RealmConn* conn);
void RealmAgentConnGone(RealmConn* conn);
// Tests: the next `count` ticks at once, whatever the time.
void RealmAgentTick(RealmConn* conn, uint32_t count);
// The number of walking agents of the "crowd" world (1,000 by default).
void RealmAgentSetCrowd(uint32_t count);
// Holds the ticks back (true) or lets them go on.
void RealmAgentWithholdTicks(bool withhold);
// "agent:NAME" fault scripts, injected after the world's agents: false for
// a name the realm does not know. An empty name clears it.
bool RealmAgentSetFault(const char* name);
// The server copy's position of an agent of the latest world now (and the
// server clock, if asked); false when there is none.
bool RealmAgentServerPosition(uint32_t agent, float* x, float* y, uint32_t* time = nullptr);
// Whether the outpost world brings its agents (the realm program's default;
// off for the tests that run the world without the agent messages). The
// "crowd" world always does.
void RealmAgentEnable(bool on);
bool RealmAgentEnabled();
// Runs the agents of a world script on a connection ("outpost", "crowd",
// "fight": the NPC stands before the player's agent, turned to it; "texts":
// two NPCs do).
void RealmAgentRunWorld(RealmConn* conn, const char* world, float startX, float startY, uint32_t playerClass);
