// The district chooser: a drop list of the districts near the one shown,
// with an item that opens a selection dialog of region, language and
// number; outside travel mode it reports the chosen district to its parent,
// in travel mode it confirms and asks the shell to travel.
//
// District counts, territories, languages and missions come from the
// servers. Counts are capped at 4095 (the numbers a list item carries); a
// larger shown number counts as any number. A district with an unknown
// mission, territory or language is shown alone, without the dialog item;
// a home territory that may play nowhere or a current territory outside
// the region list leave the dialog without a complete choice, so its OK
// stays disabled. Each is logged once.
//
// The travel broadcast may destroy the chooser's window: both frames are
// looked up again by id after it.
#include <initializer_list>

#include "base/rtl/err.h"
#include "base/rtl/log.h"
#include "engine/controls/controls.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/text/text.h"
#include "net/gamelib/gamelib.h"
#include "ov/const/const.h"
#include "ov/lang/lang.h"
#include "ov/mission/missioncli.h"
#include "ov/net/cli/gcsession.h"
#include "ov/pref/pref.h"
#include "ov/ui/controls/uictl.h"
#include "ov/ui/controls/uictlint.h"
#include "ov/ui/ui.h"
#include "ov/ui/uidistrict.h"
#include "ov/ui/uilang.h"

