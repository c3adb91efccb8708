#pragma once
// Doubles of what the party client calls outside itself: the frame
// broadcast (payloads copied as words and texts), the game connection's
// sender, coded texts ("T<id>" with parameters), the mission client's
// current mission and tournaments, and the agent view's refreshes.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace partycli_doubles {

struct Broadcast {
  uint32_t              id;
  std::vector<uint32_t> words;  // 32-bit words; a pointer's record follows as words
  std::wstring          text;
};
struct State {
  std::vector<Broadcast>             broadcasts;
  std::vector<std::vector<uint32_t>> sent;  // records in the unpacked layout, as words
  std::vector<std::string>           calls;
  uint32_t                           missionId = 877;
  std::map<uint32_t, uint32_t>       tournaments;  // known tournament id -> party value
  uint32_t                           noticeUpdates = 0;
  bool                               noConnection = false;
};
State&                S();
void                  Reset();
std::vector<uint32_t> SentIds();
std::vector<uint32_t> BroadcastIds();

}  // namespace partycli_doubles
