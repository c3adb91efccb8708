/*
 * Drives the client's account, character, map, store and social requests against an in-process
 * realm and compares the records they post byte by byte. The login library is replaced by a table
 * of recording functions, and Notify plays its notifications: they pass through GcPortalNotifyProc
 * and NoticePost into GcPortalHandleNotice, after which transactions run at once. A typical test
 * connects or logs in, calls a GcApi function, pumps, and then reads the latest record of a code
 * through Last, or counts the messages the realm saw through Seen. The portal double, the record
 * list and the realm's state are shared, so order within a test matters, and a test that changes
 * longer-lived figures puts them back.
 */
#ifndef _WIN32  // host socket doubles carry the bytes to the realm in-process
#include "ov/net/cli/gcapi.h"
#include "ov/net/cli/gcchar.h"
#include "ov/net/cli/gcmap.h"
#include "ov/net/cli/gcportal.h"
#include "ov/net/cli/gcsession.h"
#include "ov/net/cli/gcsocial.h"
#include "ov/net/cli/gcstore.h"
#include "ov/net/cli/gctest_realm.h"
#include "net/realm/realmacctreq.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace gctest;

// A double of the login library: records its calls; the test delivers the
// notifications.
struct PortalDouble {
  GcPortalNotifyFn notify = nullptr;
  std::wstring account, password, language;
  // Kept beside the text because a null language is stored as an empty string and could not be
  // told from one that was really empty.
  bool noLanguage = false;
  std::vector<std::wstring> tokenNames;
  int lists = 0, cancels = 0;
} s_portal;

void DInitialize(uint32_t) {}
void DInitializeWithParams(uint32_t, uint32_t, const void*, uint32_t, const wchar_t*) {}
void DNothing() {}
void DRegisterNotify(GcPortalNotifyFn proc, uintptr_t) { s_portal.notify = proc; }
// Copies the texts, so the checks do not depend on how long the caller's pointers live. Account
// and password must not be null, since a std::wstring cannot be assigned from a null pointer; only
// the language may be.
void DLogin(const wchar_t* a, const wchar_t* p, const wchar_t* lang) {
  s_portal.account = a;
  s_portal.password = p;
  s_portal.noLanguage = !lang;
  s_portal.language = lang ? lang : L"";
}
void DSecondary(uintptr_t, uintptr_t) {}
void DUserId(uint8_t out[16]) { memset(out, 0x55, 16); }
void DList(uintptr_t) { ++s_portal.lists; }
void DToken(const wchar_t* name) { s_portal.tokenNames.push_back(name); }
void DCancel() { ++s_portal.cancels; }
uint32_t DAccountList(uint32_t out[2]) {
  out[0] = out[1] = 0;
  return 0;
}
// Filled by position, so the order must follow the members of GcPortalEntries. DNothing and
// DCancel have the same signature, and swapping such entries would still compile.
const GcPortalEntries kDouble = {DInitialize, DInitializeWithParams, DNothing, DNothing, DRegisterNotify, DLogin,
                                 DSecondary,  DUserId,               DList,    DToken,   DCancel,         DAccountList};

// Record 206 as the game thread would take it.
void NoticePost(uint32_t code, const void* data, uint32_t bytes) {
  // A failed ASSERT returns from this function only; the test that sent the notification goes on,
  // but without the notice being handled.
  ASSERT_EQ(code, (uint32_t)GC_RECORD_PORTAL_NOTICE);
  GcPortalHandleNotice(data, bytes);
  // Running the transactions here lets a test read the resulting login record straight after
  // Notify, without a Pump.
  GcRunTransactions();
}
// The accounts pointer sits between the second and third value, so a caller that passes a whole
// token must give nullptr in its place: v[0], v[1], nullptr, v[2], v[3].
void Notify(uint32_t code, uint16_t error, uint32_t v0 = 0, uint32_t v1 = 0, const wchar_t* const* accounts = nullptr,
            uint32_t v2 = 0, uint32_t v3 = 0) {
  // The three detail values are fixed and distinct; the failure test expects the first, 7, in the
  // upper half of the record's detail word.
  GcPortalNotifyData d = {error, {7, 8, 9}, {v0, v1, v2, v3}, accounts};
  GcPortalNotifyProc(code, 0, &d);
}

// Copies four bytes out, so the offset need not be aligned. The offset is not checked: the block
// must hold at least at + 4 bytes, which is why tests assert a record's size before they read far
// into it.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v;
  memcpy(&v, b.data() + at, 4);
  return v;
}
float F32(const std::vector<uint8_t>& b, size_t at) {
  float v;
  memcpy(&v, b.data() + at, 4);
  return v;
}
// Reads up to the given number of 16-bit units and stops at the first zero unit. Only the low byte
// of each unit is kept, so it suits plain ASCII texts; a field without an end mark yields all its
// units.
std::string Text(const std::vector<uint8_t>& b, size_t at, size_t units) {
  std::string s;
  for (size_t i = 0; i < units && (b[at + 2 * i] | b[at + 2 * i + 1]); ++i)
    s += (char)b[at + 2 * i];
  return s;
}

// Puts the portal double and the notice hook around each test. The base fixture is set up first
// and torn down last, so the realm is there for as long as the hooks are.
struct GcRequestTest : RealmFixture {
  GcRequestTest() : RealmFixture(L"gcrequest_test.dat") {}
  void SetUp() override {
    RealmFixture::SetUp();
    // A fresh double per test, so the call counts and token names start empty.
    s_portal = PortalDouble{};
    GcPortalSetEntries(&kDouble);
    GcSessionSetNoticePost(NoticePost);
    // The login test finds this port again in the address of its login result.
    RealmAcctSetGamePort(6113);
  }
  void TearDown() override {
    GcSessionSetNoticePost(nullptr);
    GcPortalSetEntries(nullptr);
    RealmFixture::TearDown();
  }
  // The records of a code, in order.
  std::vector<std::vector<uint8_t>> Records(uint32_t code) {
    std::vector<std::vector<uint8_t>> out;
    for (auto& r : s_txRecords)
      if (r.first == code)
        out.push_back(r.second);
    return out;
  }
  std::vector<uint8_t> Last(uint32_t code) {
    // A missing record is reported as a failure, but the caller still gets 4,096 zero bytes, so
    // that reads at small offsets stay inside a block and the test can run to its end.
    auto all = Records(code);
    EXPECT_FALSE(all.empty()) << "record " << code;
    return all.empty() ? std::vector<uint8_t>(4096) : all.back();
  }
  std::vector<uint32_t> SeenIds() {
    std::vector<uint32_t> ids;
    for (const RealmAuthSeen& s : RealmAuthSeenList())
      ids.push_back(s.id);
    return ids;
  }
  // Adds one for each message of this id the realm has listed; tests use it to prove that a
  // request was sent once or not at all.
  uint32_t Seen(uint32_t id) {
    uint32_t n = 0;
    for (const RealmAuthSeen& s : RealmAuthSeenList())
      n += s.id == id;
    return n;
  }
  // Connected to the realm, nothing queued.
  void Connect() {
    Select();
    Accept();
  }
  // A whole log-in through the library double.
  void LogIn(const wchar_t* character = nullptr, const wchar_t* account = L"tester") {
    // Plays the library's part step by step: the login succeeds, one game account is listed, and
    // the token follows. The order matters, because each notification answers what the client
    // asked for after the one before.
    Select();
    Accept();
    GcApiLogin(account, L"secret", character);
    Notify(0, 0);
    const wchar_t* names[] = {account};
    Notify(4, 0, 0, 1, names);
    uint8_t token[16];
    // Narrowing character by character is right only for ASCII account names.
    const std::string narrow(account, account + wcslen(account));
    // The token is registered with the realm under this account before the client presents it; the
    // realm refuses one it does not know, as UnknownTokenIsRefused shows.
    RealmAcctIssueTokenFor(narrow.c_str(), token);
    // The 16 token bytes travel as the four 32-bit values of the notification, copied as they lie
    // in memory, so their order is kept.
    uint32_t v[4];
    memcpy(v, token, 16);
    Notify(2, 0, v[0], v[1], nullptr, v[2], v[3]);
    Pump();
  }
};

