// The UI's text and speech languages: the rules of who may use which, the
// start-up choice, the string files and the hold-to-switch key.
#include "base/os/install.h"
#include "base/os/sysinfo.h"
#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "base/services/url.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "ov/download/dnapi.h"
#include "ov/lang/lang.h"
#include "ov/mission/missioncli.h"
#include "ov/net/cli/gcsession.h"
#include "ov/pref/pref.h"
#include "ov/ui/ui.h"
#include "ov/ui/uistartconst.h"
#include "ov/ui/uilang.h"

namespace {

// Keeps a primary language and an overriding alternate for texts and for speech, with -1 for
// unset, and decides which languages may be used. The decision rests in UiLanguageRule, which
// works on a UiLanguageFacts snapshot; the With functions take that snapshot from the caller, the
// others gather it through Facts. A new primary goes through ApplyText or ApplyAudio, which store
// the preference and tell the other modules. A text alternate reaches only the text engine and the
// font scale, so the preference survives it.
constexpr uint32_t kLastTextLanguage = 10;  // the languages tried in turn: 0..10
constexpr uint32_t kStringFilesPerLanguage = 99;
constexpr uint32_t kStringsPerFile = 1024;
constexpr uint32_t kDownloadFlags = 16;
constexpr uint32_t kFontScaleShown = 2, kFontScaleEnglish = 3;

// Signed so that -1 can mean unset. Cast to uint32_t it becomes 0xFFFFFFFF, so a single compare
// with UI_LANGUAGE_IDS rejects unset and out-of-range values alike.
int32_t s_primary[UI_LANGUAGE_USES] = {-1, -1};
int32_t s_alternate[UI_LANGUAGE_USES] = {-1, -1};
// The text language shown in place of the primary while a screen that does
// not offer it (the store) is open.
bool    s_replaced;

// A use other than text or speech has no valid language, so the rule refuses it as
// UI_LANGUAGE_INVALID.
bool IsValidFor(uint32_t language, uint32_t use) {
  if (use == UI_LANGUAGE_TEXT)
    return LangIsTextValid(language);
  if (use == UI_LANGUAGE_AUDIO)
    return LangIsValid(language);
  return false;
}

// The text language an installation of territory 5 or 6 gets at the login
// screen: the user's own when it is a text language, else English.
uint32_t LoginTextLanguage() {
  const uint32_t user = OsGetUserLanguage();
  return LangIsTextValid(user) ? user : 0;
}

// Read anew on each call, so the same language can be allowed on one screen and refused on the
// next. A search over several languages takes one snapshot and keeps it, so that all candidates
// are judged alike.
UiLanguageFacts Facts() {
  UiLanguageFacts f;
  f.uiState = UiGetState();
  f.installTerritory = InGetTerritory();
  f.gameMaster = MissionCliIsGameMaster();
  f.homeTerritory = GcApiGetHomeTerritory();
  f.defaultText = LoginTextLanguage();
  return f;
}

bool Allowed(uint32_t language, uint32_t use) {
  uint32_t reason;
  return UiLanguageRule(language, use, Facts(), &reason);
}

uint32_t FontScaleFlags(uint32_t language) { return language == 0 ? kFontScaleEnglish : kFontScaleShown; }

void ApplyText(uint32_t language) {
  PrefSetValue(PREF_VALUE_LANGUAGE, language);
  TextSetLanguage(language);
  GcApiSetLanguage(language);
  UrlSetLanguage((int)language);
  // The mission client hears only of 0..10; a higher id such as 17 still reaches the preference
  // and the calls above.
  if (language <= kLastTextLanguage)
    MissionCliSetTextLanguage(language);
  FrameSetFontScale(language, 0);
}

void ApplyAudio(uint32_t language) {
  if (language <= kLastTextLanguage)
    MissionCliSetAudioLanguage(language);
  PrefSetValue(PREF_VALUE_LANGUAGE_AUDIO, language);
}

void DownloadStringFile(uint32_t fileId) { DownloadRequestFiles(1, &fileId, kDownloadFlags); }

}  // namespace

