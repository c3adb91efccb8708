#pragma once
// The trade services' rules that need no frame: the quote a trader pane
// holds, the price checks of the sell pane, what a trader accepts, the
// crafting element cache, what a crafter can make and which stacks a craft
// gives, the collector's trophy shares, the customizer's filter, the skill
// trainer's listing and cost parts, the reward points display and the
// account features summary's joining.

#include <cstdint>

#include "base/rtl/array.h"

// ---------------------------------------------------------------- quotes

// Transaction kinds of the trader panes.
constexpr uint32_t VN_KIND_TRADE_BUY = 12;
constexpr uint32_t VN_KIND_TRADE_SELL = 13;
// The refusal reason of an item no longer offered (its row goes).
constexpr uint32_t VN_REASON_NOT_OFFERED = 10;

enum class VnQuoteState : uint8_t { None, Idle, Requesting, HaveQuote, Transacting, Gone };

// What the pane does after an event, in this order: send the cancel, send the
// request (quote or deal), show the quote, show the refusal, remove the quote
// item's row, show the quote price in the item's entry, restore the controls
// (reset), play the success sound.
enum : uint32_t {
  VN_QUOTE_CANCEL     = 1,
  VN_QUOTE_SEND       = 2,
  VN_QUOTE_SHOW       = 4,
  VN_QUOTE_ERROR      = 8,
  VN_QUOTE_REMOVE_ROW = 16,
  VN_QUOTE_ENTRY_PRICE = 32,
  VN_QUOTE_RESET      = 64,
  VN_QUOTE_SUCCESS    = 128,
};

// A trader pane's quote. The actions' item and price are read from it before
// the reset clears them (`lastItem`, `lastPrice`).
struct VnQuote {
  uint32_t     kind = VN_KIND_TRADE_BUY;
  VnQuoteState state = VnQuoteState::None;
  uint32_t     item = 0;
  uint32_t     price = 0;
  uint32_t     lastItem = 0;
  uint32_t     lastPrice = 0;
};

// Reset: cancels a quote asked for or held, then idle with no item.
uint32_t VnQuoteReset(VnQuote* q);
// Request Quote pressed for an item: only when idle (and the item not 0).
uint32_t VnQuoteRequest(VnQuote* q, uint32_t item);
// A quote arrived (0x100000BB): taken only while requesting, for the item.
uint32_t VnQuoteReceived(VnQuote* q, uint32_t item, uint32_t price);
// Buy or Sell pressed: only with a quote.
uint32_t VnQuoteDeal(VnQuote* q);
// The deal is done (0x100000B9 of the pane's kind): only while transacting.
uint32_t VnQuoteDone(VnQuote* q);
// A refusal (0x100000B4 of the pane's kind) while requesting or transacting;
// the buy pane also removes the item's row for reason 10.
uint32_t VnQuoteRefused(VnQuote* q, uint32_t reason);
// The selection cleared or changed: a reset, except while transacting.
uint32_t VnQuoteSelectionChanged(VnQuote* q);
// The tab switch (control message 70): a reset.
uint32_t VnQuoteTabSwitch(VnQuote* q);
// The pane destroyed: the quote asked for or held is cancelled, once.
uint32_t VnQuoteDestroyed(VnQuote* q);
// Sell pane: the quote item left the bags; a reset, with the success sound
// while transacting (the sale emptied the stack).
uint32_t VnQuoteItemRemoved(VnQuote* q, uint32_t item);
// Sell pane: the quote item changed to `quantity`; below one trade unit a
// reset, with the success sound while transacting.
uint32_t VnQuoteItemChanged(VnQuote* q, uint32_t item, uint32_t quantity, uint32_t units);

// The sell pane's pending price checks: item ids, sent from the end in
// batches of at most 16.
constexpr uint32_t VN_PRICE_CHECK_BATCH = 16;
class VnPriceChecks {
 public:
  VnPriceChecks() : m_items(64) {}
  void     Add(uint32_t item);
  void     Remove(uint32_t item);
  uint32_t Count() const { return m_items.Count(); }
  // The next batch (the last up to 16 items, in list order) into `out`,
  // dropped from the list; 0 when empty.
  uint32_t Take(uint32_t out[VN_PRICE_CHECK_BATCH]);

 private:
  CArray<uint32_t> m_items;
};

// A price list's entries: at most 256, the rest logged and dropped.
uint32_t VnPriceListCount(uint32_t count);
// The sell entry's units per trade: the server's 0 counts as 1 (logged).
uint32_t VnTradeUnits(uint32_t units);
// The sell entry's quantity line: shown when the units exceed 1 or the
// trades of the stack exceed 1; the number of trades and the colour
// (0xFFFFEAB8 when the stack holds a trade, else 0xFFFC423B).
struct VnTradeQuantityLine {
  bool     shown;
  uint32_t trades;
  uint32_t colour;
};
VnTradeQuantityLine VnTradeSellQuantity(uint32_t quantity, uint32_t units);
// Whether Request Quote of the sell pane is enabled.
bool VnTradeSellCanRequest(bool idle, uint32_t selected, uint32_t quantity, uint32_t units);

