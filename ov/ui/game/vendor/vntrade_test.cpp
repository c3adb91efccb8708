// The trade services' rules against the tables of testdata/gen_trade_cases.py.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "ov/ui/game/vendor/vntrade.h"

namespace {

// One step of a pane's life: ev picks the call made in Event, a1 to a3 are its arguments, and the
// last four fields are what the call returns and what the quote holds afterwards. The row {3, 7,
// 30, ...} means that a quote of 30 arrived for item 7.
struct QuoteRow {
  uint32_t ev, a1, a2, a3, actions, state, item, price;
};
// One Take from a list of n ids numbered from 1000. With n 40 the batches are 1024..1039,
// 1008..1023 and 1000..1007, so batch 0 has size 16, first 1024 and last 1039. The size is at
// least 1, because the test reads out[size - 1].
struct PriceCheckRow {
  uint32_t n, batch, size, first, last;
};
struct FilterRow {
  uint32_t trader, type, flags, dye, kind, accepted;
};
struct QuantityRow {
  uint32_t quantity, units, shown, trades, colour;
};
// One operation on the shared cache. op 0 collects an item for the next build, 1 builds, 2 adds, 3
// changes, 4 removes and 5 frees; changed is the result expected of 2, 3 and 4.
struct CacheOp {
  uint32_t seq, op, item, type, element, quantity, full, changed;
};
// The chain expected right after the operation at index op of kCacheOps. Rows must be in ascending
// op order, because the test's check index only moves forward.
struct CacheCheck {
  uint32_t op, element, total, count, ids[16];
};
// costs holds four element and amount pairs, of which costCount are in use. totals[i] is the stock
// of element kCacheElements[i]; hasFormula 0 passes a null formula.
struct CraftRow {
  uint32_t hasFormula, gold, skillPoints, costCount, costs[8], scale, haveGold, haveSkillPoints, totals[4], flags,
      largest;
};
struct GiveRow {
  uint32_t seq, costCount, costs[8], scale, quantity, ok, count, ids[16];
};
// A material stack for the GiveRow of the same seq. The stacks of one case must be adjacent and
// come in the order of kGiveRows, because the test walks both tables once.
struct StackRow {
  uint32_t seq, id, element, quantity;
};
// The table gives quantities only, at most 8. The test numbers the stacks 100, 103, 106 and so on,
// and ids holds the expected order in that numbering.
struct TrophyRow {
  uint32_t needed, count, quantities[8], remaining, given, ids[8], shares[8];
};
struct CustomizeRow {
  uint32_t flags, quantity, customized, hasItem, gold, fee, sellable, shown, can, colour;
};
struct PriceRow {
  uint32_t stat14, stat13, index, price;
};
struct SkillFlagsRow {
  uint32_t stock, learned, skillFlags, flags;
};
struct VariantRow {
  uint32_t skill, pvp, variant, skillFlags, listed, requested;
};
struct AcceptRow {
  uint32_t selection, pending, flags, gold, cost, skillPoints, can;
};
struct CostRow {
  uint32_t goldCost, skillPointCost, warn, gold, skillPoints, shown, spWarn, goldWarn, affordable;
};
// Bit i of mask says whether unlock type i is owned; States turns it into the array the functions
// read.
struct RewardRow {
  uint32_t mask, category, show, colourByCost, cost, points, textId, number, feature, colour, afford;
};
// text is the whole composed string, including the outer 1066 that the test itself adds; depleted
// is set when no type is owned.
struct SummaryRow {
  uint32_t    mask, category, depleted;
  const char* text;
};

#include "trade_cases.inc"

// The elements BuildTotals stocks, in the order of CraftRow's totals. 0 and 40 are the two ends of
// the valid range.
constexpr uint32_t kCacheElements[4] = {0, 3, 9, 40};

// The log lines written meanwhile.
class Logged {
 public:
  Logged() : m_queue(LogQueueCreate(0)) {}
  ~Logged() { LogQueueDestroy(m_queue); }
  // Reads the queue until it yields null, so the lines are used up. A message should be looked for
  // soon after the call that writes it, and before another Has passes over it.
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    int severity;
    while (const wchar_t* text = LogQueueRead(m_queue, &severity)) {
      std::string line;
      // Characters outside ASCII become '?', which leaves the ASCII parts the tests search for
      // intact.
      for (; *text; ++text)
        line.push_back(*text < 128 ? static_cast<char>(*text) : '?');
      lines.push_back(line);
    }
    return lines;
  }
  bool Has(const std::string& part) {
    for (const std::string& line : Lines())
      if (line.find(part) != std::string::npos)
        return true;
    return false;
  }

