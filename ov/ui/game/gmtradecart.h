#pragma once
// The trade cart's slots: the items one side of a trade offers, in slots 0
// to used - 1 in the order they were added. The rules here need no frame;
// the cart's frame applies them and tells the trade window.

#include <cstdint>

enum : uint32_t {
  TRADE_CART_SLOTS = 7,
};

struct GmTradeCartSlots {
  uint32_t item[TRADE_CART_SLOTS];
  uint32_t count[TRADE_CART_SLOTS];
  uint32_t used;
  bool     playerAdded;  // the player added an item since the last clear
  bool     frozen;       // no item can be removed
  bool     disabled;     // the player can add or remove nothing
};

enum GmTradeCartAddResult : uint32_t {
  TRADE_CART_ADDED,    // in slot used - 1
  TRADE_CART_SPLIT,    // the player's stack: ask how many first
  TRADE_CART_REFUSED,  // logged
};

// Adds an item: count 0 takes the whole stack (quantity, the item's stack
// now), except that the player's stack of more than one asks for a count.
// Refused: a full cart, the player's item while the cart is disabled or
// already in it, no item, a count of 0 left or above the player's stack.
GmTradeCartAddResult GmTradeCartAdd(GmTradeCartSlots* cart, uint32_t item, uint32_t count, uint32_t quantity,
                                    bool byPlayer);
// Removes slot i and moves the following items down; false (nothing
// removed) while frozen or for an empty slot. The removed item and count
// are given back.
bool    GmTradeCartRemove(GmTradeCartSlots* cart, uint32_t i, uint32_t* item, uint32_t* count);
// The slot holding an item, -1 for none.
int32_t GmTradeCartFind(const GmTradeCartSlots& cart, uint32_t item);
