#pragma once
// The party client: the parties the game server shows (the own party and
// the others of the map), their players, heroes, henchmen and minions, the
// own party's requests and membership lock, party battles, the formation
// lists and the party search. Party id 0 in every accessor and party UI
// message means the own party.

#include <cstdint>

#include "base/rtl/array.h"

enum : uint32_t {
  PARTY_MEMBERS_MAX   = 64,  // players, henchmen, heroes and minions each, per party
  PARTY_NOTICE_ALLOW  = 80,  // a request's outcome: allowed, sent
  PARTY_NOTICE_BUSY   = 2,   // a request of the same kind is still in flight
  PARTY_NOTICE_STATE  = 42,  // the party is not in the state the request needs
  PARTY_NOTICE_LEADER = 55,  // the player does not lead the party
  PARTY_JOIN_NOTICE   = 8,   // second word of a join notice that carries a notice code
};

// UI messages (payloads below; "party" is the party reference).
enum : uint32_t {
  UI_MSG_PARTY_OWN             = 0x10000112,  // PartyMsgOwn
  UI_MSG_PARTY_AGENT_ORDER     = 0x10000113,  // PartyMsgAgentOrder
  UI_MSG_PARTY_BATTLES         = 0x10000114,  // none
  UI_MSG_PARTY_ENTER_NOTICE    = 0x10000115,  // PartyMsgNotice (439)
  UI_MSG_PARTY_ENTERING        = 0x10000116,  // uint32_t 1 / 0
  UI_MSG_PARTY_NOTICE          = 0x10000117,  // PartyMsgNotice
  UI_MSG_PARTY_MISSION_MODE    = 0x10000118,  // uint32_t
  UI_MSG_PARTY_HENCHMAN_ADD    = 0x10000119,  // PartyMsgHenchman
  UI_MSG_PARTY_HENCHMAN_REMOVE = 0x1000011A,  // PartyMsgIds
  UI_MSG_PARTY_HENCHMEN_CLEAR  = 0x1000011B,  // uint32_t party
  UI_MSG_PARTY_HERO_ADD        = 0x1000011C,  // PartyMsgHero
  UI_MSG_PARTY_HERO_REMOVE     = 0x1000011D,  // PartyMsgHeroRemoved
  UI_MSG_PARTY_LINKED1         = 0x1000011E,  // uint32_t party
  UI_MSG_PARTY_LINKED2         = 0x1000011F,  // uint32_t party
  UI_MSG_PARTY_LEADER          = 0x10000120,  // none
  UI_MSG_PARTY_PLAYER_ADD      = 0x10000121,  // PartyMsgPlayer
  UI_MSG_PARTY_PLAYER_BIT0_SET = 0x10000122,  // PartyMsgPlayer
  UI_MSG_PARTY_PLAYER_BIT2_CLR = 0x10000123,  // PartyMsgPlayer
  UI_MSG_PARTY_PLAYER_BIT0_CLR = 0x10000124,  // PartyMsgPlayer
  UI_MSG_PARTY_PLAYER_BIT2_SET = 0x10000125,  // PartyMsgPlayer
  UI_MSG_PARTY_PLAYER_REMOVE   = 0x10000126,  // PartyMsgIds
  UI_MSG_PARTY_PLAYER_READY    = 0x10000127,  // PartyMsgPlayer
  UI_MSG_PARTY_LOCK            = 0x10000128,  // uint32_t 1 / 0
  UI_MSG_PARTY_OBSERVING       = 0x10000129,  // none
  UI_MSG_PARTY_STATUS_NOTICE   = 0x1000012A,  // PartyMsgNotice
  UI_MSG_PARTY_WAIT_TEXT       = 0x1000012B,  // PartyMsgWaitText
  UI_MSG_PARTY_FORMATION       = 0x1000012C,  // const CArray<uint32_t>* (the formation ids)
  UI_MSG_PARTY_REDIRECT        = 0x1000012D,  // none
  UI_MSG_PARTY_WAIT            = 0x1000012E,  // uint32_t 1 / 0
  UI_MSG_PARTY_UNLINKED        = 0x1000012F,  // PartyMsgIds {party, reason}
  UI_MSG_PARTY_BATTLE_VALUE    = 0x10000130,  // PartyMsgIds {party, value}
  UI_MSG_PARTY_SEARCH_ADD      = 0x10000131,  // const PartySearchEntry*
  UI_MSG_PARTY_SEARCH_RESET    = 0x10000132,  // uint32_t own entry id
  UI_MSG_PARTY_SEARCH_REMOVE   = 0x10000133,  // uint32_t entry id
  UI_MSG_PARTY_SEARCH_CHANGE   = 0x10000134,  // PartyMsgSearchChange
  UI_MSG_PARTY_SEARCH_PAIRED2  = 0x10000135,  // PartyMsgIds {other id, second id}
  UI_MSG_PARTY_SEARCH_UNPAIRED = 0x10000136,  // uint32_t other id
  UI_MSG_PARTY_SEARCH_PAIRED1  = 0x10000137,  // PartyMsgIds {other id, second id}
  UI_MSG_PARTY_JOIN_NOTICE     = 0x10000138,  // PartyMsgJoinNotice
  UI_MSG_PARTY_MINION_ADD      = 0x10000139,  // PartyMsgMinion
  UI_MSG_PARTY_MINION_REMOVE   = 0x1000013A,  // PartyMsgIds
  UI_MSG_PARTY_INDEX_NOTICE    = 0x1000013C,  // PartyMsgNotice {index, text}
};

