// The login library's wrappers: forward to the bound entry points.
#include "ov/net/cli/gcportal.h"

#include <cstring>

#include "base/rtl/log.h"
#include "ov/net/cli/gcauth.h"

// The names stand in the order of the members of GcPortalEntries, so a name and its function
// pointer share one index; change both lists together.
const char* const kGcPortalEntryNames[GC_PORTAL_ENTRY_COUNT] = {
    "PortalInitialize",       "PortalInitializeWithParams", "PortalStartCleanup",     "PortalDestroy",
    "PortalRegisterNotify",   "PortalLogin",                "PortalLoginSecondaryAuth", "PortalGetUserId",
    "PortalListGameAccounts", "PortalRequestGameToken",     "PortalCancelLogin",      "PortalGetGameAccountList",
};

namespace {

GcPortalEntries s_entries;
bool            s_loaded;
bool            s_platform;  // loaded by the platform's loader

}  // namespace

// While loaded, a further call returns true at once and ignores the address.
bool GcPortalLoad(const wchar_t* address, bool* rightsMissing) {
  *rightsMissing = false;
  if (s_loaded)
    return true;
  // The loader fills a local set, so a failed load leaves s_entries and both flags as they were.
  GcPortalEntries entries = {};
  if (!GcPortalLibLoad(address, rightsMissing, &entries))
    return false;
  s_entries = entries;
  s_loaded = s_platform = true;
  return true;
}

void GcPortalUnload() {
  if (!s_loaded)
    return;
  // The flag is read before it is cleared. Entries set through GcPortalSetEntries clear it, so for
  // them GcPortalLibUnload is not called.
  bool platform = s_platform;
  s_loaded = s_platform = false;
  s_entries = {};
  if (platform)
    GcPortalLibUnload();
}

void GcPortalStartCleanup() {
  if (s_loaded)
    s_entries.startCleanup();
}

bool GcPortalIsLoaded() { return s_loaded; }

// Copies the set, so the caller's structure need not outlive the call; null returns to the
// unloaded state in which the wrappers do nothing.
void GcPortalSetEntries(const GcPortalEntries* entries) {
  s_entries = entries ? *entries : GcPortalEntries{};
  s_loaded = entries != nullptr;
  s_platform = false;
}

void GcPortalCancelLogin() {
  if (s_loaded)
    s_entries.cancelLogin();
}

uint32_t GcPortalGetGameAccountList(uint32_t out[2]) {
  if (!s_loaded) {
    out[0] = out[1] = 0;
    return 0;
  }
  return s_entries.getGameAccountList(out);
}

void GcPortalGetUserId(uint8_t out[16]) {
  // Zeroed first, so without the library the caller reads an identifier of zeros.
  memset(out, 0, 16);
  if (s_loaded)
    s_entries.getUserId(out);
}

void GcPortalListGameAccounts(uintptr_t value) {
  if (s_loaded)
    s_entries.listGameAccounts(value);
}

void GcPortalRegisterNotify(GcPortalNotifyFn proc, uintptr_t user) {
  if (s_loaded)
    s_entries.registerNotify(proc, user);
}

void GcPortalRequestGameToken(const wchar_t* name) {
  if (s_loaded)
    s_entries.requestGameToken(name);
}

void GcPortalLoginSecondaryAuth(uintptr_t a, uintptr_t b) {
  if (s_loaded)
    s_entries.loginSecondaryAuth(a, b);
}

void GcPortalLogin(const wchar_t* account, const wchar_t* password) {
  // The language is read at each login, so a change applies from the next one; a language outside
  // the table passes null.
  if (s_loaded)
    s_entries.login(account, password, GcPortalLanguageCode(GcAuthGetLanguage()));
}

const wchar_t* GcPortalLanguageCode(uint32_t language) {
  static const wchar_t* const kCodes[] = {L"en", L"ko", L"fr", L"de", L"it", L"es",
                                          L"zh-Hant", L"zh-Hans", L"ja", L"pl", L"ru"};
  return language < sizeof(kCodes) / sizeof(kCodes[0]) ? kCodes[language] : nullptr;
}
