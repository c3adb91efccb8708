// Scrolling views: bars that appear when the page does not fit, scrolling
// requests from the bars, and messages passed on to the page.
#include "engine/controls/ctltest.h"

namespace {

FramePoint              g_pageSize;
std::vector<FramePoint> g_offered;  // the available sizes the page was measured in
std::vector<int32_t>    g_smooth;   // smooth scrolls asked of the bars

int PageProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_MEASURE: {
      auto* measure = static_cast<FrameMeasureRecord*>(data);
      g_offered.push_back({measure->availWidth, measure->availHeight});
      measure->size[0] = g_pageSize.x;
      measure->size[1] = g_pageSize.y;
      return 1;
    }
    case CTL_BTN_MSG_SET_IMAGE_INDEX:  // any control message: answered
      *static_cast<uint32_t*>(result) = 42;
      return 1;
    case FRAME_MSG_CREATE:
    case FRAME_MSG_DESTROY:
    case FRAME_MSG_QUERY_BASE:
      return 0;
    default:
      return FrameCallNextProc(hdr, data, result);
  }
}

int RecordSmooth(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == CTL_SCROLL_MSG_SMOOTH_SCROLL)
    g_smooth.push_back((int32_t)(intptr_t)data);
  return FrameCallNextProc(hdr, data, result);
}

int SkinnedView(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == CTL_VIEW_MSG_GET_BAR_PROC) {
    *static_cast<FrameProc*>(result) = RecordSmooth;
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

class ViewTest : public CtlFixture {
 protected:
  FrameId Make(uint32_t styles, FramePoint page, FramePoint size = {300, 200}) {
    g_pageSize = page;
    g_offered.clear();
    g_smooth.clear();
    CtlViewChildParam param = {0, PageProc, 0};
    FrameId view = FrameCreate(Parent(), styles, 0, CtlViewProc, (uintptr_t)&param, nullptr);
    FrameSubclass(view, SkinnedView, 0);
    FrameSetRectOrigin(view, FramePoint{0, 0}, size);
    Step();
    return view;
  }
  static FrameId PageOf(FrameId view) {
    FrameId page = 0;
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, nullptr, &page);
    return page;
  }
  static CtlScrollData VData(FrameId view) {
    CtlScrollData data;
    FrameSendMessage(view, CTL_VIEW_MSG_GET_VSCROLL_DATA, nullptr, &data);
    return data;
  }
  static MathRect Placed(FrameId frameId) {
    FramePlacement p;
    FrameGetPlacement(frameId, &p);
    return {p.x0, p.y0, p.x1, p.y1};
  }
};

TEST_F(ViewTest, TallPageGetsABarAtTheRight) {
  FrameId view = Make(CTL_VIEW_STYLE_SCROLL_ON_RIGHT, {100, 500});
  FrameId bar = FrameGetChild(view, 3);
  ASSERT_TRUE(bar);
  EXPECT_FLOAT_EQ(Placed(bar).x0, 288);
  EXPECT_FLOAT_EQ(Placed(bar).x1, 300);
  // Measured again beside the bar and its gap, height unbounded.
  ASSERT_FALSE(g_offered.empty());
  EXPECT_FLOAT_EQ(g_offered.back().x, 284);
  CtlScrollData data = VData(view);
  EXPECT_EQ(data.pageSize, 200u);
  EXPECT_EQ(data.min, 0);
  EXPECT_EQ(data.max, 500);
  // The page's top at the container's top.
  EXPECT_FLOAT_EQ(Placed(PageOf(view)).y1, 200);
  // Notification 8 from the bar: a smooth scroll of 200 - 32.
  Key(bar, 26);
  EXPECT_EQ(g_smooth, std::vector<int32_t>{168});
  // A position from the bar moves the container's children.
  FrameSendMessage(view, CTL_VIEW_MSG_SET_VSCROLL_POS, (void*)(intptr_t)100, nullptr);
  EXPECT_EQ(VData(view).position, 100);
  int32_t offset[2];
  FrameGetScrollOffset(offset, FrameGetChild(view, 0));
  EXPECT_EQ(offset[1], 100);
  // Hidden bars keep scrolling.
  FrameSendMessage(view, CTL_VIEW_MSG_SET_BARS_SHOWN, (void*)0, nullptr);
  Step();
  ASSERT_TRUE(FrameGetChild(view, 3));
  EXPECT_FALSE(FrameIsShown(FrameGetChild(view, 3)));
  EXPECT_EQ(VData(view).position, 100);
}

TEST_F(ViewTest, PagesThatFitGetNoBar) {
  for (float height : {150.0f, 200.05f}) {
    FrameId view = Make(CTL_VIEW_STYLE_SCROLL_ON_RIGHT, {100, height});
    EXPECT_FALSE(FrameGetChild(view, 3)) << height;
    EXPECT_EQ(VData(view).pageSize, 0u);
  }
  FrameId top = Make(CTL_VIEW_STYLE_SCROLL_ON_RIGHT, {100, 150});
  EXPECT_FLOAT_EQ(Placed(PageOf(top)).y0, 50);
  FrameId bottom = Make(CTL_VIEW_STYLE_SCROLL_ON_RIGHT | CTL_VIEW_STYLE_ALIGN_BOTTOM, {100, 150});
  EXPECT_FLOAT_EQ(Placed(PageOf(bottom)).y0, 0);
  // A page that grows past the view gets its bar on the next arrange, and
  // the parent hears of the new size.
  g_pageSize = {100, 400};
  Notes().clear();
  FrameInvalidateSize(PageOf(top));
  FrameInvalidateLayout(PageOf(top));
  Step();
  EXPECT_TRUE(FrameGetChild(top, 3));
  ASSERT_FALSE(Notes().empty());
  EXPECT_EQ(Notes().back().notifyId, (uint32_t)CTL_VIEW_NOTIFY_RESIZE);
}

TEST_F(ViewTest, OtherMessagesReachThePage) {
  FrameId view = Make(0, {100, 100});
  uint32_t answer = 0;
  EXPECT_EQ(FrameSendMessage(view, CTL_BTN_MSG_SET_IMAGE_INDEX, nullptr, &answer), 1);
  EXPECT_EQ(answer, 42u);
  // A view without a page passes nothing on.
  FrameId empty = FrameCreate(0, 0, 0, CtlViewProc, 0, nullptr);
  answer = 0;
  EXPECT_EQ(FrameSendMessage(empty, CTL_BTN_MSG_SET_IMAGE_INDEX, nullptr, &answer), 0);
  EXPECT_EQ(answer, 0u);
}

using ViewDeathTest = ViewTest;

TEST_F(ViewDeathTest, ContradictoryStyles) {
  EXPECT_EXIT(FrameCreate(0, CTL_VIEW_STYLE_SCROLL_ON_LEFT | CTL_VIEW_STYLE_SCROLL_ON_RIGHT, 0, CtlViewProc, 0,
                          nullptr),
              testing::ExitedWithCode(1), "CTL_VIEW_STYLE_SCROLL_ON_RIGHT");
}

}  // namespace
