#pragma once
// The realm's observable games (the mission server's observe table) and the
// observer's requests: 141 answered with every game (412 each, then 413),
// the games changing between requests (the oldest goes, a new one comes);
// 140 answered with a message line (430, 377): accepted for a listed game,
// refused for one that has gone; the character channel's 30 (the automatic
// observer camera) logged. In the "observe" world each answer to 141 also
// brings a rival team's party into the game (428: party 3 of team 0x7F) and
// the party server's word that the player observes (468).
#include <cstdint>
#include <vector>

struct RealmConn;

// Back to the first list; no requests recorded.
void                  RealmObserveReset();
void                  RealmObserveOnRequest(RealmConn* conn, uint32_t id, const void* msg);
void                  RealmObserveRunWorld(RealmConn* conn);
// The game keys the current list holds, in the order they are sent.
std::vector<uint32_t> RealmObserveGames();
// The keys of the observe requests (140) received.
std::vector<uint32_t> RealmObserveRequests();
