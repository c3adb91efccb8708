// Merchant transactions, services and their replies.
#include "ov/char/cli/chartrade.h"

#include <cstring>
#include <vector>

#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "ov/char/charsend.h"
#include "ov/char/cli/charcliint.h"
#include "ov/char/cli/charwalk.h"
#include "ov/const/const.h"
#include "ov/item/itemcli.h"

// Sends the player's merchant and guild requests to the server and turns the server's replies into
// broadcasts for the interface. Requests first check that the controlled character exists and
// lives. Replies often come in pieces: values gather in two lists, and a closing message
// broadcasts pointers into them and then empties them. Transaction replies share a head naming the
// partner, and Reply checks their form before broadcasting. The lists belong to the context and
// are made on first use, while the partner is shared by the whole module.
struct CharCliTradeState {
  std::vector<uint32_t> lists[2];
};

namespace {
// The trading partner: module-wide, kept across resets.
uint32_t s_partnerAgent;
// Is 1 from the moment a partner arrives until the next reply that is actually broadcast. Head
// copies it, so a message must be built before Reply clears it.
uint32_t s_partnerSet;

// Creates the lists on first use, so a context that never trades holds none. CharCliTradeDestroy
// frees them.
CharCliTradeState* State() {
  CharCliContext* context = CharCliGetContext();
  if (!context->trade)
    context->trade = new CharCliTradeState;
  return context->trade;
}
std::vector<uint32_t>& List(uint32_t n) { return State()->lists[n]; }
// Messages point straight into the lists, so this may run only after the broadcast has returned.
void Empty(uint32_t n) { List(n).clear(); }

void Broadcast(uint32_t id, const void* data) { FrameBroadcastMessage(id, const_cast<void*>(data), nullptr); }

CharCliTransactReply Head(uint32_t kind, uint32_t value) { return {kind, s_partnerAgent, value, s_partnerSet}; }
// The tail a 0x100000B3 reply carries after its head, by reply message.
enum Tail { TAIL_HEAD, TAIL_TEXT, TAIL_ITEMS, TAIL_WORDS, TAIL_RATE, TAIL_SKILLS };

// The merchant window's panes read a kind's own tail through the record's
// pointers: a server's reply of another form for such a kind would have
// them read past the record, so it is refused.
bool TailFits(uint32_t kind, Tail tail) {
  switch (kind) {
    case CHAR_TRANSACTION_BUY:
    case CHAR_TRANSACTION_CRAFT: return tail == TAIL_RATE || tail == TAIL_TEXT;
    case CHAR_TRANSACTION_COLLECT: return tail == TAIL_TEXT;
    case CHAR_TRANSACTION_LEARN_SKILL: return tail == TAIL_SKILLS;
    case CHAR_TRANSACTION_GUILD_ADD_SERVICE:
    case CHAR_TRANSACTION_GUILD_ADJUST_FACTION:
    case CHAR_TRANSACTION_TRADE_BUY:
    case CHAR_TRANSACTION_TRADE_SELL: return tail == TAIL_WORDS;
    default: return true;  // the head is all the other kinds read
  }
}

// A 0x100000B3 reply; the partner is announced once.
void Reply(const void* payload, Tail tail) {
  // The cast relies on each reply struct starting with the head, whatever tail follows.
  const uint32_t kind = static_cast<const CharCliTransactReply*>(payload)->kind;
  if (!TailFits(kind, tail)) {
    LogMsg(2, "CharCli: a transaction reply of kind %u in form %u dropped", kind, (uint32_t)tail);
    // Leaving here keeps s_partnerSet as it was, so a dropped reply does not use up the partner's
    // announcement.
    return;
  }
  Broadcast(CHAR_UI_TRANSACT, payload);
  s_partnerSet = 0;
}

void Append(uint32_t n, uint32_t count, const uint32_t* values) {
  std::vector<uint32_t>& list = List(n);
  if (list.size() + count > CHAR_MAX_ACCUM_VALUES) {
    LogMsg(2, "CharCli: accumulated list %u holds %u values: the rest dropped", n, (uint32_t)CHAR_MAX_ACCUM_VALUES);
    // The subtraction cannot go below 0, because lists grow only here and never past the limit.
    // With room for 10 and 25 values arriving, the first 10 are kept and 15 dropped.
    count = CHAR_MAX_ACCUM_VALUES - (uint32_t)list.size();
  }
  list.insert(list.end(), values, values + count);
}

// The player's character exists and lives.
bool CanRequest() {
  // A request that fails this test is dropped silently; callers get no return value to tell them.
  const CharCliContext* context = CharCliGetContext();
  return context && context->playerControlledChar && !(context->playerControlledChar->m_status & CHAR_STATUS_DEAD);
}
bool CountsOk(uint32_t giveCount, uint32_t recvCount, const char* what) {
  // The limit holds for each side on its own and includes the maximum itself.
  if (giveCount <= CHAR_MAX_TRANSACT_ITEM_COUNT && recvCount <= CHAR_MAX_TRANSACT_ITEM_COUNT)
    return true;
  LogMsg(2, "CharCli: %s with %u and %u items refused (at most %u a side)", what, giveCount, recvCount,
         (uint32_t)CHAR_MAX_TRANSACT_ITEM_COUNT);
  return false;
}
}  // namespace

