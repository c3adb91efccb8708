// The edit control's text model: filters, limits, keys, mouse, clipboard,
// focus and hint, and the notifications a parent sees.
#include "engine/controls/ctledit.h"
#include "engine/controls/ctltest.h"
#include "engine/event/event.h"
#include "base/os/ime.h"
#ifndef _WIN32
#include "base/os/host/input_host.h"
#endif

namespace {

using NoteList = std::vector<CtlNote>;

enum : uint32_t {
  K_BACKSPACE = 18, K_DELETE = 19, K_ENTER = 20, K_TAB = 22, K_END = 23, K_HOME = 24, K_LEFT = 29, K_RIGHT = 30,
  K_A = 65, K_C = 67, K_V = 86, K_X = 88, M_CTRL = 2, M_SHIFT = 4, K_PAGE_DOWN = 26, K_PAGE_UP = 27, K_DOWN = 28,
  K_UP = 31,
};

class EditTest : public CtlFixture {
 protected:
  void SetUp() override {
    CtlFixture::SetUp();
    CtlTesting::Clipboard().clear();
    CtlTesting::ImeLog().clear();
  }
  FrameId Edit(uint32_t styles = 0) {
    if (!m_parent)
      m_parent = Parent();
    FrameId edit = FrameCreate(m_parent, styles, 0, CtlEditProc, 0, nullptr);
    FrameSetRectOrigin(edit, FramePoint{0, 0}, FramePoint{200, 22});
    return edit;
  }
  static void Type(FrameId edit, const std::wstring& chars) {
    for (wchar_t ch : chars) {
      FrameCharRecord rec = {(uint32_t)ch, 0, 0};
      Send(edit, FRAME_MSG_CHAR, &rec);
      CtlEditCheck(edit);
    }
  }
  static void Keys(FrameId edit, uint32_t key, uint32_t modifiers = 0) {
    Key(edit, key, modifiers);
    CtlEditCheck(edit);
  }
  static std::wstring Text(FrameId edit) { return CtlEditText(edit); }
  static std::pair<uint32_t, uint32_t> Sel(FrameId edit) { return CtlEditSel(edit); }
  static void SetMax(FrameId edit, uint32_t count) {
    FrameSendMessage(edit, CTL_EDIT_MSG_SET_MAX_CHARS, (void*)(uintptr_t)count, nullptr);
    CtlEditCheck(edit);
  }
  FrameId m_parent = 0;
};

// Typed characters against the styles: what is stored, and the lengths
// messages 71 and 72 report.
TEST_F(EditTest, FiltersTypedCharacters) {
  struct Case {
    uint32_t       styles;
    const wchar_t* typed;
    const wchar_t* stored;
    const wchar_t* reported;
  } cases[] = {
      {CTL_EDIT_STYLE_MULTIWORD | CTL_EDIT_STYLE_ALPHA, L"  ab  cd ", L"ab cd ", L"ab cd"},
      {CTL_EDIT_STYLE_LOWER | CTL_EDIT_STYLE_UPPER, L"jOHN smith", L"John Smith", L"John Smith"},
      {CTL_EDIT_STYLE_LOWER, L"AbC", L"abc", L"abc"},
      {CTL_EDIT_STYLE_UPPER, L"AbC", L"ABC", L"ABC"},
      {CTL_EDIT_STYLE_NUMERIC, L"a1 2b", L"12", L"12"},
      {CTL_EDIT_STYLE_ALPHA, L"a1 b\u00e9", L"ab\u00e9", L"ab\u00e9"},
      {CTL_EDIT_STYLE_ALPHA | CTL_EDIT_STYLE_NUMERIC, L"a1-", L"a1", L"a1"},
      {0, L"a\tb", L"a b", L"a b"},
      {CTL_EDIT_STYLE_NO_WHITESPACE, L"a\tb c", L"abc", L"abc"},
      {0, L"a\nb\x7f", L"a b ", L"a b "},
      {CTL_EDIT_STYLE_MULTILINE, L"a\nb", L"a\nb", L"a\nb"},
      {CTL_EDIT_STYLE_MULTILINE | CTL_EDIT_STYLE_NO_NEWLINE, L"a\nb", L"ab", L"ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.styles);
    FrameId edit = Edit(c.styles);
    Type(edit, c.typed);
    EXPECT_EQ(Text(edit), c.stored);
    std::wstring reported = c.reported;
    EXPECT_EQ(CtlEditGetTextLength(edit), reported.size());
    wchar_t buffer[32];
    CtlEditGetText(edit, 32, buffer);
    EXPECT_EQ(std::wstring(buffer), reported);
  }
}

TEST_F(EditTest, MaximumCountAndCutting) {
  FrameId edit = Edit();
  SetMax(edit, 16);
  Type(edit, L"0123456789abcdefg");
  EXPECT_EQ(Text(edit), L"0123456789abcde");
  // 15 characters, 3 selected: a typed character replaces them.
  CtlEditSetSelection(edit, 5, 2);
  Type(edit, L"X");
  EXPECT_EQ(Text(edit), L"01X56789abcde");
  EXPECT_EQ(Sel(edit), std::make_pair(3u, 3u));
  // Cutting clamps the cursor and anchor.
  CtlEditSetSelection(edit, 12, 10);
  SetMax(edit, 6);
  EXPECT_EQ(Text(edit), L"01X56");
  EXPECT_EQ(Sel(edit), std::make_pair(5u, 5u));
  // A cut through a surrogate pair cuts before the pair.
  CtlEditSetTextEx(edit, L"ab\xD83D\xDE00");  // 5 units with the terminator: room for 6
  EXPECT_EQ(Text(edit), L"ab\xD83D\xDE00");
  SetMax(edit, 4);
  EXPECT_EQ(Text(edit), L"ab");
  // A high half typed without room for its low half is refused.
  SetMax(edit, 4);
  Type(edit, std::wstring(L"\xD83D\xDE00"));
  EXPECT_EQ(Text(edit), L"ab");
  SetMax(edit, 5);
  Type(edit, std::wstring(L"\xD83D\xDE00"));
  EXPECT_EQ(Text(edit), L"ab\xD83D\xDE00");
}

TEST_F(EditTest, KeysMoveAndDelete) {
  FrameId edit = Edit();
  CtlEditSetTextEx(edit, L"alpha beta");
  struct Case {
    uint32_t cursor, anchor, key, modifiers, newCursor, newAnchor;
  } cases[] = {
      {8, 8, K_LEFT, M_CTRL, 6, 6},           // inside beta: its start
      {6, 6, K_LEFT, M_CTRL, 0, 0},           // start of beta: start of alpha
      {0, 0, K_LEFT, M_CTRL, 0, 0},           // at 0 nothing moves
      {0, 0, K_RIGHT, M_CTRL, 6, 6},          // start of alpha: start of beta
      {10, 10, K_RIGHT, M_CTRL, 10, 10},      // the end stays
      {3, 3, K_LEFT, M_CTRL | M_SHIFT, 0, 3}, // Shift extends
      {2, 7, K_LEFT, 0, 2, 2},                // a selection collapses to its lower end
      {7, 2, K_RIGHT, 0, 7, 7},
      {7, 2, K_RIGHT, M_SHIFT, 8, 2},
      {0, 0, K_LEFT, 0, 0, 0},
      {10, 10, K_RIGHT, 0, 10, 10},
      {4, 4, K_HOME, M_SHIFT, 0, 4},
      {4, 4, K_END, 0, 10, 10},
      {4, 4, K_A, M_CTRL, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cursor << " key " << c.key);
    CtlEditSetSelection(edit, c.cursor, c.anchor);
    Keys(edit, c.key, c.modifiers);
    EXPECT_EQ(Sel(edit), std::make_pair(c.newCursor, c.newAnchor));
  }
  Notes().clear();
  CtlEditSetSelection(edit, 5, 5);
  Keys(edit, K_BACKSPACE);
  Keys(edit, K_DELETE);
  EXPECT_EQ(Text(edit), L"alphbeta");
  CtlEditSetSelection(edit, 8, 8);
  Keys(edit, K_DELETE);  // the terminator stays
  CtlEditSetSelection(edit, 0, 0);
  Keys(edit, K_BACKSPACE);
  EXPECT_EQ(Text(edit), L"alphbeta");
  Keys(edit, K_ENTER);
  Keys(edit, K_TAB);
  Keys(edit, 9);
  Keys(edit, K_DELETE, 1);  // nothing while Alt is held
  EXPECT_EQ(Notes(), (NoteList{{edit, 6, 0}, {edit, 6, 0}, {edit, 6, 0}, {edit, 6, 0}, {edit, 9, 0}, {edit, 11, 0},
                               {edit, 10, 0}}));
  EXPECT_EQ(Text(edit), L"alphbeta");
  // Read-only: nothing changes, nothing is reported.
  FrameSendMessage(edit, CTL_EDIT_MSG_SET_READONLY, (void*)1, nullptr);
  EXPECT_TRUE(CtlSendMsg70Get(edit));
  Notes().clear();
  Keys(edit, K_DELETE);
  Type(edit, L"z");
  EXPECT_EQ(Text(edit), L"alphbeta");
  EXPECT_TRUE(Notes().empty());
}

TEST_F(EditTest, MouseSelectsWords) {
  FrameId edit = Edit();
  CtlEditSetTextEx(edit, L"alpha beta");
  FrameSetFocus(edit);
  // A click lands on the nearest boundary: 7 units a character.
  Press(edit, {3 * kCtlChar + 2, 5});
  EXPECT_EQ(Sel(edit), std::make_pair(3u, 3u));
  FrameMouseMsg twice = {0, 1, 2 * kCtlChar, 5, 1, 1, 0};
  Send(edit, FRAME_MSG_MOUSE_DOWN, &twice);
  EXPECT_EQ(Sel(edit), std::make_pair(6u, 0u));
  // Dragging extends from the press.
  Press(edit, {kCtlChar, 5});
  Move(edit, {4 * kCtlChar, 5}, true);
  EXPECT_EQ(Sel(edit), std::make_pair(4u, 1u));
  // Shift+click extends.
  FrameMouseMsg shift = {0, 0, 9 * kCtlChar, 5, 1, 1, M_SHIFT};
  Send(edit, FRAME_MSG_MOUSE_DOWN, &shift);
  EXPECT_EQ(Sel(edit), std::make_pair(9u, 1u));
}

TEST_F(EditTest, ClipboardCopyCutPaste) {
  FrameId edit = Edit();
  CtlEditSetTextEx(edit, L"alpha beta");
  CtlEditSetSelection(edit, 0, 5);
  Keys(edit, K_C, M_CTRL);
  EXPECT_EQ(CtlTesting::Clipboard(), L"alpha");
  Keys(edit, K_X, M_CTRL);
  EXPECT_EQ(Text(edit), L" beta");
  CtlEditSetSelection(edit, 5, 5);
  Keys(edit, K_V, M_CTRL);
  EXPECT_EQ(Text(edit), L" betaalpha");
  // The paste takes only what fits, and never half a pair.
  SetMax(edit, 14);
  CtlTesting::Clipboard() = L"xy\xD83D\xDE00z";
  Keys(edit, K_V, M_CTRL);
  EXPECT_EQ(Text(edit), L" betaalphaxy");
  // White space pasted into a no-white-space edit goes.
  FrameId tight = Edit(CTL_EDIT_STYLE_NO_WHITESPACE);
  CtlTesting::Clipboard() = L"a b";
  Keys(tight, K_V, M_CTRL);
  EXPECT_EQ(Text(tight), L"ab");
  FrameId noPaste = Edit(CTL_EDIT_STYLE_NO_PASTE);
  Keys(noPaste, K_V, M_CTRL);
  EXPECT_EQ(Text(noPaste), L"");
  // Passwords neither copy nor cut.
  FrameId password = Edit(CTL_EDIT_STYLE_PASSWORD);
  CtlEditSetTextEx(password, L"secret");
  CtlEditSetSelection(password, 0, 6);
  Keys(password, K_C, M_CTRL);
  Keys(password, K_X, M_CTRL);
  EXPECT_EQ(CtlTesting::Clipboard(), L"a b");
  EXPECT_EQ(Text(password), L"secret");
  // An empty edit copies its decoded hint.
  FrameId hinted = Edit();
  std::wstring coded = Coded(L"Name");
  FrameSendMessage(hinted, CTL_EDIT_MSG_SET_HINT, (void*)coded.c_str(), nullptr);
  TextDouble::CompleteAll();
  Keys(hinted, K_C, M_CTRL);
  EXPECT_EQ(CtlTesting::Clipboard(), L"Name");
  Keys(hinted, K_X, M_CTRL);
  EXPECT_EQ(Text(hinted), L"");
}

TEST_F(EditTest, FocusSelectsAndNotifies) {
  FrameId edit = Edit();
  FrameId keep = Edit(CTL_EDIT_STYLE_KEEP_SELECTION);
  CtlEditSetTextEx(edit, L"abc");
  CtlEditSetTextEx(keep, L"abc");
  CtlEditSetSelection(keep, 1, 1);
  Notes().clear();
  FrameSetFocus(edit);
  EXPECT_EQ(Sel(edit), std::make_pair(3u, 0u));
  FrameSetFocus(keep);
  EXPECT_EQ(Sel(edit), std::make_pair(3u, 3u));
  EXPECT_EQ(Sel(keep), std::make_pair(1u, 1u));
  EXPECT_EQ(Notes(), (NoteList{{edit, 7, 0}, {edit, 8, 0}, {keep, 7, 0}}));
  // A parent destroying the edit in a notification ends its handling.
  DestroyOn() = CTL_EDIT_NOTIFY_BLUR;
  FrameSetFocus(edit);
  EXPECT_FALSE(FrameIsValid(keep));
  DestroyOn() = CTL_EDIT_NOTIFY_CHANGED;
  Type(edit, L"x");
  EXPECT_FALSE(FrameIsValid(edit));
}

// The expected input-method log: Windows programs call the platform's own
// text and selection operations, which the log does not see.
std::vector<std::string> Platform(std::vector<std::string> lines) {
#ifdef _WIN32
  std::erase_if(lines, [](const std::string& line) { return line.rfind("command", 0) != 0; });
#endif
  return lines;
}

// An input-method edit with the focus, its language reported.
class EditImeTest : public EditTest {
 protected:
  FrameId FocusedIme(uint32_t language = IME_LANG_JPN) {
    FrameId edit = Edit(CTL_EDIT_STYLE_ENABLE_IME);
    FrameSetFocus(edit);
    FrameImeStateRecord state = {1, language};
    Send(edit, FRAME_MSG_IME_STATE, &state);
    CtlTesting::ImeLog().clear();
    Notes().clear();
    return edit;
  }
  static void Compose(FrameId edit, const std::wstring& text, uint32_t cursor, uint32_t anchor, bool composing,
                      std::vector<uint32_t> clauses = {}) {
    FrameImeCompositionRecord rec = {{cursor, anchor, 0, composing ? 1u : 0u, 0}, text.c_str(),
                                     (uint32_t)text.size(), clauses.data(), (uint32_t)clauses.size() / 3};
    Send(edit, FRAME_MSG_IME_COMPOSITION, &rec);
    CtlEditCheck(edit);
  }
};

TEST_F(EditImeTest, FocusSwitchesTheInputMethod) {
  FrameId edit = Edit(CTL_EDIT_STYLE_ENABLE_IME);
  CtlEditSetTextEx(edit, L"ab");
  FrameSetFocus(edit);
  EXPECT_EQ(CtlTesting::ImeLog(), Platform({"command 1 0", "text ab", "selection 2 2 0"}));
  EXPECT_EQ(EventGetImeState(), 5u);
  // Losing the focus while composing cancels the composition, then
  // reports the change before the blur.
  FrameImeStateRecord state = {1, IME_LANG_JPN};
  Send(edit, FRAME_MSG_IME_STATE, &state);
  Compose(edit, L"ab\x304B", 3, 2, true);
  CtlTesting::ImeLog().clear();
  Notes().clear();
  FrameSetFocus(0);
  EXPECT_EQ(CtlTesting::ImeLog(), (std::vector<std::string>{"command 5 0", "command 2 0", "command 0 0"}));
  EXPECT_EQ(Notes(), (NoteList{{edit, 6, 0}, {edit, 8, 0}}));
  EXPECT_EQ(EventGetImeState(), 0u);
  // A parent destroying the edit on the focus notification: the input
  // method was switched on before, and nothing touches the freed record.
  FrameId doomed = Edit(CTL_EDIT_STYLE_ENABLE_IME);
  DestroyOn() = CTL_EDIT_NOTIFY_FOCUS;
  CtlTesting::ImeLog().clear();
  FrameSetFocus(doomed);
  EXPECT_FALSE(FrameIsValid(doomed));
  EXPECT_EQ(CtlTesting::ImeLog().front(), "command 1 0");
  EXPECT_EQ(CtlTesting::ImeLog().back(), "command 0 0");
}

TEST_F(EditImeTest, CompositionRecords) {
  // Without a language nothing changes.
  FrameId quiet = FocusedIme(0);
  Compose(quiet, L"\x304B", 1, 0, true);
  EXPECT_EQ(Text(quiet), L"");
  EXPECT_TRUE(Notes().empty());
  FrameId edit = FocusedIme();
  Compose(edit, L"x\x304B\x306A", 3, 1, true, {1, 3, 1});
  EXPECT_EQ(Text(edit), L"x\x304B\x306A");
  EXPECT_EQ(Sel(edit), std::make_pair(3u, 1u));
  EXPECT_EQ(Notes(), (NoteList{{edit, 6, 0}}));
  // Typing completes the composition first.
  CtlTesting::ImeLog().clear();
  Type(edit, L"y");
  EXPECT_EQ(CtlTesting::ImeLog().front(), "command 6 0");
  // Indices past the text and inverted clauses from the input method are
  // bounded by the text.
  struct Case {
    uint32_t              cursor, anchor;
    std::vector<uint32_t> clauses;
    uint32_t              wantCursor, wantAnchor;
  } cases[] = {
      {0xFFFFFFFF, 7, {0, 2, 1}, 2, 2},
      {1, 0, {5, 9, 3, 2, 1, 0, 0, 0xFFFFFFFF, 6}, 1, 0},
  };
  for (const Case& c : cases) {
    Compose(edit, L"ab", c.cursor, c.anchor, true, c.clauses);
    EXPECT_EQ(Sel(edit), std::make_pair(c.wantCursor, c.wantAnchor));
  }
  // Selection moves from the input method are bounded too.
  FrameImeNoticeRecord move = {{9, 1, 9}};
  Send(edit, FRAME_MSG_IME_NOTICE, &move);
  CtlEditCheck(edit);
  EXPECT_EQ(Sel(edit), std::make_pair(2u, 1u));
  // A finished composition longer than the maximum is cut.
  SetMax(edit, 3);
  Compose(edit, L"abcd", 4, 4, false);
  EXPECT_EQ(Text(edit), L"ab");
}

// The rectangles the edit asks for: {kind, rect}.
std::vector<std::pair<uint32_t, MathRect>> g_rects;
int RectsProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_ADD_RECT) {
    auto* record = static_cast<const FrameAddRectRecord*>(data);
    g_rects.push_back({record->force, record->rect});
  }
  return FrameCallNextProc(hdr, data, result);
}