namespace {

// Keeps a drop list in step with a shown district and turns the player's pick into a report, a
// dialog or a travel request. SetShown and Select change the Chooser and call Rebuild, which fills
// the list with packed data words. Opening the list is intercepted: it is closed, counts are
// requested unless fresh, and it is reopened once refilled. OnItemChosen and OnNotify carry a pick
// onward, while wait bits hold the list disabled until an answer arrives. The selection dialog has
// its own object and speaks to the chooser through child notifications.
enum : uint32_t {
  INSTANCE_NONE = 0xFFFFFFFFu,
  ITEM_NONE     = 4,  // the kind of a remembered selection that matches nothing
  MISSION_TYPE_NO_INTERNATIONAL = 19,
  UI_LANGUAGE_MAX  = 10,  // the largest language a national district may take from the preferences
  PREF_VALUE_LAST_LANGUAGE  = 5,
  PREF_VALUE_LAST_TERRITORY = 6,
};
// Reasons the list is held disabled. COUNTS lasts until matching counts arrive, TRAVEL until a
// travel message ends it, DIALOG and CONFIRM until the child frame answers.
enum : uint32_t {
  WAIT_COUNTS  = 1u << 0,
  WAIT_TRAVEL  = 1u << 1,
  WAIT_DIALOG  = 1u << 2,
  WAIT_CONFIRM = 1u << 3,
};
enum : int32_t { CHILD_LIST = 0, CHILD_SELECTION_DIALOG = 1, CHILD_CONFIRM = 2 };
// The three list codes must stay consecutive and in this order: SelectionDialog::widths is indexed
// by code - DLG_NUMBERS.
enum : int32_t { DLG_OK = 0, DLG_CANCEL = 1, DLG_NUMBERS = 2, DLG_LANGUAGES = 3, DLG_REGIONS = 4 };
enum : uint32_t {
  TEXT_ITEM        = 68159,
  TEXT_NAME        = 68160,
  TEXT_ANY_NUMBER  = 68155,
  TEXT_NUMBER      = 68157,
  TEXT_OPEN_DIALOG = 68165,
  TEXT_CONFIRM     = 1144,
  TEXT_YES         = 25,
  TEXT_NO          = 26,
  TEXT_OK          = 35,
  TEXT_OK_ALT      = 687,
  TEXT_CANCEL      = 24,
  TEXT_INTERNATIONAL_LANGUAGE = 3,
  TEXT_UNKNOWN     = 0,
};
enum : uint32_t {
  UI_MSG_TRAVEL_DONE_A = 0x10000117,
  UI_MSG_TRAVEL_DONE_B = 0x10000171,
  UI_MSG_TRAVEL_RESULT = 0x1000012E,  // payload word 0: the travel ended
};
// Answers the chooser object of a frame (data: Chooser**). Inside this file.
enum : uint32_t { MSG_GET_CHOOSER = FRAME_MSG_EX + 0x7F };
constexpr float kListHeight = 150;
constexpr uint32_t kDialogItem = 0x07122000;  // kind 2, territory 7, language 18

// ---------------------------------------------------------------------------
// Districts, regions and languages

bool TerritoryIsKnown(int32_t territory) {
  // The international territory is tested by itself because it need not lie in the range of the
  // national ones.
  return (territory >= 0 && territory < UI_CTL_TERRITORIES) || territory == UI_CTL_TERRITORY_INTERNATIONAL;
}

// A district whose every part the tables know.
bool IsKnown(const UiDistrict& d) {
  // The number is not tested, so a caller that depends on it must check instance itself.
  return d.mission < MISSIONS && TerritoryIsKnown(d.territory) && d.language < UI_CTL_DISTRICT_LANGUAGES;
}

bool Equal(const UiDistrict& a, const UiDistrict& b) {
  return a.mission == b.mission && a.territory == b.territory && a.language == b.language &&
         a.instance == b.instance;
}

// The flag belongs to the caller's object, so the line appears once per chooser or dialog. The
// text's placeholders must take an unsigned, a signed and an unsigned value in that order.
void LogOnce(bool* logged, const char* text, uint32_t a, int32_t b, uint32_t c) {
  if (*logged)
    return;
  *logged = true;
  LogMsg(2, text, a, b, c);
}

// Territories 1, 3 and 4 share region 3. An unknown territory gives UI_DISTRICT_REGIONS, one past
// the last valid index, so it must not be used to index a region table unchecked.
uint32_t RegionOf(int32_t territory) {
  switch (territory) {
    case 0: return 0;
    case 6: return 1;
    case 5: return 2;
    case 1:
    case 3:
    case 4: return 3;
    case 2: return 4;
    case UI_CTL_TERRITORY_INTERNATIONAL: return 5;
    default: return UI_DISTRICT_REGIONS;
  }
}

uint32_t RegionText(uint32_t region) {
  static const uint32_t kTexts[UI_DISTRICT_REGIONS] = {68161, 68162, 68162, 68162, 68163, 68164};
  return region < UI_DISTRICT_REGIONS ? kTexts[region] : TEXT_UNKNOWN;
}

// The language every district of the territory shows, or LANGUAGES.
uint32_t FixedLanguage(int32_t territory) {
  // The values for territories 1, 3 and 4 must agree with TerritoryOf, which uses languages 1, 6
  // and 8 to tell those territories apart within region 3.
  switch (territory) {
    case 1: return 1;
    case 3: return 6;
    case 4: return 8;
    case 5:
    case 6: return 7;
    default: return UI_CTL_DISTRICT_LANGUAGES;
  }
}

const uint32_t* TerritoryLanguages(int32_t territory, uint32_t* count) {
  return GameLibGetTerritoryLanguages((uint32_t)territory, count);
}

bool IsTerritoryLanguage(int32_t territory, uint32_t language) {
  uint32_t        count = 0;
  const uint32_t* langs = TerritoryLanguages(territory, &count);
  for (uint32_t i = 0; i < count; ++i)
    if (langs[i] == language)
      return true;
  return false;
}

int32_t Home() { return (int32_t)GcApiGetHomeTerritory(); }

// Judged from the home territory, not from the one the player is in now.
bool CanPlay(int32_t territory) { return GameLibTerritoryCanPlay(Home(), territory); }

// The counts of a map, 1 when not cached or 0, at most 4095 (logged).
uint32_t NumberCount(uint32_t mission, int32_t territory, uint32_t language) {
  // Counts that are cached but no longer fresh are still used. The least answer is 1, so a known
  // district has at least number 1 to offer.
  if (UiDistrictCountsGet(mission, territory) == UI_DISTRICT_NONE)
    return 1;
  uint32_t count = UiDistrictCountsGetCount(mission, territory, language);
  // The number field of an item word has 12 bits: 4096 would be stored as 0 and read back as any
  // number.
  if (count > UI_DISTRICT_NUMBER_MAX) {
    LogMsgAt(2, __FILE__, __LINE__, "UiCtlDistrict: %u districts of map %u capped at %u", count, mission,
             UI_DISTRICT_NUMBER_MAX);
    return UI_DISTRICT_NUMBER_MAX;
  }
  return count ? count : 1;
}

// The district as reported: number 0 when the counts know no district of
// that language.
UiDistrict Reported(UiDistrict d) {
  // Only cached counts can reset the number; when nothing is cached the chosen number is reported
  // unchanged.
  if (UiDistrictCountsGet(d.mission, d.territory) != UI_DISTRICT_NONE &&
      UiDistrictCountsGetCount(d.mission, d.territory, d.language) == 0)
    d.instance = 0;
  return d;
}

// ---------------------------------------------------------------------------
// Item data words

uint32_t Pack(uint32_t kind, int32_t territory, uint32_t language, uint32_t number) {
  // Number in bits 0 to 11, kind in 12 to 15, language in 16 to 23, territory in 24 to 31. Kind 2,
  // territory 2, language 3 and number 5 give 0x02032005.
  return (number & 0xFFF) | (kind & 0xF) << 12 | ((uint32_t)language & 0xFF) << 16 | ((uint32_t)territory & 0xFF) << 24;
}
uint32_t ItemKind(uint32_t word) { return word >> 12 & 0xF; }
uint32_t ItemNumber(uint32_t word) { return word & 0xFFF; }
// The byte is sign-extended, so 0xFF comes back as 0xFFFFFFFF and still fails a range check
// against the language count.
uint32_t ItemLanguage(uint32_t word) { return (uint32_t)(int32_t)(int8_t)(word >> 16); }
// Read as signed so that a negative territory survives packing: -2 is stored as 0xFE and comes
// back as -2.
int32_t  ItemTerritory(uint32_t word) { return (int8_t)(word >> 24); }

const wchar_t* DistrictName(int32_t territory, uint32_t language) {
  uint32_t region = RegionOf(territory);
  // The international region is named without a language.
  if (region == 5)
    return TextEncode(RegionText(region));
  uint32_t fixed = FixedLanguage(territory);
  // A fixed language overrides the one passed in: territory 5 shows language 7 whatever the
  // district says.
  uint32_t shown = fixed < UI_CTL_DISTRICT_LANGUAGES ? fixed : language;
  return TextEncodeF(TEXT_NAME, TEXT_PARAM_SEG1, TextEncode(RegionText(region)), TEXT_PARAM_SEG1 + 1,
                     TextEncode(LangGetNameText(shown)), 0);
}

uint32_t ItemCount(FrameId list) {
  uint32_t count = 0;
  FrameSendMessage(list, CTL_DROPLIST_MSG_GET_COUNT, nullptr, &count);
  return count;
}

// The index of the last item whose data word matches, or -1.
int32_t FindItem(FrameId list, uint32_t word) {
  uint32_t kind = ItemKind(word);
  // Counts down with the test before the decrement, so index 0 is still visited and an empty list
  // skips the loop.
  for (uint32_t i = ItemCount(list); i--;) {
    uint32_t item = CtlDropListGetItemData(list, i);
    if (ItemKind(item) != kind)
      continue;
    // A dialog item matches on kind alone. The other kinds need the same territory and language,
    // and numbered items the same number as well.
    if (kind == UI_DISTRICT_ITEM_DIALOG)
      return (int32_t)i;
    if (ItemTerritory(item) == ItemTerritory(word) && ItemLanguage(item) == ItemLanguage(word) &&
        (kind != UI_DISTRICT_ITEM_NUMBER || ItemNumber(item) == ItemNumber(word)))
      return (int32_t)i;
  }
  return -1;
}

// Must yield the same word that AddDistrict stores for the district, or FindItem would not find
// the item just added. Instance 0 means any number.
uint32_t DistrictWord(const UiDistrict& d) {
  return d.instance ? Pack(UI_DISTRICT_ITEM_NUMBER, d.territory, d.language, d.instance)
                    : Pack(UI_DISTRICT_ITEM_ANY, d.territory, d.language, 0);
}

void AddDistrict(FrameId list, const UiDistrict& d) {
  if (d.instance)
    UiCtlDistrictAddNumberItem(list, d.territory, d.language, d.instance);
  else
    UiCtlDistrictAddAnyItem(list, d.territory, d.language);
}

// ---------------------------------------------------------------------------
// The chooser

struct Chooser {
  FrameId    frameId = 0;
  // The district set by the parent, and what a cancelled choice returns to. It starts with values
  // outside every table, so the first real district counts as a change.
  UiDistrict shown = {MISSIONS, UI_CTL_TERRITORIES, UI_CTL_DISTRICT_LANGUAGES, INSTANCE_NONE};
  // The player's current pick, which may differ from shown while a dialog or confirmation is open.
  UiDistrict selected = {MISSIONS, UI_CTL_TERRITORIES, UI_CTL_DISTRICT_LANGUAGES, INSTANCE_NONE};
  uint32_t   wait = 0;
  bool       reopening = false;  // the list's own open notification is ours
  bool       loggedUnknown = false;
};

// Opens a list again after a refill without taking its open notification
// for the player's.
void Reopen(FrameId list, bool* reopening) {
  *reopening = true;
  // The flag is raised around this call because the list's open notification reaches OnListOpened
  // or OnDialogNotify, which would otherwise close and refill the list again.
  CtlDropListOpen(list);
  *reopening = false;
}

// The chooser of a frame id while that frame lives.
Chooser* Live(FrameId frameId) {
  // The class check matters as much as validity: MSG_GET_CHOOSER has its meaning only in
  // UiCtlDistrictProc, and the answer is used as a Chooser pointer.
  if (!FrameIsValid(frameId) || FrameIsDestroying(frameId) || !FrameHasClass(frameId, UiCtlDistrictProc))
    return nullptr;
  Chooser* found = nullptr;
  FrameSendMessage(frameId, MSG_GET_CHOOSER, &found, nullptr);
  return found;
}

void UpdateEnabled(Chooser* ch) {
  if (FrameId list = FrameGetChild(ch->frameId, CHILD_LIST))
    FrameEnable(list, FrameIsEnabled(ch->frameId) && ch->wait == 0);
}

// The wait bits change only here, so the list's enabled state follows each change.
void SetWait(Chooser* ch, uint32_t bit, bool on) {
  if (on)
    ch->wait |= bit;
  else
    ch->wait &= ~bit;
  UpdateEnabled(ch);
}

// Adds the items after the shown district: a national or the international
// district and the dialog item, when some other district may be played.
void AddFurtherItems(Chooser* ch, FrameId list) {
  const UiDistrict& shown = ch->shown;
  if (shown.mission != MISSIONS) {
    const ConstMission* mission = ConstMissionFind(shown.mission);
    if (mission && mission->type == MISSION_TYPE_NO_INTERNATIONAL && CanPlay(UI_CTL_TERRITORY_INTERNATIONAL))
      return;
  }
  static const int32_t kOrder[] = {0, 2, 1, 4, 3, 6, 5, UI_CTL_TERRITORY_INTERNATIONAL};
  // Set as soon as a playable district differs from the shown one in territory or language; a
  // different number does not count. When there is none, neither further item is added.
  bool other = false;
  for (int32_t t : kOrder) {
    if (!CanPlay(t))
      continue;
    uint32_t        count = 0;
    const uint32_t* langs = TerritoryLanguages(t, &count);
    for (uint32_t i = 0; i < count && !other; ++i)
      other = t != shown.territory || langs[i] != shown.language;
    if (other)
      break;
  }
  if (!other)
    return;
  // From the international district the list offers one national district: the one remembered in
  // the preferences if it still holds, else the home territory with a language suited to the text
  // language.
  if (shown.territory == UI_CTL_TERRITORY_INTERNATIONAL) {
    int32_t  territory = (int32_t)PrefGetValue(PREF_VALUE_LAST_TERRITORY);
    uint32_t language  = PrefGetValue(PREF_VALUE_LAST_LANGUAGE);
    // The stored values are not taken on faith: the territory must be in range and playable, and
    // the language must belong to it. A huge stored territory turns negative in the cast and fails
    // the first test.
    if (!(territory >= 0 && territory < UI_CTL_TERRITORIES && language <= UI_LANGUAGE_MAX && CanPlay(territory) &&
          IsTerritoryLanguage(territory, language))) {
      territory = Home();
      language  = GameLibLanguageForTerritory((uint32_t)territory, UiLanguageGetPrimary(UI_LANGUAGE_TEXT));
    }
    UiCtlDistrictAddAnyItem(list, territory, language);
  } else if (CanPlay(UI_CTL_TERRITORY_INTERNATIONAL)) {
    UiCtlDistrictAddAnyItem(list, UI_CTL_TERRITORY_INTERNATIONAL, 0);
  }
  CtlDropListAddItem(list, TextEncode(TEXT_OPEN_DIALOG), kDialogItem);
}

// Rebuilds the list around the shown district and selects the remembered
// item again, else the shown district.
void Rebuild(Chooser* ch) {
  FrameId list = FrameGetChild(ch->frameId, CHILD_LIST);
  if (!list)
    return;
  // No item added to the list has kind ITEM_NONE, so with nothing selected the search below fails
  // and falls back to the shown district.
  uint32_t remembered = Pack(ITEM_NONE, UI_CTL_TERRITORIES, UI_CTL_DISTRICT_LANGUAGES, 0);
  int32_t  selection  = CtlDropListGetSelection(list);
  // Read before the clear, which takes the items and their data words away. The word, unlike the
  // index, still identifies the choice after the refill.
  if (selection >= 0)
    remembered = CtlDropListGetItemData(list, (uint32_t)selection);
  FrameSendMessage(list, CTL_DROPLIST_MSG_CLEAR, nullptr, nullptr);
  const UiDistrict& shown = ch->shown;
  if (!IsKnown(shown)) {
    LogOnce(&ch->loggedUnknown, "UiCtlDistrict: district of map %u, territory %d, language %u shown alone",
            shown.mission, shown.territory, shown.language);
    AddDistrict(list, shown);
  } else {
    UiCtlDistrictAddAnyItem(list, shown.territory, shown.language);
    uint32_t count = NumberCount(shown.mission, shown.territory, shown.language);
    for (uint32_t n = 1; n <= count; ++n)
      UiCtlDistrictAddNumberItem(list, shown.territory, shown.language, n);
    // A shown number beyond the count gets its own item. With a count of 3 and number 7 shown, the
    // list holds any, 1, 2, 3 and 7.
    if (shown.instance > count)
      UiCtlDistrictAddNumberItem(list, shown.territory, shown.language, shown.instance);
    const UiDistrict& sel = ch->selected;
    // The selected district needs an item of its own when it lies in another territory or
    // language, or when its number is above the count and is not the shown one added just before.
    // Otherwise the items above already cover it.
    bool              otherPlace = sel.territory != shown.territory || sel.language != shown.language;
    if (IsKnown(sel) && sel.instance != INSTANCE_NONE &&
        (otherPlace || (sel.instance > count && sel.instance != shown.instance)))
      AddDistrict(list, sel);
    uint32_t        langCount = 0;
    const uint32_t* langs     = TerritoryLanguages(shown.territory, &langCount);
    uint32_t        primary   = UiLanguageGetPrimary(UI_LANGUAGE_TEXT);
    // Of the territory's other languages, only language 0 and the player's primary text language
    // are offered here; the rest are reached through the dialog.
    for (uint32_t i = 0; i < langCount; ++i)
      if (langs[i] != shown.language && (langs[i] == 0 || langs[i] == primary))
        UiCtlDistrictAddAnyItem(list, shown.territory, langs[i]);
    AddFurtherItems(ch, list);
  }
  // The remembered item may be gone after the refill. If the shown district has no item either, no
  // selection is made here.
  int32_t index = FindItem(list, remembered);
  if (index < 0)
    index = FindItem(list, DistrictWord(shown));
  if (index >= 0)
    CtlDropListSetSelection(list, (uint32_t)index);
}

// Selects a district: rebuilds the items and selects the district's.
void Select(Chooser* ch, const UiDistrict& d) {
  if (Equal(d, ch->selected))
    return;
  // Stored before Rebuild, which reads ch->selected to decide whether the district needs an extra
  // item.
  ch->selected = d;
  FrameId list = FrameGetChild(ch->frameId, CHILD_LIST);
  if (!list)
    return;
  Rebuild(ch);
  // Rebuild brings back the item that was selected before, so the new district has to be selected
  // after it.
  int32_t index = FindItem(list, DistrictWord(d));
  if (index >= 0)
    CtlDropListSetSelection(list, (uint32_t)index);
  else
    LogMsg(2, "UiCtlDistrict: no item for district %u of territory %d", d.instance, d.territory);
}

void SetShown(Chooser* ch, const UiDistrict* d) {
  if (!d)
    return;
  UiDistrict shown = *d;
  // INSTANCE_NONE is left out so that it becomes any number without a log line; other numbers too
  // large for an item word are logged.
  if (shown.instance > UI_DISTRICT_NUMBER_MAX && shown.instance != INSTANCE_NONE) {
    LogMsg(2, "UiCtlDistrict: district number %u shown as any", shown.instance);
    shown.instance = 0;
  }
  if (shown.instance == INSTANCE_NONE)
    shown.instance = 0;
  // Compared after the number is normalised, so sending the same district again does not close a
  // list the player has open.
  if (Equal(shown, ch->shown))
    return;
  ch->shown = shown;
  FrameId list = FrameGetChild(ch->frameId, CHILD_LIST);
  if (!list)
    return;
  FrameSendMessage(list, CTL_DROPLIST_MSG_CLOSE, nullptr, nullptr);
  Rebuild(ch);
  // While the list is disabled the selection is left alone, so an open dialog or confirmation
  // keeps the district the player picked.
  if (FrameIsEnabled(list))
    Select(ch, shown);
}

bool IsCurrent(const UiDistrict& d) {
  return d.mission == MissionCliGetMissionId() && d.territory == (int32_t)GcApiGetTerritory() &&
         d.language == MissionCliGetDistrictLanguage() && d.instance == MissionCliGetDistrictValue();
}

// Asks the shell to travel. The shell may destroy the window meanwhile:
// the chooser is found again by its id, null when gone.
Chooser* Travel(FrameId frameId, const UiDistrict& d) {
  // A copy on the stack, because d may refer to the chooser's own selected district, which goes
  // away if the broadcast destroys the window.
  UiDistrict district = d;
  FrameBroadcastMessage(UI_MSG_DISTRICT_TRAVEL, &district, nullptr);
  Chooser* ch = Live(frameId);
  // ch is fetched anew above; a pointer taken before the broadcast must not be used here.
  if (ch)
    SetWait(ch, WAIT_TRAVEL, true);
  return ch;
}

void OpenDialog(Chooser* ch, const UiDistrict& d, uint32_t styles) {
  if (FrameGetChild(ch->frameId, CHILD_SELECTION_DIALOG)) {
    LogMsg(2, "UiCtlDistrict: selection dialog already open");
    return;
  }
  // With style 0x1000 the dialog's OK button reads text 687.
  uint32_t dlgStyles = (styles & (UI_DISTRICT_STYLE_TRAVEL | UI_DISTRICT_STYLE_FULL_WIDTH)) ? 0x1010u : 0x10u;
  FrameId  dialog    = FrameCreate(ch->frameId, dlgStyles, CHILD_SELECTION_DIALOG, UiCtlDistrictDlgProc, 0, nullptr);
  // Returns before the wait bit is set: with no dialog there would be no answer to clear it, and
  // the list would stay disabled.
  if (!dialog || !FrameIsValid(dialog))
    return;
  SetWait(ch, WAIT_DIALOG, true);
  UiDistrict district = d;
  FrameSendMessage(dialog, UI_DISTRICT_MSG_SET, &district, nullptr);
}

void Confirm(Chooser* ch) {
  FrameId dialog = FrameCreate(ch->frameId, 0x254000, CHILD_CONFIRM, UiCtlMsgDlgProc,
                               (uintptr_t)TextEncode(TEXT_CONFIRM), nullptr);
  if (!dialog || !FrameIsValid(dialog))
    return;
  // Puts the game's dialog procedure over the message dialog before its button texts are set.
  FrameSubclass(dialog, UiCtlDlgProc, 0);
  SetWait(ch, WAIT_CONFIRM, true);
  FrameSendMessage(dialog, DLG_MSG_MSG_SET_YES_TEXT, (void*)TextEncode(TEXT_YES), nullptr);
  // The dialog is checked again because handling the first message may already have ended it.
  if (FrameIsValid(dialog))
    FrameSendMessage(dialog, DLG_MSG_MSG_SET_NO_TEXT, (void*)TextEncode(TEXT_NO), nullptr);
}

void OnItemChosen(Chooser* ch, uint32_t styles, uint32_t index) {
  FrameId list = FrameGetChild(ch->frameId, CHILD_LIST);
  // Turns away the no-selection index and an index past the end, as a notification may not match
  // the list's present items.
  if (!list || index == 0xFFFFFFFFu || index >= ItemCount(list))
    return;
  uint32_t   word = CtlDropListGetItemData(list, index);
  // Item words carry no mission, so it always comes from the shown district.
  UiDistrict d    = ch->shown;
  bool       dialog = false;
  switch (ItemKind(word)) {
    case UI_DISTRICT_ITEM_ANY:
      d = {ch->shown.mission, ItemTerritory(word), ItemLanguage(word), 0};
      break;
    case UI_DISTRICT_ITEM_DIALOG:
      // The dialog item's own territory and language are placeholders; the dialog starts from the
      // shown district with any number.
      d.instance = 0;
      dialog     = true;
      break;
    case UI_DISTRICT_ITEM_NUMBER:
      d = {ch->shown.mission, ItemTerritory(word), ItemLanguage(word), ItemNumber(word)};
      break;
    default:
      LogMsg(2, "UiCtlDistrict: item kind %u ignored", ItemKind(word));
      return;
  }
  FrameId frameId = ch->frameId;
  // Done before any dialog or report: the confirmation's yes answer travels to ch->selected, which
  // is set here.
  Select(ch, d);
  if (!IsKnown(d))
    return;
  // The three outcomes exclude each other: the dialog opens in either mode, a report goes out only
  // without the travel style, and travel is confirmed only for a district other than the current
  // one.
  if (dialog) {
    OpenDialog(ch, d, styles);
  } else if (!(styles & UI_DISTRICT_STYLE_TRAVEL)) {
    UiDistrict reported = Reported(d);
    FrameNotify(frameId, UI_DISTRICT_NOTIFY_CHOSEN, 0, &reported);
  } else if (!IsCurrent(d)) {
    Confirm(ch);
  }
}

void OnListOpened(Chooser* ch) {
  FrameId list = FrameGetChild(ch->frameId, CHILD_LIST);
  // An unknown district has no counts to ask for, so its list simply opens. An opening caused by
  // Reopen passes too, or the refill would repeat without end.
  if (!list || !IsKnown(ch->shown) || ch->reopening)
    return;
  // Closed at once so that the items are not replaced under an open list; it opens again when the
  // counts are in.
  FrameSendMessage(list, CTL_DROPLIST_MSG_CLOSE, nullptr, nullptr);
  // Anything other than fresh counts is requested again, including cached ones. The rest of the
  // work then happens in OnUiMessage.
  if (UiDistrictCountsGet(ch->shown.mission, ch->shown.territory) != UI_DISTRICT_FRESH) {
    UiDistrictCountsRequest(ch->shown.mission, ch->shown.territory);
    SetWait(ch, WAIT_COUNTS, true);
    return;
  }
  Rebuild(ch);
  Reopen(list, &ch->reopening);
}

void OnNotify(Chooser* ch, uint32_t styles, const FrameNotifyRecord* note) {
  FrameId frameId = ch->frameId;
  switch (note->childCode) {
    case CHILD_LIST:
      if (note->notifyId == CTL_DROPLIST_NOTIFY_OPENED)
        OnListOpened(ch);
      else if (note->notifyId == CTL_DROPLIST_NOTIFY_SELECTED)
        OnItemChosen(ch, styles, note->value);
      break;
    case CHILD_SELECTION_DIALOG: {
      const UiDistrict* d = static_cast<const UiDistrict*>(note->data);
      if (note->notifyId == UI_DISTRICT_DLG_NOTIFY_OK) {
        // Cleared before the report or the travel broadcast, since either may destroy the chooser
        // and leave ch dangling.
        SetWait(ch, WAIT_DIALOG, false);
        if (!d)
          break;
        UiDistrict reported = Reported(*d);
        if (styles & UI_DISTRICT_STYLE_TRAVEL)
          Travel(frameId, reported);
        else
          FrameNotify(frameId, UI_DISTRICT_NOTIFY_CHOSEN, 0, &reported);
      } else if (note->notifyId == UI_DISTRICT_DLG_NOTIFY_CANCEL) {
        SetWait(ch, WAIT_DIALOG, false);
        // Cancelling undoes the picks mirrored from the dialog by going back to the shown
        // district.
        Select(ch, ch->shown);
      } else if (note->notifyId == UI_DISTRICT_DLG_NOTIFY_SELECTION && d && IsKnown(*d)) {
        // While the dialog is open, each known choice made in it is mirrored in the list behind
        // it.
        Select(ch, *d);
      }
      break;
    }
    case CHILD_CONFIRM:
      if (note->notifyId == DLG_MSG_NOTIFY_NO) {
        SetWait(ch, WAIT_CONFIRM, false);
        Select(ch, ch->shown);
      } else if (note->notifyId == DLG_MSG_NOTIFY_YES) {
        // Done while ch is still good; Travel may destroy the chooser.
        SetWait(ch, WAIT_CONFIRM, false);
        // The shown district may have changed under the confirmation.
        if (IsKnown(ch->selected) && ch->selected.instance <= UI_DISTRICT_NUMBER_MAX)
          Travel(frameId, ch->selected);
        else
          LogMsg(2, "UiCtlDistrict: travel to district of map %u refused", ch->selected.mission);
      }
      break;
    default:
      break;
  }
}

void OnUiMessage(Chooser* ch, uint32_t msgId, const void* data) {
  const uint32_t* words = static_cast<const uint32_t*>(data);
  if (msgId == UI_MSG_DISTRICT_COUNTS) {
    // Counts are taken only while awaited and only for the shown mission and territory, so an
    // answer meant for another frame does not pop this list open.
    if (!words || !(ch->wait & WAIT_COUNTS) || words[0] != ch->shown.mission ||
        (int32_t)words[1] != ch->shown.territory)
      return;
    SetWait(ch, WAIT_COUNTS, false);
    Rebuild(ch);
    if (FrameId list = FrameGetChild(ch->frameId, CHILD_LIST))
      Reopen(list, &ch->reopening);
    return;
  }
  // A result ends the wait only when it has a payload whose first word is 0. The two other travel
  // messages need no payload.
  if (msgId == UI_MSG_TRAVEL_RESULT && (!words || words[0] != 0))
    return;
  SetWait(ch, WAIT_TRAVEL, false);
  // Whatever was picked for the journey is dropped, and the list shows the parent's district
  // again.
  Select(ch, ch->shown);
}

}  // namespace

