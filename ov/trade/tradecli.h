#pragma once
// The trade client: one player-to-player trade session (property slot 22):
// the player's and the partner's offers, the submitted and accepted marks
// and the one request that may be outstanding at the server. The trade
// window drives it through the requests and follows it through the UI
// messages below.

#include <cstdint>

enum : uint32_t {
  UI_MSG_TRADE_ITEM_ADDED         = 0x10000102,  // {item id}
  UI_MSG_TRADE_ITEM_REMOVED       = 0x10000103,  // {item id}
  UI_MSG_TRADE_CANCELLED          = 0x1000015D,
  UI_MSG_TRADE_PARTNER_SUBMITTED  = 0x1000015E,
  UI_MSG_TRADE_COMPLETED          = 0x1000015F,
  UI_MSG_TRADE_OPENED             = 0x10000160,  // TradeMsgOpened
  UI_MSG_TRADE_PARTNER_ACCEPTED   = 0x10000161,
  UI_MSG_TRADE_PARTNER_WITHDRAWN  = 0x10000162,
  UI_MSG_TRADE_LOCKED             = 0x10000163,
  UI_MSG_TRADE_STATUS             = 0x10000164,  // {value}
  UI_MSG_TRADE_REQUEST_FAILED     = 0x10000165,
  UI_MSG_TRADE_REQUEST_DONE       = 0x10000166,
};

enum : uint32_t {
  TRADE_FLAG_OPEN      = 1,
  TRADE_FLAG_SUBMITTED = 2,
  TRADE_FLAG_ACCEPTED  = 4,
  TRADE_STATUS_OFFER_COUNT = 0,
  // The partner's offer keeps at most this many items.
  TRADE_PARTNER_ITEMS_MAX = 256,
};

struct TradeMsgOpened {
  uint32_t incoming;  // 1: the partner asked (message 0); 0: message 5
  uint32_t playerId;
};

struct TradeItem {
  uint32_t itemId;
  uint32_t quantity;
};

// Registers the trade tables on the game channel with the client's handler.
void TradeCliMsgRegister();
// The handler of the trade client's incoming messages (0 to 9).
uint32_t TradeCliHandleMessage(const void* msg, void* param);

// Requests: 1 when sent, 0 when refused locally (nothing sent).
uint32_t TradeCliCancel();
uint32_t TradeCliAccept();
// Quantities travel in one byte: 0 and values above 255 are refused.
uint32_t TradeCliOfferItem(uint32_t itemId, uint32_t quantity);
uint32_t TradeCliUnaccept();
uint32_t TradeCliRevokeItem(uint32_t itemId);
uint32_t TradeCliRetractOffer();
uint32_t TradeCliSubmitOffer(uint32_t gold);

bool TradeCliIsBusy();
// The flags (TRADE_FLAG_*) of the session.
uint32_t TradeCliGetFlags();
void TradeCliGetPlayerOffer(uint32_t* gold, uint32_t* count, const TradeItem** items);
void TradeCliGetPartnerOffer(uint32_t* gold, uint32_t* count, const TradeItem** items);
void TradeCliSetPartnerName(const wchar_t* name);
bool TradeCliIsPartner(const wchar_t* name);
// Empties both offers and zeroes the flags and the pending request (also
// the end-of-connection cleanup of the mission client).
void TradeCliClear();

// The game connection's sender (the program's, or a test's double).
void TradeCliSend(uint32_t bytes, const void* record);
