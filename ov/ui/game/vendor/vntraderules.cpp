// The trade services' rules that need no frame (vntrade.h), apart from the
// element cache and the crafter's (vnelementcache.cpp).
#include <algorithm>

#include "base/rtl/log.h"
#include "ov/char/chardata.h"
#include "ov/ui/game/vendor/vntrade.h"

namespace {

// The states in which the server has been asked for a quote and no deal has been sent; leaving
// them calls for a cancel. Transacting is left out, so a purchase under way is not cancelled.
bool Asked(const VnQuote& q) { return q.state == VnQuoteState::Requesting || q.state == VnQuoteState::HaveQuote; }

// Keeps the item and price past a reset, which zeroes them, so that the caller can still find the
// row they belong to.
void Remember(VnQuote* q) {
  q->lastItem = q->item;
  q->lastPrice = q->price;
}

}  // namespace

// ---------------------------------------------------------------- quotes

uint32_t VnQuoteReset(VnQuote* q) {
  // Gone is final: once the pane is destroyed, no reset revives the quote or asks for frame
  // changes.
  if (q->state == VnQuoteState::Gone)
    return 0;
  Remember(q);
  uint32_t actions = VN_QUOTE_RESET;
  // Tested before the state is changed below. A held quote for item 500 at 120 gives reset and
  // cancel, leaves 500 and 120 as the last pair, and ends idle with 0 and 0. From Transacting the
  // result is a reset alone.
  if (Asked(*q))
    actions |= VN_QUOTE_CANCEL;
  if (q->state != VnQuoteState::Idle) {
    q->state = VnQuoteState::Idle;
    q->item = 0;
    q->price = 0;
  }
  return actions;
}

uint32_t VnQuoteRequest(VnQuote* q, uint32_t item) {
  // One request at a time: a new one needs a reset first. Item 0 means nothing is selected.
  if (q->state != VnQuoteState::Idle || !item)
    return 0;
  q->state = VnQuoteState::Requesting;
  q->item = item;
  Remember(q);
  return VN_QUOTE_SEND;
}

uint32_t VnQuoteReceived(VnQuote* q, uint32_t item, uint32_t price) {
  // An answer that comes after a reset, or for an item asked about earlier, changes nothing.
  if (q->state != VnQuoteState::Requesting || item != q->item)
    return 0;
  q->price = price;
  q->state = VnQuoteState::HaveQuote;
  Remember(q);
  return VN_QUOTE_SHOW;
}

uint32_t VnQuoteDeal(VnQuote* q) {
  // Moving to Transacting makes the send happen once per quote, and from then on a change of
  // selection no longer resets it.
  if (q->state != VnQuoteState::HaveQuote)
    return 0;
  q->state = VnQuoteState::Transacting;
  Remember(q);
  return VN_QUOTE_SEND;
}

uint32_t VnQuoteDone(VnQuote* q) {
  if (q->state != VnQuoteState::Transacting)
    return 0;
  // The reset clears the price but remembers it first, so the entry price action can still write
  // it to the row.
  return VN_QUOTE_ENTRY_PRICE | VnQuoteReset(q) | VN_QUOTE_SUCCESS;
}

uint32_t VnQuoteRefused(VnQuote* q, uint32_t reason) {
  // A refusal counts only while an answer is awaited; with a quote merely held, it is ignored.
  if (q->state != VnQuoteState::Requesting && q->state != VnQuoteState::Transacting)
    return 0;
  uint32_t actions = VN_QUOTE_ERROR;
  // When the trader no longer offers the item, its row goes too. This holds for buying only.
  if (q->kind == VN_KIND_TRADE_BUY && reason == VN_REASON_NOT_OFFERED)
    actions |= VN_QUOTE_REMOVE_ROW;
  // A refused request also yields a cancel, since the state is still Requesting when the reset
  // runs; a refused deal does not.
  return actions | VnQuoteReset(q);
}

uint32_t VnQuoteSelectionChanged(VnQuote* q) {
  // The deal already names its item, so the selection may change without disturbing it.
  if (q->state == VnQuoteState::Transacting)
    return 0;
  return VnQuoteReset(q);
}

