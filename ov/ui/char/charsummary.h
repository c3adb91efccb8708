#pragma once
// The character summary: a small record that the authentication server
// stores for each character and hands back with the account's character
// list, so that the pre-game screens can show the character without
// entering the game. The summary bytes are server data: decoding refuses
// anything out of range rather than passing it on.
#include <cstdint>

#include "base/rtl/array.h"

enum : uint32_t {
  NET_CHARACTER_SUMMARY_MAX = 64,
  CHAR_SUMMARY_VERSION = 6,
  CHAR_SUMMARY_ITEMS = 5,
  CHAR_SUMMARY_NO_MAP = 877,         // map ids from here on mean no map
  CHAR_SUMMARY_TAG_NEW = 0x6E657762,  // 'newb'
  CHAR_SUMMARY_KEEP_LOCATION = 0x400,  // mission row flag: keep the previous location
};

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
  uint32_t mapId;  // CHAR_SUMMARY_NO_MAP: none
  uint32_t locationTag;
  uint32_t pvp;
  uint32_t secondaryProfession;
  uint32_t statsVisibility;
};

void CharSummaryInit(CharSummary* summary);
// Fills the summary from a character's summary bytes (at most
// NET_CHARACTER_SUMMARY_MAX); *stale, when given, tells whether an upgrade
// marked the record. On failure the summary takes its defaults (items,
// PvP and stats visibility are kept) and the bytes are logged as refused.
bool CharSummaryDecode(CharSummary* summary, uint32_t byteCount, const void* bytes, bool* stale);
// Appends the current version's encoding.
void CharSummaryEncode(const CharSummary* summary, CArray<uint8_t>* out);
// Updates the summary from the game state. False when nothing changed.
bool CharSummarySet(CharSummary* summary, uint32_t pvp, uint32_t locationValid, uint32_t mapId, uint32_t locationTag,
                    const uint32_t locationKey[4], uint32_t appearance, uint32_t chapter, uint32_t itemCount,
                    const uint32_t* compositeIds, const uint32_t* colors, const uint32_t* thirdValues,
                    uint32_t secondaryProfession, uint32_t level, uint32_t statsVisibility);
// Item index; false with all three outputs 0 past the end.
bool     CharSummaryGetItem(const CharSummary* summary, uint32_t index, uint32_t* compositeId, uint32_t* color,
                            uint32_t* third);
uint32_t CharSummaryGetProfession(const CharSummary* summary);
bool     CharSummaryHasLocationKey(const CharSummary* summary);
