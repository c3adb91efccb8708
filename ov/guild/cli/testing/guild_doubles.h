#pragma once
// The guild client's neighbours as doubles: the UI broadcast, the character
// name, the game-server client's notice and the game connection's sender.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace guild_doubles {

struct Broadcast {
  uint32_t msg;
  uint32_t words[2];  // the first two words of a payload of numbers
};

struct State {
  std::vector<Broadcast>             broadcasts;
  std::vector<std::vector<uint8_t>>  sent;  // records {id, fields}
  std::wstring                       charName = L"Test Character";
  uint32_t                           guildNotices = 0;
  std::function<void(uint32_t, void*)> onBroadcast;
};

State& S();
void   Reset();
// The messages broadcast, in order.
std::vector<uint32_t> Messages();

}  // namespace guild_doubles
