// The inventory slot and the bag pane on the frame system over the recording
// graphics back end, with doubles of the item client, the item image and the
// sounds (testing/inv_doubles.h).
#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/frame/frameint.h"
#include "ov/item/itemcli.h"
#include "ov/ui/game/inventory/invwnd.h"
#include "ov/ui/game/inventory/testing/inv_doubles.h"
#include "ov/ui/game/testing/gmframes.h"

using namespace InvDoubles;

namespace {

struct Note {
  int32_t  child;
  uint32_t id, value, w0, w1;
};
std::vector<Note>                  g_notes;
std::vector<std::vector<uint32_t>> g_broadcasts;  // message, then its words

int ParentProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY && data) {
    const auto*     n = static_cast<const FrameNotifyRecord*>(data);
    const uint32_t* w = static_cast<const uint32_t*>(n->data);
    g_notes.push_back({n->childCode, n->notifyId, n->value, w ? w[0] : 0u, w ? w[1] : 0u});
  }
  return FrameCallNextProc(hdr, data, result);
}

constexpr uint32_t kHeard[] = {UI_MSG_INV_MOVE_ITEM, UI_MSG_INV_EQUIP_ITEM, UI_MSG_INV_SALVAGE_TARGET,
                               UI_MSG_INV_DYE_TARGET, UI_MSG_INV_UPGRADE_REQUEST};
int ListenerProc(const FrameMsgHdr* hdr, void* data, void* result) {
  for (uint32_t m : kHeard)
    if (hdr->msgId == m && data) {
      const uint32_t* w = static_cast<const uint32_t*>(data);
      const uint32_t  n = m == UI_MSG_INV_MOVE_ITEM ? 4 : m == UI_MSG_INV_UPGRADE_REQUEST ? 3 : 2;
      std::vector<uint32_t> rec = {m};
      rec.insert(rec.end(), w, w + n);
      g_broadcasts.push_back(rec);
    }
  return FrameCallNextProc(hdr, data, result);
}

void Sink(int, const wchar_t* text) {
  char line[256];
  std::snprintf(line, sizeof line, "%ls", text);
  g_logs.push_back(line);
}

bool Logged(const char* part) {
  for (const std::string& l : g_logs)
    if (l.find(part) != std::string::npos)
      return true;
  return false;
}

int Raw(FrameId f, uint32_t msg, void* data, void* result) {
  return IFrame::Send(IFrame::Get(f), msg, data, result);
}

FrameMouseMsg Mouse(float x, float y, uint32_t doubleClick = 0) { return {0, doubleClick, x, y, 1, 1, 0}; }

class InvFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset();
    g_notes.clear();
    g_broadcasts.clear();
    root = gmframes::Start(&prop);
    LogSinkRegister(Sink);
    parent = FrameCreate(root, 0, 1, ParentProc, 0, nullptr);
    FrameSetRectOrigin(parent, FramePoint{0, 0}, FramePoint{600, 400});
    listener = FrameCreate(root, 0, 2, ListenerProc, 0, nullptr);
    for (uint32_t m : kHeard)
      FrameRegisterMessage(listener, m);
  }
  void TearDown() override {
    LogSinkUnregister(Sink);
    gmframes::Stop(prop);
  }
  FrameId Slot(uint32_t item, uint32_t flags) {
    FrameId s = FrameCreate(parent, 0, 3, InvSlotProc, 0, nullptr);
    FrameSetRectOrigin(s, FramePoint{10, 10}, FramePoint{39, 48});
    FrameSendMessage(s, INV_SLOT_MSG_FLAGS, (void*)(uintptr_t)flags, nullptr);
    FrameSendMessage(s, INV_SLOT_MSG_ITEM, (void*)(uintptr_t)item, nullptr);
    g_notes.clear();
    return s;
  }
  static void Press(FrameId s, float x, float y) {
    FrameMouseMsg m = Mouse(x, y);
    Raw(s, FRAME_MSG_MOUSE_DOWN, &m, nullptr);
  }
  static void Move(FrameId s, float x, float y) {
    FrameMouseMsg m = Mouse(x, y);
    Raw(s, FRAME_MSG_MOUSE_MOVE, &m, nullptr);
  }
  static void Release(FrameId s, float x, float y) {
    FrameMouseMsg m = Mouse(x, y);
    Raw(s, FRAME_MSG_MOUSE_UP, &m, nullptr);
  }
  static bool Dragging(FrameId s) { return (g_images[s].style & 0x1000) != 0; }
  static uint32_t Query(FrameId s, uint32_t kind, uint32_t item, uint32_t modifiers = 0) {
    uint32_t     effect = 0xDEAD;
    FrameDragMsg d = {0, 0, kind, &item, (uintptr_t)&effect, modifiers, 0};
    Raw(s, FRAME_MSG_DRAG_OVER, &d, nullptr);
    return effect;
  }
  static void Drop(FrameId s, uint32_t kind, uint32_t item, uint32_t modifiers = 0) {
    FrameDragMsg d = {0, 0, kind, &item, 0, modifiers, 0};
    Raw(s, FRAME_MSG_DROP, &d, nullptr);
  }
  FrameId Pane(uint32_t bagSlot, uint32_t styles = 0) {
    FrameId p = FrameCreate(parent, styles, 4, InvBagProc, bagSlot, nullptr);
    FrameSetRectOrigin(p, FramePoint{0, 0}, FramePoint{211, 300});
    g_notes.clear();
    return p;
  }
  static void Removed(uint32_t item, uint32_t bag, uint32_t pos) {
    uint32_t w[4] = {kPlayer, item, bag, pos};
    FrameBroadcastMessage(UI_MSG_ITEM_REMOVED, w, nullptr);
  }
  static void Added(uint32_t item, uint32_t bag, uint32_t pos) {
    uint32_t w[4] = {kPlayer, item, bag, pos};
    FrameBroadcastMessage(UI_MSG_ITEM_ADDED, w, nullptr);
  }
  PropContext* prop = nullptr;
  FrameId      root = 0, parent = 0, listener = 0;
};

