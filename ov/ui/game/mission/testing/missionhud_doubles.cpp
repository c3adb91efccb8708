// Doubles of the mission HUD frames' neighbours (missionhud_doubles.h).
#include "ov/ui/game/mission/testing/missionhud_doubles.h"

#include "ov/cinematic/cinecli.h"
#include "ov/const/const.h"
#include "ov/guild/guildcli.h"
#include "ov/mission/missioncli.h"
#include "ov/ui/game/gmapi.h"

namespace missionhud_doubles {
World& W() {
  static World w;
  return w;
}
void Reset() { W() = World(); }
}  // namespace missionhud_doubles

using missionhud_doubles::W;

uint32_t MissionCliGetMissionId() { return W().mission; }
uint32_t MissionCliGetMap() { return W().map; }
bool     MissionCliIsPrivileged() { return W().privileged; }
uint32_t GmMissionGetLabelKind(uint32_t) { return W().labelKind; }
uint32_t GuildCliGetOwnGuildIndex() { return W().guild; }
const wchar_t* GuildCliGetGuildName(uint32_t guild) { return guild ? W().guildName.c_str() : nullptr; }
const wchar_t* GuildCliGetGuildTag(uint32_t guild) { return guild ? W().guildTag.c_str() : nullptr; }
const ConstMission* ConstMissionFind(uint32_t mission) {
  static ConstMission row;
  auto                it = W().missionNames.find(mission);
  if (it == W().missionNames.end())
    return nullptr;
  row      = ConstMission{};
  row.name = it->second;
  return &row;
}
uint32_t CinematicCliRequestSkip() {
  ++W().skips;
  return 0;
}
