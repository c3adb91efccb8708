// The realm's portal endpoint for the stand-in login library: after the
// prefix "PRTL", one request line and one answer line per connection.
//   LOGIN <account> <password>  -> OK <user identity, 32 hex> | ERR <code>
//   LIST <account>              -> ACCOUNTS <n> <name>...
//   TOKEN <account> <game acct> -> TOKEN <32 hex>, a token message 56 takes
//   SECOND <account> <code> <remember> -> OK <user identity> | ERR 7
// "second@realm.example" answers its LOGIN with "SECOND 4 2": the portal asks
// twice for a secondary code of request kind 4; the code 246810 completes
// the login, any other is refused.
// Accounts: "tester" (one game account), "twin" (two), "nogame" (none), the
// login screen's scripted accounts (realmacct.cpp: each its own game
// account, "twins@realm.example" two), all with password "secret";
// "locked" fails with error 42; anything else 7. A token logs in with the
// portal account's script.
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "net/realm/realm.h"
#include "net/realm/realmauth.h"
#include "net/realm/realmfile.h"

namespace {

constexpr size_t kMaxLine = 300;
constexpr const char* kSecondAccount = "second@realm.example";
constexpr const char* kSecondCode = "246810";

std::mutex               s_mutex;
std::vector<std::string> s_codes;  // the secondary codes received: "<code> <remember>"

struct Portal {
  std::string line;
};

const char* GameAccounts(const std::string& account) {
  if (account == "tester")
    return "1 tester";
  if (account == "twin")
    return "2 twinA twinB";
  if (account == "nogame")
    return "0";
  if (account == "twins@realm.example")
    return "2 alpha@realm.example beta@realm.example";
  if (RealmAcctIsScripted(account.c_str()) || RealmAcctIsCreated(account.c_str())) {
    static thread_local std::string one;
    one = "1 " + account;
    return one.c_str();
  }
  return nullptr;
}

std::string Answer(const std::string& line) {
  char verb[16] = {}, a[128] = {}, b[128] = {};
  int n = sscanf(line.c_str(), "%15s %127s %127s", verb, a, b);
  std::string account = n >= 2 ? a : "";
  if (!strcmp(verb, "LOGIN") && n == 3) {
    if (account == "locked")
      return "ERR 42";
    const bool password = RealmAcctIsCreated(a) ? RealmAcctCreatedPassword(a, b) : !strcmp(b, "secret");
    if (!GameAccounts(account) || !password)
      return "ERR 7";
    if (account == kSecondAccount)
      return "SECOND 4 2";
    char out[64];
    snprintf(out, sizeof(out), "OK %032x", (unsigned)account.size());
    return out;
  }
  if (!strcmp(verb, "SECOND") && n >= 3 && account == kSecondAccount) {
    char remember[16] = {};
    sscanf(line.c_str(), "%*15s %*127s %*127s %15s", remember);
    {
      std::lock_guard<std::mutex> lock(s_mutex);
      s_codes.push_back(std::string(b) + " " + remember);
    }
    if (strcmp(b, kSecondCode))
      return "ERR 7";
    char out[64];
    snprintf(out, sizeof(out), "OK %032x", (unsigned)account.size());
    return out;
  }
  if (!strcmp(verb, "LIST") && n == 2 && GameAccounts(account))
    return std::string("ACCOUNTS ") + GameAccounts(account);
  if (!strcmp(verb, "TOKEN") && n == 3 && GameAccounts(account)) {
    uint8_t token[16];
    RealmAcctIssueTokenFor(a, token);
    std::string out = "TOKEN ";
    for (uint8_t t : token) {
      char hex[3];
      snprintf(hex, sizeof(hex), "%02x", t);
      out += hex;
    }
    return out;
  }
  return "ERR 9";
}

bool Receive(RealmConn* conn, const void* data, uint32_t bytes) {
  Portal* p = static_cast<Portal*>(RealmConnGetUser(conn));
  if (!p) {
    p = new Portal;
    RealmConnSetUser(conn, p, [](void* user) { delete static_cast<Portal*>(user); });
  }
  const char* c = static_cast<const char*>(data);
  for (uint32_t i = 0; i < bytes; ++i) {
    if (c[i] != '\n') {
      if (p->line.size() >= kMaxLine) {
        LogMsg(2, "Realm: portal request line too long");
        return false;
      }
      p->line += c[i];
      continue;
    }
    std::string answer = Answer(p->line) + "\n";
    p->line.clear();
    RealmConnWrite(conn, answer.data(), (uint32_t)answer.size());
  }
  return true;
}

}  // namespace

void RealmPortalRegister() { RealmSetStreamProc(REALM_KIND_PORTAL, Receive); }
void RealmPortalUnregister() { RealmSetStreamProc(REALM_KIND_PORTAL, nullptr); }

std::vector<std::string> RealmPortalSecondaryCodes() {
  std::lock_guard<std::mutex> lock(s_mutex);
  return s_codes;
}

void RealmPortalReset() {
  std::lock_guard<std::mutex> lock(s_mutex);
  s_codes.clear();
}
