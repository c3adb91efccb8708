#pragma once
// The player trade window ("DlgTrade"): the partner's and the player's
// offers, gold and items, and the requests that move a trade through edit,
// offered, accepted and locked. It owns no trade data: every change is a
// request to the trade client, one at a time, and the window follows the
// trade client's UI messages.

#include <cstdint>

#include "engine/frame/frame.h"

enum : uint32_t {
  TRADE_STATE_NONE     = 0,  // an incoming request shown as a prompt
  TRADE_STATE_EDIT     = 1,
  TRADE_STATE_OFFERED  = 2,
  TRADE_STATE_ACCEPTED = 3,
  TRADE_STATE_LOCKED   = 4,
  TRADE_STATE_CLOSING  = 5,

  TRADE_TRANSACT_NONE        = 0,
  TRADE_TRANSACT_CANCEL      = 1,
  TRADE_TRANSACT_ACCEPT      = 2,
  TRADE_TRANSACT_UNACCEPT    = 3,
  TRADE_TRANSACT_OFFER_ITEM  = 4,
  TRADE_TRANSACT_REVOKE_ITEM = 5,
  TRADE_TRANSACT_SUBMIT      = 6,
  TRADE_TRANSACT_RETRACT     = 7,

  // Children.
  TRADE_CHILD_MODIFY           = 0,
  TRADE_CHILD_CANCEL           = 1,
  TRADE_CHILD_ACCEPT           = 2,
  TRADE_CHILD_PARTNER_OFFER    = 3,
  TRADE_CHILD_PARTNER_STATUS   = 4,
  TRADE_CHILD_WARN_MODIFIED    = 5,
  TRADE_CHILD_PLAYER_OFFER     = 6,
  TRADE_CHILD_CART_PARTNER     = 7,
  TRADE_CHILD_CART_PLAYER      = 8,
  TRADE_CHILD_GOLD_PARTNER     = 9,
  TRADE_CHILD_GOLD_PLAYER      = 10,
  TRADE_CHILD_CONFIRM          = 11,
  TRADE_CHILD_PROMPT           = 12,
  TRADE_CHILD_DECLINE          = 13,
  TRADE_CHILD_VIEW             = 14,

  TRADE_MSG_VIEW_CLICK  = 70,  // passed on to "BtnView"
  TRADE_MSG_IS_TRADING  = 71,  // result (or data): uint32_t*, 1 unless prompting
  TRADE_MSG_GET_PARTNER = 72,  // result (or data): uint32_t*, the partner player

  TRADE_NOTIFY_ENDED  = 6,  // a trade under way ended
  TRADE_NOTIFY_VIEWED = 7,  // the player views an incoming request

  TRADE_REVOKES_MAX = 64,  // removals waiting (the cart holds 7)
};

int GmTradeProc(const FrameMsgHdr* hdr, void* data, void* result);

// ---- the vote dialog ("Vote") ----
// The create parameter: the payload of the UI message that opens it (the
// flag is 0 when the chat or the party window asked: the leech reason is
// then not offered), the name copied at creation.
struct GmVoteParam {
  uint32_t       flag;
  const wchar_t* name;
};
enum : uint32_t {
  VOTE_REASONS        = 6,
  VOTE_REASON_DEFAULT = 2,
  VOTE_REASON_LEECH   = 3,
  VOTE_PREF_REASON    = 29,  // the value preference keeping the last reason
  VOTE_CHILD_CANCEL   = 6,
  VOTE_CHILD_VOTE     = 7,
  VOTE_CHILD_IMAGE    = 8,
  VOTE_CHILD_EXPLAIN  = 9,
  VOTE_CHILD_NAME     = 10,
};
// Six reason buttons (children 0 to 5) with their explanation, vote and
// cancel; the vote is cast with the reason shown.
int GmVoteProc(const FrameMsgHdr* hdr, void* data, void* result);
