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
#include "net/realm/testing/realmpipe.h"
#include "net/realm/realmtrade.h"
#include "ov/char/gamemsg.h"
#include "ov/char/gamemsgdesc.h"
#include "ov/trade/cli/testing/trade_doubles.h"
#include "ov/trade/tradecli.h"

namespace {
using namespace gamemsgdesc;

// Stands in for the handler of each module but trade: it returns 1 and leaves the message unread,
// so other game traffic cannot disturb the test.
uint32_t Accept(const void*, void*) { return 1; }

struct TradeRealm : testing::Test {
  realmtesting::Pipe pipe;
  RealmConn*   realm  = nullptr;
  MsgConn*     client = nullptr;
  PropContext* prop   = nullptr;

  // The property context must be current before the trade client runs, because its session lives
  // in a slot of that context.
  void SetUp() override {
    trade_doubles::Reset();
    RealmTradeReset();
    TimeSourceSetContext();
    prop = PropContextCreate(0);
    PropContextSet(prop);
    TimeContextStart(130000000000000000ull, 1000);
    realmtesting::RegisterGameChannel(Accept);
    // Only the trade module gets the real handler, so what the test sees in the broadcasts comes
    // from the trade client.
    for (uint32_t module = 0; module < MODULE_COUNT; ++module)
      GameMsgRegisterModule(module, module == MODULE_TRADE ? TradeCliHandleMessage : Accept);
    RealmAcctReset();
    RealmWorldReset();
    RealmGameRegister();
    realm = realmtesting::OpenOutpost(pipe);
    ASSERT_TRUE(realm);
  }
  void TearDown() override {
    realmtesting::Close(client, realm);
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
  // Sends what the trade client handed to its sender, then the answers.
  void Forward() {
    // Handling the answers can make the client send again, so the batch is swapped out before the
    // pump and the loop runs until a round adds nothing.
    while (!trade_doubles::S().sent.empty()) {
      std::vector<std::vector<uint32_t>> sent;
      sent.swap(trade_doubles::S().sent);
      // Records are held as 32-bit words: the offer {2, 31, 2} goes out as 12 bytes.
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
  // Drops what connecting may have announced, so that broadcasts[0] below is the trade's opening.
  trade_doubles::S().broadcasts.clear();
  RealmTradeStart(realm);
  Pump();
  // Carries the client's answer to message 0, the {0, player} record, back to the realm.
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
  // Three requests give three REQUEST_DONE messages: offer, submit and accept. ITEM_ADDED precedes
  // the first because the model changes before the request is reported done, and ITEM_REMOVED
  // precedes COMPLETED because message 9 announces the items before it empties the offer.
  EXPECT_EQ((std::vector<uint32_t>{UI_MSG_TRADE_OPENED, UI_MSG_TRADE_STATUS, UI_MSG_TRADE_ITEM_ADDED,
                                   UI_MSG_TRADE_REQUEST_DONE, UI_MSG_TRADE_REQUEST_DONE,
                                   UI_MSG_TRADE_PARTNER_SUBMITTED, UI_MSG_TRADE_PARTNER_ACCEPTED,
                                   UI_MSG_TRADE_REQUEST_DONE, UI_MSG_TRADE_ITEM_REMOVED, UI_MSG_TRADE_COMPLETED}),
            ids);
  EXPECT_EQ((std::vector<uint32_t>{1, REALM_TRADE_PARTNER}), trade_doubles::S().broadcasts[0].words);
  // Completion resets the session, so the open, submitted and accepted marks (1 + 2 + 4) are all
  // gone.
  EXPECT_EQ(0u, TradeCliGetFlags());
}

}  // namespace
