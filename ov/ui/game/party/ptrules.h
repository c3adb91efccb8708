#pragma once
// The party roster's rules that need no frame: its shape by style and map,
// its lists, counts and selection (what to deliver to which item, what to
// tell the owner), the player entry's hero slots, the team agent row's pet
// number, the assist button, the add-hero list, the ready menu's requests
// and the party entry's form, tip lines and selection. Library
// ov_gmpartyrules; the frames (ov_gmparty) do what these decide.

#include <cstdint>

#include "base/rtl/array.h"
#include "ov/ui/game/party/ptutil.h"

// ---- the roster ----
enum : uint32_t {
  PT_LIST_PLAYERS     = 0,
  PT_LIST_HENCHMEN    = 1,
  PT_LIST_INVITES_IN  = 2,
  PT_LIST_PETS        = 3,
  PT_LIST_AGENTS      = 4,
  PT_LIST_INVITES_OUT = 5,
  PT_LISTS            = 6,
  PT_LIST_NONE        = PT_LISTS,

  ROSTER_STYLE_FLAGGED_AGENTS        = 0x1000,  // team agents with monster flag 0x400 only
  ROSTER_STYLE_NAME_FADED            = 0x4000,
  ROSTER_STYLE_INCOMING_INVITES_ONLY = 0x8000,
  ROSTER_STYLE_PARTY_NAME            = 0x10000,
  ROSTER_ENTRY_STYLES                = 0x7FFF,  // handed to the member entries

  PT_MONSTER_FLAG_LISTED = 0x400,   // kept by ROSTER_STYLE_FLAGGED_AGENTS
  PT_MONSTER_FLAGS_HIDDEN = 0x4100, // never listed unless a pet
  PT_ROSTER_MSGS_MAX     = 12,
};

// Which children a roster has and which UI messages it follows.
struct PtRosterShape {
  bool     list[PT_LISTS];
  bool     headers;   // children 7 and 8, with lists 3 and 4
  bool     nameLine;  // child 9
  float    nameOpacity;
  uint32_t msgs[PT_ROSTER_MSGS_MAX];
  uint32_t msgCount;
};
PtRosterShape PtRosterShapeOf(uint32_t styles, uint32_t mapKind);

// The list a team agent goes to: pets to list 3; others to list 4 unless
// their monster record hides them; PT_LIST_NONE when it is not listed.
uint32_t PtTeamAgentListOf(uint32_t rosterStyles, uint32_t monsterFlags, bool isPet);

// The list holding the item a selection names, and the item's code (a
// hero's is its owner's player id); false for the types never selected.
bool PtSelectionLocate(const PartySelection& sel, uint32_t* list, uint32_t* code);

// What a change of the roster asks of its frames.
struct PtRosterDelivery {
  uint32_t       list, code;
  PartySelection record;  // control message 70 to the item
};
struct PtRosterEvents {
  PtRosterDelivery deliver[4];
  uint32_t         deliverCount;
  bool             selectionChanged;  // notification 7 with the selection
  int32_t          countChange;       // -1: none; 1 the first counted item came, 0 the last went
};

struct PtRoster {
  uint32_t         party;
  bool             list[PT_LISTS];
  CArray<uint32_t> items[PT_LISTS];  // item codes in list order
  PartySelection   selection;
  uint32_t         count[MEMBER_TYPES];
  uint32_t         total;
  bool             dirty;
};
void PtRosterInit(PtRoster* roster, uint32_t party, const PtRosterShape& shape);
bool PtRosterHas(const PtRoster& roster, uint32_t list, uint32_t code);
// Adds an item; false (logged) for a list the roster lacks or an item
// already there. The first incoming invitation is selected.
bool PtRosterAdd(PtRoster* roster, uint32_t list, uint32_t code, PtRosterEvents* ev);
// Removes an item, clearing a selection of it first; false (logged, counts
// kept) when the item is not listed.
bool PtRosterRemove(PtRoster* roster, uint32_t list, uint32_t code, PtRosterEvents* ev);
// Removes every item of a list (all henchmen); the number removed.
uint32_t PtRosterRemoveAll(PtRoster* roster, uint32_t list, PtRosterEvents* ev);
// An item's request to be selected (selected 1) or deselected (0); false
// when ignored. Records for items that are not listed are not delivered
// (logged).
bool PtRosterSelect(PtRoster* roster, const PartySelection& request, PtRosterEvents* ev);
// With nothing selected, selects the first incoming invitation.
void PtRosterSelectFirstInvite(PtRoster* roster, PtRosterEvents* ev);
// The team agent's list (3 or 4), PT_LIST_NONE when not listed.
uint32_t PtRosterFindTeamAgent(const PtRoster& roster, uint32_t agent);

// ---- the player entry's heroes ----
enum : uint32_t {
  PT_HERO_SLOTS       = 7,
  PT_HERO_CHILD_BASE  = 4,           // a hero entry's child code is its agent + 4
  PT_HERO_AGENT_LIMIT = 0xFFFFFFFC,  // agents from here wrap onto children 0 to 3
};
struct PtHeroSlots {
  uint32_t agent[PT_HERO_SLOTS];  // 0: free
};
// The slot a new hero takes; -1 (logged) for agent 0, one that cannot be a
// child code, a hero already there or an eighth hero.
int32_t PtHeroSlotsAdd(PtHeroSlots* slots, uint32_t agent);
// Frees a hero's slot, moving the later ones down a place (each then has
// the index of its slot); the slot freed, -1 (logged) without one.
int32_t PtHeroSlotsRemove(PtHeroSlots* slots, uint32_t agent);
int32_t PtHeroSlotsFind(const PtHeroSlots& slots, uint32_t agent);

