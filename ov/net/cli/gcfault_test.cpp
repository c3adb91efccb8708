#ifndef _WIN32  // host socket doubles carry the bytes to the realm in-process
// Refused and malformed key exchanges on both channels, scripted by the
// realm's fault script: each gives one logged line and a closed connection,
// never an assertion, and the game connect ends on the refusal's code.
#include "base/rtl/log.h"
#include "net/realm/realm.h"
#include "net/realm/realmauth.h"
#include "ov/net/cli/gcapi.h"
#include "ov/net/cli/gcauth.h"
#include "ov/net/cli/gcconn.h"
#include "ov/net/cli/gcgame.h"
#include "ov/net/cli/gcmap.h"
#include "ov/net/cli/gctest_realm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace gctest;

std::vector<std::wstring> s_errors;  // lines of severity 2 and above
void ErrorSink(int severity, const wchar_t* text) {
  if (severity >= 2)
    s_errors.push_back(text);
}

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v;
  memcpy(&v, b.data() + at, 4);
  return v;
}

struct Case {
  const char* fault;     // the realm's fault script, after "auth:" or "game:"
  const char* logged;    // the one line, after "MsgConn: KIND connection: "; none when keyed
  uint32_t gameResult;   // the game connect's result
};
// Refusals (code 0 too), key packets of the wrong length, refusals shorter
// than their code, and a key packet split across two reads, which TCP may do
// to any packet: it is gathered and keys the connection.
const Case kCases[] = {
    {"connect:refuse=0", "key exchange refused with code 0", GC_GAME_REASON_CONNECT_FAILED},
    {"connect:refuse=21", "key exchange refused with code 21", 21},
    {"connect:keylength=21", "key packet of 21 bytes, not 22", GC_GAME_REASON_LOST},
    {"connect:keylength=23", "key packet of 23 bytes, not 22", GC_GAME_REASON_LOST},
    {"connect:shortrefuse=5", "refusal packet of 5 bytes, shorter than 6", GC_GAME_REASON_LOST},
    {"connect:shortrefuse=2", "refusal packet of 2 bytes, shorter than 6", GC_GAME_REASON_LOST},
    {"connect:splitkey=1", nullptr, 0},
    {"connect:splitkey=9", nullptr, 0},
    {"connect:splitkey=21", nullptr, 0},
};

struct GcFaultTest : RealmFixture {
  GcFaultTest() : RealmFixture(L"gcfault_test.dat") {}
  void SetUp() override {
    RealmFixture::SetUp();
    s_errors.clear();
    LogSinkRegister(ErrorSink);
  }
  void TearDown() override {
    RealmClearFaults();
    LogSinkUnregister(ErrorSink);
    RealmFixture::TearDown();
  }
  void AddFault(const std::string& text) {
    RealmClearFaults();
    RealmFault f;
    ASSERT_TRUE(RealmParseFault(text.c_str(), &f)) << text;
    RealmAddFault(f);
  }
  std::vector<std::wstring> Expected(const char* kind, const char* logged) {
    if (!logged)
      return {};
    std::string line = std::string("MsgConn: ") + kind + " connection: " + logged;
    return {std::wstring(line.begin(), line.end())};
  }
};

TEST_F(GcFaultTest, AuthenticationKeyExchangeFaults) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.fault);
    AddFault(std::string("auth:") + c.fault);
    s_errors.clear();
    Select();
    Link& l = Accept();
    Pump();
    EXPECT_EQ(s_errors, Expected("authentication", c.logged));
    if (c.logged) {
      EXPECT_FALSE(HostSockIsOpen(l.socket));
      // What a waiting request then takes as its result: the server that
      // answered is, for the client, one that could not be reached.
      EXPECT_EQ(GcAuthGetStatus(nullptr), GC_STATUS_FAILED);
    } else {
      EXPECT_TRUE(HostSockIsOpen(l.socket));
      EXPECT_EQ(GcAuthGetStatus(nullptr), 0);
      EXPECT_EQ(Seen(1), 1u);  // the identification went out enciphered
    }
    CloseAll();
    Pump();
    RealmAuthReset();
  }
}

TEST_F(GcFaultTest, GameKeyExchangeFaults) {
  GcGameSetQueue(queue);
  GcGameCmdInit();
  RealmGameRegister();
  uint8_t address[24] = {2, 0, 0x17, 0xE1, 127, 0, 0, 3};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.fault);
    AddFault(std::string("game:") + c.fault);
    s_errors.clear();
    s_txRecords.clear();
    GcApiConnectGame(1, 2, address, 3, 4, 5);
    Link& l = Accept();
    Pump();
    EXPECT_EQ(s_errors, Expected("game", c.logged));
    std::vector<uint8_t> result;
    for (auto& r : s_txRecords)
      if (r.first == GC_RECORD_CONNECT_GAME)
        result = r.second;
    ASSERT_EQ(result.size(), (size_t)GC_CONNECT_GAME_BYTES);
    EXPECT_EQ(U32(result, 0), c.gameResult);
    EXPECT_EQ(HostSockIsOpen(l.socket), !c.logged);
    EXPECT_EQ(GcGetGameConnection() != nullptr, !c.logged);
    // A disconnect after a refusal sends nothing and flushes nothing.
    GcGameDisconnect();
    GcTransDeleteAll();
    CloseAll();
    Pump();
    EXPECT_FALSE(GcGetGameConnection());
  }
  GcGameCmdShutdown();
  GcGameSetQueue(nullptr);
  RealmGameUnregister();
}

}  // namespace
#endif