// ---------------------------------------------------------------------------
// Requests.

void CharCliTransact(uint32_t kind, uint32_t giveGold, uint32_t giveCount, const uint32_t* giveItems,
                     const uint8_t* giveQuantities, uint32_t recvGold, uint32_t recvCount, const uint32_t* recvItems,
                     const uint8_t* recvQuantities) {
  if (!CanRequest() || !CountsOk(giveCount, recvCount, "transaction"))
    return;
  // The quantities given go only when some item is not given in full.
  if (giveQuantities) {
    // Giving stacks of 5 and 1 as 5 and 1 drops the array; giving 3 and 1 sends it whole, for both
    // items. The quantities to receive are passed on untouched.
    bool partial = false;
    for (uint32_t i = 0; i < giveCount && !partial; ++i)
      partial = ItemCliGetQuantity(giveItems[i]) != giveQuantities[i];
    if (!partial)
      giveQuantities = nullptr;
  }
  CharMsgTransact(kind, giveGold, giveCount, giveItems, giveQuantities, recvGold, recvCount, recvItems,
                  recvQuantities);
}
void CharCliTransactCancel(uint32_t kind) {
  if (CanRequest())
    CharMsgTransactCancel(kind);
}
void CharCliTransactRequestQuote(uint32_t kind, uint32_t flag, uint32_t giveGold, uint32_t giveCount,
                                 const uint32_t* giveItems, uint32_t recvGold, uint32_t recvCount,
                                 const uint32_t* recvItems) {
  if (CanRequest() && CountsOk(giveCount, recvCount, "quote"))
    CharMsgTransactQuote(kind, flag, giveGold, giveCount, giveItems, recvGold, recvCount, recvItems);
}
void CharCliTransactNamed(uint32_t kind, const wchar_t* name) {
  if (CanRequest())
    CharMsgTransactNamed(kind, name);
}
void CharCliGuildAddService(uint32_t service, uint32_t gold, uint32_t count, const uint32_t* items) {
  if (!CanRequest())
    return;
  // The service must be below GUILD_SERVICES and comes with at most four items. Both are tested
  // before sending, and a refusal is logged.
  if (service >= GUILD_SERVICES || count > 4) {
    LogMsg(2, "CharCli: guild service %u with %u items refused", service, count);
    return;
  }
  CharMsgSend50(gold, service, count, items);
}
void CharCliGuildAdjustFaction(uint32_t a, uint32_t b, uint32_t c) {
  if (CanRequest())
    CharMsgSend51(a, b, c);
}
void CharCliGuildRegister(uint32_t a, const wchar_t* name, const wchar_t* tag) {
  if (CanRequest())
    CharMsgSend52(a, name, tag);
}
void CharCliGuildSetTabard(uint32_t a, const uint32_t tabard[7]) {
  if (CanRequest())
    CharMsgSend54(a, tabard);
}
void CharCliRequestUnlock(uint32_t packedId) {
  if (CanRequest())
    CharMsgSend57(packedId);
}

