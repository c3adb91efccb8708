// Panels, tip frames, the tip-framed button, hint boxes and separators on
// the frame system's doubles; expected values from gen_uictllooks.py.
#include "ov/ui/controls/uictllooks_testing.h"

namespace {

using PanelTest = LooksTest;

// Cases run in turn on a fresh panel that is destroyed at the end, so art left by one case cannot
// satisfy the next. Exactly one model with the expected art must be on the expected layer; a
// second match would mean that two flags were applied.
TEST_F(PanelTest, FirstMatchingFlagChoosesTheArt) {
  FrameId parent = Parent();
  for (const PanelCase& c : kPanelCases) {
    SCOPED_TRACE(c.flags);
    FrameId panel = Bare(parent, 0, UiCtlPanelProc, c.flags);
    Step();
    std::vector<HGrModel> found = WithArt(panel, c.layer, c.art);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(GrDouble::Material(GrDouble::Model(found[0]).materials[0]).textureOps[0], c.op);
    // A tinted case expects white at half alpha (0x80), any other case opaque white.
    EXPECT_EQ(GrDouble::Model(found[0]).color, c.tinted ? 0x80FFFFFFu : 0xFFFFFFFFu);
    EXPECT_EQ(Insets(panel), Rect4(c.insets));
    FrameDestroy(panel);
  }
}

TEST_F(PanelTest, TipAndHintGeometry) {
  FrameId parent = Parent();
  for (const BoxCase& c : kBoxCases) {
    SCOPED_TRACE(testing::Message() << c.hint << " " << c.flags);
    FrameId frame = Bare(parent, 0, c.hint ? UiCtlHintProc : UiCtlTipProc, c.flags);
    EXPECT_EQ(Insets(frame), Rect4(c.insets));
    Step();
    CArray<HGrModel>& closeLayer = Layer(frame, 2);
    // Layer 2 holds the close box alone, and only when the flags are non-zero. The assertion stops
    // the test before closeLayer[0] is read from an empty layer.
    ASSERT_EQ(closeLayer.Count(), c.flags ? 1u : 0u);
    if (c.flags) {
      EXPECT_EQ(Bounds(closeLayer[0]), Rect4(c.box));
    }
    FrameDestroy(frame);
  }
  for (const HitCase& c : kHitCases) {
    FrameId  frame = Bare(parent, 0, c.hint ? UiCtlHintProc : UiCtlTipProc, 1);
    // The code starts as 1 so that an untouched answer can be told from a written one: a case
    // whose element is 0 expects the 1 to survive the hit test.
    uint32_t code  = 1;
    FrameHitTestMsg hit = {{c.x, c.y}, {200, 100}, &code};
    Send(frame, FRAME_MSG_HIT_TEST, &hit);
    EXPECT_EQ(code, c.element ? c.element : 1u) << c.hint << " " << c.x << " " << c.y;
    FrameDestroy(frame);
  }
}

// Stands in for the frame system's non-client state: the tracked and
// clicked elements of the next content rebuild.
uint32_t s_track, s_click;
// Changes the content message alone. The two states go into a copy of the build record, so the
// caller's record stays as it was while the look further down the chain sees the test's values.
int NonclientProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId != FRAME_MSG_BUILD_CONTENT)
    return FrameCallNextProc(hdr, data, result);
  FrameBuildRecord build = *static_cast<FrameBuildRecord*>(data);
  build.nonclientTrack   = s_track;
  build.nonclientClick   = s_click;
  return FrameCallNextProc(hdr, &build, result);
}

TEST_F(PanelTest, CloseBoxImageFollowsTrackAndClick) {
  FrameId parent = Parent();
  for (const CloseStateCase& c : kCloseStateCases) {
    SCOPED_TRACE(testing::Message() << c.hint << " " << c.track << " " << c.click);
    FrameId frame = Bare(parent, 0, c.hint ? UiCtlHintProc : UiCtlTipProc, 1);
    // The subclass and both statics must be in place before Step, because the content rebuild that
    // reads them happens there.
    FrameSubclass(frame, NonclientProc, 0);
    s_track = c.track;
    s_click = c.click;
    Step();
    ASSERT_EQ(Layer(frame, 2).Count(), 1u);
    EXPECT_FLOAT_EQ(Bounds(Layer(frame, 2)[0], true).x0, c.u);
    FrameDestroy(frame);
  }
}

