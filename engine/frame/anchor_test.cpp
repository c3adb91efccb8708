/*
 * Checks where anchored children end up and how much room their parent reports. Each test creates
 * children with a known measured size, adds anchors in the order they should be placed, runs a
 * layout pass or a measure, and compares the result with sums done by hand. The parent is 400 by
 * 300 and the gap is 12, so the expected numbers follow from these and the child sizes. Rectangles
 * are relative to the parent, with y growing upward.
 */
#include "engine/frame/frametest.h"

using namespace FrameTest;

namespace {

// Children of ProcA measure as their user data says (width | height << 16).
class FrameAnchors : public Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    ProcAMeasuresFromUserData();
    parent = FrameCreate(0, 0, 0, nullptr, 0, nullptr);
    // The origin is away from 0, so a screen position mistaken for a local one would be off by
    // 100.
    FrameSetRectOrigin(parent, FramePoint{100, 100}, FramePoint{400, 300});
    // Text style 0's font is 12 units high: the gap between spaced children.
    FrameRegisterFont(0, 0, 0, 0, GrPoint2{6, 12}, 0, nullptr, nullptr);
  }
  // The code must match the one given to FrameSetAnchor, which finds the child by it. Width and
  // height must each fit in 16 bits.
  FrameId Child(int32_t code, uint32_t w, uint32_t h, uint32_t styles = 0) {
    FrameId f = FrameCreate(parent, styles, code, ProcA, 0, nullptr);
    FrameSetUserData(f, w | h << 16);
    return f;
  }
  MathRect Local(FrameId f) {
    FramePoint pos, size;
    FrameGetMetrics(f, &pos, &size, nullptr, nullptr);
    return MathRect{pos.x, pos.y, pos.x + size.x, pos.y + size.y};
  }
  FrameId parent = 0;
};

void ExpectRect(const MathRect& r, float x0, float y0, float x1, float y1) {
  EXPECT_FLOAT_EQ(r.x0, x0);
  EXPECT_FLOAT_EQ(r.y0, y0);
  EXPECT_FLOAT_EQ(r.x1, x1);
  EXPECT_FLOAT_EQ(r.y1, y1);
}

TEST_F(FrameAnchors, ParentRightEdgeVerticallyCentredAtMeasuredSize) {
  FrameId c = Child(0, 50, 20);
  FrameSetAnchor(parent, 0, FRAME_ANCHOR_RIGHT, 0);
  FrameLayoutPass();
  // x is 400 - 50 = 350 and y is (300 - 20) / 2 = 140.
  ExpectRect(Local(c), 350, 140, 400, 160);
  EXPECT_TRUE(FrameTestStyles(c, FRAME_STYLE_RELAYOUT_PARENT | FRAME_STYLE_REMEASURE_PARENT));
}

TEST_F(FrameAnchors, SpacedRightOfThePreviousChild) {
  FrameId a = Child(1, 50, 20);
  FrameId b = Child(2, 30, 10);
  FrameSetAnchor(parent, 1, FRAME_ANCHOR_LEFT | FRAME_ANCHOR_BOTTOM, 0);
  FrameSetAnchor(parent, 2, FRAME_ANCHOR_RIGHT_OF | FRAME_ANCHOR_SPACED, (uint32_t)-1);
  FrameLayoutPass();
  // The second child starts at 50 + 12 = 62. It names no vertical edge, so y comes from the
  // sibling's BOTTOM flag.
  ExpectRect(Local(a), 0, 0, 50, 20);
  // Joins the sibling's slot: bottom row.
  ExpectRect(Local(b), 62, 0, 92, 10);
}

