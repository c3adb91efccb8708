// The inventory slot and the bag pane on the frame system over the recording
// graphics back end, with doubles of the item client, the item image and the
// sounds (testing/inv_doubles.h).
#include <gtest/gtest.h>

#include <cwchar>
#include <map>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/frame/frameint.h"
#include "engine/frame/testing/doubles.h"
#include "ov/item/itemcli.h"
#include "engine/controls/controls.h"
#include "engine/text/text.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/game/gmgold.h"
#include "ov/ui/game/gmwindows.h"
#include "ov/ui/game/inventory/invwnd.h"
#include "ov/ui/game/inventory/testing/inv_doubles.h"
#include "ov/ui/game/testing/gmframes.h"

using namespace InvDoubles;

namespace {

// One notification from a direct child of ParentProc's frame. The words w0 and w1 hold the payload
// of a move, {item, split}, and stay 0 for other notifications, so a test must not read them as
// data elsewhere. ParentProc fills the fields by position, so their order matters.
struct Note {
  int32_t  child;
  uint32_t id, value, w0, w1;
};
// Filled by ParentProc in arrival order. Slot, Pane and the window helpers empty it after
// creation, so the counts in the tests cover what follows the setup, not the setup itself.
std::vector<Note>                  g_notes;
std::vector<std::vector<uint32_t>> g_broadcasts;  // message, then its words

// Records notifications on the way through and still passes them on. The payload is read as two
// words only for the number of INV_SLOT_NOTIFY_MOVE, because other notifications carry floats or
// other records. The test goes by number alone, so a child sending number 10 with data must point
// at two words or more.
int ParentProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY && data) {
    const auto*     n = static_cast<const FrameNotifyRecord*>(data);
    const uint32_t* w = static_cast<const uint32_t*>(n->data);
    const bool      pair = w && n->notifyId == INV_SLOT_NOTIFY_MOVE;
    g_notes.push_back({n->childCode, n->notifyId, n->value, pair ? w[0] : 0u, pair ? w[1] : 0u});
  }
  return FrameCallNextProc(hdr, data, result);
}

// Serves twice: SetUp registers the listener for these messages and ListenerProc filters by them.
// A message added here also needs its word count in ListenerProc, which otherwise assumes two.
constexpr uint32_t kHeard[] = {UI_MSG_INV_MOVE_ITEM, UI_MSG_INV_EQUIP_ITEM, UI_MSG_INV_SALVAGE_TARGET,
                               UI_MSG_INV_DYE_TARGET, UI_MSG_INV_UPGRADE_REQUEST};
int ListenerProc(const FrameMsgHdr* hdr, void* data, void* result) {
  for (uint32_t m : kHeard)
    if (hdr->msgId == m && data) {
      const uint32_t* w = static_cast<const uint32_t*>(data);
      // The count must match the sender's array, since the words are copied straight from its
      // pointer and a larger count would read past the end. A move has four words, so its record
      // holds five entries with the message in front.
      const uint32_t  n = m == UI_MSG_INV_MOVE_ITEM ? 4 : m == UI_MSG_INV_UPGRADE_REQUEST ? 3 : 2;
      std::vector<uint32_t> rec = {m};
      rec.insert(rec.end(), w, w + n);
      g_broadcasts.push_back(rec);
    }
  return FrameCallNextProc(hdr, data, result);
}

// Narrows each log line into a fixed buffer of 256 bytes, so a longer line is cut. A part searched
// with Logged has to lie within the first 255 characters.
void Sink(int, const wchar_t* text) {
  char line[256];
  std::snprintf(line, sizeof line, "%ls", text);
  g_logs.push_back(line);
}

// Searches the lines gathered so far, not just the latest, so a line logged earlier in the same
// test also satisfies it. Pick a part that no earlier step could have produced.
bool Logged(const char* part) {
  for (const std::string& l : g_logs)
    if (l.find(part) != std::string::npos)
      return true;
  return false;
}

// Sends to the frame directly. The tests use it for the frame system's own messages, such as
// mouse, drag, measure and key remap, and leave the control messages of invwnd.h to
// FrameSendMessage.
int Raw(FrameId f, uint32_t msg, void* data, void* result) {
  return IFrame::Send(IFrame::Get(f), msg, data, result);
}

FrameMouseMsg Mouse(float x, float y, uint32_t doubleClick = 0) { return {0, doubleClick, x, y, 1, 1, 0}; }

class InvFrameTest : public ::testing::Test {
 protected:
  // The doubles and both records are emptied before the frames exist, so nothing carries over from
  // another test. The listener is a sibling of the parent, not an ancestor of the tested frame,
  // which means what it records came by broadcast and not by notification.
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
    // The sink goes first, so lines logged while the frames are torn down do not reach g_logs.
    LogSinkUnregister(Sink);
    gmframes::Stop(prop);
  }
  // Makes a slot without a bag pane around it, as child 3 of the parent. Flags are set before the
  // item, and notifications raised by the setup are dropped so that a test starts from an empty
  // record.
  FrameId Slot(uint32_t item, uint32_t flags) {
    FrameId s = FrameCreate(parent, 0, 3, InvSlotProc, 0, nullptr);
    FrameSetRectOrigin(s, FramePoint{10, 10}, FramePoint{39, 48});
    FrameSendMessage(s, INV_SLOT_MSG_FLAGS, (void*)(uintptr_t)flags, nullptr);
    FrameSendMessage(s, INV_SLOT_MSG_ITEM, (void*)(uintptr_t)item, nullptr);
    g_notes.clear();
    return s;
  }
  // Press, Move and Release together play a gesture. The distance that decides between click and
  // drag runs from the pressed point to the moved one, so a test has to begin with Press.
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
  // Reads the drag look from the item image double: the slot sets style 0x1000 on its image while
  // its own drag runs. It tells nothing of drags begun by other frames.
  static bool Dragging(FrameId s) { return (g_images[s].style & 0x1000) != 0; }
  // Asks a frame what it would do with a dragged item. The answer is written through the address
  // in the message and is preset to 0xDEAD, so a procedure that writes no answer is told apart
  // from one that answers 0.
  static uint32_t Query(FrameId s, uint32_t kind, uint32_t item, uint32_t modifiers = 0) {
    uint32_t     effect = 0xDEAD;
    FrameDragMsg d = {0, 0, kind, &item, (uintptr_t)&effect, modifiers, 0};
    Raw(s, FRAME_MSG_DRAG_OVER, &d, nullptr);
    return effect;
  }
  // Uses the same record as Query but without an address for an answer. Modifiers of 4 stand for
  // Shift: the slot then reports the move with a split word of 1.
  static void Drop(FrameId s, uint32_t kind, uint32_t item, uint32_t modifiers = 0) {
    FrameDragMsg d = {0, 0, kind, &item, 0, modifiers, 0};
    Raw(s, FRAME_MSG_DROP, &d, nullptr);
  }
  // Makes a bag pane whose create parameter is the bag slot. The contents of g_bags for that slot
  // must be set before the call, since the pane builds its cells from them at creation.
  FrameId Pane(uint32_t bagSlot, uint32_t styles = 0) {
    FrameId p = FrameCreate(parent, styles, 4, InvBagProc, bagSlot, nullptr);
    FrameSetRectOrigin(p, FramePoint{0, 0}, FramePoint{211, 300});
    g_notes.clear();
    return p;
  }
  // Sends the item client's message and nothing more: g_bags and g_items stay as they were. What a
  // frame shows afterwards therefore comes from the message's words, unless the test also changes
  // the doubles.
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
  // From x 10 to 12 is two pixels, still a click, which is reported at the release. The second
  // gesture goes from 10 to 13, three pixels, and the drag starts in the move itself, before the
  // button is released.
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
  // The lock stops drags and drops but not clicks: even a move of ten pixels each way ends as a
  // click, because no drag took over the gesture.
  FrameId s = Slot(5, INV_SLOT_LOCKED);
  FrameSendMessage(s, INV_SLOT_MSG_EQUIP_MASK, (void*)(uintptr_t)(1u << 4), nullptr);
  Press(s, 10, 10);
  Move(s, 20, 20);
  EXPECT_FALSE(Dragging(s));
  Release(s, 20, 20);
  ASSERT_EQ(g_notes.size(), 1u);
  EXPECT_EQ(g_notes[0].id, INV_SLOT_NOTIFY_CLICK);
  EXPECT_EQ(Query(s, INV_DRAG_ITEM, 6), INV_DROP_REFUSED);
  // Clearing the flags leaves the equip mask in place. Item 6 and the slot both have bit 4, so the
  // drop refused a moment ago is now answered with an equip.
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
  // The drag is matched by item id, so item 7 left it alone and item 5 ends it. FrameDragEnd is
  // not called here: the slot has to end the drag itself when the dragged item goes.
  Removed(5, 0, 0);
  EXPECT_FALSE(Dragging(s));
}