TEST_F(EditTest, SingleLineScrollsByEighties) {
  FrameId edit = Edit();
  FrameSubclass(edit, RectsProc, 0);
  // 72 characters: 504 units in a client area narrower than that.
  CtlEditSetTextEx(edit, std::wstring(72, L'm').c_str());
  Step();
  float width = 200 - 8;  // the insets of 4 on either side
  auto scrollX = [&] {
    CtlEditState state;
    CtlEditGetState(edit, &state);
    return state.scrollX;
  };
  // Cursor at the end: scrolled left by whole steps of 80, but never past
  // the text's end.
  float t = 72 * kCtlChar;
  EXPECT_FLOAT_EQ(scrollX(), std::max(-std::ceil((t - width) / 80) * 80, width - t));
  Keys(edit, K_HOME);
  Step();
  EXPECT_FLOAT_EQ(scrollX(), 0);
  // Cursor at 40 (x 280): one step right of the area's edge needs two steps.
  CtlEditSetSelection(edit, 40, 40);
  Step();
  EXPECT_FLOAT_EQ(scrollX(), -std::ceil((40 * kCtlChar - width) / 80) * 80);
  // A fitting text stays at the reserve; its caret at 0 moves right by the
  // UI scale to stay inside.
  CtlEditSetTextEx(edit, L"abc");
  CtlEditSetSelection(edit, 0, 0);
  g_rects.clear();
  Step();
  EXPECT_FLOAT_EQ(scrollX(), 0);
  float s = FrameGetUiScale();
  bool  caret = false;
  for (auto& [kind, rect] : g_rects)
    if (kind == 1) {
      caret = true;
      EXPECT_FLOAT_EQ(rect.x0, 0);
      EXPECT_FLOAT_EQ(rect.x1, 2 * s);
    }
  EXPECT_TRUE(caret);
  // A click on a scrolled text lands on the character under the point.
  CtlEditSetTextEx(edit, std::wstring(72, L'm').c_str());
  FrameSetFocus(edit);
  Step();
  Press(edit, {3 * kCtlChar, 5});
  EXPECT_EQ(Sel(edit).first, (uint32_t)std::lround((3 * kCtlChar - scrollX()) / kCtlChar));
}