TEST_F(GcRequestTest, LoginFillsEveryFieldOfItsResultAndTheSession) {
  // Set before the login, because GcPortalLogin reads the language when it is called; index 6 of
  // the code table is zh-Hant.
  GcApiSetLanguage(6);
  LogIn();
  EXPECT_EQ(s_portal.account, L"tester");
  EXPECT_EQ(s_portal.language, L"zh-Hant");
  EXPECT_EQ(s_portal.lists, 1);
  ASSERT_EQ(s_portal.tokenNames.size(), 1u);
  // With a single listed account the token is asked for under the program's name; only a choice
  // among several uses the account's own name.
  EXPECT_EQ(s_portal.tokenNames[0], L"ov1");

  std::vector<uint8_t> r = Last(GC_RECORD_LOGIN);
  ASSERT_EQ(r.size(), (size_t)GC_LOGIN_RESULT_BYTES);
  EXPECT_EQ(U32(r, GC_LOGIN_AT_RESULT), 0u);
  EXPECT_EQ(Text(r, GC_LOGIN_AT_EMAIL, 64), "tester");
  EXPECT_EQ(Text(r, GC_LOGIN_AT_NAME, 20), "Aria");  // none asked: the first listed
  // The address starts with family 2, then holds the port in network byte order, high byte first,
  // and then the IPv4 bytes. 0x17 and 0xE1 give 6113, the port set in SetUp.
  EXPECT_EQ(r[GC_LOGIN_AT_ADDRESS], 2);
  EXPECT_EQ(r[GC_LOGIN_AT_ADDRESS + 2] << 8 | r[GC_LOGIN_AT_ADDRESS + 3], 6113);
  EXPECT_EQ(r[GC_LOGIN_AT_ADDRESS + 4], 127);
  EXPECT_EQ(U32(r, GC_LOGIN_AT_HOME), 4u);  // message 8 replaced message 17's 2
  EXPECT_EQ(U32(r, GC_LOGIN_AT_DETAIL), 0u);
  EXPECT_EQ(U32(r, GC_LOGIN_AT_STATUS), 1u);
  EXPECT_EQ(U32(r, GC_LOGIN_AT_VALUE), 0x1234u);
  EXPECT_EQ(U32(r, GC_LOGIN_AT_TYPE), 1u);
  EXPECT_EQ(r[GC_LOGIN_AT_ACCOUNT_ID], 0xA0);
  EXPECT_EQ(r[GC_LOGIN_AT_ACCOUNT_ID + 15], 15);
  EXPECT_EQ(r[GC_LOGIN_AT_CHARACTER_ID], 0);
  EXPECT_EQ(U32(r, GC_LOGIN_AT_MASK1), 3u);
  EXPECT_EQ(U32(r, GC_LOGIN_AT_MASK1 + 4), 1u);
  EXPECT_EQ(U32(r, GC_LOGIN_AT_MASK2), 0x10u);
  EXPECT_EQ(U32(r, GC_LOGIN_AT_MASK2 + 4), 0x80000000u);
  EXPECT_EQ(U32(r, GC_LOGIN_AT_FURTHER), 0xF00Du);
  EXPECT_EQ(U32(r, GC_LOGIN_AT_RENAMES), 3u);
  EXPECT_EQ(U32(r, GC_LOGIN_AT_VALUES27), 0x27Au);
  EXPECT_EQ(U32(r, GC_LOGIN_AT_VALUES27 + 4), 0x27Bu);
  EXPECT_EQ(U32(r, GC_LOGIN_AT_FLAG34), 1u);
  EXPECT_EQ(U32(r, GC_LOGIN_AT_BYTES34), 4u);  // the test account's card cells
  EXPECT_EQ(U32(r, GC_LOGIN_AT_BYTES34 + 8), 80u);

  // The replies in the realm's order, and the account status record.
  EXPECT_EQ(U32(Last(GC_RECORD_ACCOUNT_STATUS), 0), 1u);
  EXPECT_EQ(GcCharCount(), 2u);
  EXPECT_EQ(std::wstring(GcSessionGetCharacterName()), L"Aria");
  EXPECT_EQ(GcSessionGetCharacterId()[0], 0xC1);  // the listed entry's
  EXPECT_EQ(GcApiGetHomeTerritory(), 4u);
  EXPECT_EQ(GcApiGetTerritory(), 4u);
  EXPECT_EQ(GcApiGetRenamesUsed(), 3u);
  // The two 32-bit words checked above at MASK1 form one 64-bit mask, low word first: 3 and 1 give
  // 0x0000000100000003.
  EXPECT_EQ(GcApiGetAccessMask(0), 0x0000000100000003ull);
  // Features arrive unsorted and are found by binary search.
  EXPECT_EQ(GcApiGetAccountFeatureCount(2), 5u);
  EXPECT_EQ(GcApiGetAccountFeatureCount(7), 3u);
  EXPECT_EQ(GcApiGetAccountFeatureCount(9), 1u);
  // An id the account does not hold counts 0 instead of failing.
  EXPECT_EQ(GcApiGetAccountFeatureCount(3), 0u);
  const uint8_t* prefs = nullptr;
  uint32_t prefBytes = 0;
  // The answer is 0 once the login delivered the block; before that it is GC_PENDING.
  EXPECT_EQ(GcApiGetAuthData(&prefs, &prefBytes), 0u);
  EXPECT_EQ(std::string((const char*)prefs, prefBytes), "prefs");
  // No character was asked for: the online status went out.
  EXPECT_EQ(Seen(14), 1u);
  // The notes after the log-in and their count.
  EXPECT_EQ(GcNotesCount(), 2u);
  EXPECT_EQ(U32(Last(GC_RECORD_NOTE_COUNT), 0), 2u);
  GcAccountNote note;
  // The remaining 14 bytes are zero; the lookup takes the whole 16-byte identifier.
  uint8_t noteId[16] = {0xE0, 1};
  ASSERT_TRUE(GcApiGetAccountNote(noteId, &note));
  EXPECT_EQ(note.value, 1u);
  EXPECT_EQ(std::wstring(note.name2), L"Aria");
  // Ticks of 100 nanoseconds: a fixed base of 109,207 whole days, then 45,000 days of
  // 864,000,000,000 ticks and 600 minutes of 600,000,000 ticks.
  EXPECT_EQ(note.fileTime, 94354848000000000ull + 45000ull * 864000000000ull + 600ull * 600000000ull);
  // A character chosen while the connection plays: record 43 says 1.
  auto states = Records(GC_RECORD_SESSION_STATE);
  // Must stop the test here when the list is empty, since back() on an empty vector is undefined.
  ASSERT_FALSE(states.empty());
  EXPECT_EQ(U32(states.back(), 0), 1u);

  GcApiSelectCharacter(L"Bram");
  Pump();
  std::vector<uint8_t> sel = Last(GC_RECORD_SELECT);
  // The offsets below follow from the layout: the result takes 4 bytes, the name 40, so the
  // identity starts at 44, the address at 60 and the value at 84, which ends the record at 88.
  ASSERT_EQ(sel.size(), (size_t)GC_SELECT_BYTES);
  EXPECT_EQ(U32(sel, 0), 0u);
  EXPECT_EQ(Text(sel, 4, 20), "Bram");
  EXPECT_EQ(sel[44], 0xC2);
  EXPECT_EQ(U32(sel, 84), 7u);
  // The selection also changes the session: name and identity now belong to Bram, where the login
  // had chosen Aria.
  EXPECT_EQ(std::wstring(GcSessionGetCharacterName()), L"Bram");
  EXPECT_EQ(GcSessionGetCharacterId()[0], 0xC2);
  EXPECT_EQ(U32(Last(GC_RECORD_SESSION_STATE), 0), 1u);

  // Logging out sends message 13, posts session state 0 and empties the character list, the notes
  // and the access masks.
  GcApiLogout();
  Pump();
  EXPECT_EQ(Seen(13), 1u);
  EXPECT_EQ(U32(Last(GC_RECORD_SESSION_STATE), 0), 0u);
  EXPECT_EQ(GcCharCount(), 0u);
  EXPECT_EQ(GcNotesCount(), 0u);
  EXPECT_EQ(GcApiGetAccessMask(1), 0u);
}

