#pragma once
// The trade client's session record and the seams between its requests
// (trdcliapi.cpp) and its session and handler (trdclisess.cpp).

#include <cstdint>

#include "base/rtl/array.h"
#include "base/rtl/mem.h"
#include "net/msg/msgtable.h"
#include "ov/trade/tradecli.h"

enum : uint32_t {
  TRADE_REQ_NONE          = 0,
  TRADE_REQ_CANCEL        = 1,
  TRADE_REQ_ACCEPT        = 2,
  TRADE_REQ_OFFER_ITEM    = 3,
  TRADE_REQ_UNACCEPT      = 4,
  TRADE_REQ_REVOKE_ITEM   = 5,
  TRADE_REQ_RETRACT_OFFER = 6,
  TRADE_REQ_SUBMIT_OFFER  = 7,
};

struct TradeOffer {
  uint32_t          gold = 0;
  CArray<TradeItem> items{32};
};

struct TradeSession {
  uint32_t   flags   = 0;  // TRADE_FLAG_*
  uint32_t   pending = 0;  // TRADE_REQ_*
  uint32_t   arg1 = 0, arg2 = 0;
  TradeOffer player;
  TradeOffer partner;
  wchar_t*   partnerName       = nullptr;
  bool       partnerFullLogged = false;
};

TradeSession* TradeCliSession();
void          TradeCliBroadcast(uint32_t id, const void* payload);
void          TradeCliBroadcastWord(uint32_t id, uint32_t word);