// The first test that decides wins, so their order is part of the rule: validity, login, game
// master, store, home territory, language 7. A game master past the login screen is therefore held
// to validity alone, even in the store. A refusal at the login screen leaves reason at
// UI_LANGUAGE_OK, so go by the return value.
bool UiLanguageRule(uint32_t language, uint32_t use, const UiLanguageFacts& facts, uint32_t* reason) {
  *reason = UI_LANGUAGE_OK;
  if (!IsValidFor(language, use)) {
    *reason = UI_LANGUAGE_INVALID;
    return false;
  }
  // The installation's territory counts only at login or with no UI state; after that the home
  // territory takes over.
  const bool homeOnly = facts.installTerritory == 5 || facts.installTerritory == 6;
  if (facts.uiState == UI_STATE_PREGAME_LOGIN || facts.uiState == UI_STATE_NONE) {
    if (!homeOnly)
      return true;
    // Language 7 has no texts: such an installation shows its default.
    if (use == UI_LANGUAGE_AUDIO)
      return language == 7 || language == 0;
    return language == facts.defaultText;
  }
  if (facts.gameMaster)
    return true;
  if (facts.uiState == UI_STATE_STORE && (language > kLastTextLanguage || language == 6)) {
    *reason = UI_LANGUAGE_NOT_IN_STORE;
    return false;
  }
  if (facts.homeTerritory == 5 || facts.homeTerritory == 6) {
    if (language == 7 || (language == 0 && use == UI_LANGUAGE_AUDIO))
      return true;
    *reason = UI_LANGUAGE_HOME_ONLY_7;
    return false;
  }
  // Home territories 5 and 6 have returned above, so 7 is refused for everyone who gets here.
  if (language == 7) {
    *reason = UI_LANGUAGE_HOME_ONLY;
    return false;
  }
  return true;
}

uint32_t UiLanguageGet(uint32_t use) {
  ASSERTMSG(use < UI_LANGUAGE_USES, "(unsigned)use < LANGUAGE_USES");
  // With neither value set, the -1 comes back as 0xFFFFFFFF.
  return (uint32_t)(s_alternate[use] != -1 ? s_alternate[use] : s_primary[use]);
}

uint32_t UiLanguageGetPrimary(uint32_t use) {
  ASSERTMSG(use < UI_LANGUAGE_USES, "(unsigned)use < LANGUAGE_USES");
  return (uint32_t)s_primary[use];
}

bool UiLanguageIsChs(uint32_t language) { return language == 7; }

bool UiLanguageIsAllowed(uint32_t language, uint32_t use, uint32_t* reason) {
  return UiLanguageRule(language, use, Facts(), reason);
}

uint32_t UiLanguageChooseDefault() { return UiLanguageChooseDefaultWith(Facts()); }

// Tries the system user's language, then 0 to 10 in order. When none is allowed it returns the
// user's language although the rule refused it, so callers that need an allowed one test the
// result again, as UiLanguageSetPair and UiLanguageApplyCurrentWith do.
uint32_t UiLanguageChooseDefaultWith(const UiLanguageFacts& facts) {
  uint32_t reason;
  const uint32_t user = OsGetUserLanguage();
  if (UiLanguageRule(user, UI_LANGUAGE_TEXT, facts, &reason))
    return user;
  for (uint32_t language = 0; language <= kLastTextLanguage; ++language)
    if (UiLanguageRule(language, UI_LANGUAGE_TEXT, facts, &reason))
      return language;
  return user;
}

// Does not consult the rule; UiLanguageTrySet does that first. Setting the primary already in
// force does nothing at all, so an alternate over it stays.
void UiLanguageSet(uint32_t language, uint32_t use) {
  ASSERTMSG(language < UI_LANGUAGE_IDS, "ValidateLanguage(language)");
  ASSERTMSG(use < UI_LANGUAGE_USES, "(unsigned)use < LANGUAGE_USES");
  if ((int32_t)language == s_primary[use])
    return;
  s_primary[use] = (int32_t)language;
  // A leftover alternate would hide the new primary from UiLanguageGet.
  s_alternate[use] = -1;
  if (use == UI_LANGUAGE_TEXT) {
    s_replaced = false;
    ApplyText(language);
  } else {
    ApplyAudio(language);
  }
}

bool UiLanguageTrySet(uint32_t language, uint32_t use) {
  uint32_t reason;
  if (!UiLanguageIsAllowed(language, use, &reason))
    return false;
  UiLanguageSet(language, use);
  return true;
}

