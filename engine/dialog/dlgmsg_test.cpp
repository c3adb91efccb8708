// The message dialog driven through the event system: Enter and Escape
// answer it, the check box reports without closing, and the layout keeps its
// buttons at the bottom right and its minimum size.
#include "engine/controls/ctltest.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/event/evttest.h"

namespace {

using NoteList = std::vector<CtlNote>;

enum { KEY_ESCAPE = 9, KEY_ENTER = 20 };

class DlgMsgTest : public CtlFixture {
 protected:
  // The scheduler must hold no context here: one left over from an earlier test would share its
  // state. The context starts before the fixture and stops after it, and the size event makes the
  // client area 800 by 600 before a dialog is measured.
  void SetUp() override {
    ASSERT_EQ(0u, EvtSchedulerContextCount());
    ctx = EvtTestStartContext();
    CtlFixture::SetUp();
    uint32_t size[2] = {800, 600};
    Dispatch(EVENT_SIZE, size, sizeof(size));
  }
  void TearDown() override {
    CtlFixture::TearDown();
    EvtTestStopContext(ctx);
  }
  // Runs the handlers at once on this thread instead of queueing a record, so a test can check the
  // effect on its next line.
  void Dispatch(uint32_t id, const void* data, uint32_t bytes) { EventDispatch(ctx, id, bytes, data, false, true); }
  void Key(uint32_t key) {
    EventKey e = {key, 0, 0};
    Dispatch(EVENT_KEY_DOWN, &e, sizeof(e));
    Dispatch(EVENT_KEY_UP, &e, sizeof(e));
  }
  // Each round is an update followed by a frame, the order EventContextTick uses, and the update
  // carries 16 ms.
  void Run(uint32_t frames = 1) {
    uint32_t ms = 16;
    for (uint32_t i = 0; i < frames; ++i) {
      Dispatch(EVENT_UPDATE, &ms, sizeof(ms));
      Dispatch(EVENT_FRAME, nullptr, 0);
    }
  }
  // Creates the dialog with child code 7, sizes it by its own measure and runs a frame. The notes
  // are cleared last, so a test sees just what its own input causes. `coded` is a member, so the
  // pointer given to the dialog stays valid after Open returns, until the next Open assigns it
  // again.
  FrameId Open(uint32_t styles, const wchar_t* text = L"Sure?") {
    parent = Parent();
    coded = Coded(text);
    FrameId dlg = FrameCreate(parent, styles, 7, DlgMsgProc, (uintptr_t)coded.c_str(), nullptr);
    FramePoint size = Measure(dlg, 800, 600);
    FrameSetRectOrigin(dlg, FramePoint{100, 100}, size);
    TextDouble::CompleteAll();
    Run();
    Notes().clear();
    return dlg;
  }
  static FramePoint Origin(FrameId id) {
    MathRect r;
    FrameGetRect(&r, id);
    return {r.x0, r.y0};
  }

