#pragma once
// The realm's scene and gadget: after the outpost world, a named gadget
// type and (with the world's agents) a gadget agent with its name, two text
// pages, prop messages, and a generated cinematic scene streamed in pieces,
// its token bound to the player's agent, begun, track 0 played, a skip
// vote and its end allowed. The client's skip request (97) is answered by
// a vote of one and the skip (253). `realm --cinematic`; in process,
// RealmCinematicEnable(true).

#include <cstdint>

struct RealmConn;

void RealmCinematicEnable(bool on);
bool RealmCinematicEnabled();
void RealmCinematicRunWorld(RealmConn* conn, uint32_t playerAgent);
void RealmCinematicOnMessage(RealmConn* conn, uint32_t id, const void* msg);

// The gadget agent of the world.
constexpr uint32_t REALM_GADGET_AGENT = 0x60;
