/*
 * Turns the store window's outgoing calls into lines of text in one shared list, so that a test
 * can check requests, clicks, language changes and music in their common order. Error boxes and
 * error texts go into lists of their own. Most page procedures only pass messages on, but three of
 * them fill in the records the window collects, which lets link and create requests carry known
 * values. The lists are not emptied here.
 */
#include "ov/ui/store/testing/store_doubles.h"

#include "ov/net/cli/gcsession.h"
#include "ov/net/cli/gcstore.h"
#include "ov/ui/dialog/uidlg.h"
#include "ov/ui/uierror.h"
#include "ov/ui/uilang.h"
#include "ov/ui/store/storeart.h"
#include "ov/ui/store/storectl.h"
#include "ov/ui/store/storebuy.h"
#include "engine/sound/snd.h"

#include <cstdio>
#include <cwchar>

namespace StoreDoubles {
std::vector<std::pair<int32_t, uint32_t>>& Boxes() {
  static std::vector<std::pair<int32_t, uint32_t>> b;
  return b;
}
int PlainProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
// Returned by reference so that a test can change the mask; the change lasts until it is set
// again.
uint64_t& Access() {
  static uint64_t a = 1;
  return a;
}
uint64_t& Extra() {
  static uint64_t x;
  return x;
}
Language& Lang() {
  static Language l;
  return l;
}
std::vector<std::pair<FrameId, int32_t>>& Texts() {
  static std::vector<std::pair<FrameId, int32_t>> t;
  return t;
}
// A null text gives an empty string, and a character from 0x80 up becomes '?', so request lines
// stay plain ASCII. The character 0xE9 followed by 1 gives "?1".
std::string Narrow(const wchar_t* text) {
  std::string out;
  for (; text && *text; ++text)
    out += *text < 0x80 ? (char)*text : '?';
  return out;
}
std::vector<std::string>& Requests() {
  static std::vector<std::string> r;
  return r;
}
}  // namespace StoreDoubles

using StoreDoubles::Requests;

void GcApiStoreOpen(uint32_t value) { Requests().push_back("open " + std::to_string(value)); }
void GcApiStoreClose() { Requests().push_back("close"); }
void GcApiStoreGetCatalog() { Requests().push_back("catalog"); }
void GcApiStoreGetCatalogAlt() { Requests().push_back("catalog unlinked"); }
void StorePlayClick() { Requests().push_back("click"); }
// Only the item count and values[1] reach the line, so a test cannot see the ids, quantities or
// card texts here.
void GcApiStoreCheckout(uint32_t count, const uint32_t*, const uint32_t*, const uint32_t values[5], const GcCheckoutTexts*) {
  Requests().push_back("checkout " + std::to_string(count) + " option " + std::to_string(values[1]));
}
// The texts written by StoreLinkExistingProc below give "link payer paypass1" when they are passed
// on unchanged.
void GcApiStoreLogin(const wchar_t* name, const wchar_t* password) {
  Requests().push_back("link " + StoreDoubles::Narrow(name) + " " + StoreDoubles::Narrow(password));
}
// "create NAME YEAR MONTH DAY OPTION BOX E-MAIL".
void GcApiStoreSetBilling(const uint32_t values[5], const wchar_t* const texts[16]) {
  // The name comes from texts[0] and the address from texts[15], with the five values in their
  // array order between them. The other fourteen texts are not recorded.
  std::string line = "create " + StoreDoubles::Narrow(texts[0]);
  for (int i = 0; i < 5; ++i)
    line += " " + std::to_string(values[i]);
  Requests().push_back(line + " " + StoreDoubles::Narrow(texts[15]));
}
uint64_t GcApiGetAccessMask(uint32_t) { return StoreDoubles::Access(); }
uint64_t GcApiGetExtraAccessMask(uint32_t) { return StoreDoubles::Extra(); }
uint32_t GcApiGetAccountFeatureCount(uint16_t) { return 0; }

