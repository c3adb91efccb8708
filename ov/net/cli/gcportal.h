#pragma once
// The portal login library (OvLoginClient.dll): kept in the data archive,
// written beside the program (or to a temporary copy) and loaded only when
// its signature verifies; twelve entry points bound by name. The wrappers
// forward to the bound entry points; without the library they do nothing
// and answer 0. Game thread only, except the notification procedure, which
// the library calls on its own thread.

#include <cstdint>

constexpr uint32_t GC_PORTAL_ARCHIVE_FILE = 376457;
constexpr uint32_t GC_PORTAL_PROGRAM_ID   = 1;
constexpr unsigned GC_PORTAL_PORT         = 6112;
constexpr unsigned GC_PORTAL_ADDRESS_PORT = 6600;
#define GC_PORTAL_PROGRAM_NAME L"ov1"
#define GC_PORTAL_DLL_NAME L"OvLoginClient.dll"

// What the library hands to the notification procedure: an error with three
// further values, then four values (the game token for code 2, the account
// count in the second for code 4) and, for code 4, the account names.
struct GcPortalNotifyData {
  uint16_t              error;
  uint16_t              detail[3];
  uint32_t              values[4];
  const wchar_t* const* accounts;
};
typedef void (*GcPortalNotifyFn)(uint32_t code, uintptr_t user, const GcPortalNotifyData* data);

// The library's entry points, in binding order (C calling convention).
struct GcPortalEntries {
  void (*initialize)(uint32_t port);
  void (*initializeWithParams)(uint32_t programId, uint32_t zero, const void* address24, uint32_t port,
                               const wchar_t* programName);
  void (*startCleanup)();
  void (*destroy)();
  void (*registerNotify)(GcPortalNotifyFn proc, uintptr_t user);
  void (*login)(const wchar_t* account, const wchar_t* password, const wchar_t* language);
  void (*loginSecondaryAuth)(uintptr_t a, uintptr_t b);
  void (*getUserId)(uint8_t out[16]);
  void (*listGameAccounts)(uintptr_t value);
  void (*requestGameToken)(const wchar_t* name);
  void (*cancelLogin)();
  uint32_t (*getGameAccountList)(uint32_t out[2]);
};
constexpr uint32_t GC_PORTAL_ENTRY_COUNT = 12;
extern const char* const kGcPortalEntryNames[GC_PORTAL_ENTRY_COUNT];

// The platform's loader: writes, verifies, loads, binds and initialises the
// library. *rightsMissing when the program folder needs administrator rights.
bool GcPortalLibLoad(const wchar_t* address, bool* rightsMissing, GcPortalEntries* entries);
void GcPortalLibUnload();

bool GcPortalLoad(const wchar_t* address, bool* rightsMissing);
void GcPortalUnload();
void GcPortalStartCleanup();
bool GcPortalIsLoaded();
// Tests: entry points of a double (none: not loaded).
void GcPortalSetEntries(const GcPortalEntries* entries);

void GcPortalCancelLogin();
uint32_t GcPortalGetGameAccountList(uint32_t out[2]);
void GcPortalGetUserId(uint8_t out[16]);
void GcPortalListGameAccounts(uintptr_t value);
void GcPortalRegisterNotify(GcPortalNotifyFn proc, uintptr_t user);
void GcPortalRequestGameToken(const wchar_t* name);
void GcPortalLoginSecondaryAuth(uintptr_t a, uintptr_t b);
// Adds the language code of the UI language.
void GcPortalLogin(const wchar_t* account, const wchar_t* password);
// "en" .. "ru" for 0..10, none for any other value.
const wchar_t* GcPortalLanguageCode(uint32_t language);
