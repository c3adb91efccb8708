#pragma once
// Declared here for callers; built with the character summary.

#include <cstdint>

#include "engine/agent/agent.h"

// The decoded summary of a character.
struct CharSummary {
  uint32_t version;
  uint32_t appearance;
  uint32_t chapter;
  uint32_t locationKey[4];
  uint32_t itemCount;
  CompositeSummaryItem items[COMPOSITE_SUMMARY_ITEMS];
  uint32_t level;
  uint32_t mapId;
  uint32_t locationTag;
  uint32_t pvp;
  uint32_t secondaryProfession;
  uint32_t statsVisible;
  uint32_t locationValid;
};
// What the playing character's summary is built from.
struct CharSummaryFields {
  uint32_t pvp;
  uint32_t locationValid;
  uint32_t mapId;
  uint32_t locationTag;
  uint32_t locationKey[4];
  uint32_t appearance;
  uint32_t chapter;
  uint32_t itemCount;
  CompositeSummaryItem items[COMPOSITE_SUMMARY_ITEMS];
  uint32_t secondaryProfession;
  uint32_t level;
  uint32_t statsVisible;
};

bool     CharSummaryDecode(CharSummary* summary, uint32_t kind, const void* data);
// False when nothing changed.
bool     CharSummarySet(CharSummary* summary, const CharSummaryFields& fields);
uint32_t CharSummaryEncode(const CharSummary* summary, uint8_t* out, uint32_t capacity);
bool     CharSummaryHasLocationKey(const CharSummary* summary);
uint32_t CharSummaryGetMission(const CharSummary* summary);
void     CharSummaryGetLocationKey(const CharSummary* summary, uint32_t key[4]);
