// The loopback realm's chat through the real message layer and the comm
// client: a line sent reaches the realm as 98 {agent, text} and comes back
// as the character protocol's chat line (92, 96); a "!report" line makes
// the realm ask for its ring slot (261), which the client hands to the
// authentication server's chat report.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/rtl/propctx.h"
#include "base/rtl/time.h"
#include "net/msg/msgconn.h"
#include "net/realm/realm.h"
#include "net/realm/realmauth.h"
#include "net/realm/testing/realmpipe.h"
#include "net/realm/realmchat.h"
#include "ov/char/gamemsg.h"
#include "ov/char/gamemsgdesc.h"
#include "ov/comm/commcli.h"
#include "ov/comm/testing/comm_doubles.h"

namespace {
using namespace gamemsgdesc;

std::vector<std::vector<uint8_t>> s_charLines;  // 92 and 96 as received
uint32_t Accept(const void* msg, void*) {
  uint32_t id;
  memcpy(&id, msg, 4);
  if (id == 92 || id == 96) {
    const uint8_t* p = static_cast<const uint8_t*>(msg);
    s_charLines.emplace_back(p, p + (id == 92 ? 4 + 2 * 122 : 12));
  }
  return 1;
}

struct CommRealm : testing::Test {
  realmtesting::Pipe pipe;
  RealmConn*   realm  = nullptr;
  MsgConn*     client = nullptr;
  PropContext* prop   = nullptr;

  void SetUp() override {
    comm_doubles::Reset();
    s_charLines.clear();
    CommCliReset();
    TimeSourceSetContext();
    prop = PropContextCreate(0);
    PropContextSet(prop);
    TimeContextStart(130000000000000000ull, 1000);
    realmtesting::RegisterGameChannel(Accept);
    for (uint32_t module = 0; module < MODULE_COUNT; ++module)
      GameMsgRegisterModule(module, Accept);
    CommCliMsgRegister();
    RealmAcctReset();
    RealmWorldReset();
    RealmChatReset();
    RealmGameRegister();
    realm = realmtesting::OpenOutpost(pipe);
    ASSERT_TRUE(realm);
  }
  void TearDown() override {
    realmtesting::Close(client, realm);
    CommCliReset();
    PropContextSet(nullptr);
    PropContextDestroy(prop);
  }
  void Connect() {
    client = realmtesting::Connect(pipe);
    ASSERT_TRUE(client);
  }
  void Pump() {
    ASSERT_TRUE(realmtesting::Pump(pipe, realm, client));
  }
  // Sends what the comm client handed to its sender through the connection.
  void Send(const wchar_t* text, uint32_t agent) {
    comm_doubles::S().sent.clear();
    CommCliSendChat(text, agent);
    ASSERT_EQ(1u, comm_doubles::S().sent.size());
    const std::vector<uint8_t>& record = comm_doubles::S().sent[0];
    MsgSend(client, (uint32_t)record.size(), record.data());
    MsgConnFlush(client);
    s_charLines.clear();
    Pump();
  }
};

TEST_F(CommRealm, ALineReachesTheRealmAndComesBack) {
  Connect();
  Pump();
  Send(L"!Hello [there]", 100);
  ASSERT_EQ(1u, RealmChatSeen().size());
  EXPECT_EQ(100u, RealmChatSeen()[0].agent);
  EXPECT_EQ("!Hello [there]", RealmChatSeen()[0].text);
  // 92: text 8 with the literal (brackets escaped); 96: player 1, comm type 3.
  ASSERT_EQ(2u, s_charLines.size());
  const std::vector<uint16_t> coded = {0x108, 0x107, 'H', 'e', 'l', 'l', 'o', ' ', '\\', '[', 't', 'h', 'e',
                                       'r', 'e', '\\', ']', 1, 0};
  std::vector<uint16_t> got(coded.size());
  memcpy(got.data(), s_charLines[0].data() + 4, 2 * coded.size());
  EXPECT_EQ(coded, got);
  uint32_t words[3];
  memcpy(words, s_charLines[1].data(), 12);
  EXPECT_EQ(96u, words[0]);
  EXPECT_EQ(1u, words[1]);
  EXPECT_EQ(3u, words[2]);
}

TEST_F(CommRealm, TheRealmAsksForALineBack) {
  Connect();
  Pump();
  Send(L"%first", 0);
  Send(L"!report", 0);
  EXPECT_EQ((std::vector<std::wstring>{L"!report"}), comm_doubles::S().reports);
}

}  // namespace