// ---- the slot ----

TEST_F(InvFrameTest, TwoPixelsAreAClickThreePixelsADrag) {
  g_items[5] = Item{};
  FrameId s = Slot(5, 0xA05);
  Press(s, 10, 10);
  Move(s, 12, 10);
  Release(s, 12, 10);
  ASSERT_EQ(g_notes.size(), 1u);
  EXPECT_EQ(g_notes[0].id, INV_SLOT_NOTIFY_CLICK);
  EXPECT_FALSE(Dragging(s));
  g_notes.clear();
  Press(s, 10, 10);
  Move(s, 13, 10);
  EXPECT_TRUE(Dragging(s));
  Release(s, 13, 10);
  EXPECT_TRUE(g_notes.empty());  // no click after a drag
  FrameDragEnd();
  EXPECT_FALSE(Dragging(s));
}

TEST_F(InvFrameTest, LockedSlotReportsClicksButNeverDragsOrEquips) {
  g_items[5] = Item{};
  g_items[6] = Item{};
  g_items[6].equippable = true;
  g_items[6].equipMask = 1u << 4;
  FrameId s = Slot(5, INV_SLOT_LOCKED);
  FrameSendMessage(s, INV_SLOT_MSG_EQUIP_MASK, (void*)(uintptr_t)(1u << 4), nullptr);
  Press(s, 10, 10);
  Move(s, 20, 20);
  EXPECT_FALSE(Dragging(s));
  Release(s, 20, 20);
  ASSERT_EQ(g_notes.size(), 1u);
  EXPECT_EQ(g_notes[0].id, INV_SLOT_NOTIFY_CLICK);
  EXPECT_EQ(Query(s, INV_DRAG_ITEM, 6), INV_DROP_REFUSED);
  FrameSendMessage(s, INV_SLOT_MSG_FLAGS, (void*)0, nullptr);
  EXPECT_EQ(Query(s, INV_DRAG_ITEM, 6), INV_DROP_EQUIP);
  g_notes.clear();
  Drop(s, INV_DRAG_ITEM, 6);
  ASSERT_EQ(g_notes.size(), 1u);
  EXPECT_EQ(g_notes[0].id, INV_SLOT_NOTIFY_EQUIP);
  EXPECT_EQ(g_notes[0].value, 6u);
}

TEST_F(InvFrameTest, DragEndsWhenItsItemLeavesTheBag) {
  g_items[5] = Item{};
  FrameId s = Slot(5, 0xA05);
  Press(s, 10, 10);
  Move(s, 20, 10);
  ASSERT_TRUE(Dragging(s));
  Removed(7, 0, 1);  // another item: nothing
  EXPECT_TRUE(Dragging(s));
  Removed(5, 0, 0);
  EXPECT_FALSE(Dragging(s));
}

