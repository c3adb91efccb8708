// The login screen under Wine: the program's start-up (uihost_run.exe)
// shows the pregame's login frame with the data set's forms and strings;
// each case logs a realm account in (net/realm/realmauth.h's scripted
// accounts) and follows what the screens do (uihost_login.h).
#include "ov/ui/testing/uihost_test.h"

#include "ov/ui/testing/uipicture.h"

namespace {

using namespace uihost;

class UiHostLogin : public UiHost {
 protected:
  static void SetUpTestSuite() {
    UiHost::SetUpTestSuite();
    RealmPortalRegister();
  }
  static void TearDownTestSuite() {
    RealmPortalUnregister();
    UiHost::TearDownTestSuite();
  }
  void SetUp() override {
    RealmAuthHoldReplies(false);
    RealmAuthReset();
    SetPreferences({{L"Windowed", 1}});
  }

  // Runs the case for the account; the password is "secret" unless given.
  static int Login(const char* name, const wchar_t* account, const char* password = "secret") {
    SetEnvironmentVariableA("OV_UIHOST_PASSWORD", password);
    const int code = Run(name, std::wstring(L"-windowed -email ") + account);
    SetEnvironmentVariableA("OV_UIHOST_PASSWORD", nullptr);
    return code;
  }

  static bool Has(const std::string& line) { return Count(s_log, "uihost: " + line) > 0; }

