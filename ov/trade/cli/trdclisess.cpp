// The trade session: its context in property slot 22 and the handler of the
// server's trade messages. Server input outside the protocol (a status other
// than the offer count, a partner offer past its limit) is logged and
// dropped.
#include <cstring>

#include "base/rtl/log.h"
#include "base/rtl/propctx.h"
#include "engine/frame/frame.h"
#include "ov/char/gamemsg.h"
#include "ov/char/gamemsgdesc.h"
#include "ov/trade/cli/tradeint.h"

namespace {

void* Create() { return new TradeSession(); }
// The offers' arrays go with the delete, but the name is a plain allocation and must be freed by
// hand.
void  Destroy(void* context) {
  TradeSession* s = static_cast<TradeSession*>(context);
  if (!s)
    return;
  MemFree(s->partnerName);
  // The slot is emptied only if it still holds this session, so a different one stored there is
  // left in place.
  if (PropGet(PROP_SLOT_TRADE) == s)
    PropSet(PROP_SLOT_TRADE, nullptr);
  delete s;
}

// The static object registers both hooks during static initialization, before main runs.
struct Registrar {
  Registrar() {
    PropRegisterCreateHook(PROP_SLOT_TRADE, Create);
    PropRegisterDestroyHook(PROP_SLOT_TRADE, Destroy);
  }
} s_registrar;

void RemoveAllPlayerItems(TradeSession* s) {
  // A copy: a receiver may ask for the offer while it is announced.
  const uint32_t count = s->player.items.Count();
  // The count is read again on each turn, so a receiver that shortens the offer cannot push the
  // index past its end. The items stay in the list; the caller's Reset removes them.
  for (uint32_t i = 0; i < count && i < s->player.items.Count(); ++i)
    TradeCliBroadcastWord(UI_MSG_TRADE_ITEM_REMOVED, s->player.items[i].itemId);
}

// Leaves the partner's name alone; that changes through TradeCliSetPartnerName.
void Reset(TradeSession* s) {
  s->flags   = 0;
  s->pending = 0;
  s->arg1 = s->arg2 = 0;
  s->player.gold    = 0;
  s->player.items.Clear();
  s->partner.gold = 0;
  s->partner.items.Clear();
}

// The result names no request, so the pending one decides what 0 (done) and 1 (refused) change. 2
// ends the trade, and 3 is only announced and leaves the request pending.
void OnResult(TradeSession* s, uint32_t result) {
  switch (result) {
    case 0: {
      switch (s->pending) {
        case TRADE_REQ_OFFER_ITEM:
          s->player.items.Add(TradeItem{s->arg1, s->arg2});
          TradeCliBroadcastWord(UI_MSG_TRADE_ITEM_ADDED, s->arg1);
          break;
        case TRADE_REQ_UNACCEPT: s->flags &= ~(TRADE_FLAG_SUBMITTED | TRADE_FLAG_ACCEPTED); break;
        case TRADE_REQ_REVOKE_ITEM:
          // Matches the quantity too, since the same item may be listed twice: with arg1 31 and
          // arg2 5, {31, 2} stays and {31, 5} goes. Only one entry is removed, even among equal
          // ones.
          for (uint32_t i = 0; i < s->player.items.Count(); ++i)
            if (s->player.items[i].itemId == s->arg1 && s->player.items[i].quantity == s->arg2) {
              s->player.items.Remove(i);
              TradeCliBroadcastWord(UI_MSG_TRADE_ITEM_REMOVED, s->arg1);
              break;
            }
          break;
        case TRADE_REQ_RETRACT_OFFER: s->flags &= ~TRADE_FLAG_SUBMITTED; break;
        case TRADE_REQ_SUBMIT_OFFER: s->player.gold = s->arg1; break;
        // An accept needs nothing here, as its mark was set when it was sent.
        default: break;
      }
      s->arg1 = s->arg2 = 0;
      // Cleared before the broadcast, so a receiver of REQUEST_DONE can start the next request at
      // once. During ITEM_ADDED and ITEM_REMOVED above, the client still counts as busy.
      s->pending = 0;
      TradeCliBroadcast(UI_MSG_TRADE_REQUEST_DONE, nullptr);
      break;
    }
    case 1: {
      // Takes back the marks set at sending: a refused accept turns flags 7 into 3. Unaccept and
      // retract change their marks only on success, so they have nothing to undo.
      switch (s->pending) {
        case TRADE_REQ_ACCEPT: s->flags &= ~TRADE_FLAG_ACCEPTED; break;
        case TRADE_REQ_OFFER_ITEM:
        case TRADE_REQ_REVOKE_ITEM: s->arg1 = s->arg2 = 0; break;
        case TRADE_REQ_SUBMIT_OFFER: s->flags &= ~TRADE_FLAG_SUBMITTED; break;
        default: break;
      }
      s->pending = 0;
      TradeCliBroadcast(UI_MSG_TRADE_REQUEST_FAILED, nullptr);
      break;
    }
    case 2:
      // The items must be announced before Reset empties the list. CANCELLED also goes out before
      // it, so its receivers can still read both offers and the flags.
      RemoveAllPlayerItems(s);
      TradeCliBroadcast(UI_MSG_TRADE_CANCELLED, nullptr);
      Reset(s);
      break;
    case 3: TradeCliBroadcast(UI_MSG_TRADE_LOCKED, nullptr); break;
    default: break;
  }
}

}  // namespace