// Unlike a change of selection, this resets a purchase under way as well, without a cancel.
uint32_t VnQuoteTabSwitch(VnQuote* q) { return VnQuoteReset(q); }

uint32_t VnQuoteDestroyed(VnQuote* q) {
  if (q->state == VnQuoteState::Gone)
    return 0;
  Remember(q);
  // Worked out before the state becomes Gone, after which Asked would be false.
  const uint32_t actions = Asked(*q) ? uint32_t{VN_QUOTE_CANCEL} : 0u;
  q->state = VnQuoteState::Gone;
  q->item = 0;
  q->price = 0;
  return actions;
}

uint32_t VnQuoteItemRemoved(VnQuote* q, uint32_t item) {
  // Only the item of the current quote matters. An idle quote has item 0, which the first test
  // keeps from matching.
  if (!item || item != q->item)
    return 0;
  if (Asked(*q))
    return VnQuoteReset(q);
  // The item leaving while its deal is under way is taken as the deal's success.
  if (q->state == VnQuoteState::Transacting)
    return VnQuoteReset(q) | VN_QUOTE_SUCCESS;
  return 0;
}

uint32_t VnQuoteItemChanged(VnQuote* q, uint32_t item, uint32_t quantity, uint32_t units) {
  // The item still counts as present while one whole trade is left. With 10 units a trade, a
  // quantity of 12 changes nothing, and 9 is handled as a removal.
  if (!item || item != q->item || quantity >= VnTradeUnits(units))
    return 0;
  return VnQuoteItemRemoved(q, item);
}

void VnPriceChecks::Add(uint32_t item) { m_items.Add(item); }

void VnPriceChecks::Remove(uint32_t item) {
  // Goes from the end so that removing an entry does not shift those still to be checked. Each
  // repeat of the item is removed.
  for (uint32_t i = m_items.Count(); i-- > 0;)
    if (m_items[i] == item)
      m_items.Remove(i);
}

uint32_t VnPriceChecks::Take(uint32_t out[VN_PRICE_CHECK_BATCH]) {
  // Takes from the end, which leaves the rest in place, and keeps the order within the batch. With
  // three items more than a batch holds, the first call returns those from index 3 on, and the
  // next call the remaining three. An empty list gives 0.
  const uint32_t n = std::min(m_items.Count(), VN_PRICE_CHECK_BATCH);
  const uint32_t first = m_items.Count() - n;
  for (uint32_t i = 0; i < n; ++i)
    out[i] = m_items[first + i];
  m_items.SetCount(first);
  return n;
}

uint32_t VnPriceListCount(uint32_t count) {
  constexpr uint32_t kMax = 256;
  // Limits how many rows one message can create: a count of 300 gives 256.
  if (count > kMax) {
    LogMsg(2, "Vendor: a price list of %u items, the first %u kept", count, kMax);
    return kMax;
  }
  return count;
}

uint32_t VnTradeUnits(uint32_t units) {
  // Callers divide by the result or compare with it, so it must not be 0.
  if (!units) {
    LogMsg(2, "Vendor: a trade of 0 units, taken as 1");
    return 1;
  }
  return units;
}

VnTradeQuantityLine VnTradeSellQuantity(uint32_t quantity, uint32_t units) {
  units = VnTradeUnits(units);
  VnTradeQuantityLine line;
  // Whole trades only. A quantity of 25 at 10 units gives 2 trades in the normal colour; 7 at 10
  // gives 0 in the short colour, still shown because the units exceed 1; 1 at 1 unit is not shown.
  line.trades = quantity / units;
  line.shown = units > 1 || line.trades > 1;
  line.colour = quantity >= units ? VN_COLOUR_TEXT : VN_COLOUR_SHORT;
  return line;
}

bool VnTradeSellCanRequest(bool idle, uint32_t selected, uint32_t quantity, uint32_t units) {
  return idle && selected && quantity >= VnTradeUnits(units);
}

// ---------------------------------------------------------------- traders