 private:
  LogQueue* m_queue;
};

// The arguments change meaning with the event: a1 is an item for 2, 3, 10 and 11 but the refusal
// reason for 6, and a2 is a price for 3 but a quantity for 11. Event 0 is not handled here, since
// it replaces the whole quote.
uint32_t Event(VnQuote* q, const QuoteRow& r) {
  switch (r.ev) {
    case 1: return VnQuoteReset(q);
    case 2: return VnQuoteRequest(q, r.a1);
    case 3: return VnQuoteReceived(q, r.a1, r.a2);
    case 4: return VnQuoteDeal(q);
    case 5: return VnQuoteDone(q);
    case 6: return VnQuoteRefused(q, r.a1);
    case 7: return VnQuoteSelectionChanged(q);
    case 8: return VnQuoteTabSwitch(q);
    case 9: return VnQuoteDestroyed(q);
    case 10: return VnQuoteItemRemoved(q, r.a1);
    case 11: return VnQuoteItemChanged(q, r.a1, r.a2, r.a3);
  }
  // ADD_FAILURE records the failure and goes on, so it can be used in a function that returns a
  // value, where FAIL cannot.
  ADD_FAILURE() << "event " << r.ev;
  return 0;
}

// The quote is carried from row to row, so each row depends on those before it and the table's
// order matters. The row number in the messages is what finds a failing step.
TEST(VnQuote, EveryEventOfBothPanes) {
  VnQuote q;
  int     row = 0;
  for (const QuoteRow& r : kQuoteRows) {
    uint32_t actions;
    // Event 0 opens a new pane of kind a1. The kind is set before the reset, as in a pane that
    // knows its kind from the start, and the reset takes the state from None to idle.
    if (r.ev == 0) {
      q = VnQuote{};
      q.kind = r.a1;
      actions = VnQuoteReset(&q);
    } else {
      actions = Event(&q, r);
    }
    EXPECT_EQ(actions, r.actions) << "row " << row << " event " << r.ev;
    EXPECT_EQ(static_cast<uint32_t>(q.state), r.state) << "row " << row;
    EXPECT_EQ(q.item, r.item) << "row " << row;
    EXPECT_EQ(q.price, r.price) << "row " << row;
    ++row;
  }
}

TEST(VnQuote, NamedCases) {
  // Closing with a quote held: exactly one cancel, nothing after.
  VnQuote q;
  VnQuoteReset(&q);
  VnQuoteRequest(&q, 7);
  VnQuoteReceived(&q, 7, 30);
  EXPECT_EQ(VnQuoteDestroyed(&q), VN_QUOTE_CANCEL);
  // ORing the results gives 0 only if each call asks for nothing. C++ does not fix the order in
  // which the three calls run, so the expectation has to hold for any order.
  EXPECT_EQ(VnQuoteDestroyed(&q) | VnQuoteTabSwitch(&q) | VnQuoteSelectionChanged(&q), 0u);
  // The done deal shows the quote price of the item it was for.
  q = VnQuote{};
  VnQuoteReset(&q);
  VnQuoteRequest(&q, 7);
  VnQuoteReceived(&q, 7, 30);
  VnQuoteDeal(&q);
  // A selection change during the deal must leave the quote alone, or the done event that follows
  // would find nothing to finish.
  EXPECT_EQ(VnQuoteSelectionChanged(&q), 0u);
  // The actions are 32 + 64 + 128 = 224. No cancel is sent, because the quote was used up by the
  // deal.
  EXPECT_EQ(VnQuoteDone(&q), VN_QUOTE_ENTRY_PRICE | VN_QUOTE_RESET | VN_QUOTE_SUCCESS);
  EXPECT_EQ(q.lastItem, 7u);
  EXPECT_EQ(q.lastPrice, 30u);
  EXPECT_EQ(q.item, 0u);
}