// ---------------------------------------------------------------- traders

// What the trader sell pane reads of an item.
struct VnTradeItem {
  uint32_t type;
  uint32_t flags;
  uint32_t dyeColor;
  uint32_t componentKind;
};
// Whether a trader of a type accepts the item (the sell pane's filter).
bool VnTradeSellAccepts(uint32_t traderType, const VnTradeItem& item);
// The trader type whose buy pane has the profession buttons.
constexpr uint32_t VN_TRADER_COMPONENTS = 257;
// The profession filter: p 0 shows items of profession 0 or 11 (none).
bool VnTradeBuyProfessionShown(uint32_t filter, uint32_t itemProfession);
// The profession of the buy pane's button of child code 3..13 (11 for others).
uint32_t VnTradeBuyButtonProfession(uint32_t code);
// The help text of the buy pane by trader type.
uint32_t VnTradeBuyHelpText(uint32_t traderType);
// The profession button's background image (pressed: one more); professions
// above 11 are logged and drawn as none.
uint32_t VnProfessionButtonImage(uint32_t profession, bool pressed);

// ---------------------------------------------------------------- crafting

constexpr uint32_t VN_ELEMENTS = 41;  // elements 0..40; 41 means none or any
constexpr uint32_t VN_FORMULA_NONE = 1498;
constexpr uint32_t VN_ITEM_TYPE_MATERIAL = 11;
constexpr uint32_t VN_CRAFT_MAX_STACKS = 16;
constexpr uint32_t VN_CRAFT_TOO_MANY_STACKS_TEXT = 976;

// What the element cache reads of an inventory item.
struct VnCacheItem {
  uint32_t id;
  uint32_t type;
  uint32_t element;
  uint32_t quantity;
  bool     fullDetails;
};

// The crafting element cache, shared by the crafter panes open at a time:
// the first build reads the inventory, each pane's free releases its share,
// the last frees it. Per element the material stacks, smallest first (equal
// quantities after the earlier ones), and their total. Items of elements
// above 40 are skipped (logged).
void     VnElementCacheBuild(const VnCacheItem* items, uint32_t count);
void     VnElementCacheFree();
bool     VnElementCacheExists();
uint32_t VnElementCacheTotal(uint32_t element);
// The next item id of the element's chain; *cursor starts at 0 and becomes -1
// after the last node. 0 for an empty slot or an exhausted cursor.
uint32_t VnElementCacheIterate(uint32_t element, int32_t* cursor);
// Updates; each returns whether the cache changed.
bool     VnElementCacheItemAdded(const VnCacheItem& item);
bool     VnElementCacheItemChanged(const VnCacheItem& item);
bool     VnElementCacheItemRemoved(const VnCacheItem& item);

// A crafting formula as the crafter reads it.
struct VnFormulaCost {
  uint32_t element;
  uint32_t amount;
};
struct VnFormula {
  uint32_t      goldPerItem;
  uint32_t      skillPointsPerItem;
  uint32_t      costCount;  // 1..4; more are not read
  VnFormulaCost costs[4];
};
// Item data flags the crafter reads.
constexpr uint32_t VN_ITEM_FLAG_ONE = 2;
constexpr uint32_t VN_ITEM_FLAG_STACKABLE = 0x80000;

// How many of an item the player can craft: gold, skill points and the
// cache's materials, capped at 1 (flag 2), 250 (stackable) or 10. An item
// without a formula (`formula` null, the id 1498) cannot be crafted; a cost
// of scale x amount 0 sets no limit; a cost of an element above 40 is
// skipped; all logged.
uint32_t VnCraftLargest(const VnFormula* formula, uint32_t scale, uint32_t gold, uint32_t skillPoints,
                        uint32_t itemFlags);
// The material of cost `cost` for q items (scale x q x amount, saturated).
uint32_t VnCraftNeed(const VnFormulaCost& cost, uint32_t scale, uint32_t quantity);
// q x per item, saturated.
uint32_t VnCraftTimes(uint32_t perItem, uint32_t quantity);
// The stacks a craft of q items gives, smallest first per cost, into
// out[VN_CRAFT_MAX_STACKS]. False with more than 16 stacks (text 976, no
// request).
bool VnCraftGiveList(const VnFormula& formula, uint32_t scale, uint32_t quantity, uint32_t* out,
                     uint32_t* count);
// Whether a change of element `element` (41: any) concerns the formula.
bool VnCraftUsesElement(const VnFormula* formula, uint32_t element);
// The cost colours: red when what is held is below what is needed.
constexpr uint32_t VN_COLOUR_TEXT = 0xFFFFEAB8;
constexpr uint32_t VN_COLOUR_SHORT = 0xFFFC423B;
uint32_t VnCraftElementColour(uint32_t have, uint32_t need);
uint32_t VnCraftSkillPointColour(uint32_t need, uint32_t skillPoints);

// ---------------------------------------------------------------- collector

