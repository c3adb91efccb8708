// Logging in and out, the account requests and the login session.
#include "ov/net/cli/gcsession.h"

#include <cstring>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "net/msg/entropy.h"
#include "ov/net/cli/gcauth.h"
#include "ov/net/cli/gcblock.h"
#include "ov/net/cli/gcchar.h"
#include "ov/net/cli/gcconn.h"
#include "ov/net/cli/gcsocial.h"
#include "ov/net/cli/gctrans.h"

namespace {

// Takes a player through the portal library's login to a session on the auth connection, and sends
// the account requests that go with it. Library notifications are flattened into a block on the
// library's thread and posted; GcPortalHandleNotice then moves the login on step by step until a
// token arrives and a LoginTrans is queued. Requests follow one pattern: an API function fills a
// transaction and queues it, Send writes the message, OnMessage gathers replies and Complete posts
// a result record. The outcome lands in s_session, which the getters read and which login,
// log-out, reset and access notices rewrite.
struct Feature {
  uint16_t id, amount;
};

// The account state behind the getters. The e-mail is taken from account once a login succeeds.
// The raw masks are kept beside the adjusted ones so that Adjust can start again from what the
// server sent. authDataStatus is GC_PENDING until a login delivers the block, then 0, then the
// result of the latest upload.
struct Session {
  wchar_t  email[GC_EMAIL_CHARS];
  wchar_t  account[GC_EMAIL_CHARS];
  wchar_t  password[GC_PASSWORD_CHARS];
  wchar_t  requestedName[GC_NAME_CHARS];
  bool     noCharacter;
  uint8_t  accountId[16];
  uint32_t homeTerritory, territory;
  uint32_t accountType;
  uint32_t accountStatus;
  uint32_t renamesUsed;
  uint64_t masks[2];
  uint64_t adjusted[2];
  Feature  features[GC_FEATURES_MAX];
  uint32_t featureCount;
  uint8_t  authData[GC_AUTH_DATA_MAX];
  uint32_t authDataBytes;
  uint32_t authDataStatus = GC_PENDING;
  uint32_t serverFileStatus = GC_PENDING;
};
Session s_session;
// Not cleared by log-out.
uint32_t s_motdValue = GC_PENDING;
// Stays GC_PENDING until GcSessionOnHello stores a value and sets this to 0.
uint32_t s_motdStatus = GC_PENDING;
void (*s_noticePost)(uint32_t, const void*, uint32_t);
// The game accounts of notification 4 when there were several.
wchar_t  s_gameAccounts[GC_GAME_ACCOUNTS_MAX][GC_EMAIL_CHARS];
// The number of valid entries in s_gameAccounts. A new login and a reset set it to 0, which makes
// GcApiChooseGameAccount refuse names from an earlier list.
uint32_t s_gameAccountCount;

bool AuthOpen() { return GcAuthGetMsgConn() != nullptr; }

void (*s_authDataResult)(uint32_t result);

// Recomputes the adjusted masks from the raw ones. GameLibAdjustAccess works in place on pairs of
// 32-bit words, low word first, so each 64-bit mask is split and joined again. The account type is
// an input too, so callers must have the masks and the type in the session before calling.
void Adjust() {
  uint32_t account[2] = {(uint32_t)s_session.masks[0], (uint32_t)(s_session.masks[0] >> 32)};
  uint32_t feature[2] = {(uint32_t)s_session.masks[1], (uint32_t)(s_session.masks[1] >> 32)};
  GameLibAdjustAccess(account, feature, s_session.accountType);
  s_session.adjusted[0] = account[0] | (uint64_t)account[1] << 32;
  s_session.adjusted[1] = feature[0] | (uint64_t)feature[1] << 32;
}

// Features as the messages carry them: n bytes of {16-bit id, 16-bit
// amount}, at most 50 kept, sorted by id.
uint32_t ReadFeatures(const void* msg, uint32_t countAt, Feature* out) {
  // The count field holds bytes, not entries: 10 bytes give 2 entries and the odd 2 bytes are
  // ignored, while 400 bytes are cut to the 50 entries that out has room for.
  uint32_t bytes = GcMsg32(msg, countAt);
  uint32_t n = bytes / 4 < GC_FEATURES_MAX ? bytes / 4 : GC_FEATURES_MAX;
  const uint8_t* p = static_cast<const uint8_t*>(msg) + countAt + 4;
  for (uint32_t i = 0; i < n; ++i) {
    // Put together byte by byte, low byte first, so neither alignment nor the host's byte order
    // matters. Bytes 34 12 give id 0x1234.
    out[i].id = (uint16_t)(p[4 * i] | p[4 * i + 1] << 8);
    out[i].amount = (uint16_t)(p[4 * i + 2] | p[4 * i + 3] << 8);
  }
  return n;
}
// Insertion sort by id, in place; ids 5, 2, 9 become 2, 5, 9. GcApiGetAccountFeatureCount searches
// by halves and depends on this order. Equal ids keep the order they came in, so the first one
// received is the one found.
void SortFeatures(Feature* f, uint32_t n) {
  for (uint32_t i = 1; i < n; ++i)
    for (uint32_t k = i; k && f[k - 1].id > f[k].id; --k) {
      Feature t = f[k];
      f[k] = f[k - 1];
      f[k - 1] = t;
    }
}

// Does nothing while the auth connection is closed; the status is not kept for later.
void SendOnlineStatus(uint32_t status) {
  if (!AuthOpen())
    return;
  uintptr_t words[] = {14, status};
  GcAuthSend(words, 2);
}

// The login is in the library's hands: asked for, no game token yet.
bool s_portalPending;

// A login result outside the login transaction.
void PostLoginFailure(uint32_t result, const uint16_t* detail, bool withEmail) {
  // A failure ends the portal stage, so a later GcSessionCancelPortalLogin finds nothing to cancel
  // and posts no second result.
  s_portalPending = false;
  GcBlock<GC_LOGIN_RESULT_BYTES> b;
  b.U32(result);
  if (withEmail)
    b.Text(s_session.email, GC_EMAIL_CHARS);
  // Jumps to the fixed place of the detail words whether or not the e-mail was written, so readers
  // of the record find them at one offset. The record is always posted at its full length, the
  // same as LoginTrans posts.
  b.n = GC_LOGIN_AT_DETAIL;
  for (int i = 0; i < 4; ++i) {
    b.b[b.n++] = (uint8_t)(detail ? detail[i] : 0);
    b.b[b.n++] = (uint8_t)((detail ? detail[i] : 0) >> 8);
  }
  GcTransPost(GC_RECORD_LOGIN, b.b, GC_LOGIN_RESULT_BYTES);
}

// Message 17 of the login and of account creation:
// {trans, territory, login value, mask 1 (8), mask 2 (8), account identity,
//  character identity, account type, features (n bytes <= 200), renames
//  used (8-bit), further value}.
enum : uint32_t {
  // Byte offsets into the message. The features take a fixed slot: 68 + 4 for the byte count + 200
  // for 50 entries = 272, so the fields after it do not move when fewer features are sent.
  M17_TERRITORY = 8,
  M17_VALUE = 12,
  M17_MASK1 = 16,
  M17_MASK2 = 24,
  M17_ACCOUNT_ID = 32,
  M17_CHARACTER_ID = 48,
  M17_TYPE = 64,
  M17_FEATURES = 68,
  M17_RENAMES = 272,
  M17_FURTHER = 276,
};

// The login proper, queued once the portal has handed out a token. Most replies are held in the
// transaction and reach the session in Complete if there was no error, so a failed login leaves no
// half-filled account. The account status, the auth data and the character list are stored as they
// arrive.
struct LoginTrans : GcTrans {
  uint8_t  userId[16];
  uint8_t  token[16];
  bool     noCharacter;
  wchar_t  requested[GC_NAME_CHARS];
  // The result block's fields.
  wchar_t  email[GC_EMAIL_CHARS] = {};
  wchar_t  name[GC_NAME_CHARS] = {};
  uint8_t  address[24] = {};
  uint32_t home = 0, status = 0, value = 0, type = 0, further = 0, renames = 0;
  uint8_t  accountId[16] = {}, characterId[16] = {};
  uint64_t masks[2] = {};
  uint32_t values27[2] = {};
  uint32_t flag34 = 0;
  uint8_t  bytes34[12] = {};
  Feature  features[GC_FEATURES_MAX];
  uint32_t featureCount = 0;