TEST_F(InvFrameTest, MovesCarryShiftAndSameItemDoesNothing) {
  g_items[5] = Item{};
  g_items[8] = Item{};
  FrameId s = Slot(5, 0xA05);
  // An item over the slot that already shows it is refused, and dropping it there anyway raises no
  // notification, so no move onto itself is requested.
  EXPECT_EQ(Query(s, INV_DRAG_ITEM, 5), INV_DROP_REFUSED);
  Drop(s, INV_DRAG_ITEM, 5);
  EXPECT_TRUE(g_notes.empty());
  EXPECT_EQ(Query(s, INV_DRAG_ITEM, 8), INV_DROP_PLACE);
  EXPECT_EQ(g_images[s].style & 0x800, 0x800u);  // drop hover
  // The drop carries Shift, so the note's words are {8, 1}. It must also take away the hover look
  // set by the query before it, because no further drag message arrives to clear it.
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
  // The word orders differ: salvage puts the target first, {5, 10}, and dye puts the dye first,
  // {11, 5}. The dye drop sends no numbered request of its own, while the salvage drop both sends
  // request 117 and broadcasts.
  EXPECT_EQ(g_broadcasts[0], (std::vector<uint32_t>{UI_MSG_INV_SALVAGE_TARGET, 5, 10}));
  EXPECT_EQ(g_broadcasts[1], (std::vector<uint32_t>{UI_MSG_INV_DYE_TARGET, 11, 5}));
}

TEST_F(InvFrameTest, SecondUseDragEndsTheFirstAndReleasesItsTexture) {
  g_items[9] = Item{};
  FrameId   s = Slot(9, 0xA05);
  const InvSlotDrag d = {INV_DRAG_TOOL, nullptr};
  FrameSendMessage(s, INV_SLOT_MSG_DRAG, (void*)&d, nullptr);
  EXPECT_TRUE(Dragging(s));
  // This arrives while the first drag still runs. The slot logs it, ends the old drag and starts
  // the new one, so it still looks dragged and a single FrameDragEnd below is enough to finish.
  FrameSendMessage(s, INV_SLOT_MSG_DRAG, (void*)&d, nullptr);  // was an abort
  EXPECT_TRUE(Dragging(s));
  EXPECT_TRUE(Logged("still runs"));
  FrameDragEnd();
  EXPECT_FALSE(Dragging(s));
}

// ---- the bag pane ----

TEST_F(InvFrameTest, PaneShowsItsBagAndIgnoresPositionsOutOfRange) {
  // A bag of three positions, the middle one empty. Position i is child i + 2 of the pane, so the
  // cells are children 2 to 4 and child 5 does not exist. An empty position still gets a cell.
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
  // The double's bag still has 0 at position 1, so the item shown afterwards was taken from the
  // message. Position 3 below is the first past the end; it and 4294967295 are logged and change
  // no cell.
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
  // Sent by the cell of position 1 (child 3), so the move names position 1. The three drops on the
  // pane itself name no cell and give 255 instead.
  FrameNotify(FrameGetChild(p, 3), INV_SLOT_NOTIFY_MOVE, 0, (void*)stack);
  ASSERT_EQ(g_broadcasts.size(), 4u);
  // The last word asks for a quantity only when the split word is set and the item is a stack:
  // item 5 with split gives 0, item 6 with 40 pieces and split gives 1, the same stack without
  // split gives 0.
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
  // Children 2 to 7 are the cells of items 1 to 6, double clicked in turn, so the requests below
  // appear in item order.
  for (int32_t code = 2; code <= 7; ++code)
    FrameNotify(FrameGetChild(p, code), INV_SLOT_NOTIFY_DOUBLE, 0, point);
  // Items 2, 3 and 4 send no numbered request: the tool of no kind is only logged, the salvage kit
  // begins a drag and the equippable item becomes a broadcast.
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
  // No removal was broadcast, so the cell still carries id 1 although the item client no longer
  // knows it. The handler has to look the item up again at the click and cope with finding none.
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
  // A row has five cells and is 50 high. The 18 positions of bag 0 and the 12 here make 30, which
  // is six rows; bag 0 already accounts for four, so this pane adds two, or 100. Bag 0 needs no
  // pane for this, since its size is read from the inventory.
  EXPECT_EQ(size[1], 100.0f);
  FrameId other = Pane(0);
  Raw(other, FRAME_MSG_MEASURE, &m, nullptr);
  // Without the two styles the pane counts its own rows: 18 positions need four, which is 200, and
  // the border adds 6.
  EXPECT_EQ(size[1], 206.0f);
}

TEST_F(InvFrameTest, DyeCursorTintedUnlessItsColourIsTheIdentity) {
  g_bags[0] = {1, 2};
  g_items[1] = Item{};
  g_items[1].type = 10;
  g_items[1].flags = 0x1000000;
  g_items[1].dyeColor = 0x35;
  g_items[2] = g_items[1];
  g_items[2].dyeColor = 0;  // the identity colour
  FrameId p = Pane(0);
  float point[2] = {1, 1};
  FrameNotify(FrameGetChild(p, 2), INV_SLOT_NOTIFY_DOUBLE, 0, point);
  EXPECT_TRUE(Dragging(FrameGetChild(p, 2)));
  FrameDragEnd();
  FrameNotify(FrameGetChild(p, 3), INV_SLOT_NOTIFY_DOUBLE, 0, point);
  EXPECT_TRUE(Dragging(FrameGetChild(p, 3)));
  FrameDragEnd();
  // Colour 0x35 is 53, hence one tint. The second dye has colour 0 and starts its drag with an
  // untinted cursor, so only its sound is recorded.
  EXPECT_EQ(g_requests, (std::vector<std::string>{"tint 53", "sound", "sound"}));
}

TEST_F(InvFrameTest, BasicBagPaneShowsTheKeyOpeningItsBag) {
  g_bags[1] = std::vector<uint32_t>(4, 0);
  g_bags[7] = std::vector<uint32_t>(4, 0);
  // Begins as the identity, each key mapped to itself, which leaves no key opening a bag. A pane
  // looks through the table from the lowest key, so of 12 and 30, both bound to 179, key 12
  // supplies the label.
  uint32_t remap[117];
  for (uint32_t k = 0; k < 117; ++k)
    remap[k] = k;
  remap[30] = 179;  // opens bag 1
  remap[12] = 179;
  FrameSetKeyRemapTable(117, remap);
  FrameId p = Pane(1);
  FrameId stored = Pane(7);
  // Completes the pending text. It has to run before a hotkey is read, here and after each
  // rebinding.
  TextDouble::CompleteAll();
  EXPECT_EQ(std::wstring(FrameGetHotkey(p)), L"K12");  // the first key bound
  EXPECT_EQ(std::wstring(FrameGetHotkey(stored)), L"");  // not a basic bag
  // Rebound: the label follows when the bindings change; unbound: none.
  remap[12] = 12;
  FrameSetKeyRemapTable(117, remap);
  // The test delivers the remap message to the pane by hand after changing the table. With key 12
  // back to itself, 30 is the lowest key left for bag 1.
  Raw(p, FRAME_MSG_KEY_REMAP, nullptr, nullptr);
  TextDouble::CompleteAll();
  EXPECT_EQ(std::wstring(FrameGetHotkey(p)), L"K30");
  remap[30] = 30;
  FrameSetKeyRemapTable(117, remap);
  Raw(p, FRAME_MSG_KEY_REMAP, nullptr, nullptr);
  TextDouble::CompleteAll();
  // A basic bag without a key still gets a label, the text for none, while the pane of bag 7 above
  // has an empty hotkey.
  EXPECT_EQ(std::wstring(FrameGetHotkey(p)), L"none");
}

TEST_F(InvFrameTest, PaneGoesWithItsBag) {
  g_bags[2] = {0};
  FrameId p = Pane(2);
  // A swap of bags 0 and 1 does not concern the pane of bag 2. The removal below does, and the
  // message alone closes the pane, as g_bags[2] is still set.
  uint32_t swapped[3] = {kPlayer, 0, 1};
  FrameBroadcastMessage(UI_MSG_ITEM_BAGS_SWAPPED, swapped, nullptr);
  EXPECT_TRUE(FrameIsValid(p));
  uint32_t removed[2] = {kPlayer, 2};
  FrameBroadcastMessage(UI_MSG_ITEM_BAG_REMOVED, removed, nullptr);
  EXPECT_FALSE(FrameIsValid(p));
}