TEST_F(EditTest, HintAndMessages) {
  FrameId      edit = Edit();
  std::wstring coded = Coded(L"Name");
  FrameSendMessage(edit, CTL_EDIT_MSG_SET_HINT, (void*)coded.c_str(), nullptr);
  TextDouble::CompleteAll();
  EXPECT_FLOAT_EQ(Measure(edit).x, 4 * kCtlChar + 8);
  // Typed text replaces the hint in the measure; emptied, the hint is back.
  Type(edit, L"ab");
  EXPECT_FLOAT_EQ(Measure(edit).x, 2 * kCtlChar + 8);
  Keys(edit, K_BACKSPACE);
  Keys(edit, K_BACKSPACE);
  EXPECT_FLOAT_EQ(Measure(edit).x, 4 * kCtlChar + 8);
  // A scale change decodes the hint again; until then none is shown.
  FrameSetFontScale(0, 1 | 2);
  EXPECT_FLOAT_EQ(Measure(edit).x, kCtlLine + 8);
  TextDouble::CompleteAll();
  EXPECT_FLOAT_EQ(Measure(edit).x, 4 * kCtlChar + 8);
  FrameSendMessage(edit, CTL_EDIT_MSG_SET_HINT, nullptr, nullptr);
  EXPECT_FLOAT_EQ(Measure(edit).x, kCtlLine + 8);
  // Passwords measure as stars, one per UTF-16 unit.
  FrameId password = Edit(CTL_EDIT_STYLE_PASSWORD);
  CtlEditSetTextEx(password, L"\xD83D\xDE00x");
  EXPECT_FLOAT_EQ(Measure(password).x, 3 * kCtlChar + 8);
}