  LoginTrans() : GcTrans(0x01, 3) {}
  uint32_t OpenConnection() override {
    GcAuthReselect(0);
    return 1;
  }
  void Send() override {
    GcCopyText(email, s_session.account);
    uintptr_t words[] = {56, m_id, (uintptr_t)userId, (uintptr_t)token, (uintptr_t)requested};
    GcAuthSend(words, 5);
    // The old character, notes and features go now, before the replies come in. Clearing later
    // would set authDataStatus back to GC_PENDING after message 22 had delivered the block.
    GcClearSession();
    m_kind |= GC_TRANS_KIND_SESSION;
  }
  uint32_t OnMessage(uint32_t id, const void* msg) override {
    switch (id) {
      case 20: {
        // Stored and posted at once as a record of its own, so the status is known even if the
        // login fails later; it is also repeated in the login record.
        status = s_session.accountStatus = GcMsg32(msg, 8);
        GcTransPost(GC_RECORD_ACCOUNT_STATUS, &status, 4);
        break;
      }
      case 22: {
        uint32_t bytes = GcMsg32(msg, 8);
        // The length comes from the message, so it is cut to the size of the session's buffer
        // before the copy.
        if (bytes > GC_AUTH_DATA_MAX)
          bytes = GC_AUTH_DATA_MAX;
        memcpy(s_session.authData, static_cast<const uint8_t*>(msg) + 12, bytes);
        s_session.authDataBytes = bytes;
        s_session.authDataStatus = 0;
        break;
      }
      case 7:
        GcCharListOnMessage(msg);
        break;
      case 17:
        home = GcMsg32(msg, M17_TERRITORY);
        value = GcMsg32(msg, M17_VALUE);
        masks[0] = GcMsg64(msg, M17_MASK1);
        masks[1] = GcMsg64(msg, M17_MASK2);
        memcpy(accountId, static_cast<const uint8_t*>(msg) + M17_ACCOUNT_ID, 16);
        memcpy(characterId, static_cast<const uint8_t*>(msg) + M17_CHARACTER_ID, 16);
        type = GcMsg32(msg, M17_TYPE);
        featureCount = ReadFeatures(msg, M17_FEATURES, features);
        // The count is 8 bits wide; the other three bytes of the word are masked off.
        renames = GcMsg32(msg, M17_RENAMES) & 0xFF;
        further = GcMsg32(msg, M17_FURTHER);
        break;
      case 27:
        // A failure ends the log-in here; a success waits for message 8
        // with the game server's address, which would be dropped otherwise.
        values27[0] = GcMsg32(msg, 8);
        values27[1] = GcMsg32(msg, 12);
        if (GcMsg32(msg, 16)) {
          m_error = GcMsg32(msg, 16);
          m_state = GC_TRANS_STATE_DONE;
        }
        break;
      case 34:
        flag34 = 1;
        memcpy(bytes34, static_cast<const uint8_t*>(msg) + 8, 12);
        break;
      default:
        break;
    }
    return 1;
  }
  // The value that comes with the address replaces the territory from message 17 if it arrives
  // after it. Complete uses whichever was written last.
  void OnAddress(const uint8_t a[24], uint32_t v) override {
    memcpy(address, a, 24);
    home = v;
  }
  void Complete() override {
    // A cancelled login also drops the auth connection, so no later request runs on one with an
    // abandoned login.
    if (m_error == GC_RESULT_CANCELLED)
      GcConnDisconnect(GC_PROTOCOL_AUTH);
    if (!m_error) {
      s_session.homeTerritory = s_session.territory = home;
      memcpy(s_session.accountId, accountId, 16);
      s_session.accountType = type;
      s_session.masks[0] = masks[0];
      s_session.masks[1] = masks[1];
      s_session.renamesUsed = renames;
      memcpy(s_session.features, features, sizeof(features));
      s_session.featureCount = featureCount;
      // The features were read in message order; they are sorted here, in the session's copy,
      // before anything searches them.
      SortFeatures(s_session.features, featureCount);
      // Needs the account type and both masks, so it must stay below their assignments.
      Adjust();
      GcCopyText(s_session.email, email);
      GcCopyText(name, requested);
      GcSessionSetCharacter(name, characterId);
      GcCharEntry first;
      // With no name requested, the first entry of the character list becomes the character. If
      // the list is empty too, the name stays empty and the login still succeeds.
      if (!name[0] && GcApiGetCharacterSummary(0, &first)) {
        GcCopyText(name, first.name);
        GcSessionSetCharacter(name, first.identity);
      }
      if (noCharacter)
        SendOnlineStatus(1);
    }
    GcBlock<GC_LOGIN_RESULT_BYTES> b;
    b.U32(m_error).Text(email, GC_EMAIL_CHARS).Text(name, GC_NAME_CHARS).Raw(address, 24).U32(home);
    b.Zero(8).U32(status).U32(value).U32(type).Raw(accountId, 16).Raw(characterId, 16).Zero(4);
    b.U64(masks[0]).U64(masks[1]).U32(further).U32(renames).U32(values27[0]).U32(values27[1]);
    b.U32(flag34).Raw(bytes34, 12);
    // PostLoginFailure posts the same record type at this length, so a field added here has to be
    // matched in GC_LOGIN_RESULT_BYTES and must not shift the detail offset.
    ASSERT(b.n == GC_LOGIN_RESULT_BYTES);
    GcTransPost(GC_RECORD_LOGIN, b.b, b.n);
  }
};

// Creates an account and reports the values of message 17 in its record. It does not fill the
// session from them; what Send cleared stays cleared. If message 17 never comes, the values are
// posted as zeros.
struct CreateAccountTrans : GcTrans {
  wchar_t  email[GC_EMAIL_CHARS];
  uint8_t  hash[20];
  wchar_t  text[26];
  uint32_t values[4] = {};
  uint8_t  address[24] = {};
  uint32_t addressValue = 0;
  CreateAccountTrans() : GcTrans(0x00, 3) {}
  uint32_t OpenConnection() override {
    GcAuthReselect(0);
    return 1;
  }
  void Send() override {
    uintptr_t words[] = {3, m_id, (uintptr_t)email, (uintptr_t)hash, (uintptr_t)text};
    GcAuthSend(words, 5);
    GcClearSession();
    m_kind |= GC_TRANS_KIND_SESSION;
  }
  uint32_t OnMessage(uint32_t id, const void* msg) override {
    if (id == 17) {
      values[0] = GcMsg32(msg, M17_TERRITORY);
      values[1] = GcMsg32(msg, M17_VALUE);
      values[2] = GcMsg32(msg, M17_TYPE);
      values[3] = GcMsg32(msg, M17_FURTHER);
    }
    return 1;
  }
  // Text delivered to the transaction replaces the e-mail that was asked for, and the record then
  // carries the new one.
  void OnText(const wchar_t* t) override { GcCopyText(email, t); }
  void OnAddress(const uint8_t a[24], uint32_t v) override {
    memcpy(address, a, 24);
    addressValue = v;
  }
  void Complete() override {
    if (m_error == GC_RESULT_CANCELLED)
      GcConnDisconnect(GC_PROTOCOL_AUTH);
    GcBlock<GC_CREATE_ACCOUNT_BYTES> b;
    b.U32(m_error).U32(0).U32(values[0]).U32(values[1]).U32(values[2]).U32(values[3]);
    b.Text(email, GC_EMAIL_CHARS).Raw(address, 24).U32(addressValue).U32(0);
    GcTransPost(GC_RECORD_CREATE_ACCOUNT, b.b, b.n);
  }
};

// Carries two hashes of one password because CredentialHash takes the e-mail as input: the old
// hash goes with the current address, the new one with the next.
struct ChangeEmailTrans : GcTrans {
  wchar_t current[GC_EMAIL_CHARS];
  wchar_t next[GC_EMAIL_CHARS];
  uint8_t oldHash[20], newHash[20];
  bool    applyNow;
  ChangeEmailTrans() : GcTrans(0x02, 3) {}
  void Send() override { GcAuthSendChangeEmail(m_id, oldHash, newHash, next, current); }
  void Complete() override {
    // Without applyNow the session keeps the old address even after a success; the record carries
    // both addresses either way.
    if (!m_error && applyNow)
      GcCopyText(s_session.email, next);
    GcBlock<GC_CHANGE_EMAIL_BYTES> b;
    b.U32(m_error).Text(current, GC_EMAIL_CHARS).Text(next, GC_EMAIL_CHARS);
    GcTransPost(GC_RECORD_CHANGE_EMAIL, b.b, b.n);
  }
};

// Requests answered by message 3 alone whose record is the result and an
// optional e-mail text.
struct PlainTrans : GcTrans {
  uint32_t message, record;
  wchar_t  text[GC_EMAIL_CHARS] = {};
  bool     withText;
  bool     textSent;
  uint8_t  oldHash[20], newHash[20];
  PlainTrans(uint32_t kind, uint32_t msg, uint32_t rec, bool recordText, bool sendText)
      : GcTrans(kind, 3), message(msg), record(rec), withText(recordText), textSent(sendText) {}
  void Send() override {
    // A password change carries two hashes instead of a text, so it has its own send function.
    if (message == 25) {
      GcAuthSendChangePassword(m_id, oldHash, newHash);
      return;
    }
    uintptr_t words[] = {message, m_id, (uintptr_t)text};
    GcAuthSend(words, textSent ? 3 : 2);
  }
  void Complete() override {
    GcBlock<GC_EMAIL_RESULT_BYTES> b;
    b.U32(m_error);
    if (withText)
      b.Text(text, GC_EMAIL_CHARS);
    GcTransPost(record, b.b, b.n);
  }
};

// Asks for the account's content and ends itself on message 14. The record always holds eight
// pairs, with zeros in the unused ones, and count says how many are real.
struct ContentTrans : GcTrans {
  uint32_t value = 0, count = 0;
  uint32_t entries[8][2] = {};
  ContentTrans() : GcTrans(0x0B, 3) {}
  void Send() override {
    uintptr_t words[] = {21, m_id};
    GcAuthSend(words, 2);
  }
  uint32_t OnMessage(uint32_t id, const void* msg) override {
    if (id != 14)
      return 1;
    value = GcMsg32(msg, 8);
    uint32_t bytes = GcMsg32(msg, 12);
    // The byte length is capped at 32, the size of eight 4-byte entries: 40 bytes give 8 entries,
    // 12 bytes give 3.
    count = (bytes > 32 ? 32 : bytes) / 4;
    const uint8_t* p = static_cast<const uint8_t*>(msg) + 16;
    for (uint32_t i = 0; i < count; ++i) {
      entries[i][0] = p[4 * i] | p[4 * i + 1] << 8;
      entries[i][1] = p[4 * i + 2] | p[4 * i + 3] << 8;
    }
    // The answer is complete with this message, so the transaction is marked done here.
    m_state = GC_TRANS_STATE_DONE;
    return 1;
  }
  void Complete() override {
    GcBlock<GC_ACCOUNT_CONTENT_BYTES> b;
    b.U32(m_error).U32(value).U32(count);
    for (auto& e : entries)
      b.U32(e[0]).U32(e[1]);
    GcTransPost(GC_RECORD_ACCOUNT_CONTENT, b.b, b.n);
  }
};

struct AuthDataTrans : GcTrans {
  uint8_t  data[GC_AUTH_DATA_MAX];
  uint32_t bytes;
  AuthDataTrans() : GcTrans(0x07, 3) {}
  void Send() override { GcAuthSendServerData(m_id, data, bytes); }
  void Complete() override {
    // After a logout the block is the next login's to deliver.
    bool loggedIn = s_session.authDataStatus != GC_PENDING;
    // A failed upload leaves an error here instead of 0, so GcApiSetAuthData sends the same bytes
    // again when asked instead of taking them as already stored.
    if (loggedIn)
      s_session.authDataStatus = m_error;
    GcTransPost(GC_RECORD_AUTH_DATA, &m_error, 4);
    if (loggedIn && s_authDataResult)
      s_authDataResult(m_error);
  }
};

const char* NotifyName(uint32_t code) {
  static const char* const kNames[] = {
      "PORTAL_NOTIFY_MIGRATE_ACCOUNT",       "PORTAL_NOTIFY_UNKNOWN_CODE",
      "PORTAL_NOTIFY_AUTH_ASSOCIATE_DEVICE", "PORTAL_NOTIFY_AUTH_DISASSOCIATE_DEVICE",
      "PORTAL_NOTIFY_AUTH_PORTAL_ID",        "PORTAL_NOTIFY_REGISTER_PHONE",
      "PORTAL_NOTIFY_AUTHZ_REQUEST",         "PORTAL_NOTIFY_GRANT_AUTHZ",
      "PORTAL_NOTIFY_DENY_AUTHZ",            "PORTAL_NOTIFY_WHITELIST_IP",
      "PORTAL_NOTIFY_PRESENCE_WHISPER",      "PORTAL_NOTIFY_PRESENCE_CHANNEL_TALK",
  };
  // The table starts at code 5: code 5 is entry 0 and code 16 is entry 11. Codes outside that
  // range share the unknown name.
  return code >= 5 && code <= 16 ? kNames[code - 5] : "PORTAL_NOTIFY_UNKNOWN_CODE";
}

}  // namespace

