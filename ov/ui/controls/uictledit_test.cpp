// The edit box look, its input-method indicator, the labelled edit and the
// input-method window looks on the frame system's doubles; expected values
// from gen_uictllooks.py.
#include "base/os/input.h"
#include "engine/event/event.h"
#include "ov/ui/controls/uictllooks_testing.h"

namespace {

// Builds an edit box with UiCtlEditProc, drives it by messages, focus and input-method state, and
// compares the art, colours, insets and procedures that come back with expected values. A drawing
// check changes the state, calls Step and then reads a layer, with FrameInvalidate first where the
// test forces the redraw itself. SetImeState writes state that belongs to no single frame, so
// TearDown zeroes it before the base class tears down its part. The input-method windows, arrow
// buttons and labelled edit are created directly by their own tests.
class EditLooksTest : public LooksTest {
 protected:
  void TearDown() override {
    SetImeState(0, 0);
    LooksTest::TearDown();
  }
  FrameId Edit(uint32_t styles = 0) {
    FrameId edit = FrameCreate(Parent(), styles, 1, UiCtlEditProc, 0, nullptr);
    FrameSetRectOrigin(edit, FramePoint{10, 10}, FramePoint{200, 24});
    return edit;
  }
  // The record takes the mode in a and the language in b, the reverse of the argument order here.
  static void SetImeState(uint32_t language, uint32_t mode) {
    OsInputRecord record = {};
    record.a             = mode;
    record.b             = language;
    EventSetImeState(&record);
  }
};

TEST_F(EditLooksTest, IndicatorIndexOverLanguagesAndModes) {
  for (const ImeCase& c : kImeCases)
    EXPECT_EQ(UiCtlImeIndicatorIndex(c.lang, c.mode), c.index) << c.lang << " " << std::hex << c.mode;
}

TEST_F(EditLooksTest, IndicatorImageOfTheFocusedEdit) {
  FrameId edit = Edit(CTL_EDIT_STYLE_ENABLE_IME);
  FrameSetFocus(edit);
  for (const ImeCase& c : kImeCases) {
    SCOPED_TRACE(testing::Message() << c.lang << " " << std::hex << c.mode);
    // The frame's own record cannot carry language 0: such a case is sent as 5, while the event
    // state set below keeps the 0.
    FrameImeStateRecord state = {c.mode, c.lang ? c.lang : 5};
    Send(edit, FRAME_MSG_IME_STATE, &state);
    SetImeState(c.lang, c.mode);
    FrameInvalidate(edit);
    Step();
    CArray<HGrModel>& indicator = Layer(edit, 9);
    // A negative index stands for no indicator, so layer 9 must then be empty. The check is fatal
    // because indicator[0] is read next.
    ASSERT_EQ(indicator.Count(), c.index >= 0 ? 1u : 0u);
    if (c.index >= 0) {
      MathRect uv = Bounds(indicator[0], true);
      EXPECT_FLOAT_EQ(uv.x0, c.u);
      EXPECT_FLOAT_EQ(uv.y0, c.v);
    }
  }
  // Without the focus no indicator shows.
  FrameSetFocus(0);
  // The state is set to non-zero values again, so the empty layer is not the result of a cleared
  // state.
  SetImeState(2, 1);
  FrameInvalidate(edit);
  Step();
  EXPECT_EQ(Layer(edit, 9).Count(), 0u);
}

TEST_F(EditLooksTest, BackgroundFollowsFocusAndReadOnly) {
  FrameId edit = Edit();
  EXPECT_TRUE(FrameHasClass(edit, UiCtlEditBoxProc));
  EXPECT_EQ(Insets(edit), (MathRect{6, 3, 6, 3}));
  Step();
  EXPECT_EQ(Arts(edit, 0), std::vector<uint32_t>{134716});
  FrameSetFocus(edit);
  FrameInvalidate(edit);
  Step();
  EXPECT_EQ(Arts(edit, 0), std::vector<uint32_t>{134717});
  // The focus is still on the edit here, so going back from 134717 to 134716 shows that read-only
  // outranks focus.
  CtlSendValue(edit, CTL_EDIT_MSG_SET_READONLY, 1);
  FrameInvalidate(edit);
  Step();
  EXPECT_EQ(Arts(edit, 0), std::vector<uint32_t>{134716});
}

TEST_F(EditLooksTest, TextColourAndHookRecords) {
  FrameId edit = Edit();
  CtlEditSetTextEx(edit, L"abc");
  Step();
  EXPECT_EQ(TextColours(edit), std::vector<uint32_t>{0xFFF0F0F0});
  // No FrameInvalidate follows, unlike in the background test: the new colour has to appear by the
  // next Step from the disabling alone.
  FrameEnable(edit, false);
  Step();
  EXPECT_EQ(TextColours(edit), std::vector<uint32_t>{0xFFA0A0A0});
  // The hook records start zeroed, so a procedure found in one afterwards was put there by the
  // message handler.
  CtlEditCapsIndicator caps = {};
  FrameSendMessage(edit, CTL_EDIT_MSG_CAPS_INDICATOR, nullptr, &caps);
  EXPECT_EQ(caps.proc, UiCtlTipProc);
  EXPECT_TRUE(caps.createParam);
  CtlEditImeProcs procs = {};
  FrameSendMessage(edit, CTL_EDIT_MSG_IME_PROCS, nullptr, &procs);
  EXPECT_EQ(procs.candidateProc, UiCtlImeCandProc);
  EXPECT_EQ(procs.readingProc, UiCtlImeReadingProc);
  EXPECT_EQ(procs.scrollProc, UiCtlScrollProc);
  CtlImeCandLayout layout = {};
  // The procedure is called directly, with no candidate window created, and 1 means that it
  // answered the layout request.
  EXPECT_EQ(Call(UiCtlImeCandProc, CTL_IMECAND_MSG_LAYOUT, nullptr, &layout), 1);
  EXPECT_EQ((std::vector<FrameProc>{layout.nextProc, layout.prevProc, layout.itemProc, layout.scrollProc,
                                    layout.counterProc}),
            (std::vector<FrameProc>{UiCtlImePageNextProc, UiCtlImePagePrevProc, UiCtlImeRowProc, UiCtlScrollProc,
                                    UiCtlImeRowNumberProc}));
  EXPECT_EQ((std::vector<float>{layout.prevGap, layout.scrollGap, layout.counterGap, layout.numberWidth,
                                layout.verticalMinWidth, layout.verticalNumberWidth}),
            std::vector<float>(kImeCandLayout, kImeCandLayout + 6));
}

TEST_F(EditLooksTest, InputMethodWindowsWearTheDarkPanel) {
  FrameId parent = Parent();
  for (FrameProc proc : {UiCtlImeCandProc, UiCtlImeReadingProc}) {
    FrameId window = FrameCreate(parent, 0, 1, proc, 0, nullptr);
    FrameSetRectOrigin(window, FramePoint{10, 10}, FramePoint{200, 100});
    EXPECT_TRUE(FrameHasClass(window, UiCtlPanelProc));
    Step();
    EXPECT_EQ(Arts(window, 0), std::vector<uint32_t>{134697});
    // Both windows use child code 1 under the same parent, so the first must go before the second
    // is made.
    FrameDestroy(window);
  }
}

TEST_F(EditLooksTest, ArrowButtonArtAndInsets) {
  FrameId parent = Parent();
  FrameId arrow  = FrameCreate(parent, 0, 1, UiCtlArrowBtnProc, 0, nullptr);
  FrameId next   = FrameCreate(parent, 0, 2, UiCtlImePageNextProc, 0, nullptr);
  for (FrameId id : {arrow, next})
    FrameSetRectOrigin(id, FramePoint{10, 10}, FramePoint{40, 40});
  EXPECT_EQ(Insets(arrow), (MathRect{10, 10, 10, 10}));
  EXPECT_EQ(Insets(next), (MathRect{4, 4, 4, 4}));
  Step();
  EXPECT_TRUE(Arts(arrow, 0).empty());
  Press(arrow);
  Press(next);
  // Pressing moves the content without resizing it. The first and third insets go from 10 + 10 to
  // 12 + 8, and the second and fourth from 10 + 10 to 8 + 12, so both sums stay 20.
  EXPECT_EQ(Insets(arrow), (MathRect{12, 8, 8, 12}));
  EXPECT_EQ(Insets(next), (MathRect{6, 2, 2, 6}));
  FrameInvalidate(arrow);
  Step();
  EXPECT_EQ(Arts(arrow, 0), std::vector<uint32_t>{134698});
}

TEST_F(EditLooksTest, LabelledEditPlacesLabelAndEdit) {
  std::wstring        label = Coded(L"Name");
  UiLabelledEditParam param = {0, label.c_str()};
  FrameId             frame = FrameCreate(Parent(), 0, 1, UiCtlLabelledEditProc, (uintptr_t)&param, nullptr);
  FrameSetRectOrigin(frame, FramePoint{10, 10}, FramePoint{300, 40});
  // Finishes the pending text work, so that the label has its decoded text and a real width before
  // the layout is measured.
  TextDouble::CompleteAll();
  FrameId edit = FrameGetChild(frame, 0), text = FrameGetChild(frame, 1);
  ASSERT_TRUE(edit && text);
  EXPECT_TRUE(FrameHasClass(edit, UiCtlEditBoxProc));
  // The children's rectangles are read below, so the layout has to run first.
  FrameLayoutPass();
  FramePoint labelSize = {0, 0};
  FrameSendMessage(frame, UI_LABELLED_EDIT_MSG_LABEL_SIZE, nullptr, &labelSize);
  EXPECT_GT(labelSize.x, 0);
  MathRect editRect, textRect, frameClient;
  FrameGetRect(&editRect, edit);
  FrameGetRect(&textRect, text);
  FrameGetClientRect(&frameClient, frame);
  // The edit starts one label width plus half the font height to the right of the label: a label
  // 40 wide with a font height of 16 would put it 48 further right.
  EXPECT_EQ(editRect.x0 - textRect.x0, labelSize.x + FrameGetFontHeight(frame) / 2);
  EXPECT_EQ(editRect.x1, frameClient.x1);
  // Edit messages go to the edit box; its notifications are the frame's.
  FrameSendMessage(frame, CTL_EDIT_MSG_SET_TEXT, const_cast<wchar_t*>(L"x"), nullptr);
  EXPECT_EQ(CtlEditText(edit), L"x");
  // Drops the notes gathered so far, so that the first one read below comes from the focus change.
  Notes().clear();
  FrameSetFocus(edit);
  ASSERT_FALSE(Notes().empty());
  // The note names the outer frame as its child, not the inner edit, so a parent can treat the
  // labelled edit as one control.
  EXPECT_EQ(Notes()[0].child, frame);
  EXPECT_EQ(Notes()[0].notifyId, (uint32_t)CTL_EDIT_NOTIFY_FOCUS);
  FrameEnable(frame, false);
  EXPECT_FALSE(FrameIsEnabled(edit));
}

}  // namespace
