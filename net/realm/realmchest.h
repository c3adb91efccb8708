#pragma once
// The realm's chest world (`realm --world chest`, realmchest.cpp): the
// explorable map with the player's agent and the NPC beside a chest (a
// gadget of the generated chest model, tools/worldgen/models/gadgetitem.py)
// holding two items that drop as it opens (5 s after the script, when the
// client has entered the map), one reserved for the NPC; 10 s after the
// script the player's agent picks up the first and the NPC the second.

#include <cstdint>

struct RealmConn;

// The chest's gadget type and agent, its items and their agents.
constexpr uint32_t REALM_CHEST_TYPE = 9, REALM_CHEST_AGENT = 200;
constexpr uint32_t REALM_CHEST_ITEMS[2] = {900, 901}, REALM_CHEST_ITEM_AGENTS[2] = {210, 211};
constexpr uint32_t REALM_CHEST_OPEN_MS = 5000, REALM_CHEST_PICKUP_MS = 10000;

// After the outpost script and the world's agents (with the agents: the
// gadget and item agents; without, their data only).
void RealmChestRunWorld(RealmConn* conn, float startX, float startY);
// The opening and the pick-ups when due.
void RealmChestPoll(RealmConn* conn);
// Tests: the delays of the worlds run from now on (0, 0: the defaults).
void RealmChestSetDelays(uint32_t openMs, uint32_t pickUpMs);
void RealmChestConnGone(RealmConn* conn);
