#pragma once
// The test account's social world: its character's guild on the game
// channel and its friends on the authentication channel. The realm program
// brings it by default; in process, RealmGuildEnable(true).

#include <cstdint>
#include <vector>

struct RealmConn;

void RealmGuildEnable(bool on);
bool RealmGuildEnabled();
// After a game login's world: the own guild (index 1, status 20 with a
// tabard) and an allied guild (index 2), roster ready, rank 5, seven
// members and a pending update, the announcement, an invitation, a history
// event and two location holders.
void RealmGuildRunWorld(RealmConn* conn);
// The own guild raised to status 50 (a hall needs 40) with its hall in the
// mission (301): "!guildhall" in the chat.
void RealmGuildGiveHall(RealmConn* conn, uint32_t mission);
// The guild window's world instead (on until switched off): the own guild
// (index 1, status 50, rank 5) leading an alliance of three guilds (index 2
// a member, index 3 invited), six members over all ranks (one offline
// 3 h 10 min, one without a last-seen time), an alliance, a guest and a
// membership invitation, the announcement and two history events.
void RealmGuildWindowWorld(bool on);
// Guild requests 177 to 189: logged, answered by 305 {request id, 0}; in
// the window's world by its script: 182 -> 25, 184 -> 26, 181 -> 17, the
// others 0, and a promotion (187) is followed by the member's new rank.
void RealmGuildOnRequest(RealmConn* conn, uint32_t id, const void* msg);
// During a login transaction: the account's friends (10), their status and
// character names (11) and a location (32).
void RealmGuildOnLogin(RealmConn* conn, uint32_t trans);
// The guild requests seen, in order.
std::vector<uint32_t> RealmGuildRequests();
void                  RealmGuildReset();