// ---------------------------------------------------------------------------
// Logging in and out.

void GcApiLogin(const wchar_t* account, const wchar_t* password, const wchar_t* character) {
  // Bit 29 is left out of this mask, while log-out and account creation pass all bits. Running the
  // transactions next lets the cancelled ones finish before the new login changes the session.
  GcCancelTransactions(0xDFFFFFFFu);
  GcRunTransactions();
  if (!GcPortalIsLoaded()) {
    PostLoginFailure(GC_LOGIN_NO_LIBRARY, nullptr, false);
    return;
  }
  s_gameAccountCount = 0;
  s_session.noCharacter = character == nullptr;
  GcCopyText(s_session.requestedName, character ? character : GcSessionGetCharacterName());
  s_portalPending = true;
  if (!account || !password) {
    GcPortalRequestGameToken(GC_PORTAL_PROGRAM_NAME);
    return;
  }
  GcCopyText(s_session.account, account);
  GcCopyText(s_session.password, password);
  GcPortalRegisterNotify(GcPortalNotifyProc, 0);
  GcPortalLogin(s_session.account, s_session.password);
  // The library has taken the password; it does not linger here.
  volatile wchar_t* p = s_session.password;
  // The writes go through a volatile pointer, so the compiler may not drop them although nothing
  // here reads the password again.
  for (uint32_t i = 0; i < GC_PASSWORD_CHARS; ++i)
    p[i] = 0;
}

