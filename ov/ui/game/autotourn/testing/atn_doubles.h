#pragma once
// Doubles of the tournament window's neighbours for its frame tests and its
// fuzz target: the mission client's tournament tables (tournaments by id,
// party lists by tournament and instance, the player's instances, the
// requests made), the preferences and the constant tables' time and
// tournament texts.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ov/mission/missioncli.h"

namespace atn_doubles {

struct World {
  std::map<uint32_t, MissionCliTournament*>                                  tourns;
  std::map<std::pair<uint32_t, uint32_t>, std::vector<MissionCliTournEntry>> entries;
  std::map<uint32_t, uint32_t>                                               own;
  int32_t                                                                    countDelta = 0;  // added to the count
  std::vector<std::string>                                                   requests;       // "id/instance"
  std::map<uint32_t, uint32_t>                                               values, flags;  // preferences
  std::vector<uint32_t>                                                      shownBroadcasts;
};
World& W();
// Frees the tournaments and starts afresh.
void ClearWorld();
// Removes a tournament.
void RemoveTourn(uint32_t id);
// A tournament as the mission client holds it (server times from 2001):
// type 1, name 5000 + id, no description.
MissionCliTournament* AddTourn(uint32_t id, uint32_t start, uint32_t period, uint32_t total, uint32_t done,
                               uint32_t instances);
MissionCliTournEntry Entry(const wchar_t* name, int32_t opponent, uint32_t status, uint32_t flag);

}  // namespace atn_doubles
