#pragma once
// Doubles of the skill controls' neighbours: the skill table, the mission,
// character and item clients, the agent view's target queries, the game
// windows' clock and helpers, the game progress bar, the tooltip and the
// highlight art. Calls worth watching are recorded as text lines.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ov/const/const.h"

namespace GmCtlDoubles {

struct State {
  std::vector<std::string>        calls;
  std::map<uint32_t, ConstSkill>  skills;
  std::set<uint32_t>              presentFiles;
  bool                            altTerritory = false;
  bool                            observer     = false;
  uint32_t                        controlled   = 0;
  uint32_t                        target       = 0;
  std::map<uint32_t, uint32_t>    allegiance, comboState, charFlags;
  std::map<uint32_t, uint32_t>    weaponItem;  // agent -> item in equip slot 0
  std::map<uint32_t, uint32_t>    itemType;    // item -> type
  std::map<uint32_t, uint32_t>    bagOf;       // agent -> inventory
  // The progress bar double's value and range.
  uint32_t                        barValue = 0, barRange = 0;
  // The clock double: what it was last set to.
  float                           clockElapsed = -1, clockTotal = -1;
};

State& S();
void   Reset();
void   Call(const char* format, ...);
size_t Count(const std::string& prefix);
int    Find(const std::string& prefix);
// The archive file id a two-character file name stands for.
uint32_t FileIdOf(const wchar_t* name);

}  // namespace GmCtlDoubles
