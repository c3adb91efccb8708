#pragma once
// The cart list and its rows: one row per cart entry (quantity field,
// remove button, name, price), following the cart's broadcasts.
#include <cstdint>

#include "engine/frame/frame.h"

enum : uint32_t {
  STORE_CART_STYLE_COMPACT = 0x1000,  // the checkout page's form; rows too
  // Row control messages: 70 answers the product code (out: uint32_t), 71
  // shows a quantity (data: the quantity).
  STORE_CART_ROW_MSG_GET_CODE      = 70,
  STORE_CART_ROW_MSG_SHOW_QUANTITY = 71,
  // The list's notifications to its owner: 70 with 1 while the cart holds
  // anything (after each added row in the full form, after each removal),
  // 71 checkout, 72 the second button.
  STORE_CART_NOTIFY_NOT_EMPTY = 70,
  STORE_CART_NOTIFY_CHECKOUT  = 71,
  STORE_CART_NOTIFY_SECOND    = 72,
};

// The list (create parameter passed on unchanged; style 0x1000 compact).
int StoreCartListProc(const FrameMsgHdr* hdr, void* data, void* result);
// A row (create parameter: the product code).
int StoreCartRowProc(const FrameMsgHdr* hdr, void* data, void* result);
