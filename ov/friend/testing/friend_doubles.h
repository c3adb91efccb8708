#pragma once
// The friend list's neighbours as doubles: the UI broadcast, the event
// handlers, the game-server client's friend transactions and the chat's
// posts.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace friend_doubles {

struct Broadcast {
  uint32_t msg;
  uint32_t id;  // the entry's friend id, or the removed id
  uint32_t words[2];  // old category and status (changed), result (renamed)
};

struct State {
  std::vector<Broadcast>    broadcasts;
  std::vector<std::wstring> calls;  // the transactions, as text
  uint32_t                  handlers = 0;  // event 35 handlers registered
  std::vector<std::pair<uint32_t, std::wstring>> posts;  // {channel, coded text}
};

State& S();
void   Reset();

}  // namespace friend_doubles
