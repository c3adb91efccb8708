#pragma once
// The rules of the party search window, its lists and entries, the battle
// guide and the minion roster that need no frame or client (library
// ov_gmpartyrules): button masks, titles, entry texts, the filter and
// order of advertisements, the categories' counts, the hero list's order,
// battle sort codes, captions and texts, and the minion groups. The server
// orders and fills its messages as it likes: what they name but the lists
// do not hold is skipped and logged.

#include <cstdint>

#include "base/rtl/array.h"
#include "ov/ui/game/party/ptutil.h"

enum : uint32_t {
  // The search window's lists (tab pages).
  PT_SEARCH_LIST_PARTIES  = 0,
  PT_SEARCH_LIST_HEROES   = 1,
  PT_SEARCH_LIST_HENCHMEN = 2,
  PT_SEARCH_LISTS         = 3,

  // The search window's buttons (child codes).
  PT_SEARCH_BTN_ACCEPT    = 0,
  PT_SEARCH_BTN_HERO_ADD  = 1,
  PT_SEARCH_BTN_HENCH_ADD = 2,
  PT_SEARCH_BTN_DECLINE   = 3,
  PT_SEARCH_BTN_CLOSE     = 4,
  PT_SEARCH_BTN_MERGE     = 5,
  PT_SEARCH_BTN_REMOVE    = 6,
  PT_SEARCH_BTN_WITHDRAW  = 7,
  PT_SEARCH_BTN_WHISPER   = 8,
  PT_SEARCH_BTN_VOTE      = 9,
  PT_SEARCH_BUTTONS       = 10,

  PT_SEARCH_DESC_CHARS   = 32,
  PT_SEARCH_LEADER_CHARS = 20,
  PT_SEARCH_NO_CATEGORY  = 5,

  // Request marks of an advertisement.
  PT_SEARCH_MARK_FROM = 1,  // that party asked the own one
  PT_SEARCH_MARK_TO   = 2,  // the own party asked it

  PT_SEARCH_FLAG_ALL_DISTRICTS = 43,  // flag preference: list every district language
  PT_SEARCH_TEXT_UNKNOWN       = 3,

  // Battle guide.
  PT_BATTLE_KIND_GUILD_HALL = 4,
  PT_BATTLE_KIND_ARENA      = 15,
  PT_BATTLE_TYPE_NONE       = 11,  // the remembered type when nothing was selected
  PT_BATTLE_ICONS           = 4,

  // Minion roster.
  PT_MINION_FLAG_FIRST  = 0x100,
  PT_MINION_FLAG_SECOND = 0x4000,
  PT_MINION_FLAG_LISTED = 0x400,
  PT_MINION_STYLE_FILTERED = 0x1000,
  PT_MINION_GROUPS      = 2,
  PT_MINION_GROUP_NONE  = 2,
};

// ---- search window buttons ----
// Masks of nine bits: bit 0 button 1, 1 button 2, 2 button 0, 3 button 3,
// 4 button 5, 5 button 6, 6 button 7, 7 button 8, 8 button 9.
struct PtSearchMasks {
  uint32_t shown, disabled;
};
// The bit of a button (-1 for the close button and codes past the end).
int32_t PtSearchButtonBit(uint32_t button);
bool    PtSearchButtonShown(const PtSearchMasks& m, uint32_t button);
bool    PtSearchButtonEnabled(const PtSearchMasks& m, uint32_t button);

// The parties list with the selected advertisement as the party client
// holds it (exists false: none selected, or the server removed it, which
// counts as no selection).
struct PtSearchPartyState {
  bool     exists, own, leader;
  bool     to, from;       // request bits
  bool     sameDistrict;   // the entry's district value is the current one
  uint32_t limit;          // the mission's party size limit
  uint32_t ownSize;        // own party without henchmen
  uint32_t entrySize;      // the entry's party size
};
PtSearchMasks PtSearchPartyMasksOf(const PtSearchPartyState& s);
// Heroes: a selected hero (heroKnown: the player's hero data has it).
PtSearchMasks PtSearchHeroMasksOf(bool selected, bool heroKnown, bool inParty);
// Henchmen: the selected agent (0 none) and whether it is already one of
// the party's henchmen.
PtSearchMasks PtSearchHenchmanMasksOf(bool leader, uint32_t agent, bool isHenchman);
// The button a double click presses: merge, else accept (parties), add,
// else remove (heroes, henchmen); only an enabled one, else -1.
int32_t PtSearchDoubleClickOf(uint32_t list, const PtSearchMasks& m);

