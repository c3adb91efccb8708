#pragma once
// Merchant transactions, services and their replies: the requests that
// buy, sell, craft, trade, learn and unlock and the guild services; the
// server's replies collect values in two lists and a closing message hands
// them to the open merchant window with the kind and the trading partner.

#include <cstdint>

struct CharCliContext;

enum : uint32_t {
  CHAR_TRANSACTION_BUY               = 1,
  CHAR_TRANSACTION_COLLECT           = 2,
  CHAR_TRANSACTION_CRAFT             = 3,
  CHAR_TRANSACTION_CUSTOMIZE         = 4,
  CHAR_TRANSACTION_GUILD_ADD_SERVICE = 5,
  CHAR_TRANSACTION_GUILD_ADJUST_FACTION = 6,
  CHAR_TRANSACTION_GUILD_REGISTER    = 8,
  CHAR_TRANSACTION_GUILD_TABARD      = 9,
  CHAR_TRANSACTION_LEARN_SKILL       = 10,
  CHAR_TRANSACTION_SELL              = 11,
  CHAR_TRANSACTION_TRADE_BUY         = 12,
  CHAR_TRANSACTION_TRADE_SELL        = 13,
  CHAR_TRANSACTION_UNLOCK_ITEM       = 15,
  CHAR_TRANSACTION_UNLOCK_SKILL      = 16,
  CHAR_MAX_TRANSACT_ITEM_COUNT       = 16,
  // Values each accumulated list holds at most; beyond, logged and dropped.
  CHAR_MAX_ACCUM_VALUES              = 4096,
};

// UI messages.
enum : uint32_t {
  CHAR_UI_ACCUM_SWAP      = 0x10000052,  // CharCliAccumSwapMsg
  CHAR_UI_TRANSACT        = 0x100000B3,  // CharCliTransactReply and its tail
  CHAR_UI_TRANSACT_NOTICE = 0x100000B4,  // {a, b}
  CHAR_UI_ACCUM_DONE      = 0x100000B6,  // CharCliAccumListMsg
  CHAR_UI_ACCUM_PAIRS     = 0x100000B7,  // CharCliAccumPairsMsg
  CHAR_UI_ACCUM_BOTH      = 0x100000B8,  // CharCliAccumBothMsg
  CHAR_UI_TRANSACT_STATE  = 0x100000B9,  // {v}
  CHAR_UI_TRANSACT_DONE   = 0x100000BA,  // {15, a, b}
};

// The head of every 0x100000B3 payload.
struct CharCliTransactReply {
  uint32_t kind;
  uint32_t partnerAgent;
  uint32_t value;
  uint32_t partnerSet;
};
static_assert(sizeof(CharCliTransactReply) == 4 * sizeof(uint32_t), "the reply's head is four words");
// The tails by reply message.
struct CharCliTransactTextMsg {  // 196
  CharCliTransactReply head;
  float                one;
  uint32_t             count;   // list 0 without its first value
  const uint32_t*      values;
  const wchar_t*       text;
  uint32_t             first;   // list 0's first value
};
struct CharCliTransactItemsMsg {  // 198
  CharCliTransactReply head;
  uint32_t             count;
  const uint32_t*      items;
};
struct CharCliTransactWordsMsg {  // 199, 200, 204: up to three words
  CharCliTransactReply head;
  uint32_t             words[3];
};
struct CharCliTransactRateMsg {  // 201
  CharCliTransactReply head;
  float                rate;
  uint32_t             count;
  const uint32_t*      values;
};
struct CharCliSkillPair {
  uint32_t skill, flag;
};
struct CharCliTransactSkillsMsg {  // 202
  CharCliTransactReply    head;
  uint32_t                count;
  const CharCliSkillPair* pairs;
};
struct CharCliAccumListMsg {
  uint32_t        v, count;
  const uint32_t* values;
};
struct CharCliAccumPairsMsg {
  uint32_t        v, count;
  const uint32_t* values0;
  const uint32_t* values1;
};
struct CharCliAccumBothMsg {
  uint32_t        v, count0;
  const uint32_t* values0;
  uint32_t        count1;
  const uint32_t* values1;
};
struct CharCliAccumSwapMsg {
  uint32_t        count1;
  const uint32_t* values1;
  uint32_t        count0;
  const uint32_t* values0;
};

// Requests: nothing is sent while the controlled character is missing or
// dead; more than 16 items a side are logged and refused.
void CharCliTransact(uint32_t kind, uint32_t giveGold, uint32_t giveCount, const uint32_t* giveItems,
                     const uint8_t* giveQuantities, uint32_t recvGold, uint32_t recvCount, const uint32_t* recvItems,
                     const uint8_t* recvQuantities);
void CharCliTransactCancel(uint32_t kind);
void CharCliTransactRequestQuote(uint32_t kind, uint32_t flag, uint32_t giveGold, uint32_t giveCount,
                                 const uint32_t* giveItems, uint32_t recvGold, uint32_t recvCount,
                                 const uint32_t* recvItems);
void CharCliTransactNamed(uint32_t kind, const wchar_t* name);
void CharCliGuildAddService(uint32_t service, uint32_t gold, uint32_t count, const uint32_t* items);
void CharCliGuildAdjustFaction(uint32_t a, uint32_t b, uint32_t c);
void CharCliGuildRegister(uint32_t a, const wchar_t* name, const wchar_t* tag);
void CharCliGuildSetTabard(uint32_t a, const uint32_t tabard[7]);
void CharCliRequestUnlock(uint32_t packedId);

// The trading partner (kept across resets).
uint32_t CharCliGetTransactPartner();

// Replies.
void CharCliOnAccumValues(uint32_t count, const uint32_t* values);
void CharCliOnAccumDone(uint32_t v);
void CharCliOnAccumPairsDone(uint32_t v);
void CharCliOnTransactValue(uint32_t kind, uint32_t value);
void CharCliOnTransactPartner(uint32_t agent);
void CharCliOnTransactText(uint32_t kind, const wchar_t* text);
void CharCliOnTransactNotice(uint32_t a, uint32_t b);
void CharCliOnTransactItems(uint32_t kind, uint32_t value, uint32_t count, const uint32_t* items);
void CharCliOnTransactPair(uint32_t kind, uint32_t a, uint32_t b);
void CharCliOnTransactByte(uint32_t kind, uint32_t v);
void CharCliOnTransactRate(uint32_t kind, uint32_t rate);
void CharCliOnTransactSkillList(uint32_t kind);
void CharCliOnTransactState(uint32_t v);
void CharCliOnTradeQuote(uint32_t kind, uint32_t a, uint32_t b, uint32_t c);
void CharCliOnTransactDone(uint32_t a, uint32_t b);
void CharCliOnAccumSwap();
void CharCliOnAccumValues2(uint32_t count, const uint32_t* values);
void CharCliOnAccumValuesTo(bool second, uint32_t count, const uint32_t* values);
void CharCliOnAccumBothDone(uint32_t v);

// Context members: the reset empties the lists.
void CharCliTradeReset(CharCliContext* context);
void CharCliTradeDestroy(CharCliContext* context);