void UiCtlDistrictAddAnyItem(FrameId list, int32_t territory, uint32_t language) {
  ASSERTMSG(list, "droplistFrameId");
  const wchar_t* text = TextEncodeF(TEXT_ITEM, TEXT_PARAM_SEG1, DistrictName(territory, language),
                                    TEXT_PARAM_SEG1 + 1, TextEncode(TEXT_ANY_NUMBER), 0);
  // Number 0 marks any number, the same word DistrictWord builds for instance 0.
  CtlDropListAddItem(list, text, Pack(UI_DISTRICT_ITEM_ANY, territory, language, 0));
}

void UiCtlDistrictAddNumberItem(FrameId list, int32_t territory, uint32_t language, uint32_t number) {
  ASSERTMSG(list, "droplistFrameId");
  // 0 is reserved for any number, and a number above the limit would lose its high bits in the
  // item word.
  if (number == 0 || number > UI_DISTRICT_NUMBER_MAX) {
    LogMsg(2, "UiCtlDistrict: district number %u refused", number);
    return;
  }
  const wchar_t* text =
      TextEncodeF(TEXT_ITEM, TEXT_PARAM_SEG1, DistrictName(territory, language), TEXT_PARAM_SEG1 + 1,
                  TextEncodeF(TEXT_NUMBER, TEXT_PARAM_NUM1, number, 0), 0);
  CtlDropListAddItem(list, text, Pack(UI_DISTRICT_ITEM_NUMBER, territory, language, number));
}

int UiCtlDistrictProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId  frameId = hdr->frameId;
  // Null until create has run and also for class messages, hence the null checks on ch in the
  // cases below.
  Chooser* ch      = UiCtlObject<Chooser>(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_CLASS_INIT:
    case FRAME_MSG_CLASS_SHUTDOWN:
      return 0;
    case FRAME_MSG_CREATE: {
      ch = UiCtlObjectCreate<Chooser>(hdr);
      if (!ch)
        return 1;
      FrameSetMouseFlags(frameId, 0, ~0u);
      FrameId list = FrameCreate(frameId, 0, CHILD_LIST, UiCtlDropListProc, 0, nullptr);
      // Creating a child can run code that destroys this frame, so its id is checked before
      // anything else touches it.
      if (!FrameIsValid(frameId))
        return 1;
      if (list && FrameIsValid(list)) {
        float height = kListHeight;
        FrameSendMessage(list, CTL_DROPLIST_MSG_SET_MAX_HEIGHT, &height, nullptr);
      }
      // The messages that end a wait: counts, and the three ways a journey is reported over.
      static const uint32_t kMessages[] = {UI_MSG_TRAVEL_DONE_A, UI_MSG_TRAVEL_RESULT, UI_MSG_DISTRICT_COUNTS,
                                           UI_MSG_TRAVEL_DONE_B};
      for (uint32_t msg : kMessages)
        FrameRegisterMessage(frameId, msg);
      return 1;
    }
    case FRAME_MSG_DESTROY:
      UiCtlObjectDestroy<Chooser>(hdr);
      return 1;
    case FRAME_MSG_ENABLE:
      if (ch)
        UpdateEnabled(ch);
      return 1;
    case FRAME_MSG_CHILD_NOTIFY:
      if (ch)
        OnNotify(ch, hdr->styles, static_cast<const FrameNotifyRecord*>(data));
      return 1;
    case FRAME_MSG_ARRANGE: {
      const FrameArrangeRecord* arrange = static_cast<const FrameArrangeRecord*>(data);
      if (FrameId list = FrameGetChild(frameId, CHILD_LIST)) {
        MathRect margins = {0, 0, arrange->clientWidth, arrange->clientHeight};
        FrameMarginsPlace(list, LEFT | FILL_V | ((hdr->styles & UI_DISTRICT_STYLE_FULL_WIDTH) ? FILL_H : 0u),
                          &margins, nullptr);
      }
      return 1;
    }
    case FRAME_MSG_MEASURE: {
      FrameMeasureRecord* measure = static_cast<FrameMeasureRecord*>(data);
      if (FrameId list = FrameGetChild(frameId, CHILD_LIST)) {
        FramePoint size;
        FrameMeasure(&size, list, FramePoint{measure->availWidth, measure->availHeight});
        // With the full-width style the chooser claims all the width on offer, which the arrange
        // case then fills with the list; otherwise it is as wide as the list.
        measure->size[0] = (hdr->styles & UI_DISTRICT_STYLE_FULL_WIDTH) ? measure->availWidth : size.x;
        measure->size[1] = size.y;
      }
      return 1;
    }
    case UI_DISTRICT_MSG_SET:
      if (ch)
        SetShown(ch, static_cast<const UiDistrict*>(data));
      return 1;
    case MSG_GET_CHOOSER:
      if (data)
        *static_cast<Chooser**>(data) = ch;
      return 1;
    case UI_MSG_DISTRICT_COUNTS:
    case UI_MSG_TRAVEL_DONE_A:
    case UI_MSG_TRAVEL_DONE_B:
    case UI_MSG_TRAVEL_RESULT:
      if (ch)
        OnUiMessage(ch, hdr->msgId, data);
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}

