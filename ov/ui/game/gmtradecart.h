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

// ---- the trade cart's frame ----
// Seven item slots in a row under a line naming the items. The trade window
// fills the partner's cart (message 70) and hears what the player adds to
// or takes out of his own (notifications 6 and 7).

#include "engine/frame/frame.h"

enum : uint32_t {
  TRADE_CART_STYLE_DISABLED = 0x1000,  // created disabled

  TRADE_CART_MSG_ADD         = 70,  // data: const uint32_t[2] {item, count}; not the player's, not notified
  TRADE_CART_MSG_CLEAR_ADDED = 71,  // forget that the player added an item
  TRADE_CART_MSG_REMOVE_ALL  = 72,  // every item, the last first, each notified
  TRADE_CART_MSG_TAKE_LAST   = 73,  // the last item, not notified
  TRADE_CART_MSG_DISABLE     = 74,  // data: on (a word)
  TRADE_CART_MSG_FREEZE      = 75,  // data: on (a word)

  TRADE_CART_NOTIFY_ADDED   = 6,  // data: const uint32_t[2] {item, count}: the player added it
  TRADE_CART_NOTIFY_REMOVED = 7,  // data: const uint32_t[2] {item, count}

  TRADE_CART_CHILD_SUMMARY = 0,
  TRADE_CART_CHILD_SLOTS   = 1,  // a frame list of the slots, codes 0 to 6
  TRADE_CART_CHILD_SPLIT   = 2,  // the item split dialog while open

  TRADE_CART_DRAG_ITEM    = 7,       // a drag out of a slot; data {item}
  TRADE_CART_DROP_TAKEN   = 5,       // a target's answer: the item left the cart
  TRADE_CART_DISABLED_TINT = 0x80FFFFFF,
  TRADE_CART_TEXT_SPLIT_OK     = 1097,
  TRADE_CART_TEXT_SPLIT_PROMPT = 1098,
  TRADE_CART_TEXT_ONE          = 75295,  // one item: its name as parameter 10
  TRADE_CART_TEXT_SEPARATOR    = 8,      // between names: ". " as parameter 7
};
int GmTradeCartProc(const FrameMsgHdr* hdr, void* data, void* result);
// A slot: an item image taking inventory items dragged onto it, giving its
// item up to a drag out or a double click.
int GmTradeCartSlotProc(const FrameMsgHdr* hdr, void* data, void* result);
