// The trader buy and sell panes and the profession button on the frame
// system over the recording graphics back end, in the vendor window, with
// doubles of the item and character clients (testing/vn_doubles.h,
// testing/vn_trade_doubles.h).
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "ov/account/acctcli.h"
#include "ov/char/cli/charskill.h"
#include "ov/char/cli/charstat.h"
#include "ov/ui/game/controls/gmctl.h"
#include "engine/text/text.h"
#include "ov/char/cli/chartrade.h"
#include "ov/ui/controls/uictltest.h"
#include "ov/ui/game/gmgold.h"
#include "ov/ui/game/vendor/testing/vn_doubles.h"
#include "ov/ui/game/vendor/testing/vn_trade_doubles.h"
#include "ov/ui/game/vendor/vendor.h"
#include "ov/ui/game/vendor/vninvint.h"
#include "ov/ui/game/vendor/vnitemint.h"
#include "ov/ui/game/vendor/vntrade.h"
#include "ov/ui/game/vendor/vntradewnd.h"
#include "ov/ui/game/vendor/vnwnd.h"

using namespace VnDoubles;
using namespace VnTradeDoubles;

namespace {

constexpr uint32_t kBuy = CHAR_TRANSACTION_TRADE_BUY, kSell = CHAR_TRANSACTION_TRADE_SELL;

// The panes play a sound by the name made from its file id, so the expected name is made the same
// way.
std::wstring Sound(uint32_t id) {
  wchar_t name[3];
  FileIdToName(id, name);
  return name;
}

// Base of the suites below. It resets both sets of doubles, makes an 800 by 600 owner frame, and
// opens a vendor window with one service in it. The tests then act as the server by broadcasting
// messages, and as the player by clicking and selecting, and read the results from the frames and
// from what the doubles recorded.
class TradeTest : public UiCtlEventFixture {
 protected:
  void SetUp() override {
    UiCtlEventFixture::SetUp();
    VnDoubles::Reset();
    VnTradeDoubles::Reset();
    owner = FrameCreate(0, 0, 0, ParentProc, 0, nullptr);
    FrameSetRectOrigin(owner, FramePoint{0, 0}, FramePoint{800, 600});
  }
  // The service record is a fixture member because only its address is sent. The window's child 0
  // is the page control, and the pane under test is the frame of its page 0.
  FrameId Open(uint32_t kind, uint32_t traderType, uint32_t quantity) {
    record = {{kind, 9, 0, 1}, {traderType, quantity, 0}};
    window = FrameCreate(owner, 0, 5, Vendor, 0, nullptr);
    FrameSetRectOrigin(window, FramePoint{0, 0}, FramePoint{600, 500});
    FrameSendMessage(window, VENDOR_MSG_ADD_SERVICE, &record, nullptr);
    return CtlPageGetPageFrame(FrameGetChild(window, 0), 0);
  }
  // The message points into the two vectors, which live until the broadcast returns. Items and
  // prices are matched by position, so both need the same length.
  static void PriceList(uint32_t kind, std::vector<uint32_t> items, std::vector<uint32_t> prices) {
    const CharCliAccumPairsMsg msg = {kind, (uint32_t)items.size(), items.data(), prices.data()};
    FrameBroadcastMessage(VN_UI_PRICE_LIST, (void*)&msg, nullptr);
  }
  // The words are what the panes read as w[0], w[1] and so on: {102, 25} for a quote is item 102
  // at price 25.
  static void Broadcast(uint32_t msg, std::vector<uint32_t> words) { FrameBroadcastMessage(msg, words.data(), nullptr); }
  static void Click(FrameId button) { FrameSendMessage(button, CTL_BTN_MSG_CLICK, nullptr, nullptr); }
  // Child 4 of an entry is its gold display, and the amount is read from that frame's user data.
  static uint32_t Gold(FrameId entry) { return FrameGetUserData(FrameGetChild(entry, 4)); }
  static uint32_t Colour(FrameId text) {
    uint32_t colour = 0;
    FrameSendMessage(text, CTLTEXT_MSG_GET_COLOR, nullptr, &colour);
    return colour;
  }
  // An empty array is turned into an empty string without touching its pointer.
  static std::wstring Coded(FrameId text) {
    CArray<wchar_t> coded;
    CtlTextGetCodedText(text, &coded);
    return coded.Count() ? std::wstring(coded.Ptr()) : std::wstring();
  }

