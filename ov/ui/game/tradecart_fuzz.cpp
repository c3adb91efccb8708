// The trade cart under any sequence of adds (the player's and the
// partner's, whole stacks and counts), removals, freezes, disables and
// split-dialog answers arriving after the cart or the stack changed agrees
// with a model: at most seven items in order, no count of 0, no player's
// item added while disabled, nothing removed while frozen.
#include <cstdint>
#include <utility>
#include <vector>

#include "base/rtl/err.h"
#include "ov/ui/game/gmtradecart.h"

namespace {
struct Reader {
  const uint8_t* p;
  size_t         n;
  uint8_t        Byte() {
    if (!n)
      return 0;
    --n;
    return *p++;
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader                                    r{data, size};
  GmTradeCartSlots                          cart{};
  std::vector<std::pair<uint32_t, uint32_t>> model;
  bool                                      playerAdded = false;
  uint32_t                                  pending = 0, pendingStack = 0;  // the split dialog's item
  while (r.n) {
    const uint8_t op = r.Byte() % 7;
    if (op <= 2) {  // an add, or the split dialog's answer (op 2)
      const bool     player   = op != 1;
      uint32_t       item     = 1 + r.Byte() % 12;
      const uint32_t quantity = r.Byte() % 6;
      uint32_t       count    = r.Byte() % 8;
      if (op == 2) {
        if (!pending)
          continue;
        item    = pending;
        pending = 0;
        (void)pendingStack;
      } else if (player && (r.Byte() & 1)) {
        count = 0;
      }
      bool dup = false;
      for (const auto& e : model)
        dup |= e.first == item;
      const GmTradeCartAddResult got = GmTradeCartAdd(&cart, item, count, quantity, player);
      GmTradeCartAddResult       want;
      uint32_t                   c = count;
      if ((player && cart.disabled) || model.size() >= 7 || (player && dup))
        want = TRADE_CART_REFUSED;
      else if (!c && player && quantity > 1)
        want = TRADE_CART_SPLIT;
      else {
        if (!c)
          c = quantity;
        want = !c || (player && c > quantity) ? TRADE_CART_REFUSED : TRADE_CART_ADDED;
      }
      ASSERT(got == want);
      if (got == TRADE_CART_SPLIT) {
        pending      = item;
        pendingStack = quantity;
      }
      if (got == TRADE_CART_ADDED) {
        model.emplace_back(item, c);
        playerAdded |= player;
      }
    } else if (op == 3) {
      const uint32_t i = r.Byte() % 9;
      uint32_t       item = 0, count = 0;
      const bool     removed = GmTradeCartRemove(&cart, i, &item, &count);
      ASSERT(removed == (!cart.frozen && i < model.size()));
      if (removed) {
        ASSERT(item == model[i].first && count == model[i].second);
        model.erase(model.begin() + i);
      }
    } else if (op == 4) {
      cart.frozen = r.Byte() & 1;
    } else if (op == 5) {
      cart.disabled = r.Byte() & 1;
    } else if (cart.used) {  // the trade window's clear of the flag
      cart.playerAdded = playerAdded = false;
    }
    ASSERT(cart.used == model.size() && cart.used <= TRADE_CART_SLOTS);
    ASSERT(cart.playerAdded == playerAdded);
    for (uint32_t i = 0; i < TRADE_CART_SLOTS; ++i) {
      if (i < cart.used) {
        ASSERT(cart.item[i] == model[i].first && cart.count[i] == model[i].second && cart.count[i]);
        ASSERT(GmTradeCartFind(cart, cart.item[i]) <= (int32_t)i);
      } else {
        ASSERT(!cart.item[i] && !cart.count[i]);
      }
    }
  }
  return 0;
}
