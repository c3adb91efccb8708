#pragma once
// The realm's parties (realmparty.cpp): the party part of the game world
// and the answers to the client's party requests (messages 150 to 176).

#include <cstdint>

struct RealmConn;

// Sends the world's parties, party search, battles and a
// tournament batch to a connection; the player leads the own party.
void RealmPartyRunWorld(RealmConn* conn, uint32_t playerId);
// The party search's chat command ("!partysearch"): advertisements of
// every type in two districts and languages with requests both ways, and
// battles of every type (6 and 7 of tournaments 7 and 9).
void RealmPartyRunSearch(RealmConn* conn);
// "!minions" in a game map: the own party's team agents, the player's pet
// and a minion (monster flag 0x100, first group) and a spirit (0x4000,
// second group), as agents of the party's team (169).
void RealmPartyRunMinions(RealmConn* conn);
// A game login owes its player the world's parties until the client is in
// its map (RealmPartyWhenPlaced), as a game server names the party only to
// a client whose map is open.
void RealmPartyOwe(uint32_t playerId);
// The client is placed: its languages (143) after the location and the map
// of 419, or the map of 404 taken (142). The parties owed are sent, once.
void RealmPartyWhenPlaced(RealmConn* conn);
// The client asks for a tournament instance's bracket (148): logged, and
// answered with its entries (375) and commit (376).
void RealmPartyTournInstance(RealmConn* conn, uint32_t tournament, uint32_t instance);
// A party request the client sent (conn is null when it is only recorded).
void RealmPartyOnMessage(RealmConn* conn, uint32_t id, const void* msg);
