// The countdown and network-wait dialogs on the real frame system, their
// ticks driven by rendered frames of chosen lengths.
#include <functional>

#include "engine/dialog/dlgmsg.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictltest.h"
#include "ov/ui/dialog/uidlg.h"

namespace {

// The texts the dialog was given (message 72) and the focus it gained, as
// seen above its classes.
std::vector<std::wstring> s_texts;
uint32_t                  s_focusGained;
int TextRecorderProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == DLG_MSG_MSG_SET_TEXT && data)
    s_texts.push_back(static_cast<const wchar_t*>(data));
  if (hdr->msgId == FRAME_MSG_FOCUS && data)
    ++s_focusGained;
  return FrameCallNextProc(hdr, data, result);
}

// A parent that records answers and may act on each, as a revert that
// runs a modal loop would.
std::vector<uint32_t>          s_answers;
std::function<void(uint32_t)> s_onAnswer;
int AnswerParentProc(const FrameMsgHdr* hdr, void* data, void*) {
  if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
    const FrameNotifyRecord* rec = static_cast<const FrameNotifyRecord*>(data);
    if (rec->notifyId >= FRAME_NOTIFY_EX) {
      s_answers.push_back(rec->notifyId);
      if (s_onAnswer)
        s_onAnswer(rec->notifyId);
    }
  }
  return 0;
}

class UiDlgTest : public UiCtlEventFixture {
 protected:
  void SetUp() override {
    UiCtlEventFixture::SetUp();
    s_texts.clear();
    s_focusGained = 0;
    s_answers.clear();
    s_onAnswer = nullptr;
    owner = FrameCreate(parent, 0, 3, AnswerParentProc, 0, nullptr);
    FrameSetRectOrigin(owner, FramePoint{0, 0}, FramePoint{800, 600});
    question = TextEncode(1373);
  }
  void TearDown() override {
    s_onAnswer = nullptr;
    UiCtlEventFixture::TearDown();
  }
  FrameId Countdown(uint32_t seconds) {
    FrameId dlg = FrameCreate(owner, 0x20, 8, DlgTimeoutProc, (uintptr_t)question.c_str(), nullptr);
    FrameSubclass(dlg, TextRecorderProc, 0);
    DlgTimeoutStart(dlg, seconds);
    return dlg;
  }
  std::wstring Shows(uint32_t seconds) {
    return TextEncodeF(1416, TEXT_PARAM_SEG1, question.c_str(), TEXT_PARAM_NUM1, seconds, 0);
  }
  // Presses a button of the dialog as the player does.
  static void Click(FrameId dlg, int32_t child) {
    FrameId btn = FrameGetChild(dlg, child);
    ASSERT_TRUE(btn);
    FrameSendMessage(btn, CTL_BTN_MSG_CLICK, nullptr, nullptr);
  }

  FrameId      owner = 0;
  std::wstring question;
};

TEST_F(UiDlgTest, CountdownShowsTheStartFirstAndDropsByRoundedSeconds) {
  FrameId dlg = Countdown(15);
  EXPECT_TRUE(FrameHasClass(dlg, UiCtlMsgDlgProc));
  EXPECT_TRUE(FrameGetChild(dlg, DLG_MSG_CHILD_NO) && FrameGetChild(dlg, DLG_MSG_CHILD_YES));
  EXPECT_FALSE(FrameGetChild(dlg, DLG_MSG_CHILD_CANCEL));
  Run(1, 16);
  Run(1, 1600);  // late: 2 seconds gone
  Run(1, 1400);  // 1 second gone
  EXPECT_EQ((std::vector<std::wstring>{Shows(15), Shows(13), Shows(12)}), s_texts);
  Run(11, 1000);
  EXPECT_EQ(Shows(1), s_texts.back());
  EXPECT_TRUE(s_answers.empty());
  EXPECT_TRUE(FrameIsValid(dlg));
  // The tick that reaches 0 answers as the revert button, once, and the
  // dialog goes at once.
  Run(1, 1000);
  EXPECT_EQ(Shows(0), s_texts.back());
  EXPECT_EQ((std::vector<uint32_t>{DLG_MSG_NOTIFY_NO}), s_answers);
  EXPECT_FALSE(FrameIsValid(dlg));
  Run(20, 1000);
  EXPECT_EQ(1u, s_answers.size());
}

