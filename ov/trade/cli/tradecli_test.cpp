// The trade client against the session's rules: requests refused locally,
// results applied to the pending request, the partner's offer, completion
// and cancellation, and the server's input outside the protocol.
#include <gtest/gtest.h>

#include <vector>

#include "base/rtl/propctx.h"
#include "ov/trade/cli/testing/trade_doubles.h"
#include "ov/trade/tradecli.h"

using trade_doubles::S;

namespace {

// Plays the server by feeding message words to the client, then checks the recorded broadcasts and
// sent records along with the client's own getters.
class Trade : public ::testing::Test {
 protected:
  void SetUp() override {
    trade_doubles::Reset();
    // Each test runs in a property context of its own, made current before the first client call.
    m_prop = PropContextCreate(0);
    PropContextSet(m_prop);
  }
  void TearDown() override {
    // Unset first, so that the current context never points at a destroyed one.
    PropContextSet(nullptr);
    PropContextDestroy(m_prop);
  }
  // The first word is the message number and the rest are its operands. The handler must return 1
  // even for input it drops.
  static void In(std::vector<uint32_t> words) { EXPECT_EQ(1u, TradeCliHandleMessage(words.data(), nullptr)); }
  static void Open() {
    In({5, 77});
    // Discards the broadcast of the opening, so that a test counts only what follows.
    trade_doubles::Reset();
  }
  static std::vector<uint32_t> Ids() {
    std::vector<uint32_t> ids;
    for (const auto& b : S().broadcasts)
      ids.push_back(b.id);
    return ids;
  }
  static std::vector<TradeItem> PlayerItems(uint32_t* gold = nullptr) {
    uint32_t         g, n;
    const TradeItem* items;
    TradeCliGetPlayerOffer(&g, &n, &items);
    if (gold)
      *gold = g;
    // A copy, so the result does not depend on the client's array after later messages.
    return std::vector<TradeItem>(items, items + n);
  }
  static std::vector<TradeItem> PartnerItems(uint32_t* gold = nullptr) {
    uint32_t         g, n;
    const TradeItem* items;
    TradeCliGetPartnerOffer(&g, &n, &items);
    if (gold)
      *gold = g;
    return std::vector<TradeItem>(items, items + n);
  }
  PropContext* m_prop = nullptr;
};

TEST_F(Trade, FullTradeRunsThroughTheStates) {
  // A request from partner 42: the client answers it unasked with {0, 42} and opens the session.
  In({0, 42});
  ASSERT_EQ(1u, S().sent.size());
  EXPECT_EQ((std::vector<uint32_t>{0, 42}), S().sent[0]);
  ASSERT_EQ(1u, S().broadcasts.size());
  EXPECT_EQ(UI_MSG_TRADE_OPENED, S().broadcasts[0].id);
  EXPECT_EQ((std::vector<uint32_t>{1, 42}), S().broadcasts[0].words);
  EXPECT_EQ(TRADE_FLAG_OPEN, TradeCliGetFlags());

  ASSERT_EQ(1u, TradeCliOfferItem(9, 3));
  EXPECT_TRUE(TradeCliIsBusy());
  In({1, 0});
  EXPECT_FALSE(TradeCliIsBusy());
  ASSERT_EQ(1u, TradeCliSubmitOffer(500));
  // The submitted mark is set before the server's {1, 0} arrives; a refusal has to take it back.
  EXPECT_EQ(TRADE_FLAG_OPEN | TRADE_FLAG_SUBMITTED, TradeCliGetFlags());
  In({1, 0});
  uint32_t gold = 0;
  EXPECT_EQ(1u, PlayerItems(&gold).size());
  EXPECT_EQ(500u, gold);
  // The partner's offer: 70 gold, then two of item 11.
  In({3, 70});
  In({4, 11, 2});
  EXPECT_EQ(1u, PartnerItems(&gold).size());
  EXPECT_EQ(70u, gold);
  In({6});
  ASSERT_EQ(1u, TradeCliAccept());
  In({1, 0});
  In({9});
  EXPECT_EQ((std::vector<std::vector<uint32_t>>{{0, 42}, {2, 9, 3}, {3, 500}, {7}}), S().sent);
  // The partner's item message {4, 11, 2} adds no entry here. Completion first announces the
  // player's single item as removed.
  EXPECT_EQ((std::vector<uint32_t>{UI_MSG_TRADE_OPENED, UI_MSG_TRADE_ITEM_ADDED, UI_MSG_TRADE_REQUEST_DONE,
                                   UI_MSG_TRADE_REQUEST_DONE, UI_MSG_TRADE_PARTNER_SUBMITTED,
                                   UI_MSG_TRADE_PARTNER_ACCEPTED, UI_MSG_TRADE_REQUEST_DONE,
                                   UI_MSG_TRADE_ITEM_REMOVED, UI_MSG_TRADE_COMPLETED}),
            Ids());
  EXPECT_EQ(0u, TradeCliGetFlags());
  EXPECT_TRUE(PlayerItems().empty());
  EXPECT_TRUE(PartnerItems().empty());
}

TEST_F(Trade, LocalRefusalsSendNothing) {
  // Returns 1 although no record goes out.
  EXPECT_EQ(1u, TradeCliCancel());  // no session: nothing to cancel
  EXPECT_TRUE(S().sent.empty());
  Open();
  EXPECT_EQ(0u, TradeCliUnaccept());      // not accepted
  EXPECT_EQ(0u, TradeCliRetractOffer());  // not submitted
  EXPECT_EQ(0u, TradeCliRevokeItem(5));   // not offered
  EXPECT_TRUE(S().sent.empty());
  ASSERT_EQ(1u, TradeCliOfferItem(5, 1));
  // A second request while the first is pending.
  EXPECT_EQ(0u, TradeCliCancel());
  EXPECT_EQ(0u, TradeCliAccept());
  EXPECT_EQ(0u, TradeCliOfferItem(6, 1));
  EXPECT_EQ(0u, TradeCliSubmitOffer(1));
  // Only the offer itself went out; the four refused calls added nothing.
  EXPECT_EQ(1u, S().sent.size());
  In({1, 0});
  ASSERT_EQ(1u, TradeCliSubmitOffer(10));
  In({1, 0});
  // Refused because of the submitted mark, as the request itself is already settled.
  EXPECT_EQ(0u, TradeCliSubmitOffer(20));  // already submitted
}

TEST_F(Trade, QuantitiesOutsideOneByteAreRefused) {
  Open();
  // Cut to one byte, 256 would become 0 and 300 would become 44, so these must be refused rather
  // than truncated.
  for (uint32_t q : {0u, 256u, 300u})
    EXPECT_EQ(0u, TradeCliOfferItem(9, q)) << q;
  EXPECT_TRUE(S().sent.empty());
  // A refused offer must not leave a request pending, which would block the valid one below.
  EXPECT_FALSE(TradeCliIsBusy());
  ASSERT_EQ(1u, TradeCliOfferItem(9, 255));
  In({1, 0});
  ASSERT_EQ(1u, PlayerItems().size());
  EXPECT_EQ(255u, PlayerItems()[0].quantity);
}

TEST_F(Trade, RevokeRemovesOnlyTheFirstEqualPair) {
  Open();
  for (uint32_t i = 0; i < 2; ++i) {
    ASSERT_EQ(1u, TradeCliOfferItem(9, 4));
    In({1, 0});
  }
  ASSERT_EQ(1u, TradeCliOfferItem(8, 1));
  In({1, 0});
  trade_doubles::Reset();
  ASSERT_EQ(1u, TradeCliRevokeItem(9));
  // The caller names only the item; the client adds the quantity of its first match, giving {5, 9,
  // 4}.
  EXPECT_EQ((std::vector<uint32_t>{5, 9, 4}), S().sent.at(0));
  In({1, 0});
  // From {9, 4}, {9, 4}, {8, 1} one equal pair is gone and the order of the rest is kept.
  const std::vector<TradeItem> items = PlayerItems();
  ASSERT_EQ(2u, items.size());
  EXPECT_EQ(9u, items[0].itemId);
  EXPECT_EQ(8u, items[1].itemId);
  EXPECT_EQ((std::vector<uint32_t>{UI_MSG_TRADE_ITEM_REMOVED, UI_MSG_TRADE_REQUEST_DONE}), Ids());
}

TEST_F(Trade, RefusalsUndoTheOptimisticMarks) {
  Open();
  ASSERT_EQ(1u, TradeCliAccept());
  EXPECT_TRUE(TradeCliGetFlags() & TRADE_FLAG_ACCEPTED);
  // Result 1 refuses the pending request, whichever kind it is.
  In({1, 1});
  EXPECT_FALSE(TradeCliGetFlags() & TRADE_FLAG_ACCEPTED);
  ASSERT_EQ(1u, TradeCliSubmitOffer(5));
  In({1, 1});
  EXPECT_FALSE(TradeCliGetFlags() & TRADE_FLAG_SUBMITTED);
  // Starts at 1 so that the 0 below must come from the client.
  uint32_t gold = 1;
  PlayerItems(&gold);
  EXPECT_EQ(0u, gold);
  ASSERT_EQ(1u, TradeCliOfferItem(3, 3));
  In({1, 1});
  EXPECT_TRUE(PlayerItems().empty());
  // Just the three failures: a refused item is never announced as added or removed.
  EXPECT_EQ((std::vector<uint32_t>{UI_MSG_TRADE_REQUEST_FAILED, UI_MSG_TRADE_REQUEST_FAILED,
                                   UI_MSG_TRADE_REQUEST_FAILED}),
            Ids());
  // Locked (3) keeps the pending request; unknown results do nothing.
  ASSERT_EQ(1u, TradeCliAccept());
  In({1, 3});
  In({1, 9});
  EXPECT_TRUE(TradeCliIsBusy());
  // Still the last broadcast, so the unknown result 9 announced nothing.
  EXPECT_EQ(UI_MSG_TRADE_LOCKED, Ids().back());
}

TEST_F(Trade, ResultWithoutSessionChangesNothing) {
  ASSERT_EQ(1u, TradeCliOfferItem(3, 1));  // the client lets it go; the server refuses later
  trade_doubles::Reset();
  In({1, 0});
  EXPECT_TRUE(S().broadcasts.empty());
  // With no session even a success result leaves the request pending and adds no item.
  EXPECT_TRUE(TradeCliIsBusy());
  EXPECT_TRUE(PlayerItems().empty());
}

TEST_F(Trade, PartnerWithdrawalAndCancellation) {
  Open();
  ASSERT_EQ(1u, TradeCliAccept());
  In({1, 0});
  In({3, 100});
  In({4, 1, 1});
  // Message 7 empties the partner's offer, gold included, and also takes back the player's
  // accepted mark.
  In({7});
  uint32_t gold = 1;
  EXPECT_TRUE(PartnerItems(&gold).empty());
  EXPECT_EQ(0u, gold);
  EXPECT_FALSE(TradeCliGetFlags() & TRADE_FLAG_ACCEPTED);
  // 8 empties the partner's offer but keeps the player's accepted mark.
  ASSERT_EQ(1u, TradeCliAccept());
  In({1, 0});
  In({4, 1, 1});
  In({8});
  EXPECT_TRUE(PartnerItems().empty());
  EXPECT_TRUE(TradeCliGetFlags() & TRADE_FLAG_ACCEPTED);
  // Cancelled by the server: the player's items are announced removed.
  ASSERT_EQ(1u, TradeCliOfferItem(6, 2));
  In({1, 0});
  trade_doubles::Reset();
  // Result 2 cancels the session even though the item offer was already settled and no request is
  // pending.
  In({1, 2});
  EXPECT_EQ((std::vector<uint32_t>{UI_MSG_TRADE_ITEM_REMOVED, UI_MSG_TRADE_CANCELLED}), Ids());
  EXPECT_EQ(0u, TradeCliGetFlags());
  EXPECT_TRUE(PlayerItems().empty());
}

TEST_F(Trade, ServerInputOutsideTheProtocolIsDropped) {
  Open();
  // The first operand must equal the number of items the player offers, here 0, so 1 is dropped
  // and the 0 below passes.
  In({2, 1, 5});  // a status other than the offer count
  EXPECT_TRUE(S().broadcasts.empty());
  In({2, 0, 5});
  ASSERT_EQ(1u, S().broadcasts.size());
  EXPECT_EQ((std::vector<uint32_t>{5}), S().broadcasts[0].words);
  // The ten messages past the limit are still handled with 1, but their items are not kept.
  for (uint32_t i = 0; i < TRADE_PARTNER_ITEMS_MAX + 10; ++i)
    In({4, i, 1});
  EXPECT_EQ((size_t)TRADE_PARTNER_ITEMS_MAX, PartnerItems().size());
}

TEST_F(Trade, PartnerNameAndClear) {
  EXPECT_FALSE(TradeCliIsPartner(L"Bram"));
  TradeCliSetPartnerName(L"Bram");
  EXPECT_TRUE(TradeCliIsPartner(L"Bram"));
  // The comparison is case-sensitive.
  EXPECT_FALSE(TradeCliIsPartner(L"bram"));
  TradeCliSetPartnerName(nullptr);
  EXPECT_FALSE(TradeCliIsPartner(L"Bram"));
  Open();
  ASSERT_EQ(1u, TradeCliSubmitOffer(3));
  // The submit above is still unanswered, so the clear has to drop both the submitted mark and the
  // pending request.
  TradeCliClear();
  EXPECT_EQ(0u, TradeCliGetFlags());
  EXPECT_FALSE(TradeCliIsBusy());
}

}  // namespace
