#pragma once
// The realm's guild and account vendors (realmvendor.cpp): the chat line
// "!guildvendor" gives the player 100,000 gold and makes agent 101 offer
// the guild services (record 199 {5, offered 0x7FFE, owned 0x6}), the
// guild's registration at 1,000 gold (194 {8}), the tabard at 5,000 (194
// {9}) and the account name (194 {0}); "!factionvendor" the faction 0
// record (200 {6, 0}: the game view opens it in a window of its own). The
// client's requests are logged and answered:
//   50 a guild service bought: the gold paid, done (203 {5}); too little
//      gold refused (197 {5, 3});
//   51 faction points given: done (203 {6});
//   52 a guild registered: "Realm Guild" is taken (197 {8, 14}); any other
//      name: the gold paid, done (203 {8}) and the player's guild arrives
//      (RealmGuildRunWorld: a guild with a tabard, rank 5);
//   53 logged only;
//   54 the guild's tabard: the seven words logged, the gold paid, done
//      (203 {9});
//   76 a named transaction: for the account name (kind 0) done (203 {0})
//      and the name changed (49).
// "!traders" makes agent 101 a dye trader (type 10, one unit a trade): its
// buy page (199 {12, 10, 1}) with the merchant's goods at 100, 110, ...
// gold (the price list 214, 248, 133 {12}) and its sell page (199 {13, 10,
// 1}); quotes (74) are answered by 246 {item, price} (the dye, item 6, at
// 35, other items at 20; no price: refused with reason 10), price checks
// (74 with flag 1) by a price list of the items (133 {13}), deals at the
// quote (72) by the new stack or the sale and done (203), a cancel (73)
// logged. "!componenttrader": the same goods from a components trader
// (type 257: only its buy page, 199 {12, 257, 1}, with the profession
// buttons), answered as above.
// "!crafter": agent 101 crafts two items of formula 2 (gold 4,408, one
// skill point, 2 of element 38 and 25 of element 1 each); the player gets
// 10,000 gold and material stacks of element 38 (4) and 1 (20 and 30). A
// craft (75 of kind 3) is logged with its stacks, they are taken, the items
// made arrive and the gold is paid, done (203 {3}); otherwise refused
// (reason 3).
// "!collector": agent 101 wants five of trophy 980 (the potions' kind) for
// one of the merchant's goods (214 {980, the goods}, 196 {2, its words}); a
// trade (72 or 75 of kind 2) of the trophy's kind, five together, is logged
// with its stacks and shares, they are taken and the reward given, done
// (203 {2}); otherwise refused (reason 10).
// "!customizer": agent 101 customizes items for 100 gold (194 {4, 100});
// the deal (72 of kind 4, one item and the fee) is paid and done.
// "!trainer": agent 101 teaches skills 8 to 11 (214, 202 {10}); a learn
// request (57 with 0x0A000000 and the skill) adds the skill (219 {skill,
// 1}), one the trainer does not teach is refused (197 {10, 10}); every 57
// is logged.

#include <cstdint>
#include <string>

struct RealmConn;

constexpr uint32_t kRealmVendorGold = 100000, kRealmRegisterPrice = 1000, kRealmTabardPrice = 5000;

// A chat line's script of the vendors; false when the text names none.
bool RealmVendorRun(RealmConn* conn, const std::string& text);
// A message the client sent; true when it was the vendors' (the merchant's
// handlers then leave it alone).
bool RealmVendorOnMessage(RealmConn* conn, uint32_t id, const void* msg);
