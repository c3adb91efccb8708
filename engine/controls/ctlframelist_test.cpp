// Frame lists: stacking, sorting, item queries and the selection rules,
// including items destroyed directly and parents that destroy the list.
#include "engine/controls/ctltest.h"

namespace {

using NoteList = std::vector<CtlNote>;

// An item as high as its create parameter, which is also its first key for
// sorting, kept in its user data.
int ItemProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // The parameter slot holds the create parameter itself instead of a pointer to a record, so
  // there is nothing to free on destroy.
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      *hdr->param = static_cast<FrameCreateRecord*>(data)->createParam;
      return 0;
    case FRAME_MSG_CREATED:
      // ByKey reads the user data, and the list compares a new item as soon as FrameCreate
      // returns, so the key must be in place by then.
      FrameSetUserData(hdr->frameId, (uint32_t)*hdr->param);
      return 0;
    case FRAME_MSG_MEASURE: {
      auto* measure = static_cast<FrameMeasureRecord*>(data);
      // The width ignores what is offered, which lets the fit-width check tell the item's 10 from
      // the available 200.
      measure->size[0] = 10;
      measure->size[1] = (float)*hdr->param;
      return 1;
    }
    case FRAME_MSG_DESTROY:
    case FRAME_MSG_QUERY_BASE:
      return 0;
    default:
      return FrameCallNextProc(hdr, data, result);
  }
}

// Greater means later, so lists come out in ascending order; equal keys give false, as the sort
// needs.
bool ByKey(FrameId a, FrameId b) { return FrameGetUserData(a) > FrameGetUserData(b); }

class ListTest : public CtlFixture {
 protected:
  // The rectangles expected in the tests are worked out from this 200 by 100 size.
  FrameId List(uint32_t styles, FrameProc proc = CtlFrameListProc) {
    FrameId list = FrameCreate(Parent(), styles, 0, proc, 0, nullptr);
    FrameSetRectOrigin(list, FramePoint{0, 0}, FramePoint{200, 100});
    return list;
  }
  // The height is also the sort key, so tests that sort choose it for its order, not its looks.
  static FrameId Item(FrameId list, int32_t code, uint32_t height = 10) {
    return CtlFrameListCreateItem(list, 0, code, ItemProc, height);
  }
  // Walks all children, hidden ones included.
  static std::vector<int32_t> Order(FrameId list) {
    std::vector<int32_t> codes;
    for (FrameId f = FrameGetRelative(list, FRAME_REL_CHILD_FIRST, 0); f;
         f = FrameGetRelative(list, FRAME_REL_CHILD_NEXT, f))
      codes.push_back(FrameGetChildCode(f));
    return codes;
  }
  static MathRect Rect(FrameId list, int32_t code) {
    MathRect rect = {};
    FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_ITEM_RECT, (void*)(uintptr_t)code, &rect);
    return rect;
  }
  // Uses -1 for no selection, so items in these tests must not have that code.
  static int32_t Selected(FrameId list) {
    int32_t code = -1;
    return CtlFrameListGetSelection(list, &code) ? code : -1;
  }
};

// Item 2, 25 high, is hidden. Without the keep style the heights are 20 + 30 = 50 and item 3 spans
// 50 to 80; with it they are 20 + 25 + 30 = 75 and item 3 spans 25 to 55, below the gap.
TEST_F(ListTest, StacksShownItemsFromTheTop) {
  for (bool keep : {false, true}) {
    FrameId list = List(keep ? (uint32_t)CTL_FRAMELIST_STYLE_HIDDEN_KEEP_SPACE : 0u);
    Item(list, 1, 20);
    Item(list, 2, 25);
    Item(list, 3, 30);
    CtlFrameListShow hide = {2, 0};
    FrameSendMessage(list, CTL_FRAMELIST_MSG_SHOW_ITEM, &hide, nullptr);
    FramePoint size = Measure(list, 200, 0);
    EXPECT_EQ(size.x, 200);
    EXPECT_EQ(size.y, keep ? 75 : 50);
    Step();
    EXPECT_FLOAT_EQ(Rect(list, 1).y0, 80);
    EXPECT_FLOAT_EQ(Rect(list, 1).y1, 100);
    EXPECT_FLOAT_EQ(Rect(list, 3).y0, keep ? 25 : 50);
    EXPECT_FLOAT_EQ(Rect(list, 3).x1, 200);
    if (keep) {
      // The hidden item still gets a rectangle, from 55 to 80, directly under item 1.
      EXPECT_FLOAT_EQ(Rect(list, 2).y1, 80);
    }
  }
  // Fit width: the widest item.
  FrameId fit = List(CTL_FRAMELIST_STYLE_FIT_WIDTH);
  Item(fit, 1);
  EXPECT_EQ(Measure(fit, 200, 0).x, 10);
}