// The texts the edit draws through its hook: the shown lines.
std::vector<std::wstring> g_drawn;
int DrawnProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == CTL_EDIT_MSG_DRAW_TEXT) {
    auto* text = static_cast<const FrameTextMessage*>(data);
    g_drawn.push_back(std::wstring(text->text, text->length));
  }
  return FrameCallNextProc(hdr, data, result);
}

// A multi-line edit with room for the given number of lines of the test
// font, its scroll bar and what it drew last.
class MultiLineTest : public EditTest {
 protected:
  FrameId MultiLine(float rows, uint32_t styles = 0) {
    FrameId edit = Edit(CTL_EDIT_STYLE_MULTILINE | styles);
    float   s = FrameGetUiScale();
    FrameSetRectOrigin(edit, FramePoint{0, 0}, FramePoint{200, rows * kCtlLine + (rows - 1) * 2 * s + 8});
    FrameSubclass(edit, DrawnProc, 0);
    return edit;
  }
  static std::wstring Drawn() {
    g_drawn.clear();
    Step();
    return g_drawn.empty() ? L"(none)" : g_drawn.back();
  }
  static std::tuple<uint32_t, int32_t, int32_t, int32_t> Bar(FrameId edit) {
    FrameId        bar = FrameGetChild(edit, 0);
    uint32_t       page = 0;
    int32_t        position = -1;
    CtlScrollRange range = {-1, -1};
    FrameSendMessage(bar, CTL_SCROLL_MSG_GET_PAGE_SIZE, nullptr, &page);
    FrameSendMessage(bar, CTL_SCROLL_MSG_GET_RANGE, nullptr, &range);
    FrameSendMessage(bar, CTL_SCROLL_MSG_GET_POSITION, nullptr, &position);
    return {page, range.min, range.max, position};
  }
  // n lines "aa" joined by line feeds, each starting at 3 i.
  static std::wstring Rows(uint32_t n, bool trailing = false) {
    std::wstring text;
    for (uint32_t i = 0; i < n; ++i)
      text += i + 1 < n || trailing ? L"aa\n" : L"aa";
    return text;
  }
};

