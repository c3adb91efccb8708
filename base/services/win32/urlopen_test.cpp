/*
 * Puts a recorder in place of the shell call, so that opening an address can be checked without
 * starting a browser. The address handed over must equal what UrlBuildBase gives for the same id
 * and language.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/services/url.h"

namespace {
std::vector<std::wstring> g_opened;
// The 42 lets the test see that the procedure's result comes back through UrlOpen unchanged.
intptr_t Capture(const wchar_t* address) {
  g_opened.push_back(address);
  return 42;
}
}  // namespace

TEST(UrlOpen, EveryKindInSeveralLanguagesGoesToTheShell) {
  UrlShellOpenProc old = UrlSetShellOpenProc(Capture);
  ASSERT_NE(old, nullptr);
  // One id of each kind: main page, account, news, fixed, help, wiki,
  // partner support, news with any page.
  const unsigned ids[] = {URL_ID_HOME, URL_ID_PASSWORD_RESET, 22, URL_ID_STORE,
                          URL_ID_OPEN_PROXY, URL_ID_GAME_UPDATES, URL_ID_PARTNER_SUPPORT, 45};
  for (int lang : {0, 2, 3, 6, 8, 10}) {
    UrlSetLanguage(lang);
    for (unsigned id : ids) {
      g_opened.clear();
      EXPECT_EQ(UrlOpen(id), 42);
      wchar_t want[256];
      UrlBuildBase(id, 256, want);
      ASSERT_EQ(g_opened.size(), 1u);
      EXPECT_EQ(g_opened[0], want) << lang << " " << id;
    }
  }
  UrlSetLanguage(6);
  g_opened.clear();
  UrlOpen(URL_ID_3D_INIT_FAILURE);
  EXPECT_EQ(g_opened.back(), L"https://help.orvanta.example/hc/cht/3d-init-failure");
  UrlOpenAddressA("http://example.org/a b");
  EXPECT_EQ(g_opened.back(), L"http://example.org/a b");
  UrlOpenAddress(L"http://example.org/\x00E9");
  EXPECT_EQ(g_opened.back(), L"http://example.org/\x00E9");
  EXPECT_DEATH(UrlOpenAddress(L""), "url\\[0\\]");
  EXPECT_DEATH(UrlOpenAddressA(""), "url\\[0\\]");
  // Null puts the real shell call back. The second call returns the procedure then in place, which
  // must be the one found at the start.
  UrlSetShellOpenProc(nullptr);
  EXPECT_EQ(UrlSetShellOpenProc(nullptr), old);
}