struct PartyPlayer {
  uint32_t playerId;
  uint32_t agentId;  // 0 until the character protocol names it
  uint32_t flags;    // bit 0 (461/462), bit 1 ready (464), bit 2 (460/459)
};
struct PartyHenchman {
  uint32_t agentId;
  wchar_t  name[20];
  uint32_t value1, value2;
};
struct PartyHero {
  uint32_t agentId;
  uint32_t ownerId;  // owner player id
  uint32_t heroId;
  uint32_t reserved[2];
  uint32_t value;
};
struct PartyMember {
  uint32_t index;  // its own position in the member list
  uint32_t kind;   // 0 player, 1 hero, henchman or minion
  uint32_t id;     // player id of a player, else agent id
};
struct PartyBattle {
  uint32_t index;
  uint32_t type;
  wchar_t  name[32];
  uint32_t value;
  uint32_t value2;
  uint32_t tournamentId;  // 0: none
};
struct PartySearchEntry {
  uint32_t entryId;
  uint32_t value1, value2;
  uint32_t district;
  uint32_t language;
  uint32_t value3, value4;
  wchar_t  description[32];
  wchar_t  leaderName[20];
  uint32_t attr1, attr2, attr3;
  uint32_t value5;
};
struct PartyTriple {
  uint32_t v[3];
};

// Payloads.
struct PartyMsgOwn {
  uint32_t partyId, leader;
};
struct PartyMsgAgentOrder {
  uint32_t playerId, agentId, releasedPlayerId;
};
struct PartyMsgNotice {
  uint32_t       code;
  const wchar_t* text;
};
struct PartyMsgJoinNotice {
  uint32_t       code;
  uint32_t       second;  // PARTY_JOIN_NOTICE, or 483's index
  const wchar_t* text;
};
struct PartyMsgIds {
  uint32_t a, b;
};
struct PartyMsgHeroRemoved {
  uint32_t party, agentId, owner, heroId;
};
struct PartyMsgPlayer {
  uint32_t           party;
  const PartyPlayer* player;
};
struct PartyMsgHenchman {
  uint32_t             party;
  const PartyHenchman* henchman;
};
struct PartyMsgHero {
  uint32_t         party;
  const PartyHero* hero;
};
struct PartyMsgMinion {
  uint32_t        party;
  const uint32_t* agentId;
};
struct PartyMsgWaitText {
  const wchar_t* text;
  uint32_t       shown;
  uint32_t       value;
};
struct PartyMsgSearchChange {
  const PartySearchEntry* entry;
  uint32_t                change;  // 0 replaced, 1 (479), 4 | 2 (480: value1, value2)
};

// Own-party state.
uint32_t PartyCliGetOwnPartyId();
bool     PartyCliIsLeader();
bool     PartyCliIsEnteringMission();
bool     PartyCliGetMissionMode();
bool     PartyCliIsObserving();
bool     PartyCliIsEnterLocked();
bool     PartyCliIsWaiting();
bool     PartyCliIsTournamentWait();