TEST_F(MultiLineTest, ShortTextShowsWhole) {
  FrameId edit = MultiLine(10);
  CtlEditSetTextEx(edit, L"a\nb\nc");
  EXPECT_EQ(Sel(edit), std::make_pair(0u, 0u));  // set text puts the cursor at the start
  EXPECT_EQ(Drawn(), L"a\nb\nc");
  EXPECT_EQ(Bar(edit), std::make_tuple(3u, 0, 2, 0));
  // Everything fits: Page Down puts the cursor at 0, unless at the end.
  CtlEditSetSelection(edit, 3, 3);
  Keys(edit, K_PAGE_DOWN);
  EXPECT_EQ(Sel(edit), std::make_pair(0u, 0u));
  CtlEditSetSelection(edit, 5, 5);
  Keys(edit, K_PAGE_DOWN);
  EXPECT_EQ(Sel(edit), std::make_pair(5u, 5u));
  // Enter types a line feed, then reports Enter.
  Notes().clear();
  Keys(edit, K_ENTER);
  EXPECT_EQ(Text(edit), L"a\nb\nc\n");
  EXPECT_EQ(Notes(), (NoteList{{edit, 6, 0}, {edit, 9, 0}}));
  EXPECT_EQ(Bar(edit), std::make_tuple(3u, 0, 2, 0));  // before the next pass
  Step();
  EXPECT_EQ(Bar(edit), std::make_tuple(4u, 0, 3, 0));  // the empty last line counts
}

