#pragma once
// The realm's items (realmitem.cpp): what a game server sends the item
// client after a map is entered, and its answers to the client's moves.

#include <cstdint>

struct RealmConn;

// The player's inventory (agent `agent`): the inventory, the equipment bag
// with the starter equipment, the backpack and a bag with a few items, gold,
// an assigned item and a market list.
void RealmItemRunWorld(RealmConn* conn, uint32_t agent);
// The client's item messages (99 to 133): moves (112, 115) are answered
// (330, or a new stack for part of one); the rest is logged.
void RealmItemOnMessage(RealmConn* conn, uint32_t id, const void* msg);
