// The vendor window, the quantity entry and the buy pane on the frame system
// over the recording graphics back end, with doubles of the item and
// character clients, the gold display, the item image, the error text and
// the sounds, and of the panes built elsewhere (which record what they hear).
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/char/cli/chartrade.h"
#include "ov/item/itemcli.h"
#include "ov/pref/pref.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictltest.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/gmgold.h"
#include "ov/ui/game/vendor/vendor.h"
#include "ov/ui/game/vendor/vninvint.h"
#include "ov/ui/game/vendor/vnitemint.h"
#include "ov/ui/game/vendor/vnwnd.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/ui.h"
#include "ov/ui/uierror.h"

#include "ov/ui/game/vendor/testing/vn_doubles.h"

using namespace VnDoubles;

// The tooltip sides the entries chose, by frame.
std::map<FrameId, std::pair<uint32_t, uint32_t>> g_tipSides;
void FrameSetTipParams(FrameId frameId, uint32_t anchorFlags, uint32_t tipFlags, const FramePoint&) {
  g_tipSides[frameId] = {anchorFlags, tipFlags};
}

namespace {
std::wstring CodedId(uint32_t id) { return TextEncode(id); }
std::wstring ItemName(uint32_t item, uint32_t value) { return TextEncodeF(20000 + item, TEXT_PARAM_NUM1, value, 0); }
}  // namespace

