/*
 * Checks the margins functions against a parent of 200 by 100, using children whose measured size
 * each test chooses. Child packs the wanted size into the frame's user data, and ProcA's measure
 * handling reads it back from there. Expected values are in the parent's client coordinates with y
 * growing upwards, and each check starts from its own margins, so children left over from earlier
 * cases do not affect it.
 */
#include "engine/frame/frametest.h"

using namespace FrameTest;

namespace {

class FrameMargins : public Fixture {
 protected:
  // The base SetUp must run first, because the calls after it create frames. The layout pass
  // settles the parent's rectangle before any child is placed.
  void SetUp() override {
    Fixture::SetUp();
    ProcAMeasuresFromUserData();
    parent = FrameCreate(0, 0, 0, nullptr, 0, nullptr);
    FrameSetRectOrigin(parent, FramePoint{0, 0}, FramePoint{200, 100});
    FrameLayoutPass();
  }
  FrameId Child(uint32_t w, uint32_t h) {
    FrameId f = FrameCreate(parent, 0, 0, ProcA, 0, nullptr);
    // Width takes the low 16 bits and height the high 16, so both must stay below 65536. 50 by 20
    // is stored as 50 + 20 * 65536 = 1310770.
    FrameSetUserData(f, w | h << 16);
    return f;
  }
  FrameId parent = 0;
};

TEST_F(FrameMargins, WorkedPlacements) {
  // The child measures w by h, and given is the width input that mask applies to. The next four
  // values are the expected position and size, and after is what should remain of the margins.
  struct Case {
    uint32_t flags, w, h;
    uint32_t mask;
    float    given;
    float    x, y, pw, ph;
    MathRect after;
  } cases[] = {
      {LEFT | TOP | MARGINS_CONSUME_H, 50, 20, 0, 0, 0, 80, 50, 20, {50, 0, 200, 100}},
      {RIGHT | BOTTOM | MARGINS_CONSUME_V, 50, 20, 0, 0, 150, 0, 50, 20, {0, 20, 200, 100}},
      {FILL_H | BOTTOM | MARGINS_CONSUME_V, 50, 30, 0, 0, 0, 0, 200, 30, {0, 30, 200, 100}},
      {FILL_H | BOTTOM | MARGINS_CONSUME_H, 50, 30, 0, 0, 0, 0, 200, 30, {100, 0, 100, 100}},
      {MARGINS_CENTER, 50, 20, 0, 0, 75, 40, 50, 20, {0, 0, 200, 100}},
      {LEFT | BOTTOM, 120, 20, FrameMarginsParams::INPUT_MAX_WIDTH, 80, 0, 0, 80, 20, {0, 0, 200, 100}},
      {LEFT | BOTTOM, 60, 20, FrameMarginsParams::INPUT_MIN_WIDTH, 80, 0, 0, 80, 20, {0, 0, 200, 100}},
      {LEFT | BOTTOM, 60, 20, FrameMarginsParams::INPUT_WIDTH, 33, 0, 0, 33, 20, {0, 0, 200, 100}},
  };
  // In the first case the child is 50 by 20 at the top left, so y is 100 - 20 = 80 and consuming
  // horizontally moves x0 to 50.
  for (const Case& c : cases) {
    FrameId            f       = Child(c.w, c.h);
    MathRect           margins = {0, 0, 200, 100};
    FrameMarginsParams params  = {c.mask, c.given, 0, 0, 0, 0, 0};
    FrameMarginsPlace(f, c.flags, &margins, &params);
    EXPECT_FLOAT_EQ(params.outX, c.x) << c.flags;
    EXPECT_FLOAT_EQ(params.outY, c.y) << c.flags;
    EXPECT_FLOAT_EQ(params.outWidth, c.pw) << c.flags;
    EXPECT_FLOAT_EQ(params.outHeight, c.ph) << c.flags;
    EXPECT_FLOAT_EQ(margins.x0, c.after.x0) << c.flags;
    EXPECT_FLOAT_EQ(margins.y0, c.after.y0) << c.flags;
    EXPECT_FLOAT_EQ(margins.x1, c.after.x1) << c.flags;
    EXPECT_FLOAT_EQ(margins.y1, c.after.y1) << c.flags;
    // The outputs only report the computed placement. Running a layout pass and reading the
    // rectangle back shows that it also reached the frame.
    FrameLayoutPass();
    MathRect rect, client;
    FrameGetRect(&rect, f);
    FrameGetClientRect(&client, parent);
    EXPECT_FLOAT_EQ(rect.x0 - client.x0, c.x) << c.flags;
    EXPECT_FLOAT_EQ(rect.y1 - rect.y0, c.ph) << c.flags;
  }
}

TEST_F(FrameMargins, InsetsAndMeasuring) {
  MathRect m = {0, 0, 200, 100};
  FrameMarginsInset(300, LEFT, &m);
  EXPECT_FLOAT_EQ(m.x0, 200);
  EXPECT_FLOAT_EQ(m.x1, 200);
  FramePoint occupied = {0, 0};
  MathRect   m2       = {0, 0, 200, 100};
  // One edge on each axis is inset, so 10 is occupied both ways.
  FrameMarginsMeasureInset(10, LEFT | TOP, &m2, &occupied);
  EXPECT_FLOAT_EQ(occupied.x, 10);
  EXPECT_FLOAT_EQ(occupied.y, 10);

  for (uint32_t consume : {(uint32_t)MARGINS_CONSUME_H, 0u}) {
    MathRect   margins = {0, 0, 200, 100};
    FramePoint used    = {0, 0};
    for (uint32_t w : {10u, 20u, 30u})
      FrameMarginsMeasure(Child(w, 5), LEFT | BOTTOM | consume, &margins, &used, nullptr);
    // Consuming adds 10 + 20 + 30 = 60, otherwise the widest child gives 30. Height is not
    // consumed in either round and stays at 5.
    EXPECT_FLOAT_EQ(used.x, consume ? 60 : 30);
    EXPECT_FLOAT_EQ(used.y, 5);
  }
  // Measuring moves nothing.
  FrameId        f = Child(10, 10);
  MathRect       margins = {0, 0, 200, 100};
  FramePoint     used    = {0, 0};
  FramePlacement before, after;
  FrameGetPlacement(f, &before);
  FrameMarginsMeasure(f, RIGHT | TOP, &margins, &used, nullptr);
  FrameGetPlacement(f, &after);
  EXPECT_EQ(before.flags, after.flags);
}

TEST_F(FrameMargins, FrameDestroyedByItsMeasureIsNotPlaced) {
  g_hooks[1] = [](const FrameMsgHdr* hdr, void*, void*) {
    if (hdr->msgId == FRAME_MSG_MEASURE)
      FrameDestroy(hdr->frameId);
    return 0;
  };
  FrameId  f       = FrameCreate(parent, 0, 0, ProcB, 0, nullptr);
  MathRect margins = {0, 0, 200, 100};
  FrameMarginsPlace(f, LEFT | BOTTOM | MARGINS_CONSUME_H, &margins, nullptr);
  EXPECT_FALSE(FrameIsValid(f));
  // The hook reports no size, so the measured width stays 0 and consuming it leaves the margins
  // unchanged.
  EXPECT_FLOAT_EQ(margins.x0, 0);
  g_hooks[1] = nullptr;
}

using FrameMarginsDeathTest = FrameMargins;

TEST_F(FrameMarginsDeathTest, RefusesMissingFlags) {
  FrameId  f = Child(10, 10);
  MathRect m = {0, 0, 200, 100};
  EXPECT_DEATH(FrameMarginsPlace(f, BOTTOM, &m, nullptr), "No horizontal placement flags");
  EXPECT_DEATH(FrameMarginsPlace(f, LEFT, &m, nullptr), "No vertical placement flags");
  // Centring satisfies both placement checks, but there is no edge to consume from, so the
  // assertion comes from FrameMarginsInset.
  EXPECT_DEATH(FrameMarginsPlace(f, MARGINS_CENTER | MARGINS_CONSUME_H, &m, nullptr), "marginsFlags & EDGE_FLAGS");
  FrameMarginsParams params = {64, 0, 0, 0, 0, 0, 0};
  EXPECT_DEATH(FrameMarginsPlace(f, LEFT | BOTTOM, &m, &params), "INPUT_ILLEGAL_BIT_FIRST");
  // x0 lies to the right of x1, which is refused before anything is measured.
  MathRect bad = {10, 0, 0, 100};
  EXPECT_DEATH(FrameMarginsPlace(f, LEFT | BOTTOM, &bad, nullptr), "MathRectIsValid");
}

}  // namespace