TEST_F(GcRequestTest, LibraryFailuresBecomeLoginResults) {
  Connect();
  const wchar_t* two[] = {L"a", L"b"};
  // Each case is one notification and the login result it must become. The count goes out as the
  // second value, which code 4 reads as the number of accounts.
  struct Case {
    uint32_t code;
    uint16_t error;
    uint32_t count;
    uint32_t result;
    const wchar_t* log;
  } cases[] = {
      {0, 42, 0, GC_LOGIN_LIBRARY_42, nullptr},
      {0, 17, 0, 17, nullptr},
      {1, 3, 0, 3, nullptr},
      {2, 5, 0, 5, L"Portal login failure"},
      {4, 0, 2, GC_LOGIN_TOO_MANY_ACCOUNTS, L"Too many Ov1 accounts associated with this portal account (n=2)"},
      {4, 0, 0, GC_LOGIN_NO_ACCOUNT, L"No Ov1 account associated with this portal account"},
      {4, 6, 0, GC_LOGIN_LIST_FAILED, nullptr},
      {9, 0, 0, GC_LOGIN_UNEXPECTED, L"Unknown PortalNotify code = PORTAL_NOTIFY_AUTH_PORTAL_ID"},
      {42, 0, 0, GC_LOGIN_UNEXPECTED, L"Unknown PortalNotify code = PORTAL_NOTIFY_UNKNOWN_CODE"},
  };
  for (const Case& c : cases) {
    // Records and log lines are cleared for each case, so the counts of one below belong to this
    // notification alone.
    s_txRecords.clear();
    s_log.clear();
    // The list holds two names, so a case may not ask for a larger count; a count of 0 passes no
    // list at all.
    Notify(c.code, c.error, 0, c.count, c.count ? two : nullptr);
    auto r = Records(GC_RECORD_LOGIN);
    // Each failure posts one login record, of full size even though little of it is filled.
    ASSERT_EQ(r.size(), 1u) << c.code << "/" << c.error;
    ASSERT_EQ(r[0].size(), (size_t)GC_LOGIN_RESULT_BYTES);
    EXPECT_EQ(U32(r[0], 0), c.result) << c.code << "/" << c.error;
    // The detail word holds the error in its low half and the notification's first detail value in
    // its high half: error 17 gives 17 + 7 * 65536 = 458769. The account list cases are left out
    // of this check.
    if (c.code != 4)
      EXPECT_EQ(U32(r[0], GC_LOGIN_AT_DETAIL), c.error | 7u << 16);
    if (c.log)
      EXPECT_EQ(LogCount(c.log), 1) << c.code;
  }
  // Code 6 is ignored; code 1 without error hands its value on.
  s_txRecords.clear();
  Notify(6, 0);
  Notify(1, 0, 0x1234);
  EXPECT_TRUE(Records(GC_RECORD_LOGIN).empty());
  EXPECT_EQ(U32(Last(GC_RECORD_PORTAL_VALUE), 0), 0x1234u);
  // None of these notifications made the client send message 56 to the realm.
  EXPECT_EQ(Seen(56), 0u);
}

TEST_F(GcRequestTest, SeveralGameAccountsAreKeptForTheChoice) {
  Connect();
  GcApiLogin(L"twin", L"secret", nullptr);
  // 70 names, one longer than a name may be: 64 are kept, each cut to 63 units.
  std::vector<std::wstring> names;
  // Name 1 is the long one: 5 characters and 100 more make 105, of which 63 are kept. The others
  // stay short, so a cut shows only there.
  for (int i = 0; i < 70; ++i)
    names.push_back(L"acct" + std::to_wstring(i) + (i == 1 ? std::wstring(100, L'x') : L""));
  // The pointers are gathered only when the name list is complete, because growing the vector may
  // move the strings and leave earlier pointers dangling.
  std::vector<const wchar_t*> ptrs;
  for (auto& n : names)
    ptrs.push_back(n.c_str());
  Notify(4, 0, 0, 70, ptrs.data());
  EXPECT_EQ(U32(Last(GC_RECORD_LOGIN), 0), (uint32_t)GC_LOGIN_TOO_MANY_ACCOUNTS);
  ASSERT_EQ(GcApiGetGameAccountCount(), GC_GAME_ACCOUNTS_MAX);
  EXPECT_STREQ(GcApiGetGameAccountName(63), L"acct63");
  EXPECT_EQ(wcslen(GcApiGetGameAccountName(1)), GC_EMAIL_CHARS - 1);
  // Valid indices are 0 to 63; the first one past the end gives null.
  EXPECT_EQ(GcApiGetGameAccountName(64), nullptr);
  EXPECT_EQ(LogCount(L"GcApi: 64 game accounts kept of 70"), 1);
  // Only an offered name continues the login, with a token for that account.
  GcApiChooseGameAccount(L"someone");
  // The refused name must not reach the library, so no token request has been recorded yet.
  EXPECT_TRUE(s_portal.tokenNames.empty());
  EXPECT_EQ(LogCount(L"GcApi: game account not offered by the portal refused"), 1);
  GcApiChooseGameAccount(L"acct5");
  ASSERT_EQ(s_portal.tokenNames.size(), 1u);
  EXPECT_EQ(s_portal.tokenNames[0], L"acct5");
  // The token logs the chosen account in.
  uint8_t token[16];
  // This token is issued without naming an account, yet the login record below must carry acct5,
  // the name chosen from the list.
  RealmAcctIssueToken(token);
  uint32_t v[4];
  memcpy(v, token, 16);
  Notify(2, 0, v[0], v[1], nullptr, v[2], v[3]);
  Pump();
  auto login = Last(GC_RECORD_LOGIN);
  EXPECT_EQ(U32(login, 0), 0u);
  EXPECT_EQ(Text(login, GC_LOGIN_AT_EMAIL, 64), "acct5");
  // A record whose name bytes are not whole names is dropped; a new login
  // forgets the list.
  std::vector<uint8_t> odd(GC_PORTAL_NOTICE_BYTES + 3);
  GcPortalHandleNotice(odd.data(), (uint32_t)odd.size());
  EXPECT_EQ(LogCount(L"Portal: notification of 167 bytes dropped"), 1);
  GcApiLogin(L"twin", L"secret", nullptr);
  EXPECT_EQ(GcApiGetGameAccountCount(), 0u);
}

TEST_F(GcRequestTest, CancellingTheLoginCancelsItInTheLibrary) {
  GcApiCancel(1);
  GcApiCancel(2);
  // Two cancel calls, one library cancel: the value 1 is passed on to the library, the value 2 is
  // not.
  EXPECT_EQ(s_portal.cancels, 1);
  // Nothing was asked of the library: no result.
  EXPECT_TRUE(Records(GC_RECORD_LOGIN).empty());
}

// A login cancelled while the library still has it (here: waiting for the
// secondary code) ends with result 1 at once, only once; once the token came
// the login transaction reports its own cancellation.
TEST_F(GcRequestTest, CancellingBeforeTheTokenEndsTheLogin) {
  Connect();
  GcApiLogin(L"tester", L"secret", nullptr);
  // Code 1 without an error does not end the login, so the library still has it when the cancel
  // comes.
  Notify(1, 0, 4);
  GcApiCancel(1);
  GcApiCancel(1);
  ASSERT_EQ(Records(GC_RECORD_LOGIN).size(), 1u);
  EXPECT_EQ(U32(Last(GC_RECORD_LOGIN), 0), 1u);
  // Both cancels reach the library although only the first one posts a login record.
  EXPECT_EQ(s_portal.cancels, 2);
  // A failure the library reported ends it as well: a cancel adds nothing.
  s_txRecords.clear();
  GcApiLogin(L"tester", L"secret", nullptr);
  Notify(0, 17);
  GcApiCancel(1);
  // The single record is the library's failure 17; had the cancel added its own, there would be
  // two and the last would say 1.
  ASSERT_EQ(Records(GC_RECORD_LOGIN).size(), 1u);
  EXPECT_EQ(U32(Last(GC_RECORD_LOGIN), 0), 17u);
}

TEST_F(GcRequestTest, LoginWithoutTheLibraryFailsAtOnce) {
  // Takes the double away again, so the wrappers act as if no library were loaded.
  GcPortalSetEntries(nullptr);
  GcApiLogin(L"tester", L"secret", nullptr);
  auto r = Records(GC_RECORD_LOGIN);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(U32(r[0], 0), (uint32_t)GC_LOGIN_NO_LIBRARY);
  // The failure comes before any network step: no connection attempt is waiting in the host
  // sockets.
  EXPECT_TRUE(HostSockPendingConnects().empty());
  // Unknown languages pass none.
  EXPECT_EQ(GcPortalLanguageCode(11), nullptr);
  EXPECT_STREQ(GcPortalLanguageCode(10), L"ru");
}

TEST_F(GcRequestTest, UnknownTokenIsRefused) {
  Connect();
  GcApiLogin(L"tester", L"secret", L"Aria");
  // These four values were never issued by the realm, so it refuses the token with result 5 and no
  // character list arrives.
  Notify(2, 0, 1, 2, nullptr, 3, 4);
  Pump();
  EXPECT_EQ(U32(Last(GC_RECORD_LOGIN), 0), 5u);
  EXPECT_EQ(GcCharCount(), 0u);
}