  EventContext* ctx = nullptr;
  FrameId       parent = 0;
  std::wstring  coded;
};

// Each answer closes its dialog, so Escape needs a second one. The note's id is compared with
// `dlg` after the dialog is gone.
TEST_F(DlgMsgTest, OkAndCancelAnswerEnterAndEscape) {
  FrameId dlg = Open(DLG_MSG_STYLE_BTN_OK | DLG_MSG_STYLE_BTN_CANCEL);
  FrameId ok = FrameGetChild(dlg, DLG_MSG_CHILD_OK), cancel = FrameGetChild(dlg, DLG_MSG_CHILD_CANCEL);
  ASSERT_TRUE(ok && cancel);
  // Button 2 is rightmost, both on the bottom row.
  EXPECT_GT(Origin(cancel).x, Origin(ok).x);
  EXPECT_EQ(Origin(cancel).y, Origin(ok).y);
  Key(KEY_ENTER);
  EXPECT_EQ(Notes(), (NoteList{{dlg, DLG_MSG_NOTIFY_OK, 0}}));
  EXPECT_FALSE(FrameIsValid(dlg));

  dlg = Open(DLG_MSG_STYLE_BTN_OK | DLG_MSG_STYLE_BTN_CANCEL);
  Key(KEY_ESCAPE);
  EXPECT_EQ(Notes(), (NoteList{{dlg, DLG_MSG_NOTIFY_CANCEL, 0}}));
  EXPECT_FALSE(FrameIsValid(dlg));
}

// A lone Yes style creates child 2, not child 6. Both keys therefore press the same button and
// report DLG_MSG_NOTIFY_CANCEL.
TEST_F(DlgMsgTest, YesAloneIsOneButtonForBothKeys) {
  for (uint32_t key : {KEY_ENTER, KEY_ESCAPE}) {
    FrameId dlg = Open(DLG_MSG_STYLE_BTN_YES);
    EXPECT_TRUE(FrameGetChild(dlg, DLG_MSG_CHILD_CANCEL));
    EXPECT_FALSE(FrameGetChild(dlg, DLG_MSG_CHILD_YES));
    EXPECT_FALSE(FrameGetChild(dlg, DLG_MSG_CHILD_OK));
    Key(key);
    EXPECT_EQ(Notes(), (NoteList{{dlg, DLG_MSG_NOTIFY_CANCEL, 0}}));
  }
}

// A lone OK keeps its own child code 5, unlike a lone Yes, and a dialog without button styles
// still gets child 2.
TEST_F(DlgMsgTest, ButtonSets) {
  struct Case {
    uint32_t             styles;
    std::vector<int32_t> buttons;
  } cases[] = {
      {DLG_MSG_STYLE_BTN_YES | DLG_MSG_STYLE_BTN_NO, {DLG_MSG_CHILD_YES, DLG_MSG_CHILD_NO}},
      {DLG_MSG_STYLE_BTN_YES | DLG_MSG_STYLE_BTN_NO | DLG_MSG_STYLE_BTN_CANCEL,
       {DLG_MSG_CHILD_YES, DLG_MSG_CHILD_NO, DLG_MSG_CHILD_CANCEL}},
      {DLG_MSG_STYLE_BTN_OK, {DLG_MSG_CHILD_OK}},
      {0, {DLG_MSG_CHILD_CANCEL}},
  };
  for (const Case& c : cases) {
    FrameId              dlg = Open(c.styles);
    std::vector<int32_t> found;
    // Probes codes 2 to 6 and skips 3, the check box, which is not an answer button.
    for (int32_t code = DLG_MSG_CHILD_CANCEL; code <= DLG_MSG_CHILD_YES; ++code)
      if (code != DLG_MSG_CHILD_CHECK && FrameGetChild(dlg, code))
        found.push_back(code);
    // Sorting makes the comparison independent of the listed order: Yes and No are written as {6,
    // 4} but found as {4, 6}.
    std::sort(found.begin(), found.end());
    std::vector<int32_t> want = c.buttons;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(found, want) << c.styles;
    // No key answered this dialog, so it has to be destroyed before the next case opens another.
    FrameDestroy(dlg);
  }
}

TEST_F(DlgMsgTest, CheckBoxReportsWithoutClosing) {
  FrameId dlg = Open(DLG_MSG_STYLE_BTN_OK | DLG_MSG_STYLE_BTN_CHECK);
  FrameId check = FrameGetChild(dlg, DLG_MSG_CHILD_CHECK);
  ASSERT_TRUE(check);
  // Two clicks report 1 and then 0, which leaves the box unchecked for the SET_CHECKED message
  // below.
  for (int i = 0; i < 2; ++i) {
    Press(check);
    Release(check, true);
  }
  EXPECT_EQ(Notes(), (NoteList{{dlg, DLG_MSG_NOTIFY_CHECK, 1}, {dlg, DLG_MSG_NOTIFY_CHECK, 0}}));
  EXPECT_TRUE(FrameIsValid(dlg));
  // 9 is neither checked nor unchecked, so the expected 1 proves that the message wrote a result.
  uint32_t checked = 9;
  FrameSendMessage(dlg, DLG_MSG_MSG_SET_CHECKED, (void*)(uintptr_t)1, nullptr);
  FrameSendMessage(dlg, DLG_MSG_MSG_GET_CHECKED, nullptr, &checked);
  EXPECT_EQ(checked, 1u);
  Notes().clear();
  Key(KEY_ENTER);
  EXPECT_EQ(Notes(), (NoteList{{dlg, DLG_MSG_NOTIFY_OK, 0}}));
  EXPECT_FALSE(FrameIsValid(dlg));
}

// The two limits are lower bounds on the measured size, so the test still holds where font or
// borders make the dialog larger.
TEST_F(DlgMsgTest, ShortMessageKeepsTheMinimumSize) {
  FrameId    dlg = Open(DLG_MSG_STYLE_BTN_OK, L"Hi");
  FramePoint size = Measure(dlg, 800, 600);
  EXPECT_GE(size.x, 330.f);
  EXPECT_GE(size.y, 130.f);
  FrameDestroy(dlg);
}

// A kept-open dialog reports its answer and survives, so the test destroys it. The second dialog
// is closed during its own OK notification, and the last Run shows that a frame still passes
// afterwards.
TEST_F(DlgMsgTest, KeepOpenAndAParentClosingItWhileAnswered) {
  FrameId dlg = Open(DLG_MSG_STYLE_BTN_OK | DLG_MSG_STYLE_KEEP_OPEN);
  Key(KEY_ENTER);
  EXPECT_EQ(Notes(), (NoteList{{dlg, DLG_MSG_NOTIFY_OK, 0}}));
  EXPECT_TRUE(FrameIsValid(dlg));
  FrameDestroy(dlg);
  dlg = Open(DLG_MSG_STYLE_BTN_OK);
  DestroyOn() = DLG_MSG_NOTIFY_OK;
  Key(KEY_ENTER);
  EXPECT_FALSE(FrameIsValid(dlg));
  Run();
}

}  // namespace
