#pragma once
// The mission client's map: entering a game on a map sets the current
// context's map id with EventSetMapId, which crash reports print.

#include <cstdint>

void MissionCliSetMap(uint32_t mapId);

// Declared here for callers; built with the mission client.
// The server address of the reconnect record (24 bytes), all zero when there
// is none.
void MissionCliGetReconnectAddress(uint8_t out[24]);
// The current map and district: the mission id (877 none), the district
// language and the district number.
uint32_t MissionCliGetMissionId();
uint32_t MissionCliGetDistrictLanguage();
uint32_t MissionCliGetDistrictValue();