TEST(VnTrade, PriceChecksFromTheEnd) {
  // Starting n at the largest value makes the first row differ from it and so fill the list.
  uint32_t n = ~0u, batch = 0;
  VnPriceChecks checks;
  uint32_t out[VN_PRICE_CHECK_BATCH];
  for (const PriceCheckRow& r : kPriceCheckRows) {
    if (r.n != n) {
      // The rows of the previous n must have emptied the list, or its leftover ids would mix with
      // the new ones.
      EXPECT_EQ(checks.Count(), 0u);
      n = r.n;
      for (uint32_t i = 0; i < n; ++i)
        checks.Add(1000 + i);
      batch = 0;
    }
    // Rows of one n are numbered 0, 1, 2 and so on; a missing or misplaced row stops the test
    // here.
    ASSERT_EQ(r.batch, batch++);
    const uint32_t size = checks.Take(out);
    ASSERT_EQ(size, r.size) << n;
    EXPECT_EQ(out[0], r.first) << n;
    EXPECT_EQ(out[size - 1], r.last) << n;
  }
  EXPECT_EQ(checks.Take(out), 0u);
  // 40 items: 16, 16 and 8, the last first.
  for (uint32_t i = 0; i < 40; ++i)
    checks.Add(i + 1);
  // Dropping id 40 leaves 39, which go out as 24..39, 8..23 and 1..7. Removing the unlisted 99
  // must change nothing.
  checks.Remove(40);
  checks.Remove(99);
  EXPECT_EQ(checks.Take(out), 16u);
  EXPECT_EQ(out[15], 39u);
  EXPECT_EQ(checks.Take(out), 16u);
  EXPECT_EQ(checks.Take(out), 7u);
  EXPECT_EQ(out[0], 1u);
}

TEST(VnTrade, PriceListBoundAndZeroUnits) {
  Logged log;
  EXPECT_EQ(VnPriceListCount(16), 16u);
  EXPECT_EQ(VnPriceListCount(256), 256u);
  // 256 is the largest count accepted without a log line, so the bound is exclusive of it.
  EXPECT_FALSE(log.Has("price list"));
  EXPECT_EQ(VnPriceListCount(0xFFFFFFFF), 256u);
  EXPECT_TRUE(log.Has("price list of 4294967295 items"));
  EXPECT_EQ(VnTradeUnits(0), 1u);
  EXPECT_TRUE(log.Has("a trade of 0 units"));
  const VnTradeQuantityLine line = VnTradeSellQuantity(25, 0);
  EXPECT_EQ(line.trades, 25u);
}

TEST(VnTrade, SellQuantityLines) {
  for (const QuantityRow& r : kQuantityRows) {
    const VnTradeQuantityLine line = VnTradeSellQuantity(r.quantity, r.units);
    EXPECT_EQ(line.shown, r.shown != 0) << r.quantity << "/" << r.units;
    EXPECT_EQ(line.trades, r.trades) << r.quantity << "/" << r.units;
    EXPECT_EQ(line.colour, r.colour) << r.quantity << "/" << r.units;
    // With the pane idle and an item selected, only the stack decides, so the button is enabled
    // exactly when the quantity line has the normal colour. 9 items at 10 units hold no trade: the
    // short colour and no request.
    EXPECT_EQ(VnTradeSellCanRequest(true, 5, r.quantity, r.units), r.colour == VN_COLOUR_TEXT);
  }
  // 25 items at 10 units are enough for a trade, so the refusals here come only from the pane not
  // being idle and from item 0 being selected.
  EXPECT_FALSE(VnTradeSellCanRequest(false, 5, 25, 10));
  EXPECT_FALSE(VnTradeSellCanRequest(true, 0, 25, 10));
}

