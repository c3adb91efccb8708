#pragma once
// Logging in and out, the account requests and the login session that the
// rest of the client reads through getters; the login library's
// notifications, handed from its thread to the game thread. Game thread
// only unless said otherwise.

#include <cstdint>

#include "ov/net/cli/gcportal.h"

constexpr uint32_t GC_EMAIL_CHARS = 64;
constexpr uint32_t GC_PASSWORD_CHARS = 101;
constexpr uint32_t GC_FEATURES_MAX = 50;
constexpr uint32_t GC_LANGUAGE_MAX = 10;
constexpr uint32_t GC_PENDING = 0xFFFFFFFFu;

// Event-35 records of this family.
enum : uint32_t {
  GC_RECORD_MOTD = 10,            // {value}
  GC_RECORD_CREATE_ACCOUNT = 13,  // 184 bytes
  GC_RECORD_LOGIN = 14,           // GcLoginResult, 304 bytes
  GC_RECORD_ACCOUNT_STATUS = 15,  // {status}
  GC_RECORD_CHANGE_EMAIL = 16,    // {result, current e-mail, new e-mail}
  GC_RECORD_VALIDATION = 17,      // {result}
  GC_RECORD_RESET_PASSWORD = 18,  // {result, e-mail}
  GC_RECORD_CHANGE_PASSWORD = 19, // {result, session e-mail}
  GC_RECORD_AUTH_DATA = 21,       // {result}
  GC_RECORD_ACCOUNT_CONTENT = 25, // {result, value, count, 8 x {32, 32}}
  GC_RECORD_ACCESS = 26,          // no bytes
  GC_RECORD_FILE_ENDED = 51,      // no bytes
  GC_RECORD_LOGIN_CODE = 191,     // {result}
  GC_RECORD_PORTAL_VALUE = 205,   // {value}
  // The login library's notification, copied on its thread and handled on
  // the game thread: GC_PORTAL_NOTICE_BYTES of {code, error, detail x 3,
  // values x 4, accounts pointer (64-bit), first account name (64 units)}.
  GC_RECORD_PORTAL_NOTICE = 206,
};
constexpr uint32_t GC_LOGIN_RESULT_BYTES = 304;
constexpr uint32_t GC_CREATE_ACCOUNT_BYTES = 184;
constexpr uint32_t GC_CHANGE_EMAIL_BYTES = 260;
constexpr uint32_t GC_EMAIL_RESULT_BYTES = 132;
constexpr uint32_t GC_ACCOUNT_CONTENT_BYTES = 76;
constexpr uint32_t GC_PORTAL_NOTICE_BYTES = 4 + 8 + 16 + 8 + 2 * GC_EMAIL_CHARS;
// Notification 4 for several game accounts carries their names after the
// notification: at most GC_GAME_ACCOUNTS_MAX of GC_EMAIL_CHARS units each.
constexpr uint32_t GC_GAME_ACCOUNTS_MAX = 64;
constexpr uint32_t GC_PORTAL_NOTICE_MAX = GC_PORTAL_NOTICE_BYTES + GC_GAME_ACCOUNTS_MAX * 2 * GC_EMAIL_CHARS;
constexpr uint32_t GC_AUTH_DATA_MAX = 2048;
// The blocks' sizes from their fields.
static_assert(GC_LOGIN_RESULT_BYTES == 4 + 2 * 64 + 2 * 20 + 24 + 4 + 4 * 2 + 4 * 3 + 16 * 2 + 4 + 8 * 2 + 4 * 2 + 4 * 2 + 4 + 12);
static_assert(GC_CREATE_ACCOUNT_BYTES == 4 + 4 + 4 * 4 + 2 * 64 + 24 + 4 + 4);
static_assert(GC_CHANGE_EMAIL_BYTES == 4 + 2 * 64 * 2);
static_assert(GC_EMAIL_RESULT_BYTES == 4 + 2 * 64);
static_assert(GC_ACCOUNT_CONTENT_BYTES == 4 + 4 + 4 + 8 * 8);

// Offsets of the login result (record 14).
enum : uint32_t {
  GC_LOGIN_AT_RESULT = 0,
  GC_LOGIN_AT_EMAIL = 4,
  GC_LOGIN_AT_NAME = 132,
  GC_LOGIN_AT_ADDRESS = 172,
  GC_LOGIN_AT_HOME = 196,
  GC_LOGIN_AT_DETAIL = 200,
  GC_LOGIN_AT_STATUS = 208,
  GC_LOGIN_AT_VALUE = 212,
  GC_LOGIN_AT_TYPE = 216,
  GC_LOGIN_AT_ACCOUNT_ID = 220,
  GC_LOGIN_AT_CHARACTER_ID = 236,
  GC_LOGIN_AT_MASK1 = 256,
  GC_LOGIN_AT_MASK2 = 264,
  GC_LOGIN_AT_FURTHER = 272,
  GC_LOGIN_AT_RENAMES = 276,
  GC_LOGIN_AT_VALUES27 = 280,
  GC_LOGIN_AT_FLAG34 = 288,
  GC_LOGIN_AT_BYTES34 = 292,
};

// Login failures of the client.
enum : uint32_t {
  GC_LOGIN_LIBRARY_42 = 242,
  GC_LOGIN_UNEXPECTED = 243,
  GC_LOGIN_NO_ACCOUNT = 244,
  GC_LOGIN_TOO_MANY_ACCOUNTS = 245,
  GC_LOGIN_NO_LIBRARY = 248,
  GC_LOGIN_LIST_FAILED = 249,
};

