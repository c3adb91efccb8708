// The login screen under Wine: the program's start-up (uihost_run.exe)
// shows the pregame's login frame with the data set's forms and strings;
// each case logs a realm account in (net/realm/realmauth.h's scripted
// accounts) and follows what the screens do (uihost_login.h).
#include "ov/ui/testing/uihost_fixture.h"
#include "ov/ui/testing/uihost_art.h"

namespace {

using namespace uihost;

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
  ExpectPicture("login");
  ExpectRunPictureArt("login", {{134710}});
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
    const char*    box;
  } cases[] = {
      {L"elsewhere@realm.example", "record 14 8", "box 12 shown"},
      {L"r3039@realm.example", "record 14 3039", "box 10 shown"},
      {L"r248@realm.example", "record 14 248", "box 12 shown"},
  };
  for (const Case& c : cases) {
    RealmAuthReset();
    EXPECT_EQ(0, Login("login", c.account)) << s_log;
    EXPECT_TRUE(Has(c.record)) << s_log;
    EXPECT_TRUE(Has(c.box)) << c.record << "\n" << s_log;
    EXPECT_FALSE(Has("game root notified 11")) << s_log;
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
  ExpectPicture("eula");
  ExpectRunPictureArt("eula", {{134710}});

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

// The follow-ups in their order: the e-mail validation (continued), the
// agreement (accepted), the matrix card (answered), then the login is
// complete.
TEST_F(UiHostLogin, FollowUpsInOrder) {
  EXPECT_EQ(0, Login("login-validate", L"validate@realm.example")) << s_log;
  const size_t validation = s_log.find("uihost: dialog ValidationError open"),
               eula = s_log.find("uihost: dialog Eula open"), matrix = s_log.find("uihost: dialog MatrixCard open"),
               done = s_log.find("uihost: game root notified 11");
  ASSERT_NE(std::string::npos, validation) << s_log;
  EXPECT_LT(validation, eula) << s_log;
  EXPECT_LT(eula, matrix) << s_log;
  EXPECT_NE(std::string::npos, matrix) << s_log;
  EXPECT_LT(matrix, done) << s_log;
  EXPECT_NE(std::string::npos, done) << s_log;
  ASSERT_EQ(1u, Seen(38).size()) << s_log;
  EXPECT_EQ(std::vector<std::string>{"123"}, RealmAcctMatrixAnswers());
}

// The message of the day by the server's territory (the hello's value) and
// the text language (English): the file's sections for them after the
// compiled-in announcements, which are the same in each run.
TEST_F(UiHostLogin, MessageOfTheDayPerTerritory) {
  const std::string file =
      "[chatfilter]\nheader = never\n"
      "[America1]\npartial = LocAmerica\nheader = one\ntext = first\n"
      "[America2]\npartial = LocAmerica LocKorea\nheader = two\n"
      "[Europe]\npartial = LocEurope\nheader = three\n"
      "[German]\nexact = LangGerman\nheader = four\n"
      "[English]\nexact = LangEnglish\nheader = five\n";
  struct Case {
    uint32_t territory;
    int      shown;  // of the file's sections
  } cases[] = {{0, 3}, {2, 2}, {1, 2}};
  int compiledIn = -1;
  for (const Case& c : cases) {
    // A cached copy would be kept: each run starts without one.
    WithArchive([](HArchive archive) { FileDelete(archive, 10); });
    RealmAuthSetCachedContent(file.data(), (uint32_t)file.size());
    RealmAuthSetHelloValue(c.territory);
    EXPECT_EQ(0, Run("login-motd", L"-windowed")) << s_log;
    const std::vector<std::string> counts = Lines(s_log, "uihost: motd items ");
    ASSERT_FALSE(counts.empty()) << s_log;
    const int items = atoi(counts.back().c_str());
    if (compiledIn < 0)
      compiledIn = items - c.shown;
    EXPECT_GE(compiledIn, 2);
    EXPECT_EQ(compiledIn + c.shown, items) << "territory " << c.territory << "\n" << s_log;
  }
}

// Two game accounts on the portal account: the choice lists them and
// choosing the one selected first logs it in.
TEST_F(UiHostLogin, TwoPortalAccountsChooseOne) {
  EXPECT_EQ(0, Login("login-choose", L"twins@realm.example")) << s_log;
  EXPECT_TRUE(Has("record 14 245")) << s_log;
  EXPECT_TRUE(Has("dialog ChooseAccount open")) << s_log;
  EXPECT_TRUE(Has("click choose")) << s_log;
  EXPECT_TRUE(Has("game root notified 11")) << s_log;
  EXPECT_TRUE(Has("record account alpha@realm.example") || Has("record account beta@realm.example")) << s_log;
  EXPECT_EQ("twins@realm.example", RealmAcctLastLogin());
}

}  // namespace
