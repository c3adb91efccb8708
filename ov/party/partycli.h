#pragma once
// Declared here for callers; built with the party client.

#include <cstdint>

struct UiGameTransition;

void PartyCliTravelToKey(const UiGameTransition* record, uint32_t flag);
void PartyCliTravelToMission(uint32_t missionId, int32_t territory, uint32_t district, int32_t language,
                             uint32_t flag);
void PartyCliTravelToDefault(uint32_t flag);

// Registers the party client's message tables on the game channel; until the
// client is built its messages are accepted and logged once.
void PartyCliMsgRegister();

// The party client's reset at the end of the game connection and the own
// party's id (0: none), for the mission client.
void     PartyCliReset();
uint32_t PartyCliGetOwnPartyId();