TEST_F(GcRequestTest, AccountRequestsPostTheirRecords) {
  Connect();
  GcApiCreateAccount(L"new@realm.example", L"pw", L"text");
  Pump();
  // Account creation reselects and cancels nothing it needs.
  std::vector<uint8_t> c = Last(GC_RECORD_CREATE_ACCOUNT);
  ASSERT_EQ(c.size(), (size_t)GC_CREATE_ACCOUNT_BYTES);
  EXPECT_EQ(U32(c, 0), 0u);
  EXPECT_EQ(U32(c, 8), 1u);
  EXPECT_EQ(U32(c, 12), 2u);
  EXPECT_EQ(U32(c, 16), 3u);
  EXPECT_EQ(U32(c, 20), 4u);
  // The address in the record is the one the realm sent back, not the one passed to
  // GcApiCreateAccount.
  EXPECT_EQ(Text(c, 24, 64), "created@realm.example");  // message 4's text
  EXPECT_EQ(U32(c, 176), 5u);

  GcApiGetAccountContent();
  GcApiRequestValidation();
  GcApiResetPassword(L"me@realm.example");
  GcApiChangePassword(L"old", L"new");
  GcApiChangeEmail(L"other@realm.example", L"pw");
  GcApiSubmitLoginCode(L"123456");
  // Six requests were made in a row before this one Pump, so the checks below also show that
  // queued requests are all answered and do not replace each other.
  Pump();
  std::vector<uint8_t> content = Last(GC_RECORD_ACCOUNT_CONTENT);
  ASSERT_EQ(content.size(), (size_t)GC_ACCOUNT_CONTENT_BYTES);
  EXPECT_EQ(U32(content, 4), 0x21u);
  EXPECT_EQ(U32(content, 8), 3u);
  EXPECT_EQ(U32(content, 12), 1u);
  EXPECT_EQ(U32(content, 16), 10u);
  EXPECT_EQ(U32(content, 32), 30u);
  EXPECT_EQ(U32(content, 36), 0u);
  struct {
    uint32_t code, bytes;
  } plain[] = {{GC_RECORD_VALIDATION, 4},
               {GC_RECORD_RESET_PASSWORD, GC_EMAIL_RESULT_BYTES},
               {GC_RECORD_CHANGE_PASSWORD, GC_EMAIL_RESULT_BYTES},
               {GC_RECORD_CHANGE_EMAIL, GC_CHANGE_EMAIL_BYTES},
               {GC_RECORD_LOGIN_CODE, 4}};
  // These records start with their result; the table gives the exact size for each code, and 0
  // must stand at the front.
  for (auto& p : plain) {
    std::vector<uint8_t> r = Last(p.code);
    EXPECT_EQ(r.size(), p.bytes) << p.code;
    EXPECT_EQ(U32(r, 0), 0u) << p.code;
  }
  EXPECT_EQ(Text(Last(GC_RECORD_RESET_PASSWORD), 4, 64), "me@realm.example");
  // The second text starts after the result and a first text of 64 units: 4 + 2 * 64 = 132.
  EXPECT_EQ(Text(Last(GC_RECORD_CHANGE_EMAIL), 132, 64), "other@realm.example");
  // Each request must have sent its own message, and sent it once.
  for (uint32_t id : {21u, 23u, 24u, 25u, 5u, 50u})
    EXPECT_EQ(Seen(id), 1u) << id;
}

// The realm answers a reset by the address: its web-reset addresses with 84
// (the account web page), others with 0; the record keeps the address sent.
// The e-mail change carries the new address, the password change none.
TEST_F(GcRequestTest, AccountRequestsReachTheRealmWithTheirValues) {
  Connect();
  struct {
    const wchar_t* address;
    uint32_t       result;
    const char*    seen;
  } resets[] = {{L"me@realm.example", 0, "24 me@realm.example"}, {L"web@realm.example", 84, "24 web@realm.example"}};
  for (auto& r : resets) {
    GcApiResetPassword(r.address);
    // Pumped after each request, because the realm double keeps only the last account request and
    // Last only sees the newest record.
    Pump();
    std::vector<uint8_t> record = Last(GC_RECORD_RESET_PASSWORD);
    EXPECT_EQ(U32(record, 0), r.result) << r.seen;
    // Skipping three characters drops the message number and the space, so \"24 web@...\" leaves
    // the address alone.
    EXPECT_EQ(Text(record, 4, 64), r.seen + 3);
    EXPECT_EQ(RealmAcctLastAccountRequest(), r.seen);
  }
  GcApiChangeEmail(L"other@realm.example", L"pw");
  Pump();
  EXPECT_EQ(U32(Last(GC_RECORD_CHANGE_EMAIL), 0), 0u);
  EXPECT_EQ(RealmAcctLastAccountRequest(), "5 other@realm.example");
  GcApiChangePassword(L"old", L"newer77");
  Pump();
  EXPECT_EQ(U32(Last(GC_RECORD_CHANGE_PASSWORD), 0), 0u);
  // The text after the number is empty, so the password change carried no address to the realm.
  EXPECT_EQ(RealmAcctLastAccountRequest(), "25 ");
}

TEST_F(GcRequestTest, ServerDataReplacesThePreferenceBlock) {
  std::vector<uint8_t> data(1025);
  // A pattern that wraps at 256, so neighbouring bytes differ and a shifted or shortened copy
  // would not compare equal.
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = (uint8_t)(i * 7);
  // Before the login delivered the server's block nothing may replace it.
  const uint8_t* kept = nullptr;
  // Starts at 1 so that the 0 checked below proves the call wrote it.
  uint32_t keptBytes = 1;
  EXPECT_EQ(GcApiGetAuthData(&kept, &keptBytes), GC_PENDING);
  EXPECT_EQ(keptBytes, 0u);
  // Refused while the server's block is pending; accepting it would let local data overwrite
  // preferences the client has not seen.
  EXPECT_FALSE(GcApiSetAuthData(data.data(), (uint32_t)data.size()));
  LogIn();
  EXPECT_TRUE(GcApiSetAuthData(data.data(), (uint32_t)data.size()));
  Pump();
  EXPECT_EQ(U32(Last(GC_RECORD_AUTH_DATA), 0), 0u);
  EXPECT_EQ(RealmAcctPrefs(), data);
  // The same block again: no transaction.
  EXPECT_TRUE(GcApiSetAuthData(data.data(), (uint32_t)data.size()));
  Pump();
  EXPECT_EQ(Records(GC_RECORD_AUTH_DATA).size(), 1u);
  EXPECT_EQ(Seen(33), 1u);
  EXPECT_EQ(GcApiGetAuthData(&kept, &keptBytes), 0u);
  EXPECT_EQ(std::vector<uint8_t>(kept, kept + keptBytes), data);
}

TEST_F(GcRequestTest, ImmediateMessagesNeedAnOpenConnection) {
  // Made without a connection, these three are dropped and not kept for later; otherwise the
  // counts at the end would be 2.
  GcApiSetOnlineStatus(1);
  GcApiSendLoginChoice(2);
  GcApiSendCommValue(L"value");
  Connect();
  GcApiSetLanguage(11);  // out of range
  GcApiSetLanguage(3);
  // Setting the same language again sends nothing, just as the value 11 did, which lies outside 0
  // to 10.
  GcApiSetLanguage(3);
  GcApiSetOnlineStatus(1);
  GcApiSendLoginChoice(2);
  GcApiSendCommValue(L"value");
  Pump();
  EXPECT_EQ(Seen(22), 1u);
  EXPECT_EQ(Seen(14), 1u);
  EXPECT_EQ(Seen(38), 1u);
  EXPECT_EQ(Seen(17), 1u);
  uint32_t value = 0;
  EXPECT_EQ(GcApiGetMotd(&value), 0u);
}