TEST_F(UiDlgTest, EachButtonAnswersOnceAndEndsTheCount) {
  for (int32_t child : {DLG_MSG_CHILD_NO, DLG_MSG_CHILD_YES}) {
    s_answers.clear();
    FrameId dlg = Countdown(15);
    Run(3, 1000);
    Click(dlg, child);
    EXPECT_FALSE(FrameIsValid(dlg));
    Run(20, 1000);
    EXPECT_EQ((std::vector<uint32_t>{child == DLG_MSG_CHILD_NO ? DLG_MSG_NOTIFY_NO : DLG_MSG_NOTIFY_YES}),
              s_answers);
  }
}

TEST_F(UiDlgTest, ARevertWithAModalLoopIsNotEnteredAgain) {
  // The revert keeps the frames running for 20 seconds before it returns,
  // and the player presses keep meanwhile: the dialog answers nothing more.
  FrameId dlg = Countdown(15);
  Run(2, 1000);
  s_onAnswer = [&](uint32_t id) {
    if (id != DLG_MSG_NOTIFY_NO)
      return;
    for (int i = 0; i < 20; ++i) {
      FrameOnUpdateEvent(1000);
      uint32_t sample[2] = {};
      FrameOnFrameEvent(sample);
      if (i == 5 && FrameIsValid(dlg))
        Click(dlg, DLG_MSG_CHILD_YES);
    }
  };
  Click(dlg, DLG_MSG_CHILD_NO);
  EXPECT_EQ((std::vector<uint32_t>{DLG_MSG_NOTIFY_NO}), s_answers);
  EXPECT_FALSE(FrameIsValid(dlg));
  // The same when the count itself answers.
  s_answers.clear();
  s_texts.clear();
  dlg = Countdown(2);
  Run(1, 16);
  Run(3, 1000);
  EXPECT_EQ((std::vector<uint32_t>{DLG_MSG_NOTIFY_NO}), s_answers);
  EXPECT_EQ((std::vector<std::wstring>{Shows(2), Shows(1), Shows(0)}), s_texts);
  EXPECT_FALSE(FrameIsValid(dlg));
}

TEST_F(UiDlgTest, AnAnswerBeforeTheFirstTickEndsTheCount) {
  FrameId dlg = Countdown(15);
  Click(dlg, DLG_MSG_CHILD_YES);
  Run(20, 1000);
  EXPECT_EQ((std::vector<uint32_t>{DLG_MSG_NOTIFY_YES}), s_answers);
  EXPECT_TRUE(s_texts.empty());
}

TEST_F(UiDlgTest, NetworkWaitShowsAfterThreeSecondsAndOutlivesItsButton) {
  FrameId dlg = FrameCreate(owner, 0, 8, DlgNetCancelProc, 0, nullptr);
  FrameSubclass(dlg, TextRecorderProc, 0);
  EXPECT_TRUE(FrameHasClass(dlg, UiCtlDlgProc));
  EXPECT_TRUE(FrameHasClass(dlg, UiCtlMsgDlgProc));
  ASSERT_TRUE(FrameGetChild(dlg, DLG_MSG_CHILD_CANCEL));
  EXPECT_FALSE(FrameGetChild(dlg, DLG_MSG_CHILD_NO));
  EXPECT_TRUE(FrameHasClass(FrameGetChild(dlg, DLG_MSG_CHILD_CANCEL), UiCtlBtnProc));
  Run(1, 16);
  Run(29, 100);  // 2.916 seconds
  EXPECT_FALSE(FrameIsShown(dlg));
  Run(1, 100);
  EXPECT_TRUE(FrameIsShown(dlg));
  EXPECT_EQ(1u, s_focusGained);
  Click(dlg, DLG_MSG_CHILD_CANCEL);
  Click(dlg, DLG_MSG_CHILD_CANCEL);
  EXPECT_EQ((std::vector<uint32_t>{DLG_MSG_NOTIFY_CANCEL, DLG_MSG_NOTIFY_CANCEL}), s_answers);
  EXPECT_TRUE(FrameIsValid(dlg));
  // An answer within the 3 seconds leaves a second one unseen.
  FrameId quick = FrameCreate(owner, 0, 9, DlgNetCancelProc, 0, nullptr);
  Run(20, 100);
  FrameDestroy(quick);
  Run(20, 100);
  FrameDestroy(dlg);
}

}  // namespace