TEST(VnTrade, TraderFilters) {
  for (const FilterRow& r : kFilterRows) {
    const VnTradeItem item{r.type, r.flags, r.dye, r.kind};
    EXPECT_EQ(VnTradeSellAccepts(r.trader, item), r.accepted != 0)
        << "trader " << r.trader << " type " << r.type << " flags " << std::hex << r.flags;
  }
  const struct {
    uint32_t filter, profession;
    bool     shown;
  } prof[] = {{3, 3, true}, {3, 0, false}, {0, 0, true}, {0, 11, true}, {0, 3, false}, {10, 10, true}};
  for (const auto& p : prof)
    EXPECT_EQ(VnTradeBuyProfessionShown(p.filter, p.profession), p.shown) << p.filter << " " << p.profession;
  // Indexed by code - 3. The order is not a plain count: code 11 is profession 10, code 12 is
  // profession 9 and code 13 is profession 0.
  const uint32_t buttons[11] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 9, 0};
  for (uint32_t code = 3; code <= 13; ++code)
    EXPECT_EQ(VnTradeBuyButtonProfession(code), buttons[code - 3]);
  EXPECT_EQ(VnTradeBuyHelpText(14), 99907u);
  EXPECT_EQ(VnTradeBuyHelpText(257), 1051u);
  // The unpressed image of each profession. All are even, so the pressed image one above never
  // collides with another: profession 3 has 10 and 11. Professions 0 and 11 share 20.
  const uint32_t base[12] = {20, 0, 2, 10, 8, 4, 6, 12, 14, 18, 16, 20};
  for (uint32_t p = 0; p < 12; ++p) {
    EXPECT_EQ(VnProfessionButtonImage(p, false), base[p]);
    EXPECT_EQ(VnProfessionButtonImage(p, true), base[p] + 1);
  }
  Logged log;
  EXPECT_EQ(VnProfessionButtonImage(12, false), 20u);
  EXPECT_TRUE(log.Has("profession 12"));
}

VnCacheItem Item(const CacheOp& o) { return VnCacheItem{o.item, o.type, o.element, o.quantity, o.full != 0}; }

// Reading exactly count ids must leave the cursor at -1, which shows that the chain is neither
// shorter nor longer than expected. With a count of 0 nothing is read and the cursor keeps its 0.
// An exhausted cursor must go on giving 0.
void ExpectCache(const CacheCheck& c, uint32_t op) {
  EXPECT_EQ(VnElementCacheTotal(c.element), c.total) << "op " << op << " element " << c.element;
  int32_t cursor = 0;
  for (uint32_t i = 0; i < c.count; ++i)
    EXPECT_EQ(VnElementCacheIterate(c.element, &cursor), c.ids[i]) << "op " << op << " element " << c.element;
  EXPECT_EQ(cursor, c.count ? -1 : 0) << "op " << op;
  if (c.count) {
    EXPECT_EQ(VnElementCacheIterate(c.element, &cursor), 0u);
  }
}

TEST(VnElementCache, ChainsTotalsAndUpdates) {
  std::vector<VnCacheItem> items;
  uint32_t                 check = 0;
  const uint32_t           ops = sizeof kCacheOps / sizeof kCacheOps[0];
  for (uint32_t i = 0; i < ops; ++i) {
    const CacheOp& o = kCacheOps[i];
    switch (o.op) {
      case 0: items.push_back(Item(o)); break;
      case 1:
        // A build while a cache exists would only take a share of it and ignore the collected
        // items, so the earlier sequence must have freed its cache.
        ASSERT_FALSE(VnElementCacheExists());
        VnElementCacheBuild(items.data(), static_cast<uint32_t>(items.size()));
        items.clear();
        break;
      case 2: EXPECT_EQ(VnElementCacheItemAdded(Item(o)), o.changed != 0) << "op " << i; break;
      case 3: EXPECT_EQ(VnElementCacheItemChanged(Item(o)), o.changed != 0) << "op " << i; break;
      case 4: EXPECT_EQ(VnElementCacheItemRemoved(Item(o)), o.changed != 0) << "op " << i; break;
      case 5: VnElementCacheFree(); break;
    }
    // Compares each check row belonging to operation i before the next operation changes the
    // cache; one operation may have several rows, one per element.
    for (; check < sizeof kCacheChecks / sizeof kCacheChecks[0] && kCacheChecks[check].op == i; ++check)
      ExpectCache(kCacheChecks[check], i);
  }
  // The cache is shared by the whole program, so the table has to end with it freed; the tests
  // that build their own depend on that.
  EXPECT_FALSE(VnElementCacheExists());
}