TEST_F(ListTest, SortsAndQueries) {
  FrameId list = List(0);
  // Relations on an empty list write 0.
  FrameId outFrame = 9;
  // Both outputs start at 9 so that one left unwritten would show.
  int32_t outCode = 9;
  CtlFrameListRelative first = {CTL_FRAMELIST_FIRST, 0, &outFrame, &outCode};
  FrameSendMessage(list, CTL_FRAMELIST_MSG_GET_RELATIVE, &first, nullptr);
  EXPECT_EQ(outFrame, 0u);
  EXPECT_EQ(outCode, 0);
  // Set while the list is empty, so the items below are ordered by placing each new one, not by a
  // full sort.
  FrameSendMessage(list, CTL_FRAMELIST_MSG_SET_SORT_FUNC, (void*)ByKey, nullptr);
  for (int32_t code : {5, 1, 3})
    Item(list, code, code + 1);
  // The keys are 6, 2 and 4. Item 1 goes in front of 5; item 3 is behind the first and before the
  // last, so it is walked into the middle.
  EXPECT_EQ(Order(list), (std::vector<int32_t>{1, 3, 5}));
  // Three ways to place an item: key 5 falls between 4 and 6, key 10 goes behind the last, and key
  // 1 goes in front of the first.
  Item(list, 4, 5);
  Item(list, 9, 10);
  Item(list, 0, 1);
  EXPECT_EQ(Order(list), (std::vector<int32_t>{0, 1, 3, 4, 5, 9}));
  // Equal keys keep their order when sorting all.
  FrameId equal = List(0);
  const uint32_t keys[] = {2, 1, 2, 1, 0, 2};
  for (int32_t code = 0; code < 6; ++code)
    Item(equal, code, keys[code] + 1);
  FrameSendMessage(equal, CTL_FRAMELIST_MSG_SET_SORT_FUNC, (void*)ByKey, nullptr);
  // The stored keys are 3, 2, 3, 2, 1, 3. Item 4 is smallest, then 1 and 3 share a key, then 0, 2
  // and 5, each group in creation order.
  EXPECT_EQ(Order(equal), (std::vector<int32_t>{4, 1, 3, 0, 2, 5}));
  // One item moved to its place after its key changed.
  FrameSetUserData(FrameGetChild(equal, 4), 6);
  // Item 4 was first with key 1. With key 6 it passes all five others and ends up last.
  CtlSendValue(equal, CTL_FRAMELIST_MSG_SORT_ITEM, 4);
  EXPECT_EQ(Order(equal), (std::vector<int32_t>{1, 3, 0, 2, 5, 4}));
  // Shown neighbours skip hidden items.
  CtlFrameListShow hide = {2, 0};
  FrameSendMessage(equal, CTL_FRAMELIST_MSG_SHOW_ITEM, &hide, nullptr);
  // Starts from the item with code 0. Its neighbour 2 is hidden, so the walk goes on to 5; the
  // null frame output is allowed.
  CtlFrameListRelative after = {CTL_FRAMELIST_AFTER, 0, nullptr, &outCode};
  FrameSendMessage(equal, CTL_FRAMELIST_MSG_GET_RELATIVE_SHOWN, &after, nullptr);
  EXPECT_EQ(outCode, 5);
  // The sibling code plays no part in a move to the front.
  CtlFrameListMove move = {5, CTL_FRAMELIST_FIRST, 0};
  FrameSendMessage(equal, CTL_FRAMELIST_MSG_MOVE_ITEM, &move, nullptr);
  EXPECT_EQ(Order(equal).front(), 5);
}

