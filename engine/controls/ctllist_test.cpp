// The multi-column list on the frame system's doubles: columns, header,
// selection through inserts and removals, finding, paging and scrolling,
// hit tests and the mouse.
#include "engine/controls/ctltest.h"

namespace {

using NoteList = std::vector<CtlNote>;

class MultiListTest : public CtlFixture {
 protected:
  // Each column gets the same header text. The texts and header cells are fixture members, so the
  // pointers handed to the list stay good for the whole test. With the default height there is
  // room for five lines, the figure the paging and hit tests count on.
  FrameId Create(uint32_t style, uint32_t columns = 1, const float* widths = nullptr, float height = 5 * kCtlLine) {
    parent = Parent();
    headers.assign(columns, CtlListItemMsg{});
    for (uint32_t i = 0; i < columns; ++i) {
      headers[i].fieldMask = CTL_LIST_FIELD_TEXT;
      headers[i].text = header.data();
    }
    CtlListCreate create = {columns, widths, headers.data()};
    FrameId       list = FrameCreate(parent, style, 1, CtlListProc, (uintptr_t)&create, nullptr);
    FrameSetRectOrigin(list, FramePoint{0, 0}, FramePoint{200, height});
    return list;
  }
  // Appends rows of one cell per column, texts "r<n>".
  void AddRows(FrameId list, uint32_t count, uint32_t columns = 1, uint32_t style = 0) {
    // The counter runs on between calls, so texts stay distinct within a test: two rows and then
    // one more give r0, r1 and r2.
    for (uint32_t i = 0; i < count; ++i) {
      std::wstring coded = Coded((L"r" + std::to_wstring(rowsAdded++)).c_str());
      // All cells of a row point at one coded string that lives only for this pass of the loop, so
      // the insert message must be done with the pointer when it returns.
      std::vector<CtlListItemMsg> cells(columns, CtlListItemMsg{});
      for (auto& cell : cells) {
        cell.fieldMask = CTL_LIST_FIELD_TEXT | CTL_LIST_FIELD_STYLE;
        cell.text = coded.data();
        cell.style = style;
      }
      FrameSendMessage(list, CTL_LIST_MSG_INSERT, cells.data(), nullptr);
    }
  }
  // A message that writes nothing reads as 0. "No selection" comes back as all ones, which is why
  // callers cast to int32_t before comparing with -1.
  static uint32_t Get(FrameId list, uint32_t msgId) {
    uint32_t value = 0;
    FrameSendMessage(list, msgId, nullptr, &value);
    return value;
  }
  // Text is completed before the steps, so the passes that place rows work with decoded text.
  // Tests that ask for positions call this first: hit tests find new rows only after a content
  // pass.
  static void Ready() {
    TextDouble::CompleteAll();
    Step();
    Step();
  }
  static CtlListCell Hit(FrameId list, FramePoint point) {
    CtlListCell cell = {};
    FrameSendMessage(list, CTL_LIST_MSG_HIT_TEST, &point, &cell);
    return cell;
  }
  // Keeps the order of arrival and drops other notifications, such as clicks and hover reports,
  // that a test about selection does not care about.
  static NoteList Selected() {
    NoteList out;
    for (const CtlNote& note : Notes())
      if (note.notifyId == CTL_LIST_NOTIFY_SELECTED)
        out.push_back(note);
    return out;
  }
  FrameId                     parent = 0;
  std::wstring                header = Coded(L"head");
  std::vector<CtlListItemMsg> headers;
  uint32_t                    rowsAdded = 0;
};

// Rows in the middle of the list (y from the top: row i of a top-down list).
FramePoint RowPoint(float x, uint32_t shownIndex, float height = 5 * kCtlLine) {
  // Heights count upward from the bottom edge, so the first shown row has the largest y: with five
  // lines, row 0 is at 4.5 lines and row 1 at 3.5. The half line keeps the point clear of row
  // borders.
  return FramePoint{x, height - kCtlLine * ((float)shownIndex + 0.5f)};
}

TEST_F(MultiListTest, ColumnFractionsLeaveTheRestToTheLastColumn) {
  // Two fractions for three columns: the last one takes the remaining 0.2 of 200, which is 40
  // units.
  const float widths[] = {0.5f, 0.3f};
  FrameId     list = Create(0, 3, widths);
  AddRows(list, 1, 3);
  Ready();
  // 200 wide with no scroll bar: columns 0..100, 100..160, 160..200.
  struct {
    float    x;
    uint32_t column;
  } cases[] = {{1, 0}, {99, 0}, {101, 1}, {159, 1}, {161, 2}, {199, 2}};
  // The points lie one unit to either side of each border, so a column off by more than that shows
  // up.
  for (auto c : cases) {
    CtlListCell cell = Hit(list, RowPoint(c.x, 0));
    EXPECT_EQ(cell.row, 0u) << c.x;
    EXPECT_EQ(cell.column, c.column) << c.x;
  }
}

TEST_F(MultiListTest, FractionsBeyondTheWholeAreRefused) {
  // The first column leaves 0.5 of the width, so 0.6 for the second trips the assertion.
  const float widths[] = {0.5f, 0.6f};
  EXPECT_DEATH(Create(0, 3, widths), "colWidth <= remainingWidth");
}

TEST_F(MultiListTest, HeaderStaysThroughClearAndCannotBeRemoved) {
  FrameId list = Create(CTL_LIST_STYLE_HEADER);
  AddRows(list, 3);
  // The header counts as a row: three added rows make 4, and clearing leaves 1.
  EXPECT_EQ(Get(list, CTL_LIST_MSG_GET_COUNT), 4u);
  FrameSendMessage(list, CTL_LIST_MSG_CLEAR, nullptr, nullptr);
  EXPECT_EQ(Get(list, CTL_LIST_MSG_GET_COUNT), 1u);
  // The header is never selectable.
  CtlSendValue(list, CTL_LIST_MSG_SELECT, 0);
  EXPECT_EQ((int32_t)Get(list, CTL_LIST_MSG_GET_SELECTION), -1);
  EXPECT_DEATH(CtlSendValue(list, CTL_LIST_MSG_REMOVE, 0), "CTL_LIST_INDEX_HEADER");
}

TEST_F(MultiListTest, InsertBeforeTheSelectionMovesItSilently) {
  FrameId list = Create(0);
  AddRows(list, 8);
  CtlSendValue(list, CTL_LIST_MSG_SELECT, 5);
  std::wstring   coded = Coded(L"new");
  CtlListItemMsg cell = {};
  cell.fieldMask = CTL_LIST_FIELD_TEXT | CTL_LIST_FIELD_INDEX;
  cell.index = 2;
  cell.text = coded.data();
  FrameSendMessage(list, CTL_LIST_MSG_INSERT, &cell, nullptr);
  // The selection follows its row: inserting at 2 pushes row 5 down to 6. The list of selection
  // notes stays empty, which also shows that selecting by message reports nothing.
  EXPECT_EQ(Get(list, CTL_LIST_MSG_GET_SELECTION), 6u);
  EXPECT_EQ(cell.index, 2u);
  EXPECT_TRUE(Selected().empty());
}

TEST_F(MultiListTest, RemovingTheSelectionSelectsTheNearestSelectableRow) {
  FrameId list = Create(0);
  AddRows(list, 2);
  AddRows(list, 1, 1, CTL_LIST_ITEM_DISABLED);
  AddRows(list, 1);  // rows: 0, 1, 2 disabled, 3
  CtlSendValue(list, CTL_LIST_MSG_SELECT, 3);
  // The null index stands for the selected row here, so row 3 goes. The search then moves up past
  // disabled row 2 to row 1, and this change is reported because another row is now selected.
  CtlSendValue(list, CTL_LIST_MSG_REMOVE, CTL_LIST_INDEX_NULL);
  EXPECT_EQ(Get(list, CTL_LIST_MSG_GET_SELECTION), 1u);  // 2 is disabled
  EXPECT_EQ(Selected(), (NoteList{{list, CTL_LIST_NOTIFY_SELECTED, 1}}));

  Notes().clear();
  // The same row stays selected and only its index drops from 1 to 0. What is left is that row and
  // the disabled one, so the next removal finds no candidate and reports -1.
  CtlSendValue(list, CTL_LIST_MSG_REMOVE, 0);
  EXPECT_EQ(Get(list, CTL_LIST_MSG_GET_SELECTION), 0u);  // moved up, no notification
  EXPECT_TRUE(Selected().empty());
  CtlSendValue(list, CTL_LIST_MSG_REMOVE, 0);  // the only selectable row left
  EXPECT_EQ((int32_t)Get(list, CTL_LIST_MSG_GET_SELECTION), -1);
  EXPECT_EQ(Selected(), (NoteList{{list, CTL_LIST_NOTIFY_SELECTED, (uint32_t)-1}}));
}

TEST_F(MultiListTest, DisabledRowsAreNeitherSelectedNorSteppedOnto) {
  FrameId list = Create(0);
  AddRows(list, 1);
  AddRows(list, 1, 1, CTL_LIST_ITEM_DISABLED);
  AddRows(list, 1);
  Ready();
  // Selecting a disabled row by message is ignored rather than moved to a neighbour.
  CtlSendValue(list, CTL_LIST_MSG_SELECT, 1);
  EXPECT_EQ((int32_t)Get(list, CTL_LIST_MSG_GET_SELECTION), -1);
  Key(list, 28);  // Down from none: row 0
  Key(list, 28);  // skips 1
  EXPECT_EQ(Get(list, CTL_LIST_MSG_GET_SELECTION), 2u);
  Key(list, 28);  // none after: unchanged, still reported
  Press(list, RowPoint(5, 1));  // a click on the disabled row does nothing
  EXPECT_EQ(Get(list, CTL_LIST_MSG_GET_SELECTION), 2u);
  // Three key presses give three reports, the last repeating row 2. Neither the refused message
  // nor the click on the disabled row adds one.
  EXPECT_EQ(Selected(), (NoteList{{list, CTL_LIST_NOTIFY_SELECTED, 0}, {list, CTL_LIST_NOTIFY_SELECTED, 2},
                                  {list, CTL_LIST_NOTIFY_SELECTED, 2}}));
}

TEST_F(MultiListTest, FindMatchesTheCodedTextOnceDecoded) {
  FrameId list = Create(CTL_LIST_STYLE_HEADER);
  AddRows(list, 3);
  std::wstring   coded = Coded(L"r1");
  CtlListItemMsg find = {};
  find.fieldMask = CTL_LIST_FIELD_TEXT;
  find.text = coded.data();
  FrameSendMessage(list, CTL_LIST_MSG_FIND, &find, nullptr);
  // Undecoded text matches nothing, so the search ends with the null index. The same record is
  // sent again below: only its text is marked as given, and the index left in it does not hinder
  // the second search.
  EXPECT_EQ(find.index, CTL_LIST_INDEX_NULL);
  TextDouble::CompleteAll();
  FrameSendMessage(list, CTL_LIST_MSG_FIND, &find, nullptr);
  EXPECT_EQ(find.index, 2u);  // the header is row 0

  wchar_t        buffer[8] = {};
  CtlListItemMsg get = {};
  get.fieldMask = CTL_LIST_FIELD_TEXT;
  get.index = 2;
  get.textCapacity = 8;
  get.text = buffer;
  FrameSendMessage(list, CTL_LIST_MSG_GET_ITEM, &get, nullptr);
  EXPECT_STREQ(buffer, L"r1");
  // Only four rows exist, so index 9 is answered by setting the index to null.
  get.index = 9;
  FrameSendMessage(list, CTL_LIST_MSG_GET_ITEM, &get, nullptr);
  EXPECT_EQ(get.index, CTL_LIST_INDEX_NULL);
}

// 20 rows of one line in room for 5: a page is 5 rows; the scroll bar's
// pages move 4 rows either way.
TEST_F(MultiListTest, PagesAndTheLargestFirstRow) {
  for (uint32_t style : {0u, (uint32_t)CTL_LIST_STYLE_HEADER}) {
    SCOPED_TRACE(style);
    FrameId list = Create(style);
    // One row fewer with a header keeps the total at 20 in both passes.
    AddRows(list, style ? 19 : 20);
    Ready();
    // Row 19 cannot be the first one shown, so the list stops at its largest first row: 20 - 5 =
    // 15, or 19 - 5 = 14 with a header.
    CtlSendValue(list, CTL_LIST_MSG_SCROLL_TO, 19);
    EXPECT_EQ(Get(list, CTL_LIST_MSG_GET_FIRST), style ? 14u : 15u);
    CtlSendValue(list, CTL_LIST_MSG_SCROLL_TO, 0);
    FrameId bar = FrameGetChild(list, 0);
    EXPECT_TRUE(FrameIsShown(bar));
    FrameNotify(bar, CTL_SCROLL_NOTIFY_PAGE_FORWARD, 0, nullptr);
    EXPECT_EQ(Get(list, CTL_LIST_MSG_GET_FIRST), 4u);
    // Forward to 8 and back to 4: both directions must move by the same amount to end where they
    // began.
    FrameNotify(bar, CTL_SCROLL_NOTIFY_PAGE_FORWARD, 0, nullptr);
    FrameNotify(bar, CTL_SCROLL_NOTIFY_PAGE_BACK, 0, nullptr);
    EXPECT_EQ(Get(list, CTL_LIST_MSG_GET_FIRST), 4u);
    FrameDestroy(list);
  }
}

TEST_F(MultiListTest, FewRowsNeedNoScrollBar) {
  FrameId list = Create(0, 1, nullptr, 10 * kCtlLine);
  AddRows(list, 3);
  Ready();
  EXPECT_FALSE(FrameIsShown(FrameGetChild(list, 0)));
  // Even when the hidden bar sends a line step, the first row must stay at 0, because all three
  // rows already fit.
  FrameNotify(FrameGetChild(list, 0), CTL_SCROLL_NOTIFY_LINE_FORWARD, 0, nullptr);
  EXPECT_EQ(Get(list, CTL_LIST_MSG_GET_FIRST), 0u);
}

TEST_F(MultiListTest, OriginBottomRunsTheWheelAndBarTheOtherWay) {
  for (uint32_t style : {0u, (uint32_t)CTL_LIST_STYLE_ORIGIN_BOTTOM}) {
    SCOPED_TRACE(style);
    FrameId list = Create(style);
    AddRows(list, 20);
    Ready();
    CtlSendValue(list, CTL_LIST_MSG_SCROLL_TO, 5);
    int32_t position = -1;
    FrameSendMessage(FrameGetChild(list, 0), CTL_SCROLL_MSG_GET_POSITION, nullptr, &position);
    EXPECT_EQ(position, style ? 10 : 5);  // from the end: 20 - 5 - 5
    // One turn of -120 moves a single row: from 5 to 6 normally, and from 5 to 4 with the origin
    // at the bottom.
    FrameMouseMsg wheel = {(uint32_t)-120, 0, 5, 5, 1, 0, 0};
    Send(list, FRAME_MSG_MOUSE_WHEEL, &wheel);
    EXPECT_EQ(Get(list, CTL_LIST_MSG_GET_FIRST), style ? 4u : 6u);
    // A position is absolute, so the wheel step before it does not matter. Counted from the other
    // end it gives 15 - 3 = 12, where 15 is the largest first row.
    FrameNotify(FrameGetChild(list, 0), CTL_SCROLL_NOTIFY_POSITION, 3, nullptr);
    EXPECT_EQ(Get(list, CTL_LIST_MSG_GET_FIRST), style ? 12u : 3u);
    FrameDestroy(list);
  }
}

TEST_F(MultiListTest, ScrollBarOnTheLeftPushesTheCellsRight) {
  for (uint32_t style : {0u, (uint32_t)CTL_LIST_STYLE_SCROLL_ON_LEFT}) {
    SCOPED_TRACE(style);
    FrameId list = Create(style);
    AddRows(list, 20);
    Ready();
    // Twenty rows make the bar appear, and a point on it belongs to no row. One edge must
    // therefore miss and the other hit, swapping with the style.
    EXPECT_EQ(Hit(list, RowPoint(1, 0)).row, style ? CTL_LIST_INDEX_NULL : 0u);
    EXPECT_EQ(Hit(list, RowPoint(199, 0)).row, style ? 0u : CTL_LIST_INDEX_NULL);
    FrameDestroy(list);
  }
}

// A server update clears the list under the mouse before the next content
// pass: the mouse finds no row instead of a stale one.
TEST_F(MultiListTest, HitTestRightAfterAClear) {
  FrameId list = Create(0);
  AddRows(list, 20);
  Ready();
  CtlSendValue(list, CTL_LIST_MSG_SCROLL_TO, 10);
  Step();
  EXPECT_EQ(Hit(list, RowPoint(5, 0)).row, 10u);
  FrameSendMessage(list, CTL_LIST_MSG_CLEAR, nullptr, nullptr);
  Move(list, RowPoint(5, 0), true, 0);
  EXPECT_EQ(Hit(list, RowPoint(5, 0)).row, CTL_LIST_INDEX_NULL);
  // Rows exist again, but none has been placed yet, so the hit test must still miss. After the
  // content pass the top line is row 0, not the old row 10.
  AddRows(list, 3);  // fewer than before, before any content pass
  EXPECT_EQ(Hit(list, RowPoint(5, 0)).row, CTL_LIST_INDEX_NULL);
  Ready();
  EXPECT_EQ(Hit(list, RowPoint(5, 0)).row, 0u);
}

TEST_F(MultiListTest, ClicksSelectReportAndActivate) {
  FrameId list = Create(0);
  AddRows(list, 3);
  Ready();
  FrameMouseMsg down = {0, 1, 5, RowPoint(5, 1).y, 1, 1, 0};
  Send(list, FRAME_MSG_MOUSE_DOWN, &down);
  Release(list, true, RowPoint(5, 1));
  // The order is part of the contract: the selection is reported first, so a parent handling the
  // later notes already knows the selected row.
  NoteList expected = {{list, CTL_LIST_NOTIFY_SELECTED, 1},
                       {list, CTL_LIST_NOTIFY_DOUBLE_CLICK, 1},
                       {list, CTL_LIST_NOTIFY_CLICK, 1},
                       {list, CTL_LIST_NOTIFY_ACTIVATE, 1}};
  EXPECT_EQ(Notes(), expected);
}

// Hovering reports leaving and entering cells; a parent that destroys the
// list on leaving ends the handling.
TEST_F(MultiListTest, HoverReportsStopWhenTheListIsGone) {
  FrameId list = Create(0);
  AddRows(list, 3);
  Ready();
  Move(list, RowPoint(5, 0), true, 0);
  Move(list, RowPoint(5, 2), true, 0);
  EXPECT_EQ(Notes(), (NoteList{{list, CTL_LIST_NOTIFY_ENTER, 0},
                               {list, CTL_LIST_NOTIFY_LEAVE, 0},
                               {list, CTL_LIST_NOTIFY_ENTER, 2}}));
  Notes().clear();
  // Armed only now, because the move from row 0 to row 2 above sends a leave of its own and would
  // have destroyed the list too early.
  DestroyOn() = CTL_LIST_NOTIFY_LEAVE;
  Move(list, RowPoint(5, 1), true, 0);
  EXPECT_FALSE(FrameIsValid(list));
  // Entering row 1 would be the next report, but the list is gone once the leave has been handled.
  EXPECT_EQ(Notes(), (NoteList{{list, CTL_LIST_NOTIFY_LEAVE, 2}}));
}

TEST_F(MultiListTest, ClickReportsStopWhenTheListIsGone) {
  FrameId list = Create(0);
  AddRows(list, 3);
  Ready();
  // The selection is the first of the four notes an ordinary click gives, so destroying the list
  // there must suppress the other three.
  DestroyOn() = CTL_LIST_NOTIFY_SELECTED;
  FrameMouseMsg down = {0, 1, 5, RowPoint(5, 1).y, 1, 1, 0};
  Send(list, FRAME_MSG_MOUSE_DOWN, &down);
  EXPECT_FALSE(FrameIsValid(list));
  EXPECT_EQ(Notes(), (NoteList{{list, CTL_LIST_NOTIFY_SELECTED, 1}}));
}

}  // namespace
