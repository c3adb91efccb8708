// The drop list, list, row, auto-complete and tab-page looks on the frame
// system's doubles; expected values from gen_uictllooks.py.
#include "ov/ui/controls/uictllooks_testing.h"

namespace {

using ListLooksTest = LooksTest;

TEST_F(ListLooksTest, DropListArtFollowsEnabledAndOpen) {
  FrameId      parent = Parent();
  std::wstring items  = Coded(L"one") + Coded(L"two");
  // Ends the item block with an explicit zero besides the one c_str() supplies. The block outlives
  // the loop, since each list is created from its raw address.
  items.push_back(0);
  for (const DropCase& c : kDropCases) {
    SCOPED_TRACE(testing::Message() << c.enabled << " " << c.open);
    FrameId dl = FrameCreate(parent, 0, 1, UiCtlDropListProc, (uintptr_t)items.c_str(), nullptr);
    FrameSetRectOrigin(dl, FramePoint{10, 400}, FramePoint{160, 32});
    FrameEnable(dl, c.enabled);
    if (c.open)
      CtlDropListOpen(dl);
    TextDouble::CompleteAll();
    Step();
    // Comparing the whole vector also proves that no hover glow is drawn: the mouse is not over
    // the field, so the field art must be alone on layer 0.
    EXPECT_EQ(Arts(dl, 0), std::vector<uint32_t>{c.art});
    EXPECT_EQ(Insets(dl), (MathRect{14, 9, 36, 11}));
    // An enabled field uses plain white, not the 0xFFF0F0F0 of the list rows.
    EXPECT_EQ(TextColours(dl), std::vector<uint32_t>{c.enabled ? 0xFFFFFFFFu : 0xFFA0A0A0u});
    if (c.open) {
      FrameId popup = FrameGetChild(dl, CTL_DROPLIST_LIST);
      ASSERT_TRUE(popup);
      // The popup carries both classes because the popup look names UiCtlListProc as its base.
      EXPECT_TRUE(FrameHasClass(popup, UiCtlDropListPopupProc));
      EXPECT_TRUE(FrameHasClass(popup, UiCtlListProc));
      EXPECT_EQ(Insets(popup), (MathRect{4, 4, 4, 2}));
      Step();
      // Counts only the models of the background art, so other art on the layer does not disturb
      // the check.
      EXPECT_EQ(WithArt(popup, 0, 134714).size(), 1u);
    }
    // Frees child id 1 under the shared parent for the next case.
    FrameDestroy(dl);
  }
}

TEST_F(ListLooksTest, DropListRedrawsOnOpenAndHover) {
  FrameId      parent = Parent();
  std::wstring items  = Coded(L"one");
  items.push_back(0);
  FrameId dl = FrameCreate(parent, 0, 1, UiCtlDropListProc, (uintptr_t)items.c_str(), nullptr);
  FrameSetRectOrigin(dl, FramePoint{10, 400}, FramePoint{160, 32});
  Step();
  EXPECT_EQ(Arts(dl, 0), std::vector<uint32_t>{134713});
  // Opening and closing redraw the field.
  CtlDropListOpen(dl);
  Step();
  EXPECT_EQ(Arts(dl, 0), std::vector<uint32_t>{134715});
  CtlDropListClose(dl);
  Step();
  EXPECT_EQ(Arts(dl, 0), std::vector<uint32_t>{134713});
  uint32_t entered = 1;
  // The message only makes the look redraw; whether a glow appears depends on the frame's
  // mouse-over state. So the state bit is set by hand before the step, and both parts are needed
  // for the check to pass.
  Send(dl, FRAME_MSG_MOUSE_HOVER, (void*)(uintptr_t)entered);
  IFrame::Get(dl)->state |= FRAME_STATE_MOUSE_OVER;
  Step();
  std::vector<HGrModel> glow = WithArt(dl, 0, 134700);
  ASSERT_EQ(glow.size(), 1u);
  // The field is 160 by 32 with its content origin at (14, 9), so its rectangle is {-14, -9, 146,
  // 23}; 3 units less on each side gives {-11, -6, 143, 20}.
  EXPECT_EQ(Bounds(glow[0]), (MathRect{-14 + 3, -9 + 3, 160 - 14 - 3, 32 - 9 - 3}));
  GrDouble::MaterialInfo& material = GrDouble::Material(GrDouble::Model(glow[0]).materials[0]);
  // Operation 14 and flag 0x100000 are what HoverGlow passes, and they tell the glow from the
  // field's grid, drawn with operation 7 and no flags.
  EXPECT_EQ(material.textureOps[0], 14u);
  EXPECT_TRUE(material.textureFlags[0] & 0x100000);
}

// Asks the looks directly, without a frame, for the records that name the procedures and distances
// of the parts. This guards the wiring between the looks: a wrong procedure here would leave a
// part in the engine's own look.
TEST_F(ListLooksTest, RecordsHandedToTheEngine) {
  CtlDropListMetrics drop = {};
  Call(UiCtlDropListProc, CTL_DROPLIST_MSG_GET_METRICS, nullptr, &drop);
  EXPECT_EQ(drop.popupProc, UiCtlDropListPopupProc);
  EXPECT_EQ((std::vector<float>{drop.xOffset, drop.extraWidth, drop.gapBelow, drop.gapAbove}),
            std::vector<float>(kDropMetrics, kDropMetrics + 4));
  CtlListMetrics list = {};
  EXPECT_EQ(Call(UiCtlListProc, CTL_LIST_MSG_GET_METRICS, nullptr, &list), 1);
  EXPECT_EQ(list.scrollProc, UiCtlScrollProc);
  EXPECT_EQ((std::vector<float>{list.leftBorder, list.bottomBorder, list.rightBorder, list.topBorder, list.rowGap,
                                list.columnGap}),
            std::vector<float>(kListMetrics, kListMetrics + 6));
  CtlPageMetrics page = {};
  EXPECT_EQ(Call(UiCtlPageProc, CTL_PAGE_MSG_GET_METRICS, nullptr, &page), 1);
  EXPECT_EQ(page.pageProc, UiCtlPageFrameProc);
  EXPECT_EQ(page.tabProc, UiCtlPageTabProc);
  EXPECT_EQ((std::vector<float>{page.rowStart, page.gap, page.gapBelow, page.rowHeight, page.minTabWidth}),
            std::vector<float>(kPageMetrics, kPageMetrics + 5));
  // Hidden tabs: the engine's own look.
  page = {UiCtlPageFrameProc, UiCtlPageTabProc, 1, 1, 1, 1, 1};
  // The record was filled with procedures and ones just above, so the zeros checked below prove
  // that the look overwrote each field. The 1 passed as data is only a flag and is never used as
  // an address.
  Call(UiCtlPageProc, CTL_PAGE_MSG_GET_METRICS, (void*)(uintptr_t)1, &page);
  EXPECT_FALSE(page.pageProc || page.tabProc || page.rowStart || page.gap || page.gapBelow || page.rowHeight ||
               page.minTabWidth);
  CtlEditListLayout layout = {};
  EXPECT_EQ(Call(UiCtlAutoCompleteProc, CTL_EDIT_MSG_LIST_LAYOUT, nullptr, &layout), 1);
  EXPECT_EQ(layout.itemProc, UiCtlListRowProc);
  EXPECT_EQ(layout.listProc, UiCtlAutoCompletePopupProc);
  EXPECT_EQ((std::vector<float>{layout.xOffset, layout.extraWidth, layout.gapAbove, layout.gapBelow,
                                layout.maxHeight}),
            std::vector<float>(kAutoCompleteLayout, kAutoCompleteLayout + 5));
}

// Three rows put each text colour on screen once: row a is selected, b is plain and c is disabled.
TEST_F(ListLooksTest, ListRowsAndHighlight) {
  FrameId       parent = Parent();
  CtlListCreate create = {1, nullptr, nullptr};
  FrameId       list   = FrameCreate(parent, 0, 1, UiCtlListProc, (uintptr_t)&create, nullptr);
  FrameSetRectOrigin(list, FramePoint{10, 10}, FramePoint{200, 200});
  for (const wchar_t* text : {L"a", L"b", L"c"}) {
    std::wstring   coded = Coded(text);
    CtlListItemMsg row   = {};
    row.fieldMask        = CTL_LIST_FIELD_TEXT | CTL_LIST_FIELD_STYLE;
    row.index            = CTL_LIST_INDEX_NULL;
    row.text             = coded.data();
    row.style          = text[0] == L'c' ? (uint32_t)CTL_LIST_ITEM_DISABLED : 0u;
    FrameSendMessage(list, CTL_LIST_MSG_INSERT, &row, nullptr);
  }
  CtlSendValue(list, CTL_LIST_MSG_SELECT, 0);
  TextDouble::CompleteAll();
  Step();
  std::vector<uint32_t> colours = TextColours(list);
  // Sorted so that the check does not depend on the order in which the rows add their models.
  std::sort(colours.begin(), colours.end());
  EXPECT_EQ(colours, (std::vector<uint32_t>{0xFFA0A0A0, 0xFFF0F0F0, 0xFFFFEAB8}));
  // Exactly one highlight: the list marks only its selected row, unlike the suggestion rows, which
  // ask for a highlight in any state.
  ASSERT_EQ(CtlLooksDoubles::Highlights().size(), 1u);
  EXPECT_EQ(CtlLooksDoubles::Highlights()[0].layer, 4u);
}

TEST_F(ListLooksTest, SuggestionRowColoursAndHighlight) {
  FrameId parent = Parent();
  FrameId row    = FrameCreate(parent, 0xE000, 1, UiCtlListRowProc, 0, nullptr);
  FrameSetRectOrigin(row, FramePoint{10, 10}, FramePoint{200, 20});
  FrameSendMessage(row, CTL_TEXTSEL_MSG_SET_TEXT, const_cast<wchar_t*>(L"row"), nullptr);
  EXPECT_EQ(Insets(row), (MathRect{1, 0, 1, 2}));
  Step();
  EXPECT_EQ(TextColours(row), std::vector<uint32_t>{0xFFF0F0F0});
  // The row is neither selected nor hovered, yet a highlight is recorded, because the look calls
  // for one in every state and passes the state along. Records pile up from step to step, so
  // back() reads the newest.
  ASSERT_FALSE(CtlLooksDoubles::Highlights().empty());
  EXPECT_EQ(CtlLooksDoubles::Highlights().back().layer, 5u);
  EXPECT_FALSE(CtlLooksDoubles::Highlights().back().selected);
  FrameSendMessage(row, CTL_TEXTSEL_MSG_SELECT, nullptr, nullptr);
  Step();
  EXPECT_EQ(TextColours(row), std::vector<uint32_t>{0xFFFFEAB8});
  EXPECT_TRUE(CtlLooksDoubles::Highlights().back().selected);
  // The row is still selected here, so the grey colour proves that disabled wins over selected.
  FrameEnable(row, false);
  Step();
  EXPECT_EQ(TextColours(row), std::vector<uint32_t>{0xFFA0A0A0});
}

TEST_F(ListLooksTest, SuggestionListAboveItsEditFlips) {
  for (const FlipCase& c : kFlipCases) {
    SCOPED_TRACE(c.above);
    FrameId           edit  = Bare(Parent(), 0, UiCtlEditBoxProc, 0, FramePoint{200, 20});
    CtlViewChildParam page  = {0, CtlFrameListSelProc, 0};
    FrameId           popup = FrameCreate(edit, 0x20128, 0, UiCtlAutoCompletePopupProc, (uintptr_t)&page, nullptr);
    // The edit is 20 high, so an origin of 20 sets the list directly on top of it, while -100 sets
    // the 100 high list directly beneath.
    FrameSetRectOrigin(popup, FramePoint{0, c.above ? 20.f : -100.f}, FramePoint{200, 100});
    // The flip is decided from the rectangles of the list and its edit, so the layout runs before
    // the insets are asked for.
    FrameLayoutPass();
    EXPECT_EQ(Insets(popup), Rect4(c.insets));
    Step();
    std::vector<HGrModel> found = WithArt(popup, 0, 142998);
    ASSERT_EQ(found.size(), 1u);
    // The grid's first corner lies at the rectangle's bottom, or at its top
    // when upside down.
    const std::vector<float>& v      = GrDouble::Geoset(GrDouble::Model(found[0]).geosets[0]).vertices;
    MathRect                  bounds = Bounds(found[0]);
    // A vertex takes five floats with x and y first, so v[1] is the y of the first corner.
    // Exchanging y0 and y1 in the look moves that corner from the lower bound to the upper one.
    EXPECT_EQ(v[1], c.flipped ? bounds.y1 : bounds.y0);
    // Parent() is called anew for each case, so the edit's parent goes too and not just the edit.
    FrameDestroy(FrameGetParent(edit));
  }
}

TEST_F(ListLooksTest, AutoCompleteEditWearsTheEditLook) {
  FrameId edit = FrameCreate(Parent(), 0, 1, UiCtlAutoCompleteProc, 0, nullptr);
  // UiCtlEditBoxProc is not in the base chain of the auto-complete look; it is there because the
  // create message puts it on the frame.
  EXPECT_TRUE(FrameHasClass(edit, UiCtlEditBoxProc));
  EXPECT_TRUE(FrameHasClass(edit, CtlEditAutoCompleteProc));
}

TEST_F(ListLooksTest, PageCaptionInsets) {
  FrameId parent = Parent();
  FrameId plain  = FrameCreate(parent, 0, 1, UiCtlPageCaptionProc, 0, nullptr);
  FrameId spaced = FrameCreate(parent, CTLTEXT_STYLE_LAYOUT_4, 2, UiCtlPageCaptionProc, 0, nullptr);
  EXPECT_EQ(FrameGetTextStyle(plain), 8u);
  EXPECT_EQ(Insets(plain), (MathRect{0, 0, 0, 0}));
  float half = FrameGetFontHeight(spaced) / 2;
  // A font height of zero would make the next check pass without proving anything.
  EXPECT_GT(half, 0);
  EXPECT_EQ(Insets(spaced), (MathRect{0, half, 0, half}));
}

TEST_F(ListLooksTest, TabPagesWearTheGameLook) {
  FrameId parent = Parent();
  FrameId pages  = FrameCreate(parent, 0, 1, UiCtlPageProc, 0, nullptr);
  FrameSetRectOrigin(pages, FramePoint{10, 10}, FramePoint{400, 300});
  std::wstring one = Coded(L"One"), two = Coded(L"Two");
  FrameId      first  = CtlPageAddPage(pages, one.c_str(), 0, 0, BareProc, 0);
  FrameId      second = CtlPageAddPage(pages, two.c_str(), 0, 1, BareProc, 0);
  EXPECT_TRUE(FrameHasClass(first, UiCtlPageFrameProc));
  EXPECT_TRUE(FrameHasClass(second, UiCtlPageFrameProc));
  // A tab is the child whose id is the complement of its page's number: ~0 for page 0 and ~1 for
  // page 1.
  FrameId tab0 = FrameGetChild(pages, ~0), tab1 = FrameGetChild(pages, ~1);
  ASSERT_TRUE(tab0 && tab1);
  // No page was selected by hand, so the first one added is the checked one: its text stands 2
  // units higher than that of the second tab, with the same total of 16.
  EXPECT_EQ(Insets(tab0), (MathRect{16, 4, 16, 12}));
  EXPECT_EQ(Insets(tab1), (MathRect{16, 2, 16, 14}));
  EXPECT_EQ(Insets(first), (MathRect{8, 8, 8, 12}));
  EXPECT_EQ(Insets(pages), (MathRect{0, 0, 0, 0}));
  TextDouble::CompleteAll();
  Step();
  EXPECT_EQ(Arts(tab0, 0), std::vector<uint32_t>{134721});
  EXPECT_EQ(Arts(tab1, 0), std::vector<uint32_t>{134722});
  EXPECT_EQ(WithArt(first, 0, 134720).size(), 1u);
  EXPECT_EQ(TextColours(tab0), std::vector<uint32_t>{0xFFFFFFFF});
}

}  // namespace
