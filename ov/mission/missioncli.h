#pragma once
// The mission client's map: entering a game on a map sets the current
// context's map id with EventSetMapId, which crash reports print.

#include <cstdint>

void MissionCliSetMap(uint32_t mapId);

// Declared here for callers; built with the mission client.
// The server address of the reconnect record (24 bytes), all zero when there
// is none.
void MissionCliGetReconnectAddress(uint8_t out[24]);
void           MissionCliSetAccountEmail(const wchar_t* email);
const wchar_t* MissionCliGetAccountEmail();
void           MissionCliSetName(const wchar_t* name);
const wchar_t* MissionCliGetName();
void           MissionCliSetCharKey(const uint32_t key[4]);
void           MissionCliGetCharKey(uint32_t key[4]);
bool           MissionCliIsTravelling();
void           MissionCliDisconnect();
void           MissionCliDiscardReconnect();
bool           MissionCliReconnectMatches(const uint32_t key[4]);
bool           MissionCliReconnect();
void           MissionCliCancelTravel();
void           MissionCliRequestCharCreateMap(const void* data);
void           MissionCliTravelToKey(uint32_t gameType, const uint32_t key[4]);
void           MissionCliTravel(uint32_t gameType, uint32_t missionId, int32_t territory, uint32_t district,
                                int32_t language);
void           MissionCliRetryTravel();
uint32_t       MissionGameType(uint32_t missionId, bool competitive);
bool           MissionCliTravelsWithParty();
bool           MissionCliIsObserver();
bool           MissionCliAllowsBuildChange();
bool           MissionCliIsGameMaster();
uint32_t       MissionCliGetMap();  // 0: an outpost
uint32_t       MissionCliGetMissionId();
uint32_t       MissionCliGetLocalMissionId();
uint32_t       MissionCliGetLocationTag();
uint32_t       MissionCliGetMissionKind();
uint32_t       MissionCliGetDistrictLanguage();
int32_t        MissionCliGetDistrictTerritory();
uint32_t       MissionCliGetNamedValue(const wchar_t* name, uint32_t defaultValue);
void           MissionCliStartGameHandler();
void           MissionCliStopGameHandler();
struct ExeAddr;
// The current game server's address; its first byte is 0 while unknown.
void     MissionCliGetServerAddress(ExeAddr* addr);
// Local time plus the server's time offset, as a file time.
uint64_t MissionCliGetServerTime();
// Languages 0..10 of texts and speech.
void     MissionCliSetTextLanguage(uint32_t language);
void     MissionCliSetAudioLanguage(uint32_t language);
bool     MissionCliIsAltContentTerritory();
uint32_t       MissionCliGetDistrictValue();  // the district number

// Declared here for callers; built with the mission client (the creation
// instance).
enum : uint32_t {
  UI_MSG_CHAR_CREATED       = 0x10000094,  // data: const MissionCliCharCreated*
  UI_MSG_CHAR_CREATE_FAILED = 0x10000095,  // data: const uint32_t*, the error code
  MISSION_CREATE_NAME_CHARS = 20,
};
// The server's answer to a creation request: the new character.
struct MissionCliCharCreated {
  uint32_t       key[4];
  const wchar_t* name;  // terminated; at most 20 units are taken
  uint32_t       mapId;
  uint32_t       summaryBytes;
  const void*    summary;
};
// Sends game message 137 {name (20 units), words[0] (the appearance word),
// words[1]}.
void MissionCliCreateCharacter(const wchar_t* name, const uint32_t words[2]);
// The local player's id; 0 while unknown.
uint32_t MissionCliGetPlayerId();

// Registers the mission client's message tables on the game channel; until the
// client is built its messages are accepted and logged once.
void MissionCliMsgRegister();

// Feats, manifests, observing, progress, summaries, teams and scores
#include "base/rtl/array.h"

// The character summary: 28 words unpacked, at most 64 bytes packed.
enum : uint32_t {
  MISSION_SUMMARY_ITEMS   = 5,
  MISSION_SUMMARY_VERSION = 6,
  MISSION_SUMMARY_WORDS   = 28,
};
struct MissionCliSummary {
  uint32_t appearance;                           // word 0
  uint32_t chapter;                              // 1
  uint32_t locationKey[4];                       // 2 to 5
  uint32_t itemCount;                            // 6
  uint32_t compositeIds[MISSION_SUMMARY_ITEMS];  // 7 to 11
  uint32_t colors[MISSION_SUMMARY_ITEMS];        // 12 to 16
  uint32_t thirdValues[MISSION_SUMMARY_ITEMS];   // 17 to 21
  uint32_t level;                                // 22
  uint32_t mapId;                                // 23
  uint32_t locationTag;                          // 24
  uint32_t pvp;                                  // 25
  uint32_t secondaryProfession;                  // 26
  uint32_t statsVisibility;                      // 27
};
// Appends the version 6 form (37 + 5 x item count bytes; at most 5 items).
void MissionCliPackSummary(const MissionCliSummary* summary, CArray<uint8_t>* out);
// Reads versions 3 to 6, raising older ones a version at a time and then
// setting *converted. False for other versions, more than 5 items or too few
// bytes.
bool MissionCliUnpackSummary(uint32_t byteCount, const void* bytes, MissionCliSummary* out, bool* converted);

