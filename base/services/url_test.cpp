/*
 * Checks addresses, text encoding and host names against written-out results. The language is
 * process-wide and outlives a test, so later tests set it themselves before they build an address
 * that carries one. Calls that must fail an assertion run in EXPECT_DEATH: a child process dies
 * while the test goes on, and the pattern is searched for in the child's error output.
 */
#include "base/services/url.h"

#include <gtest/gtest.h>

#include <string>

namespace {
std::wstring Build(unsigned id, const wchar_t* page = L"", unsigned size = 256) {
  wchar_t buf[256];
  UrlBuild(id, page, size, buf);
  return buf;
}
}  // namespace

// The death check is skipped when another test ran first, as in a shuffled run, because no call
// brings LANGUAGE_INVALID back.
TEST(Url, LanguageMustBeSetFirst) {
  // Runs before any test sets the language (death tests fork).
  if (UrlGetLanguage() == LANGUAGE_INVALID) {
    EXPECT_DEATH(Build(URL_ID_HOME), "LANGUAGE_INVALID");
  }
  UrlSetLanguage(-5);
  EXPECT_EQ(UrlGetLanguage(), 0);
  // 11 is one past the last index; 10, tested next, is the last that is kept.
  UrlSetLanguage(11);
  EXPECT_EQ(UrlGetLanguage(), 0);
  UrlSetLanguage(10);
  EXPECT_EQ(UrlGetLanguage(), 10);
}

TEST(Url, EachKindOverSeveralLanguages) {
  UrlSetLanguage(3);
  EXPECT_EQ(Build(URL_ID_HOME), L"http://www.orvanta.example/de");
  EXPECT_EQ(Build(URL_ID_HOME, L"ignored"), L"http://www.orvanta.example/de");
  EXPECT_EQ(Build(URL_ID_PASSWORD_RESET), L"https://account.orvanta.example/password-reset");
  // The number in the address is the row's text, not the URL id: 21 carries news 2, 24 carries 1
  // and 51 carries 23.
  EXPECT_EQ(Build(21), L"http://www.orvanta.example/herald/default.php?id=2&lang=de");
  EXPECT_EQ(Build(40, L"any"), L"http://www.orvanta.example/herald/default.php?id=11&lang=de");
  EXPECT_EQ(Build(51), L"http://www.orvanta.example/herald/default.php?id=23&lang=de");
  EXPECT_EQ(Build(URL_ID_CHANGE_PASSWORD), L"https://account.orvanta.example/modals/change-pw");
  EXPECT_EQ(Build(URL_ID_3D_INIT_FAILURE), L"https://help.orvanta.example/hc/de/3d-init-failure");
  EXPECT_EQ(Build(URL_ID_FANSITES), L"http://wiki.orvanta.example/wiki/List_of_fansites");
  // A page name replaces the row's text here, while the home page above ignores it.
  EXPECT_EQ(Build(URL_ID_FANSITES, L"Other"), L"http://wiki.orvanta.example/wiki/Other");
  EXPECT_EQ(Build(URL_ID_WIKI), L"http://wiki.orvanta.example/wiki/Main_Page");
  EXPECT_EQ(Build(URL_ID_PARTNER_SUPPORT), L"http://de.support.ivelgames.example/?p_faqid=2536");

  UrlSetLanguage(0);
  // English is the one language whose help path differs from its abbreviation in the table.
  EXPECT_EQ(Build(URL_ID_3D_INIT_FAILURE), L"https://help.orvanta.example/hc/en-us/3d-init-failure");
  EXPECT_EQ(Build(URL_ID_HOME), L"http://www.orvanta.example/en");
  EXPECT_EQ(Build(URL_ID_PARTNER_SUPPORT), L"http://support.ivelgames.example/?p_faqid=4401");
  UrlSetLanguage(2);
  EXPECT_EQ(Build(URL_ID_3D_INIT_FAILURE), L"https://help.orvanta.example/hc/fr/3d-init-failure");
  EXPECT_EQ(Build(URL_ID_PARTNER_SUPPORT), L"http://fr.support.ivelgames.example/?p_faqid=5215");
  UrlSetLanguage(5);
  EXPECT_EQ(Build(URL_ID_PARTNER_SUPPORT), L"http://es.support.ivelgames.example/?p_faqid=5235");
  UrlSetLanguage(8);
  EXPECT_EQ(Build(URL_ID_PARTNER_SUPPORT), L"http://www.ivelgames-jp.example/account/forget_pw.aspx");
  EXPECT_EQ(Build(24), L"http://www.orvanta.example/herald/default.php?id=1&lang=jpn");
  UrlSetLanguage(7);
  EXPECT_EQ(Build(URL_ID_ERROR_CODE_45),
            L"https://help.orvanta.example/hc/chs/articles/115015910888-Error-Code-45");

  // Cut to the buffer.
  EXPECT_EQ(Build(URL_ID_HOME, L"", 8), L"http://");
  wchar_t buf[64];
  UrlBuildBase(URL_ID_STORE, 64, buf);
  EXPECT_STREQ(buf, L"http://store.orvanta.example/");
}

