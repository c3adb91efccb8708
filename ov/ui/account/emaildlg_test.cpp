/*
 * Drives the two e-mail dialogs through the frame system while doubles record the network calls. A
 * test opens a dialog, sends notifications from its children by their numeric codes, feeds back an
 * answer with Result, and then looks at the recorded calls, the notifications and the enabled
 * state.
 */
#include <gtest/gtest.h>

#include "engine/controls/controls.h"
#include "engine/controls/ctltextml.h"
#include "ov/net/cli/gcsession.h"
#include "ov/ui/account/account.h"
#include "ov/ui/account/email.h"
#include "ov/ui/account/testing/followup_doubles.h"

namespace {

class EmailDlgTest : public FollowupTest {
 protected:
  // The record is zeroed and takes the name from byte 4 in two-byte units, low byte first, as
  // RecordName reads it; the zeros after it end the name. Record and notify are members so that
  // they outlive the Open call.
  FrameId Validation() {
    m_record.assign(304, 0);
    const char* name = "old@mail.example";
    for (int i = 0; name[i]; ++i)
      m_record[4 + 2 * i] = (uint8_t)name[i];
    m_notify = {m_record.data(), NET_MAIL_VALIDATION_RETURNED};
    return Open(EmailValidationDlgProc, (uintptr_t)&m_notify);
  }
  // Typed text: the box notifies its change.
  static void Type(FrameId edit, const wchar_t* text) {
    SetText(edit, text);
    FrameNotify(edit, CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
  }
  static void Link(FrameId text) { FrameNotify(text, CTL_TEXTML_NOTIFY_LINK_CLICK, 1, nullptr); }
  static void Result(uint32_t code, uint32_t result, uint32_t bytes) {
    // bytes must be at least 4 to hold the result code. 55 is written as 55, 0, 0, 0, the order
    // Word0 reads.
    std::vector<uint8_t> r(bytes);
    for (int i = 0; i < 4; ++i)
      r[i] = (uint8_t)(result >> 8 * i);
    App(code, r.data(), bytes);
  }
  std::vector<uint8_t> m_record;
  LoginNotify          m_notify = {};
};

TEST_F(EmailDlgTest, ValidationLinksAndTheResend) {
  FrameId dlg = Validation();
  Link(FrameGetChild(dlg, 1));
  Link(FrameGetChild(dlg, 3));
  Click(FrameGetChild(dlg, 4));
  EXPECT_EQ(NotesOf(6).size(), 1u);  // the change link reaches the login frame
  EXPECT_EQ(NotesOf(8).size(), 1u);
  EXPECT_EQ(NotesOf(7).size(), 1u);

  // The resend's network-wait dialog cancels the resend's own kind.
  Link(FrameGetChild(dlg, 2));
  EXPECT_TRUE(Called("resend"));
  EXPECT_FALSE(FrameIsEnabled(dlg));
  FrameId wait = FrameGetChild(dlg, 6);
  ASSERT_TRUE(wait);
  // 7 from the wait child is its cancel; the dialog stays disabled until the record with result 1
  // arrives.
  FrameNotify(wait, 7, 0, nullptr);
  EXPECT_TRUE(Called("cancel 3"));
  EXPECT_FALSE(FrameIsEnabled(dlg));
  Result(GC_RECORD_VALIDATION, 1, 4);
  EXPECT_TRUE(FrameIsEnabled(dlg));
  EXPECT_FALSE(FrameGetChild(dlg, 6));

  // A failure shows error box 5 for kind 17; its retry resends; success says so.
  Link(FrameGetChild(dlg, 2));
  Result(GC_RECORD_VALIDATION, 55, 4);
  EXPECT_EQ(D().errorBoxes, (std::vector<uint32_t>{17}));
  ASSERT_TRUE(FrameGetChild(dlg, 5));
  FrameNotify(FrameGetChild(dlg, 5), 7, 0, nullptr);
  // Three resends: the cancelled one, the failed one and the retry from the box.
  EXPECT_EQ(std::count(D().calls.begin(), D().calls.end(), "resend"), 3);
  Result(GC_RECORD_VALIDATION, 0, 4);
  EXPECT_EQ(NotesOf(9).size(), 1u);
  // Records while no resend runs change nothing.
  Result(GC_RECORD_VALIDATION, 0, 4);
  EXPECT_EQ(NotesOf(9).size(), 1u);
}

TEST_F(EmailDlgTest, ChangeOfAddressChecksLocallyThenSends) {
  D().email = L"old@mail.example";
  FrameId ctl = Open(EmailChangeProc, 0);
  FrameId submit = FrameGetChild(ctl, 7);
  EXPECT_FALSE(FrameIsEnabled(submit));
  Type(FrameGetChild(ctl, 1), L"new@mail");
  Type(FrameGetChild(ctl, 2), L"new@mail");
  EXPECT_FALSE(FrameIsEnabled(submit));
  Type(FrameGetChild(ctl, 3), L"secret1");
  EXPECT_TRUE(FrameIsEnabled(submit));
  // No dot after the at sign, the current address, a mismatch: nothing sent.
  Click(submit);
  EXPECT_TRUE(FrameGetChild(ctl, 10));
  // 6 closes the error box, which empties the password; that is why it is typed again before the
  // next click.
  FrameNotify(FrameGetChild(ctl, 10), 6, 0, nullptr);
  EXPECT_EQ(Text(FrameGetChild(ctl, 3)), L"");
  EXPECT_TRUE(FrameIsEnabled(ctl));
  Type(FrameGetChild(ctl, 1), L"old@mail.example");
  Type(FrameGetChild(ctl, 2), L"old@mail.example");
  Type(FrameGetChild(ctl, 3), L"secret1");
  Click(submit);
  FrameNotify(FrameGetChild(ctl, 10), 6, 0, nullptr);
  Type(FrameGetChild(ctl, 1), L"New@mail.example");
  Type(FrameGetChild(ctl, 3), L"secret1");
  Click(submit);
  EXPECT_EQ(D().errorTexts.size(), 3u);
  EXPECT_TRUE(D().calls.empty());
  FrameNotify(FrameGetChild(ctl, 10), 6, 0, nullptr);

  Type(FrameGetChild(ctl, 2), L"New@mail.example");
  Type(FrameGetChild(ctl, 3), L"secret1");
  Click(submit);
  EXPECT_EQ(D().calls, (std::vector<std::string>{"change New@mail.example secret1"}));
  ASSERT_TRUE(FrameGetChild(ctl, 9));
  FrameNotify(FrameGetChild(ctl, 9), 7, 0, nullptr);
  EXPECT_TRUE(Called("cancel 2"));
  // The answer can still be a success after the cancel, and it then counts as done.
  Result(GC_RECORD_CHANGE_EMAIL, 0, 260);
  EXPECT_FALSE(FrameGetChild(ctl, 9));
  EXPECT_EQ(NotesOf(6).size(), 1u);
}

}  // namespace