// ---- the auxiliary bag, the weapon sets and the aggregate ----

TEST_F(InvFrameTest, AuxiliaryAcceptsAllAndClosesAtZero) {
  g_bags[6] = {81, 0, 82};
  g_items[81] = Item{};
  g_items[82] = Item{};
  FrameId aux = FrameCreate(parent, 0, 31, GmInvAuxiliaryProc, 0, nullptr);
  ASSERT_NE(FrameGetChild(aux, 3), 0u);
  // In this window position i is child i + 1, because child 0 is the button that accepts
  // everything. Position 2 is therefore child 3, unlike the bag pane with its offset of 2.
  EXPECT_EQ(g_images[FrameGetChild(aux, 3)].item, 82u);
  FrameNotify(FrameGetChild(aux, 0), CTL_BTN_NOTIFY_CLICK, 0, nullptr);
  EXPECT_EQ(g_requests, (std::vector<std::string>{"113 accept 6"}));
  // The window holds two items, so it outlives the first removal and closes with the second. The
  // double's bag still lists both, so the window has to follow the messages, and must skip those
  // of another bag.
  Removed(81, 6, 0);
  EXPECT_TRUE(FrameIsValid(aux));
  Removed(82, 0, 2);  // another bag's
  EXPECT_TRUE(FrameIsValid(aux));
  Removed(82, 6, 2);
  EXPECT_FALSE(FrameIsValid(aux));
}

TEST_F(InvFrameTest, EquipSetBoxesFollowTheirPreferences) {
  // The double keeps flag preferences at 1000 plus their number. Child 1 belongs to 13 and child 2
  // to 14; 14 starts as 1 so that unchecking it makes a visible change.
  g_prefs[1000 + 14] = 1;
  FrameId dlg = FrameCreate(parent, 0, 32, GmInvEquipSetProc, 0, nullptr);
  FrameNotify(FrameGetChild(dlg, 1), CTL_BTN_NOTIFY_CHECKED, 0, nullptr);
  FrameNotify(FrameGetChild(dlg, 2), CTL_BTN_NOTIFY_UNCHECKED, 0, nullptr);
  EXPECT_EQ(g_prefs[1000 + 13], 1u);
  EXPECT_EQ(g_prefs[1000 + 14], 0u);
}

TEST_F(InvFrameTest, AggregateRebuildsWithCollapse) {
  g_bags[0] = std::vector<uint32_t>(20, 0);
  g_bags[1] = std::vector<uint32_t>(5, 0);
  g_bags[3] = std::vector<uint32_t>(10, 0);
  g_bagItems[0] = 100;
  g_bagItems[1] = 101;
  g_bagItems[3] = 103;
  FrameId agg = FrameCreate(parent, 0, 33, GmInvAggregateProc, 0, nullptr);
  // The list of panes sits two levels down, in the first child of the window's first child. A
  // pane's child code in the list is its bag slot, so the missing bag 2 leaves a gap instead of
  // shifting bag 3.
  FrameId list = FrameGetChild(FrameGetChild(agg, 0), 0);
  ASSERT_NE(list, 0u);
  EXPECT_NE(FrameGetChild(list, 0), 0u);
  EXPECT_NE(FrameGetChild(list, 1), 0u);
  EXPECT_EQ(FrameGetChild(list, 2), 0u);  // no bag
  EXPECT_EQ(FrameTestStyles(FrameGetChild(list, 1), INV_BAG_STYLE_CONTINUOUS), 0u);
  float              size[2] = {};
  FrameMeasureRecord m = {211, 1000, size};
  Raw(list, FRAME_MSG_MEASURE, &m, nullptr);
  // Uncollapsed, each pane counts its own rows and border: 20 positions give 4 rows or 206, 5 give
  // 56, 10 give 106, with a gap of 4 between panes.
  EXPECT_EQ(size[1], 206.0f + 4 + 56 + 4 + 106);
  g_prefs[1000 + 87] = 1;
  // Changing the preference in the double is not enough; this message {preference, value} makes
  // the list rebuild. The panes are looked up again afterwards because a handle from before the
  // rebuild may be dead.
  uint32_t flag[2] = {87, 1};
  FrameBroadcastMessage(0x1000013F, flag, nullptr);
  EXPECT_NE(FrameTestStyles(FrameGetChild(list, 1), INV_BAG_STYLE_CONTINUOUS), 0u);
  Raw(list, FRAME_MSG_MEASURE, &m, nullptr);
  // 20 positions: 4 rows; then 5 from column 0: 1 row; then 10 from column 0: 2 rows.
  EXPECT_EQ(size[1], 200.0f + 50 + 100);
  // The bag is taken out of the double before the message goes out, because the list rebuilds from
  // the bags it finds at that moment.
  g_bags.erase(1);
  uint32_t removed[2] = {kPlayer, 1};
  FrameBroadcastMessage(UI_MSG_ITEM_BAG_REMOVED, removed, nullptr);
  EXPECT_EQ(FrameGetChild(list, 1), 0u);
}

// ---- the inventory window ----

class InvWindowTest : public InvFrameTest {
 protected:
  // The base must run first, as it resets the doubles that are filled here. Bags 0 to 4 get bag
  // items 100 to 104, and ownBagSlot marks each as worn in its slot, which tells it apart from a
  // bag lying free.
  void SetUp() override {
    InvFrameTest::SetUp();
    for (int32_t b = 0; b < 5; ++b) {
      g_bags[b] = {0, 0};
      g_bagItems[b] = 100 + (uint32_t)b;
      g_items[100 + (uint32_t)b] = Item{};
      g_items[100 + (uint32_t)b].type = 3;
      g_items[100 + (uint32_t)b].ownBagSlot = (uint32_t)b;
    }
  }
  FrameId Window() {
    FrameId w = FrameCreate(parent, 0, 5, InventoryProc, 0, nullptr);
    g_notes.clear();
    return w;
  }
  // The bag slot whose pane is shown, or 21 for none. A pane can exist hidden while a drag from it
  // runs, so finding the child does not suffice and its visibility is checked too.
  static uint32_t Open(FrameId w) {
    for (int32_t b = 0; b < 5; ++b)
      if (FrameId p = FrameGetChild(w, b))
        if (FrameIsShown(p))
          return (uint32_t)b;
    return 21;
  }
  static FrameId Button(FrameId w, int32_t n) { return FrameGetChild(FrameGetChild(w, INV_WND_CHILD_BAGS), n); }
};

TEST_F(InvWindowTest, LastOpenBagPreferenceOnlyOpensBasicBags) {
  // The preference stores the bag slot plus one, with 0 for none: 3 opens bag 2 and 5 opens bag 4.
  // A 10 would mean slot 9, which is the child code of the roster, so values past 5 must open
  // nothing.
  const struct {
    uint32_t pref, open;
  } cases[] = {{0, 21}, {1, 0}, {3, 2}, {5, 4}, {6, 21}, {9, 21}, {10, 21}, {21, 21}, {22, 21}, {400, 21}};
  for (const auto& c : cases) {
    g_prefs[INV_PREF_OPEN_BAG] = c.pref;
    FrameId w = Window();
    EXPECT_EQ(Open(w), c.open) << c.pref;
    // Children 6 to 9 are the window's own, never a bag pane.
    EXPECT_EQ(FrameGetChild(w, INV_WND_CHILD_BAGS) != 0, true);
    FrameDestroy(w);
  }
  EXPECT_TRUE(Logged("not a basic bag"));
}

TEST_F(InvWindowTest, OpenToggleAndRefusedBagSlots) {
  FrameId w = Window();
  FrameSendMessage(w, INV_WND_MSG_OPEN, (void*)2, nullptr);
  EXPECT_EQ(Open(w), 2u);
  // Opening writes the preference at once, as bag slot 2 plus one.
  EXPECT_EQ(g_prefs[INV_PREF_OPEN_BAG], 3u);
  EXPECT_EQ(g_images[Button(w, 2)].style & 0x3, 0x3u);  // the selected button's look
  FrameSendMessage(w, INV_WND_MSG_OPEN, (void*)2, nullptr);  // open stays open
  EXPECT_EQ(Open(w), 2u);
  // Open leaves an already open bag as it is, whereas toggle closes it.
  FrameSendMessage(w, INV_WND_MSG_TOGGLE, (void*)2, nullptr);
  EXPECT_EQ(Open(w), 21u);
  // Bag slots and the window's own parts share one range of child codes. Slot 7 or 9 let through
  // would address the equipment panel or the roster, so anything but 0 to 4 is refused and the
  // bags bar has to survive.
  for (uint32_t bad : {5u, 7u, 9u, 20u, 21u, 0xFFFFFFFFu}) {
    FrameSendMessage(w, INV_WND_MSG_TOGGLE, (void*)(uintptr_t)bad, nullptr);
    EXPECT_EQ(Open(w), 21u) << bad;
    EXPECT_NE(FrameGetChild(w, INV_WND_CHILD_BAGS), 0u);
  }
  // Clicking the open bag's button leaves it open.
  FrameSendMessage(w, INV_WND_MSG_OPEN, (void*)1, nullptr);
  FrameNotify(Button(w, 1), INV_SLOT_NOTIFY_CLICK, 0, nullptr);
  EXPECT_EQ(Open(w), 1u);
  FrameNotify(Button(w, 3), INV_SLOT_NOTIFY_CLICK, 0, nullptr);
  EXPECT_EQ(Open(w), 3u);
  // A removed bag closes its pane.
  uint32_t removed[2] = {kPlayer, 3};
  FrameBroadcastMessage(UI_MSG_ITEM_BAG_REMOVED, removed, nullptr);
  EXPECT_EQ(Open(w), 21u);
}

