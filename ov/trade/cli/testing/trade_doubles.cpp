/*
 * Records what the trade client broadcasts and sends, in call order, in one shared state that
 * tests inspect and empty with Reset.
 */
#include "ov/trade/cli/testing/trade_doubles.h"

#include <cstring>

#include "engine/frame/frame.h"
#include "ov/trade/tradecli.h"

namespace trade_doubles {
State& S() {
  static State s;
  return s;
}
void Reset() { S() = State(); }
}  // namespace trade_doubles

using namespace trade_doubles;

void FrameBroadcastMessage(uint32_t msgId, void* data, void*) {
  Broadcast b{msgId, {}};
  // Payload size in words by message; other messages are recorded without payload, even when data
  // is given.
  const uint32_t words = msgId == UI_MSG_TRADE_OPENED ? 2
                         : (msgId == UI_MSG_TRADE_ITEM_ADDED || msgId == UI_MSG_TRADE_ITEM_REMOVED ||
                            msgId == UI_MSG_TRADE_STATUS)
                             ? 1
                             : 0;
  if (data && words) {
    b.words.resize(words);
    memcpy(b.words.data(), data, words * 4);
  }
  S().broadcasts.push_back(b);
}

void TradeCliSend(uint32_t bytes, const void* record) {
  // Rounds up to whole words: 5 bytes give 2, with the unused tail left zero.
  std::vector<uint32_t> w((bytes + 3) / 4);
  memcpy(w.data(), record, bytes);
  S().sent.push_back(w);
}