// Picks up after a list of several accounts. The list was reported as a failure, which ended the
// portal stage, so the pending flag is set again. The requested character is still the one from
// GcApiLogin.
void GcApiSelectPortalAccount(const wchar_t* gameAccount) {
  s_portalPending = true;
  GcCopyText(s_session.account, gameAccount);
  GcPortalRequestGameToken(s_session.account);
}

uint32_t GcApiGetGameAccountList(uint32_t out[2]) { return GcPortalGetGameAccountList(out); }

uint32_t GcApiGetGameAccountCount() { return s_gameAccountCount; }
const wchar_t* GcApiGetGameAccountName(uint32_t index) {
  return index < s_gameAccountCount ? s_gameAccounts[index] : nullptr;
}

void GcApiChooseGameAccount(const wchar_t* gameAccount) {
  // Only a name from the portal's last list is accepted. A null name skips the loop and is refused
  // with the log message.
  for (uint32_t i = 0; gameAccount && i < s_gameAccountCount; ++i)
    if (!StrCmp(s_gameAccounts[i], gameAccount)) {
      GcApiSelectPortalAccount(s_gameAccounts[i]);
      return;
    }
  LogMsg(2, "GcApi: game account not offered by the portal refused");
}
void GcApiLoginSecondaryAuth(uintptr_t a, uintptr_t b) { GcPortalLoginSecondaryAuth(a, b); }