TEST_F(GcRequestTest, FriendNamesComeFromTheServerAndLongTextsAreCut) {
  Connect();
  GcApiFriendAdd(L"Aria", L"Cato", 2);
  // Only the first byte is set; it comes back at offset 8 of the friend record, where the 16-byte
  // identity starts.
  uint8_t id[16] = {9};
  GcApiFriendAddByGuid(id, L"Dora", 3);
  GcApiFriendSetName(id, L"Eve");
  Pump();
  auto friends = Records(GC_RECORD_FRIEND);
  ASSERT_EQ(friends.size(), 2u);
  ASSERT_EQ(friends[0].size(), (size_t)GC_FRIEND_BYTES);
  EXPECT_EQ(U32(friends[0], 4), 2u);
  EXPECT_EQ(Text(friends[0], 24, 20), "Aria");
  // The name shown is the realm's \"Friend Cato\", not the requested \"Cato\". The fields are 20
  // units wide, so the first name at 24 ends where the second starts: 24 + 40 = 64.
  EXPECT_EQ(Text(friends[0], 64, 20), "Friend Cato");
  EXPECT_EQ(friends[1][8], 9);
  // Adding by identity involves no character name, so this field stays empty.
  EXPECT_EQ(Text(friends[1], 24, 20), "");
  EXPECT_EQ(Text(friends[1], 64, 20), "Found");
  std::vector<uint8_t> named = Last(GC_RECORD_FRIEND_NAME);
  ASSERT_EQ(named.size(), (size_t)GC_FRIEND_NAME_BYTES);
  EXPECT_EQ(Text(named, 20, 20), "");  // the server's empty text replaced it

  // A text of 2,047 characters fills the 20-character field, ended.
  RealmAuthHoldReplies(true);
  s_txRecords.clear();
  GcApiFriendAdd(L"Aria", L"Fay", 1);
  Pump();
  GcTrans* head = GcTransHead();
  ASSERT_TRUE(head);
  // Far longer than the field; the copy must stop after 19 characters and leave the twentieth unit
  // for the end mark.
  std::wstring longText(2047, L'x');
  GcTransReplyText(head->Id(), longText.c_str());
  // The text has to arrive first: this call completes the transaction, and the record is posted
  // from what it holds by then.
  GcTransReplyDone(head->Id(), 0);
  GcRunTransactions();
  std::vector<uint8_t> r = Last(GC_RECORD_FRIEND);
  EXPECT_EQ(Text(r, 64, 20), std::string(19, 'x'));
}

// Unpacked message bytes: fields at their places.
struct MsgBytes {
  std::vector<uint8_t> b;
  // Appends the low byte first, whatever the host's byte order, and returns the object so that
  // calls can be chained in field order.
  MsgBytes& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i)
      b.push_back((uint8_t)(v >> 8 * i));
    return *this;
  }
  // Always writes the full field of 16-bit units: a shorter text is filled up with zeros, a longer
  // one is cut without an end mark.
  MsgBytes& Text(const std::string& s, size_t units) {
    for (size_t i = 0; i < units; ++i) {
      b.push_back(i < s.size() ? (uint8_t)s[i] : 0);
      b.push_back(0);
    }
    return *this;
  }
  MsgBytes& Zero(size_t n) {
    b.insert(b.end(), n, 0);
    return *this;
  }
};

TEST_F(GcRequestTest, NoticesBecomeRecordsAndNotesStopAt1024) {
  MsgBytes m12;
  m12.U32(12).U32(5).Text("Sender", 20).Text("hello", 256);
  ASSERT_TRUE(GcSocialOnNotice(12, m12.b.data()));
  std::vector<uint8_t> r45 = Last(GC_RECORD_NOTICE_TEXT);
  // This record is as long as its text: 44 bytes in front, then 5 characters and an end mark of
  // two bytes each, 56 in all.
  EXPECT_EQ(r45.size(), 44u + 2 * (5 + 1));
  EXPECT_EQ(Text(r45, 44, 6), "hello");

  MsgBytes m11;
  m11.U32(11).U32(8).Zero(16).Text("One", 20).Text("Two", 20);
  GcSocialOnNotice(11, m11.b.data());
  std::vector<uint8_t> r44 = Last(GC_RECORD_NOTICE_NAMES);
  ASSERT_EQ(r44.size(), (size_t)GC_NOTICE_NAMES_BYTES);
  // The 16 zero bytes stay in front and each name takes 40 bytes, so the names lie at 16 and 56
  // and the value moves behind them to 96.
  EXPECT_EQ(Text(r44, 56, 20), "Two");
  EXPECT_EQ(U32(r44, 96), 8u);

  MsgBytes m32;
  m32.U32(32).U32(1).U32(0x1FFFF).U32(0x1FF).U32(4).Text("Pal", 20);
  GcSocialOnNotice(32, m32.b.data());
  std::vector<uint8_t> r40 = Last(GC_RECORD_FRIEND_STATUS);
  ASSERT_EQ(r40.size(), (size_t)GC_FRIEND_STATUS_BYTES);
  // The values are wider than they may be: 0x1FFFF keeps its low 16 bits and 0x1FF its low 8.
  EXPECT_EQ(U32(r40, 44), 0xFFFFu);
  EXPECT_EQ(U32(r40, 48), 0xFFu);

  // Code 0 without notes posts nothing; a code posts a server message.
  MsgBytes m19;
  m19.U32(19).U32(0);
  // Cleared so that the empty list below proves this notice posted nothing of any code.
  s_txRecords.clear();
  GcSocialOnNotice(19, m19.b.data());
  EXPECT_TRUE(s_txRecords.empty());
  MsgBytes m19b;
  m19b.U32(19).U32(77);
  GcSocialOnNotice(19, m19b.b.data());
  std::vector<uint8_t> r46 = Last(GC_RECORD_SERVER_MESSAGE);
  ASSERT_EQ(r46.size(), (size_t)GC_SERVER_MESSAGE_BYTES);
  EXPECT_EQ(U32(r46, 0), 77u);

  // One note more than the limit. The last is dropped: the count stays at 1,024, no added record
  // is posted for it, and the log says so once.
  for (uint32_t i = 0; i < GC_NOTES_MAX + 1; ++i) {
    MsgBytes m;
    m.U32(18).U32(i).U32(0).U32(i).Zero(12).Text("a", 20).Text("b", 20).Text("note", 256);
    GcSocialOnNotice(18, m.b.data());
  }
  EXPECT_EQ(GcNotesCount(), GC_NOTES_MAX);
  EXPECT_EQ(Records(GC_RECORD_NOTE_ADDED).size(), (size_t)GC_NOTES_MAX);
  EXPECT_EQ(LogCount(L"GcApi: more than 1024 account notes: further notes dropped"), 1);
}

TEST_F(GcRequestTest, MapEntryDistrictsAndOffer) {
  // A realm with a world answers transfers (without one they wait).
  RealmAcctUseWorld(true);
  Connect();
  // Two different first bytes, so the check can tell the two identities apart at offsets 24 and 40
  // of the record.
  uint8_t id[16] = {0xC1}, second[16] = {0x5E};
  GcApiEnterMap(34, 1, 2, 5, L"Aria", id, second, 9);
  Pump();
  // Called after the first entry on purpose: it names no territory and takes the current one,
  // which that entry has just set to 5.
  GcApiEnterMapDefault();
  Pump();
  auto maps = Records(GC_RECORD_ENTER_MAP);
  ASSERT_EQ(maps.size(), 2u);
  ASSERT_EQ(maps[0].size(), (size_t)GC_ENTER_MAP_BYTES);
  // Message 9 replaced the first two values; 37 went for type 34.
  EXPECT_EQ(U32(maps[0], 4), 134u);
  EXPECT_EQ(U32(maps[0], 8), 101u);
  EXPECT_EQ(U32(maps[0], 16), 5u);
  EXPECT_EQ(maps[0][24], 0xC1);
  EXPECT_EQ(maps[0][40], 0x5E);
  // The last word tells which message was sent for the entry: 37 here and 41 for the default map,
  // as the realm's own counts confirm below.
  EXPECT_EQ(U32(maps[0], 80), 37u);
  EXPECT_EQ(U32(maps[1], 4), 111u);
  EXPECT_EQ(U32(maps[1], 16), 5u);  // the current territory
  EXPECT_EQ(U32(maps[1], 80), 41u);
  EXPECT_EQ(GcApiGetTerritory(), 5u);
  EXPECT_EQ(std::wstring(GcSessionGetCharacterName()), L"Aria");
  EXPECT_EQ(Seen(37), 1u);
  EXPECT_EQ(Seen(41), 1u);

  GcApiQueryDistricts(1, 2, 3);
  GcApiQueryPurchaseOffer();
  Pump();
  std::vector<uint8_t> d = Last(GC_RECORD_DISTRICTS);
  ASSERT_EQ(d.size(), (size_t)GC_DISTRICTS_BYTES);
  EXPECT_EQ(U32(d, 4), 1u);
  EXPECT_EQ(U32(d, 8), 2u);
  EXPECT_EQ(U32(d, 12), 3u);
  // The populations add up to 121 although the record has slots only for indices 0 to 10.
  EXPECT_EQ(U32(d, 16), 5u + 7 + 9 + 100);  // index 11 adds only to the total
  // Slot k lies at 20 + 4 * k, so the offsets 20, 32 and 60 are the slots 0, 3 and 10.
  EXPECT_EQ(U32(d, 20), 5u);
  EXPECT_EQ(U32(d, 32), 7u);
  EXPECT_EQ(U32(d, 60), 9u);
  std::vector<uint8_t> offer = Last(GC_RECORD_PURCHASE_OFFER);
  EXPECT_EQ(U32(offer, 4), 0x38u);
}