bool VnTradeSellAccepts(uint32_t traderType, const VnTradeItem& item) {
  // Bound items are refused by traders 10, 11 and 258, while the other cases do not look at this
  // flag.
  const bool bound = item.flags & 0x100;
  switch (traderType) {
    case 10:
      return item.type == 10 && !bound && item.dyeColor != 0 && item.dyeColor != 1 && item.dyeColor != 14;
    case 11:
      return item.type == 11 && !bound && (item.flags & 0x20);
    case 14:
    case 31:
      return item.type == traderType;
    case VN_TRADER_COMPONENTS:
      return item.type == 8 && item.componentKind == 0 && !(item.flags & 0x800000);
    case 258:
      // Traders 11 and 258 share item type 11. Flag 0x20 divides it between them, so no item is
      // accepted by both.
      return item.type == 11 && !bound && !(item.flags & 0x20) && (item.flags & 0x20000);
    default:
      return false;
  }
}

bool VnTradeBuyProfessionShown(uint32_t filter, uint32_t itemProfession) {
  // Filter 0 is no wildcard: it shows the items of profession 0 and 11. Any other filter needs an
  // exact match.
  if (filter)
    return itemProfession == filter;
  return itemProfession == 0 || itemProfession == 11;
}

uint32_t VnTradeBuyButtonProfession(uint32_t code) {
  // The table follows the button order, not the numbers: code 11 gives 10, code 12 gives 9, and
  // the last button, 13, gives 0.
  constexpr uint32_t kProfessions[11] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 9, 0};
  return code >= 3 && code <= 13 ? kProfessions[code - 3] : 11;
}

uint32_t VnTradeBuyHelpText(uint32_t traderType) { return traderType == 14 ? 99907 : 1051; }

uint32_t VnProfessionButtonImage(uint32_t profession, bool pressed) {
  // Each profession has an even image with its pressed form right after it, so profession 3 gives
  // 10, or 11 when pressed. Professions 0 and 11 share image 20.
  constexpr uint32_t kBase[12] = {20, 0, 2, 10, 8, 4, 6, 12, 14, 18, 16, 20};
  // Guards the index, as the table ends at 11.
  if (profession > 11) {
    LogMsg(2, "Vendor: a profession button of profession %u, drawn as none", profession);
    profession = 11;
  }
  return kBase[profession] + (pressed ? 1 : 0);
}

// ---------------------------------------------------------------- collector

namespace {

uint32_t LowerBound(const CArray<uint32_t>& ids, uint32_t id) {
  // The position of the first id not below the given one, or the count if there is none. The
  // binary search needs ids in ascending order, which VnSortedInsert keeps by inserting at this
  // position.
  return static_cast<uint32_t>(std::lower_bound(ids.begin(), ids.end(), id) - ids.begin());
}

}  // namespace

bool VnSortedInsert(CArray<uint32_t>* ids, uint32_t id) {
  const uint32_t at = LowerBound(*ids, id);
  // The position may be one past the end, so it is checked before the element is read. An id
  // already present is not added twice, and the caller gets false.
  if (at < ids->Count() && (*ids)[at] == id)
    return false;
  ids->Insert(at, id);
  return true;
}

bool VnSortedRemove(CArray<uint32_t>* ids, uint32_t id) {
  const uint32_t at = LowerBound(*ids, id);
  if (at >= ids->Count() || (*ids)[at] != id)
    return false;
  ids->Remove(at);
  return true;
}

bool VnSortedContains(const CArray<uint32_t>& ids, uint32_t id) {
  const uint32_t at = LowerBound(ids, id);
  return at < ids.Count() && ids[at] == id;
}

uint32_t VnTrophyRemaining(uint32_t needed, const uint32_t* quantities, uint32_t count) {
  uint32_t remaining = needed;
  // Each stack is capped at what is still needed, so the unsigned remainder cannot wrap. Needing
  // 10 with stacks of 4 and 8 goes to 6 and then to 0.
  for (uint32_t i = 0; i < count && remaining; ++i)
    remaining -= std::min(quantities[i], remaining);
  return remaining;
}

