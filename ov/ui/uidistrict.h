#pragma once
// How many players are in the districts of a map, per language, as the
// district selector shows them; and the account unlocks the UI offers.

#include <cstdint>

enum : uint32_t {
  UI_DISTRICT_LANGUAGES = 11,
  UI_DISTRICT_FRESH_MS = 31000,    // a newer answer is not asked again
  UI_DISTRICT_KEEP_MS = 300999,    // older records go on purge
};

// Get: 0 unknown, 1 pending or fresh, 2 answered and stale.
enum : uint32_t {
  UI_DISTRICT_NONE = 0,
  UI_DISTRICT_FRESH = 1,
  UI_DISTRICT_STALE = 2,
};

void     UiDistrictCountsCreate();
void     UiDistrictCountsDestroy();
bool     UiDistrictCountsExists();
uint32_t UiDistrictCountsGet(uint32_t mission, int32_t territory);
uint32_t UiDistrictCountsGetCount(uint32_t mission, int32_t territory, uint32_t language);
void     UiDistrictCountsRequest(uint32_t mission, int32_t territory);
void     UiDistrictCountsClear();
void     UiDistrictCountsPurge();
// An application record (event 35 payload: head and bytes); records of
// other codes are ignored. Answers that are too short, failed or unasked
// for are logged and refused; a failed answer frees its request for retry.
void     UiDistrictCountsOnRecord(uint32_t bytes, const void* data);

enum : uint32_t { UI_UNLOCK_TYPES = 5, UI_UNLOCK_NONE = 5 };
uint32_t UiAccountFeatureGetText(uint32_t unlockType);
uint32_t UiAccountFeatureGetState(uint32_t unlockType);
uint32_t UiAccountFeatureToUnlockType(uint32_t feature);