// ---------------------------------------------------------------------------
// The selection dialog

namespace {

// State of the dialog. The choice itself is not stored: Reading takes it from the three lists each
// time. The lists depend on one another from regions to languages to numbers, so they must be
// filled in that order.
struct SelectionDialog {
  FrameId  frameId = 0;
  // These widths only grow, so the columns do not jump about when a list is refilled with shorter
  // items.
  float    widths[3] = {0, 0, 0};  // numbers, languages, regions
  // MISSIONS means no usable district was set; the region and number lists then stay empty and no
  // choice is complete.
  uint32_t mission = MISSIONS;
  // True from a request for counts until the matching answer; the lists and OK are disabled
  // meanwhile.
  bool     waiting = false;
  bool     reopening = false;
  bool     loggedRegion = false;
};

// The selected item's data word, or none.
uint32_t Selected(FrameId list, uint32_t none) {
  int32_t index = list ? CtlDropListGetSelection(list) : -1;
  return index >= 0 ? CtlDropListGetItemData(list, (uint32_t)index) : none;
}

// Selects the first match and leaves the selection as it is when there is none, so callers test
// HasData first.
void SelectData(FrameId list, uint32_t data) {
  for (uint32_t i = 0, n = ItemCount(list); i < n; ++i)
    if (CtlDropListGetItemData(list, i) == data) {
      CtlDropListSetSelection(list, i);
      return;
    }
}

bool HasData(FrameId list, uint32_t data) {
  for (uint32_t i = 0, n = ItemCount(list); i < n; ++i)
    if (CtlDropListGetItemData(list, i) == data)
      return true;
  return false;
}

int32_t TerritoryOf(uint32_t region, uint32_t language) {
  switch (region) {
    case 0: return 0;
    case 1: return 6;
    case 2: return 5;
    // Region 3 covers three territories, told apart by language: 6 gives territory 3. Any other
    // language than 1, 6 or 8 leaves the territory unknown.
    case 3: return language == 1 ? 1 : language == 6 ? 3 : language == 8 ? 4 : UI_CTL_TERRITORIES;
    case 4: return 2;
    case 5: return UI_CTL_TERRITORY_INTERNATIONAL;
    default: return UI_CTL_TERRITORIES;
  }
}

// The dialog's current choice; parts it cannot tell are "none".
UiDistrict Reading(const SelectionDialog* dlg) {
  FrameId    f        = dlg->frameId;
  uint32_t   region   = Selected(FrameGetChild(f, DLG_REGIONS), UI_DISTRICT_REGIONS);
  uint32_t   language = Selected(FrameGetChild(f, DLG_LANGUAGES), UI_CTL_DISTRICT_LANGUAGES);
  uint32_t   number   = Selected(FrameGetChild(f, DLG_NUMBERS), INSTANCE_NONE);
  int32_t    territory = TerritoryOf(region, language);
  UiDistrict d = {dlg->mission, territory, UI_CTL_DISTRICT_LANGUAGES, number};
  if (territory != UI_CTL_TERRITORIES && language < UI_CTL_DISTRICT_LANGUAGES)
    d.language = GameLibLanguageForTerritory((uint32_t)territory, language);
  // The international choice keeps the listed language exactly, in place of the library's answer.
  if (region == 5 && language < UI_CTL_DISTRICT_LANGUAGES)
    d.language = language;
  return d;
}

bool IsComplete(const UiDistrict& d) {
  // Instance 0 is complete, since any number is a valid choice; only INSTANCE_NONE means nothing
  // is selected.
  return d.mission < MISSIONS && d.territory != UI_CTL_TERRITORIES && d.language != UI_CTL_DISTRICT_LANGUAGES &&
         d.instance != INSTANCE_NONE;
}

// Lists are enabled with at least two items while no count is awaited; OK
// only with a complete choice.
void UpdateDialogEnabled(SelectionDialog* dlg) {
  for (int32_t code : {DLG_NUMBERS, DLG_LANGUAGES, DLG_REGIONS})
    if (FrameId list = FrameGetChild(dlg->frameId, code))
      FrameEnable(list, !dlg->waiting && ItemCount(list) >= 2);
  if (FrameId ok = FrameGetChild(dlg->frameId, DLG_OK))
    FrameEnable(ok, !dlg->waiting && IsComplete(Reading(dlg)));
}

void FillRegions(SelectionDialog* dlg) {
  FrameId list = FrameGetChild(dlg->frameId, DLG_REGIONS);
  if (!list)
    return;
  // Taken before the clear so that the same region can be chosen again afterwards.
  uint32_t previous = Selected(list, UI_DISTRICT_REGIONS);
  // Marked by region, so territories that share one, such as 1, 3 and 4, give a single item.
  bool     present[UI_DISTRICT_REGIONS] = {};
  if (dlg->mission < MISSIONS) {
    for (int32_t t = UI_CTL_TERRITORIES - 1; t >= 0; --t)
      if (CanPlay(t))
        present[RegionOf(t)] = true;
    if (CanPlay(UI_CTL_TERRITORY_INTERNATIONAL))
      present[5] = true;
  }
  FrameSendMessage(list, CTL_DROPLIST_MSG_CLEAR, nullptr, nullptr);
  // The order in which regions are listed. Each region from 0 to 5 must appear once, or it could
  // not be picked.
  static const uint32_t kOrder[] = {0, 4, 3, 1, 2, 5};
  for (uint32_t region : kOrder)
    if (present[region])
      CtlDropListAddItem(list, TextEncode(RegionText(region)), region);
  if (HasData(list, previous)) {
    SelectData(list, previous);
    return;
  }
  // Without an earlier choice the player's current region is used. If that is not listed nothing
  // is selected, so Reading finds no territory and OK stays disabled.
  uint32_t current = RegionOf((int32_t)GcApiGetTerritory());
  if (HasData(list, current))
    SelectData(list, current);
  else
    LogOnce(&dlg->loggedRegion, "UiCtlDistrictDlg: no region %u of territory %d among %u", current,
            (int32_t)GcApiGetTerritory(), ItemCount(list));
}

void FillLanguages(SelectionDialog* dlg) {
  FrameId list = FrameGetChild(dlg->frameId, DLG_LANGUAGES);
  if (!list)
    return;
  uint32_t previous = Selected(list, UI_CTL_DISTRICT_LANGUAGES);
  uint32_t region   = Selected(FrameGetChild(dlg->frameId, DLG_REGIONS), UI_DISTRICT_REGIONS);
  FrameSendMessage(list, CTL_DROPLIST_MSG_CLEAR, nullptr, nullptr);
  if (region == 5) {
    uint32_t        count = 0;
    const uint32_t* langs = TerritoryLanguages(UI_CTL_TERRITORY_INTERNATIONAL, &count);
    // One item stands for the international district. Its data is the first language the library
    // gives, which Reading later returns as the district's language.
    if (count)
      CtlDropListAddItem(list, TextEncode(TEXT_INTERNATIONAL_LANGUAGE), langs[0]);
  } else if (region < UI_DISTRICT_REGIONS) {
    // Collecting into flags removes duplicates between territories of one region and lists the
    // languages in ascending order.
    bool used[UI_CTL_DISTRICT_LANGUAGES] = {};
    for (int32_t t = 0; t < UI_CTL_TERRITORIES; ++t) {
      if (RegionOf(t) != region || !CanPlay(t))
        continue;
      uint32_t fixed = FixedLanguage(t);
      if (fixed < UI_CTL_DISTRICT_LANGUAGES) {
        // A territory with a fixed language adds just that one. With territories 1, 3 and 4 all
        // playable, region 3 lists languages 1, 6 and 8.
        used[fixed] = true;
        continue;
      }
      uint32_t        count = 0;
      const uint32_t* langs = TerritoryLanguages(t, &count);
      for (uint32_t i = 0; i < count; ++i)
        if (langs[i] < UI_CTL_DISTRICT_LANGUAGES)
          used[langs[i]] = true;
    }
    for (uint32_t l = 0; l < UI_CTL_DISTRICT_LANGUAGES; ++l)
      if (used[l])
        CtlDropListAddItem(list, TextEncode(LangGetNameText(l)), l);
  }
  if (HasData(list, previous))
    SelectData(list, previous);
  else if (ItemCount(list))
    CtlDropListSetSelection(list, 0);
}

void FillNumbers(SelectionDialog* dlg, uint32_t number) {
  FrameId list = FrameGetChild(dlg->frameId, DLG_NUMBERS);
  if (!list)
    return;
  uint32_t   previous = Selected(list, INSTANCE_NONE);
  // Reads the region and language lists, so both must be filled and selected before this function
  // runs.
  UiDistrict d        = Reading(dlg);
  FrameSendMessage(list, CTL_DROPLIST_MSG_CLEAR, nullptr, nullptr);
  if (d.territory != UI_CTL_TERRITORIES && d.language != UI_CTL_DISTRICT_LANGUAGES && d.mission < MISSIONS) {
    // Data words in the dialog's lists are plain values, here the number itself, and are not
    // packed as in the chooser's list.
    CtlDropListAddItem(list, TextEncode(TEXT_ANY_NUMBER), 0);
    uint32_t count = NumberCount(d.mission, d.territory, d.language);
    for (uint32_t n = 1; n <= count; ++n)
      CtlDropListAddItem(list, TextEncodeF(TEXT_NUMBER, TEXT_PARAM_NUM1, n, 0), n);
    // Keeps a requested number that lies beyond the known count, as the chooser does for its shown
    // district.
    if (number > count && number <= UI_DISTRICT_NUMBER_MAX)
      CtlDropListAddItem(list, TextEncodeF(TEXT_NUMBER, TEXT_PARAM_NUM1, number, 0), number);
  }
  // An earlier selection wins over the requested number. A caller that wants number to win must
  // clear the list first, as SetDialogDistrict does.
  if (HasData(list, previous))
    SelectData(list, previous);
  else if (HasData(list, number))
    SelectData(list, number);
  else if (ItemCount(list))
    CtlDropListSetSelection(list, 0);
}

void ShowLanguages(SelectionDialog* dlg) {
  uint32_t region = Selected(FrameGetChild(dlg->frameId, DLG_REGIONS), UI_DISTRICT_REGIONS);
  if (FrameId list = FrameGetChild(dlg->frameId, DLG_LANGUAGES))
    FrameShow(list, region != 5);
}

void SetDialogDistrict(SelectionDialog* dlg, const UiDistrict* d) {
  if (!d)
    return;
  // A district with any unknown part is refused whole, and the lists are then refilled without a
  // mission.
  dlg->mission = d->mission < MISSIONS && TerritoryIsKnown(d->territory) && d->language < UI_CTL_DISTRICT_LANGUAGES
                     ? d->mission
                     : MISSIONS;
  if (dlg->mission == MISSIONS)
    LogMsg(2, "UiCtlDistrictDlg: district of map %u, territory %d, language %u refused", d->mission,
           d->territory, d->language);
  FrameId regions = FrameGetChild(dlg->frameId, DLG_REGIONS);
  // Each list is cleared before it is filled, so that a choice left from the previous district is
  // not restored over the new one.
  if (regions)
    FrameSendMessage(regions, CTL_DROPLIST_MSG_CLEAR, nullptr, nullptr);
  FillRegions(dlg);
  // Replaces the fallback FillRegions has chosen, the player's current region, with the region of
  // the given district when it is listed.
  if (regions && dlg->mission < MISSIONS && HasData(regions, RegionOf(d->territory)))
    SelectData(regions, RegionOf(d->territory));
  FrameId languages = FrameGetChild(dlg->frameId, DLG_LANGUAGES);
  if (languages)
    FrameSendMessage(languages, CTL_DROPLIST_MSG_CLEAR, nullptr, nullptr);
  FillLanguages(dlg);
  uint32_t fixed = FixedLanguage(d->territory);
  // The language list holds the fixed language for such territories, so the district's own value
  // might not be found there.
  uint32_t lang  = fixed < UI_CTL_DISTRICT_LANGUAGES ? fixed : d->language;
  if (languages && HasData(languages, lang))
    SelectData(languages, lang);
  if (FrameId numbers = FrameGetChild(dlg->frameId, DLG_NUMBERS))
    FrameSendMessage(numbers, CTL_DROPLIST_MSG_CLEAR, nullptr, nullptr);
  // Comes after region and language are selected, since the count depends on both.
  FillNumbers(dlg, d->instance);
  ShowLanguages(dlg);
  UpdateDialogEnabled(dlg);
}

// Notifies the parent; false when that destroyed the dialog.
bool NotifyParent(SelectionDialog* dlg, uint32_t notifyId, const UiDistrict* d) {
  // The id is kept because the parent may destroy the dialog, and dlg with it, while handling the
  // notification.
  FrameId    frameId = dlg->frameId;
  UiDistrict copy    = d ? *d : UiDistrict{MISSIONS, UI_CTL_TERRITORIES, UI_CTL_DISTRICT_LANGUAGES, INSTANCE_NONE};
  FrameNotify(frameId, notifyId, 0, d ? &copy : nullptr);
  return FrameIsValid(frameId) && !FrameIsDestroying(frameId);
}

void Close(SelectionDialog* dlg, uint32_t notifyId, const UiDistrict* d) {
  FrameId frameId = dlg->frameId;
  // Destroys the dialog only if the parent has not already done so.
  if (NotifyParent(dlg, notifyId, d))
    FrameDestroy(frameId);
}

void OnDialogNotify(SelectionDialog* dlg, const FrameNotifyRecord* note) {
  switch (note->childCode) {
    case DLG_OK:
      if (note->notifyId == CTL_BTN_NOTIFY_CLICK) {
        UiDistrict d = Reading(dlg);
        // Tested again here, so a click that arrives in spite of the disabled button is logged and
        // not reported.
        if (!IsComplete(d) || dlg->waiting) {
          LogMsg(2, "UiCtlDistrictDlg: incomplete choice not reported");
          return;
        }
        // dlg is gone after this call, so the case must return without touching it.
        Close(dlg, UI_DISTRICT_DLG_NOTIFY_OK, &d);
      }
      return;
    case DLG_CANCEL:
      if (note->notifyId == CTL_BTN_NOTIFY_CLICK)
        Close(dlg, UI_DISTRICT_DLG_NOTIFY_CANCEL, nullptr);
      return;
    case DLG_REGIONS:
      if (note->notifyId != CTL_DROPLIST_NOTIFY_SELECTED)
        return;
      FillLanguages(dlg);
      // A new region changes the languages and then the numbers, hence the fixed order; 0 asks for
      // any number if the earlier one is no longer listed.
      FillNumbers(dlg, 0);
      ShowLanguages(dlg);
      break;
    case DLG_LANGUAGES:
      if (note->notifyId != CTL_DROPLIST_NOTIFY_SELECTED)
        return;
      FillNumbers(dlg, 0);
      break;
    case DLG_NUMBERS:
      if (note->notifyId == CTL_DROPLIST_NOTIFY_OPENED) {
        FrameId    list = FrameGetChild(dlg->frameId, DLG_NUMBERS);
        UiDistrict d    = Reading(dlg);
        // Ignores an opening while counts are awaited, one made by Reopen, and one without a
        // territory or mission to ask about.
        if (dlg->waiting || dlg->reopening || !list || d.territory == UI_CTL_TERRITORIES || d.mission >= MISSIONS)
          return;
        FrameSendMessage(list, CTL_DROPLIST_MSG_CLOSE, nullptr, nullptr);
        if (UiDistrictCountsGet(d.mission, d.territory) != UI_DISTRICT_FRESH) {
          UiDistrictCountsRequest(d.mission, d.territory);
          // The list stays closed until OnDialogCounts receives the answer and opens it again.
          dlg->waiting = true;
          UpdateDialogEnabled(dlg);
          return;
        }
        FillNumbers(dlg, 0);
        UpdateDialogEnabled(dlg);
        Reopen(list, &dlg->reopening);
        // Opening is not a choice, so the parent is not notified.
        return;
      }
      if (note->notifyId != CTL_DROPLIST_NOTIFY_SELECTED)
        return;
      break;
    default:
      return;
  }
  // Done before the notification, after which dlg may no longer exist.
  UpdateDialogEnabled(dlg);
  UiDistrict d = Reading(dlg);
  NotifyParent(dlg, UI_DISTRICT_DLG_NOTIFY_SELECTION, &d);
}

void OnDialogCounts(SelectionDialog* dlg, const uint32_t* words) {
  UiDistrict d = Reading(dlg);
  // The answer must be awaited and match the mission and territory now chosen in the dialog;
  // others are ignored.
  if (!words || !dlg->waiting || words[0] != d.mission || (int32_t)words[1] != d.territory)
    return;
  dlg->waiting = false;
  FillNumbers(dlg, 0);
  UpdateDialogEnabled(dlg);
  if (FrameId list = FrameGetChild(dlg->frameId, DLG_NUMBERS))
    Reopen(list, &dlg->reopening);
}

// A missing or hidden child measures 0 by 0 and so takes no room in the layout.
FramePoint MeasureChild(FrameId frameId, int32_t code) {
  FramePoint size = {0, 0};
  if (FrameId child = FrameGetChild(frameId, code))
    if (FrameIsShown(child))
      FrameMeasureUnbounded(&size, child);
  return size;
}

// Buttons sit along the bottom from the right. In a width of 300 with two buttons of 100, Cancel
// starts at 200 and OK at 100, both as tall as the taller one.
void ArrangeDialog(SelectionDialog* dlg, float width, float height) {
  FrameId    f      = dlg->frameId;
  FramePoint ok     = MeasureChild(f, DLG_OK);
  FramePoint cancel = MeasureChild(f, DLG_CANCEL);
  float      btnH   = ok.y > cancel.y ? ok.y : cancel.y;
  if (FrameId c = FrameGetChild(f, DLG_CANCEL))
    FrameSetRect(c, FramePoint{width - cancel.x, 0}, FramePoint{cancel.x, btnH}, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
  if (FrameId o = FrameGetChild(f, DLG_OK))
    FrameSetRect(o, FramePoint{width - cancel.x - ok.x, 0}, FramePoint{ok.x, btnH},
                 FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
  float listH = height - btnH;
  float right = width;
  // Numbers take the right edge and languages the place to their left; regions get what remains.
  // With a width of 400 and columns of 120 and 100, they start at 280 and 180, and regions span 0
  // to 180.
  for (int32_t code : {DLG_NUMBERS, DLG_LANGUAGES}) {
    FrameId list = FrameGetChild(f, code);
    if (!list || !FrameIsShown(list))
      continue;
    FramePoint size = MeasureChild(f, code);
    float&     widest = dlg->widths[code - DLG_NUMBERS];
    if (size.x > widest)
      widest = size.x;
    right -= widest;
    FrameSetRect(list, FramePoint{right, btnH}, FramePoint{widest, listH}, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
  }
  // Clamped at 0, so a dialog narrower than its columns does not give the region list a negative
  // width.
  if (FrameId regions = FrameGetChild(f, DLG_REGIONS))
    FrameSetRect(regions, FramePoint{0, btnH}, FramePoint{right > 0 ? right : 0, listH},
                 FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
}

void MeasureDialog(SelectionDialog* dlg, float* size) {
  FrameId    f      = dlg->frameId;
  FramePoint ok     = MeasureChild(f, DLG_OK);
  FramePoint cancel = MeasureChild(f, DLG_CANCEL);
  float      lists = 0, listH = 0;
  for (int32_t code : {DLG_NUMBERS, DLG_LANGUAGES, DLG_REGIONS}) {
    FramePoint s = MeasureChild(f, code);
    float&     widest = dlg->widths[code - DLG_NUMBERS];
    if (s.x > widest)
      widest = s.x;
    // A hidden list adds nothing to the total, though its widest width is remembered for when it
    // is shown again.
    if (FrameId list = FrameGetChild(f, code); list && FrameIsShown(list))
      lists += widest;
    if (s.y > listH)
      listH = s.y;
  }
  float buttons = ok.x + cancel.x;
  // The wider of the two rows decides: buttons of 200 and columns of 120, 100 and 90 give 310. The
  // height is the tallest list plus the taller button.
  size[0] = buttons > lists ? buttons : lists;
  size[1] = listH + (ok.y > cancel.y ? ok.y : cancel.y);
}

}  // namespace

int UiCtlDistrictDlgProc(const FrameMsgHdr* hdr, void* data, void* result) {
  FrameId          frameId = hdr->frameId;
  SelectionDialog* dlg     = UiCtlObject<SelectionDialog>(hdr);
  switch (hdr->msgId) {
    case FRAME_MSG_QUERY_BASE: {
      FrameBaseQuery* query = static_cast<FrameBaseQuery*>(data);
      *query->baseProc      = UiCtlDlgProc;
      *query->baseFlags     = 0;
      *query->styles |= 0x20;
      return 1;
    }
    case FRAME_MSG_CLASS_INIT:
    case FRAME_MSG_CLASS_SHUTDOWN:
      return 0;
    case FRAME_MSG_CREATE: {
      dlg = UiCtlObjectCreate<SelectionDialog>(hdr);
      if (!dlg)
        return 1;
      uint32_t okText = (hdr->styles & UI_DISTRICT_STYLE_FULL_WIDTH) ? TEXT_OK_ALT : TEXT_OK;
      struct {
        int32_t  code;
        uint32_t styles, text;
      } const buttons[] = {{DLG_OK, 0x24300, okText}, {DLG_CANCEL, 0x22300, TEXT_CANCEL}};
      for (const auto& b : buttons) {
        FrameId btn = FrameCreate(frameId, b.styles, b.code, UiCtlBtnProc, (uintptr_t)TextEncode(b.text), nullptr);
        // As in the chooser, each child created may bring about the end of this frame, so its id
        // is checked before going on.
        if (!FrameIsValid(frameId))
          return 1;
        if (btn && FrameIsValid(btn))
          FrameSetClassFlags(btn, UiCtlBtnProc, UI_BTN_MIN_WIDTH_100, 0);
      }
      for (int32_t code : {DLG_NUMBERS, DLG_LANGUAGES, DLG_REGIONS}) {
        FrameId list = FrameCreate(frameId, 0, code, UiCtlDropListProc, 0, nullptr);
        if (!FrameIsValid(frameId))
          return 1;
        // Only the number list is given a height limit; it can reach 4096 items, any number and 1
        // to 4095.
        if (code == DLG_NUMBERS && list && FrameIsValid(list)) {
          float height = kListHeight;
          FrameSendMessage(list, CTL_DROPLIST_MSG_SET_MAX_HEIGHT, &height, nullptr);
        }
      }
      FrameRegisterMessage(frameId, UI_MSG_DISTRICT_COUNTS);
      // The lists are still empty, so this disables them and OK until UI_DISTRICT_MSG_SET supplies
      // a district.
      UpdateDialogEnabled(dlg);
      return 1;
    }
    case FRAME_MSG_DESTROY:
      UiCtlObjectDestroy<SelectionDialog>(hdr);
      return 1;
    case FRAME_MSG_CHILD_NOTIFY:
      if (dlg)
        OnDialogNotify(dlg, static_cast<const FrameNotifyRecord*>(data));
      return 1;
    case FRAME_MSG_ARRANGE:
      if (dlg) {
        const FrameArrangeRecord* arrange = static_cast<const FrameArrangeRecord*>(data);
        ArrangeDialog(dlg, arrange->clientWidth, arrange->clientHeight);
      }
      return 1;
    case FRAME_MSG_MEASURE:
      if (dlg)
        MeasureDialog(dlg, static_cast<FrameMeasureRecord*>(data)->size);
      return 1;
    case UI_DISTRICT_MSG_SET:
      if (dlg)
        SetDialogDistrict(dlg, static_cast<const UiDistrict*>(data));
      return 1;
    case UI_MSG_DISTRICT_COUNTS:
      if (dlg)
        OnDialogCounts(dlg, static_cast<const uint32_t*>(data));
      return 1;
    default:
      break;
  }
  return FrameCallNextProc(hdr, data, result);
}