  FrameId                 owner = 0, window = 0;
  CharCliTransactWordsMsg record = {};
};

// Helpers for the buy pane's child codes: 1 Buy, 14 Request Quote, 17 the detail, 18 the view
// whose page is the item list. A row's child code is its item id, so a missing row comes back as
// 0.
class TradeBuyTest : public TradeTest {
 protected:
  static FrameId List(FrameId pane) {
    FrameId page = 0;
    FrameSendMessage(FrameGetChild(pane, 18), CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
    return page;
  }
  static FrameId Row(FrameId pane, uint32_t item) { return FrameGetChild(List(pane), (int32_t)item); }
  static void    Select(FrameId pane, uint32_t item) { CtlFrameListSelectItem(List(pane), (int32_t)item); }
  // The list is asked, since the profession filter can leave a row in place but not shown.
  static bool    RowShown(FrameId pane, uint32_t item) {
    uint32_t shown = 0;
    FrameSendMessage(List(pane), CTL_FRAMELIST_MSG_IS_SHOWN, (void*)(intptr_t)item, &shown);
    return shown != 0;
  }
  static FrameId Buy(FrameId pane) { return FrameGetChild(pane, 1); }
  static FrameId Request(FrameId pane) { return FrameGetChild(pane, 14); }
  static FrameId Detail(FrameId pane) { return FrameGetChild(pane, 17); }
};

TEST_F(TradeBuyTest, PriceListRowsAndChildren) {
  FrameId pane = Open(kBuy, 14, 5);
  ASSERT_TRUE(pane);
  // Trader type 14: its own help, no profession buttons.
  EXPECT_EQ(Coded(FrameGetChild(pane, 20)), std::wstring(TextEncode(99907)));
  EXPECT_FALSE(FrameGetChild(pane, 3));
  EXPECT_FALSE(FrameIsEnabled(Request(pane)));
  EXPECT_FALSE(FrameIsEnabled(Buy(pane)));
  EXPECT_FALSE(FrameIsShown(Detail(pane)));
  // A repeated id and the server's 0 get no row; a price of 0 is unknown.
  PriceList(kBuy, {101, 102, 0, 101}, {0, 20, 5, 6});
  ASSERT_TRUE(Row(pane, 101));
  ASSERT_TRUE(Row(pane, 102));
  // Item 101 keeps its first price, 0, and not the 6 of its repetition. Child 6, the unknown text,
  // therefore shows in place of child 4, the gold.
  EXPECT_FALSE(FrameIsShown(FrameGetChild(Row(pane, 101), 4)));
  EXPECT_TRUE(FrameIsShown(FrameGetChild(Row(pane, 101), 6)));
  EXPECT_TRUE(FrameIsShown(FrameGetChild(Row(pane, 102), 4)));
  EXPECT_FALSE(FrameIsShown(FrameGetChild(Row(pane, 102), 6)));
  EXPECT_EQ(Gold(Row(pane, 102)), 20u);
  // The other pane's list is not this one's.
  PriceList(kSell, {103}, {1});
  EXPECT_FALSE(Row(pane, 103));
  // A list beyond 256 items keeps 256.
  std::vector<uint32_t> many, prices;
  // The ids run from 1000 to 1299. The first 256 are kept, so 1255 is the last row and 1256 has
  // none. Row 101 is gone too, because a new list replaces the old one.
  for (uint32_t i = 0; i < 300; ++i) {
    many.push_back(1000 + i);
    prices.push_back(i);
  }
  PriceList(kBuy, many, prices);
  EXPECT_FALSE(Row(pane, 101));
  EXPECT_TRUE(Row(pane, 1255));
  EXPECT_FALSE(Row(pane, 1256));
}

// Follows one pane through request, quote, cancel, a quote above the gold, purchase and
// completion. Each stage starts from the state the one before it left, so the order of the blocks
// matters.
TEST_F(TradeBuyTest, QuoteBuyAndTheStatesAroundIt) {
  FrameId pane = Open(kBuy, 31, 5);
  PriceList(kBuy, {101, 102, 103}, {10, 20, 30});
  Select(pane, 102);
  EXPECT_TRUE(FrameIsEnabled(Request(pane)));
  Click(Request(pane));
  ASSERT_EQ(g_quotes.size(), 1u);
  EXPECT_EQ(g_quotes[0].kind, kBuy);
  EXPECT_EQ(g_quotes[0].flag, 0u);
  // When buying, the item stands on the received side of the request and nothing is given; the
  // sell pane's requests are the other way round.
  EXPECT_TRUE(g_quotes[0].given.empty());
  EXPECT_EQ(g_quotes[0].received, (std::vector<uint32_t>{102}));
  EXPECT_FALSE(FrameIsEnabled(Request(pane)));
  // A quote for another item is ignored.
  Broadcast(VN_UI_QUOTE, {101, 7});
  EXPECT_FALSE(FrameIsShown(Detail(pane)));
  Broadcast(VN_UI_QUOTE, {102, 25});
  EXPECT_TRUE(FrameIsShown(Detail(pane)));
  EXPECT_EQ(VnItemGetItemId(Detail(pane)), 102u);
  EXPECT_EQ(Gold(Detail(pane)), 25u);
  // While a quote is held, the detail and Buy take the place of the request button and its help,
  // child 21.
  EXPECT_FALSE(FrameIsShown(Request(pane)));
  EXPECT_FALSE(FrameIsShown(FrameGetChild(pane, 21)));
  EXPECT_TRUE(FrameIsEnabled(Buy(pane)));

  // Another selection while the quote is held cancels it (message 73).
  Select(pane, 103);
  EXPECT_EQ(g_cancels, (std::vector<uint32_t>{kBuy}));
  EXPECT_FALSE(FrameIsShown(Detail(pane)));
  EXPECT_FALSE(FrameIsEnabled(Buy(pane)));
  EXPECT_TRUE(FrameIsShown(Request(pane)));
  EXPECT_TRUE(FrameIsEnabled(Request(pane)));

  // A quote above the gold: Buy follows the gold.
  Click(Request(pane));
  Broadcast(VN_UI_QUOTE, {103, 2000});
  EXPECT_FALSE(FrameIsEnabled(Buy(pane)));
  // The double's gold and the message both carry the new amount, 3000, which covers the quoted
  // 2000.
  g_gold = 3000;
  Broadcast(UI_MSG_GOLD_CHANGED, {5, 3000});
  EXPECT_TRUE(FrameIsEnabled(Buy(pane)));
  Click(Buy(pane));
  ASSERT_EQ(g_transacts.size(), 1u);
  EXPECT_EQ(g_transacts[0].kind, kBuy);
  // A purchase gives gold and no items: the quoted 2000 for item 103, not the 30 of the price
  // list.
  EXPECT_EQ(g_transacts[0].giveGold, 2000u);
  EXPECT_EQ(g_transacts[0].giveCount, 0u);
  EXPECT_EQ(g_transacts[0].recvItem, 103u);
  EXPECT_EQ(g_transacts[0].recvQuantity, 0u);
  EXPECT_FALSE(FrameIsEnabled(Buy(pane)));

  // The purchase in flight survives a selection change.
  Select(pane, 101);
  // The count is still the one cancel from the earlier selection change, so none was sent for the
  // purchase.
  EXPECT_EQ(g_cancels.size(), 1u);
  EXPECT_TRUE(FrameIsShown(Detail(pane)));
  // Done: the row shows the price paid, the sound plays, the pane resets.
  Broadcast(VENDOR_UI_DONE, {kBuy});
  // The row's list price of 30 has been replaced by the 2000 actually quoted and paid.
  EXPECT_EQ(Gold(Row(pane, 103)), 2000u);
  EXPECT_EQ(g_sounds, (std::vector<std::wstring>{Sound(144759)}));
  EXPECT_FALSE(FrameIsShown(Detail(pane)));
  EXPECT_EQ(g_cancels.size(), 1u);
}

// Covers the ways a request ends without a purchase: a refusal, a tab switch and the closing of
// the window.
TEST_F(TradeBuyTest, RefusalsTabSwitchAndClosing) {
  FrameId pane = Open(kBuy, 31, 1);
  PriceList(kBuy, {101, 102}, {10, 20});
  Select(pane, 101);
  Click(Request(pane));
  // Reason 10: the item is no longer offered, its row goes.
  Broadcast(VENDOR_UI_REFUSED, {kBuy, 10});
  EXPECT_FALSE(Row(pane, 101));
  ASSERT_EQ(g_errors.size(), 1u);
  // The error text is made as child 15 of the pane, from the same reason table the pane uses.
  EXPECT_EQ(g_errors[0].code, 15);
  EXPECT_EQ(g_errors[0].coded, std::wstring(TextEncode(VendorTransactErrorText(kBuy, 10))));
  // A refusal of the sell side is not this pane's.
  Select(pane, 102);
  Click(Request(pane));
  Broadcast(VENDOR_UI_REFUSED, {kSell, 3});
  EXPECT_EQ(g_errors.size(), 1u);
  // A tab switch while requesting cancels.
  const size_t cancels = g_cancels.size();
  FrameSendMessage(pane, VENDOR_MSG_TAB_SWITCH, nullptr, nullptr);
  EXPECT_EQ(g_cancels.size(), cancels + 1);
  // Closing the window with a quote held sends exactly one cancel.
  Click(Request(pane));
  Broadcast(VN_UI_QUOTE, {102, 20});
  FrameDestroy(window);
  // One of the two is the tab switch's, the other the closing's.
  EXPECT_EQ(g_cancels.size(), cancels + 2);
}

// Each row's profession is set in the double. Item 101 has the player's primary one, 102 and 103
// have the two values for none, and 104 has one that neither tested button accepts.
TEST_F(TradeBuyTest, ProfessionButtonsFilterByThePrimaryProfession) {
  g_primary = 3;
  g_profession = {{101, 3}, {102, 0}, {103, 11}, {104, 5}};
  FrameId pane = Open(kBuy, VN_TRADER_COMPONENTS, 1);
  // In the order of child codes 3 to 13. The run is not simply ascending: code 11 holds 10, code
  // 12 holds 9 and code 13 holds 0.
  const uint32_t professions[11] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 9, 0};
  for (int32_t code = 3; code <= 13; ++code) {
    FrameId button = FrameGetChild(pane, code);
    ASSERT_TRUE(button) << code;
    // Starts at a value no button has, so that a message left unanswered fails the comparison.
    uint32_t p = 99;
    FrameSendMessage(button, VN_PROFESSION_MSG_GET, nullptr, &p);
    EXPECT_EQ(p, professions[code - 3]) << code;
  }
  EXPECT_TRUE(FrameTestStyles(FrameGetChild(pane, 13), 0x80000));
  EXPECT_FALSE(FrameTestStyles(FrameGetChild(pane, 12), 0x80000));
  PriceList(kBuy, {101, 102, 103, 104}, {1, 2, 3, 4});
  uint32_t checked = 0;
  // Code 5 is the third button and holds profession 3, the primary one set above. It is checked
  // without a click.
  FrameSendMessage(FrameGetChild(pane, 5), CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
  EXPECT_TRUE(checked);
  const struct {
    uint32_t item;
    // What each row should do under the primary profession's button and under the button for none.
    // Item 104, of profession 5, is hidden by both.
    bool     byPrimary, byNone;
  } rows[] = {{101, true, false}, {102, false, true}, {103, false, true}, {104, false, false}};
  for (const auto& r : rows)
    EXPECT_EQ(RowShown(pane, r.item), r.byPrimary) << r.item;
  // The button of no profession shows items of profession 0 and 11.
  FrameNotify(FrameGetChild(pane, 13), CTL_BTN_NOTIFY_CHECKED, 0, nullptr);
  for (const auto& r : rows)
    EXPECT_EQ(RowShown(pane, r.item), r.byNone) << r.item;
}

// The button alone, without a pane: its starting value, a value out of range, its image, the mouse
// over it and its size.
TEST_F(TradeBuyTest, ProfessionButtonImagesAndBounds) {
  FrameId button = FrameCreate(owner, 0x40100, 3, VnProfessionButtonProc, 0, nullptr);
  uint32_t p = 0;
  FrameSendMessage(button, VN_PROFESSION_MSG_GET, nullptr, &p);
  EXPECT_EQ(p, 11u);
  // 40 is no profession; the button reports 11, none, afterwards.
  FrameSendMessage(button, VN_PROFESSION_MSG_SET, (void*)(uintptr_t)40, nullptr);
  FrameSendMessage(button, VN_PROFESSION_MSG_GET, nullptr, &p);
  EXPECT_EQ(p, 11u);
  // Professions 0 and 11 draw the same image.
  EXPECT_EQ(VnProfessionButtonImage(0, false), VnProfessionButtonImage(11, false));
  // The mouse over it keeps its profession.
  FrameSendMessage(button, VN_PROFESSION_MSG_SET, (void*)(uintptr_t)7, nullptr);
  FrameSetRectOrigin(button, FramePoint{100, 100}, FramePoint{32, 32});
  // The button covers 100 to 132 on both axes, so 116 is its middle.
  MoveTo(116, 116);
  FrameSendMessage(button, VN_PROFESSION_MSG_GET, nullptr, &p);
  EXPECT_EQ(p, 7u);
  // 32 x 32 whatever the room.
  FramePoint size = {0, 0};
  // It is offered 500 by 500 and still measures 32 by 32.
  FrameMeasure(&size, button, FramePoint{500, 500});
  EXPECT_EQ(size.x, 32.0f);
  EXPECT_EQ(size.y, 32.0f);
}

// Five items in one bag, of which trader 257 accepts two. In each record the second field is the
// type, the sixth the flags, and the number after the braces the quantity. The helpers name the
// sell pane's child codes: 2 Request Quote, 3 Sell, 5 the detail, 6 the inventory.
class TradeSellTest : public TradeTest {
 protected:
  void SetUp() override {
    TradeTest::SetUp();
    // Components of kind 0 (accepted by trader 257), one of kind 1, a bound
    // one and another type.
    g_items[201] = {{0, 8, 0, 0, 10, 0x80000, 0}, 25};
    g_items[202] = {{0, 8, 0, 0, 10, 0x80000, 0}, 7};
    g_items[203] = {{0, 8, 0, 0, 10, 0x80000, 0}, 30};
    // Differs from the first two by its flag, which makes it the bound one.
    g_items[204] = {{0, 8, 0, 0, 10, 0x800000, 0}, 1};
    g_items[205] = {{0, 1, 0, 0, 10, 0, 0}, 1};
    // The type and flags of 203 match the accepted items; only its component kind of 1 rules it
    // out.
    g_component[203] = 1;
    g_bags[0] = {600, {201, 202, 203, 204, 205}};
    g_prefs = {{61, 1}};
  }
  static FrameId Inventory(FrameId pane) { return FrameGetChild(pane, 6); }
  static FrameId Entry(FrameId pane, uint32_t item) {
    FrameId entry = 0;
    FrameSendMessage(Inventory(pane), VN_INVENTORY_MSG_GET_ENTRY, (void*)(uintptr_t)item, &entry);
    return entry;
  }
  static bool Shown(FrameId pane, uint32_t item) {
    uint32_t shown = 0;
    FrameSendMessage(Inventory(pane), VN_INVENTORY_MSG_IS_SHOWN, (void*)(uintptr_t)item, &shown);
    return shown != 0;
  }
  // The selection comes from the entry, so it travels through the inventory pane to the sell pane
  // as a player's click would.
  static void Select(FrameId pane, uint32_t item) { FrameNotify(Entry(pane, item), VN_ITEM_NOTIFY_SELECT, 0, nullptr); }
  static FrameId Request(FrameId pane) { return FrameGetChild(pane, 2); }
  static FrameId Sell(FrameId pane) { return FrameGetChild(pane, 3); }
  static FrameId Detail(FrameId pane) { return FrameGetChild(pane, 5); }
};

// Opens with 10 units a trade and checks what is listed, what is asked of the server and how
// prices and quantities are shown.
TEST_F(TradeSellTest, AcceptedItemsTradeUnitsAndPriceChecks) {
  FrameId pane = Open(kSell, VN_TRADER_COMPONENTS, 10);
  ASSERT_TRUE(pane);
  const struct {
    uint32_t item;
    bool     shown;
  } items[] = {{201, true}, {202, true}, {203, false}, {204, false}, {205, false}};
  for (const auto& i : items)
    EXPECT_EQ(Shown(pane, i.item), i.shown) << i.item;
  // One price check for the shown items, sent at the end of creation.
  ASSERT_EQ(g_quotes.size(), 1u);
  EXPECT_EQ(g_quotes[0].kind, kSell);
  // Flag 1 marks a price check; a quote the player asks for has 0.
  EXPECT_EQ(g_quotes[0].flag, 1u);
  // When selling, the items stand on the given side. Both fit into one batch.
  EXPECT_EQ(g_quotes[0].given, (std::vector<uint32_t>{201, 202}));
  // 25 with 10 units a trade: 2 trades; 7: 0 in red.
  FrameId line = FrameGetChild(Entry(pane, 201), 7);
  EXPECT_TRUE(FrameIsShown(line));
  EXPECT_EQ(Coded(line), std::wstring(TextEncodeF(1044, TEXT_PARAM_NUM1, 2, 0)));
  EXPECT_EQ(Colour(line), 0xFFFFEAB8u);
  line = FrameGetChild(Entry(pane, 202), 7);
  EXPECT_EQ(Coded(line), std::wstring(TextEncodeF(1044, TEXT_PARAM_NUM1, 0, 0)));
  EXPECT_EQ(Colour(line), 0xFFFC423Bu);
  // The price list shows each listed item's price.
  PriceList(kSell, {201, 202}, {55, 0});
  EXPECT_EQ(Gold(Entry(pane, 201)), 55u);
  // A listed price of 0 shows the unknown text, child 6.
  EXPECT_TRUE(FrameIsShown(FrameGetChild(Entry(pane, 202), 6)));
  // The stack of 7 cannot make a trade: Request Quote stays off.
  Select(pane, 202);
  EXPECT_FALSE(FrameIsEnabled(Request(pane)));
  Select(pane, 201);
  // 25 is enough for two trades of 10, so the same button comes on as soon as the selection
  // changes.
  EXPECT_TRUE(FrameIsEnabled(Request(pane)));
}

// The batches are cut from the end of the queue, but each keeps its items in order. Items 300 to
// 339 go out as 324 to 339, then 308 to 323, then the remaining 300 to 307.
TEST_F(TradeSellTest, FortyItemsSendThreePriceChecksFromTheEnd) {
  g_bags[0].items.clear();
  for (uint32_t i = 0; i < 40; ++i) {
    g_items[300 + i] = {{0, 8, 0, 0, 10, 0x80000, 0}, 1};
    g_bags[0].items.push_back(300 + i);
  }
  Open(kSell, VN_TRADER_COMPONENTS, 1);
  ASSERT_EQ(g_quotes.size(), 3u);
  EXPECT_EQ(g_quotes[0].given.size(), 16u);
  EXPECT_EQ(g_quotes[0].given.front(), 324u);
  EXPECT_EQ(g_quotes[0].given.back(), 339u);
  EXPECT_EQ(g_quotes[1].given.size(), 16u);
  EXPECT_EQ(g_quotes[2].given.size(), 8u);
  EXPECT_EQ(g_quotes[2].given.front(), 300u);
}

// One item goes through a quote, a sale, a stack too small for another trade, a refill and the
// loss of the stack.
TEST_F(TradeSellTest, QuoteSaleAndTheStackFallingBelowATrade) {
  FrameId pane = Open(kSell, VN_TRADER_COMPONENTS, 10);
  // Drops the price check that creation sent, so that the counts below cover only the player's
  // request.
  g_quotes.clear();
  Select(pane, 201);
  Click(Request(pane));
  ASSERT_EQ(g_quotes.size(), 1u);
  EXPECT_EQ(g_quotes[0].flag, 0u);
  EXPECT_EQ(g_quotes[0].given, (std::vector<uint32_t>{201}));
  EXPECT_TRUE(g_quotes[0].received.empty());
  Broadcast(VN_UI_QUOTE, {201, 60});
  EXPECT_TRUE(FrameIsShown(Detail(pane)));
  EXPECT_TRUE(FrameIsEnabled(Sell(pane)));
  Click(Sell(pane));
  ASSERT_EQ(g_transacts.size(), 1u);
  EXPECT_EQ(g_transacts[0].kind, kSell);
  EXPECT_EQ(g_transacts[0].giveItem, 201u);
  // No quantity is given with the item, and the gold asked for is the quoted 60.
  EXPECT_EQ(g_transacts[0].giveQuantity, 0u);
  EXPECT_EQ(g_transacts[0].recvGold, 60u);
  // The sale leaves 5: below a trade, the pane resets with the sound.
  g_items[201].quantity = 5;
  Broadcast(UI_MSG_ITEM_CHANGED, {201});
  EXPECT_EQ(g_sounds, (std::vector<std::wstring>{Sound(144759)}));
  EXPECT_FALSE(FrameIsShown(Detail(pane)));
  EXPECT_FALSE(FrameIsEnabled(Request(pane)));
  // The deal ended by itself, so there was nothing to cancel.
  EXPECT_TRUE(g_cancels.empty());
  // The stack grows again: Request Quote comes back.
  g_items[201].quantity = 10;
  Broadcast(UI_MSG_ITEM_CHANGED, {201});
  EXPECT_TRUE(FrameIsEnabled(Request(pane)));
  // A held quote whose stack goes: reset, cancelled, no sound.
  Click(Request(pane));
  Broadcast(VN_UI_QUOTE, {201, 30});
  // The removed item is the second word; the first is not the item.
  Broadcast(UI_MSG_ITEM_REMOVED, {77, 201, 0, 0});
  EXPECT_EQ(g_cancels, (std::vector<uint32_t>{kSell}));
  // Still the one sound from the sale.
  EXPECT_EQ(g_sounds.size(), 1u);
}

// With 0 units treated as 1, the stack of 7 reads as seven trades and can be quoted.
TEST_F(TradeSellTest, ZeroUnitsATradeCountAsOne) {
  FrameId pane = Open(kSell, VN_TRADER_COMPONENTS, 0);
  FrameId line = FrameGetChild(Entry(pane, 202), 7);
  EXPECT_EQ(Coded(line), std::wstring(TextEncodeF(1044, TEXT_PARAM_NUM1, 7, 0)));
  Select(pane, 202);
  EXPECT_TRUE(FrameIsEnabled(Request(pane)));
}

}  // namespace

namespace {

// Builds the coded texts the reward point and account feature controls should show, so that whole
// strings can be compared.
class UnlockControlsTest : public TradeTest {
 protected:
  // Feature numbers start at 0, while the text shows u + 1 next to the feature's name.
  static std::wstring Feature(uint32_t u) {
    return TextEncodeF(1065, TEXT_PARAM_NUM1, u + 1, TEXT_PARAM_SEG1, TextEncode(50000 + u), 0);
  }
  // The entry of the chosen category is wrapped in an opening and a closing colour tag, each coded
  // as a literal string.
  static std::wstring Marked(const std::wstring& entry) {
    CArray<wchar_t> b;
    TextAppendCodedTo(&b, TextEncodeF(8, TEXT_PARAM_STR1, L"<c=@Quest>", 0));
    TextAppendCodedTo(&b, entry.c_str());
    TextAppendCodedTo(&b, TextEncodeF(8, TEXT_PARAM_STR1, L"</c>", 0));
    return b.Ptr();
  }
  // Joins exactly two parts. Longer lists nest it, with the rest of the list as the second part.
  static std::wstring Two(uint32_t id, const std::wstring& a, const std::wstring& b) {
    return TextEncodeF(id, TEXT_PARAM_SEG1, a.c_str(), TEXT_PARAM_SEG1 + 1, b.c_str(), 0);
  }
  static std::wstring Whole(const std::wstring& joined) { return TextEncodeF(1066, TEXT_PARAM_SEG1, joined.c_str(), 0); }
  static std::wstring SummaryText(FrameId summary) {
    CArray<wchar_t> coded;
    FrameSendMessage(FrameGetChild(summary, 0), CTL_TEXTML_MSG_GET_CODED_TEXT, nullptr, &coded);
    return coded.Count() ? std::wstring(coded.Ptr()) : std::wstring();
  }
  // The stored state is u + 1, so that feature 0 also gets a nonzero value.
  static void Own(std::initializer_list<uint32_t> features) {
    for (uint32_t u : features)
      g_featureState[u] = u + 1;
  }
};

// Stat 11 is the player's points. The control is tested first as a coloured cost, then as the
// display of the points themselves.
TEST_F(UnlockControlsTest, RewardPointsTextsColoursAndAffordability) {
  g_stats[11] = 40;
  FrameId cost = FrameCreate(owner, 0x1000, 3, VnRewardPointsProc, 0, nullptr);
  FrameId text = FrameGetChild(cost, 0);
  EXPECT_EQ(Coded(text), std::wstring(TextEncode(3)));
  // Starts at neither 0 nor 1, so the check proves that the message wrote a result. Before a
  // category and cost are set, the answer is no.
  uint32_t afford = 9;
  FrameSendMessage(cost, VN_REWARD_MSG_CAN_AFFORD, nullptr, &afford);
  EXPECT_EQ(afford, 0u);
  FrameSendMessage(cost, VN_REWARD_MSG_SET_CATEGORY, (void*)(uintptr_t)0, nullptr);
  FrameSendMessage(cost, VN_REWARD_MSG_SET_COST, (void*)(uintptr_t)50, nullptr);
  EXPECT_EQ(Coded(text), std::wstring(TextEncodeF(1075, TEXT_PARAM_NUM1, 50, 0)));
  // A cost of 50 against 40 points is red; with 60 points below it becomes normal.
  EXPECT_EQ(Colour(text), 0xFFFC423Bu);
  g_stats[11] = 60;
  // Changing the double alone does nothing to the text; the stat message with 11 makes the control
  // look again.
  FrameBroadcastMessage(CHAR_UI_STAT, (void*)(uintptr_t)11, nullptr);
  EXPECT_EQ(Colour(text), 0xFFFFEAB8u);
  FrameSendMessage(cost, VN_REWARD_MSG_CAN_AFFORD, nullptr, &afford);
  EXPECT_EQ(afford, 1u);
  // Category 2 with feature 3 owned: free, text 1080 with 1 and the
  // feature's name, normal colour even with no points.
  g_stats[11] = 0;
  Own({3});
  FrameSendMessage(cost, VN_REWARD_MSG_SET_CATEGORY, (void*)(uintptr_t)2, nullptr);
  EXPECT_EQ(Coded(text), std::wstring(TextEncodeF(1080, TEXT_PARAM_NUM1, 1, TEXT_PARAM_SEG1, TextEncode(50003), 0)));
  EXPECT_EQ(Colour(text), 0xFFFFEAB8u);
  // The player's points: text 1070, red at 0; the cost messages refused.
  FrameId points = FrameCreate(owner, 0x3000, 4, VnRewardPointsProc, 0, nullptr);
  EXPECT_EQ(Coded(FrameGetChild(points, 0)), std::wstring(TextEncodeF(1070, TEXT_PARAM_NUM1, 0, 0)));
  EXPECT_EQ(Colour(FrameGetChild(points, 0)), 0xFFFC423Bu);
  FrameSendMessage(points, VN_REWARD_MSG_SET_COST, (void*)(uintptr_t)5, nullptr);
  g_stats[11] = 7;
  // The points are 7 by now, but a message for stat 12 is not this control's, so the text stays at
  // 0 until the one for 11.
  FrameBroadcastMessage(CHAR_UI_STAT, (void*)(uintptr_t)12, nullptr);
  EXPECT_EQ(Coded(FrameGetChild(points, 0)), std::wstring(TextEncodeF(1070, TEXT_PARAM_NUM1, 0, 0)));
  FrameBroadcastMessage(CHAR_UI_STAT, (void*)(uintptr_t)11, nullptr);
  EXPECT_EQ(Coded(FrameGetChild(points, 0)), std::wstring(TextEncodeF(1070, TEXT_PARAM_NUM1, 7, 0)));
}

// The features are listed from the highest number down. Two are joined by 1067; longer lists use
// 1068 between entries and 1069 for the last pair.
TEST_F(UnlockControlsTest, SummaryJoinsOneTwoThreeAndFiveFeatures) {
  FrameId summary = FrameCreate(owner, 0x1000, 3, VnAccountFeaturesSummaryProc, 0, nullptr);
  uint32_t depleted = 0;
  FrameSendMessage(summary, VN_SUMMARY_MSG_DEPLETED, nullptr, &depleted);
  EXPECT_EQ(depleted, 1u);
  // With no feature owned, the list is the single text 3 inside the same outer text.
  EXPECT_EQ(SummaryText(summary), Whole(TextEncode(3)));
  Own({1});
  FrameBroadcastMessage(UI_MSG_ACCOUNT_FEATURE, nullptr, nullptr);
  EXPECT_EQ(SummaryText(summary), Whole(Feature(1)));
  FrameSendMessage(summary, VN_SUMMARY_MSG_DEPLETED, nullptr, &depleted);
  EXPECT_EQ(depleted, 0u);
  // Features 1 and 3: 1067 (entry 3, entry 1); category 2 marks feature 3.
  Own({3});
  FrameSendMessage(summary, VN_SUMMARY_MSG_SET_CATEGORY, (void*)(uintptr_t)2, nullptr);
  EXPECT_EQ(SummaryText(summary), Whole(Two(1067, Marked(Feature(3)), Feature(1))));
  Own({0});
  // Category 4 means none, so no entry is marked.
  FrameSendMessage(summary, VN_SUMMARY_MSG_SET_CATEGORY, (void*)(uintptr_t)4, nullptr);
  EXPECT_EQ(SummaryText(summary), Whole(Two(1068, Feature(3), Two(1069, Feature(1), Feature(0)))));
  Own({2, 4});
  // Category 0 marks feature 0, the last of the five, and the mark sits inside the innermost pair.
  FrameSendMessage(summary, VN_SUMMARY_MSG_SET_CATEGORY, (void*)(uintptr_t)0, nullptr);
  EXPECT_EQ(SummaryText(summary),
            Whole(Two(1068, Feature(4),
                      Two(1068, Feature(3), Two(1068, Feature(2), Two(1069, Feature(1), Marked(Feature(0))))))));
}

}  // namespace

namespace {

// Four offered items and the materials to make them. The player starts with 5, 10 and 40 of
// element 9, which is 55, with 30 of element 3, and with 4 skill points in stat 13.
class CraftTest : public TradeTest {
 protected:
  void SetUp() override {
    TradeTest::SetUp();
    // A formula is its gold, its skill points and its element costs. The first takes 10 gold and
    // 25 of element 9, the second 2 skill points and 1 of element 3, the third one each of
    // elements 9, 3 and 40.
    g_formulas[1] = {10, 0, {{9, 25}}};
    g_formulas[2] = {0, 2, {{3, 1}}};
    g_formulas[3] = {0, 0, {{9, 1}, {3, 1}, {40, 1}}};
    g_itemFormula = {{101, {1, 1}}, {102, {2, 1}}, {103, {3, 1}}};
    g_items[101] = {{0, 5, 0, 0, 1, 0x80000, 0}, 1};
    g_items[102] = {{0, 5, 0, 0, 1, 0, 0}, 1};
    // Flag 2 goes with a limit of one item at a time, tested below.
    g_items[103] = {{0, 5, 0, 0, 1, 2, 0}, 1};
    g_items[104] = {{0, 5, 0, 0, 1, 0, 0}, 1};  // no formula
    Material(201, 9, 5);
    Material(202, 9, 10);
    Material(203, 9, 40);
    Material(204, 3, 30);
    g_bags[0] = {600, {201, 202, 203}};
    g_bags[1] = {601, {204}};
    g_stats[13] = 4;
  }
  static void Material(uint32_t item, uint32_t element, uint32_t quantity) {
    g_items[item]   = {{0, 11, 0, 0, 1, 0x80000, 0}, quantity};
    g_element[item] = element;
  }
  // The record points into m_offered, so the list is kept in the fixture and filled before the
  // record is built.
  FrameId OpenCraft(std::vector<uint32_t> offered) {
    m_offered = offered;
    m_record  = {{CHAR_TRANSACTION_CRAFT, 9, 0, 1}, 1.0f, (uint32_t)m_offered.size(), m_offered.data()};
    window    = FrameCreate(owner, 0, 5, Vendor, 0, nullptr);
    FrameSetRectOrigin(window, FramePoint{0, 0}, FramePoint{600, 500});
    FrameSendMessage(window, VENDOR_MSG_ADD_SERVICE, &m_record, nullptr);
    return CtlPageGetPageFrame(FrameGetChild(window, 0), 0);
  }
  static FrameId List(FrameId pane) {
    FrameId page = 0;
    FrameSendMessage(FrameGetChild(pane, 2), CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
    return page;
  }
  static FrameId Row(FrameId pane, uint32_t item) { return FrameGetChild(List(pane), (int32_t)item); }
  static FrameId Detail(FrameId pane) { return FrameGetChild(pane, 4); }
  static FrameId CraftButton(FrameId pane) { return FrameGetChild(pane, 0); }
  static void    Select(FrameId pane, uint32_t item) { CtlFrameListSelectItem(List(pane), (int32_t)item); }
  // Child 4 of an entry is its cost row, and the row's children are the cells, numbered from 0.
  static FrameId Cell(FrameId entry, int32_t i) { return FrameGetChild(FrameGetChild(entry, 4), i); }

  std::vector<uint32_t> m_offered;
  VendorItemsDesc       m_record = {};
};

// Selects the first item, tries a quantity above the limit, then crafts one and checks what is
// sent.
TEST_F(CraftTest, CraftTwentyFiveFromStacksOfFiveTenAndForty) {
  FrameId pane = OpenCraft({101, 102, 103, 104});
  ASSERT_TRUE(pane);
  EXPECT_TRUE(VnElementCacheExists());
  EXPECT_EQ(VnElementCacheTotal(9), 55u);
  Select(pane, 101);
  ASSERT_TRUE(FrameIsShown(Detail(pane)));
  // 1000 gold at 10 and 55 of element 9 at 25 an item: 2.
  FrameId quantity = FrameGetChild(Detail(pane), 6);
  EXPECT_TRUE(FrameIsShown(quantity));
  // 5 is asked for; the gold would allow 100, but 55 of the material at 25 each allows only 2.
  FrameSendMessage(quantity, VN_QUANTITY_MSG_SET_VALUE, (void*)(uintptr_t)5, nullptr);
  EXPECT_EQ(VnQuantityGetValue(quantity), 2u);
  FrameSendMessage(quantity, VN_QUANTITY_MSG_SET_VALUE, (void*)(uintptr_t)1, nullptr);
  // The notification tells the pane of the new quantity, and the gold below is the price of one.
  FrameNotify(quantity, VN_QUANTITY_NOTIFY_CHANGED, 1, nullptr);
  EXPECT_EQ(FrameGetUserData(FrameGetChild(Detail(pane), 5)), 10u);
  EXPECT_TRUE(FrameIsShown(Cell(Detail(pane), 0)));
  EXPECT_FALSE(FrameIsShown(Cell(Detail(pane), 1)));
  EXPECT_FALSE(FrameIsShown(FrameGetChild(Detail(pane), 7)));  // no skill points
  ASSERT_TRUE(FrameIsEnabled(CraftButton(pane)));
  Click(CraftButton(pane));
  ASSERT_EQ(g_transacts.size(), 1u);
  const Transact& t = g_transacts[0];
  EXPECT_EQ(t.kind, (uint32_t)CHAR_TRANSACTION_CRAFT);
  EXPECT_EQ(t.giveGold, 10u);
  EXPECT_EQ(t.giveCount, 3u);  // 5 + 10 < 25: the 40 stack too, smallest first
  EXPECT_EQ(t.giveItem, 201u);
  EXPECT_EQ(t.giveQuantity, 0u);
  // The crafted item and its count stand on the received side, with the gold and the three stacks
  // on the given side.
  EXPECT_EQ(t.recvItem, 101u);
  EXPECT_EQ(t.recvQuantity, 1u);
  Broadcast(VENDOR_UI_DONE, {CHAR_TRANSACTION_CRAFT});
  EXPECT_EQ(g_sounds, (std::vector<std::wstring>{Sound(144760)}));
  FrameDestroy(window);
  // The element cache goes away with the window.
  EXPECT_FALSE(VnElementCacheExists());
}

// Twenty stacks of one hold enough of element 9, so the button is on, but that is too many stacks
// to send. The click shows an error and makes no request.
TEST_F(CraftTest, TwentyStacksOfOneAreRefusedWithoutARequest) {
  g_bags[0].items.clear();
  for (uint32_t i = 0; i < 20; ++i) {
    Material(300 + i, 9, 1);
    // Ten stacks go into bag 0 and ten into bag 2.
    g_bags[i < 10 ? 0 : 2].items.push_back(300 + i);
  }
  g_bags[2].bagItem = 602;
  g_formulas[1] = {0, 0, {{9, 20}}};
  FrameId pane = OpenCraft({101});
  EXPECT_EQ(VnElementCacheTotal(9), 20u);  // the stacks of every basic bag
  Select(pane, 101);
  ASSERT_TRUE(FrameIsEnabled(CraftButton(pane)));
  Click(CraftButton(pane));
  EXPECT_TRUE(g_transacts.empty());
  ASSERT_EQ(g_errors.size(), 1u);
  EXPECT_EQ(g_errors[0].code, 7);
  EXPECT_EQ(g_errors[0].coded, std::wstring(TextEncode(976)));
}

// Five bags of twelve single items make 60 stacks. The bags are cleared first, so the total is
// exactly 60.
TEST_F(CraftTest, EveryStackOfTheBasicBagsCountsBeyondFiftyFour) {
  for (int32_t slot = 0; slot <= 4; ++slot) {
    g_bags[slot].bagItem = 600 + (uint32_t)slot;
    g_bags[slot].items.clear();
    for (uint32_t i = 0; i < 12; ++i) {
      const uint32_t item = 1000 + (uint32_t)slot * 100 + i;
      Material(item, 9, 1);
      g_bags[slot].items.push_back(item);
    }
  }
  OpenCraft({101});
  EXPECT_EQ(VnElementCacheTotal(9), 60u);
}

// The gold children are marked with 777. Recomputing an entry writes its own gold over the mark,
// which shows which entries a material change has reached.
TEST_F(CraftTest, MaterialChangesReachOnlyTheEntriesOfTheirElement) {
  FrameId pane = OpenCraft({101, 102});
  FrameId gold101 = FrameGetChild(Row(pane, 101), 5), gold102 = FrameGetChild(Row(pane, 102), 5);
  FrameSetUserData(gold101, 777);
  FrameSetUserData(gold102, 777);
  // A stack of element 3 picked up: entry 102 recomputes, 101 does not.
  Material(205, 3, 7);
  g_bags[0].items.push_back(205);
  Broadcast(UI_MSG_ITEM_ADDED, {77, 205, 0, 0});
  // 30 held and 7 picked up.
  EXPECT_EQ(VnElementCacheTotal(3), 37u);
  EXPECT_EQ(FrameGetUserData(gold101), 777u);
  // The second formula costs no gold, so a recomputed entry goes from 777 to 0.
  EXPECT_EQ(FrameGetUserData(gold102), 0u);
  // Another bag than the basic ones: not counted.
  Material(206, 9, 7);
  // The third word is the bag. Bag 9 is not among those counted, so element 9 stays at 55.
  Broadcast(UI_MSG_ITEM_ADDED, {77, 206, 9, 0});
  EXPECT_EQ(VnElementCacheTotal(9), 55u);
  // A stack changing and one leaving.
  g_items[202].quantity = 3;
  Broadcast(UI_MSG_ITEM_CHANGED, {202});
  EXPECT_EQ(VnElementCacheTotal(9), 48u);
  EXPECT_EQ(FrameGetUserData(gold101), 10u);
  Broadcast(UI_MSG_ITEM_REMOVED, {77, 203, 0, 0});
  // With the stack of 40 gone, 5 and 3 are left.
  EXPECT_EQ(VnElementCacheTotal(9), 8u);
}

// Goes through the limits other than gold: skill points, a flag that allows one item, and an item
// without a formula.
TEST_F(CraftTest, SkillPointsCapsAndItemsWithoutFormula) {
  FrameId pane = OpenCraft({102, 103, 104});
  // Two skill points an item, four held: 2, and one material of element 3
  // an item of 30: non-stackable cap 10 is not reached.
  Select(pane, 102);
  EXPECT_TRUE(FrameIsEnabled(CraftButton(pane)));
  EXPECT_TRUE(FrameIsShown(FrameGetChild(Detail(pane), 7)));
  // Losing skill points: the entry can no longer be crafted.
  g_stats[13] = 1;
  FrameBroadcastMessage(CHAR_UI_STAT, (void*)(uintptr_t)13, nullptr);
  EXPECT_FALSE(FrameIsEnabled(CraftButton(pane)));
  EXPECT_FALSE(FrameIsShown(FrameGetChild(Detail(pane), 6)));
  // Three costs: three cells, the fourth hidden; flag 2 and no element 40:
  // Craft stays off.
  Select(pane, 103);
  for (int32_t i = 0; i < 4; ++i)
    EXPECT_EQ(FrameIsShown(Cell(Detail(pane), i)), i < 3) << i;
  EXPECT_FALSE(FrameIsEnabled(CraftButton(pane)));
  // Materials of element 40 arrive: one item at most.
  Material(207, 40, 9);
  g_bags[0].items.push_back(207);
  Broadcast(UI_MSG_ITEM_ADDED, {77, 207, 0, 0});
  EXPECT_TRUE(FrameIsEnabled(CraftButton(pane)));
  // Nine of element 40 would allow more, but the item is limited to one, so there is no quantity
  // to choose.
  EXPECT_FALSE(FrameIsShown(FrameGetChild(Detail(pane), 6)));
  // No formula: not craftable, no assertion.
  Select(pane, 104);
  EXPECT_FALSE(FrameIsEnabled(CraftButton(pane)));
  Click(CraftButton(pane));
  EXPECT_TRUE(g_transacts.empty());
}

// The total is 55 with two pages open, not 110, so the second page does not count the materials
// again. The cache is gone once the window with both pages is destroyed.
TEST_F(CraftTest, TwoCrafterPagesShareTheCache) {
  OpenCraft({101});
  FrameSendMessage(window, VENDOR_MSG_ADD_SERVICE, &m_record, nullptr);
  ASSERT_TRUE(CtlPageGetPageFrame(FrameGetChild(window, 0), 1));
  EXPECT_EQ(VnElementCacheTotal(9), 55u);
  FrameDestroy(window);
  EXPECT_FALSE(VnElementCacheExists());
}

}  // namespace

namespace {

// Each item differs from the accepted 401 in one respect: 402 is customized already, 403 is a
// stack of two, 404 lacks the flag, and 405 is worn instead of carried.
class CustomizeTest : public TradeTest {
 protected:
  void SetUp() override {
    TradeTest::SetUp();
    g_items[401] = {{0, 1, 0, 0, 5, 0x2000000, 0}, 1};  // customizable
    g_items[402] = {{0, 1, 0, 0, 5, 0x2000000, 0}, 1};  // customized already
    g_items[402].customized = 1;
    g_items[403] = {{0, 1, 0, 0, 5, 0x2000000, 0}, 2};  // a stack of 2
    g_items[404] = {{0, 1, 0, 0, 5, 0, 0}, 1};          // not customizable
    g_items[405] = {{0, 1, 0, 0, 5, 0x2000000, 0}, 1};  // worn
    g_items[405].equipSlot = 0;
    g_bags[0] = {600, {401, 402, 403, 404}};
    g_worn[0] = 405;
    g_prefs   = {{61, 1}};
  }
  // The third field of the service record is the fee, which the tests read back from the gold
  // display and the transaction.
  FrameId OpenCustomize(uint32_t fee) {
    m_desc = {CHAR_TRANSACTION_CUSTOMIZE, 9, fee, 1};
    window = FrameCreate(owner, 0, 5, Vendor, 0, nullptr);
    FrameSetRectOrigin(window, FramePoint{0, 0}, FramePoint{600, 500});
    FrameSendMessage(window, VENDOR_MSG_ADD_SERVICE, &m_desc, nullptr);
    return CtlPageGetPageFrame(FrameGetChild(window, 0), 0);
  }
  static FrameId Inventory(FrameId pane) { return FrameGetChild(pane, 3); }
  static FrameId Entry(FrameId pane, uint32_t item) {
    FrameId entry = 0;
    FrameSendMessage(Inventory(pane), VN_INVENTORY_MSG_GET_ENTRY, (void*)(uintptr_t)item, &entry);
    return entry;
  }
  static bool Shown(FrameId pane, uint32_t item) {
    uint32_t shown = 0;
    FrameSendMessage(Inventory(pane), VN_INVENTORY_MSG_IS_SHOWN, (void*)(uintptr_t)item, &shown);
    return shown != 0;
  }
  static void    Select(FrameId pane, uint32_t item) { FrameNotify(Entry(pane, item), VN_ITEM_NOTIFY_SELECT, 0, nullptr); }
  static FrameId Button(FrameId pane) { return FrameGetChild(pane, 1); }
  static FrameId Detail(FrameId pane) { return FrameGetChild(pane, 2); }
  VendorServiceDesc m_desc = {};
};

// The list keeps an item that is customized already, but marks it and does not let it be
// customized again.
TEST_F(CustomizeTest, ListedItemsAndCustomize) {
  FrameId pane = OpenCustomize(300);
  const struct {
    uint32_t item;
    bool     shown;
  } items[] = {{401, true}, {402, true}, {403, false}, {404, false}};
  for (const auto& i : items)
    EXPECT_EQ(Shown(pane, i.item), i.shown) << i.item;
  // The equipped group is shown when the pane opens: the worn item first.
  EXPECT_EQ(VnItemGetItemId(Detail(pane)), 405u);
  // The customized item: greyed, tagged with 979, Customize off.
  FrameId tag = FrameGetChild(Entry(pane, 402), 5);
  ASSERT_TRUE(tag);
  EXPECT_TRUE(FrameIsShown(tag));
  EXPECT_EQ(Coded(tag), std::wstring(TextEncode(979)));
  EXPECT_FALSE(FrameIsShown(FrameGetChild(Entry(pane, 401), 5)));
  Select(pane, 402);
  EXPECT_TRUE(FrameIsShown(Detail(pane)));
  EXPECT_FALSE(FrameIsEnabled(Button(pane)));
  // A sellable one with the gold for the fee.
  Select(pane, 401);
  EXPECT_EQ(FrameGetUserData(FrameGetChild(Detail(pane), 4)), 300u);
  ASSERT_TRUE(FrameIsEnabled(Button(pane)));
  // Activating the entry sends the transaction without a click on the button.
  FrameNotify(Entry(pane, 401), VN_ITEM_NOTIFY_ACTIVATE, 0, nullptr);
  ASSERT_EQ(g_transacts.size(), 1u);
  EXPECT_EQ(g_transacts[0].kind, (uint32_t)CHAR_TRANSACTION_CUSTOMIZE);
  EXPECT_EQ(g_transacts[0].giveGold, 300u);
  EXPECT_EQ(g_transacts[0].giveItem, 401u);
  // The fee and the item are given and nothing is received, as the item itself is changed.
  EXPECT_EQ(g_transacts[0].giveQuantity, 0u);
  EXPECT_EQ(g_transacts[0].recvCount, 0u);
  // Off as soon as the transaction is sent, so it cannot be sent twice.
  EXPECT_FALSE(FrameIsEnabled(Button(pane)));
  // Done: the item is customized now and stays off.
  g_items[401].customized = 1;
  Broadcast(VENDOR_UI_DONE, {CHAR_TRANSACTION_CUSTOMIZE});
  Broadcast(UI_MSG_ITEM_CHANGED, {401});
  EXPECT_EQ(g_sounds, (std::vector<std::wstring>{Sound(144762)}));
  EXPECT_FALSE(FrameIsEnabled(Button(pane)));
}

// 100 is below the fee of 300, and exactly 300 is enough.
TEST_F(CustomizeTest, GoldBelowTheFee) {
  g_gold       = 100;
  FrameId pane = OpenCustomize(300);
  Select(pane, 401);
  EXPECT_FALSE(FrameIsEnabled(Button(pane)));
  g_gold = 300;
  Broadcast(UI_MSG_GOLD_CHANGED, {5, 300});
  EXPECT_TRUE(FrameIsEnabled(Button(pane)));
  // Nothing selected: off, the detail hidden.
  FrameNotify(Inventory(pane), VN_INVENTORY_NOTIFY_SELECTION, 0, nullptr);
  EXPECT_FALSE(FrameIsShown(Detail(pane)));
  EXPECT_FALSE(FrameIsEnabled(Button(pane)));
}

}  // namespace

namespace {

// The skill list is a double. The tests read the entries, settings and caption the pane gave it,
// and stand in for it when a skill is selected.
class LearnSkillTest : public TradeTest {
 protected:
  FrameId OpenTrainer(std::vector<CharCliSkillPair> stock) {
    m_stock  = stock;
    m_skills = {{CHAR_TRANSACTION_LEARN_SKILL, 9, 0, 1}, (uint32_t)m_stock.size(), m_stock.data()};
    window   = FrameCreate(owner, 0, 5, Vendor, 0, nullptr);
    FrameSetRectOrigin(window, FramePoint{0, 0}, FramePoint{600, 500});
    FrameSendMessage(window, VENDOR_MSG_ADD_SERVICE, &m_skills, nullptr);
    return CtlPageGetPageFrame(FrameGetChild(window, 0), 0);
  }
  static FrameId  List(FrameId pane) { return FrameGetChild(pane, 3); }
  static FrameId  Accept(FrameId pane) { return FrameGetChild(pane, 0); }
  static void     Select(FrameId pane, uint32_t skill, uint32_t flags) {
    // The selection is stored in the double before the notification, so the pane finds the same
    // skill whether it asks the list or reads the data.
    g_skillSelection[List(pane)] = {skill, flags};
    const GmSkEntryParam selection = {skill, flags};
    FrameNotify(List(pane), GM_SK_LIST_NOTIFY_SELECTION, 0, (void*)&selection);
  }
  static std::vector<std::pair<uint32_t, uint32_t>> Entries(FrameId pane) { return g_skillLists[List(pane)]; }
  static std::wstring CostText(FrameId pane) {
    CArray<wchar_t> coded;
    FrameSendMessage(FrameGetChild(pane, 4), CTL_TEXTML_MSG_GET_CODED_TEXT, nullptr, &coded);
    return coded.Count() ? std::wstring(coded.Ptr()) : std::wstring();
  }
  // The cost text as the trainer shows it, put together here.
  static std::wstring Expected(uint32_t gold, bool pointsWarn, bool goldWarn) {
    CArray<wchar_t> b;
    if (pointsWarn)
      TextAppendCodedTo(&b, TextEncodeF(8, TEXT_PARAM_STR1, L"<c=@Warning>", 0));
    TextAppendCodedTo(&b, TextEncodeF(2507, TEXT_PARAM_NUM1, 1, 0));
    if (pointsWarn)
      TextAppendCodedTo(&b, TextEncodeF(8, TEXT_PARAM_STR1, L"</c>", 0));
    TextAppendCodedTo(&b, TextEncode(9));
    if (goldWarn)
      TextAppendCodedTo(&b, TextEncodeF(8, TEXT_PARAM_STR1, L"<c=@Warning>", 0));
    TextAppendCodedTo(&b, TextEncodeF(70000, TEXT_PARAM_NUM1, gold, 0));
    if (goldWarn)
      TextAppendCodedTo(&b, TextEncodeF(8, TEXT_PARAM_STR1, L"</c>", 0));
    return TextEncodeF(1047, TEXT_PARAM_SEG1, b.Ptr(), 0);
  }