// ---- search window title and advertising row ----
enum : uint32_t {
  PT_SEARCH_TITLE_PLAIN       = 0,  // the text alone
  PT_SEARCH_TITLE_LEADER      = 1,  // {the leader's name}
  PT_SEARCH_TITLE_LEADER_DESC = 2,  // {the leader's name, the description}
};
struct PtSearchTitle {
  uint32_t text, params;
};
PtSearchTitle PtSearchTitleOf(uint32_t list, bool leader, bool advertises, bool descriptionEmpty);
// Children 11 and 12 (the advertising row): not for kind 4, a size limit
// of 1 or word 9 equal to 1, and only for the leader.
bool PtSearchPartiesPossibleOf(uint32_t missionKind, uint32_t sizeLimit, uint32_t word9);
bool PtSearchAdvertiseRowOf(uint32_t missionKind, uint32_t sizeLimit, uint32_t word9, bool leader);
// The first enabled page from the remembered one (0, 1, 2 wrapping once);
// PT_SEARCH_LISTS when none.
uint32_t PtSearchFirstPageOf(uint32_t remembered, const bool enabled[PT_SEARCH_LISTS]);
// Advertising: what the description and type typed ask of the client.
enum : uint32_t { PT_ADVERTISE_NONE = 0, PT_ADVERTISE_SET_TYPE = 1, PT_ADVERTISE_SEND = 2 };
uint32_t PtSearchAdvertiseOf(bool ownAdvertises, const wchar_t* ownDescription, uint32_t ownType,
                             const wchar_t* description, uint32_t type);
// Copies a name of the server's fixed field (not terminated) into out,
// terminated: at most PT_SEARCH_LEADER_CHARS units.
void PtSearchBoundName(const wchar_t* field, uint32_t fieldChars, wchar_t out[PT_SEARCH_LEADER_CHARS + 1]);

// ---- party entries ----
// Member count text by row (fits, exactly full, too many) and column (no
// second count, tip, list).
uint32_t PtSearchCountTextOf(bool own, uint32_t ownSize, uint32_t limit, uint32_t members, uint32_t second, bool tip);
// District line: same district texts 57762 / 52270, others 57761 / 52269.
bool     PtSearchSameDistrictOf(bool own, uint32_t district, uint32_t language, uint32_t curDistrict,
                                uint32_t curLanguage);
uint32_t PtSearchDistrictTextOf(bool sameDistrict, uint32_t territory);
// Description: the outer text (8 the plain one) and the inner one.
uint32_t PtSearchDescriptionOuterOf(bool own, uint32_t modeWord, uint32_t missionMode);
uint32_t PtSearchDescriptionInnerOf(bool tip);
bool     PtSearchDescriptionShownOf(bool hasDescription, uint32_t modeWord);
// Mark icon (-1 hidden) and the tip's marks line (0 hidden).
int32_t  PtSearchMarkImageOf(uint32_t marks);
uint32_t PtSearchMarksTextOf(uint32_t marks);
// The filter: hidden in territory 2 without request marks, preference 43
// clear and another district language.
bool     PtSearchHiddenOf(bool territory2, uint32_t marks, bool allDistricts, uint32_t language, uint32_t curLanguage);
// The order: whether a sorts after b (both marks, to, from, none; then the
// order value, smaller first).
bool     PtSearchSortsAfter(uint32_t marksA, uint32_t orderA, uint32_t marksB, uint32_t orderB);
// The flag preference of a category type (0 for an unknown type).
uint32_t PtSearchCategoryPrefOf(uint32_t type);
// Header: 57885 {name, shown, total} when some are hidden, else 57884.
uint32_t PtSearchHeaderTextOf(uint32_t shown, uint32_t total);

// The tool tip's anchor and tip flags of an entry by its centre: (3, 12)
// right of the screen's middle, else (5, 10).
void     PtSearchTipSideOf(float centreX, float screenWidth, uint32_t* anchor, uint32_t* tip);

// ---- categories of the parties list ----
struct PtSearchItem {
  uint32_t id, marks, order, language;
  bool     hidden;
};
struct PtSearchCategory {
  uint32_t             type;
  uint32_t             chosen;  // the own advertisement's id, 0 none
  CArray<PtSearchItem> items;   // in list order
  uint32_t             countTotal, countShown;
};
// What the filter compares.
struct PtSearchFilter {
  bool     territory2, allDistricts;
  uint32_t curLanguage;
};
void    PtSearchCategoryInit(PtSearchCategory* c, uint32_t type);
int32_t PtSearchCategoryFind(const PtSearchCategory& c, uint32_t id);
// Adds an entry in order; false (logged) for one already held.
bool    PtSearchCategoryAdd(PtSearchCategory* c, const PtSearchItem& item, const PtSearchFilter& f);
// Removes an entry; false when it is not held.
bool    PtSearchCategoryRemove(PtSearchCategory* c, uint32_t id);
// Changes an entry's marks (cleared by the mask, then set), re-sorts and
// re-filters it; false (logged) when it is not held.
bool    PtSearchCategoryMark(PtSearchCategory* c, uint32_t id, uint32_t set, uint32_t clearMask,
                             const PtSearchFilter& f);
void    PtSearchCategoryRefilter(PtSearchCategory* c, const PtSearchFilter& f);
// Chooses the own advertisement: every mark cleared.
void    PtSearchCategoryChoose(PtSearchCategory* c, uint32_t id, const PtSearchFilter& f);
// The first shown entry, 0 none.
uint32_t PtSearchCategoryFirstShown(const PtSearchCategory& c);

