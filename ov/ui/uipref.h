#pragma once
// The UI's mapping tables of the mapped value preferences: pairs of the
// value the program uses and the form stored on the server.

#include <cstdint>

struct UiPrefMappingPair {
  uint32_t value;
  uint32_t stored;
};

// The table of a mapped value preference (ids 0, 16, 17 and 18); none (null,
// count 0) when the UI has no table for it.
void UiPrefMapping(uint32_t pref, const UiPrefMappingPair** table, uint32_t* count);
