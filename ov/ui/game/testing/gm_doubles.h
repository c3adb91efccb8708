#pragma once
// Doubles of the game view's neighbours: the mission, character, party and
// cinematic clients, the agent view's queries, the constant rows of
// missions and skills, the camera and the game windows' services. Calls
// that change something are recorded as text lines in S().calls.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/gr/gr.h"
#include "ov/const/const.h"

namespace GmDoubles {

struct State {
  std::vector<std::string>       calls;
  // Mission client.
  bool                           observer = false;
  bool                           privileged = false;
  uint32_t                       playerId = 1;
  uint32_t                       missionId = 100;
  uint32_t                       map = 0;  // MISSION_MAP_OUTPOST
  uint32_t                       flushMs = 0;  // the mission's "MsgQueueFlushMs"; 0: none given
  uint32_t                       districtValue = 0xFFFFFFFF;
  bool                           chapter5 = false;
  std::map<uint32_t, ConstMission> missions;
  std::map<uint32_t, ConstSkill>   skills;
  // Character client.
  uint32_t                       controlled = 0;
  std::vector<uint32_t>          completed, completedAlt;
  std::set<uint32_t>             missionMask[2];
  std::set<uint32_t>             unlocks;
  // Agent view.
  std::map<uint32_t, uint32_t>   charFlags;  // agent -> status flags
  std::map<uint32_t, uint32_t>   playerOf;   // agent -> player id
  std::map<uint32_t, uint32_t>   kindOf;     // agent -> view kind
  std::map<uint32_t, uint32_t>   allegiance; // agent -> 1..6
  uint32_t                       pick = 0;   // the agent under any point
  uint32_t                       hover = 0;
  // Party client.
  uint32_t                       ownParty = 5;
  std::set<uint32_t>             partyPlayers, partyHenchmen, partyHeroes;
  // Cinematic client.
  bool                           cinematic = false;
  // Game windows.
  uint32_t                       coreAction = 6;
  bool                           announceKeyHeld = false;
  bool                           tradeActive = false;
  // Camera.
  GrPoint3                       eye = {0, -400, -200}, target = {0, 0, 0};
  float                          fov = 1.3f;
  bool                           camModes[11] = {};
  bool                           invertY = false;
  // Preferences and command-line flags.
  std::map<uint32_t, bool>       prefFlags;
  std::map<uint32_t, uint32_t>   windowFlags;  // window preference slot -> flags
  std::set<uint32_t>             params;
  std::set<uint32_t>             startMenuItems;
  // Agents listed, picked and their items.
  std::vector<uint32_t>          agents;
  uint32_t                       itemFlags = 0;
  uint32_t                       ownedBag = 0, ownedSecond = 0;
  // Map render: its answer.
  uint32_t                       mapClear = 1, mapColor = 0xFF102030;
  bool                           uiShown = true;
  uint32_t                       territory = 2, language = 4;
  // Key commands: the game master, PvP, targets, heroes, pets and the party.
  bool                           gameMaster = false;
  bool                           pvp = false;
  uint32_t                       autoTarget = 0, manualTarget = 0;
  std::set<uint32_t>             foes;  // agents whose views match any kind mask
  std::vector<std::pair<uint32_t, uint32_t>> heroes;  // {hero, agent} active
  std::map<uint32_t, uint32_t>   petOwner;           // pet -> owner agent
  std::map<uint32_t, uint32_t>   hotKeySkill;        // agent -> skill in every slot
  std::set<uint32_t>             heroUsing;          // agents using their skill
  std::vector<std::pair<uint32_t, uint32_t>> members;  // {kind, id}
  std::vector<bool>              memberMissing;       // entries gone after counting
  std::vector<std::pair<uint32_t, uint32_t>> assist;  // {player, agent}, newest first
  uint32_t                       startPoints = 0;
  std::set<uint32_t>             flyKeys;    // keys the free camera takes
  std::set<uint32_t>             walkKeys;   // keys walking takes
  uint32_t                       observedParty = 0;
  std::map<uint32_t, bool>       windowShown;  // window preference slot -> shown
  std::vector<std::pair<uint32_t, uint32_t>> keys;  // registered {key, flags}
  // UI messages: positions of agents, the party lead and stats.
  std::map<uint32_t, std::vector<float>> positions;
  bool                           leader = false, entering = false;
  int32_t                        stat9 = 0;
  // Items, quests, searched parties and account features.
  uint32_t                       itemFormula = 0, toolKind = 0, itemQuantity = 1;
  bool                           itemKnown = true;
  std::map<uint32_t, std::wstring> quests;
  std::set<uint32_t>             searchParties;
  uint32_t                       featureState = 0;
  // Guild client: the roster's members {name, display name, online value M3}
  // and the player's own member name.
  struct Member {
    std::wstring name, displayName;
    uint32_t     m3 = 0;
  };
  std::vector<Member>            guildMembers;
  std::wstring                   ownMemberName;
};

State& S();
void   Reset();
void   Call(const char* format, ...);
// Frames made by the windows' procedures: "<name>" per creation, and the
// messages 70 and 71 they receive: "<name> <msg> <first word>".
// The index of the first recorded call starting with the text; -1 if none.
int    Find(const std::string& prefix);
size_t Count(const std::string& prefix);

}  // namespace GmDoubles
