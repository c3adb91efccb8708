#pragma once
// The mission client's map: entering a game on a map sets the current
// context's map id with EventSetMapId, which crash reports print.

#include <cstdint>

void MissionCliSetMap(uint32_t mapId);