// Teams of the current game. The queries below (but MissionCliValidateTeam)
// answer "no party" outside a game map.
// Coded text naming the party (account, guild with tag, or its own name).
const wchar_t*  MissionCliTeamGetPartyName(uint32_t partyId);
uint32_t        MissionCliPartyGetColor(uint32_t partyId);  // 0 without a party
uint32_t        MissionCliTeamGetPartyValue(uint32_t partyId);
uint32_t        MissionCliTeamGetPartyValue2(uint32_t partyId);
// The guild tabard's seven words when the party plays under it, else null.
const uint32_t* MissionCliPartyGetTabard(uint32_t partyId);
uint32_t        MissionCliTeamGetPartyExtra(uint32_t partyId);  // 7 without a party
uint32_t        MissionCliTeamGetPartyCount();
// The id of the n-th party (from 0) of the team, else 0.
uint32_t        MissionCliTeamGetParty(uint32_t teamToken, uint32_t n);
// Appends every party's team token, in arrival order.
void            MissionCliTeamListTokens(CArray<uint32_t>* tokens);
bool            MissionCliValidateTeam(uint32_t teamToken);

// Score records.
enum : uint32_t {
  UI_MSG_SCORE_SET     = 0x100000AF,  // data: const UiMsgScoreSet*
  UI_MSG_SCORE_REMOVED = 0x100000B0,  // data: const uint32_t*, the index
};
// The texts live only during the broadcast.
struct MissionCliScore {
  uint32_t       flags;
  uint32_t       limit;
  const wchar_t* text1;
  uint32_t       value2;
  const wchar_t* text2;
  uint32_t       values[3];
};
struct UiMsgScoreSet {
  uint32_t               index;
  const MissionCliScore* score;
};
// The timer's milliseconds: elapsed when it counts up, left when it counts
// down (0 once the limit is reached); 0 without a record or timer.
uint32_t MissionCliScoreGetTimer(uint32_t index);

// Feat boards.
enum : uint32_t {
  UI_MSG_FEAT_GROUP_READY = 0x10000084,  // data: const uint32_t[2], {board, group}
  MISSION_FEAT_NAMES      = 8,
};
struct MissionCliFeatEntry {
  uint32_t       board;
  uint32_t       value;
  uint32_t       group;
  uint32_t       index;
  uint32_t       value2;
  const wchar_t* text;
  uint32_t       nameCount;
  const wchar_t* names[MISSION_FEAT_NAMES];  // unused ones null
};
const MissionCliFeatEntry* MissionCliFeatGetEntry(uint32_t board, uint32_t group, uint32_t index);
// A group completed less than a minute ago is announced at once; otherwise
// the server is asked for it (139).
void MissionCliFeatRequest(uint32_t board, uint32_t group);

// Games that may be observed.
enum : uint32_t {
  UI_MSG_OBSERVE_LIST        = 0x1000010D,  // no data
  MISSION_OBSERVE_TEAMS      = 2,
  MISSION_OBSERVE_NAME_UNITS = 48,
};
struct MissionCliObserveTeam {
  uint32_t       colorId;    // 0 none, 1 to 7 the team colours
  uint32_t       flag;       // bit 0 of the team's flags
  uint32_t       hasTabard;  // bit 1
  uint32_t       tabard[7];
  const wchar_t* name;
};
struct MissionCliObserveRecord {
  uint32_t              gameKey;
  uint32_t              missionId;
  uint32_t              minutes;
  uint32_t              values[3];
  uint32_t              teamCount;  // 0 to 2
  MissionCliObserveTeam teams[MISSION_OBSERVE_TEAMS];  // zeroed when absent
};
uint32_t                       MissionCliObserveGetCount();
const MissionCliObserveRecord* MissionCliObserveGetByIndex(uint32_t index);
const MissionCliObserveRecord* MissionCliObserveGetByKey(uint32_t gameKey);
// Asks to observe a listed game (140); an unlisted one is refused, logged.
void                           MissionCliObserveGame(uint32_t gameKey);
// Asks for the list (141) at most once in 15 s; sooner the last list is
// announced again.
void                           MissionCliRequestObserveList();

// Progress bars 0 to 31.
enum : uint32_t {
  UI_MSG_PROGRESS_ADDED   = 0x100000AC,  // data: const uint32_t*, the id
  UI_MSG_PROGRESS_REMOVED = 0x100000AD,  // before the bar goes
  UI_MSG_PROGRESS_CHANGED = 0x100000AE,
  MISSION_PROGRESS_BARS   = 32,
};
struct MissionCliProgress {
  uint32_t       id;
  const wchar_t* text1;  // null when empty
  const wchar_t* text2;
  int32_t        value;
  float          rate;      // per second
  float          fraction;  // 0 to 1
  uint32_t       valueA;
  uint32_t       valueB;
};
// True and the bar, or false and zeros.
bool MissionCliGetProgress(uint32_t id, MissionCliProgress* out);
// Advances every bar by its rate over the frame's seconds, within 0 to 1.
void MissionCliUpdateProgress(float seconds);
