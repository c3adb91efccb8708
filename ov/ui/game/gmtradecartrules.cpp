// The trade cart's slots (gmtradecart.h).
#include "base/rtl/log.h"
#include "ov/ui/game/gmtradecart.h"

GmTradeCartAddResult GmTradeCartAdd(GmTradeCartSlots* cart, uint32_t item, uint32_t count, uint32_t quantity,
                                    bool byPlayer) {
  // The trade window can disable the cart while the split dialog is open,
  // and the stack can shrink or leave under it.
  if (!item || (byPlayer && cart->disabled)) {
    LogMsg(1, "Trade cart: item %u refused (disabled %d)", item, (int)cart->disabled);
    return TRADE_CART_REFUSED;
  }
  if (cart->used >= TRADE_CART_SLOTS)
    return TRADE_CART_REFUSED;
  if (byPlayer && GmTradeCartFind(*cart, item) >= 0) {
    LogMsg(1, "Trade cart: item %u already offered", item);
    return TRADE_CART_REFUSED;
  }
  if (!count) {
    // A partner's item is taken whole: only the player's own stack is split.
    if (byPlayer && quantity > 1)
      return TRADE_CART_SPLIT;
    count = quantity;
  }
  if (!count || (byPlayer && count > quantity)) {
    LogMsg(1, "Trade cart: item %u count %u of %u refused", item, count, quantity);
    return TRADE_CART_REFUSED;
  }
  if (byPlayer)
    cart->playerAdded = true;
  cart->item[cart->used]  = item;
  cart->count[cart->used] = count;
  ++cart->used;
  return TRADE_CART_ADDED;
}

bool GmTradeCartRemove(GmTradeCartSlots* cart, uint32_t i, uint32_t* item, uint32_t* count) {
  if (cart->frozen || i >= cart->used)
    return false;
  *item  = cart->item[i];
  *count = cart->count[i];
  for (uint32_t j = i + 1; j < cart->used; ++j) {
    cart->item[j - 1]  = cart->item[j];
    cart->count[j - 1] = cart->count[j];
  }
  --cart->used;
  cart->item[cart->used]  = 0;
  cart->count[cart->used] = 0;
  return true;
}

int32_t GmTradeCartFind(const GmTradeCartSlots& cart, uint32_t item) {
  for (uint32_t i = 0; i < cart.used; ++i)
    if (cart.item[i] == item)
      return (int32_t)i;
  return -1;
}
