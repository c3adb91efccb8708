// uihost's account cases (uihost_account_run.cpp) against the realm in this
// process: account management's password reset, menu and buttons, the data
// pages of the e-mail and password changes with the realm's answers, the
// concise skill text offer's preferences and the re-authentication panel.
#include "ov/ui/testing/uihost_fixture.h"

#include "base/services/url.h"
#include "net/realm/realmacctreq.h"
#include "ov/ui/testing/uipicture.h"

namespace {

using namespace uihost;

// What the case's subject told its host frame, in order; with `only`, just
// those notifications.
std::vector<std::string> Notes(const std::string& log, std::initializer_list<const char*> only = {}) {
  std::vector<std::string> out;
  for (const std::string& n : Lines(log, "uihost: notify 1 ")) {
    bool wanted = only.size() == 0;
    for (const char* o : only)
      wanted |= n == o;
    if (wanted)
      out.push_back(n);
  }
  return out;
}

bool Has(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

std::string Url17() {
  wchar_t url[256];
  UrlBuildBase(17, 256, url);
  return std::string(url, url + wcslen(url));
}

// Log-ins the realm has taken (message 56).
size_t Logins() {
  size_t n = 0;
  for (const RealmAuthSeen& seen : RealmAuthSeenList())
    n += seen.id == 56;
  return n;
}

class UiHostAccount : public UiHost {
 protected:
  static int RunCase(const char* name) {
    SetPreferences({{L"Windowed", 1}});
    const int code = Run(name, L"-windowed");
    EXPECT_EQ(1u, Count(s_log, "uihost: case done")) << name << "\n" << s_log;
    EXPECT_EQ(0u, Count(s_log, "uihost: case gave up")) << name << "\n" << s_log;
    EXPECT_EQ(0u, Count(s_log, "uihost: case ended by its timer")) << name << "\n" << s_log;
    return code;
  }
};

// Result 0: the reset button waits for a valid address, the realm gets the
// address, the result's message shows and its OK closes the wizard, which
// tells its parent (6). The page as shown: the screenshot (JPEG) matches
// the frame read back after it within tolerance, and the page's panel is
// drawn (mostly not the black of the screen behind it).
TEST_F(UiHostAccount, PasswordResetSendsTheAddress) {
  const std::filesystem::path folder = std::filesystem::path(OV_UIHOST_RUN).parent_path();
  std::error_code error;
  std::filesystem::remove_all(folder / L"userdata" / L"Screens", error);
  std::filesystem::remove(folder / L"readback.raw", error);
  EXPECT_EQ(0, RunCase("account-reset")) << s_log;

  uint32_t w = 0, h = 0, rw = 0, rh = 0;
  const std::vector<uint32_t> shot =
      UiTestPicturePixels((folder / L"userdata" / L"Screens" / L"ov001.jpg").wstring(), &w, &h);
  const std::vector<uint32_t> frame = ReadBack(folder / L"readback.raw", &rw, &rh);
  ASSERT_FALSE(shot.empty()) << s_log;
  ASSERT_EQ(rw * rh, frame.size()) << s_log;
  ASSERT_EQ(rw, w);
  ASSERT_EQ(rh, h);
  int x0, y0, x1, y1;
  ASSERT_EQ(4, sscanf(Field("rect page ").c_str(), "%d %d %d %d", &x0, &y0, &x1, &y1)) << s_log;
  ASSERT_TRUE(x0 >= 0 && x1 <= (int)w && y0 >= 0 && y1 <= (int)h && x1 - x0 > 100 && y1 - y0 > 100) << s_log;
  // Frame rectangles run up from the bottom; pictures' rows down from the top.
  std::vector<uint32_t> shotPage, framePage;
  for (int y = (int)h - y1; y < (int)h - y0; ++y)
    for (int x = x0; x < x1; ++x) {
      shotPage.push_back(shot[(size_t)y * w + x]);
      framePage.push_back(frame[(size_t)y * w + x]);
    }
  int worst;
  double mean;
  Compare(shot, frame, &worst, &mean);
  EXPECT_LT(mean, 2.0);
  // Single pixels ring by up to about 160 beside the art's black and white
  // corner marks; over 4 x 4 squares what differs is the picture's content.
  uint32_t bx = 0, by = 0;
  EXPECT_LT(WorstBlockDifference(shot, frame, w, h, 4, &bx, &by), 48)
      << "at " << bx << ", " << by << " (from the top left); single pixels up to " << worst;
  Compare(shotPage, framePage, &worst, &mean);
  EXPECT_LT(mean, 4.0);
  size_t drawn = 0;
  for (uint32_t p : framePage)
    drawn += (p & 0xFFFFFF) != 0;
  EXPECT_GT(drawn, framePage.size() / 2) << Field("rect page ");

  EXPECT_EQ((std::vector<std::string>{"disabled", "disabled", "enabled", "disabled"}),
            Lines(s_log, "uihost: reset button "))
      << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: click reset: disabled")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: click reset")) << s_log;
  EXPECT_EQ("24 me@realm.example", RealmAcctLastAccountRequest()) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: message shown")) << s_log;
  EXPECT_TRUE(Has(Notes(s_log), "6")) << s_log;
  EXPECT_EQ(0u, Lines(s_log, "uihost: open ").size()) << s_log;
}

