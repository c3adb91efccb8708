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
