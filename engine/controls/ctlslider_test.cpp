// Sliders and progress bars.
#include "engine/controls/ctltest.h"

// Lets the progress tests send FRAME_MSG_TIME_ELAPSED with an elapsed time of their own choosing.
void IFrameBroadcast(uint32_t msgId, void* data, void* result);

namespace {

using NoteList = std::vector<CtlNote>;
using SliderTest = CtlFixture;

int32_t Value(FrameId slider) {
  // A start value no test expects, so an unanswered message shows up as a failure.
  int32_t value = -99;
  FrameSendMessage(slider, CTL_SLIDER_MSG_GET_VALUE, nullptr, &value);
  return value;
}

MathRect ThumbQuad(FrameId slider) {
  // Layer 5 is the slider's LAYER_THUMB. The floats at 0, 1 and 15, 16 are read as two opposite
  // corners of the quad.
  CArray<HGrModel>& layer = FrameGetRecord(slider)->content.layers[5];
  EXPECT_EQ(layer.Count(), 1u);
  if (layer.Count() != 1)
    return {};
  const std::vector<float>& v = GrDouble::Geoset(GrDouble::Model(layer[0]).geosets[0]).vertices;
  return {v[0], v[1], v[15], v[16]};
}

TEST_F(SliderTest, DraggedThumbSnapsToWholeValues) {
  CtlSliderRange range = {0, 10};
  FrameId slider = FrameCreate(Parent(), 0, 0, CtlSliderProc, (uintptr_t)&range, nullptr);
  // Thumb 8 wide: a track of 100.
  FrameSetRectOrigin(slider, FramePoint{0, 0}, FramePoint{108, 16});
  Step();
  // 4 is the thumb's centre, so the grab offset is 0. At 50 the fraction is (50 - 4) / 100 = 0.46,
  // which rounds to value 5, and the release stores 0.5.
  Press(slider, {4, 8});
  Move(slider, {50, 8}, true);
  Release(slider, true, {50, 8});
  // 6, 7 and 8 are the pressed, changed and released notifications; the release sends no second
  // change.
  EXPECT_EQ(Notes(), (NoteList{{slider, 6, 0}, {slider, 7, 5}, {slider, 8, 5}}));
  EXPECT_EQ(Value(slider), 5);
  Step();
  EXPECT_FLOAT_EQ(ThumbQuad(slider).x0, 50);
  // Keys step by one value.
  Key(slider, 30);
  Key(slider, 30);
  Key(slider, 29);
  EXPECT_EQ(Value(slider), 6);
}

TEST_F(SliderTest, PressedTrackStepsOnTheTimer) {
  CtlSliderRange range = {0, 10};
  FrameId slider = FrameCreate(Parent(), 0, 0, CtlSliderProc, (uintptr_t)&range, nullptr);
  FrameSetRectOrigin(slider, FramePoint{0, 0}, FramePoint{108, 16});
  Step();
  Press(slider, {84, 8});  // fraction 0.8
  // The press itself steps once, the next step comes after 0.25 s and the rest 0.1 s apart, as the
  // range spans 10.
  EXPECT_EQ(Value(slider), 1);
  Advance(0.25f);
  EXPECT_EQ(Value(slider), 2);
  Advance(0.1f);
  EXPECT_EQ(Value(slider), 3);
  // Longer than the five steps left need, so this also shows that the thumb stops at 8 and sets no
  // further timer.
  Advance(2);
  EXPECT_EQ(Value(slider), 8);
  EXPECT_FALSE(TimerRunning(slider, 0));
  Release(slider, true, {84, 8});
  EXPECT_EQ(Notes().back(), (CtlNote{slider, 8, 8}));
}

TEST_F(SliderTest, EmptyRangeStaysAtMin) {
  // There is no create parameter, so the range stays 0..0.
  FrameId slider = FrameCreate(Parent(), 0, 0, CtlSliderProc, 0, nullptr);
  FrameSetRectOrigin(slider, FramePoint{0, 0}, FramePoint{108, 16});
  Step();
  CtlSendValue(slider, CTL_SLIDER_MSG_SET_VALUE, 0);
  Key(slider, 30);
  // The pointer is well along the track, but with no span Step refuses to move and no timer is
  // set.
  Press(slider, {90, 8});
  Move(slider, {100, 8}, true);
  Advance(1);
  Release(slider, true, {100, 8});
  Step();
  EXPECT_EQ(Value(slider), 0);
  EXPECT_FALSE(TimerRunning(slider, 0));
  EXPECT_EQ(Measure(slider).x, 0);
}

using ProgressTest = CtlFixture;

std::vector<std::wstring> g_texts;
int RecordText(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == CTL_PROGRESS_MSG_DRAW_TEXT) {
    auto* text = static_cast<FrameTextMessage*>(data);
    // Copied rather than kept by pointer, as the checks run after the message has returned.
    g_texts.push_back(std::wstring(text->text, text->length));
  }
  return FrameCallNextProc(hdr, data, result);
}