// ---- the team agent row ----
// A pet's number: its place among the player's pets (from 1) plus the
// active heroes; a pet missing from the list counts after the others.
uint32_t PtPetNumberOf(const uint32_t* pets, uint32_t petCount, uint32_t agent, uint32_t activeHeroes);

// ---- the assist button ----
struct PtAssist {
  uint32_t target;  // the player's called target, 0: none
  bool     shown;
  bool     highlighted;
};
// The entry's start from the party's record and the latest call's player.
void     PtAssistStart(PtAssist* assist, uint32_t player, uint32_t calledTarget, uint32_t latestCaller);
// A call (UI message 0x10000113) {caller, target, player whose call ended}.
void     PtAssistOnCall(PtAssist* assist, uint32_t player, uint32_t caller, uint32_t target, uint32_t ended);
// The side the button hangs on: right when the entry's centre is at most
// half the root's width.
bool     PtAssistIsRightOf(float centreX, float rootWidth);
uint32_t PtAssistImageOf(bool highlighted, bool isRight);
// The key's name is drawn only while highlighted and 1 or 2 characters.
bool     PtAssistShowsCaption(bool highlighted, uint32_t captionChars);
struct PtAssistCaption {
  float x, width, height;
};
PtAssistCaption PtAssistCaptionOf(bool isRight);

// ---- the add-hero list ----
enum : uint32_t {
  PT_ADD_HERO_TEXT_NONE = 50539,  // the first item, data 0
  PT_HEROES_ACTIVE_MAX  = 7,
  PT_MISSION_FLAG_NO_HEROES = 0x4000000,
};
struct PtPoolHero {
  uint32_t hero;
  uint32_t primary;  // profession 1..10 is listed
  bool     active;
  bool     unavailable;
};
// The pool's heroes to list (after the first item) by primary profession 1
// to 10, pool order within one; their count, at most max.
uint32_t PtAddHeroOrder(const PtPoolHero* pool, uint32_t count, uint32_t* heroes, uint32_t max);
bool     PtAddHeroVisibleOf(uint32_t partySize, uint32_t missionLimit, uint32_t activeHeroes, uint32_t maxActive);
bool     PtAddHeroPresentOf(bool localPlayer, uint32_t mapKind, uint32_t missionFlags, uint32_t poolCount);

// ---- the ready menu ----
enum : uint32_t {
  PT_READY_ITEM_READY     = 1,  // text 65933
  PT_READY_ITEM_NOT_READY = 2,  // text 68603
};
// The request an item chosen sends: true with the ready value to send;
// false when nothing changes or the value is unknown (logged).
bool PtReadyRequestOf(uint32_t value, bool isReady, uint32_t* send);

// ---- the party entry ----
enum : uint32_t {
  PT_PARTY_ENTRY_INCOMING = 0x8000,  // style of the join panel's entries
  PT_TEXT_PARTY_COUNT     = 1221,    // {1: members}
  PT_TEXT_MEMBER_LINE     = 1222,    // {10: profession, 11: name}
  PT_TEXT_HERO_LINE       = 50540,   // {10: profession, 11: name}
  PT_TEXT_NAMELESS        = 704,
  PT_TEXT_LINE_BREAK      = 2,
  PT_COLOR_TEXT           = 0xFFF0F0F0,
  PT_COLOR_SELECTED       = 0xFFFFEAB8,
};
struct PtPartyEntryCount {
  bool        shown;  // the count and the tip
  const wchar_t* form;
  uint32_t    text;   // 1221 with {1: size} when shown
};
PtPartyEntryCount PtPartyEntryCountOf(uint32_t partySize);
PartySelection    PtPartyEntryRequestOf(uint32_t entryStyles, uint32_t party);
// Whether a roster's record is this entry's, and then its colour.
bool              PtPartyEntryNamedBy(uint32_t entryStyles, uint32_t party, const PartySelection& sel);
// The game-select flags of a click (bit 0 of the click word: double).
uint32_t          PtPartyEntryClickFlags(uint32_t clickWord);
// The tip's parameters: (10, 12) right of the root's middle, else (12, 10).
void              PtPartyEntryTipSide(float centreX, float rootWidth, uint32_t* a, uint32_t* b);
struct PtTipLine {
  uint32_t text;   // 1222 or 50540
  uint32_t kind;   // 0 player, 1 hero, 2 henchman
  uint32_t index;  // in the party's list of that kind
};
// The tip's lines: each player followed by the heroes it owns (by the
// owners' player ids), then the henchmen. Writes at most max, answers the
// number of lines.
uint32_t PtPartyEntryTipLines(const uint32_t* players, uint32_t playerCount, const uint32_t* heroOwners,
                              uint32_t heroCount, uint32_t henchmen, PtTipLine* lines, uint32_t max);
