#pragma once
// The mission client's map: entering a game on a map sets the current
// context's map id with EventSetMapId, which crash reports print.

#include <cstdint>

void MissionCliSetMap(uint32_t mapId);

// Declared here for callers; built with the mission client.
struct ExeAddr;
// The current game server's address; its first byte is 0 while unknown.
void     MissionCliGetServerAddress(ExeAddr* addr);
// Local time plus the server's time offset, as a file time.
uint64_t MissionCliGetServerTime();
