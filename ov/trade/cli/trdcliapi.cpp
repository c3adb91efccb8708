// The trade client's requests and queries. A request goes out only while
// none is pending; the model changes when the server's result arrives, but
// for the accepted and submitted marks, set at once and undone on refusal.
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "ov/trade/cli/tradeint.h"

namespace {

// A record is the message id followed by its arguments, each a 32-bit word, so the three overloads
// send 4, 8 and 12 bytes.
void Send(uint32_t id) { TradeCliSend(4, &id); }
void Send(uint32_t id, uint32_t a) {
  const uint32_t m[2] = {id, a};
  TradeCliSend(sizeof(m), m);
}
void Send(uint32_t id, uint32_t a, uint32_t b) {
  const uint32_t m[3] = {id, a, b};
  TradeCliSend(sizeof(m), m);
}

}  // namespace

// With no trade open this returns 1 without sending anything; 0 means that another request is
// still pending.
uint32_t TradeCliCancel() {
  TradeSession* s = TradeCliSession();
  if (!(s->flags & TRADE_FLAG_OPEN))
    return 1;
  if (s->pending)
    return 0;
  // Set before the send, because OnResult reads the pending request to know what a result refers
  // to.
  s->pending = TRADE_REQ_CANCEL;
  Send(1);
  return 1;
}

uint32_t TradeCliAccept() {
  TradeSession* s = TradeCliSession();
  if (s->pending)
    return 0;
  s->pending = TRADE_REQ_ACCEPT;
  s->flags |= TRADE_FLAG_ACCEPTED;
  Send(7);
  return 1;
}

uint32_t TradeCliOfferItem(uint32_t itemId, uint32_t quantity) {
  TradeSession* s = TradeCliSession();
  if (s->pending)
    return 0;
  // 1 and 255 pass; 0 and 256 are refused before the session is touched.
  if (!quantity || quantity > 255) {
    LogMsg(2, "TradeCli: quantity %u of item %u cannot be offered", quantity, itemId);
    return 0;
  }
  s->pending = TRADE_REQ_OFFER_ITEM;
  // The result carries only a code, so the item and quantity are kept here for OnResult to add to
  // the offer on success.
  s->arg1    = itemId;
  s->arg2    = quantity;
  Send(2, itemId, quantity);
  return 1;
}

// The accepted mark stays until the server agrees; success then clears the submitted mark as well.
uint32_t TradeCliUnaccept() {
  TradeSession* s = TradeCliSession();
  if (s->pending || !(s->flags & TRADE_FLAG_ACCEPTED))
    return 0;
  s->pending = TRADE_REQ_UNACCEPT;
  Send(4);
  return 1;
}

// Takes back the first entry with this id, with its whole quantity. Offers are not merged, so with
// {31, 2} and {31, 5} in the list a call for 31 revokes the 2, and a second call, after the
// result, the 5.
uint32_t TradeCliRevokeItem(uint32_t itemId) {
  TradeSession* s = TradeCliSession();
  if (s->pending)
    return 0;
  for (const TradeItem& item : s->player.items)
    if (item.itemId == itemId) {
      s->pending = TRADE_REQ_REVOKE_ITEM;
      s->arg1    = itemId;
      s->arg2    = item.quantity;
      Send(5, itemId, item.quantity);
      return 1;
    }
  return 0;
}

uint32_t TradeCliRetractOffer() {
  TradeSession* s = TradeCliSession();
  if (s->pending || !(s->flags & TRADE_FLAG_SUBMITTED))
    return 0;
  s->pending = TRADE_REQ_RETRACT_OFFER;
  Send(6);
  return 1;
}

uint32_t TradeCliSubmitOffer(uint32_t gold) {
  TradeSession* s = TradeCliSession();
  if (s->pending || (s->flags & TRADE_FLAG_SUBMITTED))
    return 0;
  s->pending = TRADE_REQ_SUBMIT_OFFER;
  // The gold reaches the player's offer only on success; until then the offer shows the old
  // amount.
  s->arg1    = gold;
  s->flags |= TRADE_FLAG_SUBMITTED;
  Send(3, gold);
  return 1;
}

bool     TradeCliIsBusy() { return TradeCliSession()->pending != 0; }
uint32_t TradeCliGetFlags() { return TradeCliSession()->flags; }

// The items pointer leads into the session's own array, so use it before the offer changes again.
void TradeCliGetPlayerOffer(uint32_t* gold, uint32_t* count, const TradeItem** items) {
  const TradeOffer& o = TradeCliSession()->player;
  *gold  = o.gold;
  *count = o.items.Count();
  *items = o.items.Ptr();
}

void TradeCliGetPartnerOffer(uint32_t* gold, uint32_t* count, const TradeItem** items) {
  const TradeOffer& o = TradeCliSession()->partner;
  *gold  = o.gold;
  *count = o.items.Count();
  *items = o.items.Ptr();
}

// The session owns its copy of the name; null forgets it. The argument must not be the stored
// string, which is freed before the copy is made.
void TradeCliSetPartnerName(const wchar_t* name) {
  TradeSession* s = TradeCliSession();
  MemFree(s->partnerName);
  s->partnerName = name ? StrDup(name) : nullptr;
}

// A missing name on either side never matches, not even when both are null.
bool TradeCliIsPartner(const wchar_t* name) {
  const TradeSession* s = TradeCliSession();
  return s->partnerName && name && !StrCmp(s->partnerName, name);
}
