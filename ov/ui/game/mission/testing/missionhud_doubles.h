#pragma once
// Doubles of the mission HUD frames' neighbours for their frame tests and
// their fuzz target: the mission client's mission, map and privilege, the
// game view's label kind, the own guild, the mission table's rows and the
// cinematic client's skip request (counted).
#include <cstdint>
#include <map>
#include <string>

namespace missionhud_doubles {

struct World {
  uint32_t                     mission    = 5;
  uint32_t                     map        = 0;  // outpost
  uint32_t                     labelKind  = 0;
  bool                         privileged = false;
  uint32_t                     guild      = 0;  // own guild index; 0: none
  std::wstring                 guildName  = L"Guild", guildTag = L"TAG";
  std::map<uint32_t, uint32_t> missionNames;  // mission -> name text
  uint32_t                     skips      = 0;
};
World& W();
void   Reset();

}  // namespace missionhud_doubles
