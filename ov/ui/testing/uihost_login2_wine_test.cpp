// The login screen under Wine, further cases (uihost_login2_run.cpp): the
// portal's secondary code, the e-mail validation's resend and change of
// address, the account's key map after the login, the hide-interface toggle
// and the support link, and the message of the day's links, languages and
// late file.
#include "ov/ui/testing/uihost_fixture.h"
#include "ov/ui/testing/uihost_art.h"

#include "base/services/url.h"
#include "net/realm/realm.h"
#include "net/realm/realmacctreq.h"

namespace {

using namespace uihost;

class UiHostLogin2 : public UiHostLogin {
 protected:
  // The local preferences as the program left them in the archive.
  static uint32_t StoredFlag(const wchar_t* name) {
    uint32_t value = 0xFFFFFFFF;
    WithArchive([&](HArchive archive) {
      HFile f = FileOpenIdStream(archive, 3, 0, FILE_OPEN_READ, nullptr);
      ASSERT_TRUE(f);
      uint32_t bytes = 0;
      const void* data = FileReadAll(f, &bytes);
      HProfile profile = ProfileCreate();
      if (data && ProfileAddBytes(profile, bytes, data))
        value = ProfileGetUnsigned(profile, L"Prefs", name, 0xFFFFFFFF);
      HandleClose(profile);
      FileFreeBuffer(f, data);
      FileClose(f);
    });
    return value;
  }

  // The address of the text language English, as the runs have it.
  static std::string BaseUrl(uint32_t id) {
    UrlSetLanguage(0);
    wchar_t url[256];
    UrlBuildBase(id, 256, url);
    return std::string(url, url + wcslen(url));
  }

  static size_t At(const std::string& line) { return s_log.find("uihost: " + line); }
};

// The portal asks for a secondary code twice (record 205 twice): the second
// request replaces the dialog; the code reaches the portal with the check
// box's state, and the login result closes the dialog without cancelling.
TEST_F(UiHostLogin2, SecondaryCodeAfterTwoRequests) {
  EXPECT_EQ(0, Login("login-secondary", L"second@realm.example")) << s_log;
  EXPECT_EQ(2u, Count(s_log, "uihost: record 205 4")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "Login: dialog 6 replaced")) << s_log;
  EXPECT_TRUE(Has("click secondary submit")) << s_log;
  EXPECT_EQ(std::vector<std::string>{"246810 1"}, RealmPortalSecondaryCodes()) << s_log;
  EXPECT_TRUE(Has("record 14 0")) << s_log;
  EXPECT_FALSE(Has("record 14 1")) << s_log;
  EXPECT_TRUE(Has("secondary dialog closed after the code")) << s_log;
  EXPECT_TRUE(Has("game root notified 11")) << s_log;
  EXPECT_EQ("second@realm.example", RealmAcctLastLogin());
  ExpectPicture("secondary");
  ExpectRunPictureArt("secondary", {{134710}});
}

// A refused code ends the login with its error box on the login dialog,
// shown again; Cancel cancels the portal login (result 1) and shows it too.
TEST_F(UiHostLogin2, SecondaryCodeRefusedOrCancelled) {
  EXPECT_EQ(0, Login("login-secondary-wrong", L"second@realm.example")) << s_log;
  EXPECT_EQ(std::vector<std::string>{"000000 1"}, RealmPortalSecondaryCodes()) << s_log;
  EXPECT_TRUE(Has("record 14 7")) << s_log;
  EXPECT_TRUE(Has("box 12 shown")) << s_log;
  EXPECT_TRUE(Has("secondary dialog closed after the code")) << s_log;
  EXPECT_TRUE(Has("login dialog shown after the code")) << s_log;
  EXPECT_FALSE(Has("game root notified 11")) << s_log;

  RealmAuthReset();
  EXPECT_EQ(0, Login("login-secondary-cancel", L"second@realm.example")) << s_log;
  EXPECT_TRUE(RealmPortalSecondaryCodes().empty());
  EXPECT_TRUE(Has("record 14 1")) << s_log;
  EXPECT_TRUE(Has("secondary dialog closed after the code")) << s_log;
  EXPECT_TRUE(Has("login dialog shown after the code")) << s_log;
  EXPECT_FALSE(Has("game root notified 11")) << s_log;
}

