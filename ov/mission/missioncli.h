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

// Character summary.
#include "base/rtl/array.h"

enum : uint32_t {
  MISSION_SUMMARY_ITEMS = 5,
  MISSION_SUMMARY_VERSION = 6,
};
// The character summary's intermediate form, between the stored bytes of
// any version and the fields the UI keeps.
struct MissionCliSummaryItem {
  uint32_t compositeId;
  uint32_t color;
  uint32_t third;
};
struct MissionCliSummary {
  uint32_t              appearance;
  uint32_t              chapter;
  uint32_t              locationKey[4];
  uint32_t              itemCount;
  MissionCliSummaryItem items[MISSION_SUMMARY_ITEMS];
  uint32_t              level;
  uint32_t              mapId;
  uint32_t              locationTag;
  uint32_t              pvp;
  uint32_t              secondaryProfession;
  uint32_t              statsVisibility;
};
// Appends the current version's encoding (37 + 5 x item count bytes).
void MissionCliSummaryEncode(const MissionCliSummary* summary, CArray<uint8_t>* out);
// Reads versions 3 to 6, upgrading older ones step by step; *stale is set
// when a step marked the record. False for other versions, more than 5
// items or too few bytes.
bool MissionCliSummaryDecode(uint32_t byteCount, const void* bytes, MissionCliSummary* out, bool* stale);

