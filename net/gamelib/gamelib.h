#pragma once
// Rules for what players type before it goes to a server: names in five
// scripts (name modes), e-mail addresses, chat lines per territory and the
// chat word filter; and which territories play together. Invalid characters
// are written as '#' in the output so that a screen can show where they are.

#include <cstdint>

constexpr int32_t  TERRITORY_INTERNATIONAL = -2;
constexpr uint32_t NAME_MODES = 5;

enum : uint32_t {
  NAME_MODE_SIMPLIFIED_CHINESE  = 0,
  NAME_MODE_TRADITIONAL_CHINESE = 1,
  NAME_MODE_LATIN               = 2,
  NAME_MODE_JAPANESE            = 3,
  NAME_MODE_KOREAN              = 4,
};

// Rule flags and failure flags of the name validators.
enum : uint32_t {
  NAME_RULE_FLAG_MAXIMUM_CHARS    = 0x01,
  NAME_RULE_FLAG_MINIMUM_CHARS    = 0x02,
  NAME_RULE_FLAG_SCRIPT_CHAR      = 0x04,
  NAME_RULE_FLAG_TWO_WORDS        = 0x08,  // failure only: a Latin name of one word
  NAME_RULE_FLAG_NO_FOREIGN_CHARS = 0x10,
  NAME_RULE_FLAG_NO_DIGITS        = 0x20,
  NAME_RULE_FLAG_NO_SPACES        = 0x40,
};

// Results of the e-mail and chat checks.
enum : uint32_t {
  GMNAME_RESULT_OK         = 0,
  GMNAME_RESULT_INCOMPLETE = 27,
  GMNAME_RESULT_INVALID    = 28,
  GMNAME_RESULT_TOO_LONG   = 30,
  GMCHAT_RESULT_INVALID    = 138,
};

// E-mail flags.
enum : uint32_t {
  GMNAME_EMAIL_NO_DOMAIN_DOT = 2,  // the pattern "*@*" instead of "*@*.*"
  GMNAME_EMAIL_LEGACY_CHARS  = 4,  // also ';' and '\' ('\' counts as '@')
};

// Chat failure flags.
enum : uint32_t {
  GMCHAT_FAIL_TOO_LONG    = 0x01,
  GMCHAT_FAIL_CONTROL     = 0x02,
  GMCHAT_FAIL_NOT_ALLOWED = 0x08,
};

bool GameLibTerritoryCanPlay(int32_t accountTerritory, int32_t districtTerritory);
uint32_t GameLibLanguageForTerritory(uint32_t territory, uint32_t language);
const uint32_t* GameLibGetTerritoryLanguages(uint32_t territory, uint32_t* count);

const uint32_t* GmNameGetModes(uint32_t territory, uint32_t* nameModeCount);
const uint32_t* GmNameGetModesSingle(uint32_t territory, uint32_t* nameModeCount);
uint32_t GmNameGetRules(uint32_t nameMode);
uint32_t GmNameGetTagRules();
void GmNameGetLimits(uint32_t nameMode, uint32_t* cchMin, uint32_t* cchMax);
void GmNameGetLimits1(uint32_t nameMode, uint32_t* cchMin, uint32_t* cchMax);
void GmNameGetLimits2(uint32_t nameMode, uint32_t* cchMin, uint32_t* cchMax);

// Names of kind 0, 1 and 2. The result is the failure flags: 0 for a valid
// name. vacantEnglishCount receives the units left of the maximum (signed:
// a name beyond its maximum leaves a negative count).
uint32_t GmNameValidate(wchar_t* output, const wchar_t* source, uint32_t capacity, uint32_t nameMode,
                        uint32_t* failedRuleFlags, int32_t* vacantEnglishCount);
uint32_t GmNameValidate1(wchar_t* output, const wchar_t* source, uint32_t capacity, uint32_t nameMode,
                         uint32_t* failedRuleFlags, int32_t* vacantEnglishCount);
uint32_t GmNameValidate2(wchar_t* output, const wchar_t* source, uint32_t capacity, uint32_t nameMode,
                         uint32_t* failedRuleFlags, int32_t* vacantEnglishCount);
// One space between words, each word capitalised; 27 when fewer than two
// characters remain.
uint32_t GmNameNormalize(wchar_t* name);
uint32_t GmNameValidateEmail(wchar_t* output, const wchar_t* source, uint32_t capacity, uint32_t flags);

uint32_t GmChatTextValidate(wchar_t* output, const wchar_t* source, uint32_t capacity, uint32_t territory,
                            bool everythingAllowed, uint32_t* failureFlags);
// Censors the text in place at filter level 1 to 3; other levels do nothing.
void ChatFilterWords(wchar_t* text, uint32_t filterLevel);