TEST_F(GcRequestTest, GameConnectionCompletesWithItsHandshake) {
  // The queue and the game commands are set up before the realm's game side registers and before
  // any connection is asked for; the end of the test undoes them.
  GcGameSetQueue(queue);
  GcGameCmdInit();
  RealmGameRegister();
  // A socket address as raw bytes: family 2, port 0x17E1 (6113) high byte first, then a loopback
  // address ending in 3.
  uint8_t address[24] = {2, 0, 0x17, 0xE1, 127, 0, 0, 3};
  // Given before the connection, so that the 0 read back later shows the samples were cleared by
  // connecting.
  GcMapOnSample(40);
  GcApiConnectGame(1, 2, address, 3, 4, 5);
  Accept();
  std::vector<uint8_t> r = Last(GC_RECORD_CONNECT_GAME);
  ASSERT_EQ(r.size(), (size_t)GC_CONNECT_GAME_BYTES);
  EXPECT_EQ(U32(r, 0), 0u);  // the realm took the login record of this build
  EXPECT_EQ(U32(r, 4), 1u);
  EXPECT_EQ(U32(r, 8), 2u);
  // The address starts at 12 in the record, so byte 19 is its eighth byte, the 3 that ends the
  // address above.
  EXPECT_EQ(r[19], 3);
  EXPECT_EQ(U32(r, 36), 3u);
  // After the address, which ends at 36, come the last three values at 36, 40 and 44.
  EXPECT_EQ(U32(r, 44), 5u);
  EXPECT_TRUE(GcGetGameConnection());
  uint32_t newest = 1, mean = 1;
  GcApiGetGameFigures(&newest, &mean);
  EXPECT_EQ(newest, 0u);  // cleared by the connection
  // A second connection request replaces the first and disconnects it.
  GcApiConnectGame(1, 2, address, 3, 4, 5);
  EXPECT_EQ(GcGameGetDisconnectReason(), (uint32_t)GC_GAME_REASON_CLIENT);
  // The second request is still open. Its transaction goes first, then the sockets are closed and
  // pumped out, and only then are the commands, the queue and the realm's game side taken away.
  GcTransDeleteAll();
  CloseAll();
  Pump();
  GcGameCmdShutdown();
  GcGameSetQueue(nullptr);
  RealmGameUnregister();
}

TEST_F(GcRequestTest, TimingSamplesKeepTenOfAtMost5000) {
  s_txRecords.clear();
  // One above GC_SAMPLE_MAX: both figures stay 0, and still one figures record is posted.
  GcMapOnSample(5001);
  uint32_t newest = 1, mean = 1;
  GcApiGetGameFigures(&newest, &mean);
  EXPECT_EQ(newest, 0u);
  EXPECT_EQ(mean, 0u);
  EXPECT_EQ(Records(GC_RECORD_FIGURES).size(), 1u);
  // Twelve samples into room for ten: 10 and 20 fall out, 30 to 120 remain.
  for (uint32_t s = 1; s <= 12; ++s)
    GcMapOnSample(s * 10);
  GcApiGetGameFigures(&newest, &mean);
  EXPECT_EQ(newest, 120u);
  // The sum of 30, 40 and so on up to 120 is (30 + 120) * 10 / 2 = 750, and over ten samples the
  // mean is 75.
  EXPECT_EQ(mean, (30u + 120u) * 10 / 2 / 10);
}

// The game UI's names read the same list, data and figures.
TEST_F(GcRequestTest, TheUiNamesServeTheListPreferencesAndFigures) {
  CArray<uint8_t> prefs;
  // One byte is put in first, so the empty array afterwards shows that the call clears old
  // content.
  prefs.Add(1);
  GcApiGetAccountPrefs(&prefs);
  EXPECT_EQ(prefs.Count(), 0u);  // nothing from a login yet
  LogIn();
  GcApiGetAccountPrefs(&prefs);
  EXPECT_EQ(std::string((const char*)prefs.Ptr(), prefs.Count()), "prefs");

  CharacterInfo info;
  GcApiGetCharacterInfo(nullptr, &info);  // the current one
  EXPECT_EQ(std::wstring(info.characterName), L"Aria");
  // The identity's bytes are read as 32-bit words with the low byte first, so C1 01 00 00 becomes
  // 0x000001C1.
  EXPECT_EQ(info.key[0], 0x1C1u);  // identity bytes C1 01 00 00
  EXPECT_EQ(info.status, 100u);
  EXPECT_EQ(info.summaryBytes, 37u);  // a version 6 summary without items
  EXPECT_EQ(info.summary[0], 6);
  GcApiGetCharacterInfo(L"Bram", &info);
  EXPECT_EQ(info.key[0], 0x2C2u);
  EXPECT_EQ(info.summary[11], 0x45);  // the appearance word's top byte
  GcApiGetCharacterInfo(L"Nobody", &info);
  // The structure still held Bram's data, so the zeros show that an unknown name clears it and
  // does not leave the previous character in it.
  EXPECT_EQ(info.key[0] | info.summaryBytes | info.characterName[0] | info.status, 0u);

  // The summary goes out as the creation request; its success updates the entry.
  const uint32_t key[4] = {0x04030201, 0x08070605, 0x0C0B0A09, 0x100F0E0D};
  const uint8_t summary[3] = {7, 8, 9};
  GcApiUpdateCharacterSummary(L"Bram", key, 3, summary);
  Pump();
  std::vector<uint8_t> r = Last(GC_RECORD_CHAR_CREATE);
  ASSERT_EQ(r.size(), (size_t)GC_RECORD_CHAR_CREATE_BYTES);
  EXPECT_EQ(U32(r, 0), 0u);
  EXPECT_EQ(U32(r, 4), 3u);
  EXPECT_EQ(Seen(9), 1u);
  GcCharEntry e;
  // Read through the other interface, to show that the update reached the shared character list.
  GcApiFindCharacter(L"Bram", &e);
  for (uint32_t i = 0; i < 16; ++i)
    EXPECT_EQ(e.identity[i], i + 1);
  GcApiGetCharacterInfo(L"Bram", &info);
  EXPECT_EQ(info.key[3], key[3]);
  EXPECT_EQ(info.summaryBytes, 3u);
  EXPECT_EQ(info.summary[2], 9);
  EXPECT_EQ(info.pendingDeletion, 0u);

  uint32_t newest = 1, average = 1;
  GcMapOnSample(30);
  GcMapOnSample(0);
  GcMapOnSample(50);
  GcMapOnSample(70);
  GcApiGetPing(&newest, &average);
  EXPECT_EQ(newest, 70u);
  // Counting back from the newest, 70 and 50 are taken and the 0 ends the run, so the average is
  // (70 + 50) / 2 = 60 and the 30 before the zero does not count.
  EXPECT_EQ(average, 60u);  // back to the zero sample
  float cpu = 1;
  uint32_t rate = 1;
  GcApiGetServerContextLoad(&cpu, &rate);
  // No rate has been set yet, so the 0 replaces the 1 the variables started with.
  EXPECT_EQ(cpu, 0.0f);
  EXPECT_EQ(rate, 0u);
  GcApiSetRateFigures(0.25f, 20);
  GcApiGetServerContextLoad(&cpu, &rate);
  EXPECT_EQ(cpu, 0.25f);
  EXPECT_EQ(rate, 20u);
  // These figures outlive the test, so they are set back. Ten zeros fill all ten places and push
  // out the samples given above.
  GcApiSetRateFigures(0, 0);
  for (int i = 0; i < 10; ++i)
    GcMapOnSample(0);
}