// Members of a party (0: the own party); null past the end or without one.
uint32_t             PartyCliGetPlayerCount(uint32_t party);
const PartyPlayer*   PartyCliGetPlayerEntry(uint32_t party, uint32_t index);
uint32_t             PartyCliGetHenchmanCount(uint32_t party);
const PartyHenchman* PartyCliGetHenchmanEntry(uint32_t party, uint32_t index);
uint32_t             PartyCliGetHeroCount(uint32_t party);
const PartyHero*     PartyCliGetHeroEntry(uint32_t party, uint32_t index);
uint32_t             PartyCliGetMinionCount(uint32_t party);
const uint32_t*      PartyCliGetMinionEntry(uint32_t party, uint32_t index);
uint32_t             PartyCliGetBattleValue(uint32_t party);
bool                 PartyCliFindPlayer(uint32_t party, uint32_t playerId, uint32_t* index);
bool                 PartyCliFindHenchman(uint32_t party, uint32_t agentId, uint32_t* index);
bool                 PartyCliFindHero(uint32_t party, uint32_t agentId, uint32_t* owner);
bool                 PartyCliIsPlayerOfLinkedParty2(uint32_t playerId);
void                 PartyCliGetLinkedParties1(CArray<uint32_t>* out);
void                 PartyCliGetLinkedParties2(CArray<uint32_t>* out);
bool                 PartyCliIsPlayerReady(uint32_t party, uint32_t playerId);
// The combined member list in display order (rebuilt when changed).
const PartyMember*   PartyCliGetMemberEntry(uint32_t party, uint32_t index);
const PartyMember*   PartyCliFindMemberByAgent(uint32_t party, uint32_t agentId);
const PartyMember*   PartyCliFindMemberByPlayer(uint32_t party, uint32_t playerId);
// Frees every party, battle and search entry and clears the state (the end
// of the game connection).
void                 PartyCliReset();

// From the character client: the agent of an own-party player (0: none),
// and the allied agents of a game's parties.
void PartyCliSetPlayerAgent(uint32_t playerId, uint32_t agentId);
void PartyCliAddMinion(uint32_t party, uint32_t agentId);
void PartyCliRemoveMinion(uint32_t party, uint32_t agentId);

// Requests (messages 150 to 176). The checked ones refuse with a notice.
void PartyCliEnterMission();
void PartyCliCancelEnterMission();
void PartyCliRequestFormation();
void PartyCliSetMissionMode(uint32_t mode);
void PartyCliLinkedParty1Answer1(uint32_t party);
void PartyCliLinkedParty2Action(uint32_t party);
void PartyCliLinkedParty1Answer2(uint32_t party);
void PartyCliAddHenchman(uint32_t agentId);
void PartyCliInvitePlayer(uint32_t playerId);
void PartyCliInviteByName(const wchar_t* name);
void PartyCliLeaveParty();
void PartyCliStatusPaneRequest();
void PartyCliJoinBattle(uint32_t battleIndex, const wchar_t* text);
void PartyCliJoinBattleByTournament(uint32_t tournamentId);
void PartyCliStartMission(uint32_t missionId, uint32_t value, uint32_t byte);
void PartyCliAcceptRedirect();
void PartyCliKickHenchman(uint32_t agentId);
void PartyCliKickPlayer(uint32_t playerId);
void PartyCliAdvertise(uint32_t kind, const wchar_t* description, uint32_t entryId);
void PartyCliWithdrawAdvert();
void PartyCliSearchAction1(uint32_t entryId);
void PartyCliSearchAction2(uint32_t entryId);
void PartyCliSearchSetValue(uint32_t value);
void PartyCliSetReady(uint32_t ready);
// Travel while in the world: to a location key (the record's first 16
// bytes), to a mission's district, or to the default place.
struct UiGameTransition;
void PartyCliJoinByIdentifier(const UiGameTransition* record, uint32_t value);
void PartyCliJoinByLocation(uint32_t missionId, int32_t territory, uint32_t district, int32_t language,
                            uint32_t value);
void PartyCliJoinOther(uint32_t value);

// The party client's handler of character message 52: the two values as
// the message gives them (absent form: logged once, nothing else).
void PartyCliOnNotice(uint32_t a, uint32_t b);

// The coded text of a notice code (none for codes of 80 or more).
const wchar_t* PartyCliNoticeText(uint32_t code);

// Battles, formation lists, party search.
const PartyBattle*      PartyCliGetBattle(uint32_t index);
const PartyBattle*      PartyCliEnumBattles(uint32_t* index);
uint32_t                PartyCliSearchGetOwnId();
const PartySearchEntry* PartyCliSearchGetEntry(uint32_t entryId);
const PartySearchEntry* PartyCliSearchEnumEntries(uint32_t* index);
bool                    PartyCliSearchInSet1(uint32_t entryId);
bool                    PartyCliSearchInSet2(uint32_t entryId);

// Registers the party protocol's tables on the game channel.
void     PartyCliMsgRegister();
// The module's handler of messages 433 to 484 (1: handled).
uint32_t PartyCliHandleMessage(const void* msg, void* param);