TEST(VnElementCache, SharedByTwoPanesAndFaults) {
  Logged            log;
  // Four cases in one list: a valid stack, an element one past the end, an item of type 5 instead
  // of 11, and item 1 again with another quantity.
  const VnCacheItem items[] = {{1, 11, 9, 5, true}, {2, 11, 41, 7, true}, {3, 5, 9, 8, true}, {1, 11, 9, 6, true}};
  VnElementCacheBuild(items, 4);
  EXPECT_TRUE(log.Has("material 2 of element 41"));
  EXPECT_EQ(VnElementCacheTotal(9), 5u);  // the repeated item 1 and the other type are not counted
  EXPECT_EQ(VnElementCacheTotal(41), 0u);
  // A second crafter pane shares the cache; it lives until both are gone.
  VnElementCacheBuild(nullptr, 0);
  EXPECT_EQ(VnElementCacheTotal(9), 5u);
  VnElementCacheFree();
  EXPECT_TRUE(VnElementCacheExists());
  EXPECT_EQ(VnElementCacheTotal(9), 5u);
  VnElementCacheFree();
  EXPECT_FALSE(VnElementCacheExists());
  // Two builds were matched by two frees, so this third one has no share to release and is logged.
  VnElementCacheFree();
  EXPECT_TRUE(log.Has("without a pane"));
  // Without a cache the updates report no change and an iteration gives 0, so item messages may
  // arrive when no crafter is open.
  EXPECT_FALSE(VnElementCacheItemAdded(items[0]));
  int32_t cursor = 0;
  EXPECT_EQ(VnElementCacheIterate(9, &cursor), 0u);
}

// Gives each of the four elements a single stack, ids 1 to 4, so that stack and total are equal; a
// total may be 0. The caller has to free the cache, or the next build would keep these totals.
void BuildTotals(const uint32_t totals[4]) {
  VnCacheItem items[4];
  for (uint32_t i = 0; i < 4; ++i)
    items[i] = VnCacheItem{i + 1, VN_ITEM_TYPE_MATERIAL, kCacheElements[i], totals[i], true};
  VnElementCacheBuild(items, 4);
}

// Copies all four cost pairs whatever count says; count alone tells the crafter how many to read.
VnFormula Formula(uint32_t gold, uint32_t skillPoints, uint32_t count, const uint32_t costs[8]) {
  VnFormula f{gold, skillPoints, count, {}};
  for (uint32_t i = 0; i < 4; ++i)
    f.costs[i] = VnFormulaCost{costs[2 * i], costs[2 * i + 1]};
  return f;
}

TEST(VnCraft, Availability) {
  for (const CraftRow& r : kCraftRows) {
    BuildTotals(r.totals);
    const VnFormula f = Formula(r.gold, r.skillPoints, r.costCount, r.costs);
    EXPECT_EQ(VnCraftLargest(r.hasFormula ? &f : nullptr, r.scale, r.haveGold, r.haveSkillPoints, r.flags),
              r.largest)
        << "gold " << r.gold << " sp " << r.skillPoints << " scale " << r.scale << " flags " << r.flags;
    VnElementCacheFree();
  }
}