TEST_F(FrameAnchors, ChildrenAreKeptInsideUnlessPopups) {
  FrameId wide  = Child(1, 600, 20);
  FrameId popup = Child(2, 600, 20, FRAME_STYLE_POPUP);
  FrameSetAnchor(parent, 1, FRAME_ANCHOR_RIGHT | FRAME_ANCHOR_TOP, 0);
  FrameSetAnchorEx(parent, 2, FRAME_ANCHOR_PARENT | FRAME_ANCHOR_RIGHT | FRAME_ANCHOR_OFFSET, 0,
                   FramePoint{-10, 0}, FramePoint{0, 0});
  FrameLayoutPass();
  // The right edge would put x at 400 - 600 = -200, which is raised to 0; the width stays 600. y
  // is 300 - 20 = 280.
  ExpectRect(Local(wide), 0, 280, 600, 300);
  // A popup child is placed where the anchor puts it; only the popup rule
  // of the layout pass pushes it back on the screen.
  FramePlacement pl;
  FrameGetPlacement(popup, &pl);
  EXPECT_FLOAT_EQ(pl.x0, 400 - 600 - 10);
  MathRect r;
  FrameGetRect(&r, popup);
  EXPECT_FLOAT_EQ(r.x0, 0);
}

TEST_F(FrameAnchors, MeasuringRowsOfSlots) {
  Child(1, 40, 20);
  Child(2, 60, 20);
  FrameSetAnchor(parent, 1, FRAME_ANCHOR_BOTTOM | FRAME_ANCHOR_LEFT, 0);
  FrameSetAnchor(parent, 2, FRAME_ANCHOR_PARENT | FRAME_ANCHOR_BOTTOM | FRAME_ANCHOR_RIGHT, 0);
  FramePoint size;
  FrameMeasureUnbounded(&size, parent);
  // Two sides and one gap: 40 + 60 + 12.
  EXPECT_FLOAT_EQ(size.x, 112);
  EXPECT_FLOAT_EQ(size.y, 20);
  Child(3, 30, 20);
  FrameSetAnchor(parent, 3, FRAME_ANCHOR_PARENT | FRAME_ANCHOR_BOTTOM, 0);
  FrameMeasureUnbounded(&size, parent);
  // The centre child of 30 makes the wider side count twice: 30 + 2 * 60 + 2 * 12 = 174.
  EXPECT_FLOAT_EQ(size.x, 174);
}

TEST_F(FrameAnchors, MissingChildReservesItsPlaceAndHiddenChildrenCanBeSkipped) {
  FrameId b = Child(2, 30, 10);
  FrameId c = Child(3, 30, 10);
  FrameShow(b, false);
  FrameSetAnchor(parent, 1, FRAME_ANCHOR_LEFT | FRAME_ANCHOR_BOTTOM, 0);  // no child 1
  FrameSetAnchor(parent, 2, FRAME_ANCHOR_ABOVE | FRAME_ANCHOR_SKIP_HIDDEN | FRAME_ANCHOR_LEFT, 1);
  FrameSetAnchor(parent, 3, FRAME_ANCHOR_ABOVE | FRAME_ANCHOR_LEFT, (uint32_t)-1);
  FrameLayoutPass();
  // The hidden child takes no room: the next one sits where it would have.
  EXPECT_FALSE(FrameIsVisible(b));
  // Child 1 is missing and stands as an empty rectangle at (0, 0). The hidden child is placed on
  // it with no size, so child 3 also starts at y 0 instead of 10.
  ExpectRect(Local(c), 0, 0, 30, 10);
}

TEST_F(FrameAnchors, FillAndLimits) {
  FrameId a = Child(1, 50, 20);
  FrameId b = Child(2, 0, 0);
  FrameSetAnchor(parent, 1, FRAME_ANCHOR_LEFT | FRAME_ANCHOR_TOP | FRAME_ANCHOR_FILL_WIDTH, 0);
  FrameSetAnchorEx(parent, 2, FRAME_ANCHOR_BELOW | FRAME_ANCHOR_LEFT | FRAME_ANCHOR_FILL_HEIGHT |
                                  FRAME_ANCHOR_MIN_SIZE | FRAME_ANCHOR_SIBLING_SIZE,
                   1, FramePoint{10, 10}, FramePoint{0, 0});
  FrameLayoutPass();
  ExpectRect(Local(a), 0, 280, 400, 300);
  // Below the first child 280 units are left, which FILL_HEIGHT takes, and SIBLING_SIZE copies the
  // width of 400. Both sides are then known, so the child's own measure of 0 by 0 is not used.
  ExpectRect(Local(b), 0, 0, 400, 280);
}

}  // namespace
