/*
 * Checks the frame layout engine from outside: window scale, placement anchors, scrolling, size
 * limits, measuring, layout passes and invalidation. Tests create frames whose handlers answer
 * from hooks, change them through the public setters, run FrameLayoutPass and then compare
 * rectangles or the logged messages. Setters queue work and rectangles settle in the pass, so a
 * test that reads a rectangle without a pass would see old values. Many expected numbers rest on a
 * 1920 x 1080 root, and y grows from the edge that FRAME_PLACE_BOTTOM anchors.
 */
#include <cmath>

#include "engine/frame/frametest.h"

using namespace FrameTest;

namespace {

class FrameRects : public Fixture {
 protected:
  // Frames of ProcA measure as their user data says: width | height << 16,
  // and answer insets from `insets`.
  void SetUp() override {
    Fixture::SetUp();
    g_hooks[0] = [this](const FrameMsgHdr* hdr, void* data, void* result) {
      if (hdr->msgId == FRAME_MSG_MEASURE) {
        auto* rec = (FrameMeasureRecord*)data;
        // Recorded before the answer is worked out, so a test can check the space a frame was
        // offered apart from the size it returned.
        offered   = FramePoint{rec->availWidth, rec->availHeight};
        MeasureFromUserData(hdr, data);
      } else if (hdr->msgId == FRAME_MSG_GET_INSETS) {
        *(MathRect*)result = insets;
      }
      return 0;
    };
  }
  FrameId Create(FrameId parent, uint32_t styles, int32_t code, uint32_t w = 0, uint32_t h = 0) {
    FrameId f = FrameCreate(parent, styles, code, ProcA, 0, nullptr);
    // The shift binds tighter than the or, so 40 x 30 is stored as 40 + 30 * 65536 = 1966120. A
    // width of 65536 or more would spill into the height.
    FrameSetUserData(f, w | h << 16);
    return f;
  }
  MathRect Rect(FrameId f) {
    MathRect r;
    FrameGetRect(&r, f);
    return r;
  }
  // The hook reads this at each request, so a test may change it midway. The engine is not told of
  // the change; the frame has to be invalidated before its rectangles follow.
  MathRect   insets  = {0, 0, 0, 0};
  FramePoint offered = {0, 0};
};

// Takes the far corner, not a size: a frame at 10, 10 measuring 40 x 30 is expected as 10, 10, 50,
// 40.
void ExpectRect(const MathRect& r, float x0, float y0, float x1, float y1) {
  EXPECT_FLOAT_EQ(r.x0, x0);
  EXPECT_FLOAT_EQ(r.y0, y0);
  EXPECT_FLOAT_EQ(r.x1, x1);
  EXPECT_FLOAT_EQ(r.y1, y1);
}

TEST_F(FrameRects, UiScaleOfWindowSizes) {
  struct Case {
    uint32_t w, h;
    float    sw, sh, pixel;
  } cases[] = {
      {1920, 1080, 1920, 1080, 1.0f},
      {1024, 768, 1024, 768, 1.0f},
      {1000, 700, 1000 / 0.9f, 700 / 0.9f, 1 / 0.9f},
      {640, 480, 792, 594, 1.0f},
      {792, 536, 792 / 0.9f, 536 / 0.9f, 1 / 0.9f},  // the smallest window that is not shrunk
  };
  for (const Case& c : cases) {
    FrameOnSizeEvent(c.w, c.h);
    FramePoint dims;
    FrameGetScreenSize(&dims);
    EXPECT_NEAR(dims.x, c.sw, 0.05f) << c.w << "x" << c.h;
    EXPECT_NEAR(dims.y, c.sh, 0.05f) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(FrameGetUiScale(), c.pixel) << c.w << "x" << c.h;
  }
  // Negative settings shrink the fonts by a tenth per step.
  FrameOnSizeEvent(1920, 1080);
  FrameSetUiScale(-2);
  EXPECT_FLOAT_EQ(FrameGetUiScale(), 1 / 0.8f);
  // At the setting -2 a pixel is 1 / 0.8 = 1.25 units. 1.3 units are 1.04 pixels, and the expected
  // 2.5 is two whole pixels, so this snap goes up and not to the nearest.
  EXPECT_FLOAT_EQ(FrameSnapToPixel(1.3f), 1.25f * 2);
}

TEST_F(FrameRects, ScreenSizeChangeIsBroadcastOnlyWhenThePixelsChange) {
  int count  = 0;
  g_hooks[1] = [&](const FrameMsgHdr* hdr, void*, void*) {
    count += hdr->msgId == FRAME_MSG_ROOT_RELAYOUT;
    return 0;
  };
  FrameRegisterMessage(FrameCreate(0, 0, 0, ProcB, 0, nullptr), FRAME_MSG_ROOT_RELAYOUT);
  FrameOnSizeEvent(1920, 1080);
  // The root already has this size, so repeating it must not reach the registered frame.
  EXPECT_EQ(count, 0);
  FrameOnSizeEvent(1280, 1024);
  EXPECT_EQ(count, 1);
}

// One rectangle, 10 to 60 across a parent 400 wide, is stored differently for each anchor. With
// both edges, x1 is the inset from the right, 400 - 60 = 340. With right only, both values count
// back from the right edge: 390 and 340. Centred, x0 counts leftwards from the centre, 200 - 10 =
// 190, and x1 rightwards, 60 - 200 = -140. The screen rectangle must come out the same each time.
TEST_F(FrameRects, PlacementSettersFollowTheAnchoredEdges) {
  FrameId p = Create(0, 0, 0);
  FrameSetRectOrigin(p, FramePoint{100, 100}, FramePoint{400, 300});
  FrameLayoutPass();
  FrameId        c = Create(p, 0, 0);
  FramePlacement pl;
  struct Case {
    uint32_t flags;
    float    x0, x1;
  } cases[] = {
      {FRAME_PLACE_LEFT | FRAME_PLACE_RIGHT, 10, 400 - 10 - 50},
      {FRAME_PLACE_LEFT, 10, 60},
      {FRAME_PLACE_RIGHT, 390, 340},
      {0, 190, -140},
  };
  for (const Case& cs : cases) {
    FrameSetRect(c, FramePoint{10, 20}, FramePoint{50, 30}, cs.flags);
    FrameGetPlacement(c, &pl);
    EXPECT_FLOAT_EQ(pl.x0, cs.x0) << cs.flags;
    EXPECT_FLOAT_EQ(pl.x1, cs.x1) << cs.flags;
    FrameLayoutPass();
    ExpectRect(Rect(c), 110, 120, 160, 150);
  }
  // Centred: the width grows about the centre offset.
  FrameSetWidth(c, 70);
  FrameLayoutPass();
  ExpectRect(Rect(c), 100, 120, 170, 150);
  FrameSetRect(c, FramePoint{10, 20}, FramePoint{50, 30}, FRAME_PLACE_LEFT | FRAME_PLACE_RIGHT | FRAME_PLACE_BOTTOM);
  // With both sides anchored the width follows the parent, so this call leaves x1 at 400 - 60 =
  // 340. Applying the 80 would have made it 310.
  FrameSetWidth(c, 80);
  FrameGetPlacement(c, &pl);
  EXPECT_FLOAT_EQ(pl.x1, 340);
  FrameSetRectOrigin(c, FramePoint{0, 0}, FramePoint{10, 10});
  // A height below one is raised to one, so the frame keeps a positive extent.
  FrameSetHeight(c, -5);
  FrameGetPlacement(c, &pl);
  EXPECT_FLOAT_EQ(pl.y1 - pl.y0, 1.0f);
  // Moving keeps the size of 10 x 1 and anchors to the left and bottom, hence x1 = 5 + 10 and y1 =
  // 6 + 1.
  FrameSetPosition(c, FramePoint{5, 6});
  FrameGetPlacement(c, &pl);
  EXPECT_EQ(pl.flags, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
  EXPECT_FLOAT_EQ(pl.x1, 15);
  EXPECT_FLOAT_EQ(pl.y1, 7);
  FramePoint pos, size, psize;
  FrameLayoutPass();
  // The position is relative to the parent, unlike FrameGetRect: it reads 5 although the parent
  // starts at 100.
  FrameGetMetrics(c, &pos, &size, &psize, nullptr);
  EXPECT_FLOAT_EQ(pos.x, 5);
  EXPECT_FLOAT_EQ(size.y, 1);
  EXPECT_FLOAT_EQ(psize.x, 400);
  FramePoint mapped;
  // A destination of 0 maps to the screen: the parent's origin 100, 100 plus the point 1, 2.
  FrameMapPoint(&mapped, p, FramePoint{1, 2}, 0);
  EXPECT_FLOAT_EQ(mapped.x, 101);
  EXPECT_FLOAT_EQ(mapped.y, 102);
}

TEST_F(FrameRects, ScrollOffsetRoundsAndRequeuesChildrenOnlyOnChange) {
  LogMessages({FRAME_MSG_MOVED});
  FrameId p = Create(0, 0, 0);
  FrameSetRectOrigin(p, FramePoint{0, 0}, FramePoint{400, 300});
  FrameId c = Create(p, 0, 0);
  FrameSetRectOrigin(c, FramePoint{10, 10}, FramePoint{20, 20});
  FrameLayoutPass();
  // The first placement has already logged moves; they would hide what the scroll alone causes.
  g_log.clear();
  // Offsets are kept as whole numbers, rounded to the nearest: 10.4 becomes 10 and -3.6 becomes
  // -4. The child at 10, 10 then lands at 20, 6, and only the child reports a move.
  FrameSetScrollOffset(p, FramePoint{10.4f, -3.6f});
  int32_t off[2];
  FrameGetScrollOffset(off, p);
  EXPECT_EQ(off[0], 10);
  EXPECT_EQ(off[1], -4);
  FrameLayoutPass();
  EXPECT_EQ(g_log, std::vector<std::string>{Entry("A", c, FRAME_MSG_MOVED)});
  ExpectRect(Rect(c), 20, 6, 40, 26);
  g_log.clear();
  // Equal to the stored, rounded offset, so no child is queued again.
  FrameSetScrollOffset(p, FramePoint{10, -4});
  FrameLayoutPass();
  EXPECT_TRUE(g_log.empty());
}

// The FromData setters clamp to 16 bit storage where their plain counterparts assert. A minimum is
// held to 0 to 32767, while a maximum and a scroll offset may go down to -32768.
TEST_F(FrameRects, LimitsAndScrollOffsetsFromDataAreClamped) {
  FrameId c = Create(0, 0, 0);
  FrameSetMinSizeFromData(c, 70000, -5);
  uint32_t minSize[2];
  FrameGetMinSize(minSize, c);
  EXPECT_EQ(minSize[0], 32767u);
  EXPECT_EQ(minSize[1], 0u);
  FrameSetMaxSizeFromData(c, -40000, 12);
  int32_t maxSize[2];
  FrameGetMaxSize(maxSize, c);
  EXPECT_EQ(maxSize[0], -32768);
  EXPECT_EQ(maxSize[1], 12);
  // 1e12 does not fit a 32 bit integer either, so the limit has to be applied while the value is
  // still a float.
  FrameSetScrollOffsetFromData(c, FramePoint{1e12f, -40000.6f});
  int32_t off[2];
  FrameGetScrollOffset(off, c);
  EXPECT_EQ(off[0], 32767);
  EXPECT_EQ(off[1], -32768);
  FrameSetMinSize(c, 0, 0);
  FrameGetMinSize(minSize, c);
  EXPECT_EQ(minSize[0], 0u);
}

using FrameRectsDeathTest = FrameRects;

// Each statement dies in a child process, so the frame and the scale of the test itself stay as
// they were. The strings are matched against the error output, so rewording an assertion breaks
// this test.
TEST_F(FrameRectsDeathTest, ValuesFromCodeMustFitTheirStorage) {
  FrameId c = Create(0, 0, 0);
  EXPECT_DEATH(FrameSetMinSize(c, 40000, 0), "16 bits");
  EXPECT_DEATH(FrameSetMaxSize(c, 0, -40000), "16 bits");
  EXPECT_DEATH(FrameSetScrollOffset(c, FramePoint{0, 33000}), "16 bits");
  EXPECT_DEATH(FrameMapPoint(nullptr, c, FramePoint{0, 0}, c), "srcFrameId != dstFrameId");
  // A step takes a tenth off the divisor, so -10 would make it 1 - 1.0 = 0. It is the first
  // setting refused.
  EXPECT_DEATH(FrameSetUiScale(-10), "s_curScale > -10");
  EXPECT_DEATH(FrameSetPerspective(c, 0, 1, GR_PERSPECTIVE_DIAGONAL), "fov > 0.0f");
}

TEST_F(FrameRects, ChildQueuedBeforeItsParentIsPlacedAfterItInTheSamePass) {
  LogMessages({FRAME_MSG_MOVED, FRAME_MSG_ARRANGE});
  FrameId p = Create(0, 0, 0);
  FrameId c = Create(p, 0, 0);
  FrameSetRectOrigin(c, FramePoint{5, 6}, FramePoint{20, 10});
  // The parent is queued second but must be placed first, or the child would be offset from a
  // stale origin. 100 + 5 and 200 + 6 give its corner 105, 206.
  FrameSetRectOrigin(p, FramePoint{100, 200}, FramePoint{300, 200});
  FrameLayoutPass();
  ExpectRect(Rect(c), 105, 206, 125, 216);
  EXPECT_EQ(g_log, (std::vector<std::string>{Entry("A", p, FRAME_MSG_ARRANGE), Entry("A", p, FRAME_MSG_MOVED),
                                             Entry("A", c, FRAME_MSG_ARRANGE), Entry("A", c, FRAME_MSG_MOVED)}));
  // The same rectangle again: queued, but nothing is sent.
  g_log.clear();
  FrameSetRectOrigin(c, FramePoint{5, 6}, FramePoint{20, 10});
  FrameLayoutPass();
  EXPECT_TRUE(g_log.empty());
  // Forces an arrange although the rectangle stays the same, so no move follows it.
  FrameInvalidateSize(c);
  FrameLayoutPass();
  EXPECT_EQ(g_log, std::vector<std::string>{Entry("A", c, FRAME_MSG_ARRANGE)});
  // A steady state visits nothing.
  g_log.clear();
  FrameLayoutPass();
  EXPECT_TRUE(g_log.empty());
}

// The first popup is shifted from -30 to 0 and keeps its width. The second is wider than the
// screen and is cut to 1920. The modal one ignores its own origin: (1920 - 200) / 2 = 860 and
// (1080 - 100) / 2 = 490.
TEST_F(FrameRects, PopupsStayOnScreenAndModalPopupsAreCentred) {
  FrameId a = Create(0, FRAME_STYLE_POPUP, 1);
  FrameSetRectOrigin(a, FramePoint{-30, 10}, FramePoint{100, 50});
  FrameId b = Create(0, FRAME_STYLE_POPUP, 2);
  FrameSetRectOrigin(b, FramePoint{0, 0}, FramePoint{3000, 50});
  FrameId m = Create(0, FRAME_STYLE_POPUP | FRAME_STYLE_MODAL, 3);
  FrameSetRectOrigin(m, FramePoint{7, 7}, FramePoint{200, 100});
  FrameLayoutPass();
  ExpectRect(Rect(a), 0, 10, 100, 60);
  ExpectRect(Rect(b), 0, 0, 1920, 50);
  ExpectRect(Rect(m), 860, 490, 1060, 590);
}

TEST_F(FrameRects, FramesWithoutSizeAreClippedAndSizesComeFromMeasuring) {
  FrameId none = Create(0, 0, 1);
  // Measures 10 x 10 itself but is hidden with its parent, which has no size.
  FrameId kid  = Create(none, 0, 1, 10, 10);
  FrameId sized = Create(0, 0, 2, 40, 30);
  // A zero size asks for the measured one, 40 x 30 here.
  FrameSetRectOrigin(sized, FramePoint{10, 10}, FramePoint{0, 0});
  FrameLayoutPass();
  EXPECT_FALSE(FrameIsVisible(none));
  EXPECT_FALSE(FrameIsVisible(kid));
  ExpectRect(Rect(sized), 10, 10, 50, 40);
  EXPECT_TRUE(FrameIsVisible(sized));

  insets = MathRect{1, 2, 3, 4};
  FramePoint size;
  // Insets are taken off the offer and added back to the answer: 1 + 3 = 4 across and 2 + 4 = 6
  // down, so 40 x 30 becomes 44 x 36.
  FrameMeasureUnbounded(&size, sized);
  EXPECT_FLOAT_EQ(offered.x, 100000 - 4);
  EXPECT_FLOAT_EQ(offered.y, 100000 - 6);
  EXPECT_FLOAT_EQ(size.x, 44);
  EXPECT_FLOAT_EQ(size.y, 36);
  FrameSetMinSize(sized, 500, 0);
  // The minimum of 500 outweighs the 100 available, so the handler is offered 500 - 4.
  FrameMeasure(&size, sized, FramePoint{100, 0});
  EXPECT_FLOAT_EQ(offered.x, 500 - 4);
  // Insets shape the client rectangle.
  FrameInvalidateSize(sized);
  FrameLayoutPass();
  MathRect client;
  FrameGetClientRect(&client, sized);
  ExpectRect(client, 11, 12, 507, 42);
}

TEST_F(FrameRects, InvalidationReachesParentsThatAskForIt) {
  LogMessages({FRAME_MSG_ARRANGE});
  FrameId p = Create(0, 0, 0);
  FrameSetRectOrigin(p, FramePoint{0, 0}, FramePoint{100, 100});
  FrameId c = Create(p, FRAME_STYLE_REMEASURE_PARENT, 0);
  FrameSetRectOrigin(c, FramePoint{0, 0}, FramePoint{10, 10});
  FrameLayoutPass();
  g_log.clear();
  FrameInvalidateLayout(c);
  FrameLayoutPass();
  // The request goes up to the parent, and the child, whose rectangle is unchanged, gets no
  // arrange of its own.
  EXPECT_EQ(g_log, std::vector<std::string>{Entry("A", p, FRAME_MSG_ARRANGE)});
}

// A child that propagates to its parent while the parent is closed by its
// own notification handler or by the grandparent's: nothing touches the
// records of the dead frames.
TEST_F(FrameRects, ParentPropagationWhileTheParentCloses) {
  const uint32_t PROPAGATE = FRAME_STYLE_RELAYOUT_PARENT | FRAME_STYLE_REMEASURE_PARENT;
  for (int byGrandparent = 0; byGrandparent < 2; ++byGrandparent)
    for (int destroyChild = 0; destroyChild < 2; ++destroyChild) {
      SCOPED_TRACE(byGrandparent * 2 + destroyChild);
      // Stays 0 until all three frames exist, so notifications sent during creation cannot set off
      // the closing.
      FrameId closing = 0;
      g_hooks[1] = [&](const FrameMsgHdr* hdr, void* data, void*) {
        auto* rec = (FrameNotifyRecord*)data;
        if (!byGrandparent && hdr->msgId == FRAME_MSG_NOTIFY_SELF && rec->notifyId == FRAME_NOTIFY_RECT &&
            hdr->frameId == closing)
          FrameClose(hdr->frameId);
        if (byGrandparent && hdr->msgId == FRAME_MSG_CHILD_NOTIFY && rec->notifyId == FRAME_NOTIFY_RECT &&
            rec->childId == closing)
          FrameDestroy(rec->childId);
        return 0;
      };
      FrameId g = FrameCreate(0, 0, 0, ProcB, 0, nullptr);
      FrameId p = FrameCreate(g, 0, 0, ProcB, 0, nullptr);
      FrameId c = FrameCreate(p, PROPAGATE, 0, ProcA, 0, nullptr);
      closing   = p;
      if (destroyChild)
        FrameDestroy(c);
      else
        FrameInvalidateLayout(c);
      // Checked before any layout pass: the notifications, and the closing they trigger, happen
      // inside the call above.
      EXPECT_FALSE(FrameIsValid(p));
      EXPECT_FALSE(FrameIsValid(c));
      EXPECT_TRUE(FrameIsValid(g));
      // Must cope with whatever the dead frames had queued.
      FrameLayoutPass();
      FrameDestroy(g);
    }
  // The hook refers to loop variables that no longer exist, so it must not run again.
  g_hooks[1] = nullptr;
}

}  // namespace

namespace {

TEST_F(FrameRects, ClientTransformsSnapTheOriginAndKeepTheSize) {
  FrameId f = Create(0, 0, 0);
  FrameSetRectOrigin(f, FramePoint{5.3f, 7.0f}, FramePoint{20, 10});
  FrameLayoutPass();
  FrameSetClientTransforms(f);
  // The projection maps the 1920 x 1080 root onto -1..1; the view moves to
  // the snapped origin.
  const GrMatrix* p = GrTransformGetMatrix(GR_TRANSFORM_PROJECTION);
  // Scale and offset together take x = 0 to -1 and x = 1920 to 2 - 1 = 1; y works the same with
  // 1080.
  EXPECT_FLOAT_EQ(2.0f / 1920, p->m[0][0]);
  EXPECT_FLOAT_EQ(2.0f / 1080, p->m[1][1]);
  EXPECT_FLOAT_EQ(-1, p->m[0][3]);
  EXPECT_FLOAT_EQ(-1, p->m[1][3]);
  EXPECT_FLOAT_EQ(0, p->m[2][3]);
  const GrMatrix* v = GrTransformGetMatrix(GR_TRANSFORM_VIEW);
  EXPECT_EQ(5, v->m[0][3]);
  EXPECT_EQ(7, v->m[1][3]);
  EXPECT_EQ(1, v->m[2][3]);
  // A horizontal field of view converted from the diagonal of 4:3, on the
  // aspect of the clip rectangle.
  FrameSetPerspective(f, 1.0f, 100, GR_PERSPECTIVE_HORIZONTAL);
  float tangents[2];
  GrTransformGetFovTangents(tangents);
  // A 4:3 picture has a diagonal of 5, so the horizontal tangent is 4 / 5 of the diagonal one: 0.8
  // * tan(0.5), about 0.437. Dividing by 16:9 gives the vertical one, about 0.246.
  EXPECT_NEAR(0.8f * tanf(0.5f), tangents[0], 1e-5f);
  EXPECT_NEAR(0.8f * tanf(0.5f) / (1920.0f / 1080), tangents[1], 1e-5f);
}

}  // namespace
