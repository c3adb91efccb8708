#pragma once
// The observer browser and the observer HUD panels: the rules that need no
// frame (categories and their names, the entries' icons, ordering, the
// list refresh's differences, the rotation of automatic observing, the
// countdown, the card's running time, the parties panel's arrangement) and
// the frame procedures. Games come from the mission client's observe table,
// server data: every id is checked before it indexes a table.
#include <cstdint>
#include <vector>

// ---- categories ----
enum : uint32_t {
  OB_CATEGORY_SPECIAL_EVENT = 0,   // events 1..24 of type 0
  OB_CATEGORY_EVENT_FIRST   = 10,  // 10..12: type 0 by event index
  OB_CATEGORY_EVENT_LAST    = 12,
  OB_CATEGORY_OTHER         = 13,  // types 10 and above
  OB_CATEGORY_PREF_FIRST    = 27,  // flag preference of category 0 (collapsed)
  OB_CATEGORY_PREF_LAST     = 8,   // the last category with a preference
  OB_TEXT_CATEGORY_EVENT    = 2663,
  OB_TEXT_EVENT_NUMBER      = 2670,
  OB_TEXT_NONE              = 3,
};
uint32_t ObGameGetCategory(uint32_t type, uint32_t eventIndex);
// Whether the event index has an event name (1..24, 100..102).
bool     ObEventHasName(uint32_t eventIndex);
bool     ObEventIsSpecial(uint32_t eventIndex);  // 1..24

// How a category is named: a text id; the event name of an index (which has
// one); text 2670 with the index as number; the category name of a type
// (0..9).
enum ObNameKind : uint32_t { OB_NAME_TEXT, OB_NAME_EVENT, OB_NAME_EVENT_NUMBER, OB_NAME_TYPE };
struct ObCategoryName {
  ObNameKind kind;
  uint32_t   value;  // text id, event index or game type
};
ObCategoryName ObCategoryGetName(uint32_t category, uint32_t type, uint32_t eventIndex);
// The flag preference keeping the category collapsed; 0 for none.
uint32_t       ObCategoryPrefFlag(uint32_t category);

// ---- entries ----
enum : int32_t { OB_ICON_NONE = -1 };
enum : uint32_t { OB_ICONS = 31, OB_MISSION_UNKNOWN = 877 };
// The mission row's parts the icon reads; known false for ids without a row.
struct ObMissionRow {
  bool     known;
  uint32_t kind;
  uint32_t word28;
};
int32_t ObGameIcon(uint32_t eventIndex, uint32_t missionId, const ObMissionRow& row);

// The title of an entry: text 835 with both names, 834 with one, text 3 for
// other team counts.
uint32_t ObEntryTitleText(uint32_t teamCount);

// ---- ordering: true when the first belongs after the second ----
// Categories by number, equal numbers by name (StrCmp's sign).
bool ObCategorySortsAfter(uint32_t categoryA, uint32_t categoryB, int nameCompare);
// Games by running minutes, the most recently started first; a game missing
// from the table goes last.
bool ObGameSortsAfter(const uint32_t* minutesA, const uint32_t* minutesB);

// ---- the refresh: listed keys against the table's ----
struct ObRefreshPlan {
  std::vector<uint32_t> remove;  // distinct listed keys the table lacks, ascending
  std::vector<uint32_t> add;     // distinct table keys not listed, ascending
};
ObRefreshPlan ObRefreshDiff(std::vector<uint32_t> listed, std::vector<uint32_t> table);

// ---- the rotation of automatic observing ----
typedef uint32_t (*ObRandomFunc)(void* context);
struct ObRotation {
  std::vector<uint32_t> pool;      // not yet picked, shuffled
  std::vector<uint32_t> excluded;  // in collapsed categories, ascending
  std::vector<uint32_t> history;   // picked, in pick order
  uint32_t              historyCursor = 0;
  uint32_t              current       = 0;
};
// The one rotation of the program (outlives the browser).
ObRotation* ObRotationGet();
// The exclusions always; unless exclusionOnly, the pool and history follow
// the keys of the open categories (shown, in list order), then the pool is
// shuffled.
void     ObRotationUpdate(ObRotation* rot, const std::vector<uint32_t>& collapsed, const std::vector<uint32_t>* shown,
                          ObRandomFunc random, void* context);
// The next game to observe; 0 when none may be picked.
uint32_t ObRotationPick(ObRotation* rot, ObRandomFunc random, void* context);
// The program's generator (the context's).
uint32_t ObRandomContext(void*);

