#pragma once
// Doubles of everything the mission client calls outside itself: the frame
// broadcast, the game connection's sender, the game-server client, the map,
// events, preferences, coded texts, the other clients' resets, the archive
// files and the mission module's other services. Calls are recorded in
// order as short texts.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace mscli_doubles {

struct Broadcast {
  uint32_t              id;
  std::vector<uint32_t> words;  // the payload's words (records of words)
  std::wstring          text;   // a text payload or the first text of a line
  std::wstring          second;
};
struct Team {
  uint32_t party, token, colour;
};

struct State {
  std::vector<std::string>              calls;  // cleanup hooks, transactions, timers
  std::vector<Broadcast>                broadcasts;
  std::vector<std::vector<uint32_t>>    sent;   // records in the unpacked layout, as words
  std::map<uint32_t, std::vector<uint8_t>> files;
  std::map<uint32_t, std::pair<uint32_t, uint32_t>> ranges;  // file id -> lowest, highest
  std::vector<Team>                     teams;
  uint32_t                              ownParty = 0;
  uint32_t                              mapLoaded = 1;  // the ENTER_MAP receiver's answer
  bool                                  mapCreated = false;
  uint32_t                              prefs[41] = {};
  uint64_t                              access = 0, extraAccess = 0;
  uint32_t                              territory = 0, homeTerritory = 0;
  uint8_t                               clientId[16] = {};
  bool                                  noConnection = false;
  bool                                  tournamentWait = false, partyWaiting = false, partyLeader = false;
};
State& S();
void   Reset();
// The calls that start with a prefix, in order.
std::vector<std::string> Calls(const std::string& prefix);
// Sent message ids in order.
std::vector<uint32_t> SentIds();
std::vector<uint32_t> BroadcastIds();

}  // namespace mscli_doubles
