#pragma once
// Doubles of the chat module's neighbours but the comm client and the text
// engine (real): preferences, the party, friends, trade partner, guild and
// mission clients, players' names, the sound API, the game-server client's
// login, note lookup and filter rules, the user data folder and the event
// handlers.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace chat_doubles {
struct Friend {
  std::wstring name;
  uint32_t     category, status;
};
struct State {
  std::map<uint32_t, uint32_t>        flags;  // flag preferences
  uint32_t                            filterLevel = 0;
  std::vector<std::wstring>           party;  // own party players (ids 1..)
  uint32_t                            selfId = 0;
  std::vector<Friend>                 friends;
  std::wstring                        tradePartner;
  std::vector<std::wstring>           guildMembers;
  std::wstring                        ownMemberName;
  std::vector<std::wstring>           sounds;
  uint32_t                            logins = 0;
  std::wstring                        noteName;  // the name a '0' record finds
  std::wstring                        userData;  // the user data folder
  int32_t                             filterReady = 0;
  std::set<const void*>               handlers;  // of EVENT_APP
};
State& S();
void   Reset();
}  // namespace chat_doubles
