#pragma once
// The game connection of the character senders in tests: every message the
// client sends is decoded back through the tables as the server registers
// them and kept as its unpacked record of 32-bit words (the id first).
// Without Open the senders find no connection and drop their messages.

#include <cstdint>
#include <vector>

namespace sendtap {
void Open();
void Close();
// The messages sent since the last call, in order.
std::vector<std::vector<uint32_t>> Take();
// The float in a word of a record.
float F(uint32_t word);
}  // namespace sendtap