uint32_t VnTrophyShares(uint32_t needed, const uint32_t* ids, const uint32_t* quantities, uint32_t count,
                        uint32_t* outIds, uint32_t* outShares) {
  // Indices are sorted instead of the quantities, so that ids and quantities stay paired and the
  // input is left untouched.
  CArray<uint32_t> order;
  order.SetCount(count);
  for (uint32_t i = 0; i < count; ++i)
    order[i] = i;
  // Smallest stacks first, with equal ones in their given order. Needing 10 from stacks of 7, 3
  // and 5 takes 3, 5 and then 2 of the 7. If the stacks fall short, the shares add up to less than
  // needed.
  std::stable_sort(order.begin(), order.end(),
                   [quantities](uint32_t a, uint32_t b) { return quantities[a] < quantities[b]; });
  uint32_t given = 0;
  for (uint32_t i = 0; i < count && needed; ++i) {
    const uint32_t at = order[i];
    const uint32_t share = std::min(quantities[at], needed);
    // Empty stacks get no entry. The output arrays must have room for count entries, as every
    // stack may contribute.
    if (!share)
      continue;
    outIds[given] = ids[at];
    outShares[given] = share;
    ++given;
    needed -= share;
  }
  return given;
}

// ---------------------------------------------------------------- customizer

bool VnItemSellable(uint32_t quantity, bool customized, uint32_t itemFlags) {
  // A stack of more than one is refused, and so is a quantity of 0.
  return quantity == 1 && !customized && !(itemFlags & VN_ITEM_FLAG_UNSELLABLE);
}

bool VnCustomizeShown(uint32_t itemFlags, bool customized, bool sellable) {
  // A customized item is not sellable by VnItemSellable, so it needs its own way in to be shown.
  return (itemFlags & VN_ITEM_FLAG_CUSTOMIZABLE) && (customized || sellable);
}

bool VnCustomizeCan(bool hasItem, uint32_t gold, uint32_t fee, bool sellable) {
  return hasItem && gold >= fee && sellable;
}

uint32_t VnCustomizeNameColour(bool customized) { return customized ? 0xFFA0A0A0 : 0xFFF0F0F0; }

// ---------------------------------------------------------------- trainer

uint32_t VnLearnSkillPriceIndex(uint32_t stat14, uint32_t stat13) {
  // More unspent points than points in all would wrap the subtraction to a huge index, so the
  // first price is used.
  if (stat13 > stat14) {
    LogMsg(2, "Vendor: %u unspent skill points of %u in all, the first price", stat13, stat14);
    return 0;
  }
  // The index is the number of points already spent: 20 in all with 5 unspent gives 15.
  return stat14 - stat13;
}

uint32_t VnLearnSkillPrice(uint32_t stat14, uint32_t stat13) {
  return CharDataGetSkillPrice(VnLearnSkillPriceIndex(stat14, stat13));
}

uint32_t VnLearnSkillListed(uint32_t skill, bool pvp, uint32_t variant, uint32_t skillFlags) {
  // Returns 0 for an id past the skill table, which the caller must treat as nothing to list.
  if (skill >= VN_SKILLS) {
    LogMsg(2, "Vendor: the trainer offers skill %u, which has no row; skipped", skill);
    return 0;
  }
  // The variant replaces the skill only in PvP, when it has a row of its own and the skill is not
  // itself a variant.
  if (pvp && variant < VN_SKILLS && !(skillFlags & VN_SKILL_FLAG_PVP_VARIANT))
    return variant;
  return skill;
}

uint32_t VnLearnSkillRequested(uint32_t skill, uint32_t variant, uint32_t skillFlags) {
  // The way back from VnLearnSkillListed: a listed PvP variant is turned into the skill it is
  // paired with, and others stay as they are.
  return variant < VN_SKILLS && (skillFlags & VN_SKILL_FLAG_PVP_VARIANT) ? variant : skill;
}

uint32_t VnLearnSkillFlags(uint32_t stockFlag, bool learned, uint32_t skillFlags) {
  uint32_t flags = stockFlag ? 4 : 0;
  // A learned skill gets bits 1 and 2 unless it may be learned again. VnLearnSkillCanAccept
  // refuses an entry on bit 2.
  if (learned && !(skillFlags & VN_SKILL_FLAG_RELEARN))
    flags |= 3;
  return flags;
}