TEST(VnCraft, FaultsLogged) {
  Logged         log;
  const uint32_t totals[4] = {0, 0, 100, 0};
  BuildTotals(totals);
  // Gold and skill points are plentiful here, so the 0 can only come from the missing formula.
  EXPECT_EQ(VnCraftLargest(nullptr, 1, 1000, 1000, 0), 0u);
  EXPECT_TRUE(log.Has("without a crafting formula"));
  const VnFormula zero{0, 0, 1, {{9, 5}}};
  // Scale 0 makes the cost 0 x 5 = 0, which limits nothing and must not be divided by; the
  // stackable cap of 250 remains.
  EXPECT_EQ(VnCraftLargest(&zero, 0, 0, 0, VN_ITEM_FLAG_STACKABLE), 250u);
  EXPECT_TRUE(log.Has("sets no limit"));
  const VnFormula far{0, 0, 2, {{41, 5}, {9, 10}}};
  // The cost of element 41 is skipped and the other still counts: 100 held / 10 per item = 10.
  EXPECT_EQ(VnCraftLargest(&far, 1, 0, 0, VN_ITEM_FLAG_STACKABLE), 10u);
  EXPECT_TRUE(log.Has("cost of element 41"));
  EXPECT_TRUE(VnCraftUsesElement(&far, 9));
  // Passed as the changed element, 41 means any and so concerns the formula; element 3 is not
  // among its costs.
  EXPECT_TRUE(VnCraftUsesElement(&far, VN_ELEMENTS));
  EXPECT_FALSE(VnCraftUsesElement(&far, 3));
  VnElementCacheFree();
}

TEST(VnCraft, GiveLists) {
  // Runs on across the cases, each taking the stacks that carry its seq.
  uint32_t stack = 0;
  for (const GiveRow& r : kGiveRows) {
    std::vector<VnCacheItem> items;
    for (; stack < sizeof kStackRows / sizeof kStackRows[0] && kStackRows[stack].seq == r.seq; ++stack)
      items.push_back(VnCacheItem{kStackRows[stack].id, VN_ITEM_TYPE_MATERIAL, kStackRows[stack].element,
                                  kStackRows[stack].quantity, true});
    VnElementCacheBuild(items.data(), static_cast<uint32_t>(items.size()));
    const VnFormula f = Formula(0, 0, r.costCount, r.costs);
    // 99 is a value no case can give, so a call that leaves count unwritten is noticed, also when
    // it returns false.
    uint32_t        out[VN_CRAFT_MAX_STACKS], count = 99;
    EXPECT_EQ(VnCraftGiveList(f, r.scale, r.quantity, out, &count), r.ok != 0) << "case " << r.seq;
    ASSERT_EQ(count, r.count) << "case " << r.seq;
    for (uint32_t i = 0; i < count; ++i)
      EXPECT_EQ(out[i], r.ids[i]) << "case " << r.seq << " stack " << i;
    VnElementCacheFree();
  }
}

TEST(VnCraft, CostsAndColours) {
  EXPECT_EQ(VnCraftNeed(VnFormulaCost{9, 25}, 2, 3), 150u);
  // The true product needs more than 32 bits and must stop at the largest value. In the next case
  // 0x80000000 x 2 would wrap to 0 and make the craft look free.
  EXPECT_EQ(VnCraftNeed(VnFormulaCost{9, 0xFFFFFFFF}, 0xFFFF, 250), 0xFFFFFFFFu);
  EXPECT_EQ(VnCraftTimes(0x80000000, 2), 0xFFFFFFFFu);
  EXPECT_EQ(VnCraftTimes(100, 3), 300u);
  // Holding exactly what is needed is enough; only less is short.
  EXPECT_EQ(VnCraftElementColour(24, 25), VN_COLOUR_SHORT);
  EXPECT_EQ(VnCraftElementColour(25, 25), VN_COLOUR_TEXT);
  // The skill point colours are a pair of their own, not VN_COLOUR_SHORT and VN_COLOUR_TEXT, and
  // this function takes the need first where the element one takes what is held first.
  EXPECT_EQ(VnCraftSkillPointColour(2, 1), 0xFFFF0000u);
  EXPECT_EQ(VnCraftSkillPointColour(1, 1), 0xFFFFFFFFu);
}

