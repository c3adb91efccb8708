#pragma once
// The mission client: where the player is (map kind, mission, district,
// observing), server time and the mission clock, chapter masks, the game
// types of missions, travel (transfer, connect, redirects, the reconnect
// record) and the end-of-connection cleanup of every game-logic client.
// Game thread only.

#include <cstdint>

struct ExeAddr;

enum : uint32_t {
  MISSION_MAP_OUTPOST = 0,
  MISSION_MAP_GAME    = 1,
  MISSION_MAPS        = 2,  // no map
  MISSION_NONE        = 877,
  MISSION_LANGUAGE_NONE = 18,
  MISSION_GAME_TYPES  = 17,  // no game type
  MISSION_KIND_NONE   = 0xFFFFFFFF,  // the kind of no mission
  MISSION_RECONNECT_FILE = 11,
  MISSION_RECONNECT_BYTES = 73,
};

// UI messages of the core; the travel result (0x10000110) and the game
// root's records are the game root's (ov/ui/uigame.h).
enum : uint32_t {
  UI_MSG_CHAPTER_MASKS      = 0x10000006,  // none
  UI_MSG_PLAYER_FLAGS       = 0x1000008A,  // none
  UI_MSG_CLOCK_REMOVED      = 0x10000091,  // none
  UI_MSG_CLOCK_CHANGED      = 0x10000092,  // const MissionCliClockMsg*
  UI_MSG_ENTER_MAP          = 0x10000096,  // UiMsgMapOpen (the game root's record)
  UI_MSG_DISTRICT_CHANGED   = 0x100000C3,  // the district number as the data pointer
  UI_MSG_GAME_DISCONNECTED  = 0x1000010E,  // const uint32_t*, the reason
  UI_MSG_GAME_CONNECTING    = 0x1000010F,  // {mission, same-map flag, notify value}
};
// UI messages of the protocol.
enum : uint32_t {
  UI_MSG_GAME_MESSAGE     = 0x10000029,  // const MissionCliGameMessage*
  UI_MSG_MISSION_VALUE_97 = 0x10000097,  // const uint32_t*
  UI_MSG_MISSION_FLAG_98  = 0x10000098,  // {0, 1 when the value is 2}
  UI_MSG_MISSION_TEXT     = 0x100000A0,  // const wchar_t*, never empty
};
struct MissionCliGameMessage {
  const wchar_t* text;    // coded
  const wchar_t* second;  // coded or null
  uint32_t       style;
  float          seconds;  // 0 or less: 4 s
  uint32_t       colour;   // ARGB
};
struct MissionCliClockMsg {
  uint32_t       display0, display1;
  const wchar_t* text;
};

// Queries.
uint32_t MissionCliGetMap();  // MISSION_MAP_OUTPOST, MISSION_MAP_GAME or MISSION_MAPS
uint32_t MissionCliGetMissionId();  // MISSION_NONE when none
uint32_t MissionCliGetLocalMissionId();
uint32_t MissionCliGetDistrictValue();  // the district number; -1 when none
uint32_t MissionCliGetDistrictLanguage();  // MISSION_LANGUAGE_NONE when none
int32_t  MissionCliGetDistrictTerritory();  // the game connection's territory
uint32_t MissionCliGetPlayerId();  // 0 while unknown
bool     MissionCliIsConnected();
bool     MissionCliIsPrivileged();
bool     MissionCliIsGameMaster();
bool     MissionCliIsObserver();
bool     MissionCliAllowsBuildChange();
bool     MissionCliIsTravelling();
// Travel goes as the party's requests while connected.
bool     MissionCliTravelsWithParty();
// Local time plus the server's time offset, as a file time.
uint64_t MissionCliGetServerTime();
// The mission clock: false and 0 without one; otherwise the elapsed
// milliseconds of a counting clock or the remaining ones (0 past the end).
bool     MissionCliGetClock(uint32_t* ms);
// The current mission's row (none: flags 0, kind and world none).
uint32_t MissionCliGetMissionFlags();
uint32_t MissionCliGetMissionKind();
uint32_t MissionCliGetWorld();
bool     MissionCliIsChapter5Map();
bool     MissionCliGetChatMapFlag();
bool     MissionCliIsAltContentTerritory();
// The game type of a mission for a destination; MISSION_GAME_TYPES when none.
uint32_t MissionCliGetGameType(uint32_t missionId, bool destinationIsGame);
// Whether the mission's kind makes its destination a game (2, 14, 18).
bool     MissionCliIsGameDestination(uint32_t missionId);
uint32_t MissionCliGetChapterMask();
uint32_t MissionCliGetRoleplayChapterMask();
uint32_t MissionCliGetPvpChapterMask();
void     MissionCliResetChapterMasks();
void     MissionCliGetCharKey(uint32_t key[4]);
const wchar_t* MissionCliGetCharName();
const wchar_t* MissionCliGetAccountName();
// The connect record's game-server address; its first byte is 0 while unknown.
void     MissionCliGetServerAddress(ExeAddr* addr);
// The reconnect record's server address (24 bytes), zeros without a valid one.
void     MissionCliGetRecordAddress(uint8_t out[24]);
bool     MissionCliHasReconnect(const uint32_t key[4]);
// The value of message 426 (the character summary's location tag).
uint32_t MissionCliGetSummaryValue();
uint32_t MissionCliGetLocationTag();

