// The login screen on the real frame system and controls: the account and
// password control, the login dialog's checks and results, the login
// frame's follow-up dialogs (doubled) and the message of the day read from
// the archive, with the network client and error boxes doubled.
#include <cstring>
#include <string>
#include <vector>

#include "base/rtl/exe/file.h"
#include "base/rtl/exe/filemgr.h"
#include "base/rtl/log.h"
#include "base/services/url.h"
#include "engine/controls/ctltextml.h"
#include "engine/text/text.h"
#include "ov/const/const.h"
#include "ov/net/cli/gcsession.h"
#include "ov/pref/pref.h"
#include "ov/ui/account/account.h"
#include "ov/ui/account/loginrecord.h"
#include "ov/ui/account/motd.h"
#include "ov/ui/controls/uictltest.h"
#include "ov/ui/testing/login_doubles.h"
#include "ov/ui/ui.h"

namespace {

using LoginDoubles::S;

// Messages the UI sends towards the root; the host frame registers for both and turns them into
// Broadcasts entries.
constexpr uint32_t kMsgOpenUrl = 0x1000017B, kMsgOpenOptions = 0x1000016D;

// One notification as the login frame's parent saw it. The record is copied out of the sender's
// memory so that a test can compare it after the frame has moved on.
struct HostNote {
  int32_t              code;
  uint32_t             notifyId, value;
  std::vector<uint8_t> record;  // notification 6: the login record
};

// These collections are function statics and outlive a test, so SetUp empties them;
// LoginDoubles::Reset does not touch them, and tests that run several cases clear them by hand.
std::vector<HostNote>&    HostNotes() { static std::vector<HostNote> n; return n; }
std::vector<std::string>& Broadcasts() { static std::vector<std::string> b; return b; }
std::vector<std::wstring>& Logs() { static std::vector<std::wstring> l; return l; }
void Sink(int, const wchar_t* text) { Logs().push_back(text); }

// Plays the parent of the login frame: it keeps child notifications and the two broadcast messages
// and answers 0 to everything.
int HostProc(const FrameMsgHdr* hdr, void* data, void*) {
  if (hdr->msgId == FRAME_MSG_CHILD_NOTIFY) {
    const FrameNotifyRecord* n = static_cast<const FrameNotifyRecord*>(data);
    // Ids below FRAME_NOTIFY_EX are dropped, so the counts checked by the tests hold only the ids
    // from there upwards.
    if (n->notifyId < FRAME_NOTIFY_EX)
      return 0;
    HostNote note = {n->childCode, n->notifyId, n->value, {}};
    // Reads LOGIN_RECORD_BYTES from the pointer, so a sender of this id must supply a whole
    // record.
    if (n->notifyId == ACCOUNT_FRAME_NOTIFY_DONE && n->data) {
      const uint8_t* r = static_cast<const uint8_t*>(n->data);
      note.record.assign(r, r + LOGIN_RECORD_BYTES);
    }
    HostNotes().push_back(note);
  } else if (hdr->msgId == kMsgOpenUrl) {
    Broadcasts().push_back(std::string("url ") + static_cast<const char*>(data));
  } else if (hdr->msgId == kMsgOpenOptions) {
    Broadcasts().push_back("options");
  }
  return 0;
}

std::vector<uint32_t>& Highlights() { static std::vector<uint32_t> h; return h; }
// Sits above the account-name box and keeps the marks it is sent.
int HighlightSpy(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == CTL_EDIT_MSG_SET_HIGHLIGHTS && data) {
    // Each message replaces the previous marks, so after typing the vector describes the last
    // text. The message then goes on to the box itself.
    const CtlEditHighlights* h = static_cast<const CtlEditHighlights*>(data);
    Highlights().assign(h->kinds, h->kinds + h->count);
  }
  return FrameCallNextProc(hdr, data, result);
}

// Builds a zeroed login record with the result word and the name from byte 4 on, two bytes a
// character with the low one first: "te" becomes 74 00 65 00. The zero fill ends names shorter
// than 64 characters.
std::vector<uint8_t> Record(uint32_t result, const wchar_t* email = L"tester@orvanta.example") {
  std::vector<uint8_t> r(LOGIN_RECORD_BYTES, 0);
  LoginRecordSetWord(r.data(), LOGIN_RECORD_AT_RESULT, result);
  for (uint32_t i = 0; email[i] && i < 64; ++i) {
    r[4 + 2 * i]     = (uint8_t)email[i];
    r[4 + 2 * i + 1] = (uint8_t)(email[i] >> 8);
  }
  return r;
}