uint32_t UiLanguageChooseStart(uint32_t candidate, uint32_t use) {
  return UiLanguageChooseStartWith(candidate, use, Facts());
}

uint32_t UiLanguageChooseStartWith(uint32_t candidate, uint32_t use, const UiLanguageFacts& facts) {
  uint32_t reason;
  uint32_t chosen = candidate;
  if (!UiLanguageRule(candidate, use, facts, &reason)) {
    // UI_LANGUAGE_IDS is one past the last id and means nothing found yet; the loop ends at the
    // first hit. If candidate 7 is refused and 0 is allowed, the result is 0.
    chosen = UI_LANGUAGE_IDS;
    for (uint32_t language = 0; language <= kLastTextLanguage && chosen == UI_LANGUAGE_IDS; ++language)
      if (UiLanguageRule(language, use, facts, &reason))
        chosen = language;
  }
  if (chosen == UI_LANGUAGE_IDS) {
    LogMsg(2, "Ui: no language allowed for use %u (stored %u), using 0", use, candidate);
    chosen = 0;
  }
  UiLanguageSet(chosen, use);
  return chosen;
}

// Texts come first because speech follows from them: the text primary when it is a speech
// language, else the one LangGetValid gives for it. A use whose primary does not change is left
// alone, alternate included.
void UiLanguageReset() {
  const uint32_t text = UiLanguageChooseDefault();
  ASSERTMSG(text < UI_LANGUAGE_IDS, "ValidateLanguage(language)");
  if ((int32_t)text != s_primary[UI_LANGUAGE_TEXT]) {
    s_primary[UI_LANGUAGE_TEXT] = (int32_t)text;
    s_alternate[UI_LANGUAGE_TEXT] = -1;
    ApplyText(text);
  }
  const uint32_t primaryText = (uint32_t)s_primary[UI_LANGUAGE_TEXT];
  const uint32_t audio = LangIsValid(primaryText) ? primaryText : LangGetValid(primaryText);
  ASSERTMSG(audio < UI_LANGUAGE_IDS, "ValidateLanguage(language)");
  if ((int32_t)audio != s_primary[UI_LANGUAGE_AUDIO]) {
    s_primary[UI_LANGUAGE_AUDIO] = (int32_t)audio;
    s_alternate[UI_LANGUAGE_AUDIO] = -1;
    ApplyAudio(audio);
  }
}

// Works as a toggle: shows primary unless it is already current, else alternate. With 2 current
// and the pair (0, 2), the first call shows 0 and the second shows 2. Either way the choice lands
// in s_alternate, and s_primary stays as it was.
void UiLanguageSetPair(uint32_t primary, uint32_t alternate, uint32_t use) {
  ASSERTMSG(primary < UI_LANGUAGE_IDS, "ValidateLanguage(primaryLanguage)");
  ASSERTMSG(alternate < UI_LANGUAGE_IDS, "ValidateLanguage(alternateLanguage)");
  ASSERTMSG(use < UI_LANGUAGE_USES, "(unsigned)use < LANGUAGE_USES");
  const int32_t current = (int32_t)UiLanguageGet(use);
  const uint32_t target = current != (int32_t)primary ? primary : alternate;
  if ((int32_t)target == current || !Allowed(target, use))
    return;
  s_alternate[use] = (int32_t)target;
  if (use == UI_LANGUAGE_TEXT) {
    TextSetLanguage(target);
    FrameSetFontScale(target, FontScaleFlags(target));
  }
}

void UiLanguageShowDefault() {
  const uint32_t language = UiLanguageChooseDefault();
  // Passing the same language twice makes the toggle one-way: once the default is shown, the
  // target equals the current language and nothing happens.
  UiLanguageSetPair(language, language, UI_LANGUAGE_TEXT);
}

// Switches texts to 0 from any other language, and from 0 to the default. When the default is 0 as
// well, there is nothing to switch to.
void UiLanguageUseAlternate() {
  const uint32_t shown = UiLanguageChooseDefault();
  ASSERTMSG(shown < UI_LANGUAGE_IDS, "ValidateLanguage(language)");
  const int32_t current = (int32_t)UiLanguageGet(UI_LANGUAGE_TEXT);
  const uint32_t target = current != 0 ? 0 : shown;
  if ((int32_t)target == current || !Allowed(target, UI_LANGUAGE_TEXT))
    return;
  s_alternate[UI_LANGUAGE_TEXT] = (int32_t)target;
  TextSetLanguage(target);
  FrameSetFontScale(target, FontScaleFlags(target));
}