TEST_F(MultiLineTest, PagesScrollsAndFollowsTheCursor) {
  FrameId edit = MultiLine(10);
  CtlEditSetTextEx(edit, Rows(30).c_str());
  EXPECT_EQ(Drawn(), Rows(10, true));
  EXPECT_EQ(Bar(edit), std::make_tuple(1u, 0, 20, 0));  // the last page starts at line 20
  // Each step: key, then the cursor and first shown line after the pass.
  struct Case {
    uint32_t key, modifiers, cursor, first;
  } cases[] = {
      {K_PAGE_DOWN, 0, 31, 10}, {K_PAGE_DOWN, 0, 61, 20},
      {K_PAGE_DOWN, 0, 60, 20},  // the last page: its first line's start
      {K_PAGE_UP, 0, 31, 10},   {K_PAGE_UP, 0, 1, 0},
      {K_PAGE_UP, 0, 0, 0},      // the first page: the text's start
      {K_END, M_CTRL, 89, 20},  {K_HOME, M_CTRL, 0, 0},
      {K_UP, 0, 0, 0},           // Up on the first line stays on it
      {K_DOWN, 0, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.key << " to " << c.cursor);
    Keys(edit, c.key, c.modifiers);
    EXPECT_EQ(Sel(edit), std::make_pair(c.cursor, c.cursor));
    Drawn();
    EXPECT_EQ(std::get<3>(Bar(edit)), (int32_t)c.first);
  }
  // Down past the last shown line scrolls one line.
  CtlEditSetSelection(edit, 27, 27);
  Drawn();
  Keys(edit, K_DOWN);
  EXPECT_EQ(Drawn().substr(0, 2), L"aa");
  EXPECT_EQ(std::get<3>(Bar(edit)), 1);
  // The wheel and the scroll bar move the view, not the cursor.
  FrameMouseMsg wheel = {0x80000000u, 0, 1, 1, 1, 0, 0};
  Send(edit, FRAME_MSG_MOUSE_WHEEL, &wheel);
  Drawn();
  EXPECT_EQ(std::get<3>(Bar(edit)), 2);
  FrameNotify(FrameGetChild(edit, 0), CTL_SCROLL_NOTIFY_POSITION, 25, nullptr);
  Drawn();
  EXPECT_EQ(std::get<3>(Bar(edit)), 20);  // never past the last page
  FrameNotify(FrameGetChild(edit, 0), CTL_SCROLL_NOTIFY_PAGE_BACK, 0, nullptr);
  Drawn();
  EXPECT_EQ(std::get<3>(Bar(edit)), 10);
  EXPECT_EQ(Sel(edit), std::make_pair(30u, 30u));
}

