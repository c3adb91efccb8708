#pragma once
// Doubles of the mission HUD frames' neighbours for their frame tests and
// their fuzz target: the mission client's mission, map and privilege, the
// game view's label kind, the own guild, the mission table's rows and the
// cinematic client's skip request (counted); the score boxes' timers, team
// colours and time texts; the party's leader, entering, waiting and status
// request (counted); the player names; the compass's quest effect (counted
// with its last size).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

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
  std::map<uint32_t, uint32_t> scoreTimers;  // box -> ms
  std::vector<uint32_t>        fills;        // colour ids tinted with
  bool                         leader = false, entering = false, waiting = false, hasLeaderEntry = true;
  uint32_t                     leaderId = 77;
  std::map<uint32_t, std::wstring> names;  // player -> name
  uint32_t                     missionKind = 3;
  bool                         hasClock    = false;
  uint32_t                     clockMs     = 0;
  uint32_t                     statusRequests = 0;
  uint32_t                     effects        = 0;
  float                        effectSize     = 0;
  struct Progress {
    std::wstring label, tip;  // coded; empty: none
    int32_t      style    = 0;
    float        secondary = 0, value = 0;
    uint32_t     fill = 0xFF00FF00, border = 0xFF000000;
  };
  std::map<uint32_t, Progress> progress;  // the mission client's items
  // The completion display's neighbours: the current mission's world, the
  // party's mission mode, the chat posts (coded), the models' validity and
  // their actions' sequences, the actions played.
  uint32_t                  world       = 2;
  bool                      missionMode = false;
  std::vector<std::wstring> posts;
  bool                      modelValid = true;
  uint32_t                  sequences  = 1;
  float                     sequenceSeconds = 2;
  std::vector<uint32_t>     actions;
};
// The coded duration text the time formatter double gives for seconds.
const wchar_t* Duration(uint32_t seconds);
enum : uint32_t { DURATION_TEXT = 9900 };
World& W();
void   Reset();

}  // namespace missionhud_doubles