TEST_F(ListTest, SelectionRules) {
  FrameId list = List(CTL_FRAMELIST_STYLE_KEEP_SELECTION | CTL_FRAMELIST_STYLE_SELECT_FIRST, CtlFrameListSelProc);
  FrameId a = Item(list, 1);
  EXPECT_EQ(Selected(list), 1);
  Item(list, 2);
  FrameId c = Item(list, 3);
  // Item 1 was selected for being alone in the list; items 2 and 3 arrived later and change
  // nothing.
  EXPECT_EQ(Selected(list), 1);
  // An item asks to be selected; a click from another item goes nowhere.
  Notes().clear();
  FrameNotify(c, CTL_FRAMELIST_ITEM_NOTIFY_SELECT, 0, nullptr);
  EXPECT_EQ(Selected(list), 3);
  FrameNotify(a, CTL_FRAMELIST_ITEM_NOTIFY_GONE, 0, nullptr);
  // The pair comes from selecting item 3. The notification from item 1 adds nothing, because item
  // 1 is no longer selected when it arrives.
  EXPECT_EQ(Notes(), (NoteList{{list, CTL_FRAMELIST_NOTIFY_CLEARED, 1}, {list, CTL_FRAMELIST_NOTIFY_SELECTED, 3}}));
  // Other notifications arrive in the envelope.
  Notes().clear();
  FrameNotify(a, 9, 5, nullptr);
  // The item's value 5 travels inside the envelope; the list's own notification carries 0.
  EXPECT_EQ(Notes(), (NoteList{{list, CTL_FRAMELIST_NOTIFY_ITEM, 0}}));
  // The selected last item destroyed: the one before it.
  CtlSendValue(list, CTL_FRAMELIST_MSG_DESTROY_ITEM, 3);
  // Nothing follows item 3, so the search turns back and finds 2.
  EXPECT_EQ(Selected(list), 2);
  // Destroyed directly: the selection still moves on.
  FrameDestroy(FrameGetChild(list, 2));
  // This path has no list message; the item's destroy notification moves the selection.
  EXPECT_EQ(Selected(list), 1);
  // Hiding it with the list's message: nothing shown is left.
  Notes().clear();
  CtlFrameListShow hide = {1, 0};
  FrameSendMessage(list, CTL_FRAMELIST_MSG_SHOW_ITEM, &hide, nullptr);
  EXPECT_EQ(Selected(list), -1);
  // Item 1 is the only child left, so there is no candidate and CLEARED comes without a SELECTED.
  EXPECT_EQ(Notes(), (NoteList{{list, CTL_FRAMELIST_NOTIFY_CLEARED, 1}}));
  // Without keep-selection the selection is cleared; the only item
  // destroyed clears it too.
  FrameId plain = List(0, CtlFrameListSelProc);
  Item(plain, 1);
  Item(plain, 2);
  CtlFrameListSelectItem(plain, 1);
  // Item 2 is still shown and could be selected, but without the keep style it is not chosen.
  FrameDestroy(FrameGetChild(plain, 1));
  EXPECT_EQ(Selected(plain), -1);
}

// Covers both points in Select where the parent is told and may destroy the list: after the old
// item is cleared and after the new one is set.
TEST_F(ListTest, ParentDestroysTheListWhenTheSelectionMoves) {
  for (uint32_t note : {(uint32_t)CTL_FRAMELIST_NOTIFY_CLEARED, (uint32_t)CTL_FRAMELIST_NOTIFY_SELECTED}) {
    FrameId list = List(CTL_FRAMELIST_STYLE_KEEP_SELECTION, CtlFrameListSelProc);
    Item(list, 1);
    Item(list, 2);
    CtlFrameListSelectItem(list, 1);
    // Armed only after item 1 is selected; that first selection sends SELECTED too and would end
    // the second round early.
    DestroyOn() = note;
    Notes().clear();
    FrameNotify(FrameGetChild(list, 2), CTL_FRAMELIST_ITEM_NOTIFY_SELECT, 0, nullptr);
    EXPECT_FALSE(FrameIsValid(list));
    // The notification that destroyed the list must be the last one, so nothing is reported on its
    // behalf afterwards.
    EXPECT_EQ(Notes().back().notifyId, note);
    DestroyOn() = 0;
  }
}

using ListDeathTest = ListTest;

TEST_F(ListDeathTest, Misuse) {
  FrameId list = List(0, CtlFrameListSelProc);
  Item(list, 1);
  CtlFrameListShow hide = {1, 0};
  FrameSendMessage(list, CTL_FRAMELIST_MSG_SHOW_ITEM, &hide, nullptr);
  // EXPECT_EXIT runs its statement in a child process, so the list is still usable for the checks
  // that follow.
  EXPECT_EXIT(CtlFrameListSelectItem(list, 1), testing::ExitedWithCode(1), "FrameIsShown");
  EXPECT_EXIT(CtlSendValue(list, CTL_FRAMELIST_MSG_DESTROY_ITEM, 7), testing::ExitedWithCode(1), "itemFrameId");
  // Item 1 exists, so the lookup succeeds and it is the unknown relation 9 that stops the move.
  CtlFrameListMove move = {1, 9, 0};
  EXPECT_EXIT(FrameSendMessage(list, CTL_FRAMELIST_MSG_MOVE_ITEM, &move, nullptr), testing::ExitedWithCode(1),
              "msg.relation");
}

}  // namespace
