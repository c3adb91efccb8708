// The game button's look on the real frame system and the recording
// graphics double: art per set and state, check marks, insets and minimum
// widths as gen_ctlcore_tables.py works them out.
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictltest.h"

namespace {


// Creates real buttons under the fixture's parent, puts them into a state and reads back what was
// drawn on these layers or what the procedure answers. Button builds and places a frame, SetState
// brings it to the wanted mix of enabled, pushed and checked, and Step lets the frame system
// rebuild before anything is read. Most tests walk a table of cases and destroy the frame after
// each one, so the next button starts fresh under the same child code.
enum : uint32_t { LAYER_BACK = 0, LAYER_MARK = 4, LAYER_TEXT = 6 };

class UiCtlBtnTest : public CtlFixture {
 protected:
  // The coded caption lives in a member because FrameCreate is given a bare pointer into it. The
  // pointer holds until the next Button call replaces the string.
  FrameId Button(uint32_t styles, uint32_t classFlags, const wchar_t* caption = L"OK") {
    coded = Coded(caption);
    FrameId btn = FrameCreate(Parent(), styles, 1, UiCtlBtnProc, (uintptr_t)coded.c_str(), nullptr);
    FrameSetClassFlags(btn, UiCtlBtnProc, classFlags, 0);
    // Pending text is completed before the frame is sized and stepped, so the caption is ready
    // when the first content is built.
    TextDouble::CompleteAll();
    FrameSetRectOrigin(btn, FramePoint{10, 10}, FramePoint{120, 30});
    Step();
    return btn;
  }
  // Pushed by the mouse while enabled; then checked and enabled as asked.
  void SetState(FrameId btn, bool enabled, bool pushed, bool checked) {
    if (pushed)
      Press(btn);
    CtlSendValue(btn, CTL_BTN_MSG_SET_CHECKED, checked);
    // Disabling comes last; the press needs a button that still takes the mouse.
    FrameEnable(btn, enabled);
    FrameInvalidate(btn);
    Step();
  }
  std::wstring coded;
};

TEST_F(UiCtlBtnTest, BackgroundArtFollowsTheSetAndTheState) {
  for (const BtnArtCase& c : kBtnArtCases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.classFlags << " styles " << c.styles << " enabled "
                                    << c.enabled << " pushed " << c.pushed << " checked " << c.checked);
    FrameId btn = Button(c.styles, c.classFlags);
    SetState(btn, c.enabled, c.pushed, c.checked);
    std::vector<UiDrawn> back = UiDrawing(btn, LAYER_BACK);
    // Exactly one drawing is expected, so a stray hover glow would fail here as well as wrong art.
    ASSERT_EQ(1u, back.size());
    EXPECT_EQ(c.art, back[0].art);
    FrameDestroy(btn);
  }
}

TEST_F(UiCtlBtnTest, HoverGlowsAndAButtonWithoutBackgroundStyleDrawsNoBackground) {
  FrameId btn = Button(UI_BTN_STYLE_BACKGROUND, 0);
  Frame*  frame = FrameGetRecord(btn);
  // Sets the mouse-over bit directly in the frame record, so no pointer movement is needed; the
  // invalidate then forces a redraw that reads it.
  frame->state |= FRAME_STATE_MOUSE_OVER;
  FrameInvalidate(btn);
  Step();
  // The order counts: the background comes first and the glow after it.
  EXPECT_EQ((std::vector<uint32_t>{134705, 134700}), UiArts(btn, LAYER_BACK));
  FrameId plain = Button(0, 0);
  EXPECT_TRUE(UiDrawing(plain, LAYER_BACK).empty());
  // Four different values make any write visible: the call must return 0 and leave the rectangle
  // as it was.
  MathRect insets = {1, 2, 3, 4};
  EXPECT_EQ(0, Send(plain, FRAME_MSG_GET_INSETS, nullptr, &insets));
  EXPECT_EQ(1.0f, insets.x0);
  EXPECT_EQ(4.0f, insets.y1);
}

TEST_F(UiCtlBtnTest, CheckMarksFollowEnabledCheckedAndPushed) {
  for (const BtnCheckCase& c : kBtnCheckCases) {
    SCOPED_TRACE(testing::Message() << "enabled " << c.enabled << " checked " << c.checked << " pushed " << c.pushed);
    FrameId box = Button(CTL_BTN_STYLE_CHECK, 0, L"Check");
    SetState(box, c.enabled, c.pushed, c.checked);
    std::vector<UiDrawn> mark = UiDrawing(box, LAYER_MARK);
    ASSERT_EQ(1u, mark.size());
    EXPECT_EQ(134699u, mark[0].art);
    // All the marks share one art file, so the texture position is what shows which image was
    // picked.
    EXPECT_FLOAT_EQ(c.u, mark[0].u) << "image " << c.image;
    EXPECT_FLOAT_EQ(c.v, mark[0].v) << "image " << c.image;
    // The mark is 18 square, the caption 4 beyond it.
    EXPECT_EQ(18.0f, mark[0].rect.x1 - mark[0].rect.x0);
    FrameDestroy(box);
  }
}