TEST_F(PanelTest, TipColourChoosesTheArtAndFillsTheBody) {
  FrameId frame = Bare(Parent(), 0, UiCtlTipProc, 0);
  Step();
  EXPECT_EQ(Arts(frame, 1), std::vector<uint32_t>{143005});
  EXPECT_EQ(Layer(frame, 0).Count(), 0u);
  // A colour without alpha is no colour.
  uint32_t clear = 0x00FF0000, red = 0x80FF0000;
  // Red with alpha 0 must leave the plain art 143005 in place; the same red with alpha 0x80
  // switches to 284000 and adds a fill to layer 0, which was empty before.
  FrameSendMessage(frame, UI_CTL_MSG_SET_COLOR, &clear, nullptr);
  Step();
  EXPECT_EQ(Arts(frame, 1), std::vector<uint32_t>{143005});
  FrameSendMessage(frame, UI_CTL_MSG_SET_COLOR, &red, nullptr);
  Step();
  EXPECT_EQ(Arts(frame, 1), std::vector<uint32_t>{284000});
  CArray<HGrModel>& body = Layer(frame, 0);
  HGrModel          fill = body[body.Count() - 1];
  EXPECT_EQ(GrDouble::Material(GrDouble::Model(fill).materials[0]).spriteColor, red);
  // Client coordinates start inside the insets, so the 200 x 100 frame runs from (-7, -9) to (193,
  // 91). The fill stays 2 units inside that, which gives {-5, -7, 191, 89}.
  EXPECT_EQ(Bounds(fill), (MathRect{-7 + 2, -9 + 2, 200 - 7 - 2, 100 - 9 - 2}));
}

TEST_F(PanelTest, BannerLabel) {
  std::wstring text  = Coded(L"Banner");
  FrameId      label = FrameCreate(Parent(), 0, 1, UiCtlTipTextProc, (uintptr_t)text.c_str(), nullptr);
  FrameSetRectOrigin(label, FramePoint{10, 10}, FramePoint{300, 40});
  EXPECT_EQ(Insets(label), (MathRect{12, 8, 12, 8}));
  EXPECT_EQ(FrameGetTextStyle(label), 8u);
  TextDouble::CompleteAll();
  Step();
  std::vector<HGrModel> banner = WithArt(label, 2, 164469);
  ASSERT_EQ(banner.size(), 1u);
  // The banner covers the whole frame and not just the client area: with insets of 12 and 8 the
  // 300 x 40 frame spans -12 to 288 and -8 to 32.
  EXPECT_EQ(Bounds(banner[0]), (MathRect{-12, -8, 300 - 12, 40 - 8}));
  EXPECT_EQ(TextColours(label), std::vector<uint32_t>{0xFFFFFFFF});
}

TEST_F(PanelTest, HintFlagsChooseArtAndCloseList) {
  FrameId parent = Parent();
  for (const HintArtCase& c : kHintArtCases) {
    SCOPED_TRACE(c.flags);
    // Bit 1 is added to the case's flags so that a close box is present and layer 2 has art to
    // compare.
    FrameId hint = Bare(parent, 0, UiCtlHintProc, c.flags | 1);
    Step();
    EXPECT_EQ(Arts(hint, 1), std::vector<uint32_t>{c.art});
    EXPECT_EQ(Arts(hint, 2), std::vector<uint32_t>{c.list == 0 ? 151818u : 151820u});
    FrameDestroy(hint);
  }
}

TEST_F(PanelTest, TipButtonIsATipFramedGameButton) {
  FrameId      parent  = Parent();
  std::wstring caption = Coded(L"Go");
  FrameId      frame   = FrameCreate(parent, 0x1005, 1, UiCtlTipBtnProc, (uintptr_t)caption.c_str(), nullptr);
  FrameSetRectOrigin(frame, FramePoint{10, 10}, FramePoint{120, 40});
  EXPECT_EQ(Insets(frame), Rect4(kTipBtnInsets));
  FrameId button = FrameGetChild(frame, 0);
  ASSERT_TRUE(button);
  EXPECT_TRUE(FrameHasClass(button, UiCtlBtnProc));
  // Only the low 12 style bits are compared; higher bits of the button's style are masked off.
  EXPECT_EQ(FrameTestStyles(button, ~0u) & 0xFFF, 0x280u);
  // The button's measure is the frame's content.
  FramePoint inner = Measure(button), outer = Measure(frame);
  // Entries 0 and 2 are the left and right insets, so the frame is as wide as its button plus both
  // sides.
  EXPECT_EQ(outer.x, inner.x + kTipBtnInsets[0] + kTipBtnInsets[2]);
  // A click of the button is the frame's own.
  Step();
  Press(button);
  Release(button, true);
  // The notification must name the outer frame as its sender, not the inner button that was
  // pressed.
  EXPECT_EQ(Notes(), (std::vector<CtlNote>{{frame, CTL_BTN_NOTIFY_CLICK, 0}}));
  FrameEnable(frame, false);
  EXPECT_FALSE(FrameIsEnabled(button));
}