TEST_F(InvWindowTest, HoveringAButtonWithADragOpensItsBag) {
  FrameId w = Window();
  FrameSendMessage(w, INV_WND_MSG_OPEN, (void*)0, nullptr);
  // The pane of bag 0 is hidden here and not destroyed, because the held drag may have started in
  // one of its slots. It is removed when it reports the end of its drag.
  FrameNotify(Button(w, 2), INV_SLOT_NOTIFY_HOVER, 0, nullptr);
  EXPECT_EQ(Open(w), 2u);
  g_bags.erase(3);
  // Bag 3 is gone from the inventory, so hovering its button must not close bag 2 in exchange for
  // nothing.
  FrameNotify(Button(w, 3), INV_SLOT_NOTIFY_HOVER, 0, nullptr);
  EXPECT_EQ(Open(w), 2u);
  // The drag from the backpack ends in bag 2, which the held drag opened:
  // the hidden backpack's pane goes, the open one stays.
  ASSERT_NE(FrameGetChild(w, 0), 0u);
  FrameNotify(FrameGetChild(w, 0), INV_BAG_NOTIFY_DRAG_END, 0, nullptr);
  EXPECT_EQ(FrameGetChild(w, 0), 0u);
  EXPECT_EQ(Open(w), 2u);
  // A backpack without a bag item still opens.
  g_bagItems.erase(0);
  FrameSendMessage(w, INV_WND_MSG_OPEN, (void*)0, nullptr);
  EXPECT_EQ(Open(w), 0u);
}

TEST_F(InvWindowTest, BagButtonDrops) {
  g_bagItems.erase(2);  // button 2 empty
  g_items[50] = Item{};  // a free empty bag
  g_items[50].type = 3;
  g_items[51] = Item{};  // a free bag holding items: server state
  g_items[51].type = 3;
  g_items[51].bagCount = 4;
  g_items[52] = Item{};  // a worn helm
  g_items[52].equipSlot = 4;
  g_items[53] = Item{};
  g_items[53].quantity = 7;
  FrameId w = Window();
  FrameId bar = FrameGetChild(w, INV_WND_CHILD_BAGS);
  FrameSendMessage(bar, FRAME_MSG_EX, (void*)21, nullptr);
  uint32_t rec[2];
  // Plays the part of button n reporting an item dropped on it, with the record {item, split} that
  // a slot sends for a move.
  auto drop = [&](int32_t n, uint32_t item, uint32_t split) {
    rec[0] = item;
    rec[1] = split;
    FrameNotify(Button(w, n), INV_SLOT_NOTIFY_MOVE, 0, rec);
  };
  // Request 105 names the bag slot plus one, so button 2 gives 3. The double click on a free bag
  // in UseActionByTypeAndToolKind picks no slot and sends 0.
  drop(2, 50, 0);  // equips it there
  drop(1, 50, 0);  // into that bag
  drop(2, 51, 0);  // was an assertion: refused
  drop(3, 52, 0);  // unequipped into bag 3
  drop(1, 53, 1);  // a stack with Shift asks
  // Item 102 is still marked as worn in slot 2. With a content it cannot go inside another bag, so
  // dropping it on button 1 exchanges the two bags; the empty 103 is put into bag 1.
  g_items[102].bagCount = 2;
  drop(1, 102, 0);  // an equipped bag holding items onto another button: bags swap
  drop(1, 103, 0);  // an empty equipped bag onto another bag: into it
  // Three of the seven drops are missing here: 50 on button 1 and the stack 53 become move
  // broadcasts, and the full bag 51 is only logged.
  const std::vector<std::string> want = {"105 equip bag 50 at 3", "unequip 20 slot 4 into 3", "114 move bag 2 to 1",
                                         "123 bag 103 into 1 at 256"};
  EXPECT_EQ(g_requests, want);
  EXPECT_TRUE(Logged("holding 4 items"));
  ASSERT_EQ(g_broadcasts.size(), 2u);
  EXPECT_EQ(g_broadcasts[0], (std::vector<uint32_t>{UI_MSG_INV_MOVE_ITEM, 50, 1, 255, 0}));
  EXPECT_EQ(g_broadcasts[1], (std::vector<uint32_t>{UI_MSG_INV_MOVE_ITEM, 53, 1, 255, 1}));
}

TEST_F(InvWindowTest, TrashAsksFirstAndRefusesFullBagsAndTheBackpack) {
  g_items[60] = Item{};
  g_items[61] = Item{};
  g_items[61].type = 3;
  g_items[61].ownBagSlot = 2;
  g_items[61].bagCount = 1;
  FrameId w = Window();
  // The trash is child 5 of the bags bar, after the buttons of bags 0 to 4.
  FrameId trash = FrameGetChild(FrameGetChild(w, INV_WND_CHILD_BAGS), 5);
  ASSERT_NE(trash, 0u);
  EXPECT_EQ(Query(trash, INV_DRAG_ITEM, 60), INV_DROP_DESTROY);
  EXPECT_EQ(Query(trash, INV_DRAG_BAG, 61), INV_DROP_REFUSED);
  EXPECT_EQ(Query(trash, INV_DRAG_BAG, 100), INV_DROP_REFUSED);  // the backpack
  EXPECT_EQ(Query(trash, INV_DRAG_BAG, 101), INV_DROP_DESTROY);
  // The drop opens a box as child 0 of the trash and nothing is sent yet. The box answers 9 for
  // dismissed and 10 for confirmed, and the request for item 60 goes out with the 10.
  Drop(trash, INV_DRAG_ITEM, 60);
  EXPECT_TRUE(g_requests.empty());  // asks first
  FrameId box = FrameGetChild(trash, 0);
  ASSERT_NE(box, 0u);
  FrameNotify(box, 9, 0, nullptr);  // dismissed
  EXPECT_TRUE(g_requests.empty());
  FrameNotify(box, 10, 0, nullptr);  // confirmed
  EXPECT_EQ(g_requests, (std::vector<std::string>{"103 destroy 60"}));
}

TEST_F(InvWindowTest, LaysOutItsPartsTopDown) {
  // Opens bag 0, so that child 0 exists when its rectangle is read below. The layout pass has to
  // come before that reading, as it places the children.
  g_prefs[INV_PREF_OPEN_BAG] = 1;
  FrameId w = Window();
  FrameSetRectOrigin(w, FramePoint{10, 10}, FramePoint{300, 480});
  FrameLayoutPass();
  FramePoint size = {};
  FrameMeasureUnbounded(&size, w);
  EXPECT_GT(size.y, 50.0f);
  MathRect bar, pane;
  FrameGetRect(&bar, FrameGetChild(w, INV_WND_CHILD_BAGS));
  FrameGetRect(&pane, FrameGetChild(w, 0));
  EXPECT_GT(pane.y1, 0.0f);
}

TEST_F(InvWindowTest, OutsideDragIsOnlyAccepted) {
  FrameId w = Window();
  // The window itself takes only what is dragged outside. An ordinary item over it is refused,
  // since items are placed by the slots, panes and buttons.
  EXPECT_EQ(Query(w, INV_DRAG_OUTSIDE, 1), INV_DROP_ACCEPT);
  EXPECT_EQ(Query(w, INV_DRAG_ITEM, 1), INV_DROP_REFUSED);
}

// ---- the equipment panel ----