TEST(VnCollect, TrophySharesAndRemaining) {
  for (const TrophyRow& r : kTrophyRows) {
    uint32_t ids[8], outIds[8], outShares[8];
    // The ids must ascend, because equal quantities are given in item-id order. Needing 10 from
    // quantities 8, 3 and 3 gives 3 from 103, 3 from 106 and the last 4 from 100.
    for (uint32_t i = 0; i < r.count; ++i)
      ids[i] = 100 + 3 * i;
    EXPECT_EQ(VnTrophyRemaining(r.needed, r.quantities, r.count), r.remaining) << r.needed;
    const uint32_t given = VnTrophyShares(r.needed, ids, r.quantities, r.count, outIds, outShares);
    ASSERT_EQ(given, r.given) << r.needed;
    for (uint32_t i = 0; i < given; ++i) {
      EXPECT_EQ(outIds[i], r.ids[i]) << r.needed << " " << i;
      EXPECT_EQ(outShares[i], r.shares[i]) << r.needed << " " << i;
    }
  }
}

TEST(VnCollect, MatchingStacksSortedOnce) {
  CArray<uint32_t> ids(64);
  const struct {
    uint32_t op, id;  // 0 insert, 1 remove
    bool     result;
  } steps[] = {{0, 30, true}, {0, 10, true}, {0, 20, true}, {0, 20, false}, {1, 15, false}, {1, 10, true},
               {0, 5, true},  {1, 30, true}, {1, 30, false}};
  // The list goes 30; 10, 30; 10, 20, 30. The second 20 and the absent 15 are refused, and
  // removing 10, adding 5 and removing 30 leave 5, 20.
  for (const auto& s : steps)
    EXPECT_EQ(s.op ? VnSortedRemove(&ids, s.id) : VnSortedInsert(&ids, s.id), s.result) << s.op << " " << s.id;
  ASSERT_EQ(ids.Count(), 2u);
  EXPECT_EQ(ids[0], 5u);
  EXPECT_EQ(ids[1], 20u);
  EXPECT_TRUE(VnSortedContains(ids, 20));
  EXPECT_FALSE(VnSortedContains(ids, 30));
}

TEST(VnCustomize, FilterAndAvailability) {
  for (const CustomizeRow& r : kCustomizeRows) {
    // The computed result, not the table's, is passed on to the filter and the availability check,
    // as the two depend on it.
    const bool sellable = VnItemSellable(r.quantity, r.customized != 0, r.flags);
    EXPECT_EQ(sellable, r.sellable != 0) << std::hex << r.flags << " " << r.quantity << " " << r.customized;
    EXPECT_EQ(VnCustomizeShown(r.flags, r.customized != 0, sellable), r.shown != 0)
        << std::hex << r.flags << " " << r.quantity << " " << r.customized;
    EXPECT_EQ(VnCustomizeCan(r.hasItem != 0, r.gold, r.fee, sellable), r.can != 0);
    EXPECT_EQ(VnCustomizeNameColour(r.customized != 0), r.colour);
  }
}

TEST(VnLearnSkill, PricesFlagsVariantsAndAccept) {
  for (const PriceRow& r : kSkillPriceRows) {
    EXPECT_EQ(VnLearnSkillPriceIndex(r.stat14, r.stat13), r.index) << r.stat14 << " " << r.stat13;
    EXPECT_EQ(VnLearnSkillPrice(r.stat14, r.stat13), r.price) << r.stat14 << " " << r.stat13;
  }
  for (const SkillFlagsRow& r : kSkillFlagsRows)
    EXPECT_EQ(VnLearnSkillFlags(r.stock, r.learned != 0, r.skillFlags), r.flags);
  for (const VariantRow& r : kVariantRows) {
    EXPECT_EQ(VnLearnSkillListed(r.skill, r.pvp != 0, r.variant, r.skillFlags), r.listed)
        << r.skill << " " << r.pvp << " " << r.variant << " " << r.skillFlags;
    EXPECT_EQ(VnLearnSkillRequested(r.skill, r.variant, r.skillFlags), r.requested);
  }
  for (const AcceptRow& r : kAcceptRows)
    EXPECT_EQ(VnLearnSkillCanAccept(r.selection != 0, r.pending != 0, r.flags, r.gold, r.cost, r.skillPoints),
              r.can != 0);
  // The flag 0x40000 or the kind 4 is enough by itself; the neighbouring values 0x20000 and 3
  // together are not.
  EXPECT_TRUE(VnLearnSkillPvpMode(0x40000, 0));
  EXPECT_TRUE(VnLearnSkillPvpMode(0, 4));
  EXPECT_FALSE(VnLearnSkillPvpMode(0x20000, 3));
}

