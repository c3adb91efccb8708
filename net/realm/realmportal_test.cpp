#include "net/realm/realm.h"
#include "net/realm/realmauth.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/msg/entropy.h"

namespace {

std::string s_out;
void Collect(void*, const void* data, uint32_t bytes) { s_out.append(static_cast<const char*>(data), bytes); }

// One connection: the prefix and request, the answer line.
std::string Ask(const std::string& request) {
  s_out.clear();
  RealmConn* conn = RealmConnCreate(Collect, nullptr, 1);
  std::string bytes = "PRTL" + request;
  bool open = RealmConnReceive(conn, bytes.data(), (uint32_t)bytes.size());
  RealmConnDestroy(conn);
  return open ? s_out : "<closed>";
}

TEST(RealmPortal, AnswersLoginsListsAndTokens) {
  RealmPortalRegister();
  RealmAuthReset();
  EXPECT_EQ(Ask("LOGIN tester secret\n"), "OK 00000000000000000000000000000006\n");
  EXPECT_EQ(Ask("LOGIN tester wrong\n"), "ERR 7\n");
  EXPECT_EQ(Ask("LOGIN locked secret\n"), "ERR 42\n");
  EXPECT_EQ(Ask("LIST twin\n"), "ACCOUNTS 2 twinA twinB\n");
  EXPECT_EQ(Ask("LIST nogame\n"), "ACCOUNTS 0\n");
  // The login screen's scripted accounts: each its own game account.
  EXPECT_EQ(Ask("LOGIN card@realm.example secret\n"), "OK 00000000000000000000000000000012\n");
  EXPECT_EQ(Ask("LIST card@realm.example\n"), "ACCOUNTS 1 card@realm.example\n");
  EXPECT_EQ(Ask("LIST twins@realm.example\n"), "ACCOUNTS 2 alpha@realm.example beta@realm.example\n");
  EXPECT_EQ(Ask("LOGIN stranger@realm.example secret\n"), "ERR 7\n");
  EXPECT_EQ(Ask("BOGUS\n"), "ERR 9\n");
  std::string token = Ask("TOKEN tester tester\n");
  EXPECT_EQ(token.size(), 6u + 32 + 1);
  EXPECT_EQ(token.substr(0, 6), "TOKEN ");
  // Split requests are gathered; an endless line closes.
  EXPECT_EQ(Ask("LIST tes"), "");
  EXPECT_EQ(Ask(std::string(400, 'x')), "<closed>");
  RealmPortalUnregister();
}

// The account that needs a secondary code: the portal asks twice, takes
// 246810 only and records every code with the check box's state.
TEST(RealmPortal, SecondaryCodeAccount) {
  RealmPortalRegister();
  RealmAuthReset();
  EXPECT_EQ(Ask("LOGIN second@realm.example secret\n"), "SECOND 4 2\n");
  EXPECT_EQ(Ask("SECOND second@realm.example 000000 1\n"), "ERR 7\n");
  EXPECT_EQ(Ask("SECOND second@realm.example 246810 0\n"), "OK 00000000000000000000000000000014\n");
  EXPECT_EQ(Ask("SECOND card@realm.example 246810 1\n"), "ERR 9\n");
  EXPECT_EQ(RealmPortalSecondaryCodes(), (std::vector<std::string>{"000000 1", "246810 0"}));
  RealmAuthReset();
  EXPECT_TRUE(RealmPortalSecondaryCodes().empty());
  RealmPortalUnregister();
}

// Account creation's message: id, transaction, address (64 units), the
// credential hash and a text of 26 units.
std::vector<uint8_t> CreateAccount(const wchar_t* email, const wchar_t* password) {
  std::vector<uint8_t> msg(8 + 128 + 20 + 52);
  msg[0] = 3;
  for (uint32_t i = 0; email[i] && i < 63; ++i)
    msg[8 + 2 * i] = (uint8_t)email[i];
  CredentialHash(email, password, msg.data() + 136);
  return msg;
}

TEST(RealmPortal, CreatedAccountsLogInWithTheirPasswordUntilTheReset) {
  RealmPortalRegister();
  RealmAuthReset();
  RealmConn* conn = RealmConnCreate(Collect, nullptr, 1);
  EXPECT_TRUE(RealmAcctOnMessage(conn, 3, CreateAccount(L"new@realm.example", L"hidden7").data()));
  // A scripted account keeps its script and its password.
  EXPECT_TRUE(RealmAcctOnMessage(conn, 3, CreateAccount(L"card@realm.example", L"other77").data()));
  RealmConnDestroy(conn);
  EXPECT_EQ(Ask("LOGIN new@realm.example hidden7\n"), "OK 00000000000000000000000000000011\n");
  EXPECT_EQ(Ask("LOGIN new@realm.example secret\n"), "ERR 7\n");
  EXPECT_EQ(Ask("LOGIN new@realm.example hidden\n"), "ERR 7\n");
  EXPECT_EQ(Ask("LOGIN card@realm.example secret\n"), "OK 00000000000000000000000000000012\n");
  EXPECT_EQ(Ask("LOGIN card@realm.example other77\n"), "ERR 7\n");
  EXPECT_EQ(Ask("LIST new@realm.example\n"), "ACCOUNTS 1 new@realm.example\n");
  EXPECT_EQ(Ask("TOKEN new@realm.example new@realm.example\n").substr(0, 6), "TOKEN ");
  RealmAuthReset();
  EXPECT_EQ(Ask("LOGIN new@realm.example hidden7\n"), "ERR 7\n");
  RealmPortalUnregister();
}

}  // namespace
