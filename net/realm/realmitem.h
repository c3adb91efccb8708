#pragma once
// The realm's items (realmitem.cpp): what a game server sends the item
// client after a map is entered, and its answers to the client's moves.

#include <cstdint>
#include <vector>

struct RealmConn;

// The player's inventory (agent `agent`): the inventory, the equipment bag
// with the starter equipment, the backpack and a bag with a few items, gold,
// an assigned item, a market list and four storage panes with a stack, a
// salvage kit, a tool and an item with components and a helm.
void RealmItemRunWorld(RealmConn* conn, uint32_t agent);
// The client's item messages (99 to 133): moves (112, 115) are answered
// (330, or a new stack for part of one), the salvage kit on the item with
// components (117) with the offer of its components (354); the rest is
// logged.
void RealmItemOnMessage(RealmConn* conn, uint32_t id, const void* msg);

// The merchant's goods (realmprogress.cpp): item records the client knows
// but the player holds none of, and a stack of 40 put into the backpack to
// be sold; their ids in `goods`.
void RealmItemSendGoods(RealmConn* conn, std::vector<uint32_t>* goods);
// A purchase: a new stack of the good into the backpack, the gold paid.
// False (nothing sent) for an unknown good, a full backpack or too little gold.
bool RealmItemBuy(RealmConn* conn, uint32_t good, uint32_t quantity, uint32_t gold);
// A sale: the quantity taken from the player's item, the gold received.
// False (nothing sent) for an item not held or more than its stack.
bool RealmItemSell(RealmConn* conn, uint32_t item, uint32_t quantity, uint32_t gold);
// The quantity of the player's item (0 when it holds none): a sale of whole
// stacks (72) names no quantity.
uint32_t RealmItemHeld(RealmConn* conn, uint32_t item);
// Gold paid by the player (334), false (nothing sent) when it has too
// little; gold given to the player (319).
bool RealmItemPay(RealmConn* conn, uint32_t gold);
// The record of an item another player offers (flagged 0x40000000: a trade
// asks before accepting it), sent while the connection has an inventory.
void RealmItemSendOffered(RealmConn* conn, uint32_t id);
void RealmItemAddGold(RealmConn* conn, uint32_t gold);
// The crafter's (realmvendor.cpp): two craftable items of formula 2 (scale
// 1) into `craftable`, and material stacks of elements 38 (4) and 1 (20 and
// 30) put into the backpack once. A craft: the stacks given taken whole, a
// new stack of the item made, the gold paid; false (nothing sent) for an
// item not craftable, a stack not held or too little gold.
void RealmItemSendCrafter(RealmConn* conn, std::vector<uint32_t>* craftable);
bool RealmItemCraft(RealmConn* conn, uint32_t item, uint32_t quantity, const std::vector<uint32_t>& given,
                    uint32_t gold);
// The collector's (realmvendor.cpp): the trophy's record (item 980, five
// of the potions' kind wanted) and the rewards (the merchant's goods). A
// trade: the shares of the stacks given, all of the trophy's kind and held,
// at least five together, taken, the reward given as a new stack; false
// (nothing sent) otherwise.
void RealmItemSendCollector(RealmConn* conn, uint32_t* trophy, std::vector<uint32_t>* rewards);
// How many of an item the player holds (0 for none).
uint32_t RealmItemQuantity(RealmConn* conn, uint32_t item);
bool RealmItemCollect(RealmConn* conn, uint32_t reward, const std::vector<uint32_t>& given,
                      const std::vector<uint32_t>& shares);