void GcApiLogin(const wchar_t* account, const wchar_t* password, const wchar_t* character);
void GcApiSelectPortalAccount(const wchar_t* gameAccount);
uint32_t GcApiGetGameAccountList(uint32_t out[2]);
// The game accounts the portal reported for a portal account with several
// (the login then ends with result 245): their count, and name i (null past
// the end). Forgotten by the next login.
uint32_t GcApiGetGameAccountCount();
const wchar_t* GcApiGetGameAccountName(uint32_t index);
// Continues the portal login with one of those names (any other is refused,
// logged): keeps it as the account and asks the library for its game token.
void GcApiChooseGameAccount(const wchar_t* gameAccount);
void GcApiLoginSecondaryAuth(uintptr_t a, uintptr_t b);
void GcApiLogout();
void GcClearSession();

void GcApiCreateAccount(const wchar_t* email, const wchar_t* password, const wchar_t* text);
void GcApiChangeEmail(const wchar_t* newEmail, const wchar_t* password);
void GcApiRequestValidation();
void GcApiResetPassword(const wchar_t* email);
void GcApiChangePassword(const wchar_t* oldPassword, const wchar_t* newPassword);
void GcApiGetAccountContent();
void GcApiSubmitLoginCode(const wchar_t* code);
// Stores the server-held preference data (at most 2,048 bytes) and keeps it
// as the server's block. True without traffic when the block equals the kept
// one after a good store or the login; false while the login has not
// delivered the server's block (it must not be overwritten).
bool GcApiSetAuthData(const void* data, uint32_t bytes);
// The block kept since the login and its status: GC_PENDING (an empty block,
// logged) until the login delivered it, then the result of the last store.
uint32_t GcApiGetAuthData(const uint8_t** data, uint32_t* bytes);
// Called with the result of every store made while logged in.
void GcApiSetAuthDataResultProc(void (*proc)(uint32_t result));
// Whether the connection to the authentication server is open.
bool GcApiIsAuthOpen();

void GcApiSendLoginChoice(uint8_t choice);
void GcApiSendCommValue(const wchar_t* text);
void GcApiSetLanguage(uint32_t language);

uint64_t GcApiGetAccessMask(uint32_t adjusted);
uint64_t GcApiGetExtraAccessMask(uint32_t adjusted);
uint32_t GcApiGetTerritory();
uint32_t GcApiGetHomeTerritory();
void GcApiSetTerritory(int32_t territory);
uint32_t GcApiGetAccountType();
uint32_t GcApiGetAccountStatus();
uint32_t GcApiGetAccountFeatureCount(uint16_t feature);
uint32_t GcApiGetRenamesUsed();
void GcApiAddRenameUsed();
void GcApiGetEmail(wchar_t* out, uint32_t chars);
const uint8_t* GcApiGetMachineId();
bool GcApiIsPlaying();
uint32_t GcApiGetMotd(uint32_t* value);
uint32_t GcApiGetServerFileState();
const uint8_t* GcSessionGetAccountId();

// The notification procedure the library calls on its own thread: copies
// the notification into record 206 for the game context.
void GcPortalNotifyProc(uint32_t code, uintptr_t user, const GcPortalNotifyData* data);
// The game-thread side of record 206 (the payload bytes).
void GcPortalHandleNotice(const void* payload, uint32_t bytes);
// A login still in the library's hands (before its game token) ends as
// cancelled: record 14 with result 1, as a cancelled login transaction
// reports. False when none is.
bool GcSessionCancelPortalLogin();
// Where record 206 goes (the game context's post; tests set their own).
void GcSessionSetNoticePost(void (*post)(uint32_t code, const void* data, uint32_t bytes));

// Notices of the authentication channel that concern the session.
void GcSessionOnHello(uint32_t value);
void GcSessionOnAccess(const void* msg);
void GcSessionOnFileEnded();
// The whole session forgotten (module start and end, tests).
void GcSessionReset();

// The game UI's names for the character list, the character creation and
// the server-held preference data (gcapiui.cpp).
#include "base/rtl/array.h"

// One character of the account.
struct CharacterInfo {
  uint32_t pendingDeletion;
  uint32_t summaryBytes;
  uint32_t key[4];
  wchar_t  characterName[20];
  uint8_t  summary[64];
  uint32_t status;
};
// The named character, or the current one for null; zeroed when none.
void GcApiGetCharacterInfo(const wchar_t* name, CharacterInfo* out);
// Stores the character's summary (at most 64 bytes) with the server: the
// creation request, whose success updates the name's entry.
void GcApiUpdateCharacterSummary(const wchar_t* name, const uint32_t key[4], uint32_t bytes, const uint8_t* summary);
// The server-held preference data of the login (empty until it arrived).
void GcApiGetAccountPrefs(CArray<uint8_t>* out);
// The index-th record of the account's character list; false and zeroed
// past the end.
bool GcApiGetCharacterSummary(uint32_t index, CharacterInfo* out);
// Makes the named character the played one (the character choice); result
// record 35.
void GcApiPlayCharacter(const wchar_t* name);
// The promotion query (the purchase offer); result record 193.
void GcApiQueryPromotion();