TEST_F(InvWindowTest, HeroPanelHidesPlayerPartsAndLocksArmour) {
  g_items[70] = Item{};
  g_items[70].flags = 0x80000000u;  // inactive in the double
  g_items[71] = Item{};
  g_worn[0] = 71;
  // The panel's cell for equipment slot n is child n + 3: slot 0 is child 3, slot 4 the helm at
  // child 7, and the first costume child 10.
  g_worn[4] = 70;
  FrameId panel = FrameCreate(parent, 0, 7, InvEquipmentProc, 0, nullptr);
  FrameSendMessage(panel, FRAME_MSG_EX, (void*)(uintptr_t)kPlayer, nullptr);
  EXPECT_TRUE(FrameIsShown(FrameGetChild(panel, 13)));  // gold
  EXPECT_TRUE(FrameIsShown(FrameGetChild(panel, 10)));  // first costume
  EXPECT_FALSE(FrameIsShown(FrameGetChild(panel, 17)));  // the cape toggle without a guild cape
  EXPECT_EQ(g_images[FrameGetChild(panel, 7)].style & 0x6, 0x6u);  // the inactive helm dimmed
  EXPECT_EQ(FrameGetChild(panel, 14), 0u);  // no PvP item button for this character
  ASSERT_NE(FrameGetChild(panel, 16), 0u);  // the template storage menu, style 1 (not PvP)
  EXPECT_NE(FrameTestStyles(FrameGetChild(panel, 16), 0x1), 0u);
  FrameSendMessage(panel, FRAME_MSG_EX, (void*)33, nullptr);  // a hero
  for (int32_t hidden : {1, 10, 11, 13, 15, 17, 18, 19, 20})
    EXPECT_FALSE(FrameIsShown(FrameGetChild(panel, hidden))) << hidden;
  // The hero's armour is locked, its weapons still take drops.
  g_items[72] = Item{};
  g_items[72].equippable = true;
  g_items[72].equipMask = 1u << 4;
  g_items[73] = Item{};
  g_items[73].equippable = true;
  g_items[73].equipMask = 1u;
  // Item 72 matches the helm cell by bit 4 and is still refused, so the lock of a hero's armour
  // outranks the equip mask. Item 73 has bit 0, the cell of slot 0, which stays open.
  EXPECT_EQ(Query(FrameGetChild(panel, 7), INV_DRAG_ITEM, 72), INV_DROP_REFUSED);
  EXPECT_EQ(Query(FrameGetChild(panel, 3), INV_DRAG_ITEM, 73), INV_DROP_EQUIP);
  Drop(FrameGetChild(panel, 3), INV_DRAG_ITEM, 73);
  ASSERT_EQ(g_broadcasts.size(), 1u);
  // The second word is the character the panel shows, 33, and not the player. A panel sending the
  // player here would equip the wrong character.
  EXPECT_EQ(g_broadcasts[0], (std::vector<uint32_t>{UI_MSG_INV_EQUIP_ITEM, 73, 33}));
  uint32_t agent = 0;
  // The answer comes back through the result pointer. It starts as 0, so a panel that does not
  // answer fails the check.
  FrameBroadcastMessage(UI_MSG_INV_EQUIP_AGENT, nullptr, &agent);
  EXPECT_EQ(agent, 33u);
}

TEST_F(InvWindowTest, ToggleSendsOnlyOnAChange) {
  // Each toggle owns two bits of the display flags, placed at twice its index. Toggle 1 has bits 2
  // and 3, so its mask is 12.
  g_displayFlags = 0x3 << 2;  // helm field 3: state 0
  FrameId toggle = FrameCreate(parent, 0, 18, InvVisibilityStatusProc, 1, nullptr);
  FrameId menu = FrameGetChild(toggle, 0);
  EXPECT_EQ(g_menuValues[menu], 0u);
  FrameNotify(menu, UI_DROPMENU_NOTIFY_CHOSEN, 0, nullptr);  // the current state
  EXPECT_TRUE(g_requests.empty());
  FrameNotify(menu, UI_DROPMENU_NOTIFY_CHOSEN, 4, nullptr);
  // Menu value 4 stands for the field value 2, which shifted by two bits gives 8. The mask 12
  // limits the request to this toggle's bits, and nothing is sent when the chosen value is the
  // current one.
  EXPECT_EQ(g_requests, (std::vector<std::string>{"85 display 8 mask 12"}));
  g_displayFlags = 0x2 << 2;
  // The message is {changed bits, new flags}. The flags already hold the helm's new value, yet
  // mask 0x3 covers toggle 0 alone, so this menu waits for the message with mask 0xC.
  uint32_t other[2] = {0x3, g_displayFlags};  // another toggle's bits
  FrameBroadcastMessage(0x1000006B, other, nullptr);
  EXPECT_EQ(g_menuValues[menu], 0u);
  uint32_t mine[2] = {0xC, g_displayFlags};
  FrameBroadcastMessage(0x1000006B, mine, nullptr);
  EXPECT_EQ(g_menuValues[menu], 4u);
}

// ---- salvage and upgrade ----

class InvSalvageTest : public InvFrameTest {
 protected:
  void SetUp() override {
    InvFrameTest::SetUp();
    g_items[30] = Item{};  // the target
    g_items[30].formula = 7;
    g_items[31] = Item{};  // components
    g_items[33] = Item{};
    g_items[40] = Item{};  // the kit
    g_items[40].type = 29;
    g_items[40].toolKind = 2;
  }
  // Opens the window on an offer {30, three components or 0, 30, kit 40}. The record is a local
  // and dies when this returns, so the window may not keep its address. Requests and broadcasts
  // from the creation are dropped.
  FrameId Window(uint32_t c1, uint32_t c2, uint32_t c3) {
    const uint32_t rec[6] = {30, c1, c2, c3, 30, 40};
    FrameId        w = FrameCreate(parent, 0, 58, GmSalvageProc, (uintptr_t)rec, nullptr);
    g_requests.clear();
    g_broadcasts.clear();
    return w;
  }
  // The list is child 5 of the window. Options 0 to 2 are the components by their place in the
  // offer and 3 is the materials; a component of 0 leaves its code unused.
  static FrameId Option(FrameId w, int32_t i) { return FrameGetChild(FrameGetChild(w, 5), i); }
  static void Click(FrameId w, int32_t button) { FrameNotify(FrameGetChild(w, button), CTL_BTN_NOTIFY_CLICK, 0, nullptr); }
  // Builds the expected text in encoded form, so the tests compare what the window encoded and
  // need no decoded strings.
  static std::wstring Percent(uint32_t pct) {
    return TextEncodeF(38528, TEXT_PARAM_NUM1, pct, TEXT_PARAM_SEG1, TextEncode(40030), 0);
  }
};

TEST_F(InvSalvageTest, OptionsAndPercentages) {
  FrameId w = Window(31, 0, 33);
  EXPECT_NE(Option(w, 0), 0u);
  EXPECT_EQ(Option(w, 1), 0u);
  EXPECT_NE(Option(w, 2), 0u);
  EXPECT_NE(Option(w, 3), 0u);  // the materials
  EXPECT_EQ(g_texts[FrameGetChild(w, 3)], Percent(50));
  EXPECT_EQ(g_texts[FrameGetChild(w, 4)], std::wstring(TextEncodeF(38527, TEXT_PARAM_SEG1, TextEncode(40030), 0)));
  g_titleTiers[45] = 1;
  // Notification 7 from an option selects it, and the tiers are read at that moment, so each
  // change of tiers is followed by another selection. Each tier of title 45 or 46 takes 3 off the
  // 50: tier 1 gives 47.
  FrameNotify(Option(w, 2), 7, 0, nullptr);
  EXPECT_EQ(g_texts[FrameGetChild(w, 3)], Percent(47));
  g_titleTiers[45] = 5;
  g_titleTiers[46] = 3;
  FrameNotify(Option(w, 0), 7, 0, nullptr);
  // Tiers 5 and 3 give 50 - 15 - 9 = 26. Tiers 9 and 8 below would give 50 - 27 - 24 = -1, which
  // is held at 0.
  EXPECT_EQ(g_texts[FrameGetChild(w, 3)], Percent(26));
  g_titleTiers[45] = 9;
  g_titleTiers[46] = 8;  // was a negative percentage
  FrameNotify(Option(w, 0), 7, 0, nullptr);
  EXPECT_EQ(g_texts[FrameGetChild(w, 3)], Percent(0));
  FrameNotify(Option(w, 3), 7, 0, nullptr);
  EXPECT_EQ(g_texts[FrameGetChild(w, 3)], std::wstring(TextEncode(52136)));
  FrameDestroy(w);
  // A kit of tool kind 6: no materials option, 0 %.
  g_items[40].toolKind = 6;
  g_titleTiers.clear();
  w = Window(31, 0, 0);
  EXPECT_EQ(Option(w, 3), 0u);
  EXPECT_EQ(g_texts[FrameGetChild(w, 3)], Percent(0));
}

