// Merchant requests (full and partial stacks, the living character) and
// the replies: lists, partner words and their payloads.
#include <string>
#include <vector>

#include "ov/char/charcli.h"
#include "ov/char/cli/chartrade.h"
#include "ov/const/const.h"
#include "ov/char/cli/testing/progressfix.h"
#include "ov/char/testing/sendtap.h"

using progressfix::Ui;
using progressfix::WordsOf;

namespace {
using Records = std::vector<std::vector<uint32_t>>;
constexpr uint32_t Player(uint32_t id) { return CHAR_CLASS_PLAYER_BASE + id; }

// Copies the four head words in their declared order, so an expected {11, 33, 60, 1} reads as kind
// 11, partner 33, value 60 and partnerSet 1.
std::vector<uint32_t> Head(const void* d) {
  auto h = static_cast<const CharCliTransactReply*>(d);
  return {h->kind, h->partnerAgent, h->value, h->partnerSet};
}

// Records what the requests send through the send tap and what the replies broadcast through the
// base fixture's decoders. No controlled character exists until a test calls Controlled(); the
// reply tests run without one.
class CharTrade : public progressfix::Fixture {
 protected:
  void SetUp() override {
    progressfix::Fixture::SetUp();
    // The tap opens after the base SetUp and closes before the base TearDown, so it is open only
    // while the base fixture is up.
    sendtap::Open();
    // Every reply of these tests as its head and the tail the test sets.
    m_tail                                    = 0;
    // The lambda reads m_tail whenever it runs, so a test must set m_tail before the replies it
    // wants decoded. Once a test installs its own decoder for this message, m_tail no longer
    // matters.
    progressfix::Decoders()[CHAR_UI_TRANSACT] = [this](const void* d) {
      std::vector<uint32_t> w = Head(d);
      // Adding 1 to the head pointer steps over the four words to the tail. m_tail must not exceed
      // the words the payload has there: 0 compares the head alone, 3 takes in all the words of
      // CharCliTransactWordsMsg.
      const uint32_t*       t = reinterpret_cast<const uint32_t*>(static_cast<const CharCliTransactReply*>(d) + 1);
      w.insert(w.end(), t, t + m_tail);
      return w;
    };
  }
  void TearDown() override {
    sendtap::Close();
    progressfix::Fixture::TearDown();
  }
  // Makes agent 10 the controlled character of local player 1. The agent is created with the same
  // player id that the player record was given, and the context's pointer is filled last, since it
  // comes from looking up the character of agent 10.
  void Controlled() {
    const uint32_t words[8] = {};
    agentdouble::g_localPlayerId = 1;
    CharCliOnPlayer(1, 10, words, L"Aria");
    agentdouble::Create(10, Player(1), 0);
    CharCliGetContext()->playerControlledChar = CharCliCharFind(10);
  }
  void Values(uint32_t list, std::vector<uint32_t> v) {
    if (list)
      CharCliOnAccumValues2((uint32_t)v.size(), v.data());
    else
      CharCliOnAccumValues((uint32_t)v.size(), v.data());
  }
  uint32_t m_tail;
};

TEST_F(CharTrade, RequestsNeedTheLivingCharacter) {
  const uint32_t items[2] = {5, 6};
  const uint8_t  full[2] = {10, 3}, half[2] = {10, 1};
  // Item 5 is a stack of 10 and item 6 a stack of 3. So full {10, 3} covers both stacks, while
  // half {10, 1} leaves two of item 6 behind and makes the whole sale a partial one.
  agentdouble::g_quantities = {{5, 10}, {6, 3}};
  // Nobody is controlled yet, so both the sale and the cancel must leave the tap empty; the same
  // sale goes out after Controlled().
  CharCliTransact(CHAR_TRANSACTION_SELL, 0, 2, items, full, 100, 0, nullptr, nullptr);
  CharCliTransactCancel(1);
  EXPECT_TRUE(sendtap::Take().empty());
  Controlled();
  // Two stacks sold in full: 72; half of one: 75 with the quantities.
  CharCliTransact(CHAR_TRANSACTION_SELL, 0, 2, items, full, 100, 0, nullptr, nullptr);
  CharCliTransact(CHAR_TRANSACTION_SELL, 0, 2, items, half, 100, 0, nullptr, nullptr);
  // Only half[0] is used here, as the receiving count is 1. Its 10 equals the stack set for item
  // 5, yet message 75 is still expected: a quantity on the receiving side is sent along.
  CharCliTransact(CHAR_TRANSACTION_BUY, 100, 0, nullptr, nullptr, 0, 1, items, half);
  Records sent = sendtap::Take();
  ASSERT_EQ(sent.size(), 3u);
  // Word 0 of a record is the message number and word 1 the kind; the given items follow their
  // count from word 4 on.
  EXPECT_EQ(sent[0][0], 72u);
  EXPECT_EQ(sent[0][1], (uint32_t)CHAR_TRANSACTION_SELL);
  EXPECT_EQ(sent[0][3], 2u);  // the items' count
  EXPECT_EQ(sent[0][4], 5u);
  EXPECT_EQ(sent[1][0], 75u);
  EXPECT_EQ(sent[2][0], 75u);  // the receiving side's quantity
  CharCliTransactCancel(3);
  const uint32_t tabard[7] = {1, 2, 3, 4, 5, 6, 7};
  CharCliGuildSetTabard(9, tabard);
  CharCliRequestUnlock(0x0A000123);
  CharCliGuildAdjustFaction(0, 250, 5000);
  // After the message number the words are the call's arguments in order, with the tabard's seven
  // words laid out after its first argument.
  EXPECT_EQ(sendtap::Take(), (Records{{73, 3}, {54, 9, 1, 2, 3, 4, 5, 6, 7}, {57, 0x0A000123}, {51, 0, 250, 5000}}));
  // More than 16 items, a guild service of 15 or more: logged, not sent.
  const uint32_t many[17] = {};
  // Clears the warnings counted so far, so that the 4 below belongs to the four refused calls
  // alone.
  TakeWarnings();
  // 17 is one past CHAR_MAX_TRANSACT_ITEM_COUNT. The first call exceeds it on the giving side and
  // the second on the receiving side, so each side's bound is tested by itself. The last guild
  // call has a small service number and only five items, and must be refused as well.
  CharCliTransact(1, 0, 17, many, nullptr, 0, 0, nullptr, nullptr);
  CharCliTransactRequestQuote(1, 1, 0, 0, nullptr, 0, 17, many);
  CharCliGuildAddService(GUILD_SERVICES, 0, 0, nullptr);
  CharCliGuildAddService(1, 0, 5, many);
  EXPECT_EQ(TakeWarnings(), 4u);
  EXPECT_TRUE(sendtap::Take().empty());
  // A dead character sends nothing.
  CharCliCharFind(10)->m_status |= CHAR_STATUS_DEAD;
  CharCliTransactNamed(0, L"Name");
  CharCliRequestUnlock(1);
  EXPECT_TRUE(sendtap::Take().empty());
}

TEST_F(CharTrade, PartnerWordsAndReplies) {
  m_tail = 0;
  // Setting the partner broadcasts nothing by itself: the two value replies below are all that is
  // recorded.
  CharCliOnTransactPartner(33);
  CharCliOnTransactValue(11, 60);  // carries the partner once
  CharCliOnTransactValue(11, 70);  // then partnerSet 0, the same agent
  EXPECT_EQ(TakeUi(), (std::vector<Ui>{{CHAR_UI_TRANSACT, {11, 33, 60, 1}},
                                       {CHAR_UI_TRANSACT, {11, 33, 70, 0}}}));
  // The partner outlives the reset.
  CharCliReset();
  EXPECT_EQ(CharCliGetTransactPartner(), 33u);
  // 204: kinds 12 and 13 only.
  m_tail = 3;
  // Kind 1 produces no message. Kind 12 passes on 7, 8, 9, but kind 13 only 7 and 8, with 0 in the
  // third word. With m_tail at 3 the words that the pair and byte replies leave unused are
  // compared too, and must be 0.
  CharCliOnTradeQuote(1, 7, 8, 9);
  CharCliOnTradeQuote(12, 7, 8, 9);
  CharCliOnTradeQuote(13, 7, 8, 9);
  CharCliOnTransactPair(4, 5, 6);
  CharCliOnTransactByte(4, 5);
  EXPECT_EQ(TakeUi(), (std::vector<Ui>{{CHAR_UI_TRANSACT, {12, 33, 0, 0, 7, 8, 9}},
                                       {CHAR_UI_TRANSACT, {13, 33, 0, 0, 7, 8, 0}},
                                       {CHAR_UI_TRANSACT, {4, 33, 0, 0, 5, 6, 0}},
                                       {CHAR_UI_TRANSACT, {4, 33, 0, 0, 5, 0, 0}}}));
}

TEST_F(CharTrade, ListsAndTheirClosingMessages) {
  // The payload holds only a pointer to the values, so the decoder copies them into its own
  // vector. The closing message leaves the list empty for the next round.
  progressfix::Decoders()[CHAR_UI_ACCUM_DONE] = [](const void* d) {
    auto                  m = static_cast<const CharCliAccumListMsg*>(d);
    std::vector<uint32_t> w = {m->v, m->count};
    w.insert(w.end(), m->values, m->values + m->count);
    return w;
  };
  // One count serves both lists, so value i of list 0 belongs to value i of list 1: {1, 2} and {3,
  // 4} decode as 1, 3, 2, 4.
  progressfix::Decoders()[CHAR_UI_ACCUM_PAIRS] = [](const void* d) {
    auto                  m = static_cast<const CharCliAccumPairsMsg*>(d);
    std::vector<uint32_t> w = {m->v, m->count};
    for (uint32_t i = 0; i < m->count; ++i)
      w.insert(w.end(), {m->values0[i], m->values1[i]});
    return w;
  };
  progressfix::Decoders()[CHAR_UI_ACCUM_BOTH] = [](const void* d) {
    auto                  m = static_cast<const CharCliAccumBothMsg*>(d);
    std::vector<uint32_t> w = {m->v, m->count0};
    w.insert(w.end(), m->values0, m->values0 + m->count0);
    w.push_back(m->count1);
    w.insert(w.end(), m->values1, m->values1 + m->count1);
    return w;
  };
  // Here list 1 comes first: with {1} in list 0 and {2, 3} in list 1 the words are 2, 2, 3, 1, 1.
  progressfix::Decoders()[CHAR_UI_ACCUM_SWAP] = [](const void* d) {
    auto                  m = static_cast<const CharCliAccumSwapMsg*>(d);
    std::vector<uint32_t> w = {m->count1};
    w.insert(w.end(), m->values1, m->values1 + m->count1);
    w.push_back(m->count0);
    w.insert(w.end(), m->values0, m->values0 + m->count0);
    return w;
  };
  // Batches append: 1, 2 and then 3 close as a single list of three.
  Values(0, {1, 2});
  Values(0, {3});
  CharCliOnAccumDone(7);
  Values(0, {1, 2});
  Values(1, {3, 4});
  CharCliOnAccumPairsDone(8);
  const uint32_t to[1] = {9};
  CharCliOnAccumValuesTo(false, 1, to);
  CharCliOnAccumValuesTo(true, 1, to);
  CharCliOnAccumBothDone(5);
  Values(0, {1});
  Values(1, {2, 3});
  CharCliOnAccumSwap();
  CharCliOnAccumDone(0);  // emptied by the swap
  EXPECT_EQ(TakeUi(), (std::vector<Ui>{{CHAR_UI_ACCUM_DONE, {7, 3, 1, 2, 3}},
                                       {CHAR_UI_ACCUM_PAIRS, {8, 2, 1, 3, 2, 4}},
                                       {CHAR_UI_ACCUM_BOTH, {5, 1, 9, 1, 9}},
                                       {CHAR_UI_ACCUM_SWAP, {2, 2, 3, 1, 1}},
                                       {CHAR_UI_ACCUM_DONE, {0, 0}}}));
  // 196: list 0's first value last, the rest from its second.
  m_tail = 0;
  Values(0, {40, 41, 42});
  progressfix::Decoders()[CHAR_UI_TRANSACT] = [](const void* d) {
    auto                  m = static_cast<const CharCliTransactTextMsg*>(d);
    std::vector<uint32_t> w = Head(d);
    w.insert(w.end(), {progressfix::FloatBits(m->one), m->count});
    w.insert(w.end(), m->values, m->values + m->count);
    w.insert(w.end(), {(uint32_t)std::wstring(m->text).size(), m->first});
    return w;
  };
  CharCliOnTransactText(3, L"Craft");
  std::vector<Ui> ui = TakeUi();
  ASSERT_EQ(ui.size(), 1u);
  // Skips the four head words. Of 40, 41, 42 the first goes to its own field, leaving a count of 2
  // with 41 and 42; the 5 is the length of "Craft".
  EXPECT_EQ(std::vector<uint32_t>(ui[0].words.begin() + 4, ui[0].words.end()),
            (std::vector<uint32_t>{progressfix::FloatBits(1.0f), 2, 41, 42, 5, 40}));
  // 201: the rate as a float, then list 0.
  Values(0, {6});
  progressfix::Decoders()[CHAR_UI_TRANSACT] = [](const void* d) {
    auto                  m = static_cast<const CharCliTransactRateMsg*>(d);
    std::vector<uint32_t> w = {progressfix::FloatBits(m->rate), m->count};
    w.insert(w.end(), m->values, m->values + m->count);
    return w;
  };
  // The rate travels as the bit pattern of a float in an integer, so it must be reinterpreted and
  // not converted by value.
  CharCliOnTransactRate(1, progressfix::FloatBits(0.5f));
  EXPECT_EQ(TakeUi()[0].words, (std::vector<uint32_t>{progressfix::FloatBits(0.5f), 1, 6}));
  // 202: pairs of {id, flag} for kind 10 only; any other kind just empties.
  progressfix::Decoders()[CHAR_UI_TRANSACT] = [](const void* d) {
    auto                  m = static_cast<const CharCliTransactSkillsMsg*>(d);
    std::vector<uint32_t> w = {m->head.kind, m->count};
    for (uint32_t i = 0; i < m->count; ++i)
      w.insert(w.end(), {m->pairs[i].skill, m->pairs[i].flag});
    return w;
  };
  // The top bit of a value is the flag and the rest the id: 0x80000005 becomes {5, 1} and 7
  // becomes {7, 0}. The values are given again for kind 10; its count of 2 instead of 4 shows that
  // the refused kind 3 emptied the list.
  Values(0, {0x80000005, 7});
  CharCliOnTransactSkillList(3);
  EXPECT_TRUE(TakeUi().empty());
  Values(0, {0x80000005, 7});
  CharCliOnTransactSkillList(10);
  EXPECT_EQ(TakeUi(), (std::vector<Ui>{{CHAR_UI_TRANSACT, {10, 2, 5, 1, 7, 0}}}));
  // 198.
  progressfix::Decoders()[CHAR_UI_TRANSACT] = [](const void* d) {
    auto                  m = static_cast<const CharCliTransactItemsMsg*>(d);
    std::vector<uint32_t> w = {m->head.kind, m->head.value, m->count};
    w.insert(w.end(), m->items, m->items + m->count);
    return w;
  };
  const uint32_t items[2] = {11, 12};
  CharCliOnTransactItems(15, 90, 2, items);
  EXPECT_EQ(TakeUi(), (std::vector<Ui>{{CHAR_UI_TRANSACT, {15, 90, 2, 11, 12}}}));
  // The reset empties the lists.
  Values(0, {1});
  CharCliReset();
  CharCliOnAccumDone(1);
  EXPECT_EQ(TakeUi(), (std::vector<Ui>{{CHAR_UI_ACCUM_DONE, {1, 0}}}));
}

// A reply whose form is not the one its kind's record is read in (the buy
// pane reads a factor and an item list, the collector a text, the trainer
// its pairs, the traders and guild panes their words): logged, dropped, the
// partner stays to be announced.
TEST_F(CharTrade, RepliesOfAnotherFormForTheirKindDropped) {
  CharCliOnTransactPartner(44);
  const uint32_t items[1] = {5};
  Values(0, {6});
  CharCliOnTransactValue(CHAR_TRANSACTION_BUY, 1);
  CharCliOnTransactItems(CHAR_TRANSACTION_BUY, 1, 1, items);
  CharCliOnTransactPair(CHAR_TRANSACTION_CRAFT, 1, 2);
  CharCliOnTransactRate(CHAR_TRANSACTION_COLLECT, progressfix::FloatBits(1.0f));
  CharCliOnTransactValue(CHAR_TRANSACTION_LEARN_SKILL, 1);
  CharCliOnTransactItems(CHAR_TRANSACTION_TRADE_BUY, 1, 1, items);
  CharCliOnTransactValue(CHAR_TRANSACTION_GUILD_ADD_SERVICE, 1);
  CharCliOnTransactItems(CHAR_TRANSACTION_GUILD_ADJUST_FACTION, 1, 1, items);
  EXPECT_EQ(TakeWarnings(), 8u);
  EXPECT_TRUE(TakeUi().empty());
  // The next fitting reply announces the partner; a fitting form of the
  // same kind goes through.
  CharCliOnTransactValue(CHAR_TRANSACTION_SELL, 3);
  // m_tail is still 0 from SetUp, so only the head is compared here and the byte itself is not.
  CharCliOnTransactByte(CHAR_TRANSACTION_GUILD_ADJUST_FACTION, 1);
  EXPECT_EQ(TakeUi(), (std::vector<Ui>{{CHAR_UI_TRANSACT, {CHAR_TRANSACTION_SELL, 44, 3, 1}},
                                       {CHAR_UI_TRANSACT, {CHAR_TRANSACTION_GUILD_ADJUST_FACTION, 44, 0, 0}}}));
}

// Unbalanced pairs and a text without a value: logged, lists emptied,
// nothing broadcast; lists stop at 4,096 values.
TEST_F(CharTrade, FaultsEmptyTheLists) {
  // Two values against one cannot be paired, which gives the first warning and empties both lists.
  // The text reply then finds no first value and gives the second. Closing both lists does accept
  // them empty, so that message is still broadcast.
  Values(0, {1, 2});
  Values(1, {3});
  CharCliOnAccumPairsDone(1);
  CharCliOnTransactText(1, L"x");
  EXPECT_EQ(TakeWarnings(), 2u);
  EXPECT_TRUE(TakeUi().empty());
  CharCliOnAccumBothDone(2);
  EXPECT_EQ(TakeUi()[0].id, CHAR_UI_ACCUM_BOTH);
  // With 4,095 values held, one place is left: 6 takes it as value 4,096 and 7 is dropped with one
  // warning, so the last value read back is 6.
  std::vector<uint32_t> many(CHAR_MAX_ACCUM_VALUES - 1, 5);
  Values(0, many);
  Values(0, {6, 7});
  EXPECT_EQ(TakeWarnings(), 1u);
  progressfix::Decoders()[CHAR_UI_ACCUM_DONE] = [](const void* d) {
    auto m = static_cast<const CharCliAccumListMsg*>(d);
    return std::vector<uint32_t>{m->count, m->values[m->count - 1]};
  };
  CharCliOnAccumDone(0);
  EXPECT_EQ(TakeUi(), (std::vector<Ui>{{CHAR_UI_ACCUM_DONE, {CHAR_MAX_ACCUM_VALUES, 6}}}));
}
}  // namespace