uint32_t CharCliGetTransactPartner() { return s_partnerAgent; }

// ---------------------------------------------------------------------------
// Replies.

void CharCliOnAccumValues(uint32_t count, const uint32_t* values) { Append(0, count, values); }
void CharCliOnAccumValues2(uint32_t count, const uint32_t* values) { Append(1, count, values); }
void CharCliOnAccumValuesTo(bool second, uint32_t count, const uint32_t* values) { Append(second ? 1 : 0, count, values); }

void CharCliOnAccumDone(uint32_t v) {
  // The message borrows the list's memory, so receivers must copy what they want to keep past the
  // broadcast.
  const CharCliAccumListMsg msg = {v, (uint32_t)List(0).size(), List(0).data()};
  Broadcast(CHAR_UI_ACCUM_DONE, &msg);
  Empty(0);
}
void CharCliOnAccumPairsDone(uint32_t v) {
  // The pairs message has one count for two arrays, so unequal lists would have a receiver read
  // past the shorter one. Both lists are emptied even then, so leftovers cannot mix with the next
  // pairs.
  if (List(0).size() != List(1).size()) {
    LogMsg(2, "CharCli: value pairs of %u and %u values dropped", (uint32_t)List(0).size(), (uint32_t)List(1).size());
  } else {
    const CharCliAccumPairsMsg msg = {v, (uint32_t)List(0).size(), List(0).data(), List(1).data()};
    Broadcast(CHAR_UI_ACCUM_PAIRS, &msg);
  }
  Empty(0);
  Empty(1);
}
void CharCliOnAccumBothDone(uint32_t v) {
  const CharCliAccumBothMsg msg = {v, (uint32_t)List(0).size(), List(0).data(), (uint32_t)List(1).size(),
                                   List(1).data()};
  Broadcast(CHAR_UI_ACCUM_BOTH, &msg);
  Empty(0);
  Empty(1);
}
void CharCliOnAccumSwap() {
  // List 1 goes first here and list 0 second, the reverse of CharCliOnAccumBothDone.
  const CharCliAccumSwapMsg msg = {(uint32_t)List(1).size(), List(1).data(), (uint32_t)List(0).size(),
                                   List(0).data()};
  Broadcast(CHAR_UI_ACCUM_SWAP, &msg);
  Empty(0);
  Empty(1);
}