  // The authentication messages the realm received of an id.
  static std::vector<RealmAuthSeen> Seen(uint32_t id) {
    std::vector<RealmAuthSeen> out;
    for (const RealmAuthSeen& s : RealmAuthSeenList())
      if (s.id == id)
        out.push_back(s);
    return out;
  }
};

// The screen as it starts: the login dialog with the account of "-email",
// the message of the day's frame, nothing sent.
TEST_F(UiHostLogin, ScreenShowsTheAccountOfTheOption) {
  EXPECT_EQ(0, Run("login-screen", L"-windowed -email player@realm.example")) << s_log;
  EXPECT_TRUE(Has("login dialog shown")) << s_log;
  EXPECT_TRUE(Has("motd created")) << s_log;
  EXPECT_TRUE(Has("account player@realm.example")) << s_log;
  for (const char* fault : {"Failed to load form file", "no form", "Invalid text string file"})
    EXPECT_EQ(std::string::npos, s_log.find(fault)) << fault << "\n" << s_log;
  EXPECT_TRUE(Seen(56).empty());
}

// A plain login: the wait dialog, record 14 with result 0, and the pregame
// tells the game root the login is complete (11).
TEST_F(UiHostLogin, PlainLoginCompletes) {
  EXPECT_EQ(0, Login("login", L"player@realm.example")) << s_log;
  EXPECT_TRUE(Has("click login")) << s_log;
  EXPECT_TRUE(Has("record 14 0")) << s_log;
  EXPECT_TRUE(Has("game root notified 11")) << s_log;
  EXPECT_EQ(1u, Seen(56).size());
  EXPECT_EQ("player@realm.example", RealmAcctLastLogin());
  EXPECT_FALSE(Has("dialog MatrixCard open")) << s_log;
  EXPECT_FALSE(Has("case ended by its timer")) << s_log;
}

// The wait dialog shows after three seconds while the realm holds its
// replies; cancelling it ends the login with result 1 and the dialog is
// back.
TEST_F(UiHostLogin, CancelMidLogin) {
  RealmAuthHoldReplies(true);
  EXPECT_EQ(0, Login("login-cancel", L"player@realm.example")) << s_log;
  RealmAuthHoldReplies(false);
  EXPECT_TRUE(Has("net cancel shown")) << s_log;
  EXPECT_TRUE(Has("cancel the wait")) << s_log;
  EXPECT_TRUE(Has("record 14 1")) << s_log;
  EXPECT_FALSE(Has("game root notified 11")) << s_log;
}

// A refused password: record 14 with the portal's error 7 and the login
// dialog's error box; nothing reaches the authentication server.
TEST_F(UiHostLogin, RefusedPasswordShowsTheErrorBox) {
  EXPECT_EQ(0, Login("login", L"player@realm.example", "wrong")) << s_log;
  EXPECT_TRUE(Has("record 14 7")) << s_log;
  EXPECT_TRUE(Has("box 12 shown")) << s_log;
  EXPECT_TRUE(Seen(56).empty());
}

// Results the dialog treats on its own: 8 logs out first, 3039 is shown as
// 247 and 248 as it is; each in an error box.
TEST_F(UiHostLogin, ServerResultsShowTheirBoxes) {
  struct Case {
    const wchar_t* account;
    const char*    record;
  } cases[] = {
      {L"elsewhere@realm.example", "record 14 8"},
      {L"r3039@realm.example", "record 14 3039"},
      {L"r248@realm.example", "record 14 248"},
  };
  for (const Case& c : cases) {
    RealmAuthReset();
    EXPECT_EQ(0, Login("login", c.account)) << s_log;
    EXPECT_TRUE(Has(c.record)) << s_log;
    EXPECT_FALSE(Has("game root notified 11")) << s_log;
    EXPECT_TRUE(Has("box 12 shown") || Has("box 10 shown") || s_log.find("Error") != std::string::npos) << s_log;
  }
}

// An agreement newer than the accepted one: Accept sends its version
// (message 38 with 17, territory 0's) and the login completes; Decline logs
// out and shows the login dialog again.
TEST_F(UiHostLogin, EulaAcceptAndDecline) {
  EXPECT_EQ(0, Login("login-eula-accept", L"eula@realm.example")) << s_log;
  EXPECT_TRUE(Has("dialog Eula open")) << s_log;
  EXPECT_TRUE(Has("click accept")) << s_log;
  ASSERT_EQ(1u, Seen(38).size()) << s_log;
  EXPECT_EQ(17u, Seen(38)[0].a);
  EXPECT_TRUE(Has("game root notified 11")) << s_log;

  RealmAuthReset();
  EXPECT_EQ(0, Login("login-eula-decline", L"eula@realm.example")) << s_log;
  EXPECT_TRUE(Has("click decline")) << s_log;
  EXPECT_TRUE(Seen(38).empty());
  EXPECT_TRUE(Has("dialog Eula closed")) << s_log;
  EXPECT_FALSE(Has("game root notified 11")) << s_log;
}

// The matrix card: the keypad's digits make the answer the realm receives;
// accepted, the login completes; refused, its box shows; cells off the
// card refuse the challenge without a dialog.
TEST_F(UiHostLogin, MatrixCard) {
  EXPECT_EQ(0, Login("login-matrix", L"card@realm.example")) << s_log;
  EXPECT_TRUE(Has("dialog MatrixCard open")) << s_log;
  EXPECT_EQ(std::vector<std::string>{"123"}, RealmAcctMatrixAnswers()) << s_log;
  EXPECT_TRUE(Has("record 191 0")) << s_log;
  EXPECT_TRUE(Has("game root notified 11")) << s_log;

  RealmAuthReset();
  EXPECT_EQ(0, Login("login-matrix", L"refused@realm.example")) << s_log;
  EXPECT_TRUE(Has("record 191 61")) << s_log;
  EXPECT_TRUE(Has("box 7 shown")) << s_log;
  EXPECT_FALSE(Has("game root notified 11")) << s_log;

  RealmAuthReset();
  EXPECT_EQ(0, Login("login-matrix", L"badcells@realm.example")) << s_log;
  EXPECT_TRUE(Has("record 14 0")) << s_log;
  EXPECT_FALSE(Has("dialog MatrixCard open")) << s_log;
  EXPECT_TRUE(Has("box 7 shown")) << s_log;
  EXPECT_TRUE(RealmAcctMatrixAnswers().empty());
  EXPECT_FALSE(Has("game root notified 11")) << s_log;
}

// Two game accounts on the portal account: the choice lists them and
// choosing the first logs it in.
TEST_F(UiHostLogin, TwoPortalAccountsChooseOne) {
  EXPECT_EQ(0, Login("login-choose", L"twins@realm.example")) << s_log;
  EXPECT_TRUE(Has("record 14 245")) << s_log;
  EXPECT_TRUE(Has("dialog ChooseAccount open")) << s_log;
  EXPECT_TRUE(Has("click choose")) << s_log;
  EXPECT_TRUE(Has("game root notified 11")) << s_log;
  EXPECT_TRUE(Has("record account alpha@realm.example")) << s_log;
  EXPECT_EQ("twins@realm.example", RealmAcctLastLogin());
}

}  // namespace
