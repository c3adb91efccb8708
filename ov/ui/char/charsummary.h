#pragma once
// Declared here for callers; built with the character summary.
#include <cstdint>

#include "base/rtl/array.h"

// The decoded summary of a character.
struct CharSummary {
  uint32_t appearance;
  uint32_t chapter;
  uint32_t locationKey[4];
  uint32_t itemCount;
  uint32_t compositeIds[5];
  uint32_t colors[5];
  uint32_t thirdValues[5];
  uint32_t level;
  uint32_t mapId;
  uint32_t locationTag;
  uint32_t pvp;
  uint32_t secondaryProfession;
  uint32_t statsVisibility;
};

void CharSummaryInit(CharSummary* summary);
bool CharSummaryDecode(CharSummary* summary, uint32_t byteCount, const void* bytes, bool* stale);
void CharSummaryEncode(const CharSummary* summary, CArray<uint8_t>* out);
// False when nothing changed.
bool CharSummarySet(CharSummary* summary, uint32_t pvp, uint32_t locationValid, uint32_t mapId, uint32_t locationTag,
                    const uint32_t locationKey[4], uint32_t appearance, uint32_t chapter, uint32_t itemCount,
                    const uint32_t* compositeIds, const uint32_t* colors, const uint32_t* thirdValues,
                    uint32_t secondaryProfession, uint32_t level, uint32_t statsVisibility);
bool CharSummaryHasLocationKey(const CharSummary* summary);