void GcApiLogout() {
  // Cancelled transactions finish before the session is cleared, so their Complete methods cannot
  // write into it afterwards.
  GcCancelTransactions(0xFFFFFFFFu);
  GcRunTransactions();
  if (AuthOpen())
    GcAuthSendLogout(0);
  GcClearSession();
  // Read after GcClearSession has emptied the character name, which GcApiIsPlaying tests first, so
  // the record shows the state after the log-out.
  uint32_t state = GcApiIsPlaying() ? 1 : 0;
  GcTransPost(GC_RECORD_SESSION_STATE, &state, 4);
  GcCharListClear();
  s_session.masks[0] = s_session.masks[1] = 0;
  s_session.adjusted[0] = s_session.adjusted[1] = 0;
}

// Clears what belongs to the character and the login, but leaves the e-mail, territories, account
// type and masks. Log-out clears the masks itself; GcSessionReset clears everything.
void GcClearSession() {
  GcSessionSetCharacter(L"", nullptr);
  GcNotesClear();
  s_session.featureCount = 0;
  s_session.authDataStatus = GC_PENDING;
}

// ---------------------------------------------------------------------------
// Account requests.

void GcApiCreateAccount(const wchar_t* email, const wchar_t* password, const wchar_t* text) {
  GcCancelTransactions(0xFFFFFFFFu);
  CreateAccountTrans* t = new CreateAccountTrans;
  GcCopyText(t->email, email);
  // Hashes the transaction's own copy of the e-mail, so the hash and the address sent with it come
  // from the same text. A null password counts as an empty one.
  CredentialHash(t->email, password ? password : L"", t->hash);
  GcCopyText(t->text, text);
  GcTransQueue(t);
}

