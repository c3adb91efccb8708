// The group header with its expand button, the bullet, the slider's look
// and the shy text; expected values from testdata/gen_uictlsmall.py.
#include "ov/ui/controls/uictlsmall_testing.h"

// The frame system's own broadcast, which also carries its messages below
// the control range (the hover change).
void IFrameBroadcast(uint32_t msgId, void* data, void* result);

namespace {

using GroupTest = SmallCtlTest;

// Makes a fresh button for each pairing of checked and hovered, and tells the images apart by the
// texture corner of the one model drawn with the expand art.
TEST_F(GroupTest, ExpandButtonImageFollowsCheckAndHover) {
  FrameId parent = Parent();
  for (const ExpandCase& c : kExpandCases) {
    SCOPED_TRACE(testing::Message() << c.checked << " " << c.hovered);
    FrameId btn = FrameCreate(parent, 0, 1, UiCtlBtnExpandProc, 0, nullptr);
    FrameSetRectOrigin(btn, FramePoint{10, 10}, FramePoint{16, 16});
    CtlSendValue(btn, CTL_BTN_MSG_SET_CHECKED, c.checked);
    SetHover(btn, c.hovered);
    FrameInvalidate(btn);
    Step();
    std::vector<HGrModel> image = AnyWithArt(btn, 193142);
    ASSERT_EQ(1u, image.size());
    EXPECT_FLOAT_EQ(c.u, Bounds(image[0], true).x0);
    EXPECT_FLOAT_EQ(c.v, Bounds(image[0], true).y0);
    EXPECT_EQ(MathRect({0, 0, 0, 0}), Insets(btn));
    // The masked bits are compared with the whole value, because a plain truth test would pass
    // with just one of the two styles set.
    EXPECT_TRUE(FrameTestStyles(btn, CTL_BTN_STYLE_CHECK | CTL_BTN_STYLE_CLICK_ON_PRESS) == 0x18000u);
    // The next pass reuses child code 1 under the same parent.
    FrameDestroy(btn);
  }
}

// Notifications are handed to the header directly, so the whole path from a name click through the
// check button to the header's own notification runs without real mouse input.
TEST_F(GroupTest, HeaderReportsOpeningAndKeepsItsName) {
  FrameId      parent = Parent();
  std::wstring name   = Coded(L"Group");
  FrameId      header = FrameCreate(parent, 0, 2, UiCtlGroupHeaderProc, (uintptr_t)name.c_str(), nullptr);
  FrameId      check = FrameGetChild(header, 0), text = FrameGetChild(header, 1);
  ASSERT_TRUE(check && text);
  EXPECT_TRUE(FrameHasClass(check, UiCtlBtnExpandProc));
  EXPECT_TRUE(FrameHasClass(text, CtlTextBtnProc));
  Step();

  // A click of the name with another button does nothing; with the first
  // it opens, then closes, the group.
  FrameMouseMsg right = {2, 0, 1, 1, 1, 4, 0}, left = {0, 0, 1, 1, 1, 1, 0};
  // Child code 1 is the name. The record holds a pointer to the mouse data, so changing that
  // pointer below is enough to turn it into a left click.
  FrameNotifyRecord click = {text, 1, FRAME_NOTIFY_CLICK, 0, &right};
  Send(header, FRAME_MSG_CHILD_NOTIFY, &click);
  EXPECT_TRUE(NotesOf(header).empty());
  click.data = &left;
  Send(header, FRAME_MSG_CHILD_NOTIFY, &click);
  Send(header, FRAME_MSG_CHILD_NOTIFY, &click);
  // Two identical clicks give value 1, then value 0, which shows that the button toggles and that
  // each click is reported once.
  EXPECT_EQ((std::vector<CtlNote>{{header, 6, 1}, {header, 6, 0}}), NotesOf(header));

  // Starting at 7 proves that the closed state is really written: an unanswered message would
  // leave the 7.
  uint32_t open = 7;
  FrameSendMessage(header, UI_GROUP_HEADER_MSG_GET_OPEN, nullptr, &open);
  EXPECT_EQ(0u, open);
  CtlSendValue(header, UI_GROUP_HEADER_MSG_SET_OPEN, 1);
  FrameSendMessage(header, UI_GROUP_HEADER_MSG_GET_OPEN, nullptr, &open);
  EXPECT_EQ(1u, open);

  std::wstring other = Coded(L"Renamed");
  FrameSendMessage(header, UI_GROUP_HEADER_MSG_SET_NAME, (void*)other.c_str(), nullptr);
  // The new name is decoded separately from the message that sets it, so the decoding has to
  // finish before the name is read back.
  TextDouble::CompleteAll();
  CArray<wchar_t> decoded;
  FrameSendMessage(header, UI_GROUP_HEADER_MSG_GET_NAME, nullptr, &decoded);
  EXPECT_EQ(std::wstring(L"Renamed"), std::wstring(decoded.Ptr()));
}

// A fixed header has a hidden button and a disabled name, yet setting and reading the open state
// must still work through that hidden button.
TEST_F(GroupTest, FixedHeaderHidesTheButtonButAnswers) {
  std::wstring name   = Coded(L"Fixed");
  FrameId      header = FrameCreate(Parent(), UI_GROUP_HEADER_STYLE_FIXED, 2, UiCtlGroupHeaderProc,
                                    (uintptr_t)name.c_str(), nullptr);
  EXPECT_FALSE(FrameIsShown(FrameGetChild(header, 0)));
  EXPECT_FALSE(FrameIsEnabled(FrameGetChild(header, 1)));
  CtlSendValue(header, UI_GROUP_HEADER_MSG_SET_OPEN, 1);
  uint32_t open = 0;
  FrameSendMessage(header, UI_GROUP_HEADER_MSG_GET_OPEN, nullptr, &open);
  EXPECT_EQ(1u, open);
}

TEST_F(GroupTest, BulletImageFollowsTheState) {
  FrameId parent = Parent();
  for (const BulletCase& c : kBulletCases) {
    FrameId bullet = FrameCreate(parent, 0, 1, UiCtlBulletProc, 0, nullptr);
    FrameSetRectOrigin(bullet, FramePoint{10, 10}, FramePoint{10, 10});
    // Sent before the first Step, so the image drawn is the one for this state and not the one
    // chosen at creation.
    CtlSendValue(bullet, UI_BULLET_MSG_SET_STATE, c.state);
    Step();
    std::vector<HGrModel> image = AnyWithArt(bullet, 108147);
    ASSERT_EQ(1u, image.size()) << c.state;
    EXPECT_FLOAT_EQ(c.u, Bounds(image[0], true).x0) << c.state;
    EXPECT_FLOAT_EQ(c.v, Bounds(image[0], true).y0) << c.state;
    float              size[2] = {0, 0};
    // The two 100s must not influence the answer; the zeroed size array has to come back as 10 x
    // 10.
    FrameMeasureRecord measure = {100, 100, size};
    EXPECT_EQ(1, Send(bullet, FRAME_MSG_MEASURE, &measure));
    EXPECT_EQ(10.0f, size[0]);
    EXPECT_EQ(10.0f, size[1]);
    EXPECT_EQ(MathRect({0, 0, 2, 0}), Insets(bullet));
    FrameDestroy(bullet);
  }
}

TEST_F(GroupTest, SliderArtAndLook) {
  FrameId parent = Parent();
  for (bool enabled : {true, false}) {
    FrameId slider = FrameCreate(parent, 0, 1, UiCtlSliderProc, 0, nullptr);
    FrameSetRectOrigin(slider, FramePoint{10, 10}, FramePoint{200, 32});
    CtlSliderRange range = {0, 10};
    FrameSendMessage(slider, CTL_SLIDER_MSG_SET_RANGE, &range, nullptr);
    FrameEnable(slider, enabled);
    Step();
    // Each pass checks the art of both states: one model for the current state and none for the
    // other, so drawing the wrong set as well would fail.
    for (const SliderArtCase& c : kSliderArtCases)
      EXPECT_EQ(c.enabled == enabled ? 1u : 0u, AnyWithArt(slider, c.art).size()) << c.art;
    FrameDestroy(slider);
  }
  float look[3] = {0, 0, 0};
  FrameId slider = FrameCreate(parent, 0, 1, UiCtlSliderProc, 0, nullptr);
  // The look is written through the data argument, so the array goes there and the result stays
  // null.
  EXPECT_EQ(1, FrameSendMessage(slider, CTL_SLIDER_MSG_GET_LOOK, look, nullptr));
  EXPECT_EQ(std::vector<float>(kSliderLook, kSliderLook + 3), std::vector<float>(look, look + 3));
}

// The watched frame has two inner frames, so the mouse can enter it, move about inside it and
// leave it; just the first and last of these moves may start a fade.
TEST_F(GroupTest, ShyTextFadesOnlyWhenEnteringOrLeavingTheWatchedFrame) {
  FrameId parent  = Parent();
  FrameId watched = FrameCreate(parent, 0, 5, BareProc, 0, nullptr);
  FrameId inner1 = FrameCreate(watched, 0, 1, BareProc, 0, nullptr);
  FrameId inner2 = FrameCreate(watched, 0, 2, BareProc, 0, nullptr);
  FrameId shy    = FrameCreate(parent, 0, 6, UiCtlTextShyProc, 0, nullptr);
  // The 5 is the watched frame's child code under the common parent, not its frame id.
  CtlSendValue(shy, UI_TEXT_SHY_MSG_SET_WATCHED, 5);
  // Kept as a reference, so later reads see the fade settings as they are at that moment, without
  // fetching the record again.
  auto& content = FrameGetRecord(shy)->content;
  auto  hover   = [](FrameId now, FrameId before) {
    FrameHoverChangedMsg msg = {now, before};
    // A broadcast reaches the text through the registration it made at creation, which a direct
    // send would leave untested.
    IFrameBroadcast(FRAME_MSG_HOVER_CHANGED, &msg, nullptr);
  };
  auto fade = [&](const ShyFadeCase& c) {
    EXPECT_FLOAT_EQ(c.from, content.fadeSource);
    EXPECT_FLOAT_EQ(c.to, content.fadeTarget);
    EXPECT_FLOAT_EQ(c.seconds, content.fadeDuration);
  };
  hover(inner1, parent);
  fade(kShyFadeCases[0]);
  // No fade has a duration of -1, so finding it unchanged later proves that no new fade was
  // started.
  content.fadeDuration = -1;
  hover(inner2, inner1);
  // Moving from an inner frame to the watched frame itself is still inside: the frame counts as
  // part of its own area.
  hover(watched, inner2);
  EXPECT_EQ(-1.0f, content.fadeDuration);
  hover(parent, watched);
  fade(kShyFadeCases[1]);
  // Watching another frame away from the mouse fades nothing.
  FrameCreate(parent, 0, 7, BareProc, 0, nullptr);
  content.fadeDuration = -1;
  // The text was already at full opacity and the mouse is not over frame 7, so the state stays the
  // same and no fade starts.
  CtlSendValue(shy, UI_TEXT_SHY_MSG_SET_WATCHED, 7);
  EXPECT_EQ(-1.0f, content.fadeDuration);
}

}  // namespace