void UiLanguageRestore() {
  const int32_t textPrimary = s_primary[UI_LANGUAGE_TEXT];
  // The alternate is dropped only if the primary is allowed on the present screen; otherwise it
  // stays until a later call succeeds.
  if ((uint32_t)s_alternate[UI_LANGUAGE_TEXT] < UI_LANGUAGE_IDS && (uint32_t)textPrimary < UI_LANGUAGE_IDS &&
      Allowed((uint32_t)textPrimary, UI_LANGUAGE_TEXT)) {
    s_alternate[UI_LANGUAGE_TEXT] = -1;
    TextSetLanguage((uint32_t)textPrimary);
    FrameSetFontScale((uint32_t)textPrimary, kFontScaleShown);
  }
  const int32_t audioPrimary = s_primary[UI_LANGUAGE_AUDIO];
  if ((uint32_t)s_alternate[UI_LANGUAGE_AUDIO] < UI_LANGUAGE_IDS && (uint32_t)audioPrimary < UI_LANGUAGE_IDS &&
      Allowed((uint32_t)audioPrimary, UI_LANGUAGE_AUDIO))
    s_alternate[UI_LANGUAGE_AUDIO] = -1;
}

void UiLanguageApplyCurrent() { UiLanguageApplyCurrentWith(Facts()); }

// Shows the primary or, if refused, a default as alternate. With primary 6 in the store and an
// allowed user language 2, s_alternate becomes 2 and s_replaced is set, while the primary stays 6.
void UiLanguageApplyCurrentWith(const UiLanguageFacts& facts) {
  const int32_t primary = s_primary[UI_LANGUAGE_TEXT];
  if ((uint32_t)primary >= UI_LANGUAGE_IDS)
    return;
  uint32_t reason;
  uint32_t shown = (uint32_t)primary;
  if (!UiLanguageRule(shown, UI_LANGUAGE_TEXT, facts, &reason))
    shown = UiLanguageChooseDefaultWith(facts);
  // The default may itself be a refused language, hence the second test; then what is shown now is
  // kept.
  if (shown >= UI_LANGUAGE_IDS || !UiLanguageRule(shown, UI_LANGUAGE_TEXT, facts, &reason)) {
    LogMsg(2, "Ui: no text language allowed in UI state %d, %u kept", facts.uiState, (uint32_t)primary);
    return;
  }
  if ((int32_t)shown == primary) {
    // Without an alternate the primary is already showing, so it need not be set again.
    if (s_alternate[UI_LANGUAGE_TEXT] == -1)
      return;
    s_alternate[UI_LANGUAGE_TEXT] = -1;
    s_replaced = false;
  } else {
    s_alternate[UI_LANGUAGE_TEXT] = (int32_t)shown;
    s_replaced = true;
  }
  TextSetLanguage(shown);
  FrameSetFontScale(shown, FontScaleFlags(shown));
}

void UiLanguageApplyPending() {
  // Tells a replacement made by UiLanguageApplyCurrentWith from an alternate the user switched to,
  // which must outlast a change of screen.
  if (!s_replaced)
    return;
  s_replaced = false;
  const int32_t primary = s_primary[UI_LANGUAGE_TEXT];
  s_alternate[UI_LANGUAGE_TEXT] = -1;
  if ((uint32_t)primary >= UI_LANGUAGE_IDS)
    return;
  TextSetLanguage((uint32_t)primary);
  FrameSetFontScale((uint32_t)primary, kFontScaleShown);
}

void UiLanguageRegisterStringFiles() {
  TextSetDownloadFunc(DownloadStringFile, kStringsPerFile);
  // Covers 0 to 10 and 17; ids 11 to 16 get no string files here.
  static const uint32_t kOrder[] = {0, 1, 2, 3, 4, 5, 6, 8, 17, 7, 9, 10};
  for (uint32_t language : kOrder)
    TextSetLanguageFiles(language, kStringFilesPerLanguage, UiConstTextFiles(language));
}

void UiLanguageResetForTest() {
  s_replaced = false;
  for (uint32_t use = 0; use < UI_LANGUAGE_USES; ++use)
    s_primary[use] = s_alternate[use] = -1;
}
