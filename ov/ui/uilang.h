#pragma once
// The languages the UI uses: one for texts (use 0) and one for speech
// (use 1), each a primary kept in the preferences and an optional alternate
// that overrides it for a while (the hold-to-switch key, the store).

#include <cstdint>

enum : uint32_t {
  UI_LANGUAGE_TEXT = 0,
  UI_LANGUAGE_AUDIO = 1,
  UI_LANGUAGE_USES = 2,
  UI_LANGUAGE_IDS = 18,  // district languages 0..17
};

// Why a language is refused.
enum : uint32_t {
  UI_LANGUAGE_OK = 0,
  UI_LANGUAGE_HOME_ONLY = 1,    // language 7 outside the home territories 5 and 6
  UI_LANGUAGE_INVALID = 2,      // not a language of the use
  UI_LANGUAGE_NOT_IN_STORE = 3,
  UI_LANGUAGE_HOME_ONLY_7 = 4,  // home territory 5 or 6 allows only 7 (and 0 for speech)
};

uint32_t UiLanguageGet(uint32_t use);
uint32_t UiLanguageGetPrimary(uint32_t use);  // 0xFFFFFFFF before start-up
bool     UiLanguageIsChs(uint32_t language);
bool     UiLanguageIsAllowed(uint32_t language, uint32_t use, uint32_t* reason);
uint32_t UiLanguageChooseDefault();
void     UiLanguageSet(uint32_t language, uint32_t use);
bool     UiLanguageTrySet(uint32_t language, uint32_t use);
void     UiLanguageReset();
void     UiLanguageSetPair(uint32_t primary, uint32_t alternate, uint32_t use);
void     UiLanguageShowDefault();
void     UiLanguageUseAlternate();
void     UiLanguageRestore();
void     UiLanguageRegisterStringFiles();
// The text language for the current UI state: the primary when it is
// allowed, else the default shown in its place (the store replaces a
// language it does not offer) until UiLanguageApplyPending, which shows the
// primary again when the screen that refused it has gone.
void     UiLanguageApplyCurrent();
void     UiLanguageApplyPending();

// The rule of UiLanguageIsAllowed on its inputs. A text language must be
// one the client has texts for; an installation of territory 5 or 6 at the
// login screen takes the default text language when it is one.
struct UiLanguageFacts {
  int      uiState;
  int32_t  installTerritory;
  bool     gameMaster;
  uint32_t homeTerritory;
  uint32_t defaultText;  // UiLanguageChooseDefault for login-time texts in territories 5 and 6
};
bool UiLanguageRule(uint32_t language, uint32_t use, const UiLanguageFacts& facts, uint32_t* reason);

// Start-up's choice for a use: the candidate when allowed, else the first
// allowed of 0..10; a use with none allowed gets 0 (logged).
uint32_t UiLanguageChooseStart(uint32_t candidate, uint32_t use);
uint32_t UiLanguageChooseStartWith(uint32_t candidate, uint32_t use, const UiLanguageFacts& facts);
uint32_t UiLanguageChooseDefaultWith(const UiLanguageFacts& facts);
void     UiLanguageApplyCurrentWith(const UiLanguageFacts& facts);
// Forgets the module state (tests).
void UiLanguageResetForTest();