// The validation mail sent again (message 23, record 17): the validation
// dialog closes, the box says so, and its OK lets the login go on.
TEST_F(UiHostLogin2, ValidationMailSentAgain) {
  EXPECT_EQ(0, Login("login-resend", L"returned@realm.example")) << s_log;
  EXPECT_EQ(1u, Seen(23).size()) << s_log;
  EXPECT_TRUE(Has("record 17 0")) << s_log;
  const size_t open = At("dialog ValidationError open"), closed = At("dialog ValidationError closed"),
               box = At("box 6 shown"), ok = At("confirm mail sent"), done = At("game root notified 11");
  ASSERT_NE(std::string::npos, open) << s_log;
  EXPECT_LT(open, closed) << s_log;
  EXPECT_LT(closed, ok) << s_log;
  EXPECT_LT(box, ok) << s_log;
  EXPECT_LT(ok, done) << s_log;
  EXPECT_NE(std::string::npos, done) << s_log;
  ExpectPicture("validation");
  ExpectRunPictureArt("validation", {{134710}});
}

// A new address from the validation dialog: the change (message 5 with the
// new address, record 16) logs out, empties the login dialog and shows the
// box of the changed address beside the frame's own children.
TEST_F(UiHostLogin2, ChangeOfAddress) {
  EXPECT_EQ(0, Login("login-change", L"validate@realm.example")) << s_log;
  EXPECT_TRUE(Has("dialog Rename open")) << s_log;
  EXPECT_TRUE(Has("click change submit")) << s_log;
  EXPECT_EQ("5 moved@realm.example", RealmAcctLastAccountRequest()) << s_log;
  EXPECT_TRUE(Has("record 16 0")) << s_log;
  EXPECT_TRUE(Has("dialog Rename closed")) << s_log;
  EXPECT_TRUE(Has("box address shown")) << s_log;
  EXPECT_TRUE(Has("account after the change ")) << s_log;
  EXPECT_TRUE(Has("login dialog shown after the change")) << s_log;
  EXPECT_EQ(2u, Count(s_log, "uihost: bottom bar shown")) << s_log;
  EXPECT_FALSE(Has("game root notified 11")) << s_log;
  ExpectPicture("rename");
  ExpectRunPictureArt("rename", {{134710}});
}

// The choice of game account cancelled: the login dialog shows and takes
// input again; no game account logs in.
TEST_F(UiHostLogin2, ChoiceOfGameAccountCancelled) {
  EXPECT_EQ(0, Login("login-choose-cancel", L"twins@realm.example")) << s_log;
  EXPECT_TRUE(Has("record 14 245")) << s_log;
  EXPECT_TRUE(Has("click choose cancel")) << s_log;
  EXPECT_TRUE(Has("dialog ChooseAccount closed")) << s_log;
  EXPECT_TRUE(Has("login dialog shown after the choice")) << s_log;
  EXPECT_TRUE(Has("login page enabled after the choice")) << s_log;
  EXPECT_EQ(0u, Seen(56).size()) << s_log;
  EXPECT_FALSE(Has("game root notified 11")) << s_log;
}

// The account's key map comes with the login: F9 does nothing before it and
// takes the screenshot (command 174) after it.
TEST_F(UiHostLogin2, AccountKeyMapTakesTheScreenshot) {
  const std::filesystem::path folder = std::filesystem::path(OV_UIHOST_RUN).parent_path() / L"userdata";
  std::error_code error;
  std::filesystem::remove_all(folder / L"Screens", error);
  EXPECT_EQ(0, Login("login-keys", L"keys@realm.example")) << s_log;
  EXPECT_LT(At("press F9 before the login"), At("record 14 0")) << s_log;
  EXPECT_LT(At("game root notified 11"), At("press F9 after the login")) << s_log;
  EXPECT_TRUE(std::filesystem::exists(folder / L"Screens" / L"ov001.jpg")) << s_log;
  EXPECT_FALSE(std::filesystem::exists(folder / L"Screens" / L"ov002.jpg")) << s_log;
}