// Gives each test its own archive file, reset doubles and a host frame that records what the login
// frame reports. Tests type and click through the helpers, then feed in server answers with
// Deliver.
class LoginTest : public UiCtlEventFixture {
 protected:
  void SetUp() override {
    // Removes a file that an interrupted run may have left, so no old message of the day is read.
    FileDeletePath(kArchive, nullptr);
    archive = ArchiveFileOpen(kArchive, FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    ASSERT_TRUE(archive);
    // The message of the day is read from the default archive by file id, so the archive is in
    // place before the UI is set up.
    FileSetDefaultArchive(archive);
    UiCtlEventFixture::SetUp();
    UrlSetLanguage(0);
    LoginDoubles::Reset();
    HostNotes().clear();
    Broadcasts().clear();
    Logs().clear();
    LogSinkRegister(Sink);
    // The host lies between the fixture's parent and the login frame, because the frame reports to
    // its parent.
    host = FrameCreate(parent, FRAME_STYLE_FILL_PARENT, 0, HostProc, 0, nullptr);
    FrameRegisterMessage(host, kMsgOpenUrl);
    FrameRegisterMessage(host, kMsgOpenOptions);
  }
  void TearDown() override {
    // The UI goes first, while the default archive is still open; then the archive is detached,
    // closed and deleted, in that order.
    UiCtlEventFixture::TearDown();
    LogSinkUnregister(Sink);
    FileSetDefaultArchive(nullptr);
    FileClose(archive);
    FileDeletePath(kArchive, nullptr);
  }

  FrameId LoginFrame() {
    FrameId frame = FrameCreate(host, FRAME_STYLE_FILL_PARENT, 0, AccountLoginFrame, 0, nullptr);
    Run(2);
    return frame;
  }
  // Dialogs are children of the login frame at a base code plus their number; the result is 0 when
  // that dialog is not open.
  static FrameId Dialog(FrameId frame, uint32_t dialog) {
    return FrameGetChild(frame, (int32_t)(ACCOUNT_DLG_CHILD_BASE + dialog));
  }
  // The name and password boxes sit several levels down: the dialog's pages view, its child 0, and
  // there the frame of page 0.
  static FrameId Control(FrameId dialog) {
    FrameId pages = FrameGetChild(FrameGetChild(dialog, ACCOUNT_LOGIN_PAGES), 0);
    return CtlPageGetPageFrame(pages, 0);
  }
  // Sets the text and then sends the change notification by hand, so the page reacts as it does to
  // typing.
  static void Type(FrameId control, int32_t box, const wchar_t* text) {
    FrameSendMessage(FrameGetChild(control, box), CTL_EDIT_MSG_SET_TEXT, const_cast<wchar_t*>(text), nullptr);
    FrameNotify(FrameGetChild(control, box), CTL_EDIT_NOTIFY_CHANGED, 0, nullptr);
  }
  // Sends the notification in the child's name without looking at its enabled state, so it also
  // reaches a disabled button's parent. The assertion for a missing child leaves only this helper,
  // not the test.
  static void Click(FrameId frame, int32_t code, uint32_t id = 6, uint32_t value = 0, void* data = nullptr) {
    FrameId child = FrameGetChild(frame, code);
    ASSERT_TRUE(child) << code;
    FrameNotify(child, id, value, data);
  }
  // Hands bytes to the frame system as a network event; frames registered for the code receive
  // them. An empty vector makes an event of 0 bytes.
  static void Deliver(uint32_t code, const std::vector<uint8_t>& bytes) {
    FrameOnAppEvent(code, 0, (uint32_t)bytes.size(), bytes.data());
  }
  static void DeliverWord(uint32_t code, uint32_t word) {
    std::vector<uint8_t> bytes(4);
    LoginRecordSetWord(bytes.data(), 0, word);
    Deliver(code, bytes);
  }
  // Types a name and password into the login page and clicks "BtnLogin".
  static void LogIn(FrameId frame, const wchar_t* name, const wchar_t* password) {
    FrameId dialog = Dialog(frame, DLG_LOGIN);
    Type(Control(dialog), ACCOUNT_CTL_EDIT_ACCOUNT, name);
    Type(Control(dialog), ACCOUNT_CTL_EDIT_PASSWORD, password);
    Click(dialog, ACCOUNT_LOGIN_BTN_LOGIN);
  }
  // Counts log lines that contain the text, not its occurrences within a line.
  static size_t Logged(const wchar_t* part) {
    size_t n = 0;
    for (const std::wstring& line : Logs())
      n += line.find(part) != std::wstring::npos;
    return n;
  }
  // Starts zeroed, so a dialog that does not answer yields empty strings.
  static LoginData Data(FrameId dialog) {
    LoginData data = {};
    FrameSendMessage(dialog, ACCOUNT_LOGIN_MSG_GET_DATA, &data, nullptr);
    return data;
  }
  // The latest dialog opened under the name, or null. The pointer leads into the doubles' own
  // list, so it is read before the next Reset.
  static const LoginDoubles::Dialog* Opened(const char* name) {
    const LoginDoubles::Dialog* last = nullptr;
    for (const LoginDoubles::Dialog& d : S().dialogs)
      if (d.name == name)
        last = &d;
    return last;
  }
  // Closed dialogs still count, which is how a replaced dialog shows up as 2.
  static size_t OpenCount(const char* name) {
    size_t n = 0;
    for (const LoginDoubles::Dialog& d : S().dialogs)
      n += d.name == name;
    return n;
  }

  static constexpr const wchar_t* kArchive = L"login_test.dat";
  HArchive archive = nullptr;
  FrameId  host    = 0;
};

// ---------------------------------------------------------------------------
// Account and password control

TEST_F(LoginTest, PageHandsOutTheFullNameAndReportsCompleteness) {
  struct Case {
    uint32_t       language;
    uint32_t       loginTerritory;  // 3: none chosen
    const wchar_t *typed, *password, *full;
    uint32_t       complete;
  };
  // Without a chosen territory the language decides the suffix: language 1 adds the Korean one. A
  // chosen territory decides it in the rows that set one. An at sign, a backslash or an empty name
  // keeps the suffix off. Completeness needs both a name and a password, so the fourth row gives
  // 0.
  const Case cases[] = {
      {0, 3, L"tester", L"secret", L"tester", 1},
      {1, 3, L"tester", L"secret", L"tester@korea.orvanta.example", 1},
      {1, 3, L"a@b.example", L"secret", L"a@b.example", 1},
      {0, 2, L"tester", L"", L"tester@partner-cn.orvanta.example", 0},
      {8, 1, L"tester", L"x", L"tester@partner-kr.orvanta.example", 1},
      {0, 3, L"dom\\user", L"", L"dom\\user", 1},
      {0, 3, L"", L"secret", L"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.language << " " << c.loginTerritory);
    S().textLanguage = c.language;
    FrameId frame    = LoginFrame();
    FrameId dialog   = Dialog(frame, DLG_LOGIN);
    FrameId control  = Control(dialog);
    ASSERT_TRUE(control);
    // For 3 no message is sent, because the page refuses that number; it keeps what the language
    // gave it.
    if (c.loginTerritory < 3)
      FrameSendMessage(control, ACT_LOGIN_MSG_SET_TERRITORY, (void*)(uintptr_t)c.loginTerritory, nullptr);
    HostNotes().clear();
    Type(control, ACCOUNT_CTL_EDIT_ACCOUNT, c.typed);
    Type(control, ACCOUNT_CTL_EDIT_PASSWORD, c.password);
    LoginData data = Data(dialog);
    EXPECT_STREQ(c.full, data.account);
    EXPECT_STREQ(c.password, data.password);
    // Neither 0 nor 1, so a query that goes unanswered fails the comparison.
    uint32_t complete = 9;
    FrameSendMessage(control, ACT_LOGIN_MSG_IS_COMPLETE, nullptr, &complete);
    EXPECT_EQ(c.complete, complete);
    // "BtnLogin" follows the page's completeness.
    EXPECT_EQ(c.complete != 0, FrameIsEnabled(FrameGetChild(dialog, ACCOUNT_LOGIN_BTN_LOGIN)));
    // The suffix label shows the territory the full name carries.
    FrameId label = FrameGetChild(FrameGetChild(control, ACCOUNT_CTL_EDIT_ACCOUNT), ACCOUNT_NAME_SUFFIX);
    // A longer full name means a suffix was added: "tester" has 6 characters and becomes 28 with
    // the Korean one, so a label must exist. Equal lengths must leave none.
    EXPECT_EQ(wcslen(c.full) > wcslen(c.typed), label != 0);
    // The next row needs a frame built under its own language.
    FrameDestroy(frame);
  }
}

TEST_F(LoginTest, PageClearsRemembersAndRefusesBadTerritories) {
  FrameId frame   = LoginFrame();
  FrameId dialog  = Dialog(frame, DLG_LOGIN);
  FrameId control = Control(dialog);
  Type(control, ACCOUNT_CTL_EDIT_ACCOUNT, L"tester@orvanta.example");
  Type(control, ACCOUNT_CTL_EDIT_PASSWORD, L"secret");
  // Clearing the password leaves the account name; only the second message, which clears
  // everything, empties both.
  FrameSendMessage(dialog, ACCOUNT_LOGIN_MSG_CLEAR_PASSWORD, nullptr, nullptr);
  EXPECT_STREQ(L"tester@orvanta.example", Data(dialog).account);
  EXPECT_STREQ(L"", Data(dialog).password);
  FrameSendMessage(dialog, ACCOUNT_LOGIN_MSG_CLEAR_ALL, nullptr, nullptr);
  EXPECT_STREQ(L"", Data(dialog).account);

  // Preference flag 45 follows the box at once, without a login. The defaults test below sets the
  // same flag to choose between a remembered and an empty name.
  Click(control, ACCOUNT_CTL_BTN_REMEMBER, CTL_BTN_NOTIFY_CHECKED);
  EXPECT_EQ(1u, PrefGetFlag(45));
  Click(control, ACCOUNT_CTL_BTN_REMEMBER, CTL_BTN_NOTIFY_UNCHECKED);
  EXPECT_EQ(0u, PrefGetFlag(45));

  // 3 is the first number past the accepted 0 to 2; the refusal is checked through the log.
  FrameSendMessage(control, ACT_LOGIN_MSG_SET_TERRITORY, (void*)(uintptr_t)3, nullptr);
  EXPECT_EQ(1u, Logged(L"territory 3 refused"));

  // Characters an account name may not hold are marked as typed.
  FrameSubclass(FrameGetChild(control, ACCOUNT_CTL_EDIT_ACCOUNT), HighlightSpy, 0);
  // Eight characters, with marks expected at index 2 for the number sign and index 7 for the
  // accented letter. The semicolon and the backslash are allowed.
  Type(control, ACCOUNT_CTL_EDIT_ACCOUNT, L"Ab#c;d\\\u00E9");
  EXPECT_EQ((std::vector<uint32_t>{0, 0, 1, 0, 0, 0, 0, 1}), Highlights());
}

// ---------------------------------------------------------------------------
// Login dialog

TEST_F(LoginTest, DialogTakesItsDefaultsFromPreferencesAndOptions) {
  struct Case {
    uint32_t       remember;
    const wchar_t *stored, *option, *expected;
  };
  // A name given as an option wins in both states of the flag; the stored name is used only when
  // the flag is 1 and no option is given.
  const Case cases[] = {
      {0, L"kept@orvanta.example", L"", L""},
      {0, L"kept@orvanta.example", L"given@orvanta.example", L"given@orvanta.example"},
      {1, L"kept@orvanta.example", L"", L"kept@orvanta.example"},
      {1, L"kept@orvanta.example", L"given@orvanta.example", L"given@orvanta.example"},
  };
  for (const Case& c : cases) {
    // All three sources are set before the frame is created, since the dialog fills its name box
    // while it is built.
    PrefSetFlag(45, c.remember);
    S().prefStrings[PREF_STRING_EMAIL] = c.stored;
    S().optionEmail                    = c.option;
    FrameId frame                      = LoginFrame();
    EXPECT_STREQ(c.expected, Data(Dialog(frame, DLG_LOGIN)).account) << c.remember << " " << c.option;
    FrameDestroy(frame);
  }
}

TEST_F(LoginTest, TerritoryListFollowsLanguageServerAndInstallation) {
  // The row is the expected selection of the territory list; shown holds for the list and for its
  // label, which have to appear and vanish together.
  struct Case {
    uint32_t language, authStatus, authTerritory;
    int32_t  install;
    int32_t  row;
    bool     shown;
  };
  const Case cases[] = {
      {7, 0, 6, 0, 1, true},           // language 7 wants territory 5 even when the server is in 6
      {0, GC_PENDING, 0, 0, 0, false}, // no server territory yet: territory 7
      {0, 0, 6, 5, 2, true},
      {0, 0, 2, 6, 0, true},
  };
  for (const Case& c : cases) {
    S().textLanguage     = c.language;
    S().authStatus       = c.authStatus;
    S().authTerritory    = c.authTerritory;
    S().installTerritory = c.install;
    FrameId frame  = LoginFrame();
    FrameId dialog = Dialog(frame, DLG_LOGIN);
    FrameId drop   = FrameGetChild(dialog, ACCOUNT_LOGIN_DRP_TERRITORY);
    EXPECT_EQ(c.row, CtlDropListGetSelection(drop)) << c.language << " " << c.authTerritory;
    EXPECT_EQ(c.shown, FrameIsShown(drop));
    EXPECT_EQ(c.shown, FrameIsShown(FrameGetChild(dialog, ACCOUNT_LOGIN_TXT_TERRITORY)));
    FrameDestroy(frame);
  }
}

TEST_F(LoginTest, BadNamesNeverReachTheNetwork) {
  FrameId frame  = LoginFrame();
  FrameId dialog = Dialog(frame, DLG_LOGIN);
  // The percent sign is not allowed. The error text is expected to name the account in lower case
  // with a number sign in its place.
  LogIn(frame, L"Te%st", L"secret");
  // The name is refused before the network client is called.
  EXPECT_TRUE(LoginDoubles::Calls("login").empty());
  ASSERT_EQ(1u, S().boxes.size());
  EXPECT_EQ(ACCOUNT_LOGIN_ERROR, S().boxes[0].code);
  // The expectation is encoded from the same text id and parameter, so it does not depend on the
  // wording in the text table.
  EXPECT_EQ(std::wstring(TextEncodeF(1276, TEXT_PARAM_STR1, L"te#st", 0)), S().boxes[0].coded);
  EXPECT_FALSE(FrameIsEnabled(dialog));
  // Dismissing the text re-enables the dialog with the password cleared.
  Click(dialog, ACCOUNT_LOGIN_ERROR);
  EXPECT_TRUE(FrameIsEnabled(dialog));
  EXPECT_STREQ(L"", Data(dialog).password);
  // A backslash stands for the at sign.
  LogIn(frame, L"dom\\user", L"secret");
  // One call in total, so the refused attempt made none. The name goes out with its backslash as
  // typed.
  ASSERT_EQ(1u, LoginDoubles::Calls("login").size());
  EXPECT_EQ(L"dom\\user", LoginDoubles::Calls("login")[0].text);
}

TEST_F(LoginTest, SuccessfulLoginCompletesWithTheRecordItself) {
  // With the remember flag on, a successful login has to store the name, which is checked further
  // down.
  PrefSetFlag(45, 1);
  S().optionCharacter = L"Hero";
  FrameId frame       = LoginFrame();
  FrameId dialog      = Dialog(frame, DLG_LOGIN);
  LogIn(frame, L"tester@orvanta.example", L"secret");
  ASSERT_EQ(1u, LoginDoubles::Calls("login").size());
  // A copy of the recorded call, checked for name, password and the character given as an option.
  const LoginDoubles::Call login = LoginDoubles::Calls("login")[0];
  EXPECT_EQ(L"tester@orvanta.example", login.text);
  EXPECT_EQ(L"secret", login.text2);
  EXPECT_EQ(L"Hero", login.text3);
  EXPECT_EQ(1u, LoginDoubles::Calls("friends").size());
  // The box for cancelling the wait is there while the login is under way and must be gone once
  // the record arrives.
  EXPECT_TRUE(FrameGetChild(dialog, ACCOUNT_LOGIN_NET_CANCEL));
  // The player cancels the wait: transactions of kind 1.
  Click(dialog, ACCOUNT_LOGIN_NET_CANCEL, 7);
  ASSERT_EQ(1u, LoginDoubles::Calls("cancel").size());
  EXPECT_EQ(1u, LoginDoubles::Calls("cancel")[0].value);

  std::vector<uint8_t> record = Record(0, L"player@orvanta.example");
  // A value in a field that no other line here checks; the comparison of whole records below fails
  // if the frame passes on anything but the record it received.
  LoginRecordSetWord(record.data(), 220, 0x12345678);
  Deliver(ACCOUNT_APP_LOGIN, record);
  EXPECT_FALSE(FrameGetChild(dialog, ACCOUNT_LOGIN_NET_CANCEL));
  // The stored name is the one in the server's record, not the typed one: player, not tester.
  EXPECT_EQ(L"player@orvanta.example", S().prefStrings[PREF_STRING_EMAIL]);
  EXPECT_EQ(L"", S().prefStrings[PREF_STRING_SECURITY_CHARACTER_NAME]);
  ASSERT_EQ(1u, HostNotes().size());
  EXPECT_EQ(ACCOUNT_FRAME_NOTIFY_DONE, HostNotes()[0].notifyId);
  EXPECT_EQ(record, HostNotes()[0].record);
  // After completion the whole frame is disabled, so the player cannot start another login from
  // it.
  EXPECT_FALSE(FrameIsEnabled(frame));
  // The dialog no longer listens: a second record changes nothing.
  Deliver(ACCOUNT_APP_LOGIN, Record(0));
  // Still 1 after a second good record, so the host is told once.
  EXPECT_EQ(1u, HostNotes().size());
}

TEST_F(LoginTest, FailedLoginsShowTheirErrors) {
  struct Case {
    uint32_t bytes, result;
    int32_t  box;       // -1: none
    uint32_t shown;     // result code in the box
    uint32_t logouts;
    bool     enabled;
  };
  // Result 1 shows nothing and leaves the dialog usable. 8 also logs out. 3039 is shown as 247 in
  // a box of its own, with the dialog still enabled. The last row carries result 0 but is cut to
  // 100 bytes, and its length alone makes it a failure.
  const Case cases[] = {
      {304, 1, -1, 0, 0, true},
      {304, 8, ACCOUNT_LOGIN_ERROR, 8, 1, false},
      {304, 3039, 10, 247, 0, true},
      {304, 248, ACCOUNT_LOGIN_ERROR, 248, 0, false},
      {304, 245, ACCOUNT_LOGIN_ERROR, 245, 0, false},  // one game account: an error like any other
      {100, 0, ACCOUNT_LOGIN_ERROR, GC_LOGIN_UNEXPECTED, 0, false},  // short record: a failed login
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    // Boxes and logouts are counted for each row, so the doubles start afresh every time.
    LoginDoubles::Reset();
    S().gameAccounts = 1;
    FrameId frame    = LoginFrame();
    FrameId dialog   = Dialog(frame, DLG_LOGIN);
    LogIn(frame, L"tester@orvanta.example", L"secret");
    std::vector<uint8_t> record = Record(c.result);
    record.resize(c.bytes);
    Deliver(ACCOUNT_APP_LOGIN, record);
    if (c.box < 0) {
      EXPECT_TRUE(S().boxes.empty());
    } else {
      ASSERT_EQ(1u, S().boxes.size());
      EXPECT_EQ(c.box, S().boxes[0].code);
      EXPECT_EQ(14u, S().boxes[0].kind);
      EXPECT_EQ(c.shown, S().boxes[0].result);
    }
    EXPECT_EQ(c.logouts, LoginDoubles::Calls("logout").size());
    EXPECT_EQ(c.enabled, FrameIsEnabled(dialog));
    EXPECT_TRUE(HostNotes().empty());
    FrameDestroy(frame);
  }
  // The log is kept by this file and not by the doubles, so it spans all rows; only the 100-byte
  // record may have been refused.
  EXPECT_EQ(1u, Logged(L"result of 100 bytes refused"));
}

TEST_F(LoginTest, SeveralPortalAccountsAreChosenAmong) {
  // More than one account is what turns this result into a choice; the test above uses 1 and gets
  // plain error boxes.
  S().gameAccounts = 2;
  FrameId frame    = LoginFrame();
  LogIn(frame, L"tester@orvanta.example", L"secret");
  Deliver(ACCOUNT_APP_LOGIN, Record(GC_LOGIN_TOO_MANY_ACCOUNTS));
  EXPECT_TRUE(S().boxes.empty());
  ASSERT_TRUE(Dialog(frame, DLG_CHOOSE_ACCOUNT));
  // The login dialog is hidden, not destroyed, since it comes back for the chosen account's
  // result.
  EXPECT_FALSE(FrameIsShown(Dialog(frame, DLG_LOGIN)));
  wchar_t name[] = L"second";
  // Id 6 with a name as data is what the real chooser sends for a choice.
  Click(frame, (int32_t)(ACCOUNT_DLG_CHILD_BASE + DLG_CHOOSE_ACCOUNT), 6, 0, name);
  ASSERT_EQ(1u, LoginDoubles::Calls("choose").size());
  EXPECT_EQ(L"second", LoginDoubles::Calls("choose")[0].text);
  EXPECT_FALSE(Dialog(frame, DLG_CHOOSE_ACCOUNT));
  EXPECT_TRUE(FrameIsShown(Dialog(frame, DLG_LOGIN)));
  // The chosen account's result completes the login.
  Deliver(ACCOUNT_APP_LOGIN, Record(0, L"second"));
  // The login completes from the second record without the name or password being entered again.
  ASSERT_EQ(1u, HostNotes().size());
  EXPECT_EQ(ACCOUNT_FRAME_NOTIFY_DONE, HostNotes()[0].notifyId);
}

// ---------------------------------------------------------------------------
// Login frame: follow-up dialogs

TEST_F(LoginTest, FollowUpsRunInOrderAndCompleteTheLogin) {
  // The version must not be 0, because the record below carries version - 1, which would wrap to a
  // huge unsigned number.
  const ConstEula* eula = ConstEulaFind(0);
  ASSERT_TRUE(eula && eula->version);
  // Matches the 0 given to ConstEulaFind, so the frame looks up the same agreement.
  S().homeTerritory = 0;
  FrameId frame     = LoginFrame();
  LogIn(frame, L"tester@orvanta.example", L"secret");
  // The mail status arrives before the login record, so the frame has to keep it until the record
  // starts the follow-ups.
  DeliverWord(ACCOUNT_APP_MAIL_STATUS, NET_MAIL_VALIDATION_RETURNED);
  std::vector<uint8_t> record = Record(0);
  // One version behind, which makes the frame ask for the agreement again.
  LoginRecordSetWord(record.data(), LOGIN_RECORD_AT_EULA, eula->version - 1);
  LoginRecordSetWord(record.data(), LOGIN_RECORD_AT_MATRIX, 1);
  // Includes both ends of the card: 0 is the first cell and 80 the last, as the refusal of 81 in a
  // later test shows.
  const uint32_t cells[3] = {0, 9, 80};
  for (uint32_t i = 0; i < 3; ++i)
    LoginRecordSetWord(record.data(), LOGIN_RECORD_AT_CELLS + 4 * i, cells[i]);
  Deliver(ACCOUNT_APP_LOGIN, record);

  // E-mail validation first, with the record and the status.
  const LoginDoubles::Dialog* validation = Opened("validation");
  ASSERT_TRUE(validation);
  // The parameter is an address and not a copy, so it is read while the validation dialog is still
  // open.
  const LoginNotify* notify = reinterpret_cast<const LoginNotify*>(validation->param);
  EXPECT_EQ(NET_MAIL_VALIDATION_RETURNED, notify->mailStatus);
  EXPECT_EQ(0, memcmp(notify->record, record.data(), LOGIN_RECORD_BYTES));
  EXPECT_FALSE(FrameIsShown(Dialog(frame, DLG_LOGIN)));
  // 8 goes on with the login; the validation test uses 9 to send the mail again and 6 to change
  // the address.
  Click(frame, (int32_t)(ACCOUNT_DLG_CHILD_BASE + DLG_VALIDATION_ERROR), 8);
  EXPECT_FALSE(Dialog(frame, DLG_VALIDATION_ERROR));

  // The agreement: accepting sends its version.
  const LoginDoubles::Dialog* agreement = Opened("eula");
  ASSERT_TRUE(agreement);
  EXPECT_EQ(0u, agreement->param);
  Click(frame, (int32_t)(ACCOUNT_DLG_CHILD_BASE + DLG_EULA), 6, eula->version);
  ASSERT_EQ(1u, LoginDoubles::Calls("eula").size());
  // Only the low eight bits of the version are sent: a version of 258 would go out as 2.
  EXPECT_EQ(eula->version & 0xFF, LoginDoubles::Calls("eula")[0].value);

  // The matrix card: its cells, the answer, a result only while it waits.
  const LoginDoubles::Dialog* matrix = Opened("matrix");
  ASSERT_TRUE(matrix);
  const uint32_t* shown = reinterpret_cast<const uint32_t*>(matrix->param);
  EXPECT_EQ(std::vector<uint32_t>(cells, cells + 3), std::vector<uint32_t>(shown, shown + 3));
  DeliverWord(ACCOUNT_APP_MATRIX_RESULT, 0);  // late: no answer was sent
  EXPECT_TRUE(HostNotes().empty());
  wchar_t answer[] = L"123";
  Click(frame, (int32_t)(ACCOUNT_DLG_CHILD_BASE + DLG_MATRIX_CARD), 7, 0, answer);
  ASSERT_EQ(1u, LoginDoubles::Calls("matrix").size());
  EXPECT_EQ(L"123", LoginDoubles::Calls("matrix")[0].text);
  // Disabled while the answer is on its way, so a second one cannot be sent; result 0 then closes
  // the dialog and completes the login.
  EXPECT_FALSE(FrameIsEnabled(Dialog(frame, DLG_MATRIX_CARD)));
  DeliverWord(ACCOUNT_APP_MATRIX_RESULT, 0);
  EXPECT_FALSE(Dialog(frame, DLG_MATRIX_CARD));
  ASSERT_EQ(1u, HostNotes().size());
  EXPECT_EQ(ACCOUNT_FRAME_NOTIFY_DONE, HostNotes()[0].notifyId);
  // The record that reaches the host is still the first one, unchanged by the three dialogs in
  // between.
  EXPECT_EQ(record, HostNotes()[0].record);
  EXPECT_TRUE(LoginDoubles::Calls("logout").empty());
}

TEST_F(LoginTest, ValidationResendsOrChangesTheAddress) {
  const int32_t validation = (int32_t)(ACCOUNT_DLG_CHILD_BASE + DLG_VALIDATION_ERROR);
  const int32_t rename     = (int32_t)(ACCOUNT_DLG_CHILD_BASE + DLG_RENAME);
  // The mail was sent again: a box naming the account; dismissing it goes on.
  FrameId frame = LoginFrame();
  LogIn(frame, L"tester@orvanta.example", L"secret");
  DeliverWord(ACCOUNT_APP_MAIL_STATUS, NET_MAIL_VALIDATION_REJECTED);
  Deliver(ACCOUNT_APP_LOGIN, Record(0, L"player@orvanta.example"));
  Click(frame, validation, 9);
  EXPECT_FALSE(Dialog(frame, DLG_VALIDATION_ERROR));
  ASSERT_EQ(1u, S().boxes.size());
  EXPECT_EQ(ACCOUNT_FRAME_BOX_MAIL_SENT, S().boxes[0].code);
  EXPECT_EQ(std::wstring(TextEncodeF(338, TEXT_PARAM_STR1, L"player@orvanta.example", 0)), S().boxes[0].coded);
  // Completion waits for the box to be dismissed; the resend alone does not finish the login.
  EXPECT_TRUE(HostNotes().empty());
  Click(frame, ACCOUNT_FRAME_BOX_MAIL_SENT);
  ASSERT_EQ(1u, HostNotes().size());
  FrameDestroy(frame);

  // The address changed: logged out, the page cleared, both addresses shown.
  LoginDoubles::Reset();
  // Reset leaves the host's notes alone, and the first half has added one.
  HostNotes().clear();
  frame = LoginFrame();
  // A box replaces the frame's child of its code: none of the frame's own.
  for (int32_t box : {ACCOUNT_FRAME_BOX_ADDRESS, ACCOUNT_FRAME_BOX_MAIL_SENT, ACCOUNT_FRAME_BOX_REFUSED})
    EXPECT_FALSE(FrameGetChild(frame, box)) << box;
  LogIn(frame, L"tester@orvanta.example", L"secret");
  DeliverWord(ACCOUNT_APP_MAIL_STATUS, NET_MAIL_VALIDATION_RETURNED);
  Deliver(ACCOUNT_APP_LOGIN, Record(0));
  Click(frame, validation, 6);
  ASSERT_TRUE(Dialog(frame, DLG_RENAME));
  // The old address starts at byte 4 and the new one at 4 + 64 * 2 = 132. Only low bytes are
  // written; the zero fill supplies the high bytes and the terminators.
  std::vector<uint8_t> change(GC_CHANGE_EMAIL_BYTES, 0);
  const wchar_t *before = L"old@orvanta.example", *after = L"new@orvanta.example";
  for (uint32_t i = 0; before[i]; ++i)
    change[4 + 2 * i] = (uint8_t)before[i];
  for (uint32_t i = 0; after[i]; ++i)
    change[132 + 2 * i] = (uint8_t)after[i];
  Click(frame, rename, 6, 0, change.data());
  EXPECT_FALSE(Dialog(frame, DLG_RENAME));
  // A changed address ends the current login: one logout, an empty name box and the login dialog
  // back on screen, with no completion reported.
  EXPECT_EQ(1u, LoginDoubles::Calls("logout").size());
  EXPECT_STREQ(L"", Data(Dialog(frame, DLG_LOGIN)).account);
  EXPECT_TRUE(FrameIsShown(Dialog(frame, DLG_LOGIN)));
  ASSERT_EQ(1u, S().boxes.size());
  EXPECT_EQ(ACCOUNT_FRAME_BOX_ADDRESS, S().boxes[0].code);
  EXPECT_EQ(std::wstring(TextEncodeF(315, TEXT_PARAM_STR1, before, TEXT_PARAM_STR1 + 1, after, 0)),
            S().boxes[0].coded);
  EXPECT_TRUE(HostNotes().empty());
}

TEST_F(LoginTest, AgreementStepIsSkippedWhenCurrentUnknownOrOffTheTable) {
  const ConstEula* eula = ConstEulaFind(0);
  ASSERT_TRUE(eula);
  // Home 0 has an agreement, but the record carries its current version. The other three cover a
  // negative number, 7 and one far too large, for which no agreement may open either.
  const int32_t homes[] = {0, -1, 7, 99};
  for (int32_t home : homes) {
    SCOPED_TRACE(home);
    LoginDoubles::Reset();
    HostNotes().clear();
    S().homeTerritory = home;
    FrameId frame     = LoginFrame();
    LogIn(frame, L"tester@orvanta.example", L"secret");
    std::vector<uint8_t> record = Record(0);
    LoginRecordSetWord(record.data(), LOGIN_RECORD_AT_EULA, eula->version);
    Deliver(ACCOUNT_APP_LOGIN, record);
    EXPECT_FALSE(Opened("eula"));
    // With nothing to ask, the record completes the login at once.
    EXPECT_EQ(1u, HostNotes().size());
    FrameDestroy(frame);
  }
}

TEST_F(LoginTest, RefusedAnswersAndBadChallengesEndTheLogin) {
  // A refused answer: the box, then its dismissal logs out.
  FrameId frame = LoginFrame();
  LogIn(frame, L"tester@orvanta.example", L"secret");
  std::vector<uint8_t> record = Record(0);
  LoginRecordSetWord(record.data(), LOGIN_RECORD_AT_MATRIX, 1);
  Deliver(ACCOUNT_APP_LOGIN, record);
  ASSERT_TRUE(Dialog(frame, DLG_MATRIX_CARD));
  wchar_t answer[] = L"999";
  Click(frame, (int32_t)(ACCOUNT_DLG_CHILD_BASE + DLG_MATRIX_CARD), 7, 0, answer);
  // A non-zero result is a refusal: the box shows the code and the card dialog is enabled again
  // beneath it.
  DeliverWord(ACCOUNT_APP_MATRIX_RESULT, 3043);
  ASSERT_EQ(1u, S().boxes.size());
  EXPECT_EQ(ACCOUNT_FRAME_BOX_REFUSED, S().boxes[0].code);
  EXPECT_EQ(191u, S().boxes[0].kind);
  EXPECT_EQ(3043u, S().boxes[0].result);
  EXPECT_TRUE(FrameIsEnabled(Dialog(frame, DLG_MATRIX_CARD)));
  Click(frame, ACCOUNT_FRAME_BOX_REFUSED);
  EXPECT_FALSE(Dialog(frame, DLG_MATRIX_CARD));
  // The logout comes from dismissing the box, and the card dialog closes with it.
  EXPECT_EQ(1u, LoginDoubles::Calls("logout").size());
  EXPECT_TRUE(FrameIsShown(Dialog(frame, DLG_LOGIN)));
  EXPECT_TRUE(HostNotes().empty());
  FrameDestroy(frame);

  // Cells off the card: no dialog, a logout and an error.
  const uint32_t bad[] = {81, 0xFFFFFFFFu};
  // 81 is the first number past the last cell. 0xFFFFFFFF would be -1 if read as signed, so a
  // signed comparison with the upper end alone would let it through.
  for (uint32_t cell : bad) {
    LoginDoubles::Reset();
    frame = LoginFrame();
    LogIn(frame, L"tester@orvanta.example", L"secret");
    // Reuses the record from above, in which the card is still requested; only the second cell is
    // bad, so one wrong cell is enough.
    LoginRecordSetWord(record.data(), LOGIN_RECORD_AT_CELLS + 4, cell);
    Deliver(ACCOUNT_APP_LOGIN, record);
    EXPECT_FALSE(Opened("matrix")) << cell;
    EXPECT_EQ(1u, LoginDoubles::Calls("logout").size());
    ASSERT_EQ(1u, S().boxes.size());
    EXPECT_TRUE(FrameIsShown(Dialog(frame, DLG_LOGIN)));
    Click(frame, S().boxes[0].code);
    // Still 1: the logout took place when the record was refused, and dismissing the box must not
    // add another.
    EXPECT_EQ(1u, LoginDoubles::Calls("logout").size());
    EXPECT_TRUE(HostNotes().empty());
    FrameDestroy(frame);
  }
}

TEST_F(LoginTest, RepeatedPortalRequestsReplaceTheirDialog) {
  FrameId frame = LoginFrame();
  LogIn(frame, L"tester@orvanta.example", L"secret");
  DeliverWord(ACCOUNT_APP_SECONDARY_AUTH, 4);
  DeliverWord(ACCOUNT_APP_SECONDARY_AUTH, 5);
  // Two were opened but only the second is still a child of the frame, with the newer parameter 5.
  EXPECT_EQ(2u, OpenCount("secondary"));
  EXPECT_EQ(5u, Opened("secondary")->param);
  EXPECT_EQ(Opened("secondary")->frame, Dialog(frame, DLG_SECONDARY_AUTH));
  // A login result closes it silently; only its own cancel cancels.
  Deliver(ACCOUNT_APP_LOGIN, Record(0));
  EXPECT_FALSE(Dialog(frame, DLG_SECONDARY_AUTH));
  EXPECT_TRUE(LoginDoubles::Calls("cancel").empty());
  EXPECT_EQ(1u, HostNotes().size());
  FrameDestroy(frame);

  // A refused code: the dialog ends with the failed result, and the login
  // dialog shows again with its error box instead of staying hidden.
  LoginDoubles::Reset();
  HostNotes().clear();
  frame = LoginFrame();
  LogIn(frame, L"tester@orvanta.example", L"secret");
  DeliverWord(ACCOUNT_APP_SECONDARY_AUTH, 4);
  EXPECT_FALSE(FrameIsShown(Dialog(frame, DLG_LOGIN)));
  // The doubled dialog does not react to the record, so the test sends the finishing notification
  // itself, with the same result 7.
  Deliver(ACCOUNT_APP_LOGIN, Record(7));
  Click(frame, (int32_t)(ACCOUNT_DLG_CHILD_BASE + DLG_SECONDARY_AUTH), SECONDARY_AUTH_NOTIFY_FINISHED, 7);
  EXPECT_FALSE(Dialog(frame, DLG_SECONDARY_AUTH));
  EXPECT_TRUE(FrameIsShown(Dialog(frame, DLG_LOGIN)));
  EXPECT_TRUE(FrameGetChild(Dialog(frame, DLG_LOGIN), ACCOUNT_LOGIN_ERROR));
  EXPECT_TRUE(LoginDoubles::Calls("cancel").empty());
  EXPECT_TRUE(HostNotes().empty());
  FrameDestroy(frame);

  // Its end by a successful result leaves the follow-ups hidden as they are.
  LoginDoubles::Reset();
  frame = LoginFrame();
  LogIn(frame, L"tester@orvanta.example", L"secret");
  DeliverWord(ACCOUNT_APP_SECONDARY_AUTH, 4);
  Click(frame, (int32_t)(ACCOUNT_DLG_CHILD_BASE + DLG_SECONDARY_AUTH), SECONDARY_AUTH_NOTIFY_FINISHED, 0);
  EXPECT_FALSE(Dialog(frame, DLG_SECONDARY_AUTH));
  // With result 0 the login dialog must not flash up again, in contrast to the refused code above.
  EXPECT_FALSE(FrameIsShown(Dialog(frame, DLG_LOGIN)));
}

TEST_F(LoginTest, FrameButtonsAndTheRatingNotice) {
  S().userCountry = 1;  // the locale's calling code 82
  // While the server's territory is pending, the rating notice can only come from the user's
  // country.
  S().authStatus  = GC_PENDING;
  FrameId frame   = LoginFrame();
  EXPECT_TRUE(FrameGetChild(frame, ACCOUNT_FRAME_RATING));
  EXPECT_TRUE(FrameGetChild(frame, ACCOUNT_FRAME_RATING_TEXT));
  // The server's territory replaces the locale's.
  DeliverWord(ACCOUNT_APP_AUTH_TERRITORY, 0);
  EXPECT_FALSE(FrameGetChild(frame, ACCOUNT_FRAME_RATING));
  DeliverWord(ACCOUNT_APP_AUTH_TERRITORY, 1);
  FrameId rating = FrameGetChild(frame, ACCOUNT_FRAME_RATING);
  EXPECT_TRUE(rating);
  DeliverWord(ACCOUNT_APP_AUTH_TERRITORY, 1);
  // The same territory told twice must leave the existing notice alone; an equal frame id shows
  // that it was not rebuilt.
  EXPECT_EQ(rating, FrameGetChild(frame, ACCOUNT_FRAME_RATING));

  Click(frame, ACCOUNT_FRAME_HIDE_UI, CTL_BTN_NOTIFY_CHECKED);
  EXPECT_EQ(1u, PrefGetFlag(20));
  Click(frame, ACCOUNT_FRAME_OPTIONS);
  EXPECT_EQ(std::vector<std::string>{"options"}, Broadcasts());
  // "BtnForgot" and "UrlSupport" open their web pages through the root.
  Broadcasts().clear();
  Click(Dialog(frame, DLG_LOGIN), ACCOUNT_LOGIN_BTN_FORGOT);
  Click(FrameGetChild(Dialog(frame, DLG_LOGIN), ACCOUNT_LOGIN_URL_SUPPORT), 0, CTL_TEXTBTN_NOTIFY_CLICK);
  // Built in click order, the forgotten password page first and support second. Narrowing each
  // character by a cast is enough for addresses in plain ASCII.
  std::vector<std::string> expected;
  for (uint32_t url : {11u, 13u}) {
    wchar_t base[256];
    UrlBuildBase(url, 256, base);
    std::string address = "url ";
    for (const wchar_t* c = base; *c; ++c)
      address += (char)*c;
    expected.push_back(address);
  }
  EXPECT_EQ(expected, Broadcasts());
  // The network diagnostics write their report into the user's data folder.
  Click(Dialog(frame, DLG_LOGIN), ACCOUNT_LOGIN_BTN_NETDIAG);
  // No functions are installed yet, so the click only leaves a log line.
  EXPECT_EQ(1u, Logged(L"network diagnostics not available"));
  // Static, because a lambda turned into a plain function pointer cannot capture a local.
  static std::wstring s_report;
  AccountSetNetDiag([]() -> const wchar_t* { return L"NetworkDiag.log"; },
                    [](const wchar_t* path) { s_report = path; });
  Click(Dialog(frame, DLG_LOGIN), ACCOUNT_LOGIN_BTN_NETDIAG);
  // The functions are set globally, so they are taken out before the checks and do not reach later
  // tests.
  AccountSetNetDiag(nullptr, nullptr);
  EXPECT_EQ(L"C:\\Users\\P\\Orvanta\\NetworkDiag.log", s_report);
  ASSERT_EQ(2u, LoginDoubles::Calls("sound").size());
  EXPECT_EQ(100u, LoginDoubles::Calls("sound")[0].value);
  Click(Dialog(frame, DLG_LOGIN), ACCOUNT_LOGIN_BTN_CREATE);
  ASSERT_EQ(1u, HostNotes().size());
  EXPECT_EQ(ACCOUNT_FRAME_NOTIFY_CREATE, HostNotes()[0].notifyId);
  EXPECT_EQ(1u, HostNotes()[0].value);
}

TEST_F(LoginTest, ForwardedPasswordLogsInWithTheTypedName) {
  // The option fills the name box when the frame is created, and that name is the one used; the
  // name forwarded below is not.
  S().optionEmail = L"given@orvanta.example";
  FrameId frame   = LoginFrame();
  AccountLoginFrameForward(frame, L"ignored", L"secret", L"Hero");
  ASSERT_EQ(1u, LoginDoubles::Calls("login").size());
  EXPECT_EQ(L"given@orvanta.example", LoginDoubles::Calls("login")[0].text);
  EXPECT_EQ(L"secret", LoginDoubles::Calls("login")[0].text2);
}

TEST_F(LoginTest, LogoFollowsTheTextAndUserLanguages) {
  struct Case {
    uint32_t text, user, art;
    float    height, offset;
  };
  // The last two columns are the logo's height and its shift from the bottom edge. In the first
  // row, 600 - 128 - 18 = 454 is the top and 582 the bottom; in the last, 370 to 626 reaches past
  // the frame.
  const Case cases[] = {
      {0, 0, 134737, 128, -18}, {6, 7, 164309, 256, 0}, {7, 6, 164309, 256, 0}, {0, 7, 199311, 256, 26},
  };
  for (const Case& c : cases) {
    S().textLanguage = c.text;
    S().userLanguage = c.user;
    FrameId frame    = LoginFrame();
    // A fixed 800 by 600 frame puts the centre at 400, so the logo of 512 runs from 144 to 656.
    FrameSetRectOrigin(frame, FramePoint{0, 0}, FramePoint{800, 600});
    FrameInvalidate(frame);
    Step();
    std::vector<UiDrawn> drawn = UiDrawing(frame, 5);
    ASSERT_EQ(1u, drawn.size()) << c.text << " " << c.user;
    EXPECT_EQ(c.art, drawn[0].art);
    // Within a pixel: the drawing snaps to pixel centres.
    EXPECT_NEAR(400 - 256, drawn[0].rect.x0, 1);
    EXPECT_NEAR(400 + 256, drawn[0].rect.x1, 1);
    EXPECT_NEAR(600 - c.height + c.offset, drawn[0].rect.y0, 1);
    EXPECT_NEAR(600 + c.offset, drawn[0].rect.y1, 1);
    FrameDestroy(frame);
  }
}

TEST_F(LoginTest, ReauthenticationKeepsTheAccountAndShowsItsErrors) {
  // The dialog takes the name from the session, so its name box is filled and disabled and there
  // is nothing to remember.
  S().email     = L"player@orvanta.example";
  FrameId auth  = FrameCreate(host, 0, 1, AccountAuthDialog, 0, nullptr);
  FrameId pages = FrameGetChild(FrameGetChild(auth, 1), 0);
  FrameId page  = CtlPageGetPageFrame(pages, 0);
  ASSERT_TRUE(page);
  EXPECT_FALSE(FrameIsEnabled(FrameGetChild(page, ACCOUNT_CTL_EDIT_ACCOUNT)));
  EXPECT_FALSE(FrameGetChild(page, ACCOUNT_CTL_BTN_REMEMBER));
  Type(page, ACCOUNT_CTL_EDIT_PASSWORD, L"secret");
  Click(auth, 2);
  ASSERT_EQ(1u, LoginDoubles::Calls("login").size());
  EXPECT_EQ(L"player@orvanta.example", LoginDoubles::Calls("login")[0].text);
  EXPECT_EQ(L"(null)", LoginDoubles::Calls("login")[0].text3);
  EXPECT_FALSE(FrameIsEnabled(auth));
  struct Case {
    uint32_t result;
    int32_t  box;
    uint32_t shown;
  };
  // 11 and 3039 have boxes of their own and the rest share box 7; 3039 is again shown as 247.
  const Case cases[] = {{11, 5, 11}, {3039, 6, 247}, {8, 7, 8}, {248, 7, 248}};
  for (const Case& c : cases) {
    // Only the boxes are cleared, so the logouts add up over the four rows, and exactly one is
    // expected after the loop.
    S().boxes.clear();
    Click(auth, 2);
    Deliver(ACCOUNT_APP_LOGIN, Record(c.result));
    ASSERT_EQ(1u, S().boxes.size()) << c.result;
    EXPECT_EQ(c.box, S().boxes[0].code);
    EXPECT_EQ(c.shown, S().boxes[0].result);
    // Dismissing the box is what enables the dialog for the next attempt.
    Click(auth, c.box);
    EXPECT_TRUE(FrameIsEnabled(auth));
  }
  EXPECT_EQ(1u, LoginDoubles::Calls("logout").size());
  Click(auth, 2);
  Deliver(ACCOUNT_APP_LOGIN, Record(0));
  Click(auth, 3);
  std::vector<uint32_t> ids;
  for (const HostNote& n : HostNotes())
    ids.push_back(n.notifyId);
  // In order: 6 for the successful login, then 7 for the cancel button.
  EXPECT_EQ((std::vector<uint32_t>{6, 7}), ids);
}

// ---------------------------------------------------------------------------
// Message of the day

void WriteMotd(const std::string& text) {
  // Writes by id into the default archive, so a later call replaces what the frame reads next. The
  // file is closed before any frame or event asks for it.
  HFile file = FileOpenId(MOTD_FILE_ID, FILE_OPEN_WRITE, nullptr);
  ASSERT_TRUE(file);
  ASSERT_TRUE(FileWriteAll(file, text.data(), (uint32_t)text.size()));
  FileClose(file);
}

// Reads the header texts in list order. Items have consecutive codes from 0, so the first missing
// one ends the loop; without a list the result is empty.
std::vector<std::wstring> Headers(FrameId frame) {
  std::vector<std::wstring> headers;
  FrameId motd = FrameGetChild(frame, ACCOUNT_FRAME_MOTD);
  FrameId list = 0;
  FrameSendMessage(FrameGetChild(motd, MOTD_CHILD_LIST), CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
  for (int32_t i = 0; list && FrameGetChild(list, i); ++i) {
    CArray<wchar_t> coded;
    FrameSendMessage(FrameGetChild(FrameGetChild(list, i), MOTD_ITEM_HEADER), CTL_TEXTML_MSG_GET_CODED_TEXT,
                     nullptr, &coded);
    headers.push_back(coded.Count() ? coded.Ptr() : L"");
  }
  return headers;
}

// Headers are compared in coded form, so the expected text goes through the same encoding with the
// literal as its parameter.
std::wstring LiteralOf(const wchar_t* text) { return TextEncodeF(8, TEXT_PARAM_STR1, text, 0); }

TEST_F(LoginTest, MessageOfTheDayFiltersByTerritoryAndLanguageAndRebuilds) {
  // Both conditions of "One" have to hold, while either language is enough for "Two"; a section
  // without conditions is shown to everybody. "Bad" names an unknown territory and "ChatFilter" is
  // no announcement, so neither may appear among the headers.
  WriteMotd(
      "[One]\r\nexact=LocEurope LangGerman\r\nheader=Europe German\r\ntext=a\r\n"
      "[Two]\r\npartial=LangFrench LangGerman\r\nheader=French or German\r\ntext=b\r\n"
      "[Bad]\r\nexact=LocMars\r\nheader=Never\r\ntext=c\r\n"
      "[ChatFilter]\r\nheader=Filter\r\n"
      "[All]\r\nheader=Everybody\r\ntext=<a=\"file:c:/x.exe\">x</a>\r\n");
  // Territory 2 and language 3 satisfy the European and German conditions of the first section.
  S().authTerritory = 2;
  S().textLanguage  = 3;
  FrameId frame     = LoginFrame();
  std::vector<std::wstring> headers = Headers(frame);
  ASSERT_GE(headers.size(), 3u);
  EXPECT_EQ(LiteralOf(L"Europe German"), headers[0]);
  EXPECT_EQ(LiteralOf(L"French or German"), headers[1]);
  EXPECT_EQ(LiteralOf(L"Everybody"), headers[2]);
  EXPECT_EQ(1u, Logged(L"LocMars"));

  // Another territory, told by record 10; a new file, told by record 51.
  S().authTerritory = 0;
  DeliverWord(ACCOUNT_APP_AUTH_TERRITORY, 0);
  headers = Headers(frame);
  ASSERT_GE(headers.size(), 2u);
  // "One" has dropped out because the territory no longer matches, so the language-only section
  // moves up to the first place.
  EXPECT_EQ(LiteralOf(L"French or German"), headers[0]);
  WriteMotd("[New]\r\nheader=Fresh\r\n");
  // The event carries no data; it only tells the frame to read the file again.
  Deliver(ACCOUNT_APP_MOTD_FILE, {});
  headers = Headers(frame);
  ASSERT_GE(headers.size(), 1u);
  EXPECT_EQ(LiteralOf(L"Fresh"), headers[0]);

  // While the server's territory is pending the list stays as it was.
  S().authStatus = GC_PENDING;
  WriteMotd("[Later]\r\nheader=Later\r\n");
  Deliver(ACCOUNT_APP_MOTD_FILE, {});
  EXPECT_EQ(LiteralOf(L"Fresh"), Headers(frame)[0]);
}

// Control characters of the file (a tab) reach the texts cleaned.
TEST_F(LoginTest, MessageOfTheDayTextsAreCleaned) {
  // The tab has to come out as a space, so "Tab\there" is expected as "Tab here".
  WriteMotd("[Tab]\r\nheader=Tab\there\r\ntext=a\tb\r\n");
  FrameId frame = LoginFrame();
  std::vector<std::wstring> headers = Headers(frame);
  ASSERT_GE(headers.size(), 1u);
  EXPECT_EQ(LiteralOf(L"Tab here"), headers[0]);
}

TEST_F(LoginTest, AnnouncementsExpandAndClose) {
  WriteMotd("[A]\r\nheader=First\r\ntext=x\r\n[B]\r\nheader=Second\r\ntext=y\r\n");
  FrameId frame = LoginFrame();
  FrameId motd  = FrameGetChild(frame, ACCOUNT_FRAME_MOTD);
  FrameId list  = 0;
  FrameSendMessage(FrameGetChild(motd, MOTD_CHILD_LIST), CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
  FrameId first = FrameGetChild(list, 0), second = FrameGetChild(list, 1);
  ASSERT_TRUE(first && second);
  // The first announcement starts open and the second closed, and building them plays no sound.
  EXPECT_TRUE(FrameIsShown(FrameGetChild(first, MOTD_ITEM_BODY)));
  EXPECT_FALSE(FrameIsShown(FrameGetChild(second, MOTD_ITEM_BODY)));
  EXPECT_TRUE(LoginDoubles::Calls("play").empty());
  // The expand button's own click: it checks itself and reports that, then
  // the click; the item opens once and the button shows it.
  auto press = [](FrameId item) {
    FrameId button = FrameGetChild(item, MOTD_ITEM_BUTTON);
    // Runs the button's own click handling instead of faking a notification as the Click helper
    // does, because the check state is part of what is tested.
    FrameSendMessage(button, CTL_BTN_MSG_CLICK, nullptr, nullptr);
    // A value the button cannot report, so an unanswered query stands out.
    uint32_t checked = 2;
    FrameSendMessage(button, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
    return checked;
  };
  // The returned value is the check state after the press: 1 for the item that opened and, further
  // down, 0 for the one that closed.
  EXPECT_EQ(1u, press(second));
  EXPECT_TRUE(FrameIsShown(FrameGetChild(second, MOTD_ITEM_BODY)));
  EXPECT_EQ(1u, LoginDoubles::Calls("play").size());
  // Measured while the first item is still open; after the press its height has to be smaller.
  FramePoint closed = Measure(first);
  EXPECT_EQ(0u, press(first));
  EXPECT_FALSE(FrameIsShown(FrameGetChild(first, MOTD_ITEM_BODY)));
  EXPECT_GT(closed.y, Measure(first).y);

}

TEST_F(LoginTest, BodyLinksReachTheRootOnlyAsWebAddresses) {
  // What an item does with a clicked body link: its target, else its text,
  // through the UI's URL opener, which hands web addresses to the root.
  EXPECT_FALSE(MotdOpenLink(L"file:c:/x.exe", L"https://news.orvanta.example"));
  // A refused target does not fall back to the link's text, although that text is a web address
  // here.
  EXPECT_TRUE(Broadcasts().empty());
  // Only a missing target makes the text count as the address.
  EXPECT_TRUE(MotdOpenLink(nullptr, L"https://news.orvanta.example"));
  EXPECT_TRUE(MotdOpenLink(L"http://wiki.orvanta.example/a", L"text"));
  EXPECT_EQ((std::vector<std::string>{"url https://news.orvanta.example", "url http://wiki.orvanta.example/a"}),
            Broadcasts());
}

}  // namespace