TEST_F(InvSalvageTest, ComponentAndMaterialsAnswers) {
  FrameId w = Window(31, 0, 33);
  FrameNotify(Option(w, 2), 7, 0, nullptr);
  Click(w, 2);
  EXPECT_FALSE(FrameIsValid(w));
  EXPECT_EQ(g_requests, (std::vector<std::string>{"121 salvage component 2"}));
  ASSERT_EQ(g_broadcasts.size(), 1u);
  // An answered offer broadcasts an empty target, {0, 0}, so the game view forgets the item being
  // salvaged.
  EXPECT_EQ(g_broadcasts[0], (std::vector<uint32_t>{UI_MSG_INV_SALVAGE_TARGET, 0, 0}));
  // Materials with components ask first.
  w = Window(31, 0, 0);
  FrameNotify(Option(w, 3), 7, 0, nullptr);
  Click(w, 2);
  EXPECT_TRUE(g_requests.empty());
  // The window is disabled while its question is open, so the offer cannot be answered a second
  // time behind it. Dismissing must enable it again, or the offer would be stuck.
  EXPECT_FALSE(FrameIsEnabled(w));
  FrameNotify(FrameGetChild(w, 0), 9, 0, nullptr);  // dismissed
  EXPECT_TRUE(FrameIsEnabled(w));
  Click(w, 2);
  // This box confirms with 11, not with 10 as the trash's box does.
  FrameNotify(FrameGetChild(w, 0), 11, 0, nullptr);  // confirmed
  EXPECT_EQ(g_requests, (std::vector<std::string>{"120 salvage materials"}));
  EXPECT_FALSE(FrameIsValid(w));
}

TEST_F(InvSalvageTest, StackKeepsTheWindowUntilTheNextOffer) {
  g_items[30].quantity = 3;
  FrameId w = Window(0, 0, 0);
  // Without components the materials are the single option. They are answered without a selection
  // first and without a question, as no component is at stake.
  Click(w, 2);
  EXPECT_EQ(g_requests, (std::vector<std::string>{"120 salvage materials"}));
  EXPECT_TRUE(FrameIsValid(w));
  EXPECT_FALSE(FrameIsEnabled(w));
  // The offer was already answered, so destroying the window must not add a cancel; the request
  // count stays at one.
  FrameDestroy(w);  // the next offer replaces it
  EXPECT_EQ(g_requests.size(), 1u);
  EXPECT_TRUE(g_broadcasts.empty());  // a stack's target is kept
}

TEST_F(InvSalvageTest, ClosedWithoutAnswerCancelsOnce) {
  FrameId w = Window(31, 0, 0);
  FrameDestroy(w);  // the game view closing its dialogs on travel
  EXPECT_EQ(g_requests, (std::vector<std::string>{"118 salvage cancel"}));
  w = Window(31, 0, 0);
  Click(w, 1);
  // The button both sends the cancel and closes the window. The closing must see the offer as
  // answered, or a second cancel would follow.
  EXPECT_EQ(g_requests, (std::vector<std::string>{"118 salvage cancel"}));
  EXPECT_FALSE(FrameIsValid(w));
}

TEST_F(InvSalvageTest, NoOptionsOnlyCancelActsAndTheKitGoingCloses) {
  g_items[30].formula = 1498;
  FrameId w = Window(0, 0, 0);
  EXPECT_EQ(Option(w, 3), 0u);
  Click(w, 2);
  EXPECT_TRUE(g_requests.empty());
  // With nothing to choose, accepting neither sends nor disables, so the player can still press
  // cancel.
  EXPECT_TRUE(FrameIsEnabled(w));
  FrameDestroy(w);
  g_requests.clear();
  g_items[30].formula = 7;
  w = Window(31, 0, 0);
  Click(w, 2);  // component 0 answered
  w = Window(31, 0, 0);
  // Item 40 is the kit in the offer's record. Its removal closes the window, whichever bag
  // position it leaves.
  Removed(40, 0, 3);  // the last kit used up
  EXPECT_FALSE(FrameIsValid(w));
}

TEST_F(InvSalvageTest, UnknownItemsOfTheOfferAreNotOffered) {
  FrameId w = Window(31, 99, 0);  // 99: unknown to the item client
  EXPECT_NE(Option(w, 0), 0u);
  EXPECT_EQ(Option(w, 1), 0u);
  EXPECT_TRUE(Logged("component 99 of the offer is unknown"));
  FrameDestroy(w);
  // Only component 31 exists in g_items; the other nonzero ids are unknown. The window has to be
  // created all the same and log the gap.
  const uint32_t rec[6] = {98, 31, 0, 0, 97, 96};  // nothing known but a component
  w = FrameCreate(parent, 0, 58, GmSalvageProc, (uintptr_t)rec, nullptr);
  EXPECT_TRUE(Logged("not all known"));
  FrameDestroy(w);
}

TEST_F(InvSalvageTest, UpgradeConfirmsOrCancelsOnce) {
  const uint32_t rec[4] = {30, 1, 30, 31};
  FrameId        u = FrameCreate(parent, 0, 40, GmInvUpgradeProc, (uintptr_t)rec, nullptr);
  FrameNotify(FrameGetChild(u, 1), CTL_BTN_NOTIFY_CLICK, 0, nullptr);
  EXPECT_FALSE(FrameIsValid(u));
  EXPECT_EQ(g_requests, (std::vector<std::string>{"128 upgrade confirm"}));
  g_requests.clear();
  u = FrameCreate(parent, 0, 40, GmInvUpgradeProc, (uintptr_t)rec, nullptr);
  FrameNotify(FrameGetChild(u, 0), CTL_BTN_NOTIFY_CLICK, 0, nullptr);
  EXPECT_FALSE(FrameIsValid(u));
  u = FrameCreate(parent, 0, 40, GmInvUpgradeProc, (uintptr_t)rec, nullptr);
  FrameDestroy(u);
  // In this dialog button 1 confirms and button 0 cancels. The two cancels come from the button
  // and from the destroyed dialog, one each, which shows that the button's own closing does not
  // send another.
  EXPECT_EQ(g_requests, (std::vector<std::string>{"127 upgrade cancel", "127 upgrade cancel"}));
}

// ---- account storage ----

class InvAccountTest : public InvFrameTest {
 protected:
  // All 14 storage bags, slots 7 to 20, exist whatever the number of panes passed. Mind the order:
  // the record is {0, materials, extra}, while the parameters name extra before materials.
  FrameId Window(uint32_t panes, uint32_t extra = 0, uint32_t materials = 0) {
    g_storagePanes = panes;
    for (uint32_t i = 0; i < 14; ++i) {
      g_bags[7 + (int32_t)i] = {0, 0};
      g_bagItems[7 + (int32_t)i] = 200 + i;
    }
    const uint32_t rec[3] = {0, materials, extra};
    FrameId        w = FrameCreate(parent, 0, 36, GmInvAccountProc, (uintptr_t)rec, nullptr);
    g_requests.clear();
    return w;
  }
};

TEST_F(InvAccountTest, UsablePanesAndTheServersCount) {
  g_chapterMask = 0x7;      // two chapters beyond the first: 3
  g_storageFeature = 3;     // A = 6
  FrameId w = Window(14);
  ASSERT_EQ(g_pages.size(), 14u);
  for (int32_t i = 0; i < 14; ++i) {
    EXPECT_NE(g_pages[i], 0u) << i;
    // All 14 pages are made, but only the first six can be used; pages 6 to 13 are present and
    // disabled.
    EXPECT_EQ(g_pageDisabled.count(i) != 0, i >= 6) << i;
  }
  FrameDestroy(w);
  g_pages.clear();
  g_pageDisabled.clear();
  // No pane: no page (was an assertion); more than 14: 14.
  w = Window(0);
  EXPECT_EQ(g_pages.size(), 0u);
  FrameDestroy(w);
  w = Window(40);
  EXPECT_EQ(g_pages.size(), 14u);
  EXPECT_TRUE(Logged("storage panes, 14 shown"));
  FrameDestroy(w);
  g_pages.clear();
  // One pane: no tabs, its page titled 18434.
  w = Window(1);
  EXPECT_EQ(g_pages.size(), 1u);
  EXPECT_NE(FrameTestStyles(FrameGetChild(w, 0), CTL_PAGE_STYLE_AUTO_HIDE_TABS), 0u);
  EXPECT_EQ(g_pageCaptions[0], std::wstring(TextEncode(18434)));
  FrameDestroy(w);
  // With the material storage the single pane is tabbed, not titled so.
  w = Window(1, 0, 1);
  EXPECT_NE(g_pageCaptions[0], std::wstring(TextEncode(18434)));
}

