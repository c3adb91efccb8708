#pragma once
// The mission client's map: entering a game on a map sets the current
// context's map id with EventSetMapId, which crash reports print.

#include <cstdint>

void MissionCliSetMap(uint32_t mapId);

// Declared here for callers; built with the mission client.
bool     MissionCliIsGameMaster();
// Languages 0..10 of texts and speech.
void     MissionCliSetTextLanguage(uint32_t language);
void     MissionCliSetAudioLanguage(uint32_t language);
uint32_t MissionCliGetDistrictLanguage();
bool     MissionCliIsAltContentTerritory();
// The game type of a mission.
uint32_t MissionGameType(uint32_t mission, bool competitive);
