#pragma once
// Doubles of the observer windows' neighbours for the frame tests and the
// fuzz target: the mission client's observe table and teams, the constant
// tables, preferences, the camera, the character client's observer calls,
// the clock and the controls the windows embed.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ov/mission/missioncli.h"

namespace ob_doubles {

struct Game {
  MissionCliObserveRecord record;
  std::wstring            names[2];
};
struct World {
  std::vector<Game>                  games;
  std::vector<uint32_t>              observeSent;  // keys of 140
  uint32_t                           listRequests = 0;
  std::map<uint32_t, uint32_t>       prefs;
  std::map<uint32_t, uint32_t>       teamParty;  // team token -> first party
  std::vector<uint32_t>              autoCamera;  // values of 30
  bool                               cameraMode8 = false;
  uint32_t                           recomputes  = 0;
  uint32_t                           nowMs       = 1000;
  // Asking for a game the table lacks stops the program, as the mission
  // client's request asserts.
  bool                               strict = false;
};
World& W();
void   ClearWorld();
// A game of the table; names are coded texts.
Game&  AddGame(uint32_t key, uint32_t type, uint32_t event, uint32_t minutes, uint32_t teams = 2,
               uint32_t missionId = 10);
void   RemoveGame(uint32_t key);

}  // namespace ob_doubles
