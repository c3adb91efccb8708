/*
 * Checks the entry rules and panel looks as plain functions, then drives the creation wizard
 * through test doubles. The fixture types into the page's boxes, clicks buttons and feeds in
 * result records. It then looks at enabled states, status images, notifications and the recorded
 * calls to the server interface. Wizard has to run first in each wizard test, because the typing
 * and image helpers use the page it stores.
 */
#include "ov/ui/account/accountcreate.h"

#include <gtest/gtest.h>

#include "engine/controls/controls.h"
#include "ov/net/cli/gcsession.h"
#include "ov/ui/account/account.h"
#include "ov/ui/account/testing/followup_doubles.h"

namespace {

TEST(AccountCreateRules, EntryChecks) {
  struct Case {
    const wchar_t *email, *emailVerify, *password, *passwordVerify;
    AccountEntryChecks expected;
  };
  // A repeat passes only if the first entry is itself valid. "six666" has 6 characters, one short
  // of 7, so both password checks fail although the two entries are equal. In the last row
  // "seven77" passes and only its repeat, "seven7", fails.
  const Case cases[] = {
      {L"me@realm.example", L"me@realm.example", L"seven77", L"seven77", {true, true, true, true}},
      {L"me@realm.example", L"me@realm.example", L"six666", L"six666", {true, true, false, false}},
      // Upper case passes the address rule, but the repeat must match exactly.
      {L"Me@Realm.Example", L"me@realm.example", L"seven77", L"Seven77", {true, false, true, false}},
      {L"Me@Realm.Example", L"Me@Realm.Example", L"seven77", L"seven77", {true, true, true, true}},
      {L"me@realm", L"me@realm", L"seven77", L"seven77", {false, false, true, true}},
      {L"realm.example", L"realm.example", L"", L"", {false, false, false, false}},
      {L"", L"", L"seven77", L"seven7", {false, false, true, false}},
  };
  for (const Case& c : cases) {
    // Names the e-mail and password of the failing row, as all rows share the same expectations.
    SCOPED_TRACE(FollowupDoubles::Narrow(c.email) + " / " + FollowupDoubles::Narrow(c.password));
    AccountEntryChecks got = AccountCheckEntries(c.email, c.emailVerify, c.password, c.passwordVerify);
    EXPECT_EQ(got.email, c.expected.email);
    EXPECT_EQ(got.emailVerify, c.expected.emailVerify);
    EXPECT_EQ(got.password, c.expected.password);
    EXPECT_EQ(got.passwordVerify, c.expected.passwordVerify);
    EXPECT_EQ(got.All(), c.expected.All());
  }
  // Null counts as invalid for both rules and must not crash.
  EXPECT_FALSE(PasswordIsValid(nullptr));
  EXPECT_FALSE(EmailIsValid(nullptr));
}

TEST(AccountCreateRules, PanelBackgroundRows) {
  // p: bit 0 the texture, bit 2 (else bit 3) the variant.
  const struct {
    uint32_t p, file;
    float    a, b;
  } rows[] = {{0, 191398, 0, 1},     {4, 191398, -3, 1},  {8, 191398, -1.6f, 0.46f}, {12, 191398, -3, 1},
              {1, 191400, 0, 1},     {5, 191400, -3, 1},  {9, 191400, -2.5f, 1}};
  // Row 12 has bits 2 and 3 both set and expects -3 and 1, the same as row 4, which pins down that
  // bit 2 wins. Rows 8 and 9 show that the bit 3 variant also depends on the texture bit.
  for (const auto& r : rows) {
    AccountPanelLook look = AccountPanelRow(r.p);
    EXPECT_EQ(look.fileId, r.file) << r.p;
    EXPECT_FLOAT_EQ(look.a, r.a) << r.p;
    EXPECT_FLOAT_EQ(look.b, r.b) << r.p;
  }
}

class AccountCreateTest : public FollowupTest {
 protected:
  FrameId Wizard() {
    FrameId w = Open(AccountCreateProc, 0);
    page = FrameGetChild(w, ACCOUNT_CREATE_EMAIL);
    create = FrameGetChild(w, ACCOUNT_CREATE_BTN_CREATE);
    return w;
  }
  // The text is set before the notification, because the page reads its boxes when the change is
  // announced.
  void Type(int32_t code, const wchar_t* text) {
    FrameId edit = FrameGetChild(page, code);
    SetText(edit, text);
    FrameNotify(edit, CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
  }
  // The page checks itself after each of the four steps, so valid entries pass as a whole only
  // after the last one.
  void Fill(const wchar_t* email, const wchar_t* password) {
    Type(ACCOUNT_EMAIL_EDIT, email);
    Type(ACCOUNT_EMAIL_VERIFY_EDIT, email);
    Type(ACCOUNT_PASSWORD_EDIT, password);
    Type(ACCOUNT_PASSWORD_VERIFY_EDIT, password);
  }
  // check runs from 0 to 3 in the order of AccountEntryChecks; 3 is the repeated password.
  uint32_t Cell(int32_t check) {
    CtlImageListImage image = {};
    CtlImageListGetImage(FrameGetChild(page, ACCOUNT_EMAIL_ERROR_IMG + check), &image);
    return image.index;
  }
  // Puts the code in the first byte of a 184-byte record and leaves the rest zero.
  static void Result(uint32_t code) {
    uint8_t r[184] = {(uint8_t)code};
    App(GC_RECORD_CREATE_ACCOUNT, r, sizeof r);
  }
  // Compares whole strings, so the e-mail and password must match the recorded call exactly, case
  // included.
  size_t Count(const std::string& call) {
    return (size_t)std::count(D().calls.begin(), D().calls.end(), call);
  }
  FrameId page = 0, create = 0;
};

TEST_F(AccountCreateTest, CreateIsEnabledOnlyWhileAllChecksPass) {
  FrameId w = Wizard();
  ASSERT_TRUE(page && create);
  EXPECT_FALSE(FrameIsEnabled(create));
  EXPECT_EQ(Cell(0), (uint32_t)ACCOUNT_CELL_FAILED);
  Fill(L"New@Realm.Example", L"seven77");
  EXPECT_TRUE(FrameIsEnabled(create));
  for (int32_t i = 0; i < 4; ++i)
    EXPECT_EQ(Cell(i), (uint32_t)ACCOUNT_CELL_PASSED) << i;
  // Differs from the password only in case, so just the repeat's image turns to failed.
  Type(ACCOUNT_PASSWORD_VERIFY_EDIT, L"Seven77");
  EXPECT_FALSE(FrameIsEnabled(create));
  EXPECT_EQ(Cell(3), (uint32_t)ACCOUNT_CELL_FAILED);
  Type(ACCOUNT_PASSWORD_VERIFY_EDIT, L"seven77");
  Type(ACCOUNT_PASSWORD_EDIT, L"six666");
  EXPECT_FALSE(FrameIsEnabled(create));
  EXPECT_EQ(Cell(2), (uint32_t)ACCOUNT_CELL_FAILED);
  // A click while disabled-by-checks reaches nothing.
  Click(create);
  // The button is disabled by now, and the click must not have sent the entries currently in the
  // boxes.
  EXPECT_EQ(Count("create New@Realm.Example six666"), 0u);
  (void)w;
}

// Follows one wizard through a cancelled request and a second, successful one, so it also shows
// that the wait state is fully cleared in between.
TEST_F(AccountCreateTest, CancelledCreationKeepsTheEntriesThenSucceeds) {
  FrameId w = Wizard();
  Fill(L"new@realm.example", L"seven77");
  Click(create);
  EXPECT_EQ(Count("create new@realm.example seven77"), 1u);
  FrameId wait = FrameGetChild(w, ACCOUNT_CREATE_NET_CANCEL);
  ASSERT_TRUE(wait);
  EXPECT_FALSE(FrameIsEnabled(page));
  // Only the dialog's cancel cancels; its other notifications do not.
  FrameNotify(wait, 6, 0, nullptr);
  EXPECT_EQ(Count("cancel 0"), 0u);
  FrameNotify(wait, 7, 0, nullptr);
  EXPECT_EQ(Count("cancel 0"), 1u);
  // Code 1 is the result of a cancelled request: the wait frame goes, the rows return and the
  // typed text is kept.
  Result(1);
  EXPECT_FALSE(FrameGetChild(w, ACCOUNT_CREATE_NET_CANCEL));
  EXPECT_TRUE(FrameIsEnabled(page));
  EXPECT_TRUE(FrameIsEnabled(create));
  EXPECT_EQ(Text(FrameGetChild(page, ACCOUNT_EMAIL_EDIT)), L"new@realm.example");

  Click(create);
  Result(0);
  FrameId success = FrameGetChild(w, ACCOUNT_CREATE_SUCCESS);
  ASSERT_TRUE(success);
  // The success box alone doesn't finish the wizard; DONE and the logout follow when it is closed.
  EXPECT_TRUE(NotesOf(ACCOUNT_CREATE_NOTIFY_DONE).empty());
  FrameNotify(success, 6, 0, nullptr);
  EXPECT_EQ(NotesOf(ACCOUNT_CREATE_NOTIFY_DONE).size(), 1u);
  EXPECT_EQ(Count("logout"), 1u);
}

TEST_F(AccountCreateTest, RefusedCreationShowsTheErrorAndReenables) {
  FrameId w = Wizard();
  Fill(L"new@realm.example", L"seven77");
  Click(create);
  Click(create);  // one request at a time
  EXPECT_EQ(Count("create new@realm.example seven77"), 1u);
  // Any code other than 0 and 1 takes the error path. The box must be of kind 13, and the page
  // stays disabled until it is closed.
  Result(84);
  ASSERT_EQ(D().errorBoxes, std::vector<uint32_t>{13});
  EXPECT_FALSE(FrameIsEnabled(page));
  FrameNotify(FrameGetChild(w, ACCOUNT_CREATE_ERROR), 6, 0, nullptr);
  EXPECT_TRUE(FrameIsEnabled(page));
  // A stray result with no request pending changes nothing.
  Result(0);
  EXPECT_FALSE(FrameGetChild(w, ACCOUNT_CREATE_SUCCESS));
}

TEST_F(AccountCreateTest, CancelReturnsToTheLoginWithoutARequest) {
  FrameId w = Wizard();
  Fill(L"new@realm.example", L"seven77");
  Click(FrameGetChild(w, ACCOUNT_CREATE_BTN_CANCEL));
  EXPECT_EQ(NotesOf(ACCOUNT_CREATE_NOTIFY_DONE).size(), 1u);
  EXPECT_EQ(Count("logout"), 1u);
  EXPECT_EQ(Count("create new@realm.example seven77"), 0u);
  // The wizard is already closing, so this second click must not notify again.
  Click(FrameGetChild(w, ACCOUNT_CREATE_BTN_CANCEL));
  EXPECT_EQ(NotesOf(ACCOUNT_CREATE_NOTIFY_DONE).size(), 1u);
}

}  // namespace
