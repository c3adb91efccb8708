// Tabbed pages: tab widths when the row is short, selection by tab clicks
// and by message, hidden tabs, multi-row measure.
#include "engine/controls/ctltest.h"

namespace {

using NoteList = std::vector<CtlNote>;

// Tabs measure by their page code: page c's is g_widths[c] wide, 20 high.
float g_widths[8];
CtlPageMetrics g_metrics;
std::vector<bool> g_hiddenAsked;

int TabProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_MEASURE) {
    auto* measure = static_cast<FrameMeasureRecord*>(data);
    // The button's insets come on top.
    measure->size[0] = g_widths[~FrameGetChildCode(hdr->frameId)] - 8;
    measure->size[1] = 12;
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

int PageProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_MEASURE) {
    auto* measure = static_cast<FrameMeasureRecord*>(data);
    int32_t code = FrameGetChildCode(hdr->frameId);
    measure->size[0] = 100.0f + 10 * code;
    measure->size[1] = 50.0f - 10 * code;
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

// A skin answering the metrics hook.
int SkinProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == CTL_PAGE_MSG_GET_METRICS) {
    bool hidden = reinterpret_cast<uintptr_t>(data) != 0;
    g_hiddenAsked.push_back(hidden);
    // Hidden tabs go without the skin's tab proc.
    *static_cast<CtlPageMetrics*>(result) = g_metrics;
    if (hidden)
      static_cast<CtlPageMetrics*>(result)->tabProc = nullptr;
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

class PageTest : public CtlFixture {
 protected:
  void SetUp() override {
    CtlFixture::SetUp();
    g_metrics = {nullptr, TabProc, 0, 1, 0, 20, 0};
    g_hiddenAsked.clear();
  }
  FrameId Pages(uint32_t styles, std::initializer_list<float> widths, bool skin = true) {
    FrameId ctl = FrameCreate(Parent(), styles, 3, CtlPageProc, 0, nullptr);
    if (skin)
      FrameSubclass(ctl, SkinProc, 0);
    int32_t code = 0;
    for (float w : widths) {
      g_widths[code] = w;
      CtlPageAddPage(ctl, nullptr, 0, code++, PageProc, 0);
    }
    return ctl;
  }
  static MathRect Tab(FrameId ctl, int32_t code) {
    MathRect r;
    FrameGetRect(&r, FrameGetChild(ctl, ~code));
    return r;
  }
  static int32_t Current(FrameId ctl) {
    int32_t code = -2;
    FrameSendMessage(ctl, CTL_PAGE_MSG_GET_CURRENT, nullptr, &code);
    return code;
  }
};

TEST_F(PageTest, TabsShrinkFromTheWidestUntilTheRowFits) {
  FrameId ctl = Pages(0, {100, 60, 40});
  FrameSetRectOrigin(ctl, FramePoint{0, 0}, FramePoint{150, 300});
  FrameLayoutPass();
  struct {
    float x0, w;
  } expected[] = {{0, 50}, {51, 50}, {102, 40}};
  for (int32_t c = 0; c < 3; ++c) {
    MathRect r = Tab(ctl, c);
    EXPECT_FLOAT_EQ(r.x0, expected[c].x0) << c;
    EXPECT_FLOAT_EQ(r.x1 - r.x0, expected[c].w) << c;
    EXPECT_FLOAT_EQ(r.y1, 300) << c;
    EXPECT_FLOAT_EQ(r.y1 - r.y0, 20) << c;
  }
  // Pages fill the rest below the row.
  MathRect page;
  FrameGetRect(&page, CtlPageGetPageFrame(ctl, 1));
  EXPECT_FLOAT_EQ(page.y1 - page.y0, 280);
  EXPECT_FLOAT_EQ(page.x1 - page.x0, 150);
  // Room enough: every tab keeps its width.
  FrameSetRectOrigin(ctl, FramePoint{0, 0}, FramePoint{400, 300});
  FrameLayoutPass();
  EXPECT_FLOAT_EQ(Tab(ctl, 0).x1 - Tab(ctl, 0).x0, 100);
  EXPECT_FLOAT_EQ(Tab(ctl, 2).x0, 162);
}

TEST_F(PageTest, AControlNarrowerThanTheRowStartEndsTheSearch) {
  g_metrics.rowStart = 30;
  g_metrics.minTabWidth = 4;
  FrameId ctl = Pages(0, {100, 60, 40});
  for (float width : {10.0f, 30.0f}) {
    FrameSetRectOrigin(ctl, FramePoint{0, 0}, FramePoint{width, 300});
    FrameLayoutPass();
    for (int32_t c = 0; c < 3; ++c)
      EXPECT_FLOAT_EQ(Tab(ctl, c).x1 - Tab(ctl, c).x0, 4) << width;
  }
  // Arranged at 0 x 0: the search ends, the tabs keep their minimum.
  FrameArrangeRecord arrange = {0, 0, {0, 0, 0, 0}};
  Send(ctl, FRAME_MSG_ARRANGE, &arrange);
  FrameLayoutPass();
  EXPECT_FLOAT_EQ(Tab(ctl, 1).x1 - Tab(ctl, 1).x0, 4);
}

TEST_F(PageTest, TabClicksSelectWithANotificationMessagesWithout) {
  FrameId ctl = Pages(0, {30, 30, 30});
  EXPECT_EQ(Current(ctl), 0);
  EXPECT_TRUE(FrameIsShown(CtlPageGetPageFrame(ctl, 0)));
  EXPECT_FALSE(FrameIsShown(CtlPageGetPageFrame(ctl, 1)));
  // The current tab: nothing.
  Press(FrameGetChild(ctl, ~0));
  Release(FrameGetChild(ctl, ~0), true);
  EXPECT_TRUE(Notes().empty());
  // Another: selected on the press, notified once.
  Press(FrameGetChild(ctl, ~2));
  EXPECT_EQ(Notes(), (NoteList{{ctl, CTL_PAGE_NOTIFY_SELECTED, 2}}));
  EXPECT_EQ(Current(ctl), 2);
  EXPECT_FALSE(FrameIsShown(CtlPageGetPageFrame(ctl, 0)));
  EXPECT_TRUE(FrameIsShown(CtlPageGetPageFrame(ctl, 2)));
  uint32_t checked[3];
  for (int32_t c = 0; c < 3; ++c)
    FrameSendMessage(FrameGetChild(ctl, ~c), CTL_BTN_MSG_GET_CHECKED, nullptr, &checked[c]);
  EXPECT_EQ(std::vector<uint32_t>(checked, checked + 3), (std::vector<uint32_t>{0, 0, 1}));
  EXPECT_EQ(FrameGetLayer(FrameGetChild(ctl, ~2)), 1);
  EXPECT_EQ(FrameGetLayer(FrameGetChild(ctl, ~0)), -1);
  // Message 77 selects silently.
  Notes().clear();
  CtlSendValue(ctl, CTL_PAGE_MSG_SELECT, 1);
  EXPECT_EQ(Current(ctl), 1);
  EXPECT_TRUE(Notes().empty());
  // A disabled tab does not select; the page says so.
  CtlSendValue(ctl, CTL_PAGE_MSG_DISABLE_PAGE, 0);
  CtlSendValue(ctl, CTL_PAGE_MSG_DISABLE_PAGE, 7);  // no such page: nothing
  EXPECT_FALSE(CtlPageIsPageEnabled(ctl, 0));
  Press(FrameGetChild(ctl, ~0));
  EXPECT_EQ(Current(ctl), 1);
  CtlSendValue(ctl, CTL_PAGE_MSG_ENABLE_PAGE, 0);
  EXPECT_TRUE(CtlPageIsPageEnabled(ctl, 0));
  EXPECT_EQ(CtlPageBtnCodeToPageCode(ctl, ~5), 5);
  // A page's own notification reaches the parent wrapped.
  Notes().clear();
  FrameNotify(CtlPageGetPageFrame(ctl, 2), FRAME_NOTIFY_EX + 4, 9, nullptr);
  EXPECT_EQ(Notes(), (NoteList{{ctl, CTL_PAGE_NOTIFY_PAGE, 9}}));
}

TEST_F(PageTest, AParentDestroyingTheControlOnSelection) {
  FrameId ctl = Pages(0, {30, 30});
  DestroyOn() = CTL_PAGE_NOTIFY_SELECTED;
  Press(FrameGetChild(ctl, ~1));
  EXPECT_FALSE(FrameIsValid(ctl));
}

TEST_F(PageTest, AutoHiddenTabsAppearWithTheSecondPage) {
  FrameId ctl = Pages(CTL_PAGE_STYLE_AUTO_HIDE_TABS, {30});
  EXPECT_TRUE(CtlPageTabsHidden(ctl));
  EXPECT_FALSE(FrameIsShown(FrameGetChild(ctl, ~0)));
  EXPECT_EQ(Measure(ctl).y, 50);  // the page alone
  FrameSetRectOrigin(ctl, FramePoint{0, 0}, FramePoint{200, 300});
  FrameLayoutPass();
  MathRect page;
  FrameGetRect(&page, CtlPageGetPageFrame(ctl, 0));
  EXPECT_FLOAT_EQ(page.y1 - page.y0, 300);
  g_widths[1] = 30;
  CtlPageAddPage(ctl, nullptr, 0, 1, PageProc, 0);
  EXPECT_FALSE(CtlPageTabsHidden(ctl));
  EXPECT_TRUE(FrameIsShown(FrameGetChild(ctl, ~0)));
  EXPECT_TRUE(FrameIsShown(FrameGetChild(ctl, ~1)));
  EXPECT_EQ(g_hiddenAsked, (std::vector<bool>{true, false}));
  // The earlier tab took the proc of shown tabs: it measures 30 wide.
  FrameLayoutPass();
  EXPECT_FLOAT_EQ(Tab(ctl, 0).x1 - Tab(ctl, 0).x0, 30);
  EXPECT_EQ(Measure(ctl).y, 50 + 20);
}

TEST_F(PageTest, MeasureFollowsThePagesAndTheRows) {
  // Pages 100 x 50, 110 x 40, 120 x 30: the largest, or the current's.
  FrameId ctl = Pages(0, {30, 30, 30});
  EXPECT_EQ(Measure(ctl).x, 120);
  EXPECT_EQ(Measure(ctl).y, 50 + 20);
  FrameId fit = Pages(CTL_PAGE_STYLE_FIT_PAGE_HEIGHT | CTL_PAGE_STYLE_FIT_PAGE_WIDTH, {30, 30, 30});
  CtlSendValue(fit, CTL_PAGE_MSG_SELECT, 2);
  EXPECT_EQ(Measure(fit).x, 120);
  EXPECT_EQ(Measure(fit).y, 30 + 20);
  // Multi-row: 30 + 1 per tab in 70 wraps after two tabs.
  FrameId multi = Pages(CTL_PAGE_STYLE_MULTI_ROW, {30, 30, 30, 30, 30});
  FrameSetRectOrigin(multi, FramePoint{0, 0}, FramePoint{70, 300});
  FrameLayoutPass();
  EXPECT_FLOAT_EQ(Tab(multi, 2).x0, 0);
  EXPECT_FLOAT_EQ(Tab(multi, 2).y1, 280);
  EXPECT_FLOAT_EQ(Tab(multi, 4).y1, 260);
  EXPECT_EQ(Measure(multi).y, 50 + 3 * 20);
  // No tabs at all: a multi-row control of an unskinned empty control.
  FrameId empty = FrameCreate(Parent(), CTL_PAGE_STYLE_MULTI_ROW, 0, CtlPageProc, 0, nullptr);
  EXPECT_EQ(Measure(empty).y, 20);
}

using PageDeathTest = PageTest;

TEST_F(PageDeathTest, ButtonCodesWherePageCodesBelong) {
  FrameId ctl = Pages(0, {30});
  EXPECT_DEATH(CtlSendValue(ctl, CTL_PAGE_MSG_DISABLE_PAGE, (uintptr_t)(intptr_t)-1), "IsBtnCode");
  EXPECT_DEATH(CtlPageAddPage(ctl, nullptr, 0, -3, PageProc, 0), "IsBtnCode");
  EXPECT_DEATH(CtlPageBtnCodeToPageCode(ctl, 2), "IsBtnCode");
}

}  // namespace