// The character select account: its list by index, the paid renames and
// slots, play by name, and deletions and renames kept by the server for the
// next login.
TEST_F(GcRequestTest, CharacterSelectAccountKeepsItsChanges) {
  // Switched before the login, because the login delivers the character list.
  RealmAcctUseCharSelectAccount(true);
  LogIn();
  std::vector<std::wstring> names;
  CharacterInfo info;
  // The loop ends at the first index without a character, so the names come in list order and none
  // is skipped.
  for (uint32_t i = 0; GcApiGetCharacterSummary(i, &info); ++i)
    names.push_back(info.characterName);
  EXPECT_EQ(names, (std::vector<std::wstring>{L"Aria", L"Bram", L"Cato", L"Dara"}));
  EXPECT_EQ(info.key[0] | info.characterName[0], 0u);  // zeroed past the end
  GcApiGetCharacterInfo(L"Cato", &info);
  EXPECT_EQ(info.status, 107u);
  GcApiGetCharacterInfo(L"Dara", &info);
  EXPECT_EQ(info.summaryBytes, 5u);
  EXPECT_EQ(GcApiGetAccountFeatureCount(1), 3u);
  EXPECT_EQ(GcApiGetAccountFeatureCount(89), 2u);
  EXPECT_EQ(GcApiGetRenamesUsed(), 1u);

  GcApiPlayCharacter(L"Bram");
  Pump();
  EXPECT_EQ(U32(Last(GC_RECORD_SELECT), 0), 0u);
  EXPECT_EQ(std::wstring(GcSessionGetCharacterName()), L"Bram");
  // Bram is the character being played here, and the delete still succeeds.
  GcApiDeleteCharacter(L"Bram");
  GcApiRenameCharacter(L"Cato", L"Corin");
  Pump();
  EXPECT_EQ(U32(Last(GC_RECORD_CHAR_DELETE), 0), 0u);
  EXPECT_EQ(U32(Last(GC_RECORD_CHAR_RENAME), 0), 0u);
  // The list is fetched at login, so the test has to leave and close the connection before it can
  // see what the server kept.
  GcApiLogout();
  Pump();
  CloseAll();
  Pump();

  LogIn();
  names.clear();
  for (uint32_t i = 0; GcApiGetCharacterSummary(i, &info); ++i)
    names.push_back(info.characterName);
  // Bram is gone, and Corin stands where Cato was: a rename keeps the character's place.
  EXPECT_EQ(names, (std::vector<std::wstring>{L"Aria", L"Corin", L"Dara"}));
  GcApiGetCharacterInfo(L"Corin", &info);
  // Before the rename this character had status 107; the rename has cleared it.
  EXPECT_EQ(info.status, 0u);
  GcApiPlayCharacter(L"Bram");  // gone
  Pump();
  // The name is no longer in the list, so the selection ends with result 20.
  EXPECT_EQ(U32(Last(GC_RECORD_SELECT), 0), 20u);
}

TEST_F(GcRequestTest, CatalogKeeps128Items) {
  Connect();
  GcApiStoreGetCatalog();
  Pump();
  std::vector<uint8_t> c = Last(GC_RECORD_CATALOG);
  ASSERT_EQ(c.size(), (size_t)GC_CATALOG_BYTES);
  EXPECT_EQ(U32(c, 0), 0u);
  EXPECT_EQ(U32(c, GC_CATALOG_AT_VALUES), 0x29Au);
  EXPECT_EQ(U32(c, GC_CATALOG_AT_COUNT), 128u);
  // Index 127 is the last place in the list, so this read also shows that the ids are filled to
  // the end.
  EXPECT_EQ(U32(c, GC_CATALOG_AT_IDS + 4 * 127), 1127u);
  // Column k of item i: i + k / 16.
  EXPECT_EQ(F32(c, GC_CATALOG_AT_FLOATS + 4 * (5 * 128 + 3)), 3.0f + 5.0f / 16);
  EXPECT_EQ(Text(c, GC_CATALOG_AT_TEXT, 16), "item 127");

  // One item more than fits: the first 128 are still delivered, but the result says the catalog is
  // full.
  RealmAcctSetCatalogItems(129);
  GcApiStoreGetCatalogAlt();
  Pump();
  c = Last(GC_RECORD_CATALOG);
  EXPECT_EQ(U32(c, 0), (uint32_t)GC_STORE_CATALOG_FULL);
  EXPECT_EQ(U32(c, GC_CATALOG_AT_COUNT), 128u);
  // Only one of the two catalog requests sends message 48.
  EXPECT_EQ(Seen(48), 1u);
}

// The realm's store accounts: the open's answers, the store's catalog of
// server ids 1 to 77 in currency 1 and a purchase with its order number;
// the failing store's answers and its catalogs on demand.
TEST_F(GcRequestTest, StoreAccountsOfTheRealm) {
  // Each case gives the answers to two store opens in a row and then the catalog's result;
  // storeerr fails its first open with 11 and passes its second.
  struct Case {
    const wchar_t* account;
    uint32_t       opens[2];
    uint32_t       catalogResult;
  } cases[] = {
      {L"store@realm.example", {0, 0}, 0},
      {L"unlinked@realm.example", {176, 176}, 0},
      {L"storeerr@realm.example", {11, 0}, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.account, c.account + wcslen(c.account)));
    LogIn(nullptr, c.account);
    ASSERT_EQ(U32(Last(GC_RECORD_LOGIN), GC_LOGIN_AT_RESULT), 0u);
    for (uint32_t open : c.opens) {
      GcApiStoreOpen(7);
      Pump();
      EXPECT_EQ(U32(Last(GC_RECORD_STORE), 0), open);
    }
    GcApiStoreGetCatalogAlt();
    Pump();
    std::vector<uint8_t> cat = Last(GC_RECORD_CATALOG);
    ASSERT_EQ(cat.size(), (size_t)GC_CATALOG_BYTES);
    EXPECT_EQ(U32(cat, 0), c.catalogResult);
    // A refused catalog has no content to compare, so only its result is checked.
    if (c.catalogResult == 0) {
      EXPECT_EQ(U32(cat, GC_CATALOG_AT_VALUES), 1u);      // currency
      EXPECT_EQ(U32(cat, GC_CATALOG_AT_VALUES + 4), 0u);  // discount
      EXPECT_EQ(U32(cat, GC_CATALOG_AT_COUNT), 77u);
      for (uint32_t i = 0; i < 77; ++i)
        EXPECT_EQ(U32(cat, GC_CATALOG_AT_IDS + 4 * i), i + 1);
      // Block A of currency c at 528 + 512 c, B 2048 bytes on, C 4096.
      auto price = [&](uint32_t block, uint32_t currency, uint32_t item) {
        // Each currency has 128 floats, 512 bytes, and four currencies make one block of 2,048.
        // Block 1, currency 2, item 1 lies 2048 + 1024 + 4 = 3076 bytes into the floats.
        return F32(cat, GC_CATALOG_AT_FLOATS + 2048 * block + 512 * currency + 4 * item);
      };
      EXPECT_EQ(price(0, 1, 0), 9.99f);   // server id 1
      EXPECT_EQ(price(0, 1, 3), 4.99f);   // 4
      EXPECT_EQ(price(0, 2, 1), 12.99f);  // 2
      EXPECT_EQ(price(0, 3, 4), 5.99f);   // 5
      // Compared with a small tolerance, unlike the exact checks above.
      EXPECT_FLOAT_EQ(price(1, 1, 0), 10.99f);
      EXPECT_FLOAT_EQ(price(2, 3, 3), 4.99f);
    }
    // Ends with a closed connection, so the next account starts with a login of its own.
    GcApiLogout();
    Pump();
    CloseAll();
    Pump();
  }

  // A purchase of the linked store: the order number and the amounts.
  LogIn(nullptr, L"store@realm.example");
  const uint32_t ids[1] = {2}, quantities[1] = {1}, values[5] = {};
  GcCheckoutTexts card = {L"4111111111111111", L"123", L"1/30", {}};
  GcApiStoreCheckout(1, ids, quantities, values, &card);
  // The same purchase twice before one Pump: both are carried out and get the order numbers 5001
  // and 5002, so equal requests are not merged.
  GcApiStoreCheckout(1, ids, quantities, values, &card);
  Pump();
  const auto replies = Records(GC_RECORD_CHECKOUT);
  ASSERT_GE(replies.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    // Picks the last two replies in the order they came, since the list may hold earlier ones.
    const std::vector<uint8_t>& r = replies[replies.size() - 2 + i];
    EXPECT_EQ(U32(r, 0), 0u);
    EXPECT_EQ(U32(r, 8), 1u);                      // currency
    EXPECT_EQ(U32(r, 12), 5001u + (uint32_t)i);    // order number
    EXPECT_EQ(F32(r, 16), 9.99f);
    EXPECT_EQ(F32(r, 24), 1.0f);                   // the third amount turned
    EXPECT_EQ(F32(r, 32), 9.79f);
  }
  GcApiLogout();
  Pump();
  CloseAll();
  Pump();

  // The failing store's catalogs on demand: currency 5, then 100 items.
  struct Fault {
    RealmStoreCatalogFault fault;
    uint32_t               currency, count;
  } faults[] = {{REALM_STORE_CATALOG_CURRENCY5, 5, 77}, {REALM_STORE_CATALOG_100_ITEMS, 1, 100}};
  LogIn(nullptr, L"storeerr@realm.example");
  for (const Fault& f : faults) {
    // The fault is set before the catalog is requested and stays until the next one replaces it.
    RealmAcctSetStoreCatalogFault(f.fault);
    GcApiStoreGetCatalog();
    Pump();
    std::vector<uint8_t> cat = Last(GC_RECORD_CATALOG);
    EXPECT_EQ(U32(cat, 0), 0u);
    EXPECT_EQ(U32(cat, GC_CATALOG_AT_VALUES), f.currency);
    EXPECT_EQ(U32(cat, GC_CATALOG_AT_COUNT), f.count);
    // Ids repeat after 77: the last of 77 items has id 76 % 77 + 1 = 77, the last of 100 has 99 %
    // 77 + 1 = 23.
    EXPECT_EQ(U32(cat, GC_CATALOG_AT_IDS + 4 * (f.count - 1)), (f.count - 1) % 77 + 1);
  }
}

