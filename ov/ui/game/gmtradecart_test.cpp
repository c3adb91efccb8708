// The trade cart on the frame system over the recording graphics back end,
// with the item client's items as doubles: the partner's items, the
// player's drops (refusals, a stack asking for a count), removals with the
// slots moving down and the summary renamed, a frozen cart, the trade
// window's messages, items leaving the inventory, drags out and double
// clicks, the dragged item's cursor; and the faults: a partner's stack taken whole, a split answered
// after the cart was disabled, counts beyond a stack.
#include <map>
#include <string>
#include <vector>

#include "base/rtl/array.h"
#include "base/rtl/exe/file.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"
#include "engine/text/text.h"
#include "ov/item/itemcli.h"
#include "ov/ui/controls/uictltest.h"
#include "ov/ui/game/controls/gmctl.h"
#include "ov/ui/game/game.h"
#include "ov/ui/game/gmitemhelpers.h"
#include "ov/ui/game/gmtradecart.h"

namespace {
struct ItemRow {
  uint32_t    quantity;
  uint32_t    bagSlot;   // ITEM_BAG_SLOTS: in no bag
  uint32_t    dataFlags;
  uint32_t    ownBag;    // the bag slot the item forms, ITEM_BAG_SLOTS: none
  bool        flag4;
  ItemCliData data;
};
std::map<uint32_t, ItemRow> g_items;
}  // namespace

bool               ItemCliValidate(uint32_t item) { return g_items.count(item) != 0; }
uint32_t           ItemCliGetQuantity(uint32_t item) { return g_items.count(item) ? g_items[item].quantity : 0; }
uint32_t           ItemCliGetItemBagSlot(uint32_t item) { return g_items.count(item) ? g_items[item].bagSlot : ITEM_BAG_SLOTS; }
bool               ItemCliIsBasicBagSlot(uint32_t bagSlot) { return bagSlot <= 4; }
bool               ItemCliItemHasFlag4(uint32_t item) { return g_items.count(item) && g_items[item].flag4; }
const ItemCliData* ItemCliGetData(uint32_t item) {
  if (!g_items.count(item))
    return nullptr;
  ItemRow& row   = g_items[item];
  row.data.flags = row.dataFlags;
  return &row.data;
}
void ItemCliGetOwnedBagInfo(uint32_t item, uint32_t* outBagSlot, uint32_t* outCount) {
  *outBagSlot = g_items.count(item) ? g_items[item].ownBag : ITEM_BAG_SLOTS;
  *outCount   = 0;
}
// Names: "Item N" as a literal.
void ItemCliGetNameEx(uint32_t item, uint32_t, uint32_t, uint32_t, const wchar_t** outName, const wchar_t** outDescription) {
  static wchar_t name[32];
  swprintf(name, 32, L"Item %u", item);
  *outName        = TextEncodeF(7, TEXT_PARAM_STR1, name, 0);
  *outDescription = nullptr;
}

namespace {

// Engine messages (below FRAME_MSG_EX) go through the frame system's own
// dispatch, as the mouse and drag code sends them.
void Send(FrameId frame, uint32_t msg, void* data) { IFrame::Send(IFrame::Get(frame), msg, data, nullptr); }

struct Heard {
  uint32_t notifyId, item, count;
  bool     operator==(const Heard& o) const { return notifyId == o.notifyId && item == o.item && count == o.count; }
};
std::vector<Heard> g_heard;

int WindowProc(const FrameMsgHdr* hdr, void* data, void*) {
  if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
    const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
    if ((n->notifyId == TRADE_CART_NOTIFY_ADDED || n->notifyId == TRADE_CART_NOTIFY_REMOVED) && n->data) {
      const uint32_t* w = static_cast<const uint32_t*>(n->data);
      g_heard.push_back({n->notifyId, w[0], w[1]});
    }
  }
  return 0;
}

