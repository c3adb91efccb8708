#pragma once
// Doubles of the item client's neighbours: the broadcast (recorded with
// each message's payload words), the downloads and the game connection's
// sender (recorded).
#include <cstdint>
#include <string>
#include <vector>

namespace itcli_doubles {

struct Broadcast {
  uint32_t              id;
  std::vector<uint32_t> words;
};
struct State {
  std::vector<Broadcast>             broadcasts;
  std::vector<std::vector<uint32_t>> sent;
  std::vector<std::vector<uint32_t>> fileRequests;  // flags first, then the ids
  uint32_t                           callbacks = 0;  // registered download callbacks
  void (*callback)()                           = nullptr;
};
State& S();
void   Reset();
// The payload words of the broadcasts with this id, in order.
std::vector<std::vector<uint32_t>> Of(uint32_t id);
// The ids broadcast, in order.
std::vector<uint32_t> Ids();

}  // namespace itcli_doubles
