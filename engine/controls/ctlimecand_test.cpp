// The input-method candidate and reading windows: labels, paging, counters,
// clicks into commands, sizes, and the edit opening and closing them.
#include "base/os/ime.h"
#include "engine/controls/ctltest.h"

namespace {

// Strings as the input-method block carries them: 16-bit units, each with
// its terminator.
std::vector<uint16_t> Block(const std::vector<std::wstring>& strings) {
  std::vector<uint16_t> units;
  for (const std::wstring& s : strings) {
    units.insert(units.end(), s.begin(), s.end());
    units.push_back(0);
  }
  return units;
}

struct Page {
  uint32_t vertical, total, label;
  int32_t  selection;
  uint32_t pageStart, pageSize, onPage;
};

class ImeCandTest : public CtlFixture {
 protected:
  void SetUp() override {
    CtlFixture::SetUp();
    CtlTesting::ImeLog().clear();
    m_window = FrameCreate(Parent(), 0x120, 1, CtlImeCandProc, 0, nullptr);
  }
  void Show(const Page& page, std::vector<std::wstring> strings = {}) {
    if (strings.empty())
      for (uint32_t i = 0; i < page.onPage; ++i)
        strings.push_back(std::wstring(1, (wchar_t)(L'a' + i)));
    m_units = Block(strings);
    FrameImeCandidatesRecord rec = {{page.vertical, page.total, page.label, (uint32_t)page.selection, page.pageStart,
                                     page.pageSize, page.onPage, (uint32_t)(m_units.size() * 2)},
                                    m_units.data()};
    FrameSendMessage(m_window, CTL_IMECAND_MSG_SHOW, &rec, nullptr);
  }
  FrameId Item(uint32_t i) const { return FrameGetChild(m_window, CTL_IMECAND_CHILD_FIRST + (int32_t)i); }
  int32_t Number(uint32_t i) const {
    CtlTextSelNumber number = {-2, 0};
    FrameSendMessage(Item(i), CTL_TEXTSEL_MSG_GET_NUMBER, nullptr, &number);
    return number.number;
  }
  std::wstring Counter() const {
    CArray<wchar_t> text;
    CtlTextGetDecodedText(FrameGetChild(m_window, CTL_IMECAND_CHILD_COUNTER), &text);
    return text.Count() ? std::wstring(text.Ptr()) : L"";
  }
  FrameId               m_window = 0;
  std::vector<uint16_t> m_units;
};

TEST_F(ImeCandTest, LabelsAndShownItems) {
  Show({0, 9, 1, 0, 0, 9, 9});
  for (uint32_t i = 0; i < 9; ++i) {
    EXPECT_EQ(Number(i), (int32_t)i + 1);
    EXPECT_TRUE(FrameIsShown(Item(i)));
  }
  EXPECT_FALSE(FrameIsShown(Item(9)));
  CArray<wchar_t> text;
  CtlTextSelectableGetText(Item(2), &text);
  EXPECT_EQ(std::wstring(text.Ptr()), L"c");
  // A tenth candidate is labelled 0; a short last page shows its empty
  // places disabled.
  Show({0, 16, 1, 12, 10, 10, 6});
  EXPECT_EQ(Number(9), 0);
  EXPECT_TRUE(FrameIsShown(Item(9)));
  EXPECT_TRUE(FrameIsEnabled(Item(5)));
  EXPECT_FALSE(FrameIsEnabled(Item(6)));
  EXPECT_TRUE(CtlTextSelectableIsSelected(Item(2)));
  Show({0, 16, 1, 13, 10, 10, 6});
  EXPECT_FALSE(CtlTextSelectableIsSelected(Item(2)));
  EXPECT_TRUE(CtlTextSelectableIsSelected(Item(3)));
}

// Counter and page buttons per page: {page, counter, next, previous}.
TEST_F(ImeCandTest, CountersAndButtons) {
  struct Case {
    Page         page;
    const wchar_t* counter;
    bool         next, previous;
  } cases[] = {
      {{0, 25, 1, -1, 18, 9, 7}, L"3/3", false, true},
      {{0, 25, 1, 20, 18, 9, 7}, L"21/25", false, true},
      {{0, 25, 1, 3, 0, 9, 9}, L"4/25", true, false},
      {{0, 25, 1, -1, 9, 9, 9}, L"2/3", true, true},
      {{0, 5, 1, -1, 0, 0, 5}, L"1/5", false, false},  // page size 0 taken as 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.page.pageStart << " " << c.page.selection);
    Show(c.page);
    EXPECT_EQ(Counter(), c.counter);
    FrameId next = FrameGetChild(m_window, CTL_IMECAND_CHILD_NEXT);
    FrameId previous = FrameGetChild(m_window, CTL_IMECAND_CHILD_PREV);
    EXPECT_EQ(FrameIsShown(next), c.page.selection != -1);
    EXPECT_EQ(FrameIsEnabled(next), c.next);
    EXPECT_EQ(FrameIsEnabled(previous), c.previous);
  }
  // More than ten on a page: ten are shown.
  std::vector<std::wstring> twelve(12, L"x");
  Show({0, 30, 1, 0, 0, 12, 12}, twelve);
  for (uint32_t i = 0; i < 10; ++i)
    EXPECT_TRUE(FrameIsEnabled(Item(i)));
  EXPECT_EQ(Counter(), L"1/30");
  // Strings running past the block are not read.
  m_units = {L'p', 0, L'q'};
  FrameImeCandidatesRecord rec = {{0, 3, 1, 0, 0, 3, 3, 6}, m_units.data()};
  FrameSendMessage(m_window, CTL_IMECAND_MSG_SHOW, &rec, nullptr);
  CArray<wchar_t> text;
  CtlTextSelectableGetText(Item(1), &text);
  EXPECT_EQ(std::wstring(text.Ptr()), L"q");
}

TEST_F(ImeCandTest, ClicksBecomeCommands) {
  Show({0, 25, 1, 20, 18, 9, 7});
  FrameNotify(Item(4), CTL_TEXTSEL_NOTIFY_ACTIVATE, 0, nullptr);
  FrameNotify(FrameGetChild(m_window, CTL_IMECAND_CHILD_NEXT), CTL_BTN_NOTIFY_CLICK, 0, nullptr);
  std::vector<std::string> expected = {"command 3 22", "command 2 0"};
#ifndef _WIN32
  expected.push_back("page down");  // Windows presses the real key
#endif
  EXPECT_EQ(CtlTesting::ImeLog(), expected);
  // A vertical list scrolls by candidates and pages of size - 1, within the
  // list, and makes the position the page start.
  Show({1, 25, 1, 0, 9, 9, 9});
  FrameId bar = FrameGetChild(m_window, CTL_IMECAND_CHILD_SCROLL);
  EXPECT_TRUE(FrameIsShown(bar));
  EXPECT_FALSE(FrameIsShown(FrameGetChild(m_window, CTL_IMECAND_CHILD_COUNTER)));
  struct Case {
    uint32_t notifyId, value;
    const char* command;
  } cases[] = {
      {CTL_SCROLL_NOTIFY_LINE_FORWARD, 0, "command 4 10"},
      {CTL_SCROLL_NOTIFY_PAGE_BACK, 0, "command 4 1"},
      {CTL_SCROLL_NOTIFY_POSITION, 40, "command 4 16"},  // the last page's start
  };
  for (const Case& c : cases) {
    CtlTesting::ImeLog().clear();
    FrameNotify(bar, c.notifyId, c.value, nullptr);
    EXPECT_EQ(CtlTesting::ImeLog(), std::vector<std::string>{c.command});
  }
  // Page size 0: a page step still moves by one.
  Show({1, 5, 1, 0, 2, 0, 1});
  CtlTesting::ImeLog().clear();
  FrameNotify(bar, CTL_SCROLL_NOTIFY_PAGE_FORWARD, 0, nullptr);
  EXPECT_EQ(CtlTesting::ImeLog(), std::vector<std::string>{"command 4 3"});
}

TEST_F(ImeCandTest, ReadingWindowSizes) {
  FrameId  reading = FrameCreate(Parent(), 0x120, 2, CtlImeReadingProc, 0, nullptr);
  auto     show = [&](uint32_t horizontal, std::vector<std::wstring> strings, uint32_t count) {
    m_units = Block(strings);
    FrameImeReadingRecord rec = {{horizontal, count, 0, (uint32_t)(m_units.size() * 2)}, m_units.data()};
    FrameSendMessage(reading, CTL_IMEREADING_MSG_SHOW, &rec, nullptr);
  };
  float insets = 3 + 3, insetsV = 2 + 2;
  show(0, {L"a", L"b"}, 2);
  // Two rows are as tall as four, with 2 units between rows.
  EXPECT_FLOAT_EQ(Measure(reading).y, 4 * kCtlLine + 3 * 2 + insetsV);
  EXPECT_FLOAT_EQ(Measure(reading).x, kCtlLine + insets);  // no narrower than a line is high
  show(0, std::vector<std::wstring>(5, L"abc"), 5);
  EXPECT_FLOAT_EQ(Measure(reading).y, 5 * kCtlLine + 4 * 2 + insetsV);
  show(1, {L"a", L"bb", L"c"}, 3);
  EXPECT_FLOAT_EQ(Measure(reading).x, 4 * kCtlChar + 2 * 3 + insets);
  EXPECT_FLOAT_EQ(Measure(reading).y, kCtlLine + insetsV);
  // More than twenty count as twenty.
  show(1, std::vector<std::wstring>(25, L"a"), 25);
  EXPECT_FLOAT_EQ(Measure(reading).x, 20 * kCtlChar + 19 * 3 + insets);
}

// The focused edit opens, updates and closes both windows; focus loss
// closes them.
TEST_F(ImeCandTest, EditOpensAndClosesTheWindows) {
  FrameId edit = FrameCreate(Parent(), CTL_EDIT_STYLE_ENABLE_IME, 0, CtlEditProc, 0, nullptr);
  FrameSetRectOrigin(edit, FramePoint{0, 100}, FramePoint{200, 22});
  FrameSetFocus(edit);
  FrameImeStateRecord state = {1, IME_LANG_JPN};
  IFrame::Send(IFrame::Get(edit), FRAME_MSG_IME_STATE, &state, nullptr);
  m_units = Block({L"x", L"y"});
  FrameImeCandidatesRecord cands = {{0, 2, 1, 0, 0, 2, 2, (uint32_t)m_units.size() * 2}, m_units.data()};
  IFrame::Send(IFrame::Get(edit), FRAME_MSG_IME_CANDIDATES, &cands, nullptr);
  EXPECT_FALSE(FrameGetChild(edit, 1));  // an update opens nothing
  IFrame::Send(IFrame::Get(edit), FRAME_MSG_IME_CANDIDATES_OPEN, &cands, nullptr);
  FrameId window = FrameGetChild(edit, 1);
  ASSERT_TRUE(window);
  CArray<wchar_t> text;
  CtlTextSelectableGetText(FrameGetChild(window, CTL_IMECAND_CHILD_FIRST + 1), &text);
  EXPECT_EQ(std::wstring(text.Ptr()), L"y");
  FrameImeReadingRecord reading = {{0, 1, 0, 4}, m_units.data()};
  IFrame::Send(IFrame::Get(edit), FRAME_MSG_IME_READING, &reading, nullptr);
  ASSERT_TRUE(FrameGetChild(edit, 2));
  Step();
  // Both hang below the edit, the reading window first.
  MathRect r1, r2;
  FrameGetRect(&r1, FrameGetChild(edit, 2));
  FrameGetRect(&r2, window);
  EXPECT_LE(r1.y1, 104.01f);
  EXPECT_LE(r1.x1, r2.x0 + 0.01f);
  IFrame::Send(IFrame::Get(edit), FRAME_MSG_IME_CANDIDATES_CLOSE, nullptr, nullptr);
  EXPECT_FALSE(FrameGetChild(edit, 1));
  IFrame::Send(IFrame::Get(edit), FRAME_MSG_IME_CANDIDATES_OPEN, &cands, nullptr);
  FrameSetFocus(0);
  EXPECT_FALSE(FrameGetChild(edit, 1));
  EXPECT_FALSE(FrameGetChild(edit, 2));
}

}  // namespace
