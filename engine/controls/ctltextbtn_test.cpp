// Text buttons and selectable texts: clicks, hovering, number columns, the
// number-aware compare and the item side of a selectable list.
#include "engine/controls/ctltest.h"

namespace {

using NoteList = std::vector<CtlNote>;
using TextBtnTest = CtlFixture;

// Each expected note is the frame, the notification number and its value; number 6 is the click
// and 7 the hover. Notes() is cleared between the steps, so each comparison sees just its own
// step.
TEST_F(TextBtnTest, ClicksByMouseAndKeys) {
  FrameId parent = Parent();
  // The button's cursor is the hand, system cursor 1.
  FrameSetSystemCursorArt(FRAME_CURSOR_HAND, L"hand.tga", FrameHotSpot{8, 0});
  FrameId btn = FrameCreate(parent, 0, 0, CtlTextBtnProc, 0, nullptr);
  const IFrame::CursorArt* cursor = FrameGetRecord(btn)->cursor;
  ASSERT_TRUE(cursor);
  // 8 is the hot spot given to the hand cursor above, so it shows that the button picked that art.
  EXPECT_EQ(cursor->hotX, 8u);
  // Press, move off, release: nothing.
  Press(btn);
  // The move reports the pointer outside with the button held, which clears the pressed bit; the
  // release then finds nothing to click.
  Move(btn, {-3, -3}, false);
  Release(btn, false);
  EXPECT_TRUE(Notes().empty());
  Press(btn);
  Release(btn, true);
  EXPECT_EQ(Notes(), (NoteList{{btn, 6, 0}}));
  // Space down then up: one click; message 70 while pressed: none.
  Notes().clear();
  Key(btn, 21);
  // Key sends the key down only, so the button is still pressed here and ignores the request. The
  // one click noted below comes from the key up.
  FrameSendMessage(btn, CTL_TEXTBTN_MSG_CLICK, nullptr, nullptr);
  FrameKeyRecord up = {21, 0, 0};
  Send(btn, FRAME_MSG_KEY_UP, &up);
  EXPECT_EQ(Notes(), (NoteList{{btn, 6, 0}}));
  // Click on press: on the press, with its double-click bit.
  FrameId early = FrameCreate(parent, CTL_TEXTBTN_STYLE_CLICK_ON_PRESS, 0, CtlTextBtnProc, 0, nullptr);
  Notes().clear();
  FrameMouseMsg twice = {0, 1, 1, 1, 1, 1, 0};
  Send(early, FRAME_MSG_MOUSE_DOWN, &twice);
  // The release must add no second note, as the click-on-press style has already sent the click.
  Release(early, true);
  EXPECT_EQ(Notes(), (NoteList{{early, 6, 1}}));
  // Hover reports itself.
  Notes().clear();
  // The hover state is the pointer value itself, not an address.
  Send(btn, FRAME_MSG_MOUSE_HOVER, (void*)(uintptr_t)1);
  EXPECT_EQ(Notes(), (NoteList{{btn, 7, 1}}));
}

TEST_F(TextBtnTest, TextsAndLateDecodes) {
  FrameId parent = Parent();
  std::wstring coded = Coded(L"Go");
  FrameId btn = FrameCreate(parent, 0, 0, CtlTextBtnProc, (uintptr_t)coded.c_str(), nullptr);
  // Starts at 9 so that the expected 0 proves the handler wrote it. The text is still being
  // decoded, and the length is 0 until CompleteAll.
  uint32_t length = 9;
  FrameSendMessage(btn, CTL_TEXTBTN_MSG_GET_TEXT_LENGTH, &length, nullptr);
  EXPECT_EQ(length, 0u);
  TextDouble::CompleteAll();
  EXPECT_EQ(Notes(), (NoteList{{btn, 8, 0}}));
  wchar_t text[8];
  CtlTextBtnGetText(btn, text, 8);
  EXPECT_EQ(std::wstring(text), L"Go");
  // A plain text set while a decode is pending stays; cut to its maximum.
  FrameSetFontScale(0, 1 | 2);
  CtlTextBtnSetText(btn, L"Stop here", 4);
  Notes().clear();
  TextDouble::CompleteAll();
  // The decode from before the plain text finishes late and is refused, so no note 8 appears and
  // "Stop" stays.
  EXPECT_TRUE(Notes().empty());
  // Room for 3 characters holds two and the terminator.
  CtlTextBtnGetText(btn, text, 3);
  EXPECT_EQ(std::wstring(text), L"St");
  FrameSetRectOrigin(btn, FramePoint{0, 0}, FramePoint{100, 20});
  Step();
  ASSERT_EQ(Layer(btn, 6).Count(), 1u);
  EXPECT_EQ(GrDouble::Model(Layer(btn, 6)[0]).text, L"Stop");
  // The pointer is not over the button, so the default colour and not the hover colour is
  // expected.
  EXPECT_EQ(GrDouble::Model(Layer(btn, 6)[0]).argb, 0xFF64BEEBu);
}

using TextSelTest = CtlFixture;

// Runs of digits compare by value: item2 comes before item10, and a01 equals a1. Each pair is
// tried both ways round, so swapping the arguments must flip the sign.
TEST_F(TextSelTest, CompareReadsNumbers) {
  struct Case {
    const wchar_t *a, *b;
    int expected;
  } cases[] = {
      {L"item2", L"item10", -1},     {L"file9a", L"file10a", -1}, {L"file10a", L"file9b", -1},
      {L"abc", L"abc", 0},           {L"a", L"b", -1},            {L"a01", L"a1", 0},
      {L"x99999999999999999999999", L"x99999999999999999999998", 0},  // saturated alike
      {L"10", L"9", 1},              {L"", L"a", -1},             {L"a", L"", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CtlTextSelectableCompare(c.a, c.b), c.expected) << std::string(c.a, c.a + wcslen(c.a));
    EXPECT_EQ(CtlTextSelectableCompare(c.b, c.a), -c.expected);
  }
}

std::vector<std::pair<std::wstring, MathRect>> g_drawn;
// Subclassed in front of the row's own procedure, it notes each draw message and passes it on. The
// text is copied by its length, so no terminator is relied on.
int RecordDrawn(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == CTL_TEXTSEL_MSG_DRAW_TEXT || hdr->msgId == CTL_TEXTSEL_MSG_DRAW_NUMBER) {
    auto* text = static_cast<FrameTextMessage*>(data);
    g_drawn.push_back({std::wstring(text->text, text->length), text->rect});
  }
  return FrameCallNextProc(hdr, data, result);
}