bool VnLearnSkillCanAccept(bool selection, bool pending, uint32_t entryFlags, uint32_t gold, uint32_t cost,
                           uint32_t skillPoints) {
  return selection && !pending && !(entryFlags & 2) && gold >= cost && skillPoints != 0;
}

bool VnLearnSkillPvpMode(uint32_t missionFlags, uint32_t missionKind) {
  return (missionFlags & 0x40000) || missionKind == 4;
}

VnCostParts VnCostTextParts(uint32_t goldCost, uint32_t skillPointCost, bool warn, uint32_t gold,
                            uint32_t skillPoints) {
  VnCostParts parts;
  const bool pointsOk = skillPoints >= skillPointCost;
  const bool goldOk = gold >= goldCost;
  parts.skillPointsShown = skillPointCost > 0;
  // Warnings appear only when asked for, and the one for points only when there is a point cost.
  // The affordable result does not depend on either setting.
  parts.skillPointsWarn = warn && parts.skillPointsShown && !pointsOk;
  parts.goldWarn = warn && !goldOk;
  parts.affordable = pointsOk && goldOk;
  return parts;
}

// ---------------------------------------------------------------- unlocks

uint32_t VnCategoryFeature(uint32_t category, const uint32_t states[VN_UNLOCK_TYPES]) {
  // The first two categories depend on what is owned: category 0 gives feature 0 if that is owned
  // and category 1 gives feature 2 if that is owned, and both fall back to feature 1. Categories 2
  // and 3 have one feature each.
  switch (category) {
    case 0:
      return states[0] ? 0 : 1;
    case 1:
      return states[2] ? 2 : 1;
    case 2:
      return 3;
    case 3:
      return 4;
    case VN_CATEGORY_NONE:
      return VN_FEATURE_NONE;
    default:
      LogMsg(2, "Vendor: an unlock of category %u, taken as none", category);
      return VN_FEATURE_NONE;
  }
}

VnRewardText VnRewardPoints(bool showPoints, bool colourByCost, uint32_t category, uint32_t cost, uint32_t points,
                            const uint32_t states[VN_UNLOCK_TYPES]) {
  // These values stand when no branch below fits: text 3, number 0, not affordable.
  VnRewardText t{3, 0, VN_FEATURE_NONE, VN_COLOUR_TEXT, false};
  // Shows the plain points total and returns before any cost is looked at, so canAfford stays
  // false. The short colour here means no points at all.
  if (showPoints) {
    t.textId = 1070;
    t.number = points;
    if (colourByCost && !points)
      t.colour = VN_COLOUR_SHORT;
    return t;
  }
  const uint32_t feature = VnCategoryFeature(category, states);
  // The bound is tested first, so states is not read past its end. An unlock already in hand is
  // used in place of points, whatever the cost.
  const bool     free = feature < VN_UNLOCK_TYPES && states[feature];
  const bool     single = category == 2 || category == 3;
  if (feature == VN_FEATURE_NONE && !free) {
    t.canAfford = false;
  } else if (free) {
    t.canAfford = true;
    t.textId = single ? 1080 : 1074;
    t.number = 1;
    t.feature = feature;
  } else {
    // With category 1, nothing owned, a cost of 500 and 300 points, the text is 1075 with number
    // 500, not affordable. The feature field is not filled in when paying with points.
    t.canAfford = points >= cost;
    t.textId = single ? 1081 : 1075;
    t.number = cost;
  }
  if (category > VN_CATEGORY_NONE)
    t.textId = 3, t.number = 0, t.canAfford = false;
  if (colourByCost && !t.canAfford)
    t.colour = VN_COLOUR_SHORT;
  return t;
}

uint32_t VnFeaturesOwned(const uint32_t states[VN_UNLOCK_TYPES], uint32_t out[VN_UNLOCK_TYPES]) {
  uint32_t n = 0;
  // Counts down, so the highest owned unlock comes first: owning 0 and 2 gives 2, 0. The test
  // before the decrement ends the loop without wrapping.
  for (uint32_t u = VN_UNLOCK_TYPES; u-- > 0;)
    if (states[u])
      out[n++] = u;
  return n;
}
