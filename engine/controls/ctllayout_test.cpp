// The layout builder: measuring and arranging nested columns and rows.
#include "engine/controls/ctllayout.h"
#include "engine/controls/ctltest.h"

namespace {

using LayoutTest = CtlFixture;
using Ui::CLayout;

// A child that measures as the size kept in its user data (width << 16 |
// height).
int BoxProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == FRAME_MSG_MEASURE) {
    auto*    measure = static_cast<FrameMeasureRecord*>(data);
    // The size is read at each measure, so a box whose user data has not been set yet measures as
    // 0 x 0. Height has 16 bits, and a larger one would spill into the width.
    uint32_t size = FrameGetUserData(hdr->frameId);
    measure->size[0] = (float)(size >> 16);
    measure->size[1] = (float)(size & 0xFFFF);
    return 1;
  }
  if (hdr->msgId == FRAME_MSG_CREATE || hdr->msgId == FRAME_MSG_DESTROY || hdr->msgId == FRAME_MSG_QUERY_BASE)
    return 0;
  return FrameCallNextProc(hdr, data, result);
}

class LayoutFixture : public LayoutTest {
 protected:
  // The owner can be created only after the base set-up. The layout needs its frame id before it
  // is measured or arranged, as both assert on it.
  void SetUp() override {
    LayoutTest::SetUp();
    owner = FrameCreate(0, 0, 0, BoxProc, 0, nullptr);
    CLayoutSetFrame(&layout, owner);
  }
  void TearDown() override {
    CLayoutClear(&layout);
    LayoutTest::TearDown();
  }
  FrameId Box(int32_t code, uint32_t w, uint32_t h, uint32_t styles = 0) {
    FrameId box = FrameCreate(owner, styles, code, BoxProc, 0, nullptr);
    FrameSetUserData(box, w << 16 | h);
    return box;
  }
  FramePoint MeasureLayout(float w, float h) {
    FramePoint size;
    CLayoutMeasure(&layout, &size, FramePoint{w, h});
    return size;
  }
  // Returns the room left over, which is what CLayoutArrange writes back into the rectangle.
  MathRect Arrange(float w, float h) {
    MathRect rect = {0, 0, w, h};
    CLayoutArrange(&layout, &rect);
    return rect;
  }
  static MathRect Placed(FrameId frameId) {
    FramePlacement p;
    FrameGetPlacement(frameId, &p);
    return {p.x0, p.y0, p.x1, p.y1};
  }
  FrameId owner = 0;
  CLayout layout;
};

void ExpectRect(const MathRect& r, float x0, float y0, float x1, float y1) {
  EXPECT_FLOAT_EQ(r.x0, x0);
  EXPECT_FLOAT_EQ(r.y0, y0);
  EXPECT_FLOAT_EQ(r.x1, x1);
  EXPECT_FLOAT_EQ(r.y1, y1);
}

TEST_F(LayoutFixture, ColumnWithASpace) {
  FrameId a = Box(1, 50, 20);
  FrameId b = Box(2, 30, 10);
  CLayoutBeginColumn(&layout, 0, 0, true);
  CLayoutAddFrame(&layout, 1, 0, 0, true);
  CLayoutAddSpace(&layout, 3, 0, 0);
  CLayoutAddFrame(&layout, 2, 0, 0, true);
  CLayoutEnd(&layout);
  // The height is 20 + 3 + 10 = 33 and the width that of the wider box. With y growing upwards
  // from 0 to 100, the first box takes 80 to 100, the space 77 to 80 and the second box 67 to 77.
  FramePoint size = MeasureLayout(0, 0);
  EXPECT_EQ(size.x, 50);
  EXPECT_EQ(size.y, 33);
  Arrange(200, 100);
  ExpectRect(Placed(a), 0, 80, 50, 100);
  ExpectRect(Placed(b), 0, 67, 30, 77);
}