// Result 84: the account is reset on the web page, link 17, which the root
// asks about and the shell seam receives; no message.
TEST_F(UiHostAccount, PasswordResetOnTheWebPage) {
  EXPECT_EQ(0, RunCase("account-reset-web")) << s_log;
  EXPECT_EQ("24 web@realm.example", RealmAcctLastAccountRequest()) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: web link asked")) << s_log;
  EXPECT_EQ((std::vector<std::string>{Url17()}), Lines(s_log, "uihost: open ")) << s_log;
  EXPECT_EQ(0u, Count(s_log, "uihost: message shown")) << s_log;
  EXPECT_FALSE(Has(Notes(s_log), "6")) << s_log;
}

// The plain account type's menu: Next waits for a choice, then sends it to
// the account web page (link 17); Back is not offered at the first state;
// Cancel (the store's wizard button) closes the wizard.
TEST_F(UiHostAccount, ManagementMenuNextBackCancel) {
  EXPECT_EQ(0, RunCase("account-menu")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"disabled", "enabled"}), Lines(s_log, "uihost: next button ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"enabled", "enabled"}), Lines(s_log, "uihost: menu password ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"none", "none"}), Lines(s_log, "uihost: reset page ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{": disabled", ""}), Lines(s_log, "uihost: click next")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"none", "none"}), Lines(s_log, "uihost: back button ")) << s_log;
  EXPECT_EQ((std::vector<std::string>{": none"}), Lines(s_log, "uihost: click back")) << s_log;
  EXPECT_EQ(1u, Count(s_log, "uihost: click cancel")) << s_log;
  EXPECT_EQ((std::vector<std::string>{Url17()}), Lines(s_log, "uihost: open ")) << s_log;
  EXPECT_TRUE(Has(Notes(s_log), "6")) << s_log;
}

// The data pages check their entries as they change (6 valid, 7 not): the
// repeated address in exact case, a 6-character password refused, the
// repeat equal to the new one. What they hand over reaches the realm and its
// result (0) comes back as the change's record.
TEST_F(UiHostAccount, EmailAndPasswordChangeThroughTheDataPages) {
  EXPECT_EQ(0, RunCase("account-email")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"7", "7", "7", "7", "6"}), Notes(s_log, {"6", "7"})) << s_log;
  EXPECT_EQ("5 new@realm.example", RealmAcctLastAccountRequest()) << s_log;
  EXPECT_EQ("0", Field("result ")) << s_log;

  EXPECT_EQ(0, RunCase("account-password")) << s_log;
  EXPECT_EQ((std::vector<std::string>{"7", "7", "7", "7", "7", "6"}), Notes(s_log, {"6", "7"})) << s_log;
  EXPECT_EQ("25 ", RealmAcctLastAccountRequest()) << s_log;
  EXPECT_EQ("0", Field("result ")) << s_log;
}

// Either answer of the concise skill text offer sets preference 50 to it,
// clears the pending offer (37) and closes the offer.
TEST_F(UiHostAccount, ConciseOfferSetsItsPreferences) {
  struct Case {
    const char* name;
    const char* flags;
    const char* note;
  } cases[] = {{"account-offer-concise", "1 0", "6"}, {"account-offer-full", "0 0", "7"}};
  for (const Case& c : cases) {
    EXPECT_EQ(0, RunCase(c.name)) << s_log;
    EXPECT_EQ("enabled", Field("offer ")) << s_log;
    EXPECT_EQ(std::string(c.flags) + " offer none", Field("flags ")) << c.name << "\n" << s_log;
    EXPECT_TRUE(Has(Notes(s_log), c.note)) << c.name << "\n" << s_log;
  }
}

// The re-authentication panel's button opens the box and stays disabled
// while it is open; a cancel enables it again, a login (the test account
// through the login library) keeps it disabled.
TEST_F(UiHostAccount, ReauthPanelButton) {
  struct Case {
    const char* name;
    const char* after;
    bool        logsIn;
  } cases[] = {{"account-reauth-cancel", "enabled box none", false},
               {"account-reauth-login", "disabled box none", true}};
  for (const Case& c : cases) {
    const size_t loginsBefore = Logins();
    EXPECT_EQ(0, RunCase(c.name)) << s_log;
    EXPECT_EQ((std::vector<std::string>{"disabled box enabled", c.after}), Lines(s_log, "uihost: button "))
        << c.name << "\n" << s_log;
    EXPECT_EQ(c.logsIn ? 1u : 0u, Logins() - loginsBefore) << c.name << "\n" << s_log;
  }
}

}  // namespace
