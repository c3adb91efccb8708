#pragma once
// The vendor window and its panes: the window of tab pages, one per service
// the merchant offers; the item and quantity entries; the player's
// inventory pane with its bag selection; the merchant's buy and sell panes.

#include <cstdint>

#include "engine/frame/frame.h"

// The service record: the payload of UI message 0x100000B3 and the create
// parameter of every pane, valid while the message is delivered.
struct VendorServiceDesc {
  uint32_t service;         // the kind (CHAR_TRANSACTION_*)
  uint32_t agent;           // the vendor
  uint32_t value;           // a kind's own word
  uint32_t newInteraction;  // 1 on the first record of an interaction
};
// The record of a service listing items (buy, craft, collect).
struct VendorItemsDesc {
  VendorServiceDesc desc;
  float             factor;  // the buy pane's price factor
  uint32_t          count;
  const uint32_t*   items;
};

enum : uint32_t {
  VENDOR_MSG_ADD_SERVICE = 70,  // to the window, data: const VendorServiceDesc*
  VENDOR_MSG_TAB_SWITCH  = 70,  // to each pane, no data
  VENDOR_NOTIFY_CLOSE    = 6,   // a pane asks to close the window
  VENDOR_UI_REFUSED      = 0x100000B4,  // {kind, reason}
  VENDOR_UI_DONE         = 0x100000B9,  // {kind}
};

// The window of "Vendor" and the merchant's "NPCInteract".
int Vendor(const FrameMsgHdr* hdr, void* data, void* result);

// The panes by kind. Those of the other services are built in their own
// modules (absent.cpp until then).
int VendorAcctNameSetProc(const FrameMsgHdr* hdr, void* data, void* result);
int VendorBuyProc(const FrameMsgHdr* hdr, void* data, void* result);
int VendorCollectProc(const FrameMsgHdr* hdr, void* data, void* result);
int VendorCraftProc(const FrameMsgHdr* hdr, void* data, void* result);
int VendorCustomizeProc(const FrameMsgHdr* hdr, void* data, void* result);
int VendorGuildAddServiceProc(const FrameMsgHdr* hdr, void* data, void* result);
int VendorGuildAdjustFactionProc(const FrameMsgHdr* hdr, void* data, void* result);
int VendorGuildRegisterProc(const FrameMsgHdr* hdr, void* data, void* result);
int VendorGuildTabardProc(const FrameMsgHdr* hdr, void* data, void* result);
int VendorLearnSkillProc(const FrameMsgHdr* hdr, void* data, void* result);
int VendorSellProc(const FrameMsgHdr* hdr, void* data, void* result);
int VendorTradeBuyProc(const FrameMsgHdr* hdr, void* data, void* result);
int VendorTradeSellProc(const FrameMsgHdr* hdr, void* data, void* result);
int VendorUnlockHeroProc(const FrameMsgHdr* hdr, void* data, void* result);
int VendorUnlockItemProc(const FrameMsgHdr* hdr, void* data, void* result);
int VendorUnlockSkillProc(const FrameMsgHdr* hdr, void* data, void* result);

// The quantity entry: an edit box and spinner arrows keeping a value between
// a step and a maximum. Create parameter: null or {step, maximum, value}.
enum : uint32_t {
  VN_QUANTITY_MSG_GET_VALUE = 70,  // result: uint32_t
  VN_QUANTITY_MSG_SET_STEP,        // data: the step, not re-clamped
  VN_QUANTITY_MSG_SET_MAX,         // data: the maximum, re-clamped, no notification
  VN_QUANTITY_MSG_SET_VALUE,       // data: the value, clamped, no notification
  VN_QUANTITY_NOTIFY_CHANGED = 6,  // value: the new value, typed or spun
};
struct VnQuantityParam {
  uint32_t step, maximum, value;
};
int      VnQuantityProc(const FrameMsgHdr* hdr, void* data, void* result);
uint32_t VnQuantityGetValue(FrameId quantity);

// The item entry and the panes' entries derived from it (vnitemint.h has the
// messages). Create parameter: null or a pointer to {item id}.
int VnItemProc(const FrameMsgHdr* hdr, void* data, void* result);
int VnBuyItemProc(const FrameMsgHdr* hdr, void* data, void* result);
int VnSellItemProc(const FrameMsgHdr* hdr, void* data, void* result);