void GcApiChangeEmail(const wchar_t* newEmail, const wchar_t* password) {
  ChangeEmailTrans* t = new ChangeEmailTrans;
  GcCopyText(t->current, s_session.email);
  GcCopyText(t->next, newEmail);
  CredentialHash(t->current, password ? password : L"", t->oldHash);
  CredentialHash(t->next, password ? password : L"", t->newHash);
  // Decided from the account status at the time of the request, not when the answer arrives.
  t->applyNow = s_session.accountStatus == 2 || s_session.accountStatus == 3;
  GcTransQueue(t);
}

void GcApiRequestValidation() { GcTransQueue(new PlainTrans(0x03, 23, GC_RECORD_VALIDATION, false, false)); }

void GcApiResetPassword(const wchar_t* email) {
  PlainTrans* t = new PlainTrans(0x04, 24, GC_RECORD_RESET_PASSWORD, true, true);
  GcCopyText(t->text, email);
  GcTransQueue(t);
}

void GcApiChangePassword(const wchar_t* oldPassword, const wchar_t* newPassword) {
  PlainTrans* t = new PlainTrans(0x05, 25, GC_RECORD_CHANGE_PASSWORD, true, false);
  GcCopyText(t->text, s_session.email);
  CredentialHash(s_session.email, oldPassword ? oldPassword : L"", t->oldHash);
  CredentialHash(s_session.email, newPassword ? newPassword : L"", t->newHash);
  GcTransQueue(t);
}

void GcApiGetAccountContent() { GcTransQueue(new ContentTrans); }

void GcApiSubmitLoginCode(const wchar_t* code) {
  PlainTrans* t = new PlainTrans(0x26, 50, GC_RECORD_LOGIN_CODE, false, true);
  // Bounded to 11 characters, not to the size of the text field, which is sized for an e-mail.
  GcCopyText(t->text, 11, code);
  GcTransQueue(t);
}

// Uploads the auth data block. Returns false until a login has delivered one, as there is nothing
// to replace yet. A true result means the data matched or was queued; the server's answer comes
// through the record and the result callback. data may be null when bytes is 0.
bool GcApiSetAuthData(const void* data, uint32_t bytes) {
  ASSERTMSG(bytes <= GC_AUTH_DATA_MAX, "bytes <= sizeof(trans->m_authData)");
  if (s_session.authDataStatus == GC_PENDING)
    return false;
  // Unchanged data is not sent again, but only while the last status is 0; after a failed upload
  // the same bytes go out once more.
  if (s_session.authDataStatus == 0 && bytes == s_session.authDataBytes &&
      (!bytes || memcmp(data, s_session.authData, bytes) == 0))
    return true;
  AuthDataTrans* t = new AuthDataTrans;
  if (bytes) {
    memcpy(t->data, data, bytes);
    memcpy(s_session.authData, data, bytes);
  }
  t->bytes = bytes;
  // The session's copy changes before the server answers, so GcApiGetAuthData returns the new
  // block at once.
  s_session.authDataBytes = bytes;
  GcTransQueue(t);
  GcRunTransactions();
  return true;
}

// Gives out a pointer into the session, not a copy, so the bytes behind it change with the next
// upload or login. While the status is pending the length is 0, whatever an earlier login left in
// the buffer.
uint32_t GcApiGetAuthData(const uint8_t** data, uint32_t* bytes) {
  *data = s_session.authData;
  *bytes = s_session.authDataStatus == GC_PENDING ? 0 : s_session.authDataBytes;
  if (s_session.authDataStatus == GC_PENDING)
    LogMsg(1, "GcApi: no preference data from the login; the defaults stay");
  return s_session.authDataStatus;
}

void GcApiSetAuthDataResultProc(void (*proc)(uint32_t result)) { s_authDataResult = proc; }

bool GcApiIsAuthOpen() { return AuthOpen(); }

// ---------------------------------------------------------------------------
// Messages without a transaction.

void GcApiSendLoginChoice(uint8_t choice) {
  if (!AuthOpen())
    return;
  uintptr_t words[] = {38, choice};
  GcAuthSend(words, 2);
}

void GcApiSendCommValue(const wchar_t* text) {
  if (!AuthOpen())
    return;
  // The text is cut to this buffer, which limits what goes into the message.
  wchar_t bounded[256];
  GcCopyText(bounded, text);
  uintptr_t words[] = {17, (uintptr_t)bounded};
  GcAuthSend(words, 2);
}

void GcApiSetLanguage(uint32_t language) {
  // Values out of range and the language already set are ignored without a report.
  if (language > GC_LANGUAGE_MAX || language == GcAuthGetLanguage())
    return;
  GcAuthSetLanguage(language);
}

// ---------------------------------------------------------------------------
// Getters and setters.