namespace {

class VendorTest : public UiCtlEventFixture {
 protected:
  void SetUp() override {
    UiCtlEventFixture::SetUp();
    VnDoubles::Reset();
    owner  = FrameCreate(0, 0, 0, ParentProc, 0, nullptr);
    FrameSetRectOrigin(owner, FramePoint{0, 0}, FramePoint{800, 600});
  }
  FrameId Window() {
    FrameId w = FrameCreate(owner, 0, 5, Vendor, 0, nullptr);
    FrameSetRectOrigin(w, FramePoint{0, 0}, FramePoint{600, 500});
    return w;
  }
  static FrameId Pages(FrameId window) { return FrameGetChild(window, 0); }
  static FrameId Page(FrameId window, int32_t code) { return CtlPageGetPageFrame(Pages(window), code); }
  static int32_t Current(FrameId window) {
    int32_t current = -1;
    FrameSendMessage(Pages(window), CTL_PAGE_MSG_GET_CURRENT, nullptr, &current);
    return current;
  }
  static void Add(FrameId window, const void* record) {
    FrameSendMessage(window, VENDOR_MSG_ADD_SERVICE, const_cast<void*>(record), nullptr);
  }
  FrameId owner = 0;
};

// ---- the quantity entry ----

class VnQuantityTest : public VendorTest {
 protected:
  FrameId Make(uint32_t step, uint32_t maximum) {
    FrameId q = FrameCreate(owner, 0, 3, VnQuantityProc, 0, nullptr);
    FrameSendMessage(q, VN_QUANTITY_MSG_SET_STEP, (void*)(uintptr_t)step, nullptr);
    FrameSendMessage(q, VN_QUANTITY_MSG_SET_MAX, (void*)(uintptr_t)maximum, nullptr);
    Notes().clear();
    return q;
  }
  static std::wstring Text(FrameId q) {
    wchar_t text[32] = {};
    FrameSendMessage(FrameGetChild(q, 0), CTL_EDIT_MSG_GET_TEXT, (void*)(uintptr_t)32, text);
    return text;
  }
  static void Type(FrameId q, const wchar_t* text) {
    FrameId edit = FrameGetChild(q, 0);
    FrameSendMessage(edit, CTL_EDIT_MSG_SET_TEXT, (void*)text, nullptr);
    FrameNotify(edit, CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
  }
  static void Spin(FrameId q, bool up) {
    FrameNotify(FrameGetChild(q, 1), up ? UI_SPINNER_NOTIFY_UP : UI_SPINNER_NOTIFY_DOWN, 0, nullptr);
  }
};

TEST_F(VnQuantityTest, ChildrenAndDefaults) {
  FrameId q = FrameCreate(owner, 0, 3, VnQuantityProc, 0, nullptr);
  ASSERT_TRUE(q);
  EXPECT_TRUE(FrameGetChild(q, 0));
  EXPECT_TRUE(FrameGetChild(q, 1));
  EXPECT_TRUE(FrameGetChild(q, 2));
  EXPECT_EQ(Text(q), L"1");
  EXPECT_EQ(VnQuantityGetValue(q), 1u);
  // The spinner's range is {0, 1}.
  CtlScrollRange range = {-1, -1};
  FrameSendMessage(FrameGetChild(q, 1), CTL_SCROLL_MSG_GET_RANGE, nullptr, &range);
  EXPECT_EQ(range.min, 0);
  EXPECT_EQ(range.max, 1);
  // With a create parameter the initial value is clamped as set.
  const VnQuantityParam param = {10, 35, 27};
  FrameId               q2    = FrameCreate(owner, 0, 4, VnQuantityProc, (uintptr_t)&param, nullptr);
  EXPECT_EQ(VnQuantityGetValue(q2), 20u);
  EXPECT_EQ(Text(q2), L"20");
}

TEST_F(VnQuantityTest, TypedAndSpunWithStepTenMaximum35) {
  FrameId q = Make(10, 35);
  const struct {
    const wchar_t* typed;  // null: an arrow
    bool           up;
    uint32_t       value;
  } steps[] = {
      {L"27", false, 20}, {L"5", false, 10}, {L"99", false, 35}, {L"30", false, 30}, {nullptr, true, 35},
      {L"", false, 10},   {nullptr, false, 10}, {L"4294967297", false, 35}, {L"0000000020", false, 20},
  };
  uint32_t last = VnQuantityGetValue(q);
  for (const auto& s : steps) {
    Notes().clear();
    if (s.typed)
      Type(q, s.typed);
    else
      Spin(q, s.up);
    EXPECT_EQ(VnQuantityGetValue(q), s.value) << (s.typed ? "typed" : "arrow");
    // The parent hears of a change only.
    const size_t expected = s.value != last ? 1u : 0u;
    ASSERT_EQ(Notes().size(), expected) << (s.typed ? "typed" : "arrow");
    if (expected) {
      EXPECT_EQ(Notes()[0].notifyId, (uint32_t)VN_QUANTITY_NOTIFY_CHANGED);
      EXPECT_EQ(Notes()[0].value, s.value);
    }
    last = s.value;
  }
  // The arrows rewrite the text; typing leaves it until the box lets go.
  Spin(q, true);
  EXPECT_EQ(Text(q), L"30");
  Type(q, L"27");
  EXPECT_EQ(Text(q), L"27");
  FrameNotify(FrameGetChild(q, 0), CTL_EDIT_NOTIFY_BLUR, 0, nullptr);
  EXPECT_EQ(Text(q), L"20");
}

TEST_F(VnQuantityTest, SettingMaximumAndValueDoNotNotify) {
  FrameId q = Make(1, 250);
  FrameSendMessage(q, VN_QUANTITY_MSG_SET_VALUE, (void*)(uintptr_t)200, nullptr);
  EXPECT_EQ(VnQuantityGetValue(q), 200u);
  EXPECT_EQ(Text(q), L"200");
  FrameSendMessage(q, VN_QUANTITY_MSG_SET_MAX, (void*)(uintptr_t)3, nullptr);
  EXPECT_EQ(VnQuantityGetValue(q), 3u);
  EXPECT_EQ(Text(q), L"3");
  FrameSendMessage(q, VN_QUANTITY_MSG_SET_VALUE, (void*)(uintptr_t)0, nullptr);
  EXPECT_EQ(VnQuantityGetValue(q), 1u);
  EXPECT_TRUE(Notes().empty());
}

// ---- the window ----

TEST_F(VendorTest, TwoRecordsTwoTabsFirstShownTabSwitchToEveryPage) {
  FrameId window = Window();
  const VendorServiceDesc collect = {5, 9, 0, 1};  // panes doubled: guild services and faction
  const VendorServiceDesc learn   = {6, 9, 0, 0};
  Add(window, &collect);
  Add(window, &learn);
  ASSERT_TRUE(Page(window, 0));
  ASSERT_TRUE(Page(window, 1));
  EXPECT_EQ(Current(window), 0);
  EXPECT_TRUE(FrameIsShown(Page(window, 0)));
  EXPECT_FALSE(FrameIsShown(Page(window, 1)));
  EXPECT_EQ(g_heard, (std::vector<std::string>{"VendorGuildAddServiceProc 9", "VendorGuildAdjustFactionProc 9"}));
  // The tab buttons carry the captions of the kinds.
  ASSERT_TRUE(FrameGetChild(Pages(window), ~0));
  ASSERT_TRUE(FrameGetChild(Pages(window), ~1));

  // The player picks the second tab: both pages hear 70, in page order.
  g_heard.clear();
  Press(FrameGetChild(Pages(window), ~1));
  Release(FrameGetChild(Pages(window), ~1), true);
  EXPECT_EQ(Current(window), 1);
  EXPECT_EQ(g_heard, (std::vector<std::string>{"VendorGuildAddServiceProc 70", "VendorGuildAdjustFactionProc 70"}));
}

TEST_F(VendorTest, KindsWithoutPageAndTheBoundOnPages) {
  FrameId window = Window();
  const VendorServiceDesc none    = {7, 9, 0, 0};
  const VendorServiceDesc unknown = {17, 9, 0, 0};
  const VendorServiceDesc huge    = {0xFFFFFFFFu, 9, 0, 0};
  Add(window, &none);
  Add(window, &unknown);
  Add(window, &huge);
  Add(window, nullptr);
  EXPECT_FALSE(Page(window, 0));
  EXPECT_TRUE(g_heard.empty());
  // A server repeating records: 32 pages, the rest dropped.
  const VendorServiceDesc faction = {6, 9, 0, 0};
  for (int i = 0; i < 40; ++i)
    Add(window, &faction);
  EXPECT_TRUE(Page(window, 31));
  EXPECT_FALSE(Page(window, 32));
  EXPECT_EQ(g_heard.size(), 32u);
}

TEST_F(VendorTest, PaneAsksToCloseTheWindow) {
  FrameId window = Window();
  const VendorServiceDesc faction = {6, 9, 0, 1};
  Add(window, &faction);
  FrameId pane = Page(window, 0);
  ASSERT_TRUE(pane);
  FrameNotify(pane, 9, 0, nullptr);  // another notification: kept
  EXPECT_TRUE(FrameIsValid(window));
  FrameNotify(pane, VENDOR_NOTIFY_CLOSE, 0, nullptr);
  EXPECT_FALSE(FrameIsValid(window));
}

// ---- the buy pane ----

class VendorBuyTest : public VendorTest {
 protected:
  void SetUp() override {
    VendorTest::SetUp();
    g_items[101] = {{0, 1, 0, 0, 7, 0, 0}, 1};           // 21 at 1.5
    g_items[102] = {{0, 1, 0, 0, 100, 0x80000, 0}, 1};   // 300, stackable
    g_items[103] = {{0, 1, 0, 0, 100, 0, 0}, 1};         // 300
    g_items[104] = {{0, 1, 0, 0, 0, 0, 0}, 1};           // free
    g_items[105] = {{0, 1, 0, 0, 0xFFFFFFFFu, 0, 0}, 1};  // beyond any price
  }
  FrameId Open(float factor, const std::vector<uint32_t>& items) {
    ids    = items;
    record = {{CHAR_TRANSACTION_BUY, 9, 0, 1}, factor, (uint32_t)ids.size(), ids.data()};
    window = Window();
    Add(window, &record);
    return Page(window, 0);
  }
  static FrameId List(FrameId pane) {
    FrameId list = 0;
    FrameSendMessage(FrameGetChild(pane, 2), CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
    return list;
  }
  static FrameId Detail(FrameId pane) { return FrameGetChild(pane, 4); }
  static FrameId BuyButton(FrameId pane) { return FrameGetChild(pane, 0); }
  static uint32_t Shown(FrameId entry) { return FrameGetUserData(FrameGetChild(entry, 4)); }
  static void Select(FrameId pane, uint32_t item) {
    FrameNotify(FrameGetChild(List(pane), (int32_t)item), VN_ITEM_NOTIFY_SELECT, 0, nullptr);
  }
  static FrameId Quantity(FrameId pane) { return FrameGetChild(Detail(pane), 5); }
  std::vector<uint32_t> ids;
  VendorItemsDesc       record = {};
  FrameId               window = 0;
};

TEST_F(VendorBuyTest, RowsShowUnitPricesAtTheFactor) {
  FrameId pane = Open(1.5f, {101, 102, 104});
  ASSERT_TRUE(pane);
  FrameId list = List(pane);
  ASSERT_TRUE(list);
  EXPECT_EQ(Shown(FrameGetChild(list, 101)), 21u);
  EXPECT_EQ(Shown(FrameGetChild(list, 102)), 300u);
  EXPECT_EQ(Shown(FrameGetChild(list, 104)), 0u);
  // The list selects its first row: the detail shows it, Buy is on.
  EXPECT_TRUE(FrameIsShown(Detail(pane)));
  EXPECT_EQ(VnItemGetItemId(Detail(pane)), 101u);
  EXPECT_EQ(Shown(Detail(pane)), 21u);
  EXPECT_TRUE(FrameIsEnabled(BuyButton(pane)));
  // 1.25: 17.5 rounds to the even 18.
  FrameDestroy(window);
  pane = Open(1.25f, {101});
  EXPECT_EQ(Shown(FrameGetChild(List(pane), 101)), 18u);
}

TEST_F(VendorBuyTest, LargestQuantityFollowsGold) {
  FrameId pane = Open(1.5f, {102, 103, 104});
  g_gold       = 1000;
  const struct {
    uint32_t item, gold, most;
    bool     shown;
  } cases[] = {{102, 1000, 3, true}, {103, 1000, 3, true}, {102, 100, 1, false}, {104, 0, 10, true}};
  for (const auto& c : cases) {
    g_gold = c.gold;
    Select(pane, c.item);
    ASSERT_TRUE(FrameIsShown(Detail(pane))) << c.item;
    FrameSendMessage(Quantity(pane), VN_QUANTITY_MSG_SET_VALUE, (void*)(uintptr_t)1000, nullptr);
    EXPECT_EQ(VnQuantityGetValue(Quantity(pane)), c.most) << c.item << " at " << c.gold;
    EXPECT_EQ(FrameIsShown(Quantity(pane)), c.shown) << c.item << " at " << c.gold;
  }
}

TEST_F(VendorBuyTest, BuyAffordabilityAndGoldChanges) {
  FrameId pane = Open(1.5f, {102, 101});
  g_gold       = 1000;
  Select(pane, 102);
  EXPECT_TRUE(FrameIsEnabled(BuyButton(pane)));
  FrameSendMessage(Quantity(pane), VN_QUANTITY_MSG_SET_VALUE, (void*)(uintptr_t)3, nullptr);
  FrameNotify(Quantity(pane), VN_QUANTITY_NOTIFY_CHANGED, 3, nullptr);
  EXPECT_EQ(Shown(Detail(pane)), 900u);
  // The gold drops to 500: the maximum and the value fall to 1, Buy stays on.
  g_gold                 = 500;
  const uint32_t gold[2] = {1, 500};
  FrameBroadcastMessage(UI_MSG_GOLD_CHANGED, (void*)gold, nullptr);
  EXPECT_EQ(VnQuantityGetValue(Quantity(pane)), 1u);
  EXPECT_EQ(Shown(Detail(pane)), 300u);
  EXPECT_TRUE(FrameIsEnabled(BuyButton(pane)));
  // 100 gold: one still cannot be afforded: Buy goes off.
  g_gold = 100;
  FrameBroadcastMessage(UI_MSG_GOLD_CHANGED, (void*)gold, nullptr);
  EXPECT_FALSE(FrameIsEnabled(BuyButton(pane)));

  g_gold = 1000;
  FrameBroadcastMessage(UI_MSG_GOLD_CHANGED, (void*)gold, nullptr);
  Select(pane, 101);
  FrameSendMessage(Quantity(pane), VN_QUANTITY_MSG_SET_VALUE, (void*)(uintptr_t)4, nullptr);
  Press(BuyButton(pane));
  Release(BuyButton(pane), true);
  ASSERT_EQ(g_transacts.size(), 1u);
  const Transact& t = g_transacts[0];
  EXPECT_EQ(t.kind, 1u);
  EXPECT_EQ(t.giveGold, 84u);  // 21 x 4
  EXPECT_EQ(t.giveCount, 0u);
  EXPECT_EQ(t.recvGold, 0u);
  EXPECT_EQ(t.recvCount, 1u);
  EXPECT_EQ(t.recvItem, 101u);
  EXPECT_EQ(t.recvQuantity, 4u);
  // The button stays usable while the purchase is in flight.
  EXPECT_TRUE(FrameIsEnabled(BuyButton(pane)));

  // Clearing the selection hides the detail and turns Buy off.
  FrameSendMessage(List(pane), CTL_FRAMELIST_MSG_CLEAR_SELECTION, nullptr, nullptr);
  EXPECT_FALSE(FrameIsShown(Detail(pane)));
  EXPECT_FALSE(FrameIsEnabled(BuyButton(pane)));
  EXPECT_EQ(VnItemGetItemId(Detail(pane)), 0u);
}

TEST_F(VendorBuyTest, ResultsOfItsOwnKindWhilePendingOnly) {
  FrameId pane = Open(1.5f, {101});
  Select(pane, 101);
  // Nothing pending: a kind-1 result is ignored.
  const uint32_t refused[2] = {CHAR_TRANSACTION_BUY, 8};
  FrameBroadcastMessage(VENDOR_UI_REFUSED, (void*)refused, nullptr);
  EXPECT_TRUE(g_errors.empty());
  // Double press of a row presses Buy.
  FrameNotify(FrameGetChild(List(pane), 101), VN_ITEM_NOTIFY_ACTIVATE, 0, nullptr);
  ASSERT_EQ(g_transacts.size(), 1u);
  // A sell pane's result does not touch the buy pane.
  const uint32_t sellRefused[2] = {CHAR_TRANSACTION_SELL, 8};
  FrameBroadcastMessage(VENDOR_UI_REFUSED, (void*)sellRefused, nullptr);
  EXPECT_TRUE(g_errors.empty());
  FrameBroadcastMessage(VENDOR_UI_REFUSED, (void*)refused, nullptr);
  ASSERT_EQ(g_errors.size(), 1u);
  EXPECT_EQ(g_errors[0].parent, pane);
  EXPECT_EQ(g_errors[0].code, 7);
  EXPECT_EQ(g_errors[0].coded, CodedId(1089));
  // A second purchase, done: the sound 144759 plays, once.
  FrameNotify(FrameGetChild(List(pane), 101), VN_ITEM_NOTIFY_ACTIVATE, 0, nullptr);
  const uint32_t done[1] = {CHAR_TRANSACTION_BUY};
  FrameBroadcastMessage(VENDOR_UI_DONE, (void*)done, nullptr);
  FrameBroadcastMessage(VENDOR_UI_DONE, (void*)done, nullptr);
  wchar_t name[3];
  FileIdToName(144759, name);
  EXPECT_EQ(g_sounds, (std::vector<std::wstring>{name}));
}

TEST_F(VendorBuyTest, ServerFaultsUnknownPricesAndTooManyItems) {
  // A NaN factor, an infinite one, a value beyond any price: no price
  // shown, Buy off, no assertion.
  for (float factor : {std::nanf(""), INFINITY, -1.0f}) {
    FrameId pane = Open(factor, {101});
    Select(pane, 101);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(FrameGetChild(List(pane), 101), 4)));
    EXPECT_FALSE(FrameIsEnabled(BuyButton(pane)));
    FrameSendMessage(BuyButton(pane), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_TRUE(g_transacts.empty());
    FrameDestroy(window);
  }
  FrameId pane = Open(1.5f, {105});
  Select(pane, 105);
  EXPECT_FALSE(FrameIsEnabled(BuyButton(pane)));
  FrameDestroy(window);