// The collector's matching stacks: item ids sorted, each once. Adding one
// already listed (a second added message) is ignored.
bool VnSortedInsert(CArray<uint32_t>* ids, uint32_t id);
bool VnSortedRemove(CArray<uint32_t>* ids, uint32_t id);
bool VnSortedContains(const CArray<uint32_t>& ids, uint32_t id);
// What is still needed after the stacks (quantities in item-id order).
uint32_t VnTrophyRemaining(uint32_t needed, const uint32_t* quantities, uint32_t count);
// The shares of a trade: the stacks sorted by quantity, smallest first (ties
// in item-id order), each giving min(its quantity, what is still needed).
// Writes the stacks given and their shares; returns their count.
uint32_t VnTrophyShares(uint32_t needed, const uint32_t* ids, const uint32_t* quantities, uint32_t count,
                        uint32_t* outIds, uint32_t* outShares);

// ---------------------------------------------------------------- customizer

constexpr uint32_t VN_ITEM_FLAG_CUSTOMIZABLE = 0x2000000;
constexpr uint32_t VN_ITEM_FLAG_UNSELLABLE = 0x80;
bool VnItemSellable(uint32_t quantity, bool customized, uint32_t itemFlags);
// Whether the customizer lists an item.
bool VnCustomizeShown(uint32_t itemFlags, bool customized, bool sellable);
bool VnCustomizeCan(bool hasItem, uint32_t gold, uint32_t fee, bool sellable);
// The entry's name colour.
uint32_t VnCustomizeNameColour(bool customized);

// ---------------------------------------------------------------- trainer

constexpr uint32_t VN_SKILLS = 3433;  // skill ids are below
constexpr uint32_t VN_SKILL_FLAG_PVP_VARIANT = 0x400000;
constexpr uint32_t VN_SKILL_FLAG_RELEARN = 0x10;
// The skill price table's row: stat 14 - stat 13, 0 when the unspent points
// exceed the total (logged).
uint32_t VnLearnSkillPriceIndex(uint32_t stat14, uint32_t stat13);
// The price of the next skill in gold (the character data's price table).
uint32_t VnLearnSkillPrice(uint32_t stat14, uint32_t stat13);
// The skill listed for a stock skill (its competitive variant in PvP mode
// when the row names one and is not itself a variant); 0 for an id from 3433
// (logged: no row).
uint32_t VnLearnSkillListed(uint32_t skill, bool pvp, uint32_t variant, uint32_t skillFlags);
// The skill asked for on Accept: the variant a competitive variant names.
uint32_t VnLearnSkillRequested(uint32_t skill, uint32_t variant, uint32_t skillFlags);
// The skill list's entry flags.
uint32_t VnLearnSkillFlags(uint32_t stockFlag, bool learned, uint32_t skillFlags);
bool     VnLearnSkillCanAccept(bool selection, bool pending, uint32_t entryFlags, uint32_t gold, uint32_t cost,
                               uint32_t skillPoints);
bool     VnLearnSkillPvpMode(uint32_t missionFlags, uint32_t missionKind);
// The parts of a cost text: whether each part is in the warning colour and
// whether both costs are affordable.
struct VnCostParts {
  bool skillPointsShown;
  bool skillPointsWarn;
  bool goldWarn;
  bool affordable;
};
VnCostParts VnCostTextParts(uint32_t goldCost, uint32_t skillPointCost, bool warn, uint32_t gold,
                            uint32_t skillPoints);

// ---------------------------------------------------------------- unlocks

constexpr uint32_t VN_UNLOCK_TYPES = 5;
constexpr uint32_t VN_CATEGORY_NONE = 4;
constexpr uint32_t VN_FEATURE_NONE = 5;
// The account feature that makes a category's unlock free; categories above
// 4 are logged and have none.
uint32_t VnCategoryFeature(uint32_t category, const uint32_t states[VN_UNLOCK_TYPES]);

struct VnRewardText {
  uint32_t textId;
  uint32_t number;
  uint32_t feature;  // the feature whose text is the parameter; VN_FEATURE_NONE: none
  uint32_t colour;
  bool     canAfford;
};
// The reward points display's text and colour. `showPoints`: the player's
// points; `colourByCost`: style 0x1000.
VnRewardText VnRewardPoints(bool showPoints, bool colourByCost, uint32_t category, uint32_t cost, uint32_t points,
                            const uint32_t states[VN_UNLOCK_TYPES]);

// The owned unlock types, 4 down to 0; returns their count.
uint32_t VnFeaturesOwned(const uint32_t states[VN_UNLOCK_TYPES], uint32_t out[VN_UNLOCK_TYPES]);
// The summary's joining of its entries: none is text 3, one is itself, two
// are text 1067 of both, more start from the last with text 1069 around the
// one before and the rest in text 1068 towards the first. `wrap(id, a, b)`
// composes a text of two parts.
template <class T, class Wrap>
T VnJoinFeatures(const T* entries, uint32_t count, T none, Wrap wrap) {
  if (!count)
    return none;
  if (count == 1)
    return entries[0];
  if (count == 2)
    return wrap(1067u, entries[0], entries[1]);
  T result = wrap(1069u, entries[count - 2], entries[count - 1]);
  for (uint32_t i = count - 2; i-- > 0;)
    result = wrap(1068u, entries[i], result);
  return result;
}