uint64_t GcApiGetAccessMask(uint32_t adjusted) { return adjusted ? s_session.adjusted[0] : s_session.masks[0]; }
uint64_t GcApiGetExtraAccessMask(uint32_t adjusted) { return adjusted ? s_session.adjusted[1] : s_session.masks[1]; }
uint32_t GcApiGetTerritory() { return s_session.territory; }
uint32_t GcApiGetHomeTerritory() { return s_session.homeTerritory; }
// Changes the current territory; the home territory keeps the login's value. -3 means leave it as
// it is.
void GcApiSetTerritory(int32_t territory) {
  if (territory != -3)
    s_session.territory = (uint32_t)territory;
}
uint32_t GcApiGetAccountType() { return s_session.accountType; }
uint32_t GcApiGetAccountStatus() { return s_session.accountStatus; }

// Finds the first entry whose id is not below the wanted one. With ids 2, 5, 9 and feature 5, the
// range 0..3 shrinks to 0..1, then to 1..1, and entry 1 matches. A missing feature returns 0, the
// same as one with amount 0.
uint32_t GcApiGetAccountFeatureCount(uint16_t feature) {
  uint32_t lo = 0, hi = s_session.featureCount;
  while (lo < hi) {
    uint32_t mid = (lo + hi) / 2;
    if (s_session.features[mid].id < feature)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo < s_session.featureCount && s_session.features[lo].id == feature ? s_session.features[lo].amount : 0;
}

uint32_t GcApiGetRenamesUsed() { return s_session.renamesUsed; }
void GcApiAddRenameUsed() { ++s_session.renamesUsed; }
void GcApiGetEmail(wchar_t* out, uint32_t chars) {
  if (chars)
    GcCopyText(out, chars, s_session.email);
}
const uint8_t* GcApiGetMachineId() { return GcAuthGetMachineId(); }
bool GcApiIsPlaying() { return GcSessionGetCharacterName()[0] && GcAuthIsPlaying(); }

// With the auth connection closed, the value is pending and the connection's own status is
// returned, where 0 and pending both read as GC_PENDING. With it open, the stored value and status
// are returned, which may still be pending.
uint32_t GcApiGetMotd(uint32_t* value) {
  if (!AuthOpen()) {
    *value = GC_PENDING;
    uint32_t serial = 0;
    int32_t status = GcAuthGetStatus(&serial);
    return status == GC_STATUS_PENDING || status == 0 ? GC_PENDING : (uint32_t)status;
  }
  *value = s_motdValue;
  return s_motdStatus;
}

uint32_t GcApiGetServerFileState() { return s_session.serverFileStatus; }
const uint8_t* GcSessionGetAccountId() { return s_session.accountId; }

// ---------------------------------------------------------------------------
// The login library's notifications.

void GcSessionSetNoticePost(void (*post)(uint32_t, const void*, uint32_t)) { s_noticePost = post; }

void GcPortalNotifyProc(uint32_t code, uintptr_t, const GcPortalNotifyData* data) {
  // The library's thread: copy what the game thread needs and post it.
  GcBlock<GC_PORTAL_NOTICE_MAX> b;
  b.U32(code);
  GcPortalNotifyData none = {};
  if (!data)
    data = &none;
  // Packs four 16-bit values into two words, the error lowest: error 42 with detail[0] 7 gives
  // 0x0007002A. GcPortalHandleNotice unpacks them in the same order.
  b.U32(data->error | (uint32_t)data->detail[0] << 16).U32(data->detail[1] | (uint32_t)data->detail[2] << 16);
  for (uint32_t v : data->values)
    b.U32(v);
  // The list pointer travels as a plain number. The handler never follows it; it works from the
  // names copied below, since the list belongs to the library.
  b.U64((uint64_t)(uintptr_t)data->accounts);
  const wchar_t* first = code == 4 && data->values[1] && data->accounts ? data->accounts[0] : nullptr;
  b.Text(first, GC_EMAIL_CHARS);
  // Several accounts: their names, copied here while the list is the
  // library's to keep.
  if (code == 4 && data->values[1] > 1 && data->accounts) {
    uint32_t n = data->values[1] < GC_GAME_ACCOUNTS_MAX ? data->values[1] : GC_GAME_ACCOUNTS_MAX;
    for (uint32_t i = 0; i < n; ++i)
      b.Text(data->accounts[i], GC_EMAIL_CHARS);
  }
  if (s_noticePost)
    s_noticePost(GC_RECORD_PORTAL_NOTICE, b.b, b.n);
}

// Takes the block built by GcPortalNotifyProc and advances the login. On the password path, code 0
// leads to the account list, code 4 to a token request and code 2 to the LoginTrans; an error at
// any of these posts a login failure instead.
void GcPortalHandleNotice(const void* payload, uint32_t bytes) {
  uint32_t nameBytes = bytes - GC_PORTAL_NOTICE_BYTES;
  // After the fixed part the block may hold only whole names of 2 * GC_EMAIL_CHARS bytes. For a
  // short block the subtraction above wraps around, but the first test already rejects it.
  if (bytes < GC_PORTAL_NOTICE_BYTES || bytes > GC_PORTAL_NOTICE_MAX || nameBytes % (2 * GC_EMAIL_CHARS)) {
    LogMsg(2, "Portal: notification of %u bytes dropped", bytes);
    return;
  }
  uint32_t code = GcMsg32(payload, 0);
  uint16_t detail[4] = {(uint16_t)GcMsg32(payload, 4), (uint16_t)(GcMsg32(payload, 4) >> 16),
                        (uint16_t)GcMsg32(payload, 8), (uint16_t)(GcMsg32(payload, 8) >> 16)};
  uint32_t error = detail[0];
  uint32_t values[4];
  for (int i = 0; i < 4; ++i)
    values[i] = GcMsg32(payload, 12 + 4 * i);
  switch (code) {
    case 0:
      if (!error)
        GcPortalListGameAccounts(0);
      else
        PostLoginFailure(error == 42 ? GC_LOGIN_LIBRARY_42 : error, detail, false);
      break;
    case 1:
      if (!error)
        GcTransPost(GC_RECORD_PORTAL_VALUE, &values[0], 4);
      else
        PostLoginFailure(error, detail, false);
      break;
    case 2:
      if (!error) {
        // From here on the login is a transaction of kind 1.
        s_portalPending = false;
        LoginTrans* t = new LoginTrans;
        GcPortalGetUserId(t->userId);
        // Spreads four 32-bit values into 16 token bytes, low byte first: 0x04030201 becomes 01 02
        // 03 04.
        for (int i = 0; i < 4; ++i)
          for (int k = 0; k < 4; ++k)
            t->token[4 * i + k] = (uint8_t)(values[i] >> 8 * k);
        t->noCharacter = s_session.noCharacter;
        GcCopyText(t->requested, s_session.requestedName);
        GcTransQueue(t);
      } else {
        PostLoginFailure(error, detail, false);
        LogMsg(1, "Portal login failure");
      }
      // Starts the queued login now instead of waiting for the next regular run.
      GcRunTransactions();
      break;
    case 4:
      if (values[1] == 1) {
        // The first name sits at offset 36: 4 for the code, 8 for error and detail, 16 for the
        // four values and 8 for the list pointer.
        GcMsgText(payload, 36, GC_EMAIL_CHARS, s_session.account, GC_EMAIL_CHARS);
        GcPortalRequestGameToken(GC_PORTAL_PROGRAM_NAME);
      } else if (values[1] == 0) {
        LogMsg(2, "No Ov1 account associated with this portal account");
        PostLoginFailure(error ? GC_LOGIN_LIST_FAILED : GC_LOGIN_NO_ACCOUNT, detail, true);
      } else {
        LogMsg(2, "Too many Ov1 accounts associated with this portal account (n=%u)", values[1]);
        // Counted from the names actually in the block, not from values[1], because the sender
        // stops at GC_GAME_ACCOUNTS_MAX. The names stay available for GcApiChooseGameAccount after
        // the failure below is posted.
        s_gameAccountCount = nameBytes / (2 * GC_EMAIL_CHARS);
        if (values[1] > s_gameAccountCount)
          LogMsg(2, "GcApi: %u game accounts kept of %u", s_gameAccountCount, values[1]);
        for (uint32_t i = 0; i < s_gameAccountCount; ++i)
          GcMsgText(payload, GC_PORTAL_NOTICE_BYTES + 2 * GC_EMAIL_CHARS * i, GC_EMAIL_CHARS, s_gameAccounts[i],
                    GC_EMAIL_CHARS);
        PostLoginFailure(GC_LOGIN_TOO_MANY_ACCOUNTS, detail, false);
      }
      break;
    case 6:
      break;
    default:
      LogMsg(2, "Unknown PortalNotify code = %s", NotifyName(code));
      PostLoginFailure(GC_LOGIN_UNEXPECTED, detail, false);
      break;
  }
}

// ---------------------------------------------------------------------------
// Notices.

void GcSessionOnHello(uint32_t value) {
  s_motdValue = value;
  s_motdStatus = 0;
  GcTransPost(GC_RECORD_MOTD, &value, 4);
}

// Replaces masks and features in the middle of a session, for example after a change of rights.
// The account type stays from the login and feeds into Adjust, and the record is empty because
// listeners read the new state through the getters.
void GcSessionOnAccess(const void* msg) {
  // {trans, mask 1 (8), mask 2 (8), features (n bytes)}
  s_session.masks[0] = GcMsg64(msg, 8);
  s_session.masks[1] = GcMsg64(msg, 16);
  s_session.featureCount = ReadFeatures(msg, 24, s_session.features);
  SortFeatures(s_session.features, s_session.featureCount);
  Adjust();
  GcTransPost(GC_RECORD_ACCESS, nullptr, 0);
}

void GcSessionOnFileEnded() {
  s_session.serverFileStatus = 0;
  GcAuthReselect(0);
  GcTransPost(GC_RECORD_FILE_ENDED, nullptr, 0);
}

// Covers the stretch before a LoginTrans exists, when there is no transaction to cancel. Posts a
// login failure with result 1 and returns true, or returns false if no portal login was pending.
bool GcSessionCancelPortalLogin() {
  if (!s_portalPending)
    return false;
  const uint16_t none[4] = {};
  PostLoginFailure(1, none, false);
  return true;
}

void GcSessionReset() {
  s_portalPending = false;
  // Zeroes all fields and puts both statuses back to GC_PENDING through their initialisers. The
  // message-of-the-day value and the callbacks live outside the struct and survive.
  s_session = Session{};
  s_gameAccountCount = 0;
  GcCharListClear();
  GcSessionSetCharacter(L"", nullptr);
  GcNotesClear();
}