// Creates the session on first use if the slot is empty, so callers need no null check.
TradeSession* TradeCliSession() {
  TradeSession* s = static_cast<TradeSession*>(PropGet(PROP_SLOT_TRADE));
  if (!s) {
    s = static_cast<TradeSession*>(Create());
    PropSet(PROP_SLOT_TRADE, s);
  }
  return s;
}

void TradeCliBroadcast(uint32_t id, const void* payload) {
  FrameBroadcastMessage(id, const_cast<void*>(payload), nullptr);
}
// The payload points at this call's parameter, so a receiver must copy the word and not keep the
// pointer.
void TradeCliBroadcastWord(uint32_t id, uint32_t word) { TradeCliBroadcast(id, &word); }

void TradeCliClear() { Reset(TradeCliSession()); }

// Word 0 is the message id and the fields follow at offsets 4 and 8. Ignored messages return 1 as
// well.
uint32_t TradeCliHandleMessage(const void* msg, void*) {
  TradeSession*  s  = TradeCliSession();
  const uint32_t id = MsgReadU32(msg, 0);
  switch (id) {
    case 0:
    case 5: {
      const uint32_t player = MsgReadU32(msg, 4);
      s->flags |= TRADE_FLAG_OPEN;
      // Only message 0 is answered, with the same id and player; message 5 just opens the trade.
      if (id == 0) {
        const uint32_t answer[2] = {0, player};
        TradeCliSend(sizeof(answer), answer);
      }
      const TradeMsgOpened opened = {id == 0 ? 1u : 0u, player};
      TradeCliBroadcast(UI_MSG_TRADE_OPENED, &opened);
      break;
    }
    case 1:
      // A result that arrives after the trade has ended is dropped, because Reset has cleared the
      // open flag.
      if (s->flags & TRADE_FLAG_OPEN)
        OnResult(s, MsgReadU32(msg, 4));
      break;
    case 2: {
      const uint32_t status = MsgReadU32(msg, 4);
      if (status != TRADE_STATUS_OFFER_COUNT) {
        LogMsg(2, "TradeCli: status %u, ignored", status);
        break;
      }
      TradeCliBroadcastWord(UI_MSG_TRADE_STATUS, MsgReadU32(msg, 8));
      break;
    }
    case 3:
      // Replaces the gold only; the partner's items arrive one by one in message 4.
      s->partner.gold = MsgReadU32(msg, 4);
      TradeCliBroadcast(UI_MSG_TRADE_PARTNER_SUBMITTED, nullptr);
      break;
    case 4:
      // At 256 items the next one is dropped, and only the first drop is logged, so a flood fills
      // neither memory nor the log.
      if (s->partner.items.Count() >= TRADE_PARTNER_ITEMS_MAX) {
        if (!s->partnerFullLogged) {
          s->partnerFullLogged = true;
          LogMsg(2, "TradeCli: the partner's offer holds %u items, more dropped", TRADE_PARTNER_ITEMS_MAX);
        }
        break;
      }
      s->partner.items.Add(TradeItem{MsgReadU32(msg, 4), MsgReadU32(msg, 8)});
      break;
    case 6: TradeCliBroadcast(UI_MSG_TRADE_PARTNER_ACCEPTED, nullptr); break;
    case 7:
    case 8:
      s->partner.gold = 0;
      s->partner.items.Clear();
      // Both messages empty the partner's offer, but only 7 also takes back the player's
      // acceptance. The player's own offer and submitted mark stay.
      if (id == 7)
        s->flags &= ~TRADE_FLAG_ACCEPTED;
      TradeCliBroadcast(UI_MSG_TRADE_PARTNER_WITHDRAWN, nullptr);
      break;
    case 9:
      RemoveAllPlayerItems(s);
      // Here the reset comes before the broadcast, so receivers of COMPLETED find empty offers and
      // no flags, unlike with CANCELLED.
      Reset(s);
      TradeCliBroadcast(UI_MSG_TRADE_COMPLETED, nullptr);
      break;
    default: break;
  }
  return 1;
}

void TradeCliMsgRegister() { GameMsgRegisterModule(gamemsgdesc::MODULE_TRADE, TradeCliHandleMessage); }
