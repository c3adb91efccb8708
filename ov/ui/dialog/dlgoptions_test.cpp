// The options dialog and its customize page on the frame system, with the
// option pages, window and key map preferences stood in for.
#include <cmath>

#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictltest.h"
#include "ov/ui/dialog/dlgoptions.h"
#include "ov/ui/dialog/testing/dlgoptions_doubles.h"
#include "ov/ui/testing/rc1_doubles.h"

namespace {

// Broadcasts heard: {message, data word}.
std::vector<std::pair<uint32_t, uintptr_t>> s_heard;
// The data word is kept as a number and not read through, because the shown broadcast carries its
// value, 0 or 1, in the pointer itself.
int ListenerProc(const FrameMsgHdr* hdr, void* data, void*) {
  if (hdr->msgId == DLG_MSG_CUSTOMIZE_SHOWN || hdr->msgId == DLG_MSG_CUSTOMIZE_GONE)
    s_heard.push_back({hdr->msgId, (uintptr_t)data});
  return 0;
}

// The game view's side of the customize page: windows 10, 11 and 12, of
// which 11 wants no check box and 12 has no frame.
const uint32_t kCodes[] = {10, 11, 12};
// The three tables run in parallel: index i describes one window, its child code, its flags and
// its preference id.
const uint32_t kFlags[] = {0, DLG_CUSTOMIZE_NO_BOX, 0};
const uint32_t kPrefs[] = {20, 21, 22};
// Set by DlgCustomizeTest::SetUp and handed out by HostProc. The plain DlgOptionsTest cases
// register no host for the collect broadcast.
FrameId        s_host;
int HostProc(const FrameMsgHdr* hdr, void* data, void*) {
  if (hdr->msgId == DLG_MSG_CUSTOMIZE_COLLECT) {
    DlgCustomizeWindows* record = static_cast<DlgCustomizeWindows*>(data);
    *record = {s_host, 3, kCodes, kFlags, kPrefs, 100};
  }
  return 0;
}

// Opens the real dialog under the fixture's parent and watches it from outside, through child
// frames, control messages, the doubles' records and the broadcasts in s_heard. SetUp has to empty
// that list, since it is a global that outlives each test.
class DlgOptionsTest : public UiCtlEventFixture {
 protected:
  void SetUp() override {
    UiCtlEventFixture::SetUp();
    DlgOptDoubles::Reset();
    Rc1Doubles::Reset();
    s_heard.clear();
    listener = FrameCreate(parent, 0, 50, ListenerProc, 0, nullptr);
    FrameRegisterMessage(listener, DLG_MSG_CUSTOMIZE_SHOWN);
    FrameRegisterMessage(listener, DLG_MSG_CUSTOMIZE_GONE);
    Step();  // the root is laid out before the dialog opens
  }
  FrameId Open(uint32_t style) {
    FrameId dlg = FrameCreate(parent, 0x20 | style, 0, DlgOptionsProc, 0, L"Options");
    FrameSubclass(dlg, UiCtlDlgProc, 89);
    Step();
    return dlg;
  }
  static FrameId Pages(FrameId dlg) { return FrameGetChild(dlg, DLG_OPTIONS_CHILD_PAGES); }
  // The result starts at -1, so an unanswered message cannot pass for page 0.
  static int32_t Current(FrameId dlg) {
    int32_t current = -1;
    FrameSendMessage(Pages(dlg), CTL_PAGE_MSG_GET_CURRENT, nullptr, &current);
    return current;
  }
  // The player clicks a page's tab.
  static void Choose(FrameId dlg, int32_t page) {
    // A page frame has its index as child code and its tab the complement of it, so page 0 has tab
    // -1 and page 2 has tab -3, and the two sets cannot collide.
    FrameSendMessage(FrameGetChild(Pages(dlg), ~page), CTL_BTN_MSG_CLICK, nullptr, nullptr);
  }
  // Collects the data words of the shown broadcasts in the order heard and leaves out the gone
  // ones.
  static std::vector<uintptr_t> Shown() {
    std::vector<uintptr_t> shown;
    for (auto& heard : s_heard)
      if (heard.first == DLG_MSG_CUSTOMIZE_SHOWN)
        shown.push_back(heard.second);
    return shown;
  }
  FrameId listener = 0;
};

TEST_F(DlgOptionsTest, FullDialogHoldsFivePagesAndTheCompactOneThree) {
  FrameId dlg = Open(0);
  FrameId pages = Pages(dlg);
  ASSERT_TRUE(pages);
  EXPECT_TRUE(FrameGetChild(dlg, DLG_OPTIONS_CHILD_BUILD));
  for (int32_t page = 0; page < DLG_OPTIONS_PAGES; ++page)
    EXPECT_TRUE(CtlPageIsPageEnabled(pages, page)) << page;
  EXPECT_TRUE(FrameHasClass(FrameGetChild(pages, DLG_OPTIONS_PAGE_KEYS), DlgKeyProc));
  EXPECT_TRUE(FrameHasClass(FrameGetChild(pages, DLG_OPTIONS_PAGE_CUSTOMIZE), DlgCustomizeProc));
  // Only the stood-in option pages record themselves here; the keys and customize pages are
  // recognised by their class procedures instead.
  EXPECT_EQ((std::vector<uint32_t>{0, 1, 2}), DlgOptDoubles::Get().pagesCreated);
  FrameDestroy(dlg);

  // The record adds up over dialogs, so it is emptied to make the next check cover the compact
  // dialog alone.
  DlgOptDoubles::Get().pagesCreated.clear();
  dlg = Open(DLG_OPTIONS_STYLE_COMPACT);
  pages = Pages(dlg);
  EXPECT_EQ((std::vector<uint32_t>{0, 1, 2}), DlgOptDoubles::Get().pagesCreated);
  EXPECT_FALSE(CtlPageIsPageEnabled(pages, DLG_OPTIONS_PAGE_KEYS));
  EXPECT_FALSE(CtlPageIsPageEnabled(pages, DLG_OPTIONS_PAGE_CUSTOMIZE));
  EXPECT_FALSE(FrameHasClass(FrameGetChild(pages, DLG_OPTIONS_PAGE_KEYS), DlgKeyProc));
  EXPECT_FALSE(FrameHasClass(FrameGetChild(pages, DLG_OPTIONS_PAGE_CUSTOMIZE), DlgCustomizeProc));
  // The build line sits under the pages.
  FramePoint buildPos, buildSize, pagesPos, pagesSize;
  FrameGetMetrics(FrameGetChild(dlg, DLG_OPTIONS_CHILD_BUILD), &buildPos, &buildSize, nullptr, nullptr);
  FrameGetMetrics(pages, &pagesPos, &pagesSize, nullptr, nullptr);
  // Heights count upward from the bottom edge, so the build line at 0 is lowest and the pages
  // begin where its height ends.
  EXPECT_EQ(0, buildPos.y);
  EXPECT_FLOAT_EQ(buildSize.y, pagesPos.y);
}

TEST_F(DlgOptionsTest, LastPageSurvivesACustomizeOpeningAndSkipsDisabledPages) {
  FrameId dlg = Open(0);
  EXPECT_EQ(0, Current(dlg));
  Choose(dlg, DLG_OPTIONS_PAGE_SOUND);
  EXPECT_EQ(DLG_OPTIONS_PAGE_SOUND, Current(dlg));
  FrameDestroy(dlg);

  // Opening straight on the customize page must leave the remembered page alone, and so must a tab
  // chosen during such an opening: graphics is picked here, yet the next plain opening is on
  // sound.
  dlg = Open(DLG_OPTIONS_STYLE_CUSTOMIZE);
  EXPECT_EQ(DLG_OPTIONS_PAGE_CUSTOMIZE, Current(dlg));
  Choose(dlg, DLG_OPTIONS_PAGE_GRAPHICS);
  FrameDestroy(dlg);

  dlg = Open(0);
  EXPECT_EQ(DLG_OPTIONS_PAGE_SOUND, Current(dlg));
  Choose(dlg, DLG_OPTIONS_PAGE_CUSTOMIZE);
  FrameDestroy(dlg);
  // The remembered customize page is disabled in the compact dialog, which falls back to page 0.
  // That fallback must not be remembered either, as the last opening shows.
  dlg = Open(DLG_OPTIONS_STYLE_COMPACT);
  EXPECT_EQ(0, Current(dlg));
  FrameDestroy(dlg);
  dlg = Open(0);
  EXPECT_EQ(DLG_OPTIONS_PAGE_CUSTOMIZE, Current(dlg));
  // Opened on page 0 (0), sound chosen (0), customize opened (1), graphics
  // chosen in it (0), the next opening on sound (0), customize chosen (1),
  // the compact opening (nothing), the last opening (1).
  EXPECT_EQ((std::vector<uintptr_t>{0, 0, 1, 0, 0, 1, 1}), Shown());
}

TEST_F(DlgOptionsTest, EndOfADragStoresThePlacementOnceFromTheTopLeft) {
  // The record starts with the shown flag alone, so the later check proves that storing a
  // placement adds 12 to the flags and keeps that bit.
  Rc1Doubles::SetWindow(DLG_OPTIONS_PREF_WINDOW, PrefWindow{PREF_WINDOW_SHOWN, 0, 0, 0, 0});
  FrameId dlg = Open(0);
  FrameSetRectOrigin(dlg, FramePoint{100, 50}, FramePoint{300, 200});
  Step();
  Send(dlg, FRAME_MSG_MOVE_START, nullptr);
  // Neither seeding the record nor starting the drag may count as a store; only the end of the
  // drag writes.
  EXPECT_EQ(0u, Rc1Doubles::WindowStores());
  Send(dlg, FRAME_MSG_MOVE_END, nullptr);
  EXPECT_EQ(1u, Rc1Doubles::WindowStores());
  PrefWindow stored;
  PrefGetWindow(DLG_OPTIONS_PREF_WINDOW, &stored);
  EXPECT_EQ(12u | PREF_WINDOW_SHOWN, stored.flags);
  // Frames are placed from the bottom left but edges are stored from the top left. On a root 600
  // high, a dialog at y 50 and 200 high has its top at 600 - 250 = 350 and its bottom at 600 - 50
  // = 550.
  EXPECT_EQ((std::vector<float>{100, 350, 400, 550}), (std::vector<float>{stored.e1, stored.e2, stored.e3, stored.e4}));
  FrameDestroy(dlg);

  // The compact dialog keeps its own record, read back at the next opening.
  dlg = Open(DLG_OPTIONS_STYLE_COMPACT);
  FrameSetRectOrigin(dlg, FramePoint{10, 20}, FramePoint{300, 400});
  Step();
  // The end of a resize stores the placement just as the end of a move does.
  Send(dlg, FRAME_MSG_SIZE_END, nullptr);
  PrefGetWindow(DLG_OPTIONS_PREF_WINDOW_COMPACT, &stored);
  // No shown flag was seeded for the compact record, so the flags are 12 alone.
  EXPECT_EQ(12u, stored.flags);
  EXPECT_EQ((std::vector<float>{10, 180, 310, 580}), (std::vector<float>{stored.e1, stored.e2, stored.e3, stored.e4}));
  FrameDestroy(dlg);
  dlg = Open(DLG_OPTIONS_STYLE_COMPACT);
  FramePoint pos, size;
  FrameGetMetrics(dlg, &pos, &size, nullptr, nullptr);
  EXPECT_EQ((std::vector<float>{10, 20, 300, 400}), (std::vector<float>{pos.x, pos.y, size.x, size.y}));
}

TEST_F(DlgOptionsTest, StoredEdgesOutOfReachArePulledInside) {
  // Stored on a larger screen: left 700 and top -50 on an 800 x 600 root.
  Rc1Doubles::SetWindow(DLG_OPTIONS_PREF_WINDOW, PrefWindow{12, 700, -50, 1000, 250});
  FrameId    dlg = Open(0);
  FramePoint pos, size;
  FrameGetMetrics(dlg, &pos, &size, nullptr, nullptr);
  // The size of 300 x 300 is kept and the rectangle is shifted: left goes from 700 to 800 - 300 =
  // 500 and top from -50 to 0. Counted from the bottom, that is y = 600 - 300 = 300.
  EXPECT_EQ((std::vector<float>{500, 300, 300, 300}), (std::vector<float>{pos.x, pos.y, size.x, size.y}));

  // The expected edges matter only when placed is true. Rectangles with no width, a negative
  // height or an edge that is not finite must be refused.
  struct Case {
    PrefWindow stored;
    bool       placed;
    float      edges[4];
  };
  const float inf = INFINITY;
  const Case  cases[] = {
      {{12, 10, 20, 110, 220}, true, {10, 20, 110, 220}},
      {{12, -30, 700, 70, 800}, true, {0, 500, 100, 600}},
      {{12, 0, 0, 2000, 100}, true, {0, 0, 2000, 100}},  // wider than the root: its left edge shows
      {{12, 50, 50, 50, 100}, false, {}},
      {{12, 50, 100, 60, 50}, false, {}},
      {{12, NAN, 0, 10, 10}, false, {}},
      {{12, 0, -inf, 10, 10}, false, {}},
  };
  for (const Case& c : cases) {
    float edges[4] = {};
    ASSERT_EQ(c.placed, DlgOptionsFitEdges(c.stored, 800, 600, edges)) << c.stored.e1 << " " << c.stored.e2;
    if (c.placed)
      EXPECT_EQ((std::vector<float>(c.edges, c.edges + 4)), (std::vector<float>(edges, edges + 4)));
  }
}

// Adds a host frame that answers the collect broadcast, so the customize page has windows to list
// and cover. The host must be registered before a dialog is opened.
class DlgCustomizeTest : public DlgOptionsTest {
 protected:
  void SetUp() override {
    DlgOptionsTest::SetUp();
    s_host = FrameCreate(parent, 0, 60, HostProc, 0, nullptr);
    FrameRegisterMessage(s_host, DLG_MSG_CUSTOMIZE_COLLECT);
    // Window 12 is left without a frame on purpose; it appears only in the host's tables.
    for (uint32_t code : {10u, 11u}) {
      FrameId window = FrameCreate(s_host, 0, (int32_t)code, BareProc, 0, nullptr);
      FrameSetRectOrigin(window, FramePoint{10.0f * code, 20}, FramePoint{100, 80});
      FrameSetTitle(window, TextEncode(500 + code));
    }
    for (uint32_t pref : kPrefs)
      Rc1Doubles::SetWindow(pref, PrefWindow{3, 0, 0, 0, 0});
    // With each window shown by default and stored as shown, the page starts with nothing to
    // reset.
    DlgOptDoubles::Get().shownByDefault[20] = DlgOptDoubles::Get().shownByDefault[21] = true;
    DlgOptDoubles::Get().shownByDefault[22] = true;
  }
  static int BareProc(const FrameMsgHdr*, void*, void*) { return 0; }
  static FrameId Page(FrameId dlg) { return FrameGetChild(Pages(dlg), DLG_OPTIONS_PAGE_CUSTOMIZE); }
  static FrameId List(FrameId dlg) {
    // The check boxes are children of the page inside the scrolling view, not of the view itself,
    // so the view is asked for that page.
    FrameId list = 0;
    FrameSendMessage(FrameGetChild(Page(dlg), DLG_CUSTOMIZE_LIST), CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
    return list;
  }
  static FrameId Button(FrameId dlg, int32_t code) { return FrameGetChild(Page(dlg), code); }
};

TEST_F(DlgCustomizeTest, OverlaysCoverEveryWindowAndGoWithThePage) {
  FrameId dlg = Open(DLG_OPTIONS_STYLE_CUSTOMIZE);
  for (int32_t i = 0; i < 3; ++i) {
    // Overlays are numbered from the record's base of 100 by table index, not by window code, and
    // window 12 gets one even without a frame.
    FrameId overlay = FrameGetChild(s_host, 100 + i);
    ASSERT_TRUE(overlay) << i;
    EXPECT_TRUE(FrameHasClass(overlay, UiCtlPlaceProc));
  }
  // Check boxes only for a window with a frame that wants one.
  FrameId list = List(dlg);
  // A check box has its window's preference id as child code.
  EXPECT_TRUE(FrameGetChild(list, 20));
  EXPECT_FALSE(FrameGetChild(list, 21));
  EXPECT_FALSE(FrameGetChild(list, 22));
  FrameDestroy(dlg);
  Step();
  for (int32_t i = 0; i < 3; ++i)
    EXPECT_FALSE(FrameGetChild(s_host, 100 + i)) << i;
  // Stops the test here when nothing was heard, since back() on an empty vector is undefined.
  ASSERT_FALSE(s_heard.empty());
  EXPECT_EQ(DLG_MSG_CUSTOMIZE_GONE, s_heard.back().first);
}

TEST_F(DlgCustomizeTest, UncheckingHidesRevertShowsAndResetFollowsTheDefaults) {
  FrameId dlg = Open(DLG_OPTIONS_STYLE_CUSTOMIZE);
  EXPECT_FALSE(FrameIsEnabled(Button(dlg, DLG_CUSTOMIZE_RESET)));  // every window at its default
  EXPECT_FALSE(FrameIsEnabled(Button(dlg, DLG_CUSTOMIZE_REVERT)));
  FrameId box = FrameGetChild(List(dlg), 20);
  uint32_t checked = 0;
  FrameSendMessage(box, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
  EXPECT_EQ(1u, checked);

  FrameSendMessage(box, CTL_BTN_MSG_CLICK, nullptr, nullptr);
  // The preference and both buttons are checked with no Step between, so the click has to take
  // effect at once.
  EXPECT_FALSE(PrefGetWindowShown(20));
  EXPECT_TRUE(FrameIsEnabled(Button(dlg, DLG_CUSTOMIZE_RESET)));
  EXPECT_TRUE(FrameIsEnabled(Button(dlg, DLG_CUSTOMIZE_REVERT)));

  FrameSendMessage(Button(dlg, DLG_CUSTOMIZE_REVERT), CTL_BTN_MSG_CLICK, nullptr, nullptr);
  EXPECT_TRUE(PrefGetWindowShown(20));
  // Revert has to bring the check box back along with the preference.
  FrameSendMessage(box, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
  EXPECT_EQ(1u, checked);
  EXPECT_FALSE(FrameIsEnabled(Button(dlg, DLG_CUSTOMIZE_REVERT)));
  EXPECT_FALSE(FrameIsEnabled(Button(dlg, DLG_CUSTOMIZE_RESET)));

  // A window moved through its overlay: revert is offered, reset restores
  // the default.
  PrefSetWindow(22, PrefWindow{12 | PREF_WINDOW_SHOWN, 5, 6, 105, 86});
  // The preference was changed from outside the page, so the buttons must follow the change itself
  // and not just clicks on the page's own controls.
  EXPECT_TRUE(FrameIsEnabled(Button(dlg, DLG_CUSTOMIZE_REVERT)));
  EXPECT_TRUE(FrameIsEnabled(Button(dlg, DLG_CUSTOMIZE_RESET)));
  FrameSendMessage(Button(dlg, DLG_CUSTOMIZE_RESET), CTL_BTN_MSG_CLICK, nullptr, nullptr);
  // Reset also covers a window that has no check box in the list.
  EXPECT_TRUE(PrefIsWindowDefault(22));
  EXPECT_FALSE(FrameIsEnabled(Button(dlg, DLG_CUSTOMIZE_RESET)));
}

TEST_F(DlgCustomizeTest, RecordsEqualWhenEdgesRoundAlike) {
  // Edges are compared as whole numbers: 1.2 and 1.0 both give 1, and 4.49 and 4.0 both give 4.
  EXPECT_TRUE(DlgCustomizeWindowEqual({3, 1.2f, 2.4f, 3.0f, 4.49f}, {3, 1.0f, 2.0f, 3.4f, 4.0f}));
  // 1.5 rounds to 2 and 1.4 to 1, so a difference of only 0.1 counts here.
  EXPECT_FALSE(DlgCustomizeWindowEqual({3, 1.5f, 2, 3, 4}, {3, 1.4f, 2, 3, 4}));
  // Equal edges are not enough; the flags, 3 against 2, must match too.
  EXPECT_FALSE(DlgCustomizeWindowEqual({3, 1, 2, 3, 4}, {2, 1, 2, 3, 4}));
}

}  // namespace
