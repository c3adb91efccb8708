/*
 * Tests account management in two layers. The AccountEditRules cases call the plain functions with
 * tables of input and expected output: start states, menu targets, looks, entry checks and the
 * country order. The AccountEditTest cases build real frames, type into the entry boxes, send
 * button notifications and feed result records back, then look at what is shown, enabled, sent or
 * opened. A request test has to follow the wizard's order: valid entry, click, then the record,
 * because a record without a pending request is ignored.
 */
#include "ov/ui/account/accountedit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <iterator>

#include "engine/controls/controls.h"
#include "ov/net/cli/gcsession.h"
#include "ov/ui/account/account.h"
#include "ov/ui/account/testing/followup_doubles.h"

namespace {
constexpr uint32_t NONE = 0xFFFFFFFFu;

// Style 0x2000 overrides the account type: type 9 starts in 18 without it and in 13 with it.
// Another style bit, 0x4000, changes nothing, and an unknown type such as 0xFFFFFFFF gets the
// default menu 15.
TEST(AccountEditRules, StartStateByAccountType) {
  const struct {
    uint32_t type, styles, state;
  } cases[] = {{0, 0, 15},      {4, 0, 19},      {13, 0, 19},          {8, 0, 21},     {9, 0, 18},
               {10, 0, 15},     {12, 0, 15},     {0xFFFFFFFF, 0, 15},  {9, 0x2000, 13}, {0, 0x2000, 13},
               {9, 0x4000, 18}};
  for (const auto& c : cases)
    EXPECT_EQ(AccountEditStartState(c.type, c.styles), c.state) << c.type << " " << c.styles;
}

TEST(AccountEditRules, MenuNextStatesAndLooks) {
  // The same button leads elsewhere in each menu; the address button gives 7, 6, 8, 10 and 2 for
  // the states 18, 19, 20, 21 and 15. The last row passes a child that is no menu button and
  // expects no next state.
  const struct {
    int32_t  button;
    uint32_t state, next;
  } menu[] = {{ACCOUNT_EDIT_TYPE_NAME_BTN, 17, 5},      {ACCOUNT_EDIT_TYPE_NAME_BTN, 15, 11},
              {ACCOUNT_EDIT_TYPE_PASSWORD_BTN, 18, 7},  {ACCOUNT_EDIT_TYPE_PASSWORD_BTN, 19, 6},
              {ACCOUNT_EDIT_TYPE_PASSWORD_BTN, 20, 9},  {ACCOUNT_EDIT_TYPE_PASSWORD_BTN, 21, 3},
              {ACCOUNT_EDIT_TYPE_PASSWORD_BTN, 15, 3},  {ACCOUNT_EDIT_TYPE_ADDRESS_BTN, 18, 7},
              {ACCOUNT_EDIT_TYPE_ADDRESS_BTN, 19, 6},   {ACCOUNT_EDIT_TYPE_ADDRESS_BTN, 20, 8},
              {ACCOUNT_EDIT_TYPE_ADDRESS_BTN, 21, 10},  {ACCOUNT_EDIT_TYPE_ADDRESS_BTN, 15, 2},
              {ACCOUNT_EDIT_SINDREL, 15, NONE}};
  for (const auto& m : menu) {
    EXPECT_EQ(AccountEditMenuNext(m.button, m.state), m.next) << m.button << " in " << m.state;
    // Every next state a menu offers is handled on the web page.
    if (m.next != NONE) {
      EXPECT_TRUE(AccountEditOpensWeb(m.next));
    }
  }
  EXPECT_FALSE(AccountEditOpensWeb(1));
  EXPECT_FALSE(AccountEditOpensWeb(12));
  // The data pages set this value as a mark for valid entries, so it must not count as a web
  // state.
  EXPECT_FALSE(AccountEditOpensWeb(ACCOUNT_EDIT_STATES));

  const struct {
    uint32_t       state, title;
    const wchar_t* form;
  } looks[] = {{2, 147, L"ActEdit-Base"},       {11, 148, L"ActEdit-Base"},       {14, 339, L"ActEdit-Base"},
               {15, 149, L"ActEdit-TypeDefault"}, {18, 151, L"ActEdit-TypePellix"}, {19, 150, L"ActEdit-TypePellix"},
               {21, 153, L"ActEdit-TypeSindrel"}, {16, 80, L"ActEdit-Base"}};
  for (const auto& l : looks) {
    AccountEditLook got = AccountEditStateLook(l.state);
    EXPECT_EQ(got.title, l.title) << l.state;
    EXPECT_STREQ(got.form, l.form) << l.state;
  }
}

TEST(AccountEditRules, DataPageChecks) {
  EXPECT_TRUE(AccountResetIsValid(L"Me@Realm.Example"));
  EXPECT_FALSE(AccountResetIsValid(L""));
  EXPECT_FALSE(AccountResetIsValid(L"me@realm"));
  const struct {
    const wchar_t *a, *b, *c;
    bool email, password;
  } cases[] = {
      // e-mail page: address, repeat, password; password page: current, new, repeat.
      {L"x@y.zz", L"x@y.zz", L"seven77", true, true},
      {L"x@y.zz", L"X@y.zz", L"seven77", false, false},
      {L"x@y.zz", L"x@y.zz", L"", false, false},
      {L"", L"", L"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AccountEmailChangeIsValid(c.a, c.b, c.c), c.email) << FollowupDoubles::Narrow(c.b);
  }
  EXPECT_TRUE(AccountPasswordChangeIsValid(L"old", L"seven77", L"seven77"));
  EXPECT_FALSE(AccountPasswordChangeIsValid(L"", L"seven77", L"seven77"));
  EXPECT_FALSE(AccountPasswordChangeIsValid(L"old", L"six666", L"six666"));
  EXPECT_FALSE(AccountPasswordChangeIsValid(L"old", L"seven77", L"Seven77"));
}

TEST(AccountEditRules, AddressChecks) {
  // Zeroed fields count as empty, so each step below changes one field and tests its effect alone.
  AccountAddress a = {};
  std::wcscpy(a.first, L"Ann");
  std::wcscpy(a.last, L"Lee");
  std::wcscpy(a.city, L"Town");
  std::wcscpy(a.postal, L"12345");
  EXPECT_FALSE(AccountAddressFieldsValid(a));  // both address lines empty
  std::wcscpy(a.line1, L"1 Road");
  EXPECT_TRUE(AccountAddressFieldsValid(a));   // the second line may stay empty
  a.line1[0] = 0;
  std::wcscpy(a.line2, L"Flat 2");
  EXPECT_TRUE(AccountAddressFieldsValid(a));
  a.postal[0] = 0;
  EXPECT_FALSE(AccountAddressFieldsValid(a));
  EXPECT_FALSE(AccountAddressCountryValid(L"__"));
  EXPECT_FALSE(AccountAddressCountryValid(L""));
  EXPECT_TRUE(AccountAddressCountryValid(L"NL"));
}

TEST(AccountEditRules, CountryOrder) {
  // The input is out of order on purpose. Of the fixed leading codes, IT, ES and GB are absent, so
  // the present ones must close up: __, CA, FR, DE, US. Albania, Austria, belgium and zambia then
  // follow by name.
  AccountCountry rows[] = {{L"zambia", L"ZM"},  {L"United States", L"US"}, {L"Austria", L"AT"},
                           {L"Canada", L"CA"},  {L"(choose)", L"__"},      {L"belgium", L"BE"},
                           {L"Germany", L"DE"}, {L"Albania", L"AL"},       {L"France", L"FR"}};
  AccountCountrySort(rows, std::size(rows));
  const wchar_t* const expected[] = {L"__", L"CA", L"FR", L"DE", L"US", L"AL", L"AT", L"BE", L"ZM"};
  for (size_t i = 0; i < std::size(rows); ++i)
    EXPECT_STREQ(rows[i].code, expected[i]) << i;
}

class AccountEditTest : public FollowupTest {
 protected:
  FrameId Wizard(uint32_t type, uint32_t style = 0) {
    // The type must be set before the wizard opens, because OnCreate reads it once to choose the
    // start state.
    D().accountType = type;
    parent = 0;
    FrameId w = Open(AccountManageProc, 0);
    if (style) {
      // The root creates the password reset with its style.
      FrameDestroy(w);
      // The style is read during creation too, so the wizard is created again with it instead of
      // being changed afterwards. This frame does not come from Open, hence the explicit layout
      // pass.
      w = FrameCreate(parent, FRAME_STYLE_FILL_PARENT | style, 100, AccountManageProc, 0, nullptr);
      FrameLayoutPass();
    }
    return w;
  }
  // False covers both a child that was never created and one that is hidden.
  static bool Shown(FrameId w, int32_t code) {
    FrameId f = FrameGetChild(w, code);
    return f && FrameIsShown(f);
  }
  // Sends id 6 in the child's name, the id the wizard expects from Next, Prev and Cancel. It does
  // not test whether the child is enabled, so that needs its own expectation.
  static void Press(FrameId w, int32_t code) { FrameNotify(FrameGetChild(w, code), 6, 0, nullptr); }
  // The index counts entry boxes from 0, so index 0 is child 2. The change notification is sent by
  // hand, and it is what makes the page check its entries.
  static void Type(FrameId page, int32_t index, const wchar_t* text) {
    FrameId edit = FrameGetChild(page, ACCOUNT_PAGE_FIRST_EDIT + index);
    SetText(edit, text);
    FrameNotify(edit, CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
  }
  // Builds a record as the wizard reads it: the result in the first byte and the text from byte 4
  // as UTF-16, low byte first. For "me", byte 4 is 'm', byte 6 is 'e' and the bytes between stay
  // 0. Results must fit one byte, and 127 characters are the most that leave a terminator.
  static void Result(uint32_t code, uint32_t result, const char* text = "") {
    uint8_t r[260] = {(uint8_t)result};
    for (int i = 0; text[i]; ++i)
      r[4 + 2 * i] = (uint8_t)text[i];
    App(code, r, sizeof r);
  }
  size_t Count(const std::string& call) { return (size_t)std::count(D().calls.begin(), D().calls.end(), call); }
};

TEST_F(AccountEditTest, MenuByAccountTypeAndNextToTheWebPage) {
  // Pellix types: no account-name button.
  FrameId w = Wizard(9);
  EXPECT_FALSE(Shown(w, ACCOUNT_EDIT_TYPE_NAME_BTN));
  EXPECT_TRUE(Shown(w, ACCOUNT_EDIT_TYPE_PASSWORD_BTN));
  EXPECT_FALSE(FrameIsEnabled(FrameGetChild(w, ACCOUNT_EDIT_BTN_NEXT)));
  EXPECT_FALSE(Shown(w, ACCOUNT_EDIT_BTN_PREV));  // no way back from the start
  EXPECT_TRUE(Shown(w, ACCOUNT_EDIT_BTN_CANCEL));

  // These three types start in state 15, where the password button chooses state 3. That state
  // counts as web-handled, so Next opens the page and the wizard's own password page stays hidden.
  for (uint32_t type : {0u, 10u, 12u}) {
    SCOPED_TRACE(type);
    D().urls.clear();
    w = Wizard(type);
    ASSERT_TRUE(Shown(w, ACCOUNT_EDIT_TYPE_NAME_BTN));
    Click(FrameGetChild(w, ACCOUNT_EDIT_TYPE_PASSWORD_BTN));
    EXPECT_TRUE(FrameIsEnabled(FrameGetChild(w, ACCOUNT_EDIT_BTN_NEXT)));
    Press(w, ACCOUNT_EDIT_BTN_NEXT);
    EXPECT_EQ(D().urls, std::vector<uint32_t>{ACCOUNT_EDIT_URL_WEB});
    EXPECT_TRUE(Shown(w, ACCOUNT_EDIT_TYPE_PASSWORD_BTN));  // the menu stays
    EXPECT_FALSE(Shown(w, ACCOUNT_EDIT_PASSWORD));
  }
  Press(w, ACCOUNT_EDIT_BTN_CANCEL);
  // One note is expected for the one Cancel, although several wizards were opened before it.
  EXPECT_EQ(NotesOf(ACCOUNT_EDIT_NOTIFY_DONE).size(), 1u);
}

TEST_F(AccountEditTest, PasswordReset) {
  FrameId w = Wizard(0, ACCOUNT_EDIT_STYLE_RESET);
  FrameId page = FrameGetChild(w, ACCOUNT_EDIT_PASSWORD_RESET);
  FrameId reset = FrameGetChild(w, ACCOUNT_EDIT_BTN_RESET);
  ASSERT_TRUE(page && reset);
  EXPECT_FALSE(Shown(w, ACCOUNT_EDIT_TYPE_PASSWORD_BTN));
  // Nothing is sent without a valid address.
  EXPECT_FALSE(FrameIsEnabled(reset));
  // A click on the disabled button must send nothing; the empty call list further down covers this
  // click and the one after the incomplete address.
  Click(reset);
  Type(page, 0, L"me@realm");
  EXPECT_FALSE(FrameIsEnabled(reset));
  Click(reset);
  EXPECT_TRUE(D().calls.empty());
  Type(page, 0, L"me@realm.example");
  EXPECT_TRUE(FrameIsEnabled(reset));
  Click(reset);
  EXPECT_EQ(Count("reset me@realm.example"), 1u);
  FrameId wait = FrameGetChild(w, ACCOUNT_EDIT_NET_CANCEL + (int32_t)ACCOUNT_KIND_RESET);
  ASSERT_TRUE(wait);
  EXPECT_FALSE(FrameIsEnabled(page));
  // The dialog's own frame notifications cancel nothing.
  for (uint32_t id : {6u, 8u})
    FrameNotify(wait, id, 0, nullptr);
  EXPECT_EQ(Count("cancel 4"), 0u);
  // Id 7 is the one that cancels, and the 4 in the call is ACCOUNT_KIND_RESET. The wait dialog
  // stays after it, which is why the record sent next is still accepted.
  FrameNotify(wait, 7, 0, nullptr);
  EXPECT_EQ(Count("cancel 4"), 1u);

  // Result 84: the reset is done on the web page.
  Result(GC_RECORD_RESET_PASSWORD, 84);
  EXPECT_EQ(D().urls, std::vector<uint32_t>{ACCOUNT_EDIT_URL_WEB});
  EXPECT_TRUE(Shown(w, ACCOUNT_EDIT_BTN_NEXT));  // state 14
  EXPECT_FALSE(Shown(w, ACCOUNT_EDIT_BTN_RESET));
  EXPECT_TRUE(FrameIsEnabled(page));
  // Editing the address again returns to the reset.
  Type(page, 0, L"me@realm.example");
  EXPECT_TRUE(Shown(w, ACCOUNT_EDIT_BTN_RESET));
  Click(reset);
  Result(GC_RECORD_RESET_PASSWORD, 0, "me@realm.example");
  FrameId message = FrameGetChild(w, ACCOUNT_EDIT_MESSAGE);
  ASSERT_TRUE(message);
  // A successful reset leaves the wizard open until its message is dismissed.
  EXPECT_TRUE(NotesOf(ACCOUNT_EDIT_NOTIFY_DONE).empty());
  FrameNotify(message, 6, 0, nullptr);
  EXPECT_EQ(NotesOf(ACCOUNT_EDIT_NOTIFY_DONE).size(), 1u);
}

TEST_F(AccountEditTest, ResetErrorsAndStrayRecords) {
  FrameId w = Wizard(0, ACCOUNT_EDIT_STYLE_RESET);
  FrameId page = FrameGetChild(w, ACCOUNT_EDIT_PASSWORD_RESET);
  Result(GC_RECORD_RESET_PASSWORD, 0, "x");  // nothing asked: nothing shown
  EXPECT_FALSE(FrameGetChild(w, ACCOUNT_EDIT_MESSAGE));
  Type(page, 0, L"me@realm.example");
  Click(FrameGetChild(w, ACCOUNT_EDIT_BTN_RESET));
  Result(GC_RECORD_RESET_PASSWORD, 7);
  // 18 is the error kind of the reset, whatever the result number was.
  EXPECT_EQ(D().errorBoxes, std::vector<uint32_t>{18});
  // The page stays disabled under the error box and is released when the box goes.
  EXPECT_FALSE(FrameIsEnabled(page));
  FrameNotify(FrameGetChild(w, ACCOUNT_EDIT_ERROR), 7, 0, nullptr);
  EXPECT_FALSE(FrameGetChild(w, ACCOUNT_EDIT_ERROR));
  EXPECT_TRUE(FrameIsEnabled(page));
  // The error clears the next state: the address must be checked again.
  EXPECT_FALSE(FrameIsEnabled(FrameGetChild(w, ACCOUNT_EDIT_BTN_RESET)));
}

TEST_F(AccountEditTest, DataPagesAnswerWithCheckedEntries) {
  FrameId page = Open(AccountEmailChangePageProc, 0);
  Type(page, 0, L"new@realm.example");
  Type(page, 1, L"new@realm.example");
  // Both addresses match, but the password is still empty, so the page has not reported valid
  // entries yet.
  EXPECT_EQ(NotesOf(ACCOUNT_PAGE_NOTIFY_VALID).size(), 0u);
  // Two characters are enough here: the e-mail change asks for some password and leaves the
  // minimum length to new passwords.
  Type(page, 2, L"pw");
  EXPECT_EQ(NotesOf(ACCOUNT_PAGE_NOTIFY_VALID).size(), 1u);
  AccountCreateData d = {};
  FrameSendMessage(page, ACCOUNT_PAGE_MSG_GET_DATA, &d, nullptr);
  EXPECT_STREQ(d.email, L"new@realm.example");
  EXPECT_STREQ(d.password, L"pw");
  FrameDestroy(parent);

  page = Open(AccountPasswordPageProc, 0);
  Type(page, 0, L"old");
  Type(page, 1, L"seven77");
  Type(page, 2, L"seven7");
  // The notes are not reset between the two pages, so the count of 1 still comes from the e-mail
  // page, and "seven7" as a repeat of "seven77" added none.
  EXPECT_EQ(NotesOf(ACCOUNT_PAGE_NOTIFY_VALID).size(), 1u);  // the e-mail page's
  Type(page, 2, L"seven77");
  EXPECT_EQ(NotesOf(ACCOUNT_PAGE_NOTIFY_VALID).size(), 2u);
  AccountPasswordData p = {};
  FrameSendMessage(page, ACCOUNT_PAGE_MSG_GET_DATA, &p, nullptr);
  EXPECT_STREQ(p.current, L"old");
  EXPECT_STREQ(p.next, L"seven77");
}

TEST_F(AccountEditTest, AddressPage) {
  FrameId page = Open(AccountAddressPageProc, 0);
  // The address page numbers its boxes with gaps, 1, 3, 6 and so on, so the fixture's Type with
  // its running index does not fit.
  auto type = [&](int32_t code, const wchar_t* text) {
    FrameId edit = FrameGetChild(page, code);
    SetText(edit, text);
    FrameNotify(edit, CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
  };
  FrameId list = FrameGetChild(page, ACCOUNT_ADDRESS_COUNTRY);
  ASSERT_TRUE(list);
  // The "choose one" row, then every country of the table.
  uint32_t count = 0;
  FrameSendMessage(list, CTL_DROPLIST_MSG_GET_COUNT, nullptr, &count);
  // 196 countries and the "choose one" row.
  EXPECT_EQ(count, 197u);
  EXPECT_EQ(CtlDropListGetSelection(list), 0);
  type(ACCOUNT_ADDRESS_FIRST, L"Ann");
  type(ACCOUNT_ADDRESS_LAST, L"Lee");
  type(ACCOUNT_ADDRESS_CITY, L"Town");
  type(ACCOUNT_ADDRESS_POSTAL, L"12345");
  type(ACCOUNT_ADDRESS_LINE2, L"Flat 2");
  EXPECT_TRUE(NotesOf(ACCOUNT_PAGE_NOTIFY_VALID).empty());  // no country yet
  AccountAddress a = {};
  std::wcscpy(a.first, L"Bo");
  std::wcscpy(a.last, L"Ng");
  std::wcscpy(a.line1, L"1 Road");
  std::wcscpy(a.city, L"Vancouver");
  std::wcscpy(a.postal, L"V5K");
  // The lower-case code must still find its row; the page then answers with the code from its own
  // table, CA.
  std::wcscpy(a.country, L"ca");  // without case
  FrameSendMessage(page, ACCOUNT_ADDRESS_MSG_SET, &a, nullptr);
  AccountAddress got = {};
  FrameSendMessage(page, ACCOUNT_PAGE_MSG_GET_DATA, &got, nullptr);
  EXPECT_STREQ(got.first, L"Bo");
  EXPECT_STREQ(got.line1, L"1 Road");
  EXPECT_STREQ(got.country, L"CA");
  // Valid once the player changes something.
  FrameNotify(list, CTL_DROPLIST_NOTIFY_SELECTED, (uint32_t)CtlDropListGetSelection(list), nullptr);
  EXPECT_EQ(NotesOf(ACCOUNT_PAGE_NOTIFY_VALID).size(), 1u);
  // The record that was set had an empty second line, which replaced "Flat 2". Clearing the first
  // line leaves no address line, so no further valid note follows.
  type(ACCOUNT_ADDRESS_LINE1, L"");
  EXPECT_EQ(NotesOf(ACCOUNT_PAGE_NOTIFY_VALID).size(), 1u);
}

}  // namespace