TEST_F(InvFrameTest, MovesCarryShiftAndSameItemDoesNothing) {
  g_items[5] = Item{};
  g_items[8] = Item{};
  FrameId s = Slot(5, 0xA05);
  EXPECT_EQ(Query(s, INV_DRAG_ITEM, 5), INV_DROP_REFUSED);
  Drop(s, INV_DRAG_ITEM, 5);
  EXPECT_TRUE(g_notes.empty());
  EXPECT_EQ(Query(s, INV_DRAG_ITEM, 8), INV_DROP_PLACE);
  EXPECT_EQ(g_images[s].style & 0x800, 0x800u);  // drop hover
  Drop(s, INV_DRAG_ITEM, 8, 4);
  ASSERT_EQ(g_notes.size(), 1u);
  EXPECT_EQ(g_notes[0].id, INV_SLOT_NOTIFY_MOVE);
  EXPECT_EQ(g_notes[0].w0, 8u);
  EXPECT_EQ(g_notes[0].w1, 1u);
  EXPECT_EQ(g_images[s].style & 0x800, 0u);
  // A dragged item unknown to the client is refused.
  EXPECT_EQ(Query(s, INV_DRAG_ITEM, 99), INV_DROP_REFUSED);
}

TEST_F(InvFrameTest, ToolSalvageAndDyeDropsAct) {
  g_items[5] = Item{};
  g_items[5].formula = 7;
  g_items[9] = Item{};
  g_items[9].type = 29;
  g_items[9].toolKind = 1;
  g_items[10] = Item{};
  g_items[10].type = 29;
  g_items[10].toolKind = 3;
  g_items[11] = Item{};
  g_items[11].type = 10;
  FrameId s = Slot(5, 0xA05);
  Drop(s, INV_DRAG_TOOL, 9);
  Drop(s, INV_DRAG_SALVAGE, 10);
  Drop(s, INV_DRAG_DYE, 11);
  const std::vector<std::string> want = {"106 tool 9 on 5", "sound", "117 salvage 5 with 10 in 920", "sound"};
  EXPECT_EQ(g_requests, want);
  ASSERT_EQ(g_broadcasts.size(), 2u);
  EXPECT_EQ(g_broadcasts[0], (std::vector<uint32_t>{UI_MSG_INV_SALVAGE_TARGET, 5, 10}));
  EXPECT_EQ(g_broadcasts[1], (std::vector<uint32_t>{UI_MSG_INV_DYE_TARGET, 11, 5}));
}

TEST_F(InvFrameTest, SecondUseDragEndsTheFirstAndReleasesItsTexture) {
  g_items[9] = Item{};
  FrameId   s = Slot(9, 0xA05);
  const InvSlotDrag d = {INV_DRAG_TOOL, nullptr};
  FrameSendMessage(s, INV_SLOT_MSG_DRAG, (void*)&d, nullptr);
  EXPECT_TRUE(Dragging(s));
  FrameSendMessage(s, INV_SLOT_MSG_DRAG, (void*)&d, nullptr);  // was an abort
  EXPECT_TRUE(Dragging(s));
  EXPECT_TRUE(Logged("still runs"));
  FrameDragEnd();
  EXPECT_FALSE(Dragging(s));
}

// ---- the bag pane ----

TEST_F(InvFrameTest, PaneShowsItsBagAndIgnoresPositionsOutOfRange) {
  g_bags[0] = {5, 0, 6};
  g_items[5] = Item{};
  g_items[6] = Item{};
  g_items[7] = Item{};
  FrameId p = Pane(0);
  ASSERT_NE(FrameGetChild(p, 2), 0u);
  ASSERT_NE(FrameGetChild(p, 4), 0u);
  EXPECT_EQ(FrameGetChild(p, 5), 0u);
  EXPECT_EQ(g_images[FrameGetChild(p, 2)].item, 5u);
  EXPECT_EQ(g_images[FrameGetChild(p, 4)].item, 6u);
  EXPECT_EQ(g_images[FrameGetChild(p, 2)].style & 0x20, 0x20u);  // quantity shown
  Added(7, 0, 1);
  EXPECT_EQ(g_images[FrameGetChild(p, 3)].item, 7u);
  Added(7, 0, 3);  // was an assertion: server data
  Removed(7, 0, 0xFFFFFFFF);
  EXPECT_TRUE(Logged("position 3 of bag slot 0"));
  EXPECT_TRUE(Logged("position 4294967295"));
  Removed(7, 0, 1);
  EXPECT_EQ(g_images[FrameGetChild(p, 3)].item, 0u);
  Added(7, 1, 1);  // another bag
  EXPECT_EQ(g_images[FrameGetChild(p, 3)].item, 0u);
}