TEST_F(InvAccountTest, GoldTransfersClampedAtConfirmation) {
  g_gold = 1;
  g_storageGold = 0;
  FrameId w = Window(1);
  FrameNotify(FrameGetChild(w, 2), CTL_BTN_NOTIFY_CLICK, 0, nullptr);  // exactly 1: at once
  // The request names the resulting totals, not the amount moved: one coin goes over, leaving 0
  // carried and 1 stored.
  EXPECT_EQ(g_requests, (std::vector<std::string>{"122 gold 0 storage 1"}));
  EXPECT_EQ(FrameGetChild(w, 4), 0u);
  g_requests.clear();
  g_gold = 99990;
  g_storageGold = 50;
  FrameBroadcastMessage(0x100000EA, nullptr, nullptr);
  // The player can carry 100,000, so 99,990 leaves room for 10 of the 50 stored. More than one
  // coin can move, so the window asks for an amount in child 5.
  FrameNotify(FrameGetChild(w, 3), CTL_BTN_NOTIFY_CLICK, 0, nullptr);
  ASSERT_NE(FrameGetChild(w, 5), 0u);  // the amount dialog (maximum 10)
  // The purses changed while it was open: the request follows them.
  g_gold = 99995;
  // The dialog still says 10, but only 5 fit now, so the request becomes 100000 and 45. The amount
  // has to be limited again at confirmation because no message told the window of the change.
  FrameNotify(FrameGetChild(w, 5), 6, 10, nullptr);
  EXPECT_EQ(g_requests, (std::vector<std::string>{"122 gold 100000 storage 45"}));
  g_requests.clear();
  g_gold = 100000;
  FrameNotify(FrameGetChild(w, 5), 6, 10, nullptr);  // nothing can move: nothing sent
  EXPECT_TRUE(g_requests.empty());
  FrameBroadcastMessage(0x100000EA, nullptr, nullptr);
  EXPECT_FALSE(FrameIsEnabled(FrameGetChild(w, 3)));  // withdraw off at 100,000
  EXPECT_TRUE(FrameIsEnabled(FrameGetChild(w, 2)));
}

TEST_F(InvAccountTest, PageSelectionIsRememberedAndTabDropsMove) {
  g_chapterMask = 0xF;
  g_prefs[20] = 2;
  FrameId w = Window(5);
  EXPECT_EQ(g_pageSelected, 2);
  FrameNotify(FrameGetChild(w, 0), CTL_PAGE_NOTIFY_SELECTED, 3, nullptr);
  EXPECT_EQ(g_prefs[20], 3u);
  g_items[90] = Item{};
  g_items[90].quantity = 5;
  // A tab's child code is the complement of its page index, which keeps tabs and pages apart. ~1
  // is the tab of page 1, and page 1 is bag slot 7 + 1 = 8.
  FrameId tab = FrameCreate(FrameGetChild(w, 0), 0, ~1, InvAccountTabProc, 0, nullptr);
  EXPECT_EQ(Query(tab, INV_DRAG_ITEM, 90), INV_DROP_ACCEPT);
  EXPECT_EQ(Query(tab, INV_DRAG_BAG, 90), INV_DROP_REFUSED);
  Drop(tab, INV_DRAG_ITEM, 90, 4);
  EXPECT_EQ(g_pageSelected, 1);
  ASSERT_EQ(g_broadcasts.size(), 1u);
  EXPECT_EQ(g_broadcasts[0], (std::vector<uint32_t>{UI_MSG_INV_MOVE_ITEM, 90, 8, 255, 1}));
}


TEST_F(InvAccountTest, TabsSubclassedByThePageControlFadeUnusablePanes) {
  g_chapterMask = 0x7;   // 3
  g_storageFeature = 3;  // A = 6
  FrameId pages = FrameGetChild(Window(14), 0);
  // The page control makes its tab buttons and then subclasses them.
  FrameId usable = FrameCreate(pages, 0, ~5, nullptr, 0, nullptr);
  // Six panes are usable, so ~5 is the last good tab and ~6 the first faded one. Both were created
  // without the tab procedure, so the fade has to be applied when it is attached afterwards.
  FrameId unusable = FrameCreate(pages, 0, ~6, nullptr, 0, nullptr);
  FrameSubclass(usable, InvAccountTabProc, 0);
  FrameSubclass(unusable, InvAccountTabProc, 0);
  EXPECT_EQ(FrameGetOpacity(usable), 1.0f);
  EXPECT_EQ(FrameGetOpacity(unusable), 0.5f);
}

TEST_F(InvAccountTest, AcceptedCoinDragWithdraws) {
  g_gold = 10;
  g_storageGold = 500;
  FrameId w = Window(1);
  FrameId gold = FrameGetChild(w, 1);
  EXPECT_NE(FrameTestStyles(gold, GOLD_STYLE_STORAGE), 0u);  // the storage's coins
  // The notification's value is the drop's answer, and 0 means that nothing took the coins.
  FrameNotify(gold, GOLD_NOTIFY_DRAG_END, 0, nullptr);  // refused: nothing
  EXPECT_EQ(FrameGetChild(w, 5), 0u);
  FrameNotify(gold, GOLD_NOTIFY_DRAG_END, INV_DROP_ACCEPT, nullptr);
  EXPECT_NE(FrameGetChild(w, 5), 0u);  // the withdrawal's amount dialog
  FrameDestroy(FrameGetChild(w, 5));
  g_gold = 100000;  // nothing can be withdrawn: nothing opens
  FrameNotify(gold, GOLD_NOTIFY_DRAG_END, INV_DROP_ACCEPT, nullptr);
  EXPECT_EQ(FrameGetChild(w, 5), 0u);
  EXPECT_TRUE(g_requests.empty());
}

TEST_F(InvAccountTest, MaterialStoragePageTakesItsElementsItems) {
  g_prefs[20] = 14;
  g_items[60] = Item{};
  g_items[60].element = 6;
  g_items[60].quantity = 3;
  g_items[61] = Item{};  // no element
  FrameId w = Window(1, 0, 1);
  // One pane with the material storage: tabs, the material page selected.
  EXPECT_EQ(FrameTestStyles(FrameGetChild(w, 0), CTL_PAGE_STYLE_AUTO_HIDE_TABS), 0u);
  ASSERT_NE(g_pages[14], 0u);
  EXPECT_NE(FrameTestStyles(g_pages[14], INV_BAG_STYLE_NO_BORDER), 0u);
  EXPECT_EQ(g_pageSelected, 14);
  FrameId tab = FrameCreate(FrameGetChild(w, 0), 0, ~14, InvAccountTabProc, 0, nullptr);
  EXPECT_EQ(Query(tab, INV_DRAG_ITEM, 61), INV_DROP_REFUSED);
  EXPECT_EQ(Query(tab, INV_DRAG_ITEM, 60), INV_DROP_ACCEPT);
  Drop(tab, INV_DRAG_ITEM, 60, 4);
  ASSERT_EQ(g_broadcasts.size(), 1u);
  // The material page is bag slot 5 and its position is the item's element, 6, whereas a tab of an
  // ordinary page gives 255. Shift on a stack of 3 asks for the quantity.
  EXPECT_EQ(g_broadcasts[0], (std::vector<uint32_t>{UI_MSG_INV_MOVE_ITEM, 60, 5, 6, 1}));
  FrameDestroy(w);
  // Without it: no page 14.
  g_pages.clear();
  w = Window(1);
  EXPECT_EQ(g_pages.count(14), 0u);
}

// ---- the material storage page ----

// What the cells were last told: their item (message 72) and highlight (71).
std::map<FrameId, std::pair<uint32_t, uint32_t>> g_cellState;
// Notes what the pane tells a cell and passes it on, so the cell works as usual. Page attaches it
// after the pane is built, so items handed out during creation are not seen here.
int CellSpyProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == INV_MATERIAL_MSG_ITEM)
    g_cellState[hdr->frameId].first = (uint32_t)(uintptr_t)data;
  if (hdr->msgId == INV_MATERIAL_MSG_HIGHLIGHT)
    g_cellState[hdr->frameId].second = (uint32_t)(uintptr_t)data;
  return FrameCallNextProc(hdr, data, result);
}