TEST(Url, InvalidCallsAssert) {
  UrlSetLanguage(0);
  wchar_t buf[64];
  EXPECT_DEATH(UrlBuild(21, L"page", 64, buf), "pageName");
  EXPECT_DEATH(UrlBuild(URL_ID_STORE, L"page", 64, buf), "pageName");
  EXPECT_DEATH(UrlBuild(URL_ID_NONE, L"", 64, buf), "Assertion");
  EXPECT_DEATH(UrlBuild(URL_IDS, L"", 64, buf), "Assertion");
  EXPECT_DEATH(UrlBuild(URL_ID_HOME, L"", 0, buf), "size");
  EXPECT_DEATH(UrlBuildSearch(L"", 64, buf), "searchText");
}

TEST(Url, EncodeAndSearch) {
  char out[64];
  // The last two bytes are one character in UTF-8, and each is encoded on its own.
  UrlEncode(out, "a b&c_9\xC3\xA9", sizeof(out));
  EXPECT_STREQ(out, "a+b%26c_9%C3%A9");
  EXPECT_EQ(UrlEncodedSize("abc"), 10u);
  // An encoded character that does not fit is left out with the rest.
  UrlEncode(out, "ab&c", 5);
  EXPECT_STREQ(out, "ab");
  UrlEncode(out, "ab&c", 6);
  EXPECT_STREQ(out, "ab%26");
  // A size of 1 holds the terminator alone.
  UrlEncode(out, "abc", 1);
  EXPECT_STREQ(out, "");

  UrlSetLanguage(1);
  wchar_t buf[256];
  // Language 1 leaves no trace in the result, as wiki addresses carry no language.
  UrlBuildSearch(L"Fire & Ice \x00E9", 256, buf);
  EXPECT_STREQ(buf, L"http://wiki.orvanta.example/wiki/?search=Fire+%26+Ice+%C3%A9");
}

TEST(Url, HostNames) {
  wchar_t buf[64];
  // The count is 5 for "Auth1", 1 for the dot and 15 for the base domain, without the terminator.
  EXPECT_EQ(DnsNameBuild(DNS_BASE_GAME, L"Auth", 1, 1, 64, buf, 0), 21u);
  EXPECT_STREQ(buf, L"Auth1.orvanta.example");
  // 3 sets both flags, so index 1 is written and the final dot is added.
  DnsNameBuild(DNS_BASE_GAME, L"Auth", 1, 1, 64, buf, 3);
  EXPECT_STREQ(buf, L"Auth1.1.orvanta.example.");
  DnsNameBuild(DNS_BASE_GAME, L"Auth", 1, 1, 64, buf, DNS_NAME_ALWAYS_INDEX);
  EXPECT_STREQ(buf, L"Auth1.1.orvanta.example");
  DnsNameBuild(DNS_BASE_PARTNER, L"File", 2, 12, 64, buf, 0);
  EXPECT_STREQ(buf, L"File2.12.ivelgames.example");
  DnsNameBuild(DNS_BASE_GAME, L"Auth", 1, 123, 64, buf, DNS_NAME_QUALIFIED);
  EXPECT_STREQ(buf, L"Auth1.12.orvanta.example.");
  EXPECT_DEATH(DnsNameBuild(2, L"Auth", 1, 1, 64, buf, 0), "dnsBase");
}