TEST_F(InvFrameTest, PaneMovesAskAQuantityOnlyForStacks) {
  g_bags[1] = {0, 0};
  g_items[5] = Item{};
  g_items[6] = Item{};
  g_items[6].quantity = 40;
  FrameId p = Pane(1);
  const uint32_t one[2] = {5, 1}, stack[2] = {6, 1}, plain[2] = {6, 0};
  FrameSendMessage(p, INV_BAG_MSG_DROP, (void*)one, nullptr);
  FrameSendMessage(p, INV_BAG_MSG_DROP, (void*)stack, nullptr);
  FrameSendMessage(p, INV_BAG_MSG_DROP, (void*)plain, nullptr);
  FrameNotify(FrameGetChild(p, 3), INV_SLOT_NOTIFY_MOVE, 0, (void*)stack);
  ASSERT_EQ(g_broadcasts.size(), 4u);
  EXPECT_EQ(g_broadcasts[0], (std::vector<uint32_t>{UI_MSG_INV_MOVE_ITEM, 5, 1, 255, 0}));
  EXPECT_EQ(g_broadcasts[1], (std::vector<uint32_t>{UI_MSG_INV_MOVE_ITEM, 6, 1, 255, 1}));
  EXPECT_EQ(g_broadcasts[2], (std::vector<uint32_t>{UI_MSG_INV_MOVE_ITEM, 6, 1, 255, 0}));
  EXPECT_EQ(g_broadcasts[3], (std::vector<uint32_t>{UI_MSG_INV_MOVE_ITEM, 6, 1, 1, 1}));
}

TEST_F(InvFrameTest, UseActionByTypeAndToolKind) {
  g_bags[0] = {1, 2, 3, 4, 5, 6};
  g_items[1] = Item{};  // usable type 9
  g_items[1].type = 9;
  g_items[1].flags = 0x1000000;
  g_items[2] = Item{};  // a tool of no kind: server data
  g_items[2].type = 29;
  g_items[2].flags = 0x1000000;
  g_items[3] = Item{};  // salvage kit
  g_items[3].type = 29;
  g_items[3].flags = 0x1000000;
  g_items[3].toolKind = 2;
  g_items[4] = Item{};  // equippable
  g_items[4].equippable = true;
  g_items[5] = Item{};  // a free bag
  g_items[5].type = 3;
  g_items[6] = Item{};  // tool kind 7
  g_items[6].type = 29;
  g_items[6].flags = 0x1000000;
  g_items[6].toolKind = 7;
  FrameId p = Pane(0);
  float point[2] = {1, 1};
  for (int32_t code = 2; code <= 7; ++code)
    FrameNotify(FrameGetChild(p, code), INV_SLOT_NOTIFY_DOUBLE, 0, point);
  const std::vector<std::string> want = {"124 use 1", "sound", "105 equip bag 5 at 0", "124 use 6"};
  EXPECT_EQ(g_requests, want);
  EXPECT_TRUE(Logged("no tool kind"));
  EXPECT_TRUE(Dragging(FrameGetChild(p, 4)));  // the kit's drag of kind 14
  FrameDragEnd();
  ASSERT_EQ(g_broadcasts.size(), 1u);
  EXPECT_EQ(g_broadcasts[0], (std::vector<uint32_t>{UI_MSG_INV_EQUIP_ITEM, 4, kPlayer}));
  // An item gone from the client by the double click: nothing, logged.
  g_items.erase(1);
  g_requests.clear();
  FrameNotify(FrameGetChild(p, 2), INV_SLOT_NOTIFY_DOUBLE, 0, point);
  EXPECT_TRUE(g_requests.empty());
  EXPECT_TRUE(Logged("to use is gone"));
}

TEST_F(InvFrameTest, PaneMeasuresAndPlacesItsCells) {
  g_bags[0] = std::vector<uint32_t>(18, 0);
  g_bags[1] = std::vector<uint32_t>(12, 0);
  FrameId p = Pane(1, INV_BAG_STYLE_CONTINUOUS | INV_BAG_STYLE_NO_BORDER);
  float             size[2] = {};
  FrameMeasureRecord m = {211, 500, size};
  Raw(p, FRAME_MSG_MEASURE, &m, nullptr);
  EXPECT_EQ(size[0], 211.0f);
  EXPECT_EQ(size[1], 100.0f);
  FrameId other = Pane(0);
  Raw(other, FRAME_MSG_MEASURE, &m, nullptr);
  EXPECT_EQ(size[1], 206.0f);
}

TEST_F(InvFrameTest, PaneGoesWithItsBag) {
  g_bags[2] = {0};
  FrameId p = Pane(2);
  uint32_t swapped[3] = {kPlayer, 0, 1};
  FrameBroadcastMessage(UI_MSG_ITEM_BAGS_SWAPPED, swapped, nullptr);
  EXPECT_TRUE(FrameIsValid(p));
  uint32_t removed[2] = {kPlayer, 2};
  FrameBroadcastMessage(UI_MSG_ITEM_BAG_REMOVED, removed, nullptr);
  EXPECT_FALSE(FrameIsValid(p));
}

}  // namespace
