#pragma once
// The mission client's smaller parts, inside the client: configuration
// tables, feats, observing, progress bars and manifests, as the message
// handlers feed them.

#include <cstdint>

enum : uint32_t {
  MISSION_CONFIG_VALUES1    = 0,  // message 386
  MISSION_CONFIG_VALUES2    = 1,  // message 388, read by MissionCliGetNamedValue
  MISSION_CONFIG_TEXTS      = 2,  // message 387
  MISSION_CONFIG_TABLES     = 3,
  MISSION_CONFIG_TEXT_UNITS = 256,
};
void           MissionCliConfigSetValue(uint32_t table, const wchar_t* name, uint32_t value);
void           MissionCliConfigSetText(const wchar_t* name, const wchar_t* text);
uint32_t       MissionCliConfigGetValue(uint32_t table, const wchar_t* name, uint32_t defaultValue);
const wchar_t* MissionCliConfigGetText(const wchar_t* name);
void           MissionCliConfigReset();

// Feats: 401 and 402.
void MissionCliFeatSetEntry(uint32_t board, uint32_t value, uint32_t group, uint32_t index, uint32_t value2,
                            const wchar_t* text, uint32_t nameCount, const wchar_t* const* names);
void MissionCliFeatComplete(uint32_t board, uint32_t group);
void MissionCliFeatReset();

// Observing: 412 stages a game, 413 makes the staged games the list.
struct MissionCliObserveRecord;
void MissionCliObserveStage(const MissionCliObserveRecord* record, const wchar_t* const names[2]);
void MissionCliObserveCommit();
void MissionCliObserveReset();

// Progress bars: 415 to 418.
void MissionCliProgressAdd(uint32_t id, const wchar_t* text1, const wchar_t* text2, int32_t value, float rate,
                           float fraction, uint32_t valueA, uint32_t valueB);
void MissionCliProgressRemove(uint32_t id);
void MissionCliProgressSetValues(uint32_t id, int32_t value, float rate, float fraction, uint32_t valueA,
                                 uint32_t valueB);
void MissionCliProgressSetTexts(uint32_t id, const wchar_t* text1, const wchar_t* text2);
void MissionCliProgressReset();

// Manifests: 405 to 407 and 414.
void MissionCliManifestPhase(uint32_t phase);
void MissionCliManifestData(uint32_t bytes, const uint8_t* data);
void MissionCliManifestStart(uint32_t type, uint32_t missionId, uint32_t version);
void MissionCliManifestVersions(uint32_t count, const uint32_t* missionIds, const uint32_t* versions);
void MissionCliManifestReset();
// The download system's report that a manifest's files are in.
void MissionCliManifestDone();
// The map's fireworks display (425): start with the six archive files and the
// show value, or stop it.
void MissionCliFireworksStart(const uint32_t fileIds[6], uint32_t show);
void MissionCliFireworksStop();