// The parties list: five categories by type and the selection.
struct PtSearchParties {
  PtSearchCategory cat[5];
  uint32_t         selectedParty, selectedCategory;
};
void PtSearchPartiesInit(PtSearchParties* p);
// Category of a type; PT_SEARCH_NO_CATEGORY (logged) for a type of 5 and more.
uint32_t PtSearchCategoryOfType(uint32_t type);
// The category holding an id, PT_SEARCH_NO_CATEGORY when none.
uint32_t PtSearchPartiesFind(const PtSearchParties& p, uint32_t id);
// An advertisement added (its type's category); false when skipped.
bool     PtSearchPartiesAdd(PtSearchParties* p, uint32_t type, const PtSearchItem& item, const PtSearchFilter& f);
// Removed: the selection of it is cleared; the category that held it or
// PT_SEARCH_NO_CATEGORY.
uint32_t PtSearchPartiesRemove(PtSearchParties* p, uint32_t id);
// Changed: typeChanged (own advertisement) or not held in the type's
// category moves it there with its marks kept.
void     PtSearchPartiesChange(PtSearchParties* p, uint32_t type, const PtSearchItem& item, bool typeChanged,
                               const PtSearchFilter& f);
// Request bits of an entry; false (logged) when it is listed nowhere.
bool     PtSearchPartiesMark(PtSearchParties* p, uint32_t id, uint32_t set, uint32_t clearMask,
                             const PtSearchFilter& f);
// A selection reported by a category: the previous category loses it.
// Returns the category to clear (PT_SEARCH_NO_CATEGORY none).
uint32_t PtSearchPartiesSelect(PtSearchParties* p, uint32_t category, uint32_t id);
// The initial selection: the first category with a shown entry.
void     PtSearchPartiesSelectFirst(PtSearchParties* p);

// ---- hero list ----
struct PtSearchPoolHero {
  uint32_t heroId, primary;
};
// Pool heroes by primary profession 1 to 10 (others left out); count written.
uint32_t PtSearchHeroOrderOf(const PtSearchPoolHero* pool, uint32_t count, uint32_t* out, uint32_t max);

// ---- battle guide ----
bool     PtBattleListedOf(uint32_t type);  // types 8 and 9 never
uint32_t PtBattleSortCodeOf(uint32_t type);
struct PtBattleEnter {
  uint32_t caption;
  bool     enabled;
};
// tournamentKnown: the mission client holds the battle's tournament.
PtBattleEnter PtBattleEnterOf(bool selected, uint32_t type, bool nameTyped, bool tournamentKnown, uint32_t ticketType);
bool          PtBattleTournamentButtonOf(uint32_t type);  // types 6 to 10
bool          PtBattleNameRowOf(uint32_t type);           // type 3
uint32_t      PtBattleNameLabelOf(uint32_t kind);
uint32_t      PtBattleNameCharsOf(uint32_t kind);
// The window's title; 0 in another kind of outpost (the window closes).
uint32_t      PtBattleTitleOf(uint32_t kind);
bool          PtBattleKindServedOf(uint32_t kind);
enum : uint32_t {
  PT_BATTLE_PARAMS_NONE       = 0,
  PT_BATTLE_PARAMS_NAME       = 1,  // {10: name}
  PT_BATTLE_PARAMS_NAME_NUM   = 2,  // {10: name, 1: number}
  PT_BATTLE_PARAMS_TOURN_NAME = 3,  // {10: the tournament's name}
  PT_BATTLE_PARAMS_TOURN_INFO = 4,  // {1: first number, 10: ticket name, 2: second number}
};
struct PtBattleTexts {
  uint32_t title, titleParams, desc, descParams, icon;
  bool     needsTournament;
};
// Texts by type and outpost kind; type 1 in a guild hall takes the kind-15
// texts; an unknown type (or a tournament type without its tournament)
// text 3 with icon 0.
PtBattleTexts PtBattleTextsOf(uint32_t type, uint32_t kind, bool tournamentKnown);
// The tournament confirmation's text.
uint32_t      PtBattleConfirmTextOf(uint32_t kind);

// ---- minion roster ----
// The group of an agent by its monster flags and the roster's style;
// PT_MINION_GROUP_NONE when not listed.
uint32_t PtMinionGroupOf(uint32_t monsterFlags, uint32_t rosterStyle);
struct PtMinionRoster {
  CArray<uint32_t> rows[PT_MINION_GROUPS];
};
// Adds to the group; false (logged) when not listed or already listed in
// either group.
bool PtMinionAdd(PtMinionRoster* r, uint32_t agent, uint32_t group);
// Removes from whichever group holds it; the group, or PT_MINION_GROUP_NONE.
uint32_t PtMinionRemove(PtMinionRoster* r, uint32_t agent);
// A row's selection report: false when ignored (not selected and naming
// another row); *deselectPrevious when the old selection is to be marked
// not selected first.
bool PtMinionSelectOf(PartySelection* current, const PartySelection& report, bool* deselectPrevious);
