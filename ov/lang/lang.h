#pragma once
// The languages that the client knows: which serve texts and which speech,
// their display names, and the order in which the options offer them (the
// system user's own language first).

#include <cstdint>

enum : uint32_t {
  LANG_ENGLISH = 0,
  LANG_KOREAN = 1,
  LANG_FRENCH = 2,
  LANG_GERMAN = 3,
  LANG_ITALIAN = 4,
  LANG_SPANISH = 5,
  LANG_CHINESE_TRADITIONAL = 6,
  LANG_CHINESE_SIMPLIFIED = 7,
  LANG_JAPANESE = 8,
  LANG_POLISH = 9,
  LANG_RUSSIAN = 10,
  LANG_BOREAN = 17,
  LANG_ENUM_COUNT = 12,
};

// Speech (audio) languages: 0..5 and 7.
bool     LangIsValid(uint32_t language);
// Text languages: 0..6, 8..10 and 17.
bool     LangIsTextValid(uint32_t language);
// The language when it serves speech; else the user's language when that
// does; else English.
uint32_t LangGetValid(uint32_t language);

uint32_t LangGetEnumCount();
// The language at a place of the offering order (0..11).
uint32_t LangEnumLookup(unsigned index);
// The offering order for a user language: it first, the others in table order.
void     LangBuildEnumOrder(uint32_t userLanguage, uint32_t order[LANG_ENUM_COUNT]);

// Name texts; the "no text" id for unknown languages.
uint32_t LangGetNameText(uint32_t language);
uint32_t LangGetAltNameText(uint32_t language);