// "HideUi" keeps flag preference 20 ("AutoHideUi", stored locally) and
// starts checked with it; "UrlSupport" opens URL 13 through the shell once
// the player agreed.
TEST_F(UiHostLogin2, HideUiAndSupportLink) {
  EXPECT_EQ(0, Run("login-controls", L"-windowed")) << s_log;
  EXPECT_TRUE(Has("hide ui unchecked at the start")) << s_log;
  EXPECT_TRUE(Has("hide ui checked")) << s_log;
  EXPECT_EQ(1u, StoredFlag(L"AutoHideUi")) << s_log;
  EXPECT_EQ(std::vector<std::string>{BaseUrl(13)}, Lines(s_log, "uihost: open ")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: web link asked")) << s_log;

  EXPECT_EQ(0, Run("login-controls", L"-windowed")) << s_log;
  EXPECT_TRUE(Has("hide ui checked at the start")) << s_log;
  EXPECT_TRUE(Has("hide ui unchecked")) << s_log;
  EXPECT_EQ(0u, StoredFlag(L"AutoHideUi")) << s_log;
}

// The message of the day's body links: a web address goes to the shell once
// the player agreed; a "file:" address is refused and never asked about.
TEST_F(UiHostLogin2, MotdLinks) {
  const std::string file =
      "[News]\nheader = News\ntext = Read <a=1 text=\"http://news.realm.example/today\">the news</a>.\n"
      "[Danger]\nheader = Tools\ntext = Run <a=1 text=\"file:c:/windows/system32/calc.exe\">this</a>.\n";
  WithArchive([](HArchive archive) { FileDelete(archive, 10); });
  RealmAuthSetCachedContent(file.data(), (uint32_t)file.size());
  EXPECT_EQ(0, Run("login-motd-links", L"-windowed")) << s_log;
  EXPECT_TRUE(Has("click motd link 0")) << s_log;
  EXPECT_TRUE(Has("motd item 1 body shown")) << s_log;
  EXPECT_TRUE(Has("click motd link 1")) << s_log;
  EXPECT_EQ(std::vector<std::string>{"http://news.realm.example/today"}, Lines(s_log, "uihost: open ")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: web link asked")) << s_log;
  EXPECT_NE(std::string::npos, s_log.find("web link refused: \"file:c:/windows/system32/calc.exe\"")) << s_log;
}

// The message of the day by the text language, its file arriving while the
// screen shows (record 51): first the compiled-in announcements alone, then
// with the file's sections for the language.
TEST_F(UiHostLogin2, MotdPerLanguageRebuiltOnTheFile) {
  const std::string file =
      "[German]\nexact = LangGerman\nheader = Deutsch\n"
      "[English]\nexact = LangEnglish\nheader = English\n"
      "[Both]\npartial = LangFrench LangGerman\nheader = Europe\n";
  struct Case {
    uint32_t language;
    int      shown;  // of the file's sections
  } cases[] = {{0, 1}, {3, 2}};
  for (const Case& c : cases) {
    WithArchive([](HArchive archive) { FileDelete(archive, 10); });
    RealmAuthReset();
    RealmAuthSetCachedContent(file.data(), (uint32_t)file.size());
    SetPreferences({{L"Windowed", 1}, {L"Language", c.language}});
    // The server's file comes four seconds after the client asked for it.
    RealmAddFault(RealmFault{REALM_KIND_AUTH, REALM_TRIGGER_ID, 35, REALM_ACTION_DELAY, 4000});
    EXPECT_EQ(0, Run("login-motd-late", L"-windowed")) << s_log;
    RealmClearFaults();
    const std::vector<std::string> counts = Lines(s_log, "uihost: motd items ");
    ASSERT_GE(counts.size(), 2u) << s_log;
    const int before = atoi(counts.front().c_str()), after = atoi(counts.back().c_str());
    EXPECT_GE(before, 2) << s_log;
    EXPECT_EQ(before + c.shown, after) << "language " << c.language << "\n" << s_log;
    EXPECT_LT(At("motd items " + counts.front()), At("record 51 0")) << s_log;
    EXPECT_LT(At("record 51 0"), s_log.rfind("uihost: motd items " + counts.back())) << s_log;
  }
}

}  // namespace