TEST(VnLearnSkill, FaultsLogged) {
  Logged log;
  // 3433 is the first id past the table, so it must be refused before a row is read.
  EXPECT_EQ(VnLearnSkillListed(3433, false, 3433, 0), 0u);
  EXPECT_TRUE(log.Has("skill 3433, which has no row"));
  // 3 - 7 would wrap to a huge index in unsigned arithmetic, so the result is held at 0.
  EXPECT_EQ(VnLearnSkillPriceIndex(3, 7), 0u);
  EXPECT_TRUE(log.Has("7 unspent skill points of 3"));
}

TEST(VnLearnSkill, CostTextParts) {
  for (const CostRow& r : kCostRows) {
    const VnCostParts p = VnCostTextParts(r.goldCost, r.skillPointCost, r.warn != 0, r.gold, r.skillPoints);
    EXPECT_EQ(p.skillPointsShown, r.shown != 0);
    EXPECT_EQ(p.skillPointsWarn, r.spWarn != 0) << r.skillPointCost << " " << r.skillPoints;
    EXPECT_EQ(p.goldWarn, r.goldWarn != 0);
    EXPECT_EQ(p.affordable, r.affordable != 0);
  }
}

// A type not owned has state 0. With a weight the owned ones get i + 2, all different and none of
// them 1, which catches code that compares with 1 instead of testing for nonzero. Mask 5 with a
// weight gives 2, 0, 4, 0, 0; without one, 1, 0, 1, 0, 0.
void States(uint32_t mask, uint32_t weight, uint32_t states[VN_UNLOCK_TYPES]) {
  for (uint32_t i = 0; i < VN_UNLOCK_TYPES; ++i)
    states[i] = (mask >> i & 1) * (weight ? i + 2 : 1);
}

TEST(VnRewardPoints, TextsAndColours) {
  for (const RewardRow& r : kRewardRows) {
    uint32_t states[VN_UNLOCK_TYPES];
    States(r.mask, 1, states);
    const VnRewardText t = VnRewardPoints(r.show != 0, r.colourByCost != 0, r.category, r.cost, r.points, states);
    const std::string what = "mask " + std::to_string(r.mask) + " category " + std::to_string(r.category) +
                             " show " + std::to_string(r.show) + " cost " + std::to_string(r.cost) + " points " +
                             std::to_string(r.points);
    EXPECT_EQ(t.textId, r.textId) << what;
    EXPECT_EQ(t.number, r.number) << what;
    EXPECT_EQ(t.feature, r.feature) << what;
    EXPECT_EQ(t.colour, r.colour) << what;
    EXPECT_EQ(t.canAfford, r.afford != 0) << what;
  }
}

TEST(VnFeaturesSummary, Joining) {
  for (const SummaryRow& r : kSummaryRows) {
    uint32_t states[VN_UNLOCK_TYPES];
    States(r.mask, 0, states);
    uint32_t       owned[VN_UNLOCK_TYPES];
    const uint32_t n = VnFeaturesOwned(states, owned);
    EXPECT_EQ(n == 0, r.depleted != 0);
    const uint32_t           feature = VnCategoryFeature(r.category, states);
    std::vector<std::string> entries;
    // A "q" marks the entry whose feature makes the category free. VN_FEATURE_NONE is 5, above
    // every owned type, so without such a feature no entry is marked.
    for (uint32_t i = 0; i < n; ++i)
      entries.push_back("E" + std::to_string(owned[i]) + (owned[i] == feature ? "q" : ""));
    const std::string joined =
        VnJoinFeatures<std::string>(entries.data(), n, "3", [](uint32_t id, const std::string& a, const std::string& b) {
          return std::to_string(id) + "(" + a + "," + b + ")";
        });
    EXPECT_EQ("1066(" + joined + ")", r.text) << "mask " << r.mask << " category " << r.category;
  }
}

}  // namespace
