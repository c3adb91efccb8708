#pragma once
// The trade services' controls and panes: the reward points display, the
// account features summary, the profession button and the trader buy and
// sell panes' entries, the crafter's entry, cost row, element cell and skill
// point cost, the customizer's entry. The panes' records are the character client's
// (trader: CharCliTransactWordsMsg {trader type, trade quantity}).

#include <cstdint>

#include "engine/frame/frame.h"
#include "ov/ui/game/vendor/vntrade.h"

enum : uint32_t {
  // Profession button.
  VN_PROFESSION_MSG_GET = 81,  // result: uint32_t, the profession
  VN_PROFESSION_MSG_SET = 82,  // data: the profession (11: none)
  // Trader entries.
  VN_TRADE_ITEM_MSG_SET_PRICE = 77,  // data: the price, 0 unknown
  VN_TRADE_ITEM_MSG_SET_UNITS = 78,  // data: the units per trade (sell entry)
  // Reward points display.
  VN_REWARD_STYLE_SHOW_POINTS = 0x2000,  // the player's reward points
  VN_REWARD_STYLE_COLOUR      = 0x1000,  // coloured by affordability
  VN_REWARD_MSG_CAN_AFFORD    = 70,      // result: uint32_t
  VN_REWARD_MSG_SET_COST      = 71,      // data: the cost
  VN_REWARD_MSG_SET_CATEGORY  = 72,      // data: the category (4: none)
  // Account features summary.
  VN_SUMMARY_STYLE_INCLUDE_UNLOCKS = 0x1000,
  VN_SUMMARY_MSG_DEPLETED          = 70,  // result: uint32_t, no feature owned
  VN_SUMMARY_MSG_SET_CATEGORY      = 71,  // data: the category
  // Crafter entries and their parts.
  VN_CRAFT_ITEM_MSG_ELEMENT    = 78,  // data: the element whose materials changed (41: any)
  VN_CRAFT_FORMULA_MSG_SET     = 70,  // data: const VnCraftFormulaShow*
  VN_CRAFT_CELL_MSG_SET        = 70,  // data: const uint32_t* {element, have, need}
  VN_CRAFT_SKILL_POINT_MSG_SET = 70,  // data: the points needed
  // Customizer entry.
  VN_CUSTOMIZE_ITEM_MSG_SET_FEE = 77,  // data: the fee
  // UI messages of the trader panes.
  VN_UI_PRICE_LIST = 0x100000B7,  // CharCliAccumPairsMsg {kind, count, item ids, prices}
  VN_UI_QUOTE      = 0x100000BB,  // {item, price}
};

// What a crafter entry's cost row shows: the formula's costs for a quantity.
struct VnCraftFormulaShow {
  VnFormula formula;
  uint32_t  scale;
  uint32_t  quantity;
};

int VnRewardPointsProc(const FrameMsgHdr* hdr, void* data, void* result);
int VnAccountFeaturesSummaryProc(const FrameMsgHdr* hdr, void* data, void* result);
int VnProfessionButtonProc(const FrameMsgHdr* hdr, void* data, void* result);
int VnTradeBuyItemProc(const FrameMsgHdr* hdr, void* data, void* result);
int VnTradeSellItemProc(const FrameMsgHdr* hdr, void* data, void* result);
// The sell pane's filter over the player's inventory: nonzero hides.
int VnCraftItemProc(const FrameMsgHdr* hdr, void* data, void* result);
int VnCraftFormulaProc(const FrameMsgHdr* hdr, void* data, void* result);
int VnCraftElementProc(const FrameMsgHdr* hdr, void* data, void* result);
int VnCraftSkillPointProc(const FrameMsgHdr* hdr, void* data, void* result);
int VnCustomizeItemProc(const FrameMsgHdr* hdr, void* data, void* result);
// The customizer's filter over the player's inventory: nonzero hides.
uint32_t VnCustomizeFilter(uint32_t item, uint32_t unused);
// Appends a cost text (skill points, then gold; the parts the character
// cannot meet in the warning colour when `warn`) to a coded buffer; true
// when both are affordable.
bool VendorCostText(CArray<wchar_t>* buffer, uint32_t gold, uint32_t skillPoints, bool warn);
uint32_t VnTradeSellFilter(uint32_t item, uint32_t traderType);