TEST_F(LayoutFixture, RowFillLeavesNoWidthAndExactRowsReportTheirRoom) {
  FrameId fill = Box(1, 10, 10);
  FrameId after = Box(2, 10, 10);
  CLayoutBeginRow(&layout, 3, 3, false);
  CLayoutAddFrame(&layout, 1, 3, 0, true);
  CLayoutAddFrame(&layout, 2, 0, 0, true);
  CLayoutEnd(&layout);
  Arrange(100, 50);
  ExpectRect(Placed(fill), 0, 40, 100, 50);
  // The filling child took all the room: the next one gets an empty room
  // and overflows it with its measured width.
  MathRect rest = Arrange(100, 50);
  // The row fills without consuming and has no margins, so the caller gets the full width back
  // even though the children used it up. Inside the row, the room left by the filling child has
  // shrunk to its middle, x = 50, and the second box starts there.
  EXPECT_FLOAT_EQ(rest.x1 - rest.x0, 100);
  EXPECT_FLOAT_EQ(Placed(after).x0, 50);
  // Consuming children that use exactly the inner width: the whole width.
  CLayoutClear(&layout);
  Box(3, 40, 10);
  Box(4, 60, 10);
  CLayoutBeginRow(&layout, 0, 0, false);
  CLayoutAddFrame(&layout, 3, 0, 0, true);
  CLayoutAddFrame(&layout, 4, 0, 0, true);
  CLayoutEnd(&layout);
  // At 100 the children bring the inner width from 100 to 60 to 0, which makes the row report the
  // room it was offered. At 120 a width of 20 remains and the sum of the children, also 100, is
  // reported.
  EXPECT_EQ(MeasureLayout(100, 50).x, 100);
  EXPECT_EQ(MeasureLayout(120, 50).x, 100);
}

TEST_F(LayoutFixture, HiddenFramesAndKeepSpace) {
  FrameId hidden = Box(1, 50, 20, FRAME_STYLE_HIDDEN);
  FrameId shown = Box(2, 30, 10);
  CLayoutBeginColumn(&layout, 0, 0, true);
  CLayout::SizeNode* node = CLayoutAddFrame(&layout, 1, 0, 0, true);
  node->SetMargins(5, 5, 5, 5);
  CLayoutAddFrame(&layout, 2, 0, 0, true);
  CLayoutEnd(&layout);
  // The hidden box adds neither its size nor its margins, so the column is just the 30 x 10 of the
  // second one.
  FramePoint size = MeasureLayout(0, 0);
  EXPECT_EQ(size.x, 30);
  EXPECT_EQ(size.y, 10);
  Arrange(200, 100);
  ExpectRect(Placed(shown), 0, 90, 30, 100);
  // The margins now count as well: the first box needs 60 x 30, and the second adds 10 to the
  // height. Arranged, the first ends at y = 75, its bottom margin moves the next top to 70, and
  // the second box is back at x = 0 because side margins don't carry over in a column.
  node->SetKeepSpaceWhenHidden(true);
  size = MeasureLayout(0, 0);
  EXPECT_EQ(size.x, 60);
  EXPECT_EQ(size.y, 40);
  Arrange(200, 100);
  ExpectRect(Placed(hidden), 5, 75, 55, 95);
  ExpectRect(Placed(shown), 0, 60, 30, 70);
}

TEST_F(LayoutFixture, FixedAndMaximumDims) {
  FrameId a = Box(1, 50, 50);
  FrameId b = Box(2, 50, 50);
  CLayoutBeginColumn(&layout, 0, 0, true);
  // A 0 leaves the width to the content for fixed dims and means unbounded for a maximum. The
  // heights add up to 20 + 50 = 70, and the width of 50 comes from the first box. When arranged,
  // the second is cut to 40 wide but keeps its height of 50.
  CLayoutAddFrame(&layout, 1, 0, 0, true)->SetDims(0, 20, CLayout::DIMS_TYPE_FIXED);
  CLayoutAddFrame(&layout, 2, 0, 0, true)->SetDims(40, 0, CLayout::DIMS_TYPE_MAX);
  CLayoutEnd(&layout);
  FramePoint size = MeasureLayout(0, 0);
  EXPECT_EQ(size.x, 50);
  EXPECT_EQ(size.y, 70);
  Arrange(200, 200);
  ExpectRect(Placed(a), 0, 180, 50, 200);
  ExpectRect(Placed(b), 0, 130, 40, 180);
}

// Every shape of node arranged with no room at all, and below fixed and
// minimum dims: children overflow, nothing asserts.
TEST_F(LayoutFixture, NoRoomAtAll) {
  for (int code = 1; code <= 6; ++code)
    Box(code, 30, 30);
  CLayoutBeginColumn(&layout, 3, 3, true);
  CLayoutBeginRow(&layout, 0, 0, true)->SetMargins(4, 4, 4, 4);
  CLayoutAddFrame(&layout, 1, 0, 0, true)->SetDims(80, 80, CLayout::DIMS_TYPE_FIXED);
  CLayoutAddSpace(&layout, 10, 0, 1);
  CLayoutAddFrame(&layout, 2, 2, 2, true)->SetDims(50, 50, CLayout::DIMS_TYPE_MIN);
  CLayoutEnd(&layout);
  CLayoutAddSpace(&layout, 10, 1, 2);
  CLayoutBeginRow(&layout, 1, 1, true);
  CLayoutAddFrame(&layout, 3, 1, 1, true)->SetMargins(8, 8, 8, 8);
  CLayoutEnd(&layout);
  CLayoutBeginColumn(&layout, 2, 2, true);
  CLayoutAddFrame(&layout, 4, 3, 3, true);
  CLayoutAddFrame(&layout, 5, 0, 0, true)->SetDims(40, 40, CLayout::DIMS_TYPE_MAX);
  CLayoutEnd(&layout);
  CLayoutAddFrame(&layout, 6, 3, 0, true);
  CLayoutEnd(&layout);
  // The sizes reach different limits of the first row, whose margins take 8 on each axis. Rooms of
  // 0 and 5 leave it no inner room at all, while 20 leaves 12, still far below the fixed 80 and
  // the minimum 50 of its children.
  for (float room : {0.0f, 5.0f, 20.0f}) {
    MathRect rest = Arrange(room, room);
    EXPECT_TRUE(MathRectIsValid(rest));
    MeasureLayout(room, room);
  }
}