// unlinked@'s payment account: a link or create with another name is
// refused (12), the scripted ones succeed, and the account's next store
// open then answers 0.
TEST_F(GcRequestTest, StoreLinkAndCreateOfThePaymentAccount) {
  struct Case {
    bool           create;
    const wchar_t* name;
    const wchar_t* password;
    uint32_t       result;
  } cases[] = {
      {false, L"payer", L"paypass1", 0},  {false, L"payer", L"paypass2", 12}, {false, L"other", L"paypass1", 12},
      {true, L"newpayer", L"paypass1", 0}, {true, L"payer", L"paypass1", 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name, c.name + wcslen(c.name)) + (c.create ? " create" : " link"));
    // A successful link changes how the account's next open answers, so the realm is reset for
    // each case to make the first open say 176 again.
    RealmAuthReset();
    LogIn(nullptr, L"unlinked@realm.example");
    ASSERT_EQ(U32(Last(GC_RECORD_LOGIN), GC_LOGIN_AT_RESULT), 0u);
    GcApiStoreOpen(7);
    Pump();
    EXPECT_EQ(U32(Last(GC_RECORD_STORE), 0), 176u);
    if (c.create) {
      const uint32_t values[5] = {1990, 4, 5, 1, 0};
      // Name and password are the first two of sixteen texts; the others are null.
      const wchar_t* texts[16] = {c.name, c.password};
      GcApiStoreSetBilling(values, texts);
    } else {
      GcApiStoreLogin(c.name, c.password);
    }
    Pump();
    EXPECT_EQ(U32(Last(GC_RECORD_STORE), 0), c.result);
    GcApiStoreOpen(7);
    Pump();
    // A refused link or create leaves the account unlinked, so its next open still says 176.
    EXPECT_EQ(U32(Last(GC_RECORD_STORE), 0), c.result == 0 ? 0u : 176u);
    // The subtotal: "not ready" once after the open, then the options'
    // types at 40 and their values at 104 of the record.
    const uint32_t ids[1] = {2}, quantities[1] = {1};
    // The same request twice: the first comes too early after the open and gets 34, the second
    // gets the amounts.
    for (uint32_t result : {34u, 0u}) {
      GcApiStoreSubtotal(1, ids, quantities);
      Pump();
      const std::vector<uint8_t> sub = Last(GC_RECORD_SUBTOTAL);
      ASSERT_EQ(sub.size(), (size_t)GC_SUBTOTAL_BYTES);
      EXPECT_EQ(U32(sub, 0), result);
    }
    const std::vector<uint8_t> sub = Last(GC_RECORD_SUBTOTAL);
    EXPECT_EQ(U32(sub, 36), 4u);
    // Types and values are two lists with 16 places each, so entry k has its type at 40 + 4 * k
    // and its value 64 bytes further on. For k = 3 that is type 13 at 52 and value 4 at 116.
    const uint32_t types[4] = {1, 8, 12, 13}, values[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 4};
    for (uint32_t k = 0; k < 4; ++k) {
      EXPECT_EQ(U32(sub, 40 + 4 * k), types[k]) << k;
      EXPECT_EQ(U32(sub, 104 + 4 * k), values[k]) << k;
    }
    GcApiLogout();
    Pump();
    CloseAll();
    Pump();
  }
}

TEST_F(GcRequestTest, StoreRequestsAndTheCardCheckout) {
  Connect();
  GcApiStoreOpen(3);
  GcApiStoreLogin(L"user", L"pin");
  const uint32_t values[5] = {1, 2, 3, 4, 5};
  const wchar_t* billing[16] = {};
  GcApiStoreSetBilling(values, billing);
  const uint32_t ids[3] = {1000, 1001, 1002}, quantities[3] = {1, 2, 3};
  GcApiStoreSubtotal(3, ids, quantities);
  GcApiStorePhoneCheckout(1, 2, 3, L"phone");
  GcApiStorePhonePrice(4, 5);
  GcApiStoreClose();
  Pump();
  // Open, log-in and billing share one record code and appear in the order of the calls; the word
  // at offset 4 tells them apart.
  EXPECT_EQ(Records(GC_RECORD_STORE).size(), 3u);
  EXPECT_EQ(U32(Records(GC_RECORD_STORE)[1], 4), 36u);
  EXPECT_EQ(U32(Records(GC_RECORD_STORE)[2], 4), 31u);
  std::vector<uint8_t> sub = Last(GC_RECORD_SUBTOTAL);
  ASSERT_EQ(sub.size(), (size_t)GC_SUBTOTAL_BYTES);
  EXPECT_EQ(U32(sub, 4), 0x30Au);
  EXPECT_EQ(U32(sub, 8), 0x30Cu);
  EXPECT_EQ(F32(sub, 24), -5.0f);
  EXPECT_EQ(U32(sub, 36), 3u);
  EXPECT_EQ(U32(sub, 40), 1u);    // the second list (quantities) first
  EXPECT_EQ(U32(sub, 104), 1000u);
  std::vector<uint8_t> phone = Last(GC_RECORD_PHONE_CHECKOUT);
  ASSERT_EQ(phone.size(), (size_t)GC_CHECKOUT_BYTES);
  EXPECT_EQ(U32(phone, 12), 0x30Bu);
  std::vector<uint8_t> price = Last(GC_RECORD_PHONE_PRICE);
  ASSERT_EQ(price.size(), (size_t)GC_PHONE_PRICE_BYTES);
  EXPECT_EQ(Text(price, 12, 4), "EUR");
  EXPECT_EQ(U32(Last(GC_RECORD_STORE_CLOSE), 0), 0u);

  struct {
    const wchar_t* expiry;
    // The text that must reach the realm: a month of one digit gets a leading zero, one of two
    // digits stays as it is.
    const char* sent;
  } expiries[] = {{L"3/27", "03/27"}, {L"11/27", "11/27"}};
  for (auto& e : expiries) {
    GcCheckoutTexts t = {L"4111111111111111", L"123", e.expiry, {}};
    GcApiStoreCheckout(3, ids, quantities, values, &t);
    Pump();
    std::vector<uint8_t> r = Last(GC_RECORD_CHECKOUT);
    ASSERT_EQ(r.size(), (size_t)GC_CHECKOUT_BYTES);
    EXPECT_EQ(U32(r, 0), 0u);
    EXPECT_EQ(U32(r, 4), 0x28Au);  // message 28 after 30
    EXPECT_EQ(U32(r, 12), 0x30Bu);
    EXPECT_EQ(F32(r, 24), -5.0f);
    EXPECT_EQ(RealmAcctLastCard(), "4111111111111111:123");
    std::vector<uint8_t> m = RealmAcctLastCheckout();
    // Of the card number, this field holds only the last two characters.
    EXPECT_EQ(Text(m, 284, 32), "11");
    // The expiry follows the sixth text: 348 + 2 * (64 + 64 + 28 + 4 + 4 + 12).
    EXPECT_EQ(Text(m, 348 + 2 * 176, 8), e.sent);
  }
  // A number shorter than two characters sends what it has.
  GcCheckoutTexts shortCard = {L"4", L"1", L"1/30", {}};
  // A checkout of 0 items still goes out, so the card fields can be checked without a purchase.
  GcApiStoreCheckout(0, ids, quantities, values, &shortCard);
  Pump();
  EXPECT_EQ(Text(RealmAcctLastCheckout(), 284, 32), "4");
}

}  // namespace
#endif