// Up and Down keep the caret's column; a click picks line and column.
TEST_F(MultiLineTest, UpDownKeepTheColumn) {
  FrameId edit = MultiLine(10);
  FrameSetFocus(edit);
  CtlEditSetTextEx(edit, L"abcdef\nab\nabcdef");
  CtlEditSetSelection(edit, 4, 4);
  Keys(edit, K_RIGHT);
  Step();
  uint32_t expected[] = {9, 15, 9, 5};  // line ends when shorter, else column 5
  uint32_t keys[] = {K_DOWN, K_DOWN, K_UP, K_UP};
  for (int i = 0; i < 4; ++i) {
    Keys(edit, keys[i]);
    Step();
    EXPECT_EQ(Sel(edit).first, expected[i]) << i;
  }
  Keys(edit, K_END);
  EXPECT_EQ(Sel(edit).first, 6u);
  Step();
  Keys(edit, K_DOWN);
  EXPECT_EQ(Sel(edit).first, 9u);
  Step();
  Keys(edit, K_HOME, M_SHIFT);
  EXPECT_EQ(Sel(edit), std::make_pair(7u, 9u));
  // Client y grows upward from the bottom: the second line from the top.
  MathRect client;
  FrameGetClientRect(&client, edit);
  float height = client.y1 - client.y0;
  Press(edit, {2 * kCtlChar + 1, height - kCtlLine - 2 * FrameGetUiScale() - 3});
  EXPECT_EQ(Sel(edit), std::make_pair(9u, 9u));
  Press(edit, {kCtlChar, 1});  // below the last line: unchanged
  EXPECT_EQ(Sel(edit), std::make_pair(9u, 9u));
}