// A control whose instance lays out two children side by side.
struct Pair : CCtlInstance {
  using CCtlInstance::CCtlInstance;
  void BuildLayout(CLayout* l) override {
    CLayoutBeginRow(l, 0, 0, false);
    CLayoutAddFrame(l, 1, 0, 0, true);
    CLayoutAddFrame(l, 2, 0, 0, true);
    CLayoutEnd(l);
  }
};

// The order of messages matters: FRAME_MSG_CREATE stores the instance, FRAME_MSG_CREATED adds the
// children and fills the layout, and measure and arrange messages reach that layout through the
// default branch. The instance is deleted through its base class, which works because the
// destructor there is virtual.
int PairProc(const FrameMsgHdr* hdr, void* data, void* result) {
  switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
      *hdr->param = reinterpret_cast<uintptr_t>(new Pair(hdr->frameId));
      return 0;
    case FRAME_MSG_CREATED: {
      FrameSetUserData(FrameCreate(hdr->frameId, 0, 1, BoxProc, 0, nullptr), 20 << 16 | 10);
      FrameSetUserData(FrameCreate(hdr->frameId, 0, 2, BoxProc, 0, nullptr), 30 << 16 | 15);
      CCtlInstance* instance = CtlInstanceGet(hdr);
      instance->BuildLayout(&instance->m_layout);
      return 0;
    }
    case FRAME_MSG_DESTROY:
      delete CtlInstanceGet(hdr);
      return 0;
    case FRAME_MSG_QUERY_BASE:
      return 0;
    default: {
      int ret;
      if (CtlInstanceLayoutMessage(hdr, data, result, &ret))
        return ret;
      return FrameCallNextProc(hdr, data, result);
    }
  }
}

TEST_F(LayoutTest, ControlsAnswerTheLayoutMessages) {
  FrameId ctl = FrameCreate(0, 0, 0, PairProc, 0, nullptr);
  // The widths add up to 20 + 30 = 50, and the height is the larger of 10 and 15.
  FramePoint size = Measure(ctl, 0, 0);
  EXPECT_EQ(size.x, 50);
  EXPECT_EQ(size.y, 15);
  FrameSetRectOrigin(ctl, FramePoint{0, 0}, FramePoint{100, 40});
  // The placement is read after the layout pass, which arranges the children. The second child
  // starts where the first ends, x = 20, and its top touches the top of the 40 high control.
  FrameLayoutPass();
  FramePlacement p;
  FrameGetPlacement(FrameGetChild(ctl, 2), &p);
  EXPECT_FLOAT_EQ(p.x0, 20);
  EXPECT_FLOAT_EQ(p.y1, 40);
}

using LayoutDeathTest = LayoutFixture;

// EXPECT_EXIT runs its statement in a separate process, so the failed calls leave this layout
// unchanged. The column opened here stays the one node, which gets later calls past the check for
// an empty list and gives the last case its unclosed group.
TEST_F(LayoutDeathTest, Misuse) {
  EXPECT_EXIT(CLayoutAddFrame(&layout, 1, 0, 0, true), testing::ExitedWithCode(1), "m_nodes.Count\\(\\) != 0");
  CLayoutBeginColumn(&layout, 0, 0, true);
  EXPECT_EXIT(CLayoutAddFrame(&layout, 1, 4, 0, true), testing::ExitedWithCode(1), "hPlace");
  EXPECT_EXIT(CLayoutAddSpace(&layout, 1, 3, 0), testing::ExitedWithCode(1), "FILL_H \\| FILL_V");
  // Not closed.
  EXPECT_EXIT(MeasureLayout(10, 10), testing::ExitedWithCode(1), "node == NULL");
}

}  // namespace