TEST_F(PanelTest, SeparatorLines) {
  FrameId parent = Parent();
  struct Case {
    uint32_t style, art;
    MathRect laidOut;  // before the upright turn of a vertical line
  };
  // A 200 x 10 frame, insets {0, 3, 0, 4} (horizontal), {3, 0, 3, 0}
  // (vertical), none (framed: widened by 7 and 8).
  const Case cases[] = {
      {0, 143760, {0, -3, 200, 7}},
      {UI_SEPARATOR_STYLE_BRIGHT, 329728, {0, -3, 200, 7}},
      {UI_SEPARATOR_STYLE_FRAMED, 294789, {-7, 0, 208, 10}},
      {UI_SEPARATOR_STYLE_VERTICAL, 143760, {0, -3, 10, 197}},
  };
  // The expected rectangles and thicknesses are written for a UI scale of 1, so another scale ends
  // the test here.
  ASSERT_EQ(FrameGetUiScale(), 1.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    FrameId line = Bare(parent, c.style, UiCtlSeparatorProc, 0, FramePoint{200, 10});
    Step();
    std::vector<HGrModel> found = WithArt(line, 0, c.art);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(Bounds(found[0]), c.laidOut);
    GrDouble::ModelInfo& info = GrDouble::Model(found[0]);
    if (c.style & UI_SEPARATOR_STYLE_VERTICAL) {
      EXPECT_EQ(info.transformSlot, 2u);
      // The matrix swaps x and y and adds half a unit: (x, y) becomes (y + 0.5, x + 0.5). The
      // vertical case's rectangle is therefore written with its axes exchanged, the 200 unit
      // length lying along y from -3 to 197.
      const float expect[3][4] = {{0, 1, 0, 0.5f}, {1, 0, 0, 0.5f}, {0, 0, 1, 0}};
      for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 4; ++k)
          EXPECT_EQ(info.world.m[r][k], expect[r][k]);
    } else {
      EXPECT_NE(info.transformSlot, 2u);
    }
    float size[2] = {0, 0};
    FrameMeasureRecord measure = {100, 100, size};
    Send(line, FRAME_MSG_MEASURE, &measure);
    // A separator asks for space across its line only, 12 units when framed and 1 otherwise, and
    // reports 0 along its length.
    float thickness = (c.style & UI_SEPARATOR_STYLE_FRAMED) ? 12 : 1;
    EXPECT_EQ(size[0], (c.style & UI_SEPARATOR_STYLE_VERTICAL) ? thickness : 0);
    EXPECT_EQ(size[1], (c.style & UI_SEPARATOR_STYLE_VERTICAL) ? 0 : thickness);
    FrameDestroy(line);
  }
}

TEST_F(PanelTest, SeparatorDrawsNothingForAnInvalidRectangle) {
  FrameId line = Bare(Parent(), 0, UiCtlSeparatorProc, 0, FramePoint{200, 10});
  Step();
  uint32_t before = Layer(line, 0).Count();
  // The three rectangles have x0 above x1, y0 above y1, and a NaN edge. NaN fails every ordered
  // comparison, so a check for reversed edges alone would let it through. The count is compared
  // with the one after Step, which already includes the valid line.
  for (MathRect bad : {MathRect{5, 0, 4, 1}, MathRect{0, 5, 1, 4}, MathRect{NAN, 0, 1, 1}}) {
    FrameBuildRecord build = {1, 200, 10, {0, 0, 200, 10}, bad, 0, 0};
    Send(line, FRAME_MSG_BUILD_CONTENT, &build);
    EXPECT_EQ(Layer(line, 0).Count(), before);
  }
}

}  // namespace
