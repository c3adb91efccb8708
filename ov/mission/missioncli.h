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

// Declared here for callers; built with the mission client's record converters.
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
