#pragma once
// The cart's surroundings in its host tests: the account's masks and feature
// counts as a test sets them, and the store broadcasts recorded in order.
#include <cstdint>
#include <map>
#include <vector>

namespace StoreCartDoubles {
struct Sent {
  uint32_t msgId;
  uint32_t a, b;  // the data's first two words (b only for pair messages)
  bool     operator==(const Sent& o) const { return msgId == o.msgId && a == o.a && b == o.b; }
};
struct State {
  uint64_t                     access = 0, extra = 0;
  std::map<uint32_t, uint32_t> features;
  std::vector<Sent>            sent;
};
State& S();
void   Reset();
}  // namespace StoreCartDoubles