enum : uint32_t { ADDED = TRADE_CART_NOTIFY_ADDED, REMOVED = TRADE_CART_NOTIFY_REMOVED };

class GmTradeCartTest : public UiCtlEventFixture {
 protected:
  void SetUp() override {
    UiCtlEventFixture::SetUp();
    // Items 1..9 of one piece and 20 (a stack of 5) in the basic bags; 30 in
    // storage; 31 not tradeable; 32 a bag of its own; 40 the partner's stack.
    g_items.clear();
    for (uint32_t i = 1; i <= 9; ++i)
      g_items[i] = {1, 1, 0, ITEM_BAG_SLOTS, false, {}};
    g_items[20] = {5, 2, 0, ITEM_BAG_SLOTS, false, {}};
    g_items[30] = {1, 8, 0, ITEM_BAG_SLOTS, false, {}};
    g_items[31] = {1, 1, 0x100, ITEM_BAG_SLOTS, false, {}};
    g_items[32] = {1, 1, 0, 3, false, {}};
    g_items[40] = {12, ITEM_BAG_SLOTS, 0, ITEM_BAG_SLOTS, false, {}};
    g_items[41] = {300, ITEM_BAG_SLOTS, 0, ITEM_BAG_SLOTS, false, {}};
    g_heard.clear();
    window = FrameCreate(0, 0, 0, WindowProc, 0, nullptr);
    FrameSetRectOrigin(window, FramePoint{0, 0}, FramePoint{800, 600});
    cart = FrameCreate(window, 0, 3, GmTradeCartProc, 0, nullptr);
    ASSERT_TRUE(cart);
    FrameSetRectOrigin(cart, FramePoint{10, 10}, FramePoint{400, 120});
  }
  FrameId Slot(uint32_t i) const {
    FrameId slot = 0;
    FrameSendMessage(FrameGetChild(cart, TRADE_CART_CHILD_SLOTS), CTL_FRAMELIST_MSG_GET_ITEM, (void*)(uintptr_t)i,
                     &slot);
    return slot;
  }
  // The items and counts the slots show, up to the first empty one.
  std::vector<std::pair<uint32_t, uint32_t>> Shown() const {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (uint32_t i = 0; i < TRADE_CART_SLOTS; ++i) {
      uint32_t item = 0, count = 0;
      FrameSendMessage(Slot(i), GM_ITEM_IMAGE_MSG_GET_ITEM, nullptr, &item);
      if (!item)
        break;
      FrameSendMessage(Slot(i), GM_ITEM_IMAGE_MSG_GET_COUNT, nullptr, &count);
      out.push_back({item, count});
    }
    return out;
  }
  std::wstring Summary() const {
    CArray<wchar_t> coded;
    FrameSendMessage(FrameGetChild(cart, TRADE_CART_CHILD_SUMMARY), CTL_TEXTML_MSG_GET_CODED_TEXT, nullptr, &coded);
    return coded.Count() ? std::wstring(coded.Ptr()) : std::wstring();
  }
  // The summary the rule gives: "Item N" names, text 75295 around a single
  // item's, text 8 with ". " between them.
  static std::wstring Expected(const std::vector<std::pair<uint32_t, uint32_t>>& items) {
    CArray<wchar_t> coded;
    TextEncodeTo(&coded, 1);
    for (size_t i = 0; i < items.size(); ++i) {
      if (i)
        TextAppendToF(&coded, 8, TEXT_PARAM_STR1, L". ", 0);
      wchar_t name[32];
      swprintf(name, 32, L"Item %u", items[i].first);
      const std::wstring literal = TextEncodeF(7, TEXT_PARAM_STR1, name, 0);
      if (items[i].second == 1)
        TextAppendToF(&coded, 75295, TEXT_PARAM_SEG1, literal.c_str(), 0);
      else
        TextAppendCodedTo(&coded, literal.c_str());
    }
    return coded.Ptr();
  }
  void Partner(uint32_t item, uint32_t count) {
    const uint32_t w[2] = {item, count};
    FrameSendMessage(cart, TRADE_CART_MSG_ADD, (void*)w, nullptr);
  }
  // A drag of an inventory item (kind 5) or a bag (6) over a slot; the answer.
  uint32_t Over(uint32_t slot, uint32_t item, uint32_t kind = 5) {
    uint32_t     answer = 0;
    FrameDragMsg msg    = {0, 0, kind, &item, (uintptr_t)&answer, 0, 0};
    Send(Slot(slot), FRAME_MSG_DRAG_OVER, &msg);
    return answer;
  }
  void Drop(uint32_t slot, uint32_t item, uint32_t kind = 5) {
    uint32_t answer = 0;
    FrameDragMsg msg = {0, 0, kind, &item, (uintptr_t)&answer, 0, 0};
    Send(Slot(slot), FRAME_MSG_DROP, &msg);
  }
  void DoubleClick(uint32_t slot) {
    FrameMouseMsg m = {0, 1, 5, 5, 1, 1, 0};
    Send(Slot(slot), FRAME_MSG_MOUSE_DOWN, &m);
  }
  void Set(uint32_t msg, bool on) { FrameSendMessage(cart, msg, (void*)(uintptr_t)(on ? 1 : 0), nullptr); }
  FrameId Split() const { return FrameGetChild(cart, TRADE_CART_CHILD_SPLIT); }
  void    ConfirmSplit(const wchar_t* count) {
    FrameId edit = FrameGetChild(Split(), 1);
    FrameSendMessage(edit, CTL_EDIT_MSG_SET_TEXT, (void*)count, nullptr);
    FrameNotify(edit, CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
    FrameNotify(FrameGetChild(Split(), 3), CTL_BTN_NOTIFY_CLICK, 0, nullptr);
  }

  FrameId window = 0, cart = 0;
};

using Items = std::vector<std::pair<uint32_t, uint32_t>>;
using HeardList = std::vector<Heard>;

TEST_F(GmTradeCartTest, PartnerItemsAndTheEighthRefused) {
  EXPECT_EQ(Summary(), Expected({}));
  // The partner's stack with no count is taken whole: no split dialog over
  // an item that is not the player's.
  Partner(40, 0);
  EXPECT_FALSE(Split());
  Partner(1, 0);
  EXPECT_EQ(Shown(), (Items{{40, 12}, {1, 1}}));
  EXPECT_EQ(Summary(), Expected({{40, 12}, {1, 1}}));
  // Counts beyond a stack and unknown items are refused.
  Partner(41, 0);
  Partner(2, 300);
  Partner(99, 0);
  for (uint32_t i = 2; i <= 7; ++i)
    Partner(i, 1);
  EXPECT_EQ(Shown().size(), 7u);
  EXPECT_EQ(Shown().back(), (std::pair<uint32_t, uint32_t>{6, 1}));
  EXPECT_TRUE(g_heard.empty());  // the partner's items are not announced
}

TEST_F(GmTradeCartTest, DropsOntoASlot) {
  const struct {
    uint32_t item, kind, answer;
  } cases[] = {
      {1, 5, 3},  {1, 6, 3},   {1, 4, 0},  // inventory and bag drags only
      {30, 5, 0},                          // outside the basic bags
      {31, 5, 0},                          // data flag 0x100
      {32, 6, 0},  {32, 5, 3},             // forms a bag of its own: not as a bag
      {99, 5, 0},                          // unknown
  };
  for (const auto& c : cases)
    EXPECT_EQ(Over(0, c.item, c.kind), c.answer) << c.item << " kind " << c.kind;

  Drop(0, 1);
  EXPECT_EQ(Shown(), (Items{{1, 1}}));
  EXPECT_EQ(g_heard, (HeardList{{ADDED, 1, 1}}));
  EXPECT_EQ(Over(1, 1), 0u);  // already in the cart
  Drop(1, 1);
  Drop(1, 31);
  EXPECT_EQ(Shown(), (Items{{1, 1}}));
  EXPECT_EQ(g_heard.size(), 1u);

  // Disabled: nothing is taken.
  Set(TRADE_CART_MSG_DISABLE, true);
  EXPECT_EQ(Over(1, 2), 0u);
  Drop(1, 2);
  DoubleClick(0);
  EXPECT_EQ(Shown(), (Items{{1, 1}}));
  Set(TRADE_CART_MSG_DISABLE, false);
  EXPECT_EQ(Over(1, 2), 3u);
}

TEST_F(GmTradeCartTest, AStackAsksForACount) {
  Drop(0, 20);
  ASSERT_TRUE(Split());
  EXPECT_TRUE(Shown().empty());
  ConfirmSplit(L"2");
  EXPECT_FALSE(Split());
  EXPECT_EQ(Shown(), (Items{{20, 2}}));
  EXPECT_EQ(g_heard, (HeardList{{ADDED, 20, 2}}));
  EXPECT_EQ(Summary(), Expected({{20, 2}}));

  // The trade window disables the cart under the open dialog: the answer is
  // refused and the dialog closes.
  FrameSendMessage(cart, TRADE_CART_MSG_REMOVE_ALL, nullptr, nullptr);
  g_heard.clear();
  Drop(0, 20);
  ASSERT_TRUE(Split());
  Set(TRADE_CART_MSG_DISABLE, true);
  ConfirmSplit(L"3");
  EXPECT_FALSE(Split());
  EXPECT_TRUE(Shown().empty());
  EXPECT_TRUE(g_heard.empty());

  // The stack shrinks under the dialog: refused.
  Set(TRADE_CART_MSG_DISABLE, false);
  Drop(0, 20);
  ASSERT_TRUE(Split());
  g_items[20].quantity = 2;
  ConfirmSplit(L"4");
  EXPECT_FALSE(Split());
  EXPECT_TRUE(Shown().empty());
  EXPECT_TRUE(g_heard.empty());
}

TEST_F(GmTradeCartTest, RemovalsMoveTheFollowingDown) {
  for (uint32_t i = 1; i <= 4; ++i)
    Drop(0, i);
  g_heard.clear();
  // Double-clicking the second item.
  DoubleClick(1);
  EXPECT_EQ(Shown(), (Items{{1, 1}, {3, 1}, {4, 1}}));
  EXPECT_EQ(Summary(), Expected({{1, 1}, {3, 1}, {4, 1}}));
  EXPECT_EQ(g_heard, (HeardList{{REMOVED, 2, 1}}));

  // Dragged out and taken by the target (answer 5); a refused drag keeps it.
  FrameDragMsg end = {0, 0, TRADE_CART_DRAG_ITEM, nullptr, 0, 0, 0};
  Send(Slot(0), FRAME_MSG_DRAG_END, &end);
  EXPECT_EQ(Shown().size(), 3u);
  end.result = TRADE_CART_DROP_TAKEN;
  Send(Slot(0), FRAME_MSG_DRAG_END, &end);
  EXPECT_EQ(Shown(), (Items{{3, 1}, {4, 1}}));

  // An item leaving its bag, and an item the server flags 0x4.
  Drop(2, 5);
  uint32_t removed[4] = {20, 3, 1, 0};
  FrameBroadcastMessage(UI_MSG_ITEM_REMOVED, removed, nullptr);
  EXPECT_EQ(Shown(), (Items{{4, 1}, {5, 1}}));
  g_items[4].flag4   = true;
  uint32_t changed[1] = {4};
  FrameBroadcastMessage(UI_MSG_ITEM_CHANGED, changed, nullptr);
  EXPECT_EQ(Shown(), (Items{{5, 1}}));
  g_items[5].quantity = 1;
  uint32_t other[1]   = {5};
  FrameBroadcastMessage(UI_MSG_ITEM_CHANGED, other, nullptr);  // redrawn only
  EXPECT_EQ(Shown(), (Items{{5, 1}}));
  EXPECT_EQ(g_heard, (HeardList{{REMOVED, 2, 1}, {REMOVED, 1, 1}, {ADDED, 5, 1}, {REMOVED, 3, 1}, {REMOVED, 4, 1}}));
}

// A target outside the cart that takes the cart's items (answer 5).
int TakerProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_DRAG_OVER) {
    const FrameDragMsg* d = static_cast<const FrameDragMsg*>(data);
    if (d->result)
      *reinterpret_cast<uint32_t*>(d->result) = d->userValue == TRADE_CART_DRAG_ITEM ? (uint32_t)TRADE_CART_DROP_TAKEN : 0u;
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

// What a frame's cursor shows: the image last copied whole into it and an
// image last blended over that (0: none), as texture serials; {0, 0}
// without a cursor of its own.
std::pair<unsigned, unsigned> CursorOf(FrameId frame) {
  const IFrame::CursorArt* art = FrameGetRecord(frame)->cursor;
  if (!art)
    return {0, 0};
  const GrDouble::TextureInfo& t = GrDouble::Texture(art->texture);
  std::pair<unsigned, unsigned> shown = {t.copyOf, 0};
  for (const GrDouble::BlitInfo& b : t.blits)
    shown = b.flags ? std::pair<unsigned, unsigned>{shown.first, b.source} : std::pair<unsigned, unsigned>{b.source, 0};
  return shown;
}

TEST_F(GmTradeCartTest, ADraggedItemsCursor) {
  // The serials of the drop cursor's art, the refusal overlay's and the
  // normal cursor, as a frame of the test's own takes them.
  const FrameId probe = FrameCreate(window, 0, 9, WindowProc, 0, nullptr);
  auto          serial = [&](uint32_t art) {
    wchar_t name[3];
    FileIdToName(art, name);
    FrameClearCursor(probe);
    FrameSetCursorArt(probe, name, FrameHotSpot{0, 0});
    return CursorOf(probe).first;
  };
  const unsigned drop = serial(0x01002472), refused = serial(0x010160DB);
  FrameClearCursor(probe);
  FrameSetCursor(probe, FRAME_CURSOR_ARROW);
  const unsigned normal = CursorOf(probe).first;
  ASSERT_TRUE(drop && refused && normal);

  Drop(0, 1);
  Drop(0, 2);
  g_heard.clear();
  const FrameId taker = FrameCreate(window, 0, 8, TakerProc, 0, nullptr);
  FrameSetMouseFlags(taker, FRAME_MOUSE_DROP, 0);
  FrameSetRectOrigin(taker, FramePoint{500, 300}, FramePoint{100, 100});
  FrameLayoutPass();
  auto middle = [](FrameId f) {
    MathRect r;
    FrameGetRect(&r, f);
    return FramePoint{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
  };
  const FramePoint from = middle(Slot(0)), other = middle(Slot(1)), out = middle(taker);

  // Pressed on the first slot and dragged over the other slot (which takes
  // no cart items): the normal cursor with the overlay.
  auto dragOut = [&] {
    MoveTo(from.x, from.y);
    PressAt(from.x, from.y);
    MoveTo(from.x + 5, from.y);
    MoveTo(other.x, other.y);
  };
  // Over the taker: the drop cursor.
  dragOut();
  EXPECT_EQ(CursorOf(Slot(0)), (std::pair<unsigned, unsigned>{normal, refused}));
  MoveTo(out.x, out.y);
  EXPECT_EQ(CursorOf(Slot(0)), (std::pair<unsigned, unsigned>{drop, 0u}));
  MoveTo(other.x, other.y);
  EXPECT_EQ(CursorOf(Slot(0)), (std::pair<unsigned, unsigned>{normal, refused}));
  // Released over the taker: the item leaves, the slot's cursor goes.
  MoveTo(out.x, out.y);
  ReleaseAt(out.x, out.y);
  EXPECT_EQ(CursorOf(Slot(0)), (std::pair<unsigned, unsigned>{0u, 0u}));
  EXPECT_EQ(Shown(), (Items{{2, 1}}));
  EXPECT_EQ(g_heard, (HeardList{{REMOVED, 1, 1}}));

  // Released over nothing that takes it: the item stays, the cursor goes.
  dragOut();
  EXPECT_EQ(CursorOf(Slot(0)), (std::pair<unsigned, unsigned>{normal, refused}));
  ReleaseAt(other.x, other.y);
  EXPECT_EQ(CursorOf(Slot(0)), (std::pair<unsigned, unsigned>{0u, 0u}));
  EXPECT_EQ(Shown(), (Items{{2, 1}}));
  // A slot that never dragged sets no cursor.
  EXPECT_EQ(CursorOf(Slot(1)), (std::pair<unsigned, unsigned>{0u, 0u}));
}

TEST_F(GmTradeCartTest, TheTradeWindowsMessages) {
  for (uint32_t i = 1; i <= 3; ++i)
    Drop(0, i);
  g_heard.clear();
  // Frozen: nothing leaves.
  Set(TRADE_CART_MSG_FREEZE, true);
  FrameSendMessage(cart, TRADE_CART_MSG_REMOVE_ALL, nullptr, nullptr);
  FrameSendMessage(cart, TRADE_CART_MSG_TAKE_LAST, nullptr, nullptr);
  DoubleClick(0);
  EXPECT_EQ(Shown().size(), 3u);
  EXPECT_TRUE(g_heard.empty());
  Set(TRADE_CART_MSG_FREEZE, false);
  // The last taken back without a word; then all, the last first.
  FrameSendMessage(cart, TRADE_CART_MSG_TAKE_LAST, nullptr, nullptr);
  EXPECT_EQ(Shown(), (Items{{1, 1}, {2, 1}}));
  EXPECT_TRUE(g_heard.empty());
  FrameSendMessage(cart, TRADE_CART_MSG_REMOVE_ALL, nullptr, nullptr);
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(g_heard, (HeardList{{REMOVED, 2, 1}, {REMOVED, 1, 1}}));
  EXPECT_EQ(Summary(), Expected({}));
}

TEST_F(GmTradeCartTest, CreatedDisabledAndMeasured) {
  FrameId disabled = FrameCreate(window, TRADE_CART_STYLE_DISABLED, 4, GmTradeCartProc, 0, nullptr);
  FrameId slot     = 0;
  FrameSendMessage(FrameGetChild(disabled, TRADE_CART_CHILD_SLOTS), CTL_FRAMELIST_MSG_GET_ITEM, (void*)(uintptr_t)0,
                   &slot);
  uint32_t     item = 1, answer = 0;
  FrameDragMsg msg  = {0, 0, 5, &item, (uintptr_t)&answer, 0, 0};
  Send(slot, FRAME_MSG_DRAG_OVER, &msg);
  EXPECT_EQ(answer, 0u);

  // Seven slots of 52 x 64 in a row, half a font height around, the summary
  // above with another half.
  FramePoint size = {};
  FrameMeasureUnbounded(&size, cart);
  FramePoint summary = {};
  FrameMeasure(&summary, FrameGetChild(cart, TRADE_CART_CHILD_SUMMARY), FramePoint{1e6f, 1e6f});
  const float font = FrameGetFontHeight(cart);
  EXPECT_FLOAT_EQ(size.x, 7 * 52 + font);
  EXPECT_FLOAT_EQ(size.y, summary.y + 64 + 1.5f * font);
}

}  // namespace
