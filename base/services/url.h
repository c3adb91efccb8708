#pragma once
// Web links: addresses of the program's web pages by URL id, language and
// page name; search-text encoding; opening an address in the user's browser.
// And the host names of the program's servers.

#include <cstddef>
#include <cstdint>

enum { LANGUAGE_INVALID = -1, URL_LANGUAGES = 11 };

enum UrlId {
  URL_ID_NONE = 0,
  URL_ID_3D_INIT_FAILURE = 1,
  URL_ID_UNSUPPORTED_HARDWARE = 2,
  URL_ID_FANSITES = 3,
  URL_ID_HOME = 4,
  URL_ID_GUIDES = 5,
  URL_ID_GRAPHICS_DRIVER_FAILURE = 6,
  URL_ID_HARDWARE_FAILURE = 7,
  URL_ID_NETWORK_NEWS = 8,
  URL_ID_NEW_PLAYER_FAQ = 9,
  URL_ID_ACCOUNT_HOME = 10,
  URL_ID_PASSWORD_RESET = 11,
  URL_ID_CHANGE_PASSWORD = 12,
  URL_ID_BLOCKED_REGION = 13,
  URL_ID_GOLD_BUYING = 14,
  URL_ID_SUPPORT_ARTICLE = 15,
  URL_ID_OPEN_PROXY = 16,
  URL_ID_SUPPORT_HOME = 17,
  URL_ID_PARTNER_SUPPORT = 18,
  URL_ID_GAME_UPDATES = 19,
  URL_ID_WIKI = 20,
  URL_ID_NEWS_FIRST = 21,  // 21 to 25
  URL_ID_CREATE_ACCOUNT_CHS = 26,
  URL_ID_CREATE_ACCOUNT_JPN = 27,
  URL_ID_CREATE_ACCOUNT_KR = 28,
  URL_ID_STORE = 29,
  URL_ID_CREATE_ACCOUNT_CHT = 30,
  URL_ID_EDIT_ACCOUNT_CHS = 31,
  URL_ID_EDIT_ACCOUNT_JPN = 32,
  URL_ID_PARTNER_ACCOUNT = 33,
  URL_ID_EDIT_ACCOUNT_PORTAL = 34,
  URL_ID_EDIT_ACCOUNT_CHT = 35,
  URL_ID_PASSWORD_CHT = 36,
  URL_ID_PARTNER_LOGIN = 37,
  URL_ID_COMPANION = 38,
  URL_ID_ERROR_CODE_45 = 39,
  URL_ID_NEWS_11 = 40,  // 40 to 47: news ids 11 to 18
  URL_ID_STORE_HOME = 48,
  URL_ID_NEWS_20 = 49,  // 49, 50, 51: news ids 20, 21, 23
  URL_IDS = 52,
};

// Language index 0..10 (en, kr, fr, de, it, es, cht, chs, jpn, pl, ru);
// other values select 0.
void     UrlSetLanguage(int index);
int      UrlGetLanguage();
// Writes the address, cut to the buffer (size in characters, above 0).
void     UrlBuild(unsigned urlId, const wchar_t* pageName, unsigned size, wchar_t* buffer);
void     UrlBuildBase(unsigned urlId, unsigned size, wchar_t* buffer);
// Letters, digits and "_" stay, a space becomes "+", any other byte "%XX".
// An encoded character that does not fit whole ends the text; the result is
// always terminated.
void     UrlEncode(char* buffer, const char* text, size_t size);
size_t   UrlEncodedSize(const char* text);
// The wiki's search address for a non-empty text.
void     UrlBuildSearch(const wchar_t* searchText, unsigned size, wchar_t* buffer);

// Open an address with the shell's "open" verb; the shell's result is
// returned unchecked. Built only for Windows.
intptr_t UrlOpen(unsigned urlId);
intptr_t UrlOpenAddressA(const char* address);
intptr_t UrlOpenAddress(const wchar_t* address);
// Replaces the shell call (tests: no browser starts); null restores it.
// Returns the previous procedure.
typedef intptr_t (*UrlShellOpenProc)(const wchar_t* address);
UrlShellOpenProc UrlSetShellOpenProc(UrlShellOpenProc proc);

// Server host names: prefix, number, "." and index (left out for index 1
// unless DNS_NAME_ALWAYS_INDEX; cut to 3 characters), ".", the base domain,
// and a final "." with DNS_NAME_QUALIFIED. Returns the characters written.
enum : unsigned { DNS_NAME_QUALIFIED = 1, DNS_NAME_ALWAYS_INDEX = 2 };
enum { DNS_BASE_GAME = 0, DNS_BASE_PARTNER = 1 };
unsigned DnsNameBuild(int dnsBase, const wchar_t* prefix, unsigned number, unsigned index,
                      unsigned size, wchar_t* buffer, unsigned flags);