  std::vector<CharCliSkillPair> m_stock;
  CharCliTransactSkillsMsg      m_skills = {};
};

// Five skills are in stock and four are listed: 5000 is dropped. Skill 11 is learned and gets
// flags 7; 13 is learned too, but its row's flag 0x10 makes it count as not learned.
TEST_F(LearnSkillTest, StockFlagsHeaderAndCost) {
  g_learned = {{11, 1}, {13, 1}};
  g_skillRows[13] = {3433, 0x10};  // learned, but learnable again
  g_primary = 3;
  g_stats[14] = 4;
  FrameId pane = OpenTrainer({{10, 0}, {11, 1}, {12, 1}, {13, 0}, {5000, 0}});
  ASSERT_TRUE(pane);
  EXPECT_EQ(Entries(pane), (std::vector<std::pair<uint32_t, uint32_t>>{{10, 0}, {11, 7}, {12, 4}, {13, 0}}));
  EXPECT_EQ(g_skillSettings[List(pane)], (std::vector<int64_t>{-3, 5, 3}));
  EXPECT_EQ(g_skillCaption[List(pane)], std::wstring(TextEncodeF(58901, TEXT_PARAM_SEG1, TextEncode(61003), 0)));
  // 4 - 0: 90 gold; no skill points: the point part warns, Accept off.
  EXPECT_EQ(CostText(pane), Expected(90, true, false));
  Select(pane, 10, 0);
  // Skill 10 could be learned and the gold is enough, so the lack of a skill point is what keeps
  // Accept off.
  EXPECT_FALSE(FrameIsEnabled(Accept(pane)));
  // 25 - 0 points spent beyond: 1,000; gold 1,000 with a point: Accept on.
  g_stats[14] = 26;
  g_stats[13] = 1;
  // Only the message for stat 13 is sent, yet the cost has followed stat 14 as well, because the
  // whole text is built anew.
  FrameBroadcastMessage(CHAR_UI_STAT, (void*)(uintptr_t)13, nullptr);
  EXPECT_EQ(CostText(pane), Expected(1000, false, false));
  EXPECT_TRUE(FrameIsEnabled(Accept(pane)));
  // One gold short of the cost: now the gold part warns and the skill point part does not.
  g_gold = 999;
  Broadcast(UI_MSG_GOLD_CHANGED, {5, 999});
  EXPECT_EQ(CostText(pane), Expected(1000, false, true));
  EXPECT_FALSE(FrameIsEnabled(Accept(pane)));
  // A learned skill cannot be accepted.
  g_gold = 5000;
  Select(pane, 11, 7);
  EXPECT_FALSE(FrameIsEnabled(Accept(pane)));
}

// Learns one skill, checks that a second click sends nothing, then has the next request refused.
TEST_F(LearnSkillTest, AcceptLearnedAndRefused) {
  g_stats[13] = 2;
  g_secondary = 5;
  g_primary   = 3;
  FrameId pane = OpenTrainer({{10, 1}, {12, 0}});
  // With a secondary profession the caption names both; the test above, with only a primary one,
  // expects another text.
  EXPECT_EQ(g_skillCaption[List(pane)],
            std::wstring(TextEncodeF(58900, TEXT_PARAM_SEG1, TextEncode(61003), TEXT_PARAM_SEG1 + 1, TextEncode(61005), 0)));
  Select(pane, 10, 4);
  ASSERT_TRUE(FrameIsEnabled(Accept(pane)));
  Click(Accept(pane));
  EXPECT_EQ(g_unlocks, (std::vector<uint32_t>{10u | 0x0A000000u}));
  EXPECT_FALSE(FrameIsEnabled(Accept(pane)));
  Click(Accept(pane));
  EXPECT_EQ(g_unlocks.size(), 1u);
  // Learned: listed again with flags 3, the sound, Accept follows again.
  Broadcast(CHAR_UI_SKILL_COPY_ADDED, {10, 0, 0xFFFFFFFF});
  // The learned skill is taken out and added again, so it now stands after 12.
  EXPECT_EQ(Entries(pane), (std::vector<std::pair<uint32_t, uint32_t>>{{12, 0}, {10, 3}}));
  EXPECT_EQ(g_sounds, (std::vector<std::wstring>{Sound(144759)}));
  // A refusal of the trainer's kind: the text in child 2, Accept back.
  Select(pane, 12, 0);
  Click(Accept(pane));
  Broadcast(VENDOR_UI_REFUSED, {CHAR_TRANSACTION_LEARN_SKILL, 3});
  ASSERT_EQ(g_errors.size(), 1u);
  EXPECT_EQ(g_errors[0].code, 2);
  // After a refusal the player may try again, so Accept comes back on.
  EXPECT_TRUE(FrameIsEnabled(Accept(pane)));
}

// Skills 20 and 21 name each other as variants. Under these mission flags the list shows 21, but
// the request must still name 20, the skill in the trainer's stock.
TEST_F(LearnSkillTest, CompetitiveVariantsAndTheControlledAgent) {
  g_stats[13]      = 2;
  g_missionFlags   = 0x40000;
  g_skillRows[20]  = {21, 0};
  g_skillRows[21]  = {20, 0x400000};
  FrameId pane     = OpenTrainer({{20, 0}});
  EXPECT_EQ(Entries(pane), (std::vector<std::pair<uint32_t, uint32_t>>{{21, 0}}));
  Select(pane, 21, 0);
  Click(Accept(pane));
  EXPECT_EQ(g_unlocks, (std::vector<uint32_t>{20u | 0x0A000000u}));
  // The controlled agent changes: the window closes.
  FrameBroadcastMessage(0x1000004E, nullptr, nullptr);
  // The whole window is gone, not just the pane.
  EXPECT_FALSE(FrameIsValid(window));
}

}  // namespace

namespace {

// A collector who wants ten of a trophy and offers two rewards. The player holds 7, 2 and 5 of it
// in two bags, 14 in all.
class CollectTest : public TradeTest {
 protected:
  void SetUp() override {
    TradeTest::SetUp();
    // The trophy wanted ten times; the player's stacks of 7, 2 and 5 (in
    // item-id order) and one of another kind.
    g_items[500] = {{0, 5, 0, 0, 1, 0x80000, 0}, 10};
    g_items[501] = {{0, 5, 0, 0, 1, 0x80000, 0}, 7};
    g_items[502] = {{0, 5, 0, 0, 1, 0x80000, 0}, 2};
    g_items[503] = {{0, 5, 0, 0, 1, 0x80000, 0}, 5};
    g_items[504] = {{0, 5, 0, 0, 1, 0x80000, 0}, 50};
    g_items[601] = {{0, 1, 0, 0, 1, 0, 0}, 1};  // rewards
    g_items[602] = {{0, 1, 0, 0, 1, 0, 0}, 1};
    // Stacks count as the trophy by definition, not by item id: 501 to 503 share 77 with the
    // trophy 500. The 50 of item 504 have 78 and never count.
    g_itemDef    = {{500, 77}, {501, 77}, {502, 77}, {503, 77}, {504, 78}};
    g_bags[0]    = {600, {501, 502, 504}};
    g_bags[1]    = {601, {503}};
  }
  // The record points at the rewards and the words, so both are fixture members and are filled
  // before it. A trophy of 0 means that none is asked for.
  FrameId OpenCollect(uint32_t trophy) {
    m_rewards = {601, 602};
    m_words   = TextEncode(123);
    m_record  = {{CHAR_TRANSACTION_COLLECT, 9, 0, 1}, 1.0f, 2, m_rewards.data(), m_words.c_str(), trophy};
    window    = FrameCreate(owner, 0, 5, Vendor, 0, nullptr);
    FrameSetRectOrigin(window, FramePoint{0, 0}, FramePoint{600, 500});
    FrameSendMessage(window, VENDOR_MSG_ADD_SERVICE, &m_record, nullptr);
    return CtlPageGetPageFrame(FrameGetChild(window, 0), 0);
  }
  static FrameId List(FrameId pane) {
    FrameId page = 0;
    FrameSendMessage(FrameGetChild(pane, 4), CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
    return page;
  }
  static void    Select(FrameId pane, uint32_t item) { CtlFrameListSelectItem(List(pane), (int32_t)item); }
  static FrameId Trade(FrameId pane) { return FrameGetChild(pane, 6); }
  static FrameId Line(FrameId pane) { return FrameGetChild(pane, 1); }

  std::vector<uint32_t>  m_rewards;
  std::wstring           m_words;
  CharCliTransactTextMsg m_record = {};
};

// The smallest stacks are used up first: 2 and 5 make 7, and the last 3 come from the stack of 7.
TEST_F(CollectTest, TenTrophiesFromStacksOfSevenTwoAndFive) {
  FrameId pane = OpenCollect(500);
  ASSERT_TRUE(pane);
  EXPECT_EQ(Coded(FrameGetChild(pane, 0)), std::wstring(TextEncodeF(4, TEXT_PARAM_NUM1, 10, 0)));
  EXPECT_FALSE(FrameIsShown(Line(pane)));         // 14 held
  Select(pane, 602);
  ASSERT_TRUE(FrameIsEnabled(Trade(pane)));
  Click(Trade(pane));
  ASSERT_EQ(g_transacts.size(), 1u);
  const Transact& t = g_transacts[0];
  EXPECT_EQ(t.kind, (uint32_t)CHAR_TRANSACTION_COLLECT);
  EXPECT_EQ(t.giveCount, 3u);  // 2 of the 2-stack, 5 of the 5-stack, 3 of the 7-stack
  EXPECT_EQ(t.giveItem, 502u);
  // Unlike the crafter's request, each stack given has its own share; the first is the whole stack
  // of 2.
  EXPECT_EQ(t.giveQuantity, 2u);
  EXPECT_EQ(t.recvItem, 602u);
  EXPECT_EQ(t.recvQuantity, 0u);
  Broadcast(VENDOR_UI_DONE, {CHAR_TRANSACTION_COLLECT});
  EXPECT_EQ(g_sounds, (std::vector<std::wstring>{Sound(144760)}));
  // Room for the list and the detail; then too little: the detail goes first.
  FrameLayoutPass();
  EXPECT_TRUE(FrameIsShown(FrameGetChild(pane, 5)));
  FrameSetRectOrigin(window, FramePoint{0, 0}, FramePoint{600, 260});
  FrameLayoutPass();
  EXPECT_FALSE(FrameIsShown(FrameGetChild(pane, 5)));
  EXPECT_TRUE(FrameIsShown(FrameGetChild(pane, 4)));
}

// Starts one trophy short, with 7 and 2 held, and lets stacks come, repeat and leave.
TEST_F(CollectTest, TheLastMissingTrophyPickedUp) {
  g_bags[1].items.clear();  // without the 5-stack: 9 held, 1 missing
  FrameId pane = OpenCollect(500);
  Select(pane, 601);
  EXPECT_TRUE(FrameIsShown(Line(pane)));
  // The line names how many are missing, 1, and the trophy.
  EXPECT_EQ(Coded(Line(pane)),
            std::wstring(TextEncodeF(969, TEXT_PARAM_NUM1, 1, TEXT_PARAM_SEG1, ItemCliComposeName(500, 0, 1), 0)));
  EXPECT_FALSE(FrameIsEnabled(Trade(pane)));
  // Another bag than the basic ones, and another kind: nothing changes.
  Broadcast(UI_MSG_ITEM_ADDED, {77, 503, 9, 0});
  Broadcast(UI_MSG_ITEM_ADDED, {77, 504, 0, 0});
  EXPECT_FALSE(FrameIsEnabled(Trade(pane)));
  // The same stack of 5 arrives in bag 1, which does count: 9 becomes 14, so the line goes and
  // Trade comes on.
  Broadcast(UI_MSG_ITEM_ADDED, {77, 503, 1, 0});
  EXPECT_FALSE(FrameIsShown(Line(pane)));
  EXPECT_TRUE(FrameIsEnabled(Trade(pane)));
  // The same stack announced again is not counted twice; its leaving is.
  Broadcast(UI_MSG_ITEM_ADDED, {77, 503, 1, 0});
  Broadcast(UI_MSG_ITEM_REMOVED, {77, 503, 1, 0});
  EXPECT_TRUE(FrameIsShown(Line(pane)));
  EXPECT_FALSE(FrameIsEnabled(Trade(pane)));
  // One exact stack: one stack given, its share its quantity.
  g_items[501].quantity = 10;
  Broadcast(UI_MSG_ITEM_CHANGED, {501});
  Broadcast(UI_MSG_ITEM_REMOVED, {77, 502, 0, 0});
  ASSERT_TRUE(FrameIsEnabled(Trade(pane)));
  Click(Trade(pane));
  ASSERT_EQ(g_transacts.size(), 1u);
  EXPECT_EQ(g_transacts[0].giveCount, 1u);
  EXPECT_EQ(g_transacts[0].giveItem, 501u);
  EXPECT_EQ(g_transacts[0].giveQuantity, 10u);
}

// Two edge cases: no trophy at all, where the reward costs nothing, and a trophy that has no
// definition to match stacks against.
TEST_F(CollectTest, WithoutATrophyAndATrophyWithoutDefinition) {
  FrameId pane = OpenCollect(0);
  // The children for the trophy are not even made, and Trade needs only a selected reward.
  EXPECT_FALSE(FrameGetChild(pane, 0));
  EXPECT_FALSE(FrameGetChild(pane, 3));
  Select(pane, 601);
  ASSERT_TRUE(FrameIsEnabled(Trade(pane)));
  Click(Trade(pane));
  ASSERT_EQ(g_transacts.size(), 1u);
  EXPECT_EQ(g_transacts[0].giveCount, 0u);
  EXPECT_EQ(g_transacts[0].recvItem, 601u);
  FrameDestroy(window);
  // The item client has no definition of the trophy yet: no trade.
  g_itemDef.erase(500);
  pane = OpenCollect(500);
  Select(pane, 601);
  EXPECT_FALSE(FrameIsEnabled(Trade(pane)));
  Click(Trade(pane));
  // Still the one transaction from the first window.
  EXPECT_EQ(g_transacts.size(), 1u);
}

}  // namespace
