#pragma once
// The UI shell's cache of district population counts.

#include <cstdint>

// Declared here for callers; built with the district counts.
enum : uint32_t {
  UI_DISTRICT_COUNTS_NONE  = 0,
  UI_DISTRICT_COUNTS_FRESH = 1,
  UI_DISTRICT_COUNTS_STALE = 2,  // older than 31 seconds
};
// Broadcast when counts arrive; data: uint32_t[2] {mission, territory}.
enum : uint32_t { UI_MSG_DISTRICT_COUNTS = 0x1000016E };
// Whether the counts of a map in a territory are cached, and how fresh.
uint32_t UiDistrictCountsGet(uint32_t mission, int32_t territory);
// Asks the server for the counts unless a request is pending or they are
// younger than 31 seconds.
void     UiDistrictCountsRequest(uint32_t mission, int32_t territory);
namespace DistrictCounts {
// The number of districts of a map in a territory and district language.
uint32_t QueryRecord(uint32_t mission, int32_t territory, uint32_t language);
}  // namespace DistrictCounts
