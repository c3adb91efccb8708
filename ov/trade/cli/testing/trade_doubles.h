#pragma once
// Doubles of the trade client's neighbours: the frame broadcast (payload
// words recorded) and the game connection's sender.

#include <cstdint>
#include <vector>

namespace trade_doubles {
struct Broadcast {
  uint32_t              id;
  std::vector<uint32_t> words;
};
struct State {
  std::vector<Broadcast>             broadcasts;
  std::vector<std::vector<uint32_t>> sent;  // unpacked records as words
};
State& S();
void   Reset();
}  // namespace trade_doubles
