// The auto-complete edit: filtering and inline completion while typing,
// candidate sets, stepping with Up and Down, and clicks on the list.
#include "engine/controls/ctledit.h"
#include "engine/controls/ctltest.h"

namespace {

enum : uint32_t { K_BACKSPACE = 18, K_DOWN = 28, K_UP = 31 };

class AutoCompleteTest : public CtlFixture {
 protected:
  FrameId Make(uint32_t styles = 0) {
    FrameId edit = FrameCreate(Parent(), styles, 0, CtlEditAutoCompleteProc, 0, nullptr);
    FrameSetRectOrigin(edit, FramePoint{10, 300}, FramePoint{200, 22});
    return edit;
  }
  static void Candidates(FrameId edit, const std::vector<std::wstring>& strings) {
    std::wstring block;
    for (const std::wstring& s : strings)
      block += s + L'\0';
    CtlEditCandidates rec = {block.data(), 0, (uint32_t)block.size()};
    FrameSendMessage(edit, CTL_EDIT_MSG_SET_CANDIDATES, &rec, nullptr);
  }
  static void Type(FrameId edit, const std::wstring& chars) {
    for (wchar_t ch : chars) {
      FrameCharRecord rec = {(uint32_t)ch, 0, 0};
      Send(edit, FRAME_MSG_CHAR, &rec);
      CtlEditCheck(edit);
    }
  }
  static std::wstring Text(FrameId edit) { return CtlEditText(edit); }
  static std::pair<uint32_t, uint32_t> Sel(FrameId edit) { return CtlEditSel(edit); }
  static FrameId Page(FrameId edit) {
    FrameId list = FrameGetChild(edit, 0), page = 0;
    if (list)
      FrameSendMessage(list, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
    return page;
  }
  // The list's items in order: "text:code", shown ones only unless all.
  static std::vector<std::wstring> Items(FrameId edit, bool all = false) {
    std::vector<std::wstring> items;
    FrameId                   page = Page(edit);
    for (FrameId item = page ? FrameGetRelative(page, FRAME_REL_CHILD_FIRST, 0) : 0; item;
         item = FrameGetRelative(page, FRAME_REL_CHILD_NEXT, item))
      if (all || FrameIsShown(item)) {
        CArray<wchar_t> text;
        CtlTextSelectableGetText(item, &text);
        items.push_back(std::wstring(text.Ptr()) + L":" + std::to_wstring(FrameGetChildCode(item)));
      }
    return items;
  }
  static int32_t Selected(FrameId edit) {
    int32_t code = -1;
    return CtlFrameListGetSelection(Page(edit), &code) ? code : -1;
  }
};

using Strings = std::vector<std::wstring>;

TEST_F(AutoCompleteTest, TypingFiltersAndCompletes) {
  struct Case {
    const wchar_t* typed;
    uint32_t       backspaces;
    const wchar_t* text;
    uint32_t       cursor, anchor;
    Strings        shown;
  } cases[] = {
      {L"a", 0, L"Alpha", 5, 1, {L"Alpha:1", L"alpine:2"}},
      {L"al", 0, L"Alpha", 5, 2, {L"Alpha:1", L"alpine:2"}},
      {L"al", 1, L"Al", 2, 2, {L"Alpha:1", L"alpine:2"}},  // shorter: no completion again
      {L"AL", 0, L"Alpha", 5, 2, {L"Alpha:1", L"alpine:2"}},  // the candidate's own case
      {L"alpi", 0, L"alpine", 6, 4, {L"alpine:2"}},
      {L"b", 0, L"Beta", 4, 1, {L"Beta:0"}},
      {L"x", 0, L"x", 1, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.typed << " " << c.backspaces);
    FrameId edit = Make();
    Candidates(edit, {L"Beta", L"Alpha", L"alpine"});
    FrameSetFocus(edit);
    Type(edit, c.typed);
    for (uint32_t i = 0; i < c.backspaces; ++i)
      Key(edit, K_BACKSPACE);
    EXPECT_EQ(Text(edit), c.text);
    EXPECT_EQ(Sel(edit), std::make_pair(c.cursor, c.anchor));
    EXPECT_EQ(Items(edit), c.shown);
    if (c.backspaces) {
      EXPECT_EQ(Selected(edit), -1);
    }
    // Emptied, the list goes.
    CtlEditSetSelection(edit, Text(edit).size(), 0);
    Key(edit, K_BACKSPACE);
    EXPECT_FALSE(FrameGetChild(edit, 0));
    FrameDestroy(edit);
  }
}

TEST_F(AutoCompleteTest, CandidateSets) {
  FrameId edit = Make();
  Candidates(edit, {L"Beta", L"Alpha", L"alpine", L"", L"ALPHA"});  // empty and repeated strings skipped
  FrameSetFocus(edit);
  Type(edit, L"z");
  EXPECT_EQ(Items(edit, true), (Strings{L"Alpha:1", L"Beta:0", L"alpine:2"}));
  // A second set without Beta: Beta's item goes, the others keep their codes.
  Candidates(edit, {L"alpine", L"gamma", L"alpha"});
  EXPECT_EQ(Items(edit, true), (Strings{L"Alpha:1", L"alpine:2", L"gamma:3"}));
  // A block's length bounds its strings: the last one is cut there.
  std::wstring              block(L"delta\0epsilon", 13);
  CtlEditCandidates         rec = {block.data(), 0, 9};
  FrameSendMessage(edit, CTL_EDIT_MSG_SET_CANDIDATES, &rec, nullptr);
  EXPECT_EQ(Items(edit, true), (Strings{L"delta:4", L"eps:5"}));
  FrameSendMessage(edit, CTL_EDIT_MSG_SET_CANDIDATES, nullptr, nullptr);
  EXPECT_EQ(Items(edit, true), Strings{});
}

TEST_F(AutoCompleteTest, UpAndDownStepThroughTheShown) {
  FrameId edit = Make();
  Candidates(edit, {L"Beta", L"Alpha", L"alpine", L"album"});
  FrameSetFocus(edit);
  Key(edit, K_DOWN);  // no list: nothing
  EXPECT_EQ(Text(edit), L"");
  Type(edit, L"al");
  Key(edit, K_BACKSPACE);  // completed to "Alpha", then "Al" with nothing selected
  EXPECT_EQ(Text(edit), L"Al");
  struct Case {
    uint32_t       key;
    const wchar_t* text;
    int32_t        selected;
  } cases[] = {
      {K_DOWN, L"Alpha", 1}, {K_DOWN, L"album", 3}, {K_DOWN, L"alpine", 2},
      {K_DOWN, L"Al", -1},  // past the last: the typed text again
      {K_UP, L"alpine", 2},  {K_UP, L"album", 3},
  };
  for (const Case& c : cases) {
    Key(edit, c.key);
    EXPECT_EQ(Text(edit), c.text);
    EXPECT_EQ(Selected(edit), c.selected);
  }
}

TEST_F(AutoCompleteTest, ShowListAndClicks) {
  FrameId edit = Make(CTL_EDIT_STYLE_SHOW_LIST);
  Candidates(edit, {L"Beta", L"Alpha"});
  FrameSetFocus(edit);
  EXPECT_EQ(Items(edit), (Strings{L"Alpha:1", L"Beta:0"}));
  Type(edit, L"b");
  Key(edit, K_BACKSPACE);
  Key(edit, K_BACKSPACE);
  EXPECT_EQ(Text(edit), L"");
  EXPECT_EQ(Items(edit), (Strings{L"Alpha:1", L"Beta:0"}));  // stays open while empty
  Step();
  // The list hangs below the edit.
  MathRect editRect, listRect;
  FrameGetRect(&editRect, edit);
  FrameGetRect(&listRect, FrameGetChild(edit, 0));
  EXPECT_LE(listRect.y1, editRect.y0 + 0.01f);
  EXPECT_FLOAT_EQ(listRect.x0, editRect.x0);
  // A click on an item takes it and closes the list, which goes while the
  // item, its list and the view still handle the click.
  FrameId beta = FrameGetChild(Page(edit), 0);
  Press(beta);
  EXPECT_EQ(Text(edit), L"");  // items take the click on release
  Release(beta, true);
  EXPECT_EQ(Text(edit), L"Beta");
  EXPECT_EQ(Sel(edit), std::make_pair(4u, 0u));
  EXPECT_FALSE(FrameGetChild(edit, 0));
  EXPECT_FALSE(FrameIsValid(beta));
  // Focus loss closes the list.
  FrameSetFocus(0);
  FrameSetFocus(edit);
  EXPECT_TRUE(FrameGetChild(edit, 0));
  FrameSetFocus(0);
  EXPECT_FALSE(FrameGetChild(edit, 0));
}

}  // namespace
