#pragma once
// The realm's trade partner (realmtrade.cpp): a chat line "!trade" makes
// player 2 ask the player for a trade (trade message 0); the partner
// answers every request with result 0 (accepted), offers item 900 (4; with
// an inventory the item's record first, flagged to ask before accepting)
// and submits 75 gold (3) once the player submits, accepts (6) after it, and completes the
// trade (9) when the player accepts; a cancel ends it (result 2).

#include <cstdint>
#include <vector>

struct RealmConn;

constexpr uint32_t REALM_TRADE_PARTNER = 2;

constexpr uint32_t REALM_TRADE_PARTNER_AGENT = 102;

// The partner as a player the character client knows ("Realm Trader",
// agent 102), sent by the chat line before the request.
void RealmTradeIntroducePartner(RealmConn* conn);
void RealmTradeStart(RealmConn* conn);
// A trade message the client sent (0 to 7).
void RealmTradeOnMessage(RealmConn* conn, uint32_t id, const void* msg);
// The trade messages the client sent, in order.
std::vector<uint32_t> RealmTradeSeen();
void                  RealmTradeReset();
