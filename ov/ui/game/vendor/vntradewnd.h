#pragma once
// The trade services' controls and panes: the profession button and the
// trader buy and sell panes' entries.

#include <cstdint>

#include "engine/frame/frame.h"

enum : uint32_t {
  // Profession button.
  VN_PROFESSION_MSG_GET = 81,  // result: uint32_t, the profession
  VN_PROFESSION_MSG_SET = 82,  // data: the profession (11: none)
  // Trader entries.
  VN_TRADE_ITEM_MSG_SET_PRICE = 77,  // data: the price, 0 unknown
  VN_TRADE_ITEM_MSG_SET_UNITS = 78,  // data: the units per trade (sell entry)
  // UI messages of the trader panes.
  VN_UI_PRICE_LIST = 0x100000B7,  // CharCliAccumPairsMsg {kind, count, item ids, prices}
  VN_UI_QUOTE      = 0x100000BB,  // {item, price}
};

// The trader record: the reply's head and {trader type, trade quantity}.
int VnProfessionButtonProc(const FrameMsgHdr* hdr, void* data, void* result);
int VnTradeBuyItemProc(const FrameMsgHdr* hdr, void* data, void* result);
int VnTradeSellItemProc(const FrameMsgHdr* hdr, void* data, void* result);
// The sell pane's filter over the player's inventory: nonzero hides.
uint32_t VnTradeSellFilter(uint32_t item, uint32_t traderType);
