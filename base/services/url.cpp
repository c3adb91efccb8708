/*
 * Maps a URL id to a web address, and a server's prefix, number and index to a host name. UrlBuild
 * looks the id up in s_urls: the row's type picks the address pattern and its text fills it. Where
 * a pattern carries a language, it comes from s_language, which the whole process shares, so
 * UrlSetLanguage must run before such an address is built. UrlBuildBase and UrlBuildSearch both
 * end in UrlBuild, the search after passing its text through UTF-8 and UrlEncode. DnsNameBuild
 * uses neither the table nor the language.
 */
#include "base/services/url.h"

#include "base/rtl/err.h"
#include "base/rtl/str.h"

namespace {

// Deployment addresses of the web sites and server domains.
#define SITE_MAIN            L"http://www.orvanta.example"
#define SITE_ACCOUNT         L"https://account.orvanta.example"
#define SITE_HELP            L"https://help.orvanta.example"
#define SITE_HELP_FIXED      L"https://support.orvanta.example"
#define SITE_WIKI            L"http://wiki.orvanta.example"
#define SITE_STORE           L"http://store.orvanta.example"
#define SITE_COMPANION       L"http://companion.orvanta.example"
#define SITE_PARTNER_SUPPORT L"http://support.ivelgames.example"
#define SITE_PARTNER_ACCOUNT L"https://account.ivelgames.example"
#define SITE_PARTNER_PORTAL  L"http://www.ivelgames-jp.example"

const char* const s_dnsBaseNames[] = {"orvanta.example", "ivelgames.example"};

const wchar_t* const s_languageAbbrev[URL_LANGUAGES] = {
    L"en", L"kr", L"fr", L"de", L"it", L"es", L"cht", L"chs", L"jpn", L"pl", L"ru",
};
// SupportAddress tests for these by number, so they must match the order of s_languageAbbrev.
// French to Spanish must stay consecutive, because it subtracts LANGUAGE_FRENCH to index its own
// arrays.
enum { LANGUAGE_FRENCH = 2, LANGUAGE_GERMAN = 3, LANGUAGE_ITALIAN = 4, LANGUAGE_SPANISH = 5,
       LANGUAGE_JAPANESE = 8 };

enum UrlType {
  URL_TYPE_MAIN = 0,      // main site, text, language
  URL_TYPE_ACCOUNT = 1,   // account site, text
  URL_TYPE_NEWS = 2,      // news page; no page name
  URL_TYPE_FIXED = 3,     // whole address; no page name
  URL_TYPE_HELP = 4,      // help-centre article; no page name
  URL_TYPE_WIKI = 5,      // wiki page
  URL_TYPE_SUPPORT = 6,   // partner's support article by language
  URL_TYPE_NEWS_ANY = 7,  // news page, page name ignored
  URL_TYPE_NONE = 8,
};

struct UrlData {
  UrlType        type;
  const wchar_t* text;
};

// A row's position is its URL id, so a row cannot move or go without a change to UrlId. A row
// missing at the end would be zeroed, which means URL_TYPE_MAIN with a null text that UrlBuild
// would read.
const UrlData s_urls[URL_IDS] = {
    /*  0 */ {URL_TYPE_NONE, L""},
    /*  1 */ {URL_TYPE_HELP, L"3d-init-failure"},
    /*  2 */ {URL_TYPE_HELP, L"unsupported-hardware"},
    /*  3 */ {URL_TYPE_WIKI, L"List_of_fansites"},
    /*  4 */ {URL_TYPE_MAIN, L""},
    /*  5 */ {URL_TYPE_WIKI, L"Category:Guides"},
    /*  6 */ {URL_TYPE_HELP, L"graphics-driver-failure"},
    /*  7 */ {URL_TYPE_HELP, L"hardware-failure"},
    /*  8 */ {URL_TYPE_HELP, L"networknews"},
    /*  9 */ {URL_TYPE_HELP, L"new-player-faq"},
    /* 10 */ {URL_TYPE_FIXED, SITE_ACCOUNT L"/"},
    /* 11 */ {URL_TYPE_ACCOUNT, L"password-reset"},
    /* 12 */ {URL_TYPE_FIXED, SITE_ACCOUNT L"/modals/change-pw"},
    /* 13 */ {URL_TYPE_HELP, L"blocked-region"},
    /* 14 */ {URL_TYPE_HELP, L"gold-buying"},
    /* 15 */ {URL_TYPE_FIXED, SITE_HELP_FIXED L"/hc/en-us/articles/360001804087"},
    /* 16 */ {URL_TYPE_HELP, L"open-proxy"},
    /* 17 */ {URL_TYPE_FIXED, SITE_HELP_FIXED L"/hc"},
    /* 18 */ {URL_TYPE_SUPPORT, L""},
    /* 19 */ {URL_TYPE_WIKI, L"Game_updates"},
    /* 20 */ {URL_TYPE_WIKI, L""},
    /* 21 */ {URL_TYPE_NEWS, L"2"},
    /* 22 */ {URL_TYPE_NEWS, L"4"},
    /* 23 */ {URL_TYPE_NEWS, L"5"},
    /* 24 */ {URL_TYPE_NEWS, L"1"},
    /* 25 */ {URL_TYPE_NEWS, L"3"},
    /* 26 */ {URL_TYPE_FIXED, SITE_MAIN L"/support/account_create-chs.html"},
    /* 27 */ {URL_TYPE_FIXED, SITE_MAIN L"/support/account_create-jpn.html"},
    /* 28 */ {URL_TYPE_FIXED, SITE_MAIN L"/support/account_create-kr.html"},
    /* 29 */ {URL_TYPE_FIXED, SITE_STORE L"/"},
    /* 30 */ {URL_TYPE_FIXED, SITE_MAIN L"/support/account_create-cht.html"},
    /* 31 */ {URL_TYPE_FIXED, SITE_MAIN L"/support/account_edit-chs.html"},
    /* 32 */ {URL_TYPE_FIXED, SITE_MAIN L"/support/account_edit-jpn.html"},
    /* 33 */ {URL_TYPE_FIXED, SITE_PARTNER_ACCOUNT L"/cgi-bin/accountManagement.pl"},
    /* 34 */ {URL_TYPE_FIXED, SITE_MAIN L"/support/account_edit-sindrel.html"},
    /* 35 */ {URL_TYPE_FIXED, SITE_MAIN L"/support/account_edit-cht.html"},
    /* 36 */ {URL_TYPE_FIXED, SITE_MAIN L"/support/account_edit_password-cht.html"},
    /* 37 */ {URL_TYPE_FIXED, SITE_PARTNER_ACCOUNT L"/login"},
    /* 38 */ {URL_TYPE_FIXED, SITE_COMPANION L"/"},
    /* 39 */ {URL_TYPE_HELP, L"articles/115015910888-Error-Code-45"},
    /* 40 */ {URL_TYPE_NEWS_ANY, L"11"},
    /* 41 */ {URL_TYPE_NEWS_ANY, L"12"},
    /* 42 */ {URL_TYPE_NEWS_ANY, L"13"},
    /* 43 */ {URL_TYPE_NEWS_ANY, L"14"},
    /* 44 */ {URL_TYPE_NEWS_ANY, L"15"},
    /* 45 */ {URL_TYPE_NEWS_ANY, L"16"},
    /* 46 */ {URL_TYPE_NEWS_ANY, L"17"},
    /* 47 */ {URL_TYPE_NEWS_ANY, L"18"},
    /* 48 */ {URL_TYPE_FIXED, SITE_STORE L"/"},
    /* 49 */ {URL_TYPE_NEWS_ANY, L"20"},
    /* 50 */ {URL_TYPE_NEWS_ANY, L"21"},
    /* 51 */ {URL_TYPE_NEWS_ANY, L"23"},
};

// Starts invalid, and UrlSetLanguage stores only 0 to 10, so the assertion in Language can fail
// only before the first UrlSetLanguage.
int s_language = LANGUAGE_INVALID;

const wchar_t* Language() {
  ASSERT(s_language != LANGUAGE_INVALID);
  return s_languageAbbrev[s_language];
}

// The partner's support article for the current language.
void SupportAddress(unsigned size, wchar_t* buffer) {
  static const wchar_t* const kByLanguage[] = {L"fr", L"de", L"it", L"es"};
  static const unsigned kFaqIds[] = {5215, 2536, 2482, 5235};
  Language();  // asserts that the language is set
  int lang = s_language;
  if (lang >= LANGUAGE_FRENCH && lang <= LANGUAGE_SPANISH) {
    // German, for example, is 3, so i is 1 and gives the "de" host with article 2536.
    unsigned i = (unsigned)(lang - LANGUAGE_FRENCH);
    StrPrintf(buffer, size, L"http://%s.support.ivelgames.example/?p_faqid=%u", kByLanguage[i],
              kFaqIds[i]);
  } else if (lang == LANGUAGE_JAPANESE) {
    StrPrintf(buffer, size, L"%s/account/forget_pw.aspx", SITE_PARTNER_PORTAL);
  } else {
    StrPrintf(buffer, size, L"%s/?p_faqid=4401", SITE_PARTNER_SUPPORT);
  }
}

bool IsPlain(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

}  // namespace

void UrlSetLanguage(int index) {
  s_language = (index < 0 || index >= URL_LANGUAGES) ? 0 : index;
}

int UrlGetLanguage() {
  return s_language;
}

// Id 0 and ids from 52 up fail the first assertion. pageName may be empty but not null, even for
// the kinds that ignore it.
void UrlBuild(unsigned urlId, const wchar_t* pageName, unsigned size, wchar_t* buffer) {
  ASSERT(urlId > URL_ID_NONE && urlId < URL_IDS);
  ASSERT(pageName);
  ASSERT(size);
  ASSERT(buffer);
  const UrlData& urlData = s_urls[urlId];
  switch (urlData.type) {
    case URL_TYPE_MAIN:
      // An empty text drops its whole segment, so the home page in German is the site followed by
      // "/de", with no double slash.
      if (urlData.text[0])
        StrPrintf(buffer, size, L"%s/%s/%s", SITE_MAIN, urlData.text, Language());
      else
        StrPrintf(buffer, size, L"%s/%s", SITE_MAIN, Language());
      break;
    case URL_TYPE_ACCOUNT:
      StrPrintf(buffer, size, L"%s/%s", SITE_ACCOUNT, urlData.text);
      break;
    case URL_TYPE_NEWS:
      ASSERT(!pageName[0]);
      [[fallthrough]];
    case URL_TYPE_NEWS_ANY:
      StrPrintf(buffer, size, L"%s/herald/default.php?id=%s&lang=%s", SITE_MAIN, urlData.text,
                Language());
      break;
    case URL_TYPE_FIXED:
      ASSERT(!pageName[0]);
      StrCopy(buffer, urlData.text, size);
      break;
    case URL_TYPE_HELP:
      ASSERT(!pageName[0]);
      // The help site's English is "en-us", not the table's "en". An unset language is -1, not 0,
      // so it goes to Language and meets the assertion there.
      StrPrintf(buffer, size, L"%s/hc/%s/%s", SITE_HELP, s_language == 0 ? L"en-us" : Language(),
                urlData.text);
      break;
    case URL_TYPE_WIKI:
      // The page name wins over the row's text, and Main_Page stands in when both are empty.
      StrPrintf(buffer, size, L"%s/wiki/%s", SITE_WIKI,
                pageName[0] ? pageName : urlData.text[0] ? urlData.text : L"Main_Page");
      break;
    case URL_TYPE_SUPPORT:
      SupportAddress(size, buffer);
      break;
    default:
      ASSERT_NO_DEFAULT(urlData.type);
  }
}

void UrlBuildBase(unsigned urlId, unsigned size, wchar_t* buffer) {
  UrlBuild(urlId, L"", size, buffer);
}

void UrlEncode(char* buffer, const char* text, size_t size) {
  ASSERT(buffer && text && size);
  static const char kHex[] = "0123456789ABCDEF";
  size_t out = 0;
  for (; *text; ++text) {
    unsigned char c = (unsigned char)*text;
    size_t need = IsPlain(c) || c == ' ' ? 1 : 3;
    // The comparison is >= to keep a place for the terminator, even when size is 1. With "ab&c"
    // and size 5, "&" needs 3 places after the 2 used, which reaches 5, so the result is "ab";
    // size 6 gives "ab%26".
    if (out + need >= size)
      break;
    if (IsPlain(c)) {
      buffer[out++] = (char)c;
    } else if (c == ' ') {
      buffer[out++] = '+';
    } else {
      buffer[out++] = '%';
      buffer[out++] = kHex[c >> 4];
      buffer[out++] = kHex[c & 15];
    }
  }
  buffer[out] = 0;
}

// This is the worst case, every byte growing to three, plus the terminator: "abc" gives 10. A
// buffer of this size never makes UrlEncode cut the text.
size_t UrlEncodedSize(const char* text) {
  ASSERT(text);
  return 3 * (size_t)StrLenA(text) + 1;
}

// The encoded text goes in as a page name that starts with "?", so UrlBuild uses it in place of
// the row's text: "a b" ends as "/wiki/?search=a+b".
void UrlBuildSearch(const wchar_t* searchText, unsigned size, wchar_t* buffer) {
  ASSERT(searchText && searchText[0]);
  unsigned utf8Bytes = StrUtf8Bytes(searchText);
  CArray<char> utf8;
  utf8.SetCount(utf8Bytes);
  StrToUtf8(utf8.Ptr(), searchText, utf8Bytes);
  CArray<char> encoded;
  encoded.SetCount((uint32_t)UrlEncodedSize(utf8.Ptr()));
  UrlEncode(encoded.Ptr(), utf8.Ptr(), encoded.Count());
  wchar_t page[256];
  StrPrintf(page, arrsize(page), L"?search=%S", encoded.Ptr());
  UrlBuild(URL_ID_WIKI, page, size, buffer);
}

unsigned DnsNameBuild(int dnsBase, const wchar_t* prefix, unsigned number, unsigned index,
                      unsigned size, wchar_t* buffer, unsigned flags) {
  // The cast makes a negative base a huge number, so one comparison rejects both ends.
  ASSERT((unsigned)dnsBase < arrsize(s_dnsBaseNames));
  ASSERT(prefix && buffer && size);
  // Room for a dot, two digits and the terminator: index 12 gives ".12", and 123 is cut to ".12"
  // as well. Index 0 is written as ".0", since only 1 is left out.
  wchar_t indexPart[4] = L"";
  if (index != 1 || (flags & DNS_NAME_ALWAYS_INDEX))
    StrPrintf(indexPart, arrsize(indexPart), L".%u", index);
  return (unsigned)StrPrintf(buffer, size, L"%s%u%s.%S%s", prefix, number, indexPart,
                             s_dnsBaseNames[dnsBase], (flags & DNS_NAME_QUALIFIED) ? L"." : L"");
}