TEST_F(TextSelTest, NumberColumnAndMeasure) {
  FrameId row = FrameCreate(Parent(), 0, 0, CtlTextSelectableProc, 0, nullptr);
  FrameSubclass(row, RecordDrawn, 0);
  FrameSendMessage(row, CTL_TEXTSEL_MSG_SET_TEXT, (void*)L"name", nullptr);
  CtlTextSelectableSetNumber(row, 7, 30);
  FrameSetRectOrigin(row, FramePoint{0, 0}, FramePoint{200, 20});
  // Drops whatever was recorded during setup, so exactly one step's two draws are counted.
  g_drawn.clear();
  Step();
  ASSERT_EQ(g_drawn.size(), 2u);
  EXPECT_EQ(g_drawn[0].first, L"7");
  EXPECT_FLOAT_EQ(g_drawn[0].second.x0, 0);
  EXPECT_FLOAT_EQ(g_drawn[0].second.x1, 30);
  EXPECT_EQ(g_drawn[1].first, L"name");
  EXPECT_FLOAT_EQ(g_drawn[1].second.x0, 30);
  // Insets 1 + 1 wide and 2 high.
  FramePoint size = Measure(row);
  // Four letters of "name", the 30 wide number column and the insets of 2.
  EXPECT_FLOAT_EQ(size.x, 4 * kCtlChar + 30 + 2);
  EXPECT_FLOAT_EQ(size.y, kCtlLine + 2);
}

// Codes 0, 1 and 2 stand for row10, row9 and row1. Number-aware order is row1, row9, row10, hence
// codes 2, 1, 0; a plain character compare would give 2, 0, 1.
TEST_F(TextSelTest, RowsOfASelectableList) {
  FrameId list = FrameCreate(Parent(), CTL_FRAMELIST_STYLE_KEEP_SELECTION, 0, CtlFrameListSelProc, 0, nullptr);
  FrameSendMessage(list, CTL_FRAMELIST_MSG_SET_SORT_FUNC, (void*)CtlTextSelectableSortHandler, nullptr);
  const wchar_t* names[] = {L"row10", L"row9", L"row1"};
  for (int32_t code = 0; code < 3; ++code) {
    FrameId row = CtlFrameListCreateItem(list, 0, code, CtlTextSelectableProc, 0);
    FrameSendMessage(row, CTL_TEXTSEL_MSG_SET_TEXT, (void*)names[code], nullptr);
  }
  // The names are set after the rows are created, so the sort is asked for once all of them are in
  // place.
  FrameSendMessage(list, CTL_FRAMELIST_MSG_RESORT, nullptr, nullptr);
  std::vector<int32_t> order;
  for (FrameId f = FrameGetRelative(list, FRAME_REL_CHILD_FIRST, 0); f;
       f = FrameGetRelative(list, FRAME_REL_CHILD_NEXT, f))
    order.push_back(FrameGetChildCode(f));
  EXPECT_EQ(order, (std::vector<int32_t>{2, 1, 0}));
  // A press selects the row and activates it.
  FrameId row9 = FrameGetChild(list, 1);
  Press(row9);
  int32_t selected = -1;
  EXPECT_TRUE(CtlFrameListGetSelection(list, &selected));
  EXPECT_EQ(selected, 1);
  EXPECT_TRUE(CtlTextSelectableIsSelected(row9));
  ASSERT_FALSE(Notes().empty());
  EXPECT_EQ(Notes().back().notifyId, (uint32_t)CTL_FRAMELIST_NOTIFY_ITEM);
  // Made unselectable: the list moves on to the next shown row.
  CtlSendValue(row9, CTL_TEXTSEL_MSG_SET_SELECTABLE, 0);
  EXPECT_TRUE(CtlFrameListGetSelection(list, &selected));
  // Code 0 is row10, the row after row9 in sorted order.
  EXPECT_EQ(selected, 0);
  EXPECT_FALSE(CtlTextSelectableIsSelected(row9));
}

}  // namespace