// ---- the auto observe countdown ----
enum : int32_t { OB_COUNTDOWN_START = -15 };
// Adds the seconds; *textChanged when the whole seconds changed; true once
// the whole seconds reach 0.
bool ObCountdownAdvance(float* countdown, float seconds, bool* textChanged);

// ---- the game card's running time ----
enum : uint32_t { OB_CARD_TIMER_MS = 30000, OB_CARD_MINUTE_MS = 60000 };
struct ObCardTime {
  uint32_t minutes;
  uint32_t lastMs;
};
// On the card's timer: whole minutes passed since the last update are added
// (true) once 60 s have passed.
bool ObCardTimeTick(ObCardTime* t, uint32_t nowMs);
// The elapsed time of running minutes (64 bits: server values) as the unit
// (0 seconds .. 6 years) and count the elapsed text takes.
struct ObElapsed {
  uint32_t unit;
  uint32_t count;
};
ObElapsed ObCardElapsed(uint32_t minutes);

// ---- the observed parties panel ----
enum : uint32_t {
  OB_ROSTER_CODE_BASE = 0x1000000,
  OB_ROSTER_SLOT      = 220,
  OB_ROSTER_WIDTH     = 280,
  OB_ROSTER_GAP       = 4,
};
// Which half of the parent the HUD's centre lies in (frame y grows upward).
struct ObCorner {
  bool lower;
  bool left;
};
ObCorner ObHudCorner(float x, float y, float width, float height, float parentWidth, float parentHeight);
// The panel's origin in the HUD for its corner.
void     ObHudPlace(const ObCorner& corner, float width, float height, float panelWidth, float panelHeight, float* x,
                    float* y);
// Rosters shown for a width: one per started 220 units, at most the parties.
uint32_t ObPartiesShown(float width, uint32_t parties);
float    ObPartiesMeasureWidth(uint32_t parties, float availWidth);
// What a team report does: nothing while hovered, empty the list, nothing
// when the same, or replace.
enum ObPartiesChange : uint32_t { OB_PARTIES_IGNORED, OB_PARTIES_EMPTY, OB_PARTIES_SAME, OB_PARTIES_REPLACED };
ObPartiesChange ObPartiesReport(bool hovered, const std::vector<uint32_t>& current, const std::vector<uint32_t>& found);
// The arrangement of the roster children. In: the children in order (party
// id and shown). Out: the children's new order and shown state, new ones
// created in place.
struct ObRosterChild {
  uint32_t party;
  bool     shown;
  bool     created;
};
struct ObRosterPlan {
  std::vector<ObRosterChild> children;  // in their new order
  bool                       changed;   // created or visibility changed
};
ObRosterPlan ObPartiesArrange(const std::vector<ObRosterChild>& children, const std::vector<uint32_t>& parties,
                              uint32_t shown);
// The horizontal span of roster i of n across the width.
void ObRosterSpan(uint32_t index, uint32_t n, float width, float* x0, float* x1);

// ---- frames ----
#include "engine/frame/frame.h"
struct MissionCliObserveRecord;

// Flag preferences: automatic observing, the automatic observer camera, the
// timed hiding of the interface.
enum : uint32_t { OB_PREF_AUTO_OBSERVE = 26, OB_PREF_AUTO_CAMERA = 24, OB_PREF_HIDE_UI = 25 };
// The game list's messages (the browser's).
enum : uint32_t {
  OB_LIST_ADD = 70, OB_LIST_CLEAR = 71, OB_LIST_KEYS = 72, OB_LIST_REMOVE = 73, OB_LIST_SELECT_DEFAULT = 74,
  OB_KEYS_COLLAPSED = 1, OB_KEYS_EXPANDED = 2, OB_KEYS_ALL = 3,
  OB_LIST_NOTIFY_COLLAPSE = 6, OB_LIST_NOTIFY_DOUBLE = 7, OB_LIST_NOTIFY_SELECTED = 8,
};
struct ObKeysMsg {
  uint32_t               kind;
  std::vector<uint32_t>* keys;
};
// The observer UI context: an empty record kept with the game UI context.
struct ObContext {
  uint32_t unused;
};
ObContext* ObContextGet();

int ObGameListProc(const FrameMsgHdr* hdr, void* data, void* result);
int ObGameCategoryProc(const FrameMsgHdr* hdr, void* data, void* result);
int ObGameEntryProc(const FrameMsgHdr* hdr, void* data, void* result);
int ObGameCardProc(const FrameMsgHdr* hdr, void* data, void* result);
int ObAutoObserveProc(const FrameMsgHdr* hdr, void* data, void* result);
int ObservedPartiesPanelProc(const FrameMsgHdr* hdr, void* data, void* result);