class Progress : public ProgressTest {
 protected:
  FrameId Make(uint32_t styles, uint32_t current, uint32_t max, float height = 20) {
    FrameId bar = FrameCreate(Parent(), styles, 0, CtlProgressProc, 0, nullptr);
    FrameSubclass(bar, RecordText, 0);
    FrameSetRectOrigin(bar, FramePoint{0, 0}, FramePoint{200, height});
    CtlSendValue(bar, CTL_PROGRESS_MSG_SET_MAX, max);
    CtlSendValue(bar, CTL_PROGRESS_MSG_SET_CURRENT, current);
    // Drops whatever was recorded earlier, so g_texts holds just the texts drawn by the Step
    // below.
    g_texts.clear();
    Step();
    return bar;
  }
};

TEST_F(Progress, Texts) {
  Make(CTL_PROGRESS_STYLE_PERCENT, 30, 120);
  EXPECT_EQ(g_texts, std::vector<std::wstring>{L"25%"});
  Make(CTL_PROGRESS_STYLE_FRACTION, 30, 120);
  EXPECT_EQ(g_texts, std::vector<std::wstring>{L"30 / 120"});
  // 4000000000 * 100 does not fit into 32 bits; the exact share is about 93.1 percent.
  Make(CTL_PROGRESS_STYLE_PERCENT, 4000000000u, 4294967295u);
  EXPECT_EQ(g_texts, std::vector<std::wstring>{L"93%"});
  // A maximum of 0 must not be divided by.
  Make(CTL_PROGRESS_STYLE_PERCENT, 5, 0);
  EXPECT_EQ(g_texts, std::vector<std::wstring>{L"0%"});
  // 0.85 x 14 does not fit into 10.
  Make(CTL_PROGRESS_STYLE_PERCENT, 30, 120, 10);
  EXPECT_TRUE(g_texts.empty());
  // Percentages of a large maximum.
  FrameId bar = Make(0, 0, 4294967295u);
  CtlSendValue(bar, CTL_PROGRESS_MSG_SET_PERCENT, 50);
  uint32_t current = 0;
  FrameSendMessage(bar, CTL_PROGRESS_MSG_GET_CURRENT, nullptr, &current);
  // Half of 4294967295 is 2147483647.5, cut to the whole number below.
  EXPECT_EQ(current, 2147483647u);
  // The same coded text twice decodes once.
  std::wstring coded = Coded(L"Loading");
  FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_CODED, (void*)coded.c_str(), nullptr);
  FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_CODED, (void*)coded.c_str(), nullptr);
  EXPECT_EQ(TextDouble::Pending(), 1u);
  // The text can be drawn only once its decode has completed, so this has to come before the Step.
  TextDouble::CompleteAll();
  Step();
  EXPECT_EQ(g_texts, std::vector<std::wstring>{L"Loading"});
}

TEST_F(Progress, SpeedRunsToTheEnd) {
  FrameId bar = Make(0, 0, 5);
  float speed = 10;
  FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_SPEED, &speed, nullptr);
  FrameElapsedRecord tick = {0.05f, 0.05f};
  uint32_t current = 0;
  // Nine ticks of 0.05 s at speed 10 make 4.5, which reads as 4 and is not yet the end.
  for (int i = 0; i < 9; ++i)
    IFrameBroadcast(FRAME_MSG_TIME_ELAPSED, &tick, nullptr);
  FrameSendMessage(bar, CTL_PROGRESS_MSG_GET_CURRENT, nullptr, &current);
  EXPECT_EQ(current, 4u);
  EXPECT_TRUE(Notes().empty());
  // Fourteen ticks would make 7. The value holds at the maximum of 5, and the end is notified
  // once, not again on the later ticks.
  for (int i = 0; i < 5; ++i)
    IFrameBroadcast(FRAME_MSG_TIME_ELAPSED, &tick, nullptr);
  FrameSendMessage(bar, CTL_PROGRESS_MSG_GET_CURRENT, nullptr, &current);
  EXPECT_EQ(current, 5u);
  EXPECT_EQ(Notes(), (NoteList{{bar, 6, 0}}));
}

using ProgressDeathTest = Progress;

TEST_F(ProgressDeathTest, CodedTextWithAutoText) {
  FrameId bar = Make(CTL_PROGRESS_STYLE_PERCENT, 0, 10);
  std::wstring coded = Coded(L"x");
  // The statement runs in a child process, so its exit does not end the test run.
  EXPECT_EXIT(FrameSendMessage(bar, CTL_PROGRESS_MSG_SET_CODED, (void*)coded.c_str(), nullptr),
              testing::ExitedWithCode(1), "CTL_PROGRESS_AUTO_TEXT_STYLE_MASK");
}

}  // namespace
