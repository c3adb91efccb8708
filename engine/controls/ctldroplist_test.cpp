// The drop list on the frame system's doubles: selection by message, keys,
// type-ahead on the frame timers, the mouse over the popup, sorting as
// texts arrive, and parents that destroy it from a notification.
#include <random>

#include "engine/controls/ctltest.h"

namespace {

using NoteList = std::vector<CtlNote>;

// Fixture for one drop list per call of Create. The packed texts live in param, a member, so the
// buffer handed to FrameCreate stays alive after Create returns.
class DropListTest : public CtlFixture {
 protected:
  // Items from the texts, created as one create parameter.
  FrameId Create(std::vector<std::wstring> texts, uint32_t style = 0) {
    // A test may call Create more than once; without the clear, the earlier items would be packed
    // again in front of the new ones.
    param.clear();
    for (const std::wstring& text : texts) {
      std::wstring coded = Coded(text.c_str());
      param.insert(param.end(), coded.begin(), coded.end());
    }
    // One more 0 closes the run of texts. For an empty list it is the whole parameter.
    param.push_back(0);
    parent = Parent();
    FrameId dl = FrameCreate(parent, style, 1, CtlDropListProc, (uintptr_t)param.data(), nullptr);
    FrameSetRectOrigin(dl, FramePoint{10, 400}, FramePoint{120, kCtlLine});
    return dl;
  }
  static std::wstring Text(FrameId dl, uint32_t index) {
    // Zeroed first, so the result is an empty string when the message writes nothing.
    wchar_t         buffer[64] = {};
    CtlDropListText get = {index, 64, buffer};
    FrameSendMessage(dl, CTL_DROPLIST_MSG_GET_TEXT, &get, nullptr);
    return buffer;
  }
  // A point of the drop list over the popup's row.
  static FramePoint OverRow(FrameId dl, uint32_t row) {
    // The popup is a child of the drop list, so it has to be open here. Rows count down from the
    // popup's top while y grows upward: row 2 is 2.5 lines below the top edge. The point is mapped
    // back to the drop list, which is the frame the mouse doubles address.
    FrameId  popup = FrameGetChild(dl, CTL_DROPLIST_LIST);
    MathRect rect;
    FrameGetRect(&rect, popup);
    FramePoint point;
    FrameMapPoint(&point, popup, FramePoint{5, (rect.y1 - rect.y0) - kCtlLine * ((float)row + 0.5f)}, dl);
    return point;
  }
  std::vector<wchar_t> param;
  FrameId              parent = 0;
};

TEST_F(DropListTest, SetSelectionTakesMinusOneAsTheLastItem) {
  FrameId dl = Create({});
  EXPECT_EQ(CtlDropListGetSelection(dl), -1);
  CtlDropListSetSelection(dl, CTL_DROPLIST_INDEX_NULL);
  EXPECT_EQ(CtlDropListGetSelection(dl), -1);
  for (const wchar_t* text : {L"one", L"two", L"three"})
    CtlDropListAddItem(dl, Coded(text).c_str(), 7);
  // With three items the same value that left an empty list at -1 now selects index 2.
  CtlDropListSetSelection(dl, CTL_DROPLIST_INDEX_NULL);
  EXPECT_EQ(CtlDropListGetSelection(dl), 2);
  EXPECT_EQ(CtlDropListGetItemData(dl, 2), 7u);
  // Selecting from code is not reported to the parent.
  EXPECT_TRUE(Notes().empty());
  // Index 3 is one past the last of three items and must assert instead of being clamped.
  EXPECT_DEATH(CtlDropListSetSelection(dl, 3), "selection < prop->items.Count");
}

TEST_F(DropListTest, DownOpensThenMovesAndStaysAtTheLast) {
  FrameId dl = Create({L"a", L"b", L"c"});
  TextDouble::CompleteAll();
  EXPECT_EQ(CtlDropListGetSelection(dl), 0);
  // The first Down opens the popup and leaves the selection at 0.
  Key(dl, 28);
  EXPECT_TRUE(CtlDropListIsOpen(dl));
  EXPECT_EQ(CtlDropListGetSelection(dl), 0);
  // From 0 the keys go to 1, then 2, and the third has nowhere to go. Key 30 moves forward just as
  // 28 does.
  Key(dl, 28);
  Key(dl, 30);
  Key(dl, 28);  // at the last
  EXPECT_EQ(CtlDropListGetSelection(dl), 2);
  // The popup keeps a highlight of its own, which must follow the selection.
  int32_t highlighted = -1;
  FrameSendMessage(FrameGetChild(dl, CTL_DROPLIST_LIST), CTL_LIST_MSG_GET_SELECTION, nullptr, &highlighted);
  EXPECT_EQ(highlighted, 2);
  Key(dl, 9);  // Escape closes
  EXPECT_FALSE(CtlDropListIsOpen(dl));
  // Two selection reports for three moving keys: the press at the last item reports nothing.
  NoteList expected = {{dl, CTL_DROPLIST_NOTIFY_OPENED, 0},
                       {dl, CTL_DROPLIST_NOTIFY_SELECTED, 1},
                       {dl, CTL_DROPLIST_NOTIFY_SELECTED, 2},
                       {dl, CTL_DROPLIST_NOTIFY_CLOSED, 0}};
  EXPECT_EQ(Notes(), expected);
}

TEST_F(DropListTest, DownAndUpOnAnEmptyOpenListChangeNothing) {
  FrameId dl = Create({});
  CtlDropListOpen(dl);
  // Opening sends its own report; it is dropped here so that what remains comes from the keys
  // alone.
  Notes().clear();
  for (uint32_t key : {28u, 30u, 31u, 29u})
    Key(dl, key);
  EXPECT_EQ(CtlDropListGetSelection(dl), -1);
  EXPECT_TRUE(Notes().empty());
}

TEST_F(DropListTest, TypeAheadWithinASecondAndAfterAPause) {
  FrameId dl = Create({L"cab", L"Chart", L"cherry", L"apple"}, CTL_STYLE_TAB_STOP);
  TextDouble::CompleteAll();
  Step();
  CtlDropListOpen(dl);
  Key(dl, 'C');
  EXPECT_EQ(CtlDropListGetSelection(dl), 0);
  Advance(0.5f);
  Key(dl, 'H');
  EXPECT_EQ(CtlDropListGetSelection(dl), 1);  // "ch", any case
  Advance(0.5f);
  // This key comes a full second after the first and still extends the search to "che": the pause
  // is measured from the previous key, not from the start of the search.
  Key(dl, 'E');
  EXPECT_EQ(CtlDropListGetSelection(dl), 2);
  Advance(1.0f);
  Key(dl, 'A');  // a new search
  EXPECT_EQ(CtlDropListGetSelection(dl), 3);
  Advance(1.0f);
  // A full second has passed, so this search starts at "c" and finds index 0; "cx" then matches
  // nothing and leaves it there.
  Key(dl, 'C');
  Key(dl, 'X');  // no item: unchanged
  EXPECT_EQ(CtlDropListGetSelection(dl), 0);
}

TEST_F(DropListTest, ReleaseOutsideTheRowsKeepsThePopupOpen) {
  FrameId dl = Create({L"a", L"b", L"c"});
  TextDouble::CompleteAll();
  Step();
  Press(dl, FramePoint{5, 5});
  TextDouble::CompleteAll();
  Step();
  Step();
  ASSERT_TRUE(CtlDropListIsOpen(dl));
  Release(dl, true, FramePoint{5, 5});  // over the field
  EXPECT_TRUE(CtlDropListIsOpen(dl));
  // Moving highlights row 2 without a report; the release that follows takes the row under the
  // mouse, 1, not the highlighted one.
  Move(dl, OverRow(dl, 2), false);
  int32_t highlighted = -1;
  FrameSendMessage(FrameGetChild(dl, CTL_DROPLIST_LIST), CTL_LIST_MSG_GET_SELECTION, nullptr, &highlighted);
  EXPECT_EQ(highlighted, 2);
  Release(dl, false, OverRow(dl, 1));
  EXPECT_FALSE(CtlDropListIsOpen(dl));
  EXPECT_EQ(CtlDropListGetSelection(dl), 1);
  NoteList expected = {{dl, CTL_DROPLIST_NOTIFY_OPENED, 0},
                       {dl, CTL_DROPLIST_NOTIFY_SELECTED, 1},
                       {dl, CTL_DROPLIST_NOTIFY_CLOSED, 0}};
  EXPECT_EQ(Notes(), expected);
}

// True when a belongs after b. Equal texts give false both ways, so they count as neither before
// nor after.
bool Alphabetical(const wchar_t* a, uint32_t, const wchar_t* b, uint32_t) { return wcscmp(a, b) > 0; }

// Each text arrives while the others are pending: the sort meets items that
// compare as neither and must stay in its range; the selection follows its
// item.
TEST_F(DropListTest, ResortKeepsTheSelectedItem) {
  FrameId dl = Create({L"kiwi", L"fig", L"pear", L"apple", L"lime"});
  CtlDropListSetSelection(dl, 2);  // pear
  // The sort is set before the texts have arrived, so the order settles while they come in. The
  // selected item travels from index 2 to 4.
  FrameSendMessage(dl, CTL_DROPLIST_MSG_SET_SORT, (void*)&Alphabetical, nullptr);
  TextDouble::CompleteAll();
  std::vector<std::wstring> texts;
  for (uint32_t i = 0; i < 5; ++i)
    texts.push_back(Text(dl, i));
  EXPECT_EQ(texts, (std::vector<std::wstring>{L"apple", L"fig", L"kiwi", L"lime", L"pear"}));
  EXPECT_EQ(Text(dl, (uint32_t)CtlDropListGetSelection(dl)), L"pear");
  // The selected index changed, but the item did not, so the parent hears nothing.
  EXPECT_TRUE(Notes().empty());
}

TEST_F(DropListTest, SortsManyItemsWithRepeats) {
  // A fixed seed gives the same items on each run.
  std::mt19937              random(7);
  std::vector<std::wstring> texts;
  // Twenty letters by five digits make 100 possible texts, "a0" to "t4", so 300 items must contain
  // repeats.
  for (int i = 0; i < 300; ++i)
    texts.push_back(std::wstring(1, (wchar_t)(L'a' + random() % 20)) + std::to_wstring(random() % 5));
  FrameId dl = Create(texts);
  TextDouble::CompleteAll();
  FrameSendMessage(dl, CTL_DROPLIST_MSG_SET_SORT, (void*)&Alphabetical, nullptr);
  std::vector<std::wstring> sorted;
  for (uint32_t i = 0; i < texts.size(); ++i)
    sorted.push_back(Text(dl, i));
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(sorted, texts);
}

// A parent that destroys the drop list on the selection report: the popup
// is not closed on the freed record.
TEST_F(DropListTest, ReportsStopWhenTheDropListIsGone) {
  // On the selection report the list survives the key and dies at the release over row 2; on the
  // opening report it dies in the key itself, and the branch below is skipped.
  for (uint32_t destroyOn : {(uint32_t)CTL_DROPLIST_NOTIFY_SELECTED, (uint32_t)CTL_DROPLIST_NOTIFY_OPENED}) {
    SCOPED_TRACE(destroyOn);
    FrameId dl = Create({L"a", L"b", L"c"});
    TextDouble::CompleteAll();
    Step();
    Step();
    DestroyOn() = destroyOn;
    Key(dl, 28);
    if (FrameIsValid(dl)) {
      TextDouble::CompleteAll();
      Step();
      Step();
      Release(dl, false, OverRow(dl, 2));
    }
    EXPECT_FALSE(FrameIsValid(dl));
    // The next pass builds a new list and must not see these reports.
    Notes().clear();
  }
}

}  // namespace