// Error boxes and the network-cancel dialog: plain frames of their codes,
// each box remembering its record code.
FrameId UiErrorCreateBox(FrameId parent, int32_t childCode, uint32_t kind, const void*, uint32_t) {
  // The child code is kept beside the record code, so a test can tell which box was asked for as
  // well as why.
  StoreDoubles::Boxes().push_back({childCode, kind});
  return FrameCreate(parent, 0, childCode, StoreDoubles::PlainProc, 0, nullptr);
}
int DlgNetCancelProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
// Fixed, as is the language below; a test can change only the primary language and whether it is
// allowed, through Lang.
uint32_t GcApiGetHomeTerritory() { return 2; }
uint32_t UiLanguageGet(uint32_t) { return 4; }
uint32_t UiLanguageGetPrimary(uint32_t) { return StoreDoubles::Lang().primary; }
// The reason is written in both cases, so the pointer must not be null. It is 0 when the language
// is allowed; a test that refuses it sets Lang().reason too if it needs a code other than 0.
bool     UiLanguageIsAllowed(uint32_t, uint32_t, uint32_t* reason) {
  *reason = StoreDoubles::Lang().allowed ? 0 : StoreDoubles::Lang().reason;
  return StoreDoubles::Lang().allowed;
}
void UiLanguageApplyCurrent() { Requests().push_back("language replaced"); }
void UiLanguageApplyPending() { Requests().push_back("language pending"); }
FrameId UiErrorCreateText(FrameId parent, int32_t childCode, const wchar_t*, bool, bool) {
  // No frame is made: the caller gets id 0, and the parent and child code are the whole record.
  StoreDoubles::Texts().push_back({parent, childCode});
  return 0;
}
// The art cache: the prefetches asked, by category and region.
void StoreArtPrefetchCategory(const ConstStoreCategory* category, uint32_t region) {
  // The first number is 1 when the pointer is the one found for category 1 and 0 for any other;
  // the second is the region. Category 1 in region 2 gives "prefetch 1 2".
  StoreDoubles::Requests().push_back("prefetch " + std::to_string(category == ConstStoreFindCategory(1)) + " " +
                                     std::to_string(region));
}
// Does nothing and leaves no line, so clearing the art does not disturb the expected order of
// requests.
void StoreArtClear() {}

// Music changes join the requests as "music MODE ID" (hexadecimal id).
void SndMusicSetMode(uint32_t mode, uint32_t value) {
  // The longest line is 6 + 10 + 1 + 8 characters and a terminator, 26 in all, so 40 is enough.
  // Mode 1 with 0x41BDBC26 gives "music 1 41bdbc26".
  char line[40];
  snprintf(line, sizeof line, "music %u %08x", mode, value);
  StoreDoubles::Requests().push_back(line);
}

// The store's built pages the window's tests do not look into: plain frames
// (their own tests run them on the frame system).
int StoreConfirmProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
int StoreStartPageProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
// The link page fills the window's buffer with a name and password.
int StoreLinkExistingProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Message 71 hands over a buffer of wide characters in result. The name starts at 0 and the
  // password at 36, so the buffer must reach at least to character 44 for the terminator.
  // Returning 1 ends the message here; without a buffer it is passed on.
  if (hdr->msgId == 71 && result) {
    wchar_t* buffer = static_cast<wchar_t*>(result);
    wcscpy(buffer, L"payer");
    wcscpy(buffer + 36, L"paypass1");
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}
// The new account's pages write a name, a birth year and an e-mail address.
int StoreCreateNewProc(const FrameMsgHdr* hdr, void* data, void* result) {
  // Message 70 passes a StoreAccountRecord in result. This page and StoreCreateLoginProc write
  // different fields and clear nothing, so one record sent to both ends up with the year, the
  // address and the account name.
  if (hdr->msgId == 70 && result) {
    StoreAccountRecord* rec = static_cast<StoreAccountRecord*>(result);
    rec->birthYear          = 1990;
    StoreCopyField(rec->email, 64, L"new@payer.example");
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}
int StoreCreateLoginProc(const FrameMsgHdr* hdr, void* data, void* result) {
  if (hdr->msgId == 70 && result) {
    // The field takes 36 characters with its terminator, the same length as the name's part of the
    // link buffer.
    StoreCopyField(static_cast<StoreAccountRecord*>(result)->accountName, 36, L"newpayer");
    return 1;
  }
  return FrameCallNextProc(hdr, data, result);
}
// This page and the five after it write nothing into result, so whatever the window asks of them
// gets the frame system's own answer.
int StoreCheckoutProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
int StoreNavBarProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
int StoreCategoriesProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
int StoreShopProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
int StorePromoProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
int StorePhoneProc(const FrameMsgHdr* hdr, void* data, void* result) { return FrameCallNextProc(hdr, data, result); }
