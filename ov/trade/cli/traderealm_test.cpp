// The loopback realm's trade partner through the real message layer and
// the trade client: a full trade runs through the client's states with the
// UI messages in order.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/rtl/propctx.h"
#include "base/rtl/time.h"
#include "net/msg/msgconn.h"
#include "net/realm/realm.h"
#include "net/realm/realmauth.h"
#include "net/realm/realmtrade.h"
#include "ov/char/gamemsg.h"
#include "ov/char/gamemsgdesc.h"
#include "ov/trade/cli/testing/trade_doubles.h"
#include "ov/trade/tradecli.h"

namespace {
#include "net/msg/testdata/msg_vectors.inc"

using namespace gamemsgdesc;


uint32_t Handshake(void*, uint32_t) { return 1; }
uint32_t Accept(const void*, void*) { return 1; }

struct Pipe {
  std::vector<uint8_t> toClient, toRealm;
  static void RealmWrite(void* param, const void* data, uint32_t n) {
    auto* b = static_cast<const uint8_t*>(data);
    static_cast<Pipe*>(param)->toClient.insert(static_cast<Pipe*>(param)->toClient.end(), b, b + n);
  }
  static void ClientWrite(void* param, const void* data, uint32_t n) {
    auto* b = static_cast<const uint8_t*>(data);
    static_cast<Pipe*>(param)->toRealm.insert(static_cast<Pipe*>(param)->toRealm.end(), b, b + n);
  }
};

struct TradeRealm : testing::Test {
  Pipe         pipe;
  RealmConn*   realm  = nullptr;
  MsgConn*     client = nullptr;
  PropContext* prop   = nullptr;

  void SetUp() override {
    trade_doubles::Reset();
    RealmTradeReset();
    TimeSourceSetContext();
    prop = PropContextCreate(0);
    PropContextSet(prop);
    TimeContextStart(130000000000000000ull, 1000);
    static const MsgDesc    kOut8[] = {8}, kOut9[] = {9, I4}, kIn10[] = {10, I4, I4}, kIn11[] = {11, I4},
                         kIn12[] = {12}, kIn13[] = {13, I4}, kIn14[] = {14, I4, I4, S(256), S(256)};
    static const MsgSendRow send[] = {Row(kOut8), Row(kOut9)};
    static const MsgRecvRow recv[] = {{kIn10, 3, Accept}, {kIn11, 2, Accept}, {kIn12, 1, Accept},
                                      {kIn13, 2, Accept}, {kIn14, 5, Accept}};
    MsgRegisterProtocol(MSG_CHANNEL_GAME, nullptr, send, 2, recv, 5);
    for (uint32_t module = 0; module < MODULE_COUNT; ++module)
      GameMsgRegisterModule(module, module == MODULE_TRADE ? TradeCliHandleMessage : Accept);
    RealmAcctReset();
    RealmWorldReset();
    RealmGameRegister();
    ASSERT_TRUE(RealmWorldSelect("outpost"));
    RealmSetKeyMaterial(kDhServerMaterial);
    realm = RealmConnCreate(Pipe::RealmWrite, &pipe, 1);
  }
  void TearDown() override {
    if (client)
      MsgConnDestroy(client, false, 0);
    RealmConnDestroy(realm);
    RealmGameUnregister();
    RealmWorldSelect("");
    RealmSetKeyMaterial(nullptr);
    MsgChannelsFree();
    PropContextSet(nullptr);
    PropContextDestroy(prop);
  }
  void Connect() {
    uint32_t    blockBytes;
    const void* block = MsgDhGetKeyBlock(&blockBytes);
    client            = MsgConnCreate(nullptr, MSG_CHANNEL_GAME, Handshake, blockBytes, block, 20, kDhPrivate);
    ASSERT_TRUE(client);
    MsgConnSetOutput(client, Pipe::ClientWrite, &pipe);
    uint8_t        record[64] = {};
    const uint32_t build[2]   = {0x000C0500, 37259};
    memcpy(record, build, 8);
    pipe.toRealm.insert(pipe.toRealm.end(), record, record + 64);
    pipe.toRealm.insert(pipe.toRealm.end(), kDhPacket0, kDhPacket0 + sizeof(kDhPacket0));
  }
  void Pump() {
    while (!pipe.toRealm.empty() || !pipe.toClient.empty()) {
      if (!pipe.toRealm.empty()) {
        std::vector<uint8_t> b;
        b.swap(pipe.toRealm);
        ASSERT_TRUE(RealmConnReceive(realm, b.data(), (uint32_t)b.size()));
      }
      if (!pipe.toClient.empty()) {
        std::vector<uint8_t> b;
        b.swap(pipe.toClient);
        ASSERT_TRUE(MsgConnReceive(client, b.data(), (uint32_t)b.size(), nullptr));
      }
    }
  }
  // Sends what the trade client handed to its sender, then the answers.
  void Forward() {
    while (!trade_doubles::S().sent.empty()) {
      std::vector<std::vector<uint32_t>> sent;
      sent.swap(trade_doubles::S().sent);
      for (const auto& record : sent)
        MsgSend(client, (uint32_t)(record.size() * 4), record.data());
      MsgConnFlush(client);
      Pump();
    }
  }
};

TEST_F(TradeRealm, AFullTradeWithTheRealmsPartner) {
  Connect();
  Pump();
  trade_doubles::S().broadcasts.clear();
  RealmTradeStart(realm);
  Pump();
  Forward();
  EXPECT_EQ(TRADE_FLAG_OPEN, TradeCliGetFlags());
  ASSERT_EQ(1u, TradeCliOfferItem(31, 2));
  Forward();
  ASSERT_EQ(1u, TradeCliSubmitOffer(100));
  Forward();
  uint32_t         gold, count;
  const TradeItem* items;
  TradeCliGetPartnerOffer(&gold, &count, &items);
  EXPECT_EQ(75u, gold);
  ASSERT_EQ(1u, count);
  EXPECT_EQ(900u, items[0].itemId);
  ASSERT_EQ(1u, TradeCliAccept());
  Forward();
  EXPECT_EQ((std::vector<uint32_t>{0, 2, 3, 7}), RealmTradeSeen());
  std::vector<uint32_t> ids;
  for (const auto& b : trade_doubles::S().broadcasts)
    ids.push_back(b.id);
  EXPECT_EQ((std::vector<uint32_t>{UI_MSG_TRADE_OPENED, UI_MSG_TRADE_STATUS, UI_MSG_TRADE_ITEM_ADDED,
                                   UI_MSG_TRADE_REQUEST_DONE, UI_MSG_TRADE_REQUEST_DONE,
                                   UI_MSG_TRADE_PARTNER_SUBMITTED, UI_MSG_TRADE_PARTNER_ACCEPTED,
                                   UI_MSG_TRADE_REQUEST_DONE, UI_MSG_TRADE_ITEM_REMOVED, UI_MSG_TRADE_COMPLETED}),
            ids);
  EXPECT_EQ((std::vector<uint32_t>{1, REALM_TRADE_PARTNER}), trade_doubles::S().broadcasts[0].words);
  EXPECT_EQ(0u, TradeCliGetFlags());
}

}  // namespace