// Ranges of a scrolled view outlive a shortened text; a page past an empty
// last line stops at the text's end; a box lower than a line shows one.
TEST_F(MultiLineTest, ShortenedTextsAndLowBoxes) {
  FrameId      edit = MultiLine(10);
  std::wstring coded = Coded(L"Notes");
  FrameSendMessage(edit, CTL_EDIT_MSG_SET_HINT, (void*)coded.c_str(), nullptr);
  TextDouble::CompleteAll();
  CtlEditSetTextEx(edit, Rows(30).c_str());
  Keys(edit, K_END, M_CTRL);
  Drawn();
  Keys(edit, K_A, M_CTRL);
  Keys(edit, K_DELETE);
  EXPECT_EQ(Drawn(), L"Notes");
  EXPECT_EQ(Bar(edit), std::make_tuple(1u, 0, 0, 0));
  CtlEditSetTextEx(edit, Rows(30).c_str());
  Keys(edit, K_END, M_CTRL);
  Drawn();
  Keys(edit, K_X, M_CTRL);  // nothing selected: nothing cut
  CtlEditSetSelection(edit, 89, 30);
  Keys(edit, K_X, M_CTRL);
  EXPECT_EQ(Drawn(), Rows(9, true));  // the cursor's empty last line in view
  EXPECT_EQ(CtlTesting::Clipboard(), Rows(20));
  // Text ending in a line feed: the last Page Down lands on the empty line.
  CtlEditSetTextEx(edit, Rows(30, true).c_str());
  for (uint32_t cursor : {31, 61, 90}) {
    Drawn();
    Keys(edit, K_PAGE_DOWN);
    EXPECT_EQ(Sel(edit).first, cursor);
  }
  EXPECT_EQ(Drawn(), Rows(9, true));  // lines 21 to 30, the last one empty
  Keys(edit, K_PAGE_DOWN);
  EXPECT_EQ(Sel(edit).first, 90u);
  FrameId low = MultiLine(0.3f);
  CtlEditSetTextEx(low, L"aa\nbb\ncc");
  EXPECT_EQ(Drawn(), L"aa\n");
  EXPECT_EQ(Bar(low), std::make_tuple(1u, 0, 2, 0));
  Keys(low, K_PAGE_DOWN);
  EXPECT_EQ(Sel(low).first, 4u);
  EXPECT_EQ(Drawn(), L"bb\n");
}

#ifndef _WIN32
// A subclass answering the caps-lock hook with the indicator's coded text.
std::wstring g_capsText;
int CapsAnswer(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == CTL_EDIT_MSG_CAPS_INDICATOR) {
    static_cast<CtlEditCapsIndicator*>(result)->createParam = (uintptr_t)g_capsText.c_str();
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

// Caps Lock on at focus or pressed in a password edit shows the indicator a
// subclass offers; typing and focus loss fade it out.
TEST_F(EditTest, CapsLockIndicator) {
  g_capsText = Coded(L"Caps");
  OsInputHostSetCapsLock(true);
  FrameId plain = Edit(CTL_EDIT_STYLE_PASSWORD);
  FrameSetFocus(plain);
  EXPECT_FALSE(FrameGetChild(plain, 3));  // nobody answers: nothing shown
  FrameId edit = Edit(CTL_EDIT_STYLE_PASSWORD);
  FrameSubclass(edit, CapsAnswer, 0);
  FrameSetFocus(edit);
  FrameId caps = FrameGetChild(edit, 3);
  ASSERT_TRUE(caps);
  IFrame::ContentStep(0.2f);
  EXPECT_FLOAT_EQ(FrameGetOpacity(caps), 1);
  Type(edit, L"x");
  IFrame::ContentStep(0.2f);
  EXPECT_FLOAT_EQ(FrameGetOpacity(caps), 0);
  Keys(edit, 5);  // Caps Lock, still on
  IFrame::ContentStep(0.2f);
  EXPECT_FLOAT_EQ(FrameGetOpacity(caps), 1);
  OsInputHostSetCapsLock(false);
  Keys(edit, 5);
  IFrame::ContentStep(0.2f);
  EXPECT_FLOAT_EQ(FrameGetOpacity(caps), 0);
  // Not a password: never asked.
  OsInputHostSetCapsLock(true);
  FrameId text = Edit();
  FrameSubclass(text, CapsAnswer, 0);
  FrameSetFocus(text);
  EXPECT_FALSE(FrameGetChild(text, 3));
  OsInputHostSetCapsLock(false);
}
#endif

}  // namespace