  // 300 items, with repeats, 0 and an id beyond the child codes: at most
  // 256 rows, each id once.
  std::vector<uint32_t> many;
  for (uint32_t i = 0; i < 300; ++i)
    many.push_back(i % 2 ? 1000 + i : 0x80000000u + i);
  many[0] = 0;
  many[1] = 1001;
  many[3] = 1001;
  pane    = Open(1.0f, many);
  uint32_t rows = 0;
  const FrameId list = List(pane);
  for (FrameId row = FrameGetRelative(list, FRAME_REL_CHILD_FIRST, 0); row;
       row         = FrameGetRelative(list, FRAME_REL_CHILD_NEXT, row))
    ++rows;
  EXPECT_EQ(rows, 127u);  // the odd indices of the first 256 but the repeat
}


// ---- the item entry ----

TEST_F(VendorTest, ItemEntryMessagesAndRefreshes) {
  g_items[101] = {{0, 1, 0, 0, 7, 0, 0}, 1};
  g_items[102] = {{0, 1, 0, 0, 8, 0, 0}, 1};
  const uint32_t id     = 101;
  FrameId        detail = FrameCreate(owner, 0x1000, 4, VnItemProc, (uintptr_t)&id, nullptr);
  FrameId        row    = FrameCreate(owner, 0, 5, VnItemProc, (uintptr_t)&id, nullptr);
  ASSERT_TRUE(detail && row);
  // The detail has a description view, a row none; a row has a tooltip.
  EXPECT_TRUE(FrameGetChild(detail, 2));
  EXPECT_FALSE(FrameGetChild(row, 2));
  EXPECT_TRUE(FrameHasTip(row));
  EXPECT_FALSE(FrameHasTip(detail));
  auto name = [](FrameId entry) {
    CArray<wchar_t> coded;
    FrameSendMessage(FrameGetChild(entry, 3), CTL_TEXTML_MSG_GET_CODED_TEXT, nullptr, &coded);
    return coded.Count() ? std::wstring(coded.Ptr()) : std::wstring();
  };
  EXPECT_EQ(name(row), ItemName(101, 7));
  EXPECT_EQ(VnItemGetItemId(row), 101u);
  EXPECT_EQ(VnItemGetItemInfo(row), 101u);
  // Setting another item renames; forgetting answers 0 but keeps the look.
  const uint32_t other = 102;
  FrameSendMessage(row, VN_ITEM_MSG_SET_ITEM, (void*)&other, nullptr);
  EXPECT_EQ(name(row), ItemName(102, 8));
  FrameSendMessage(row, VN_ITEM_MSG_FORGET, nullptr, nullptr);
  EXPECT_EQ(VnItemGetItemId(row), 0u);
  EXPECT_EQ(VnItemGetItemInfo(row), 0u);
  EXPECT_EQ(name(row), ItemName(102, 8));
  // A press selects, a double press also activates.
  Notes().clear();
  FrameMouseMsg press = {0, 0, 1, 1, 1, 1, 0};
  Send(detail, FRAME_MSG_MOUSE_DOWN, &press);
  press.doubleClick = 1;
  Send(detail, FRAME_MSG_MOUSE_DOWN, &press);
  press.button = 1;
  Send(detail, FRAME_MSG_MOUSE_DOWN, &press);
  std::vector<uint32_t> ids;
  for (const CtlNote& n : Notes())
    ids.push_back(n.notifyId);
  EXPECT_EQ(ids, (std::vector<uint32_t>{VN_ITEM_NOTIFY_SELECT, VN_ITEM_NOTIFY_SELECT, VN_ITEM_NOTIFY_ACTIVATE}));
  // The item changed (the double's name carries the value): another item's
  // change leaves the entry, its own renames it.
  EXPECT_EQ(name(detail), ItemName(101, 7));
  g_items[101].data.value     = 9;
  const uint32_t changedOther = 102;
  FrameBroadcastMessage(UI_MSG_ITEM_CHANGED, (void*)&changedOther, nullptr);
  EXPECT_EQ(name(detail), ItemName(101, 7));
  const uint32_t changed = 101;
  FrameBroadcastMessage(UI_MSG_ITEM_CHANGED, (void*)&changed, nullptr);
  EXPECT_EQ(name(detail), ItemName(101, 9));

  // Placed in the upper half of the screen the tooltip takes 3 and 12, in
  // the lower half 5 and 10.
  FramePoint screen;
  FrameGetScreenSize(&screen);
  FrameSetRectOrigin(row, FramePoint{10, screen.y - 60}, FramePoint{200, 40});
  FrameLayoutPass();
  EXPECT_EQ(g_tipSides[row], (std::pair<uint32_t, uint32_t>{3, 12}));
  FrameSetRectOrigin(row, FramePoint{10, 20}, FramePoint{200, 40});
  FrameLayoutPass();
  EXPECT_EQ(g_tipSides[row], (std::pair<uint32_t, uint32_t>{5, 10}));
}

// ---- the sell pane and the player's inventory ----

class VendorSellTest : public VendorTest {
 protected:
  void SetUp() override {
    VendorTest::SetUp();
    g_items[201] = {{0, 1, 0, 0, 10, 0x80000, 0}, 40};
    g_items[202] = {{0, 1, 0, 0, 0, 0, 0}, 1};  // fetches nothing
    g_items[203] = {{0, 6, 0, 0, 5, 0, 0}, 1};  // type 6: never listed
    g_items[204] = {{0, 1, 0, 0, 8, 0, 0}, 1};
    g_items[205] = {{0, 1, 0, 0, 9, 0, 0}, 1};
    g_items[205].equipSlot = 0;
    g_items[206] = {{0, 1, 0, 0, 9, 0, 0}, 1};
    g_items[206].setMask = 1;
    g_items[207] = {{0, 1, 0, 0, 9, 0, 0}, 1};
    g_items[207].customized = 1;
    g_items[208] = {{0, 1, 0, 0, 9, 0x10, 0}, 1};
    g_bags[0]  = {600, {201, 202, 203, 206, 207, 208}};
    g_bags[1]  = {601, {}};
    g_bags[2]  = {602, {204}};
    g_worn[0]  = 205;
    g_prefs    = {{61, 1}, {62, 1}, {63, 0}, {64, 1}, {79, 1}};
  }
  FrameId Open() {
    record = {CHAR_TRANSACTION_SELL, 9, 0, 1};
    window = Window();
    Add(window, &record);
    return Page(window, 0);
  }
  static FrameId Inventory(FrameId pane) { return FrameGetChild(pane, 3); }
  static FrameId Detail(FrameId pane) { return FrameGetChild(pane, 2); }
  static FrameId SellButton(FrameId pane) { return FrameGetChild(pane, 1); }
  static FrameId BagButton(FrameId pane, int32_t group) { return FrameGetChild(FrameGetChild(Inventory(pane), 0), group); }
  static FrameId PageList(FrameId pane) {
    FrameId page = 0;
    FrameSendMessage(FrameGetChild(Inventory(pane), 2), CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
    return page;
  }
  static FrameId Entry(FrameId pane, int32_t group, uint32_t item) {
    FrameId sub = FrameGetChild(PageList(pane), group == 21 ? 7 : group + 8);
    return FrameGetChild(sub, (int32_t)item);
  }
  static uint32_t Selected(FrameId pane) { return VnItemGetItemId(Detail(pane)); }
  static bool Checked(FrameId button) {
    uint32_t c = 0;
    FrameSendMessage(button, CTL_BTN_MSG_GET_CHECKED, nullptr, &c);
    return c != 0;
  }
  static void Click(FrameId button) {
    Press(button);
    Release(button, true);
  }
  static void Broadcast(uint32_t msg, std::vector<uint32_t> words) { FrameBroadcastMessage(msg, words.data(), nullptr); }
  VendorServiceDesc record = {};
  FrameId           window = 0;
};

TEST_F(VendorSellTest, GroupsHeadersButtonsAndTheFirstSelection) {
  FrameId pane = Open();
  ASSERT_TRUE(Inventory(pane));
  // The equipped group starts hidden (bag selection style 0): the first
  // shown item of the backpack is selected, its whole stack offered.
  EXPECT_EQ(Selected(pane), 201u);
  EXPECT_TRUE(FrameIsShown(Detail(pane)));
  EXPECT_EQ(VnQuantityGetValue(FrameGetChild(Detail(pane), 6)), 40u);
  EXPECT_EQ(FrameGetUserData(FrameGetChild(Detail(pane), 4)), 400u);
  EXPECT_TRUE(FrameIsEnabled(SellButton(pane)));
  // Type 6 is never listed; an equipped item is not found by message 70.
  FrameId entry = 0;
  FrameSendMessage(Inventory(pane), 70, (void*)(uintptr_t)203, &entry);
  EXPECT_FALSE(entry);
  FrameSendMessage(Inventory(pane), 70, (void*)(uintptr_t)201, &entry);
  EXPECT_EQ(entry, Entry(pane, 0, 201));
  FrameSendMessage(Inventory(pane), 70, (void*)(uintptr_t)205, &entry);
  EXPECT_FALSE(entry);
  EXPECT_TRUE(Entry(pane, 21, 205));
  // The buttons: the equipped group unchecked, bags by their preferences,
  // slots without a bag disabled.
  const struct {
    int32_t group;
    bool    enabled, checked;
  } buttons[] = {{21, true, false}, {0, true, true}, {1, true, true}, {2, true, false}, {3, false, false}, {4, false, false}};
  for (const auto& b : buttons) {
    EXPECT_EQ(FrameIsEnabled(BagButton(pane, b.group)), b.enabled) << b.group;
    EXPECT_EQ(Checked(BagButton(pane, b.group)), b.checked) << b.group;
  }
  // An empty shown bag's header: text 1041 around the bag's name.
  CArray<wchar_t> coded;
  CtlTextGetCodedText(FrameGetChild(PageList(pane), 2), &coded);
  const std::wstring name = ItemCliComposeName(601, 2, 0);
  EXPECT_EQ(std::wstring(coded.Ptr()), std::wstring(TextEncodeF(1041, TEXT_PARAM_SEG1, name.c_str(), 0)));
  CtlTextGetCodedText(FrameGetChild(PageList(pane), 1), &coded);
  EXPECT_EQ(std::wstring(coded.Ptr()), std::wstring(ItemCliComposeName(600, 2, 0)));
  // A list entry shows the stack's size and its whole price.
  EXPECT_EQ(FrameGetUserData(FrameGetChild(Entry(pane, 0, 201), 4)), 400u);
  EXPECT_TRUE(FrameIsShown(FrameGetChild(Entry(pane, 0, 201), 5)));
  EXPECT_FALSE(FrameIsShown(FrameGetChild(Entry(pane, 2, 204), 5)));
}

// A bag button: its group's image, and the hover glow over it only while
// the mouse is over it.
TEST_F(VendorTest, BagButtonGlowsWhileHovered) {
  const FrameId bag = FrameCreate(owner, CTL_BTN_STYLE_CHECK | CTL_BTN_STYLE_PUSH_LIKE, 1, VnBagButtonProc, 0, nullptr);
  FrameSendMessage(bag, VN_BAG_BUTTON_MSG_SET_GROUP, (void*)(intptr_t)1, nullptr);
  FrameSetRectOrigin(bag, FramePoint{10, 10}, FramePoint{32, 32});
  Step();
  EXPECT_EQ(UiArts(bag, 4), std::vector<uint32_t>{116978});
  EXPECT_TRUE(UiArts(bag, 5).empty());
  FrameGetRecord(bag)->state |= FRAME_STATE_MOUSE_OVER;
  FrameInvalidate(bag);
  Step();
  EXPECT_EQ(UiArts(bag, 5), std::vector<uint32_t>{134700});
  FrameGetRecord(bag)->state &= ~FRAME_STATE_MOUSE_OVER;
  FrameInvalidate(bag);
  Step();
  EXPECT_TRUE(UiArts(bag, 5).empty());
}

TEST_F(VendorSellTest, SellPartOfAStack) {
  FrameId pane = Open();
  FrameSendMessage(FrameGetChild(Detail(pane), 6), VN_QUANTITY_MSG_SET_VALUE, (void*)(uintptr_t)15, nullptr);
  FrameNotify(FrameGetChild(Detail(pane), 6), VN_QUANTITY_NOTIFY_CHANGED, 15, nullptr);
  EXPECT_EQ(FrameGetUserData(FrameGetChild(Detail(pane), 4)), 150u);
  Click(SellButton(pane));
  ASSERT_EQ(g_transacts.size(), 1u);
  const Transact& t = g_transacts[0];
  EXPECT_EQ(t.kind, 11u);
  EXPECT_EQ(t.giveGold, 0u);
  EXPECT_EQ(t.giveCount, 1u);
  EXPECT_EQ(t.giveItem, 201u);
  EXPECT_EQ(t.giveQuantity, 15u);
  EXPECT_EQ(t.recvGold, 150u);
  EXPECT_EQ(t.recvCount, 0u);
  // Refused: the text in child 5; a buy result is not the sell pane's.
  const uint32_t buy[2] = {CHAR_TRANSACTION_BUY, 2};
  FrameBroadcastMessage(VENDOR_UI_REFUSED, (void*)buy, nullptr);
  EXPECT_TRUE(g_errors.empty());
  const uint32_t refused[2] = {CHAR_TRANSACTION_SELL, 13};
  FrameBroadcastMessage(VENDOR_UI_REFUSED, (void*)refused, nullptr);
  ASSERT_EQ(g_errors.size(), 1u);
  EXPECT_EQ(g_errors[0].code, 5);
  EXPECT_EQ(g_errors[0].coded, CodedId(1084));
  // Selecting the item of price 0: Sell goes off.
  FrameNotify(Entry(pane, 0, 202), VN_ITEM_NOTIFY_SELECT, 0, nullptr);
  EXPECT_EQ(Selected(pane), 202u);
  EXPECT_FALSE(FrameIsEnabled(SellButton(pane)));
  // Activating the selected item presses Sell: nothing for price 0.
  FrameNotify(Entry(pane, 0, 202), VN_ITEM_NOTIFY_ACTIVATE, 0, nullptr);
  EXPECT_EQ(g_transacts.size(), 1u);
  FrameNotify(Entry(pane, 2, 204), VN_ITEM_NOTIFY_SELECT, 0, nullptr);  // bag 2 is hidden, but its entry exists
  FrameNotify(Entry(pane, 0, 201), VN_ITEM_NOTIFY_ACTIVATE, 0, nullptr);
  EXPECT_EQ(g_transacts.size(), 1u);  // not the selected item
}

TEST_F(VendorSellTest, ReselectionAsTheInventoryChanges) {
  FrameId pane = Open();
  ASSERT_EQ(Selected(pane), 201u);
  // The selected item leaves: the next of its group.
  Broadcast(UI_MSG_ITEM_REMOVED, {kPlayer, 201, 0, 0});
  EXPECT_EQ(Selected(pane), 202u);
  EXPECT_FALSE(Entry(pane, 0, 201));
  // The last of the group leaves: the one before it.
  FrameNotify(Entry(pane, 0, 208), VN_ITEM_NOTIFY_SELECT, 0, nullptr);
  Broadcast(UI_MSG_ITEM_REMOVED, {kPlayer, 208, 0, 0});
  EXPECT_EQ(Selected(pane), 207u);
  // Another agent's items are not the player's.
  Broadcast(UI_MSG_ITEM_REMOVED, {kPlayer + 1, 207, 0, 0});
  EXPECT_EQ(Selected(pane), 207u);
  // Unchecking the backpack: no other group shows anything: cleared.
  Click(BagButton(pane, 0));
  EXPECT_EQ(g_prefs[61], 0u);
  EXPECT_EQ(Selected(pane), 0u);
  EXPECT_FALSE(FrameIsShown(Detail(pane)));
  EXPECT_FALSE(FrameIsEnabled(SellButton(pane)));
  // A bag added to slot 2 checks its button, though it was unchecked: its
  // item is selected.
  Broadcast(UI_MSG_ITEM_BAG_ADDED, {kPlayer, 2, 602});
  EXPECT_TRUE(Checked(BagButton(pane, 2)));
  EXPECT_EQ(Selected(pane), 204u);
  // Removed from slot 2: the button disabled, the group gone, the
  // selection with it.
  Broadcast(UI_MSG_ITEM_BAG_REMOVED, {kPlayer, 2});
  EXPECT_FALSE(FrameIsEnabled(BagButton(pane, 2)));
  EXPECT_FALSE(Checked(BagButton(pane, 2)));
  EXPECT_EQ(Selected(pane), 0u);
  // Showing the equipped group selects its item; an item added to a shown
  // bag while something is selected leaves the selection.
  Click(BagButton(pane, 21));
  EXPECT_EQ(Selected(pane), 205u);
  Broadcast(UI_MSG_ITEM_ADDED, {kPlayer, 204, 1, 0});
  EXPECT_TRUE(Entry(pane, 1, 204));
  EXPECT_EQ(Selected(pane), 205u);
  // Type 6 added to a bag is not listed.
  Broadcast(UI_MSG_ITEM_ADDED, {kPlayer, 203, 1, 1});
  EXPECT_FALSE(Entry(pane, 1, 203));
}

TEST_F(VendorSellTest, ConfirmationForWornSetCustomizedAndFlaggedItems) {
  const struct {
    int32_t  group;
    uint32_t item;
  } cases[] = {{21, 205}, {0, 206}, {0, 207}, {0, 208}};
  for (const auto& c : cases) {
    g_transacts.clear();
    FrameId pane = Open();
    Click(BagButton(pane, 21));
    FrameNotify(Entry(pane, c.group, c.item), VN_ITEM_NOTIFY_SELECT, 0, nullptr);
    ASSERT_EQ(Selected(pane), c.item);
    Click(SellButton(pane));
    EXPECT_TRUE(g_transacts.empty()) << c.item;
    ASSERT_TRUE(FrameGetChild(pane, 6)) << c.item;
    // A selection change closes the question.
    FrameNotify(Entry(pane, 0, 201), VN_ITEM_NOTIFY_SELECT, 0, nullptr);
    EXPECT_FALSE(FrameGetChild(pane, 6)) << c.item;
    FrameNotify(Entry(pane, c.group, c.item), VN_ITEM_NOTIFY_SELECT, 0, nullptr);
    Click(SellButton(pane));
    FrameId dlg = FrameGetChild(pane, 6);
    ASSERT_TRUE(dlg);
    FrameNotify(dlg, 11, 0, nullptr);  // yes
    ASSERT_EQ(g_transacts.size(), 1u) << c.item;
    EXPECT_EQ(g_transacts[0].giveItem, c.item);
    FrameDestroy(window);
  }
}

}  // namespace
