#pragma once
// Doubles of the comm client's neighbours: the frame broadcast (chat lines
// kept with their coded text), the game connection's sender, the
// authentication server's chat report and the players' coded names.

#include <cstdint>
#include <string>
#include <vector>

namespace comm_doubles {
struct Line {
  uint32_t     commType;
  std::wstring coded;
};
struct State {
  std::vector<Line>                 lines;   // UI message 0x1000007E
  std::vector<uint32_t>             other;   // other UI messages broadcast
  std::vector<std::vector<uint8_t>> sent;    // game messages, unpacked
  std::vector<std::wstring>         reports; // auth message 17
};
State& S();
void   Reset();
// Message 98's fields from a sent record.
uint32_t     SentAgent(const std::vector<uint8_t>& record);
std::wstring SentText(const std::vector<uint8_t>& record);
}  // namespace comm_doubles