void CharCliOnTransactValue(uint32_t kind, uint32_t value) {
  const CharCliTransactReply msg = Head(kind, value);
  Reply(&msg, TAIL_HEAD);
}
void CharCliOnTransactPartner(uint32_t agent) {
  // The partner is remembered even without a controlled character; only the turn towards it needs
  // one.
  s_partnerAgent = agent;
  s_partnerSet   = 1;
  if (CharCliChar* c = CharCliGetContext()->playerControlledChar)
    CharCliCharFaceAgent(c, agent);
}
void CharCliOnTransactText(uint32_t kind, const wchar_t* text) {
  std::vector<uint32_t>& list = List(0);
  // The first value is required: without it list[0] would not exist and the size - 1 below would
  // wrap to a huge count.
  if (list.empty()) {
    LogMsg(2, "CharCli: transaction text without a value ignored");
    return;
  }
  // The first gathered value travels on its own and the rest form the array: 50, 7, 8 gives the
  // value 50 and an array of two, 7 and 8.
  const CharCliTransactTextMsg msg = {Head(kind, 0), 1.0f, (uint32_t)list.size() - 1, list.data() + 1,
                                      text ? text : L"", list[0]};
  Reply(&msg, TAIL_TEXT);
  Empty(0);
}
void CharCliOnTransactNotice(uint32_t a, uint32_t b) {
  const uint32_t msg[2] = {a, b};
  Broadcast(CHAR_UI_TRANSACT_NOTICE, msg);
}
void CharCliOnTransactItems(uint32_t kind, uint32_t value, uint32_t count, const uint32_t* items) {
  // These items come with the message itself, so neither list is read or emptied.
  const CharCliTransactItemsMsg msg = {Head(kind, value), count, items};
  Reply(&msg, TAIL_ITEMS);
}
void CharCliOnTransactPair(uint32_t kind, uint32_t a, uint32_t b) {
  const CharCliTransactWordsMsg msg = {Head(kind, 0), {a, b, 0}};
  Reply(&msg, TAIL_WORDS);
}
void CharCliOnTransactByte(uint32_t kind, uint32_t v) {
  const CharCliTransactWordsMsg msg = {Head(kind, 0), {v, 0, 0}};
  Reply(&msg, TAIL_WORDS);
}
void CharCliOnTransactRate(uint32_t kind, uint32_t rate) {
  float f;
  // Copies the bits rather than converting the number: 0x3F800000 becomes 1.0.
  memcpy(&f, &rate, sizeof(f));
  const CharCliTransactRateMsg msg = {Head(kind, 0), f, (uint32_t)List(0).size(), List(0).data()};
  Reply(&msg, TAIL_RATE);
  Empty(0);
}
void CharCliOnTransactSkillList(uint32_t kind) {
  if (kind == CHAR_TRANSACTION_LEARN_SKILL) {
    std::vector<CharCliSkillPair> pairs;
    // The top bit is split from the id: 0x80000005 becomes the pair 5 and 1.
    for (uint32_t v : List(0))
      pairs.push_back({v & 0x7FFFFFFF, v >> 31});
    const CharCliTransactSkillsMsg msg = {Head(kind, 0), (uint32_t)pairs.size(), pairs.data()};
    Reply(&msg, TAIL_SKILLS);
  }
  // The list is emptied for other kinds too, although nothing is broadcast for them, so their
  // values do not reach the next message.
  Empty(0);
}
void CharCliOnTransactState(uint32_t v) {
  const uint32_t msg[1] = {v};
  Broadcast(CHAR_UI_TRANSACT_STATE, msg);
}
void CharCliOnTradeQuote(uint32_t kind, uint32_t a, uint32_t b, uint32_t c) {
  // A buy quote carries three words. A sell quote carries two with 0 in the third place, and other
  // kinds are ignored.
  if (kind == CHAR_TRANSACTION_TRADE_BUY) {
    const CharCliTransactWordsMsg msg = {Head(kind, 0), {a, b, c}};
    Reply(&msg, TAIL_WORDS);
  } else if (kind == CHAR_TRANSACTION_TRADE_SELL) {
    const CharCliTransactWordsMsg msg = {Head(kind, 0), {a, b, 0}};
    Reply(&msg, TAIL_WORDS);
  }
}
void CharCliOnTransactDone(uint32_t a, uint32_t b) {
  const uint32_t msg[3] = {15, a, b};
  Broadcast(CHAR_UI_TRANSACT_DONE, msg);
}

// ---------------------------------------------------------------------------
// Context members.

void CharCliTradeReset(CharCliContext* context) {
  if (context->trade)
    for (std::vector<uint32_t>& list : context->trade->lists)
      std::vector<uint32_t>().swap(list);
}
void CharCliTradeDestroy(CharCliContext* context) {
  delete context->trade;
  // Null makes State create new lists if the context is used again, instead of reaching freed
  // ones.
  context->trade = nullptr;
}
