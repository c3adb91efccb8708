// Countdowns against loading/testdata/gen_loading_cases.py, and the reconnect
// dialog on the frame system's graphics and text doubles.
#include <cstring>
#include <limits>
#include <string>

#include "engine/controls/controls.h"
#include "ov/ui/uicountdown.h"
#include "ov/ui/uireconnect.h"
#include "ov/ui/uitest.h"

// Lets the tests deliver elapsed time as a broadcast, so a dialog receives it through its own
// registration and not by a direct call.
void IFrameBroadcast(uint32_t msgId, void* data, void* result);

namespace {

#include "ov/ui/loading/testdata/loading_cases.inc"

// Builds the coded form of a countdown text, so the tests compare coded strings and need no
// decoded wording.
std::wstring Expected(const wchar_t* minutes, const wchar_t* seconds) {
  return TextEncodeF(1130, TEXT_PARAM_STR1, minutes, TEXT_PARAM_STR1 + 1, seconds, 0);
}

class UiCountdownTest : public UiFixture {};

TEST_F(UiCountdownTest, WholeSecondsAndTexts) {
  for (const CountdownCase& c : kCountdownCases) {
    // A local copy, because the countdown functions take the address of the value.
    float v = c.value;
    EXPECT_EQ(c.seconds, UiCountdownGetSeconds(&v)) << c.value;
    EXPECT_EQ(Expected(c.minutes, c.secs), std::wstring(UiCountdownFormat(&v))) << c.value;
  }
}

TEST_F(UiCountdownTest, AddReportsChangesOfTheWholeSeconds) {
  struct Run {
    const CountdownStep* steps;
    size_t               count;
  } runs[] = {{kStepsFrames, std::size(kStepsFrames)},
              {kStepsLongFrame, std::size(kStepsLongFrame)},
              {kStepsOverflow, std::size(kStepsOverflow)}};
  for (const Run& run : runs) {
    float v = 0;
    // Starts each run afresh from -3, the dialog's own waiting time.
    UiCountdownSet(&v, -3);
    for (size_t i = 0; i < run.count; ++i) {
      // Starts as the opposite of the expected answer, so a call that never writes the flag fails
      // the check.
      bool changed = !run.steps[i].changed;
      UiCountdownAdd(&v, run.steps[i].add, &changed);
      EXPECT_EQ(run.steps[i].seconds, UiCountdownGetSeconds(&v)) << i;
      EXPECT_EQ(run.steps[i].changed, changed) << i;
    }
  }
}

std::wstring CodedText(FrameId text) {
  CArray<wchar_t> coded;
  CtlTextGetCodedText(text, &coded);
  // An empty array gives an empty string, without its pointer being read as text.
  return coded.Count() ? std::wstring(coded.Ptr()) : std::wstring();
}

class UiReconnectTest : public UiFixture {
 protected:
  // The parameter is a local of this helper, so the dialog must read it while it is being created.
  FrameId Dialog(uint32_t timed) {
    UiReconnectParam param = {timed, TextEncode(timed ? 47343 : 47342)};
    dialog = FrameCreate(Parent(), FRAME_STYLE_POPUP, 9, UiReconnectProc, (uintptr_t)&param, nullptr);
    Step();
    return dialog;
  }
  // Advances time by the given seconds, for frames that are registered for it.
  void Elapse(float seconds) {
    FrameElapsedRecord rec = {seconds, seconds};
    IFrameBroadcast(FRAME_MSG_TIME_ELAPSED, &rec, nullptr);
  }
  FrameId Child(int32_t code) { return FrameGetChild(dialog, code); }
  void    Click(int32_t code) { FrameNotify(Child(code), CTL_BTN_NOTIFY_CLICK, 0, nullptr); }

  FrameId dialog = 0;
};

TEST_F(UiReconnectTest, TimedFormCountsThreeSecondsBeforeYes) {
  Dialog(1);
  EXPECT_TRUE(FrameTestStyles(dialog, FRAME_STYLE_MODAL));
  // "Yes" waits for the countdown, but "No" can be pressed from the start.
  EXPECT_FALSE(FrameIsEnabled(Child(3)));
  EXPECT_TRUE(FrameIsEnabled(Child(4)));
  ASSERT_TRUE(Child(2));
  EXPECT_EQ(Expected(L"00", L"03"), CodedText(Child(2)));
  // -2.5 is still -3 whole seconds; -2.0 is -2.
  const wchar_t* shown[] = {L"03", L"02", L"02", L"01", L"01"};
  // The five steps pass through -2.5, -2, -1.5, -1 and -0.5, and "Yes" must stay disabled through
  // the last of them.
  for (const wchar_t* s : shown) {
    Elapse(0.5f);
    ASSERT_TRUE(Child(2));
    EXPECT_EQ(Expected(L"00", s), CodedText(Child(2)));
    EXPECT_FALSE(FrameIsEnabled(Child(3)));
  }
  // The sixth half second reaches 0: the timer is gone and "Yes" is enabled.
  Elapse(0.5f);
  EXPECT_FALSE(Child(2));
  EXPECT_TRUE(FrameIsEnabled(Child(3)));
  Elapse(0.5f);  // no longer counting
  EXPECT_TRUE(FrameIsEnabled(Child(3)));
}

TEST_F(UiReconnectTest, OneLongFrameEndsTheCountdown) {
  Dialog(1);
  // Longer than the whole wait, so the countdown must end without showing 02 or 01 first.
  Elapse(3.7f);
  EXPECT_FALSE(Child(2));
  EXPECT_TRUE(FrameIsEnabled(Child(3)));
}

TEST_F(UiReconnectTest, UntimedFormAnswersAtOnce) {
  Dialog(0);
  EXPECT_FALSE(Child(2));
  EXPECT_TRUE(FrameIsEnabled(Child(3)));
  // This parent leaves the dialog alive, so both answers can be tried on the same one and are
  // recorded in order.
  Click(3);
  Click(4);
  ASSERT_EQ(2u, Notes().size());
  EXPECT_EQ((CtlNote{dialog, 6, 0}), Notes()[0]);
  EXPECT_EQ((CtlNote{dialog, 7, 0}), Notes()[1]);
}

TEST_F(UiReconnectTest, AParentThatDestroysTheDialogOnTheAnswerEndsIt) {
  for (uint32_t answer : {6u, 7u}) {
    Notes().clear();
    // Makes the parent destroy the dialog while the answer is still being delivered, so the
    // procedure returns to a frame that no longer exists.
    DestroyOn() = answer;
    Dialog(0);
    Click(answer == 6 ? 3 : 4);
    EXPECT_FALSE(FrameIsValid(dialog)) << answer;
    // The answer must reach the parent exactly once, even though the dialog dies on it.
    ASSERT_EQ(1u, Notes().size());
    EXPECT_EQ(answer, Notes()[0].notifyId);
    Step();
  }
}

}  // namespace
