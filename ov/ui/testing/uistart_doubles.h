#pragma once
// Doubles of what the UI start-up, languages and district counts use of
// subsystems that are absent here or reach a network: the game-server
// client, the installation's territory, the mission and account clients and
// the game view. Each records its calls.

#include <cstdint>
#include <string>
#include <vector>

namespace UiStartDouble {

struct State {
  bool     authOpen = false;
  uint32_t homeTerritory = 0;
  uint32_t territory = 0;
  int      installTerritory = 0;
  bool     gameMaster = false;
  bool     altContent = false;
  uint32_t districtLanguage = 0;
  uint32_t featureUnused[64] = {};
  std::vector<std::string> calls;
};

State& S();
void   Reset();
// How many recorded calls begin with the text.
unsigned Count(const char* prefix);

}  // namespace UiStartDouble