// Setters for the UI.
void MissionCliSetCharKey(const uint32_t key[4]);
void MissionCliSetName(const wchar_t* name);  // at most 19 characters
void MissionCliSetAccountName(const wchar_t* name);  // at most 63 characters
void MissionCliDeleteReconnect();
// Languages 0..10; sent while connected.
void MissionCliSetTextLanguage(uint32_t language);
void MissionCliSetAudioLanguage(uint32_t language);

// Travel.
void MissionCliRequestRedirect(uint32_t gameType, uint32_t missionId, int32_t district, uint32_t valueA,
                               uint32_t valueB);
// A transfer to a play record (the location key of the summary).
void MissionCliTravelToKey(uint32_t gameType, const uint32_t key[4]);
void MissionCliRequestLeave(uint32_t leaveFlag);
// The character-creation map (game type 11); data: the creation record of
// 16 bytes or null.
void MissionCliRequestCharCreateMap(const void* data);
void MissionCliRetryTravel();
bool MissionCliResumeFromRecord();
void MissionCliCancelTravel();
void MissionCliDisconnect();
// The game root's event handler of the transactions' records.
void MissionCliAttach();
void MissionCliDetach();

// Registers the mission client's message tables on the game channel.
void MissionCliMsgRegister();
// The handler of the mission module's messages (tests and fuzzing call it).
uint32_t MissionCliHandleMessage(const void* msg, void* param);

// The creation instance.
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
void MissionCliSendCreate(const wchar_t* name, const uint32_t words[2]);

// Configuration values (the server's named values).
uint32_t MissionCliGetNamedValue(const wchar_t* name, uint32_t defaultValue);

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
  // An observe request (140) was answered (a redirect, a location, a
  // message line) or refused; no data.
  UI_MSG_OBSERVE_REQUEST_ENDED = 0x1000010B,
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
// Asks to observe a listed game (140); an unlisted one is refused, logged,
// and ends the request at once.
void                           MissionCliObserveGame(uint32_t gameKey);
// The server's answer to a pending observe request: ends it (once).
void                           MissionCliObserveAnswered();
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

// Tournaments (cli/msclitourn.cpp): the tournaments the server announces,
// the party list (the player's entries in them), the brackets of their
// instances and the next-match notice.
enum : uint32_t {
  UI_MSG_TOURN_NOTICE   = 0x1000013B,  // const MissionCliTournNotice*; all zero to remove
  UI_MSG_TOURN_LIST     = 0x1000015B,  // none
  UI_MSG_TOURN_INSTANCE = 0x1000015C,  // {tournament id, instance id}
  MISSION_TOURN_MAX     = 1024,        // tournaments kept
  MISSION_TOURN_PENDING = 256,         // bracket entries awaiting a commit
  MISSION_TOURN_PARTIES = 256,         // party-list entries
  MISSION_TOURN_INSTANCES = 0x10000,   // instance ids travel as 16 bits
};
struct MissionCliTournNotice {
  const wchar_t* text;
  uint32_t       code;
  uint32_t       tournamentId;
  uint32_t       seconds;
};
struct MissionCliTournEntry {
  uint32_t party;
  wchar_t  name[32];
  wchar_t  tag[5];
  int32_t  opponent;  // index of the opposing entry; -1 none
  uint32_t bytesA[4];
  uint32_t wordsA[2];  // in swapped order
  uint32_t bytesB[4];
  uint32_t wordsB[2];  // in swapped order
  uint32_t dwords[3];
  uint32_t number;     // 1-based position in the instance
  uint32_t last;
};
struct MissionCliTournInstance {
  uint32_t                       id;
  uint32_t                       time;  // local ms of the last commit or request; 0 none
  uint32_t                       value;
  CArray<MissionCliTournEntry*>  entries{64};
};
struct MissionCliTournament {
  uint32_t id;
  uint32_t type;
  uint32_t nameText;
  uint32_t descriptionText;
  uint32_t time1, time2;
  uint32_t startTime;  // server seconds
  uint32_t bytes[5];   // [3] the format, [2] and [4] its text's parameters
  uint32_t words[5];
  uint32_t value1;
  uint32_t ticketCount, ticketType;
  uint32_t value2;
  uint32_t period;
  CArray<MissionCliTournInstance*> instances{64};
  uint32_t clockOffset;  // local seconds at receipt minus the server's
};
struct MissionCliTournParty {
  uint32_t key;  // tournament id
  uint32_t value;
  uint32_t type;
  wchar_t  name[32];
};
const MissionCliTournament* MissionCliGetTournament(uint32_t id);
const MissionCliTournament* MissionCliTournNext(uint32_t* index);
uint32_t                    MissionCliTournCount();
uint32_t                    MissionCliTournGetPartyValue(uint32_t key);
const MissionCliTournEntry* MissionCliTournGetEntry(uint32_t id, uint32_t instanceId, uint32_t index);
uint32_t                    MissionCliTournGetEntryCount(uint32_t id, uint32_t instanceId);
// Asks for an instance's bracket (148); the milliseconds since the last
// request when that was too recent (nothing sent), else 0.
uint32_t                    MissionCliTournRequestInstance(uint32_t id, uint32_t instanceId);
// Recomputes the next-match notice (the party client calls it on 444, 472).
void                        MissionCliTournUpdateNotice();
// The format text of a tournament (coded).
const wchar_t*              ConstTournamentGetFormatText(uint32_t format, uint32_t param1, uint32_t param2);