// Reports the checked state as a raw non-zero word other than 1.
int RawCheckedProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // 0x100 has a zero low byte, so code that compared the word with 1 or kept just its low byte
  // would take it for unchecked.
  if (hdr->msgId == CTL_BTN_MSG_GET_CHECKED) {
    *static_cast<uint32_t*>(result) = 0x100;
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}

TEST_F(UiCtlBtnTest, AnyNonZeroCheckedWordCountsAsOne) {
  FrameId box = Button(CTL_BTN_STYLE_CHECK, 0, L"Check");
  // The subclass answers ahead of the button, so the button's own drawing code receives the raw
  // word when it asks for the checked state.
  FrameSubclass(box, RawCheckedProc, 0);
  Press(box);
  FrameInvalidate(box);
  Step();
  std::vector<UiDrawn> mark = UiDrawing(box, LAYER_MARK);
  ASSERT_EQ(1u, mark.size());
  EXPECT_FLOAT_EQ(kBtnCheckCases[3].u, mark[0].u);  // enabled, checked, pushed: image 3
  // Guards the index used above: entry 3 of the table has to remain the case for image 3.
  ASSERT_EQ(3u, kBtnCheckCases[3].image);
}

TEST_F(UiCtlBtnTest, InsetsFollowTheSetAndMoveWithThePress) {
  for (const BtnInsetCase& c : kBtnInsetCases) {
    FrameId btn = Button(UI_BTN_STYLE_BACKGROUND, c.classFlags);
    // The down cases are reached through checked, with pushed left false; the mouse press is tried
    // separately below.
    SetState(btn, true, false, c.down);
    MathRect insets = {0, 0, 0, 0};
    EXPECT_EQ(1, Send(btn, FRAME_MSG_GET_INSETS, nullptr, &insets));
    EXPECT_EQ((std::vector<float>{c.left, c.bottom, c.right, c.top}),
              (std::vector<float>{insets.x0, insets.y0, insets.x1, insets.y1}))
        << "flags " << c.classFlags << " down " << c.down;
    FrameDestroy(btn);
  }
  // Pushed by the mouse moves the caption as checked does.
  FrameId btn = Button(UI_BTN_STYLE_BACKGROUND, 0);
  Press(btn);
  MathRect insets = {0, 0, 0, 0};
  Send(btn, FRAME_MSG_GET_INSETS, nullptr, &insets);
  // Entry 1 is read by position and serves as the expected inset of an ordinary button held down.
  EXPECT_EQ(kBtnInsetCases[1].left, insets.x0);
  EXPECT_EQ(kBtnInsetCases[1].top, insets.y1);
}

TEST_F(UiCtlBtnTest, MeasuredWidthIsRaisedByTheClassFlags) {
  for (const BtnWidthCase& c : kBtnWidthCases) {
    FrameId btn = Button(0, c.classFlags, std::wstring(c.chars, L'W').c_str());
    // The procedure writes its answer through the size pointer held in the record, so this array
    // must outlive the call.
    float              size[2] = {0, 0};
    FrameMeasureRecord measure = {1000, 1000, size};
    Send(btn, FRAME_MSG_MEASURE, &measure);
    EXPECT_EQ(c.width, size[0]) << "flags " << c.classFlags << " characters " << c.chars;
    FrameDestroy(btn);
  }
}

TEST_F(UiCtlBtnTest, CaptionIsWhiteOrGrey) {
  FrameId btn = Button(UI_BTN_STYLE_BACKGROUND, 0, L"Go");
  std::vector<UiDrawn> text = UiDrawing(btn, LAYER_TEXT);
  ASSERT_EQ(1u, text.size());
  EXPECT_EQ(L"Go", text[0].text);
  // The colour is read from the text layer's model, since the drawn text itself carries only the
  // words checked above.
  EXPECT_EQ(0xFFFFFFFFu, GrDouble::Model(FrameGetRecord(btn)->content.layers[LAYER_TEXT][0]).argb);
  FrameEnable(btn, false);
  Step();
  EXPECT_EQ(0xFFA0A0A0u, GrDouble::Model(FrameGetRecord(btn)->content.layers[LAYER_TEXT][0]).argb);
  // The blinking caption's hidden phase (state bit 0) is grey on an enabled button.
  FrameEnable(btn, true);
  float period = 0.5f;
  // After this message a single step must reach the hidden phase, where the caption turns grey
  // although the button is enabled.
  FrameSendMessage(btn, CTL_BTN_MSG_BLINK, &period, nullptr);
  Step();
  EXPECT_EQ(0xFFA0A0A0u, GrDouble::Model(FrameGetRecord(btn)->content.layers[LAYER_TEXT][0]).argb);
}

}  // namespace