class InvMaterialTest : public InvFrameTest {
 protected:
  // Elements 0 at cell 0, 2 at cell 4, 7 at cell 7, 9 at cell 8 (its flags'
  // high byte is not read); element 1 hidden, 3 a second claim of cell 4,
  // the others without a cell.
  void SetUp() override {
    // Cell 41 means no cell, as valid cells run from 0 to 40. Each row below is {element, flags,
    // cell}; the bag, by contrast, is indexed by element, with 41 positions.
    InvFrameTest::SetUp();
    g_cellState.clear();
    for (uint32_t e = 0; e < 41; ++e)
      g_elementCells[e] = 41;
    const uint32_t rows[][3] = {{0, 0, 0}, {1, 2, 4}, {2, 0, 4}, {3, 0, 4}, {7, 1, 7}, {9, 0x100, 8}};
    for (const auto& r : rows) {
      g_elementFlags[r[0]] = r[1];
      g_elementCells[r[0]] = r[2];
    }
    g_bags[5] = std::vector<uint32_t>(41, 0);
  }
  FrameId Page() {
    FrameId p = FrameCreate(parent, INV_BAG_STYLE_NO_BORDER, 4, InvElementBagProc, INV_BAG_MATERIALS, nullptr);
    FrameSetRectOrigin(p, FramePoint{0, 0}, FramePoint{208, 64});
    for (int32_t code = 1; code <= 41; ++code)
      if (FrameId c = FrameGetChild(p, code))
        FrameSubclass(c, CellSpyProc, 0);
    g_notes.clear();
    return p;
  }
  // Cell n is child n + 1. A cell that was told nothing reads as 0, the same as one told to be
  // empty.
  static uint32_t ItemOf(FrameId p, int32_t cell) { return g_cellState[FrameGetChild(p, cell + 1)].first; }
  static uint32_t LitOf(FrameId p, int32_t cell) { return g_cellState[FrameGetChild(p, cell + 1)].second; }
  // Puts a stack into the item double and returns its id, so a call can stand where an item id is
  // needed. It does not place the stack in a bag.
  static uint32_t Stack(uint32_t item, uint32_t element, uint32_t quantity) {
    g_items[item] = Item{};
    g_items[item].type = 11;
    g_items[item].element = element;
    g_items[item].quantity = quantity;
    return item;
  }
};

TEST_F(InvMaterialTest, CellsFromTheElementRowsAndTheirPlaces) {
  FrameId p = Page();
  std::vector<int32_t> codes;
  // Looks one code past either end of the range 1 to 41, so a cell made from a wrong index would
  // be found too.
  for (int32_t code = 0; code <= 42; ++code)
    if (FrameGetChild(p, code))
      codes.push_back(code);
  EXPECT_EQ(codes, (std::vector<int32_t>{1, 5, 8, 9}));  // cells 0, 4, 7 and 8
  EXPECT_TRUE(Logged("element 3 at cell 4"));
  float size[2] = {};
  FrameMeasureRecord m = {400, 400, size};
  Raw(p, FRAME_MSG_MEASURE, &m, nullptr);
  EXPECT_EQ(size[0], 208.0f);
  // Three cells of 60 by 16 make a row, at distances of 74 and 24. The highest cell, 8, lies in
  // row 8 / 3 = 2, so there are three rows: 3 * 16 + 2 * 8 = 64.
  EXPECT_EQ(size[1], 64.0f);  // three rows
  // Cell 4: second column, second row from the top (y runs up: 64 - 24 - 16).
  FrameLayoutPass();
  MathRect r;
  FrameGetRect(&r, FrameGetChild(p, 5));
  EXPECT_EQ(r.x0, 74.0f);
  EXPECT_EQ(r.y0, 24.0f);
  EXPECT_EQ(r.x1 - r.x0, 60.0f);
  EXPECT_EQ(r.y1 - r.y0, 16.0f);
}

TEST_F(InvMaterialTest, StacksByElementFollowTheItemClient) {
  g_bags[5][2] = Stack(70, 2, 12);
  FrameId p = Page();
  uint32_t reload[2] = {kPlayer, 5};
  // Makes the pane hand out its items again. The spy was attached after creation, so without this
  // the stack already in the bag would not show in g_cellState.
  FrameBroadcastMessage(UI_MSG_ITEM_BAG_COMPACTED, reload, nullptr);
  EXPECT_EQ(ItemOf(p, 4), 70u);
  EXPECT_EQ(ItemOf(p, 0), 0u);
  Added(Stack(71, 7, 3), 5, 7);
  EXPECT_EQ(ItemOf(p, 7), 71u);
  Added(Stack(72, 7, 3), 0, 7);  // another bag: not here
  EXPECT_EQ(ItemOf(p, 7), 71u);
  Added(72, 5, 41);  // no such element: logged, ignored
  EXPECT_TRUE(Logged("an item placed at position 41"));
  // The message gives position 2, the element; the pane must translate it to cell 4 before
  // emptying it.
  Removed(70, 5, 2);
  EXPECT_EQ(ItemOf(p, 4), 0u);
  Added(73, 5, 9);  // unknown to the item client: shown empty
  EXPECT_EQ(FrameGetChild(p, 9) != 0, true);
  EXPECT_TRUE(Logged("unknown item 73"));
}

TEST_F(InvMaterialTest, DragsLightTheirElementsCellAndDropIntoIt) {
  FrameId p = Page();
  Stack(80, 2, 5);
  Stack(81, 3, 5);   // its element has no cell
  Stack(82, 41, 5);  // no element
  EXPECT_EQ(Query(p, INV_DRAG_ITEM, 80), INV_DROP_PLACE);
  EXPECT_EQ(LitOf(p, 4), 1u);
  // Element 3 lost cell 4 to element 2, so its items have nowhere to go. The refusal also has to
  // put out the cell lit by the previous query.
  EXPECT_EQ(Query(p, INV_DRAG_ITEM, 81), INV_DROP_REFUSED);
  EXPECT_EQ(LitOf(p, 4), 0u);
  EXPECT_EQ(Query(p, INV_DRAG_ITEM, 82), INV_DROP_REFUSED);
  EXPECT_EQ(Query(p, INV_DRAG_BAG, 80), INV_DROP_REFUSED);
  EXPECT_EQ(Query(p, INV_DRAG_ITEM, 80), INV_DROP_PLACE);
  Raw(p, FRAME_MSG_DRAG_HOVER, nullptr, nullptr);  // the drag leaves the pane
  EXPECT_EQ(LitOf(p, 4), 0u);
  Query(p, INV_DRAG_ITEM, 80);
  Drop(p, INV_DRAG_ITEM, 80, 4);
  EXPECT_EQ(LitOf(p, 4), 0u);
  Stack(83, 2, 1);
  Drop(p, INV_DRAG_ITEM, 83, 4);  // a single item asks no quantity
  Drop(p, INV_DRAG_ITEM, 81, 4);  // no cell: nothing
  // The position is the element 2 and not its cell 4. The stack of 5 with Shift asks for a
  // quantity, the single item does not, and item 81 adds no entry.
  const std::vector<std::vector<uint32_t>> want = {{UI_MSG_INV_MOVE_ITEM, 80, 5, 2, 1},
                                                   {UI_MSG_INV_MOVE_ITEM, 83, 5, 2, 0}};
  EXPECT_EQ(g_broadcasts, want);
}

TEST_F(InvMaterialTest, CellDragStartsAtThreePixelsAndItsEndReachesTheOwner) {
  g_bags[5][0] = Stack(90, 0, 4);
  FrameId p = Page();
  FrameId c = FrameGetChild(p, 1);
  Press(c, 5, 5);
  Move(c, 7, 5);
  Release(c, 7, 5);
  EXPECT_TRUE(g_notes.empty());  // the click stays in the pane
  EXPECT_EQ(g_dragImages, 0u);   // no drag
  Press(c, 5, 5);
  Move(c, 8, 5);
  Release(c, 8, 5);
  EXPECT_EQ(g_dragImages, 1u);
  FrameDragEnd();
  ASSERT_EQ(g_notes.size(), 1u);
  // The note comes from child 4, the pane, with the pane's own number. The cell reported to the
  // pane, which passed the end on in its own name, so an owner handles it like any bag pane.
  EXPECT_EQ(g_notes[0].child, 4);
  EXPECT_EQ(g_notes[0].id, INV_BAG_NOTIFY_DRAG_END);
  // An empty cell never drags.
  FrameId empty = FrameGetChild(p, 5);
  Press(empty, 5, 5);
  Move(empty, 15, 5);
  EXPECT_EQ(g_dragImages, 1u);
  // The dragged stack leaving its cell ends the drag.
  Press(c, 5, 5);
  Move(c, 9, 5);
  EXPECT_EQ(g_dragImages, 2u);
  g_notes.clear();
  // The removal alone ends the drag, without a FrameDragEnd, and the owner must hear of it exactly
  // once.
  Removed(90, 5, 0);
  ASSERT_EQ(g_notes.size(), 1u);
  EXPECT_EQ(g_notes[0].id, INV_BAG_NOTIFY_DRAG_END);
}
}  // namespace
