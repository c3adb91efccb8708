#pragma once
// Small functions every party window shares: party sizes, the party change
// UI messages, the party search types, hero keys, the selection record the
// rosters hand around, and tests of the current mission. The rules below
// the client calls take plain values (library ov_gmpartyrules, no client).

#include <cstdint>

#include "engine/frame/frame.h"

// The party windows' selection record (rosters, entries, party buttons).
enum : uint32_t {
  MEMBER_TYPE_NONE       = 0,
  MEMBER_TYPE_HENCHMAN   = 2,  // id: the agent
  MEMBER_TYPE_HERO       = 3,  // id: the hero key (owner player << 16 | hero agent)
  MEMBER_TYPE_INVITE_IN  = 4,  // id: the party
  MEMBER_TYPE_INVITE_OUT = 5,  // id: the party
  MEMBER_TYPE_PLAYER     = 9,  // id: the player
  MEMBER_TYPES           = 10,
};
struct PartySelection {
  uint32_t memberType;
  uint32_t selected;  // 0 or 1
  uint32_t id;
};

enum : uint32_t {
  PT_SEARCH_TYPES      = 5,
  PT_HERO_KEY_ID_LIMIT = 0xFFFF,  // both halves of a hero key stay below
  PT_TEXT_NO_NAME      = 100298,
  PT_TEXT_EMPTY        = 1,
  PT_TEXT_NO_LEADER    = 3,     // the leader's name of a party without players
  PT_TEXT_RANKED_PARTY = 2655,  // {1: rank, 10: name}
  PT_MISSION_FLAG_NO_PARTY      = 0x80000,
  PT_MISSION_FLAG_NO_FORMATION  = 0x1000000,
  PT_FORMATION_KIND_MASK        = 0x9BF3,  // kinds 0, 1, 4 to 9, 11, 12, 15
};

// ---- rules (no client) ----
// Search type at a display position (1, 2, 0, 4, 3; 5 past the end), the
// position of a type (-1: none) and its name text (100298: none).
uint32_t PtSearchTypeAtIndex(uint32_t index);
int32_t  PtSearchTypeGetIndex(uint32_t type);
uint32_t PtSearchTypeGetName(uint32_t type);
// A hero key of a player and a hero agent; false (logged, *key untouched)
// when either id is 0xFFFF or more: server data a key cannot hold.
bool     PtMakeHeroKey(uint32_t playerId, uint32_t heroAgentId, uint32_t* key);
// The halves of a key, each written only when its pointer is given.
void     PtSplitHeroKey(uint32_t key, uint32_t* playerId, uint32_t* heroAgentId);
bool     PtIsPartyUiMsg(uint32_t msgId);
// The party change messages, for registering (count in *count).
const uint32_t* PtPartyUiMsgs(uint32_t* count);
// Party size from its member counts and the extra member count (sums
// beyond 32 bits stay at the top).
uint32_t PtPartySizeOf(uint32_t players, uint32_t heroes, uint32_t henchmen, uint32_t extra);
// Mission tests by the mission row's kind and flags and the map kind.
bool     PtCanFormPartyOf(uint32_t missionFlags);
bool     PtIsFormationMissionOf(uint32_t missionKind, uint32_t missionFlags);
bool     PtInGuildHallOutpostOf(uint32_t missionKind, uint32_t mapKind);
// Invitation: a player (player id not 0) not in the own party nor in a
// listed party; another agent recruitable and not yet a henchman.
bool     PtAgentCanInviteOf(uint32_t playerId, bool inOwnParty, bool inListedParty, bool recruitable,
                            bool isHenchman);
// The style of an agent status bar from the styles of the frame holding it.
uint32_t PtTeamAgentBarStyleOf(uint32_t frameStyles);

// ---- the clients' answers ----
uint32_t       PtGetPartySize(uint32_t party);
uint32_t       PtGetPartySizeNoHenchmen(uint32_t party);
uint32_t       PtGetMissionPartySize();
// The first player's name; text 3 (logged) when the party has none or the
// name is unknown.
const wchar_t* PtGetLeaderName(uint32_t party);
// The party's name in the current game, within text 2655 with its rank
// when it has one (coded text; a scratch text when ranked).
const wchar_t* PtGetTeamPartyName(uint32_t party);
bool           PtAgentCanInvite(uint32_t agent, uint32_t* playerId);
bool           PtCanFormParty();
bool           PtIsFormationMission();
bool           PtInGuildHallOutpost();
bool           PtIsTerritory2();
void           PtRegisterPartyUiMsgs(FrameId frame);
uint32_t       PtTeamAgentGetBarStyle(FrameId frame);
// An image list from an art file by numeric file id; and its release (the
// handle cleared; none held is no error).
HFrameImageList PtLoadArt(uint32_t fileId, unsigned format, unsigned op, uint32_t flags, GrDims image, GrDims sheet,
                          uint32_t count);
void            PtReleaseArt(HFrameImageList* list);
